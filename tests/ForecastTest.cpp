// The forecast of the passes ahead against the real program's runs of the same files: what it
// says will happen is what a run does, at the same pass and in the same words.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/forecast/Forecast.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using nlohmann::json;

// Row 1 empty, every other row full: the rows below the playfield's right edge are the next
// rows' cells, so an enemy on row 1 walks on past the edge.
const char* const kSolidBelowRow1 =
    "0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n"
    "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n";

// An enemy on row 1 without a script: it never turns.
const char* const kWalker =
    "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"1\" Direction=\"Left\"/>"
    "<animation frames=\"3\" delay=\"5\"/><nextBlock/></plonket>";

// The same enemy walking the other way: it walks out of sight past the left edge.
const char* const kLeftWalker =
    "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"1\" Direction=\"Right\"/>"
    "<animation frames=\"3\" delay=\"5\"/><nextBlock/></plonket>";

// The usual enemy on row 5 whose script calls a command that does not exist at its first wall.
const char* const kUnknownCommand =
    "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>"
    "<animation frames=\"3\" delay=\"5\"/><nextBlock>"
    "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\"><turnAround/></if>"
    "</nextBlock></plonket>";

const std::string kPacer = UsualPlonket(3, 5);

struct Future {
  const char* Name;
  const char* Map;
  const char* Plonket;
  int64_t Passes;
  const char* Line;  // what --check --passes says after "ok"
  std::optional<int64_t> OutOfSight;
};

// Levels whose future is known: it paces for ever; it falls out of the map; it walks out of
// sight and then on; its script faults at its first wall.
const Future kFutures[] = {
    {"paces", kPacingFloor, kPacer.c_str(), 100000, "forecast: 100000 passes without a fault", {}},
    {"falls",
     "0",
     kPacer.c_str(),
     5000,
     "forecast: stops at pass 134: the falling rule looks at column 7, row 11, below the map (map "
     "index 107) (enemy at column 7, row 9)",
     {}},
    {"walks out of sight", kSolidBelowRow1, kWalker, 1000, "forecast: 1000 passes without a fault",
     263},
    // Out of sight at the left edge at pass 101, when its box's left side reaches -33: at
    // pass 100 its last column of pixels is still on the playfield.
    {"walks out of sight on the left and off the map", kSolidBelowRow1, kLeftWalker, 1000,
     "forecast: stops at pass 431: the falling rule looks at column -11, row 2, to the left of the "
     "map (map index -1) (enemy at column -11, row 1)",
     101},
    {"walks out of sight and off the map", kSolidBelowRow1, kWalker, 3000,
     "forecast: stops at pass 2575: the falling rule looks at column 81, row 3, to the right of "
     "the map (map index 101) (enemy at column 81, row 1)",
     263},
    {"faults in its script",
     kPacingFloor,
     kUnknownCommand,
     5000,
     "forecast: stops at pass 198: script entry 2 \"turnAround\": no such command: the commands "
     "are \"setDirection\" and \"EndIf\" (enemy at column 9, row 5)",
     {}},
};

std::string OutOfSightLine(int64_t pass, const std::string& err) {
  const std::string start = "vantle: warning: pass " + std::to_string(pass) + ": ";
  const size_t at = err.find(start);
  return at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
}

TEST(Forecast, SaysWhatTheRealRunDoes) {
  for (const Future& future : kFutures) {
    SCOPED_TRACE(future.Name);
    TempDir dir;
    dir.Write("map.txt", future.Map);
    dir.Write("plonket.xml", future.Plonket);
    const std::string level = "--dir " + ShellQuote(dir.Path().string());
    const std::string passes = " --passes " + std::to_string(future.Passes);

    const RunResult check = RunVantle(level + " --check" + passes);
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_EQ(check.Out, "ok\n" + std::string(future.Line) + "\n");
    const RunResult strict = RunVantle(level + " --check --strict" + passes);
    const bool troubled =
        future.OutOfSight || std::string(future.Line).find("stops") != std::string::npos;
    EXPECT_EQ(strict.ExitStatus, troubled || !WithoutWarnings(strict.Err).empty() ? 1 : 0);

    const RunResult run = RunVantle(level + " --headless" + passes);
    const json forecast = json::parse(RunVantle(level + " --dump" + passes).Out)["forecast"];
    const bool faults = !forecast["fault"].is_null();
    EXPECT_EQ(run.ExitStatus, faults ? 1 : 0);
    EXPECT_EQ(WithoutWarnings(run.Err),
              faults ? "vantle: " + forecast["fault"].get<std::string>() + "\n" : "");
    if (faults) {
      EXPECT_EQ(check.Out, "ok\nforecast: stops at " + forecast["fault"].get<std::string>() + "\n");
      EXPECT_EQ(forecast["fault"].get<std::string>().rfind(
                    "pass " + std::to_string(forecast["fault_pass"].get<int64_t>()) + ": ", 0),
                0u);
      EXPECT_EQ(forecast["passes_run"], forecast["fault_pass"].get<int64_t>() - 1);
    } else {
      EXPECT_TRUE(forecast["fault_pass"].is_null());
      EXPECT_EQ(forecast["passes_run"], future.Passes);
    }

    if (future.OutOfSight) {
      EXPECT_EQ(forecast["out_of_sight_pass"], *future.OutOfSight);
      const std::string warning = OutOfSightLine(*future.OutOfSight, run.Err);
      EXPECT_NE(warning, "") << run.Err;
      EXPECT_EQ(OutOfSightLine(*future.OutOfSight, check.Err), warning) << check.Err;
    } else {
      EXPECT_TRUE(forecast["out_of_sight_pass"].is_null());
      EXPECT_EQ(check.Err.find("out of sight"), std::string::npos) << check.Err;
    }
  }
}

// An observer of the real enemy that counts what it hears.
struct Counter : EnemyObserver {
  void Fell(const clsEnemy&, const FallingCheck&) override { ++heard; }
  int heard = 0;
};

// The forecast runs a copy: the real enemy neither moves nor tells its observer anything, and
// a forecast run in small slices ends exactly where one run in one go does.
TEST(Forecast, RunsACopyInAnySlices) {
  Level level = ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", kUnknownCommand});
  Counter counter;
  level.Enemy.ObservedBy(&counter);
  const clsEnemy before = level.Enemy;

  const Forecast whole = ForecastLevel(level, 5000);
  Forecast sliced(level.Enemy, level.Map, 0);
  int slices = 0;
  while (!sliced.RunTo(5000, 7)) ++slices;

  EXPECT_EQ(counter.heard, 0);
  EXPECT_EQ(level.Enemy.Cell, before.Cell);
  EXPECT_EQ(level.Enemy.Offset, before.Offset);
  EXPECT_EQ(slices, 197 / 7);
  EXPECT_EQ(sliced.FaultPass(), whole.FaultPass());
  EXPECT_EQ(sliced.Fault(), whole.Fault());
  EXPECT_EQ(sliced.LastPass(), 197);
  EXPECT_EQ(sliced.Enemy().Cell, whole.Enemy().Cell);
}

}  // namespace
