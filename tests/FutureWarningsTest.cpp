// What the whole future warns of, held three ways on a table of small levels: the facts each
// level is known to show, the real program's --check, and a headless run of the real program
// over the same passes, its trace and its decision log read here on their own. A landed enemy
// stands 32 pixels down in its cell: it is drawn one row below the row the rules count it in.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/FutureWarnings.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using nlohmann::json;
using Facts = std::set<std::string>;

// An enemy that starts in the given cell walking right (growing X) and turns around in front
// of any block; before, an if of its own ahead of the usual one.
std::string Plonket(int32_t column, int32_t row, const std::string& before = "") {
  return "<plonket>\n"
         "  <properties Gravity=\"True\" XValue=\"" +
         std::to_string(column) + "\" YValue=\"" + std::to_string(row) +
         "\" Direction=\"Left\"/>\n"
         "  <animation frames=\"3\" delay=\"5\"/>\n"
         "  <nextBlock>\n" +
         before +
         "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
         "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n"
         "    </if>\n"
         "  </nextBlock>\n"
         "</plonket>\n";
}

// An if that names no cell: it reads index 0, which is always empty, and never matches.
const char* const kBlindIf =
    "    <if Item=\"previousBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
    "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n"
    "    </if>\n";

// A floor on row 9 with walls in row 7 at both ends: dropped on row 7, the enemy lands at once
// (counted in row 7, drawn on row 8) and paces between the walls.
const char* const kPen =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,1\n0,0,0,0,0,0,0,0,0,0\n"
    "1,1,1,1,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n";

// The pen with a wall where the enemy is seen to walk (column 7 of row 8) and a gap in the
// floor under it at column 4.
const char* const kPenWithWallAndGap =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,1\n0,0,0,0,0,0,1,0,0,0\n"
    "1,1,1,0,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n";

// The same cells written otherwise: a blank line first, blanks, and values other than 1, with
// a second wall on row 8 at column 9; every cell's number stands elsewhere in the file.
const char* const kPenWrittenLoosely =
    "\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n12, 0,0,0,0,0,0,0,0, 12\n"
    "0, 0, 0, 0, 0, 0, 307, 0, 5, 0\n1,1,1, 0 ,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n";

// A floor on row 10 alone and no wall: the enemy, counted in row 8, walks out of the grid to
// the right, with nothing ever ahead of it, until the falling rule reads past the map.
const char* const kOpenFloor =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1\n";

struct Case {
  const char* Name;
  std::string Map;
  std::string Plonket;
  // "drawn C,R P": from pass P the enemy is drawn inside the block at (C, R); "gap C,R P": at
  // pass P it walks over the empty cell (C, R); "dead E": the commands of the if at script
  // entry E never run; "never turns".
  Facts Known;
};

const Case kCases[] = {
    {"a wall in the counted row turns it: nothing to warn of", kPen, Plonket(2, 7), {}},
    {"a wall on the drawn row is walked through, a gap under it walked over",
     kPenWithWallAndGap,
     Plonket(2, 7),
     {"drawn 7,8 165", "gap 4,9 66"}},
    {"the same cells written loosely, and a second wall passed on the way back",
     kPenWrittenLoosely,
     Plonket(2, 7),
     {"drawn 7,8 165", "drawn 9,8 231", "gap 4,9 66"}},
    {"an if that looks at no cell never matches", kPen, Plonket(2, 7, kBlindIf), {"dead 1"}},
    {"with nothing ahead ever, no if matches and the enemy never turns",
     kOpenFloor,
     Plonket(2, 8),
     {"dead 1", "never turns"}},
};

// Where each cell's number begins in the map's text (line, column), read here by plain
// counting: numbers are the runs of characters between blanks, commas and line ends.
std::vector<std::pair<int, int>> NumberPlaces(const std::string& text) {
  std::vector<std::pair<int, int>> places{{0, 0}};  // index 0 is no cell's
  int line = 1, column = 1;
  bool inNumber = false;
  for (const char c : text) {
    const bool separator = c == ' ' || c == ',' || c == '\n' || c == '\t' || c == '\r';
    if (!separator && !inNumber) places.emplace_back(line, column);
    inNumber = !separator;
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return places;
}

// The value of the cell at (column, row), or 0 outside the grid.
int CellValue(const std::string& map, int column, int row) {
  if (column < 1 || column > 10 || row < 1 || row > 10) return 0;
  std::string text = map;
  for (char& c : text) {
    if (c == ',') c = ' ';
  }
  std::istringstream numbers(text);
  int value = 0;
  for (int index = 1; index <= 10 * (row - 1) + column; ++index) numbers >> value;
  return value;
}

// The text of the file at line:column, to the line's end.
std::string TextAt(const std::string& text, int line, int column) {
  std::istringstream lines(text);
  std::string row;
  for (int at = 1; at <= line && std::getline(lines, row); ++at) {
  }
  return row.substr(static_cast<size_t>(column - 1));
}

// The facts --check warns of, each checked to stand where its cause is written.
Facts CheckedFacts(const Case& level, const std::string& err) {
  static const std::regex drawn(
      R"(map\.txt:(\d+):(\d+): warning: from pass (\d+) the enemy is drawn inside the block at column (\d+), row (\d+) and walks through it: the rules count it in row (\d+), where its script looks; a wall that turns it must stand in row (\d+)$)");
  static const std::regex gap(
      R"(map\.txt:(\d+):(\d+): warning: the enemy walks over the empty cell at column (\d+), row (\d+) at pass (\d+) without falling: once landed, an enemy never falls again$)");
  static const std::regex dead(
      R"(plonket\.xml:(\d+):(\d+): warning: the commands of this if \(script entry (\d+)\) never run in the whole future of the level: the if never matches$)");
  static const std::regex never(
      R"(plonket\.xml:(\d+):(\d+): warning: the enemy never turns in the whole future of the level, though this "Reverse" can turn it: .*)");
  const std::vector<std::pair<int, int>> places = NumberPlaces(level.Map);
  const auto placeOf = [&places](const std::string& column, const std::string& row) {
    return places.at(static_cast<size_t>(10 * (std::stoi(row) - 1) + std::stoi(column)));
  };
  const auto at = [](const std::smatch& m) { return std::pair{std::stoi(m[1]), std::stoi(m[2])}; };
  Facts facts;
  std::istringstream lines(err);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, drawn)) {
      facts.insert("drawn " + m[4].str() + "," + m[5].str() + " " + m[3].str());
      EXPECT_EQ(at(m), placeOf(m[4], m[5])) << line;
      EXPECT_EQ(std::stoi(m[6]), std::stoi(m[5]) - 1) << line;
      EXPECT_EQ(m[6], m[7]) << line;
    } else if (std::regex_search(line, m, gap)) {
      facts.insert("gap " + m[3].str() + "," + m[4].str() + " " + m[5].str());
      EXPECT_EQ(at(m), placeOf(m[3], m[4])) << line;
    } else if (std::regex_search(line, m, dead)) {
      facts.insert("dead " + m[3].str());
      EXPECT_EQ(TextAt(level.Plonket, at(m).first, at(m).second).rfind("<if ", 0), 0u) << line;
    } else if (std::regex_search(line, m, never)) {
      facts.insert("never turns");
      EXPECT_EQ(TextAt(level.Plonket, at(m).first, at(m).second).rfind("<setDirection ", 0), 0u)
          << line;
    }
  }
  return facts;
}

// The facts a headless run of the passes shows: its trace (the enemy after every pass) for
// where a landed enemy is drawn, its decision log for the ifs that ran and the turns.
Facts RunFacts(const Case& level, const std::string& at, int64_t passes) {
  TempDir out;
  const std::string trace = (out.Path() / "trace.csv").string();
  const std::string log = (out.Path() / "log.txt").string();
  RunVantle(at + " --headless --passes " + std::to_string(passes) + " --trace " +
            ShellQuote(trace) + " --explain " + ShellQuote(log));
  Facts facts;
  std::set<std::string> cellsSeen;
  std::istringstream rows(Slurp(trace));
  std::string row;
  std::getline(rows, row);  // pass,cell_x,cell_y,offset_x,offset_y,direction_x,direction_y,...
  while (std::getline(rows, row)) {
    int pass = 0, x = 0, y = 0, ox = 0, oy = 0, dx = 0, dy = 0;
    if (std::sscanf(row.c_str(), "%d,%d,%d,%d,%d,%d,%d", &pass, &x, &y, &ox, &oy, &dx, &dy) != 7)
      continue;
    if (oy != 32 || dy != 0 || x < 1 || x > 10) continue;  // not landed, or off the grid
    const auto first = [&](const std::string& kind, int row) {
      const std::string cell = std::to_string(x) + "," + std::to_string(row);
      if (cellsSeen.insert(kind + cell).second)
        facts.insert(kind + " " + cell + " " + std::to_string(pass));
    };
    if (CellValue(level.Map, x, y + 1) != 0) first("drawn", y + 1);
    if (y + 2 <= 10 && CellValue(level.Map, x, y + 2) == 0) first("gap", y + 2);
  }
  std::set<std::string> ifs, ran;
  bool entered = false, turned = false;
  static const std::regex check(R"(^pass \d+: if (\d+) .*: (true|false)$)");
  std::istringstream lines(Slurp(log));
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    entered = entered || line.find(": enters column ") != std::string::npos;
    turned = turned || line.find(": now walking ") != std::string::npos;
    if (!std::regex_search(line, m, check)) continue;
    ifs.insert(m[1]);
    if (m[2] == "true") ran.insert(m[1]);
  }
  if (!entered) return facts;
  for (const std::string& entry : ifs) {
    if (!ran.count(entry)) facts.insert("dead " + entry);
  }
  if (!turned) facts.insert("never turns");
  return facts;
}

}  // namespace

// Each level's facts, as --check tells them at their places, are those it is known to show and
// those a headless run of its passes, up to the first repeat and one round, or to its fault,
// shows; --dump lists the same warnings, --strict fails on them and --test counts them.
TEST(FutureWarnings, AreThoseOfTheRealRun) {
  for (const Case& level : kCases) {
    SCOPED_TRACE(level.Name);
    TempDir dir;
    dir.Write("map.txt", level.Map);
    dir.Write("plonket.xml", level.Plonket);
    const std::string at = "--dir " + ShellQuote(dir.Path().string());

    const RunResult check = RunVantle(at + " --check");
    ASSERT_EQ(check.ExitStatus, 0) << check.Err;
    const Facts warned = CheckedFacts(level, check.Err);
    EXPECT_EQ(warned, level.Known) << check.Err;

    const json forecast = json::parse(RunVantle(at + " --dump").Out)["forecast"];
    const int64_t passes =
        forecast["fault"].is_null()
            ? forecast["cycle"]["from"].get<int64_t>() + forecast["cycle"]["period"].get<int64_t>()
            : forecast["fault_pass"].get<int64_t>();
    EXPECT_EQ(RunFacts(level, at, passes), level.Known);

    std::set<std::string> dumped, told;
    const json dump = json::parse(RunVantle(at + " --dump").Out);
    for (const json& w : dump["warnings"]) {
      dumped.insert(w["file"].get<std::string>() + ":" + std::to_string(w["line"].get<int>()) +
                    ":" + std::to_string(w["column"].get<int>()) +
                    ": warning: " + w["message"].get<std::string>());
    }
    std::istringstream lines(check.Err);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("vantle: ", 0) != 0) told.insert(line);  // the run's own go apart
    }
    EXPECT_EQ(dumped, told);
    if (!level.Known.empty()) {
      EXPECT_EQ(RunVantle(at + " --check --strict").ExitStatus, 1);
      const size_t count = told.size() + (check.Err.find("vantle: warning: ") != std::string::npos);
      const RunResult test = RunVantle("--test " + ShellQuote(dir.Path().string()));
      // A level whose run stops fails, and its warnings still go to the standard error.
      const std::string verdict = forecast["fault"].is_null()
                                      ? "WARN " + dir.Path().string() + ": " +
                                            std::to_string(count) +
                                            (count == 1 ? " warning\n" : " warnings\n")
                                      : "FAIL " + dir.Path().string() + ": forecast: ";
      EXPECT_EQ(test.Out.rfind(verdict, 0), 0u) << test.Out;
      for (const std::string& warning : told) {
        EXPECT_NE(test.Err.find(warning), std::string::npos) << test.Err;
      }
    }
  }
}

// On random levels too, what --check warns of is what a headless run of the same passes shows:
// maps of scattered blocks, the enemy dropped anywhere above row 8 walking either way, with
// the usual script or a blind if before it. The seed is fixed, so a failure comes back.
TEST(FutureWarnings, OnRandomLevelsAreThoseOfTheRealRun) {
  std::mt19937 random(25);
  size_t warned = 0;
  for (int round = 0; round < 24; ++round) {
    std::string map;
    for (int index = 1; index <= 100; ++index) {
      const int roll = static_cast<int>(random() % 100);
      map += roll < 22 ? "1" : roll < 25 ? "3" : "0";
      map += index % 10 == 0 ? "\n" : ",";
    }
    const int column = 1 + static_cast<int>(random() % 10);
    const int row = 1 + static_cast<int>(random() % 7);
    std::string plonket = Plonket(column, row, random() % 3 == 0 ? kBlindIf : "");
    if (random() % 2 == 0) plonket.replace(plonket.find("\"Left\""), 6, "\"Right\"");
    const Case level{"random", map, plonket, {}};
    SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row) + "\n" + map +
                 plonket);
    TempDir dir;
    dir.Write("map.txt", level.Map);
    dir.Write("plonket.xml", level.Plonket);
    const std::string at = "--dir " + ShellQuote(dir.Path().string());
    const RunResult check = RunVantle(at + " --check");
    ASSERT_EQ(check.ExitStatus, 0) << check.Err;
    const json forecast = json::parse(RunVantle(at + " --dump").Out)["forecast"];
    const int64_t passes =
        forecast["fault"].is_null()
            ? forecast["cycle"]["from"].get<int64_t>() + forecast["cycle"]["period"].get<int64_t>()
            : forecast["fault_pass"].get<int64_t>();
    const Facts facts = CheckedFacts(level, check.Err);
    EXPECT_EQ(facts, RunFacts(level, at, passes)) << check.Err;
    warned += facts.size();
  }
  EXPECT_GT(warned, 5u) << "the levels give warnings to hold";
}

// Whether the future from a pass on enters a cell, or draws the enemy in it while the rules
// count it in the row above, is what a headless run's decision log and trace show after that
// pass: for every cell of the grid, from passes in the first fall, in the first walk and in
// rounds far on. The level drops the enemy a row first: column 3 of row 6 is entered once only.
TEST(FutureWarnings, TheFutureFromAPassEntersTheCellsTheRunEntersAfterIt) {
  const std::string plonket = Plonket(2, 6);
  const Level level = ReadLevel(LevelFiles{"map.txt", kPen, "plonket.xml", plonket});
  const ExactForecast future = ExactForecastLevel(level);
  ASSERT_TRUE(future.Round());
  const int64_t nows[] = {0, 20, 33, 34, 100, 500, 5000};
  const int64_t passes = 5000 + future.Round()->From + future.Round()->Period;

  TempDir dir;
  dir.Write("map.txt", kPen);
  dir.Write("plonket.xml", plonket);
  const RunResult run =
      RunVantle("--dir " + ShellQuote(dir.Path().string()) + " --headless --passes " +
                std::to_string(passes) + " --trace - --explain " +
                ShellQuote((dir.Path() / "log.txt").string()));
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  // The last pass each cell is entered in, and drawn in while counted above.
  std::map<std::pair<int, int>, int64_t> entered, drawn;
  static const std::regex enters(R"(^pass (\d+): enters column (-?\d+), row (-?\d+)$)");
  std::istringstream log(Slurp(dir.Path() / "log.txt"));
  std::smatch m;
  for (std::string line; std::getline(log, line);) {
    if (std::regex_search(line, m, enters)) {
      entered[{std::stoi(m[2]), std::stoi(m[3])}] = std::stoll(m[1]);
    }
  }
  std::istringstream rows(run.Out);
  std::string row;
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    int pass = 0, x = 0, y = 0, ox = 0, oy = 0, dx = 0, dy = 0;
    if (std::sscanf(row.c_str(), "%d,%d,%d,%d,%d,%d,%d", &pass, &x, &y, &ox, &oy, &dx, &dy) == 7 &&
        oy == 32) {
      drawn[{x, y + 1}] = pass;
    }
  }
  ASSERT_TRUE(entered.count({3, 6}));
  for (const int64_t now : nows) {
    for (int column = 1; column <= 10; ++column) {
      for (int r = 1; r <= 10; ++r) {
        const auto after = [now](const std::map<std::pair<int, int>, int64_t>& last,
                                 std::pair<int, int> cell) {
          const auto found = last.find(cell);
          return found != last.end() && found->second > now;
        };
        EXPECT_EQ(future.Enters(Coord{column, r}, now), after(entered, {column, r}))
            << "column " << column << ", row " << r << " after pass " << now;
        EXPECT_EQ(future.DrawnIn(Coord{column, r}, now), after(drawn, {column, r}))
            << "drawn: column " << column << ", row " << r << " after pass " << now;
      }
    }
  }
}

// A warning of the map stands at the cell's number as the file holds it: as read, while the map
// is the one read, and as a save writes it (ten lines of ten) once it is edited.
TEST(FutureWarnings, StandWhereTheMapsFileHoldsTheCell) {
  const Level read =
      ReadLevel(LevelFiles{"map.txt", kPenWrittenLoosely, "plonket.xml", Plonket(2, 7)});
  TileMap edited = read.Map;
  edited.Set(MapIndex(9, 8), 0);  // the second wall taken away
  const struct {
    const char* Name;
    Level Level_;
    int32_t Line, Column;
  } cases[] = {
      {"as read", EditedLevel(read, read.Map, read.Enemy.StartCell), 9, 19},
      {"edited", EditedLevel(read, edited, read.Enemy.StartCell), 8, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const ExactForecast future = ExactForecastLevel(c.Level_);
    std::optional<Warning> wall;
    for (const Warning& w : FutureWarnings(future, c.Level_)) {
      if (w.Message.find("block at column 7, row 8") != std::string::npos) wall = w;
    }
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->File, "map.txt");
    EXPECT_EQ(std::pair(wall->Line, wall->Column), std::pair(c.Line, c.Column));
  }
}
