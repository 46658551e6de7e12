// --until: the first pass of an event in the decision log's words, checked against the log of
// a real --explain run; never, when the whole future holds none; and the words it refuses.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/TestFiles.h"

namespace {

const std::filesystem::path kSource = VANTLE_SOURCE_DIR;

RunResult Until(const std::filesystem::path& level, const std::string& events,
                const std::string& more = "") {
  return RunVantle("--dir " + ShellQuote(level) + " --until " + ShellQuote(events) + more);
}

// The pass a line of the log or of --until begins with.
int64_t PassOf(const std::string& line) {
  return std::stoll(line.substr(5, line.find(':') - 5));
}

// The first line of the decision log of a run of passes passes that matches pattern.
std::string FirstLogLine(const std::filesystem::path& level, int64_t passes,
                         const std::string& pattern) {
  const RunResult run = RunVantle("--dir " + ShellQuote(level) + " --headless --passes " +
                                  std::to_string(passes) + " --explain -");
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, std::regex(pattern))) return line;
  }
  return "no line of the log matches " + pattern;
}

TEST(Until, StopsAtTheFirstEventOfTheDecisionLog) {
  TempDir turnsSecond;
  turnsSecond.Write("map.txt", kFloorWithBlock);
  turnsSecond.Write("plonket.xml", kKeepThenTurn);
  TempDir fallsOut;
  fallsOut.Write("map.txt", "");
  fallsOut.Write("plonket.xml", kFallsOut);
  const std::filesystem::path room = kSource / "levels/room";
  struct Case {
    std::filesystem::path Level;
    std::string Events;
    std::string LogLine;  // the pattern of the log's lines for the events
  } const cases[] = {
      {room, "turn", ": now walking"},
      {turnsSecond.Path(), "turn", ": now walking"},
      {room, "fall", ": starts to fall"},
      {room, "land", ": lands"},
      {room, "if", "^pass [0-9]+: if .*: true$"},
      {turnsSecond.Path(), "if", "^pass [0-9]+: if .*: true$"},
      {room, "enter:9,7", ": enters column 9, row 7$"},
      {room, "enter:8,7,land", ": (enters column 8, row 7|lands)"},
      {room, "land,enter:8,7", ": (enters column 8, row 7|lands)"},
      {fallsOut.Path(), "fault", "below the map"},
      {fallsOut.Path(), "turn,enter:1,9,fault", "enters column 1, row 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level.string() + " --until " + c.Events);
    const RunResult run = Until(c.Level, c.Events);
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::string line = run.Out.substr(0, run.Out.find('\n'));
    EXPECT_EQ(run.Out, line + "\n");
    EXPECT_EQ(line, FirstLogLine(c.Level, PassOf(line) + 40, c.LogLine));
  }
}

// Out of sight off the right edge for ever; and off the left edge as it falls, in a pass that
// takes it into a new row: the cell is the one that pass leaves it in.
TEST(Until, OutOfSightIsThePassOfTheRunsWarning) {
  TempDir falling;
  falling.Write("map.txt", "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n1,1,1,0,1,1,1,1,0,1\n");
  falling.Write("plonket.xml",
                R"(<plonket><properties Gravity="True" XValue="7" YValue="2" Direction="Right"/>
  <animation frames="4" delay="11"/><nextBlock>
  <if Item="nextBlock" Operand="Equal" Value="0"><setDirection XValue="Reverse" YValue="0"/></if>
  </nextBlock></plonket>)");
  const struct {
    std::filesystem::path Level;
    const char* Line;
  } cases[] = {
      {kSource / "examples/beyond", "pass 98: the enemy walked out of sight at column 10, row 1"},
      {falling.Path(), "pass 233: the enemy walked out of sight at column -1, row 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level.string());
    const RunResult run = Until(c.Level, "out-of-sight,fault");
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, std::string(c.Line) + "\n");
    const RunResult headless =
        RunVantle("--dir " + ShellQuote(c.Level) + " --headless --passes 400");
    EXPECT_NE(headless.Err.find("vantle: warning: " + run.Out), std::string::npos)
        << run.Out << headless.Err;
  }
}

TEST(Until, NeverWhenTheWholeFutureHoldsNone) {
  TempDir fallsOut;
  fallsOut.Write("map.txt", "");
  fallsOut.Write("plonket.xml", kFallsOut);
  const std::filesystem::path room = kSource / "levels/room";
  struct Case {
    std::filesystem::path Level;
    std::string Events;
    std::string More;
    std::string Out;
  } const cases[] = {
      {kSource / "levels/still", "turn", "",
       "never: from pass 264 the enemy repeats every 1 pass without turning\n"},
      {room, "out-of-sight,fault,enter:1,1", "",
       "never: from pass 198 the enemy repeats every 398 passes without going out of sight, a "
       "fault or entering column 1, row 1\n"},
      {fallsOut.Path(), "turn,land", "",
       "never: the run stops first, at pass 35: the falling rule looks at column 1, row 11, below "
       "the map (map index 101) (enemy at column 1, row 9)\n"},
      {room, "turn", " --passes 197", "not by pass 197\n"},
      {room, "out-of-sight", " --passes 5000",
       "never: from pass 198 the enemy repeats every "
       "398 passes without going out of sight\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level.string() + " --until " + c.Events + c.More);
    const RunResult run = Until(c.Level, c.Events, c.More);
    EXPECT_EQ(run.ExitStatus, 4) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
  }
  EXPECT_EQ(Until(room, "turn", " --passes 198").Out,
            "pass 198: setDirection \"Reverse\" (entry 2): now walking left\n");
}

TEST(Until, WordsThatAreNoEventsAreAUsageError) {
  const std::string events = "the events are turn, fall, land, if, enter:C,R, out-of-sight, fault";
  const struct {
    std::string Arguments;
    std::string Error;
  } cases[] = {
      {"--until trun", "--until: \"trun\" is no event (did you mean turn?); " + events},
      {"--until turn,Land", "--until: \"Land\" is no event (did you mean land?); " + events},
      {"--until enter", "--until: \"enter\" is no event (did you mean enter:C,R?); " + events},
      {"--until jump", "--until: \"jump\" is no event; " + events},
      {"--until turn,", "--until: an empty word is no event; " + events},
      {"--until enter:3", "--until enter:3: enter needs a column and a row, as enter:3,5"},
      {"--until enter:3,x", "--until enter:3,x: enter needs a column and a row, as enter:3,5"},
      {"--until turn --trace t.csv",
       "--until runs the level on its own, without a window or files; drop the run options"},
      {"--check --until turn", "--dump, --check, --test and --until cannot be combined"},
      {"--break fal", "--break: \"fal\" is no event (did you mean fall?); " + events},
      {"--break turn --headless --passes 3",
       "--break needs the window: drop --headless (or use --until)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const RunResult run = RunVantle(c.Arguments);
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), "vantle: " + c.Error);
    EXPECT_EQ(run.Out, "");
  }
}

}  // namespace
