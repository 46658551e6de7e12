// The exact forecast against the real program's runs of the same files: a stop comes at the
// named pass in the run's own words, however far; a round that repeats for ever is seen in
// the run's trace, from the named pass and with the named period, and not a pass earlier.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/forecast/AnimationFuture.h"
#include "app/forecast/Duration.h"
#include "app/forecast/ExactForecast.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using nlohmann::json;

// An enemy that turns around in front of any cell whose value is not value.
std::string Plonket(int32_t column, int32_t row, const char* direction = "Left",
                    const std::string& animation = "frames=\"3\" delay=\"5\"", int32_t value = 0) {
  return "<plonket><properties Gravity=\"True\" XValue=\"" + std::to_string(column) +
         "\" YValue=\"" + std::to_string(row) + "\" Direction=\"" + direction + "\"/><animation " +
         animation + "/><nextBlock><if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"" +
         std::to_string(value) +
         "\"><setDirection XValue=\"Reverse\" YValue=\"0\"/></if></nextBlock></plonket>";
}

// A map of blocks of value 1 but for the cells given (index, value).
std::string Ones(const std::map<int, int>& cells) {
  std::string text;
  for (int index = 1; index <= 100; ++index) {
    const auto found = cells.find(index);
    text += std::to_string(found == cells.end() ? 1 : found->second);
    text += index % 10 == 0 ? "\n" : ",";
  }
  return text;
}

// Walls on rows 4 and 5, a floor on row 6: an enemy dropped from row 2 lands and paces.
const char* const kWalledPit =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,1\n"
    "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n";

// Row 1 empty, every other row full: an enemy on row 1 walks on past the right edge.
const char* const kSolidBelowRow1 =
    "0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n";

struct Level_ {
  const char* Name;
  std::string Map;
  std::string Plonket;
  const char* Line;  // what --check says after "ok"
};

const Level_ kLevels[] = {
    {"paces in sight", kPacingFloor, Plonket(3, 5),
     "forecast: never stops: from pass 1 the enemy repeats every 398 passes"},
    {"falls and paces", kWalledPit, Plonket(5, 2),
     "forecast: never stops: from pass 99 the enemy repeats every 398 passes"},
    // Off the right edge, a gap to drop through out of sight and marks (2) to turn at there.
    {"walks out of sight for ever", Ones({{23, 0}, {33, 0}, {24, 2}, {28, 2}}),
     Plonket(8, 1, "Left", "frames=\"3\" delay=\"5\"", 1),
     "forecast: never stops: from pass 263 the enemy repeats every 68 passes, out of sight"},
    {"faults at pass 1", kPacingFloor, Plonket(3, 10),
     "forecast: stops at pass 1: the falling rule looks at column 3, row 11, below the map (map "
     "index 103) (enemy at column 3, row 10)"},
    {"faults at map index 101 after a long walk", kSolidBelowRow1,
     "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"1\" Direction=\"Left\"/>"
     "<animation frames=\"3\" delay=\"5\"/><nextBlock/></plonket>",
     "forecast: stops at pass 2575: the falling rule looks at column 81, row 3, to the right of "
     "the map (map index 101) (enemy at column 81, row 1)"},
    {"faults by the frame column", kPacingFloor,
     Plonket(3, 5, "Left", "frames=\"995\" delay=\"1\""),
     "forecast: stops at pass 993: 16-bit overflow: 993 * 33 (enemy at column 8, row 5)"},
    {"faults by the frame column after a long round", kPacingFloor,
     Plonket(3, 5, "Left", "frames=\"1000\" delay=\"400\""),
     "forecast: stops at pass 397200 (in 1 hour 6 minutes): 16-bit overflow: 993 * 33 (enemy "
     "at column 3, row 5)"},
    // Pass 82419 is pass 33 of the round, which takes the enemy from column 3 into column 4:
    // the cell is the one that pass enters.
    {"faults by the frame column in a pass that enters a new cell", kPacingFloor,
     Plonket(3, 5, "Left", "frames=\"995\" delay=\"83\""),
     "forecast: stops at pass 82419: 16-bit overflow: 993 * 33 (enemy at column 4, row 5)"},
    {"stands still for ever", kPacingFloor, Plonket(5, 5, "None", "frames=\"4\" delay=\"12\""),
     "forecast: never stops: from pass 1 the enemy repeats every 1 pass"},
    // Columns 11 to 15 of row 2 look at the cells of rows 3 and 4.
    {"paces past the right edge", Ones({{16, 2}, {24, 2}}),
     Plonket(8, 2, "Left", "frames=\"3\" delay=\"5\"", 1),
     "forecast: never stops: from pass 1 the enemy repeats every 332 passes, out of sight at "
     "times"},
    // Columns 0 to -3 of row 5 look at the cells of rows 4 and 5.
    {"paces past the left edge", Ones({{36, 2}, {46, 2}}),
     Plonket(3, 5, "Right", "frames=\"3\" delay=\"5\"", 1),
     "forecast: never stops: from pass 1 the enemy repeats every 464 passes, out of sight at "
     "times"},
};

// The trace of a run, row by row (row p holds pass p; row 0 is empty).
std::vector<std::vector<int64_t>> TraceRows(const std::string& csv) {
  std::vector<std::vector<int64_t>> rows(1);
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<int64_t> row;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stoll(field));
    rows.push_back(row);
  }
  return rows;
}

// A row's motion: cell, offset, step and position; the frame left out.
std::vector<int64_t> Motion(const std::vector<int64_t>& row) {
  return std::vector<int64_t>(row.begin() + 1, row.end() - 1);
}

// Whether a row's enemy is out of sight: its position counts 32 more than the playfield's.
bool Unseen(const std::vector<int64_t>& row) {
  const int64_t x = row[7] - 32, y = row[8] - 32;
  return x + 33 <= 0 || x >= 320 || y + 38 <= 0 || y >= 320;
}

// The out-of-sight warnings among a program's standard error.
std::string SightWarnings(const std::string& err) {
  std::istringstream lines(err);
  std::string line, found;
  while (std::getline(lines, line)) {
    if (line.find("walked out of sight") != std::string::npos) found += line + "\n";
  }
  return found;
}

TEST(ExactForecast, SaysWhatTheRealRunDoes) {
  for (const Level_& level : kLevels) {
    SCOPED_TRACE(level.Name);
    TempDir dir;
    dir.Write("map.txt", level.Map);
    dir.Write("plonket.xml", level.Plonket);
    const std::string at = "--dir " + ShellQuote(dir.Path().string());

    const RunResult check = RunVantle(at + " --check");
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_EQ(check.Out, "ok\n" + std::string(level.Line) + "\n");
    const json forecast = json::parse(RunVantle(at + " --dump").Out)["forecast"];
    const bool troubled = !forecast["fault"].is_null() || !forecast["out_of_sight_pass"].is_null();
    EXPECT_EQ(RunVantle(at + " --check --strict").ExitStatus,
              troubled || !WithoutWarnings(check.Err).empty() ? 1 : 0);

    if (!forecast["fault"].is_null()) {
      // The run stops at that very pass, in the same words, and not a pass before.
      const int64_t pass = forecast["fault_pass"];
      EXPECT_TRUE(forecast["cycle"].is_null());
      const RunResult run = RunVantle(at + " --headless --passes " + std::to_string(pass + 5));
      EXPECT_EQ(run.ExitStatus, 1);
      EXPECT_EQ(WithoutWarnings(run.Err), "vantle: " + forecast["fault"].get<std::string>() + "\n");
      EXPECT_EQ(SightWarnings(run.Err), SightWarnings(check.Err));
      if (pass > 1) {
        const RunResult before = RunVantle(at + " --headless --passes " + std::to_string(pass - 1));
        EXPECT_EQ(before.ExitStatus, 0) << before.Err;
      }
      continue;
    }

    // The trace repeats from pass K every P passes: row K comes back first at K + P, and row
    // K - 1 does not come back at K - 1 + P.
    const int64_t from = forecast["cycle"]["from"], period = forecast["cycle"]["period"];
    EXPECT_EQ(forecast["cycle"]["shift"], json::array({0, 0}));
    const RunResult run =
        RunVantle(at + " --headless --trace - --passes " + std::to_string(from + 2 * period));
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const auto rows = TraceRows(run.Out);
    ASSERT_EQ(static_cast<int64_t>(rows.size()), from + 2 * period + 1);
    for (int64_t pass = from; pass <= from + period; ++pass) {
      EXPECT_EQ(Motion(rows[pass]), Motion(rows[pass + period])) << "pass " << pass;
    }
    for (int64_t later = 1; later < period; ++later) {
      EXPECT_NE(Motion(rows[from]), Motion(rows[from + later])) << "pass " << from + later;
    }
    if (from > 1) {
      EXPECT_NE(Motion(rows[from - 1]), Motion(rows[from - 1 + period]));
    }

    // Out of sight: the first pass that is, and how much of the round.
    int64_t first = 0, unseen = 0;
    for (int64_t pass = 1; pass < static_cast<int64_t>(rows.size()); ++pass) {
      if (Unseen(rows[pass]) && first == 0) first = pass;
      if (Unseen(rows[pass]) && pass > from && pass <= from + period) ++unseen;
    }
    EXPECT_EQ(forecast["out_of_sight_pass"], first == 0 ? json(nullptr) : json(first));
    EXPECT_EQ(SightWarnings(check.Err), first == 0 ? "" : SightWarnings(run.Err));
    EXPECT_EQ(SightWarnings(check.Err).empty(), first == 0);
    const std::string line = level.Line;
    EXPECT_EQ(line.ends_with(", out of sight"), unseen == period);
    EXPECT_EQ(line.ends_with(", out of sight at times"), unseen > 0 && unseen < period);
  }
}

// The animation's own future against its passes run one by one: the same fault at the same
// call, or counters that come back after Period calls from call From on, not sooner.
TEST(ExactForecast, TheAnimationHasAFutureOfItsOwn) {
  const struct {
    int16_t Frames, Delay;
    int64_t FaultCall;  // 0: none
    int64_t Period;
  } cases[] = {
      {3, 5, 0, 10}, {4, 1, 0, 3},     {5, 2, 0, 8},      {3, 0, 0, 2},      {2, 7, 0, 7},
      {0, -4, 0, 1}, {995, 1, 993, 0}, {995, 3, 2979, 0}, {994, 2, 0, 1986}, {-32768, 3, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Frames) + " frames, delay " + std::to_string(c.Delay));
    clsEnemy enemy;
    enemy.FrameCount = c.Frames;
    enemy.FrameDelay = c.Delay;
    const AnimationFuture future = FutureOfAnimation(enemy);
    EXPECT_EQ(future.FaultCall.value_or(0), c.FaultCall);
    if (c.FaultCall == 0) {
      EXPECT_EQ(future.Period, c.Period);
    }

    // The same calls one by one.
    std::vector<std::pair<int16_t, int16_t>> counters{{0, 0}};
    int64_t faultCall = 0;
    for (int64_t call = 1; call <= 5000 && faultCall == 0; ++call) {
      Pose pose;
      try {
        AnimationPass(enemy, pose);
        counters.emplace_back(enemy.CurrentFrame, enemy.FrameTick);
      } catch (const std::exception& fault) {
        faultCall = call;
        EXPECT_EQ(future.Fault, fault.what());
      }
    }
    EXPECT_EQ(faultCall, c.FaultCall);
    if (c.FaultCall != 0) continue;
    const auto from = static_cast<size_t>(future.From);
    const auto period = static_cast<size_t>(future.Period);
    EXPECT_EQ(counters[from], counters[from - period]);
    for (size_t later = 1; later < period; ++later) {
      EXPECT_NE(counters[from], counters[from - period + later]);
    }
  }
}

TEST(ExactForecast, SaysHowLongAWaitIs) {
  const struct {
    double Seconds;
    const char* Words;
  } cases[] = {
      {12.34, "12.3 s"},
      {3599.9, "3599.9 s"},
      {3600, "1 hour"},
      {7512, "2 hours 5 minutes"},
      {325376.31, "3 days 18 hours"},
      {86400.0 * 365, "1 year"},
      {86400.0 * (6 * 365 + 293) + 5000, "6 years 293 days"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationWords(c.Seconds), c.Words) << c.Seconds;
}

}  // namespace

namespace {

// Forecasts one after another in one process, as the window makes one at every turn of a
// value, each say what a forecast alone says: none sees the states of the one before.
TEST(ExactForecast, EachForecastInTurnIsItsOwn) {
  const auto line = [](const std::filesystem::path& dir) {
    return ExactForecastLine(ExactForecastLevel(ReadLevel(dir)));
  };
  const std::filesystem::path levels = std::filesystem::path(VANTLE_SOURCE_DIR) / "levels";
  const std::string room = line(levels / "room"), pit = line(levels / "pit");
  EXPECT_EQ(line(levels / "room"), room);
  EXPECT_EQ(line(levels / "pit"), pit);
  const RunResult alone = RunVantle("--dir " + ShellQuote((levels / "pit").string()) + " --check");
  EXPECT_EQ(alone.Out, "ok\n" + pit + "\n");
}

}  // namespace
