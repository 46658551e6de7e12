// The whole future, held against the real run over many levels made up by a seeded generator:
// maps of scattered blocks and of floors with gaps, enemies that fall, turn by their scripts,
// walk off the edges of the playfield and out of sight, and animations that overflow. For each
// level the forecast's answer is checked with a headless run of the real frame loop, whose
// trace and fault say what happened:
//  - a round from pass K every P passes: the trace's first repeat of a state (cell, offsets,
//    step) is row K coming back at K + P, with no repeat before it, and the run does not fault
//    in the two rounds run;
//  - a stop at pass K: the run faults at that very pass in the same words, cell included;
//  - the first pass out of sight, its warning, and how much of the round lies out of sight.
// The answers of --until for the fault and for going out of sight come from the same future
// and are checked with it.
//
// The normal suite runs kLevels levels (a second or two). For a soak, run more, and from
// another seed:
//   VANTLE_SOAK_LEVELS=20000 VANTLE_SOAK_SEED=7 build/tests/vantle_tests
//     --gtest_filter='GeneratedFuture.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/FirstEvent.h"
#include "app/record/TraceRecorder.h"
#include "app/run/Session.h"
#include "base/Fault.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

constexpr int64_t kLevels = 400;
constexpr uint64_t kSeed = 29;
// A stop further away than this is not run: the generator keeps them rare.
constexpr int64_t kLongestRun = 2'000'000;

int64_t FromEnvironment(const char* name, int64_t otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoll(value) : otherwise;
}

// splitmix64: the same numbers from the same seed with every compiler and library.
class Numbers {
 public:
  explicit Numbers(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  bool OneIn(int32_t n) { return Below(n) == 0; }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& choices) {
    return choices[static_cast<size_t>(Below(static_cast<int32_t>(N)))];
  }

 private:
  uint64_t state_;
};

// A map of 100 cells, row by row: blocks scattered at some density, or floors with gaps and
// walls standing on them.
std::array<int, 100> MakeMap(Numbers& numbers) {
  std::array<int, 100> cells{};
  const auto value = [&] { return numbers.OneIn(4) ? 1 + numbers.Below(3) : 1; };
  const int32_t style = numbers.Below(4);
  if (style == 0) {
    const int32_t density = 5 + numbers.Below(45);  // in percent
    for (int& cell : cells) cell = numbers.Below(100) < density ? value() : 0;
    return cells;
  }
  if (style == 1) {
    // Solid rock with tunnels and holes: past the edges the walk goes on over the cells of the
    // rows beside, out of sight.
    for (int& cell : cells) cell = numbers.OneIn(12) ? 0 : value();
    for (int32_t tunnels = 1 + numbers.Below(3); tunnels > 0; --tunnels) {
      const int32_t row = 1 + numbers.Below(8);
      for (int32_t column = 0; column < 10; ++column) {
        cells[static_cast<size_t>((row - 1) * 10 + column)] = 0;
      }
    }
    return cells;
  }
  const int32_t floors = 1 + numbers.Below(4);
  for (int32_t floor = 0; floor < floors; ++floor) {
    const int32_t row = numbers.OneIn(3) ? 10 : 2 + numbers.Below(9);  // 2..10
    for (int32_t column = 0; column < 10; ++column) {
      if (!numbers.OneIn(6)) cells[static_cast<size_t>((row - 1) * 10 + column)] = value();
    }
    for (int32_t wall = numbers.Below(3); wall > 0; --wall) {
      const int32_t column = numbers.Below(10);
      if (row >= 2) cells[static_cast<size_t>((row - 2) * 10 + column)] = value();
    }
  }
  return cells;
}

std::string MapText(const std::array<int, 100>& cells) {
  std::string text;
  for (size_t index = 0; index < cells.size(); ++index) {
    text += std::to_string(cells[index]);
    text += index % 10 == 9 ? "\n" : ",";
  }
  return text;
}

// An enemy somewhere (now and then off the grid), with a script of up to three ifs.
std::string MakePlonket(Numbers& numbers) {
  static constexpr std::array<const char*, 4> kDirections = {"Left", "Right", "Left", "None"};
  static constexpr std::array<const char*, 5> kItems = {"nextBlock", "nextBlock", "nextBlock",
                                                        "nextBlock", "same"};
  static constexpr std::array<const char*, 4> kOperands = {"NotEqual", "NotEqual", "NotEqual",
                                                           "Equal"};
  static constexpr std::array<int, 6> kValues = {0, 0, 0, 0, 1, 2};
  static constexpr std::array<const char*, 5> kTurns = {"Reverse", "Reverse", "Reverse", "Reverse",
                                                        "Keep"};
  // Each number is drawn in a statement of its own: the operands of one expression are worked
  // out in an order each compiler chooses.
  const int32_t column = numbers.OneIn(12) ? -1 + numbers.Below(14) : 1 + numbers.Below(10);
  const int32_t row = numbers.OneIn(15) ? 9 + numbers.Below(2) : 1 + numbers.Below(8);
  const std::string gravity = numbers.OneIn(10) ? "False" : "True";
  const std::string direction = numbers.Pick(kDirections);
  std::string text = "<plonket><properties Gravity=\"" + gravity + "\" XValue=\"" +
                     std::to_string(column) + "\" YValue=\"" + std::to_string(row) +
                     "\" Direction=\"" + direction + "\"/>";

  // Most animate plainly; some have frames enough for the frame's column to overflow 16 bits,
  // after 993 frames of delay passes each, once the motion has long been in its round.
  int32_t frames = 3 + numbers.Below(2), delay = 1 + numbers.Below(12);
  if (numbers.OneIn(5)) {
    static constexpr std::array<int32_t, 8> kDelays = {1, 1, 2, 3, 5, 8, 13, 24};
    frames = 995 + numbers.Below(10);
    delay = numbers.Pick(kDelays);
  } else if (numbers.OneIn(10)) {
    frames = numbers.Below(3) - 1;
    delay = numbers.Below(3) - 1;
  }
  text += "<animation frames=\"" + std::to_string(frames) + "\" delay=\"" + std::to_string(delay) +
          "\"/><nextBlock>";
  for (int32_t ifs = numbers.Below(4); ifs > 0; --ifs) {
    const std::string item = numbers.Pick(kItems);
    const std::string operand = numbers.Pick(kOperands);
    const int value = numbers.Pick(kValues);
    const std::string turn = numbers.Pick(kTurns);
    text += "<if Item=\"" + item + "\" Operand=\"" + operand + "\" Value=\"" +
            std::to_string(value) + "\">";
    text += "<setDirection XValue=\"" + turn + "\" YValue=\"0\"/>";
    if (numbers.OneIn(8)) text += "<EndIf/><setDirection XValue=\"Reverse\" YValue=\"0\"/>";
    text += "</if>";
  }
  return text + "</nextBlock></plonket>";
}

// The motion of a trace row: everything but the pass and the frame.
using Motion = std::array<int32_t, 8>;
Motion MotionOf(const TraceRow& row) {
  return {row.CellX,      row.CellY,      row.OffsetX, row.OffsetY,
          row.DirectionX, row.DirectionY, row.X,       row.Y};
}

// Whether the enemy's box (33 x 38, 32 pixels up and left of the position) lies wholly off the
// 320 x 320 playfield.
bool Unseen(const TraceRow& row) {
  const int64_t x = row.X - 32, y = row.Y - 32;
  return x + 33 <= 0 || x >= 320 || y + 38 <= 0 || y >= 320;
}

// Keeps the trace rows of a run, as the trace file would get them.
class Rows final : public PassObserver {
 public:
  void PassEnded(const PassReport& pass) override { Kept.push_back(TraceRowOf(pass)); }
  std::vector<TraceRow> Kept;
};

// What a headless run of the real frame loop did in passes passes.
struct RealRun {
  std::vector<TraceRow> Rows;  // pass p in Rows[p - 1]
  std::string Fault;           // empty when none
  std::vector<std::string> Warnings;
};

RealRun RunOf(const Level& level, int64_t passes) {
  std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, ".");
  form.TakeLevelFrom([&level] { return level; });
  Session session(form, passes, false);
  Rows rows;
  session.Observe(rows);
  RealRun run;
  session.ObserveWarnings(
      [&run](const Warning& warning) {
        if (warning.File.empty()) run.Warnings.push_back(warning.Message);
      },
      false);
  try {
    session.Run();
  } catch (const Fault& fault) {
    run.Fault = fault.what();
  }
  run.Rows = std::move(rows.Kept);
  return run;
}

// The first state of the trace that comes back, and when: (pass first seen, pass seen again).
std::optional<std::pair<int64_t, int64_t>> FirstRepeat(const std::vector<TraceRow>& rows) {
  std::map<Motion, int64_t> seen;
  for (const TraceRow& row : rows) {
    const auto [at, fresh] = seen.emplace(MotionOf(row), row.Pass);
    if (!fresh) return std::pair{at->second, row.Pass};
  }
  return std::nullopt;
}

std::optional<int64_t> FirstUnseen(const std::vector<TraceRow>& rows) {
  for (const TraceRow& row : rows) {
    if (Unseen(row)) return row.Pass;
  }
  return std::nullopt;
}

// How many of the kinds of level the generator was asked for it made.
struct Tally {
  int64_t Rounds = 0, Stops = 0, AnimationStops = 0, Falls = 0, Turns = 0, OutOfSight = 0,
          RoundsOutOfSight = 0, TooFar = 0;
};

// Checks one level's future against its real run; adds what kind of level it was to tally.
void CheckFuture(const std::string& mapText, const std::string& plonketText, Tally& tally) {
  const Level level = ReadLevel(LevelFiles{"map.txt", mapText, "plonket.xml", plonketText});
  const ExactForecast future = ExactForecastLevel(level);

  std::vector<TraceRow> rows;  // the real run's trace
  if (future.FaultPass()) {
    const int64_t stop = *future.FaultPass();
    if (stop > kLongestRun) {
      ++tally.TooFar;
      return;
    }
    ++tally.Stops;
    const RealRun run = RunOf(level, stop + 2);
    // The run faults in that very pass, in the same words: the passes before it completed.
    EXPECT_EQ(run.Fault, *future.Fault());
    EXPECT_EQ(static_cast<int64_t>(run.Rows.size()), stop - 1);
    // The motion's own round, if it came round before the stop, is the trace's first repeat.
    const auto repeat = FirstRepeat(run.Rows);
    if (future.MotionRound()) {
      ++tally.AnimationStops;
      ASSERT_TRUE(repeat.has_value());
      EXPECT_EQ(repeat->first, future.MotionRound()->From);
      EXPECT_EQ(repeat->second - repeat->first, future.MotionRound()->Period);
    }
    EXPECT_EQ(future.OutOfSightPass(), FirstUnseen(run.Rows));
    const FirstEventAnswer until =
        FirstEvent(level, {BreakEvent{BreakEvent::Kind::Fault, {}}}, std::nullopt);
    EXPECT_TRUE(until.Found);
    EXPECT_EQ(until.Line, *future.Fault());
    rows = run.Rows;
  } else {
    ++tally.Rounds;
    ASSERT_TRUE(future.Round().has_value());
    const ExactForecast::Cycle& round = *future.Round();
    EXPECT_EQ(round.Shift, (Coord{0, 0}));
    const RealRun run = RunOf(level, round.From + 2 * round.Period);
    EXPECT_EQ(run.Fault, "");
    ASSERT_EQ(static_cast<int64_t>(run.Rows.size()), round.From + 2 * round.Period);
    // No state came back before row From did, at From + Period; and from there on the trace
    // goes round: row p is row p + Period.
    const auto repeat = FirstRepeat(run.Rows);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->first, round.From);
    EXPECT_EQ(repeat->second, round.From + round.Period);
    for (int64_t pass = round.From; pass <= round.From + round.Period; ++pass) {
      const auto at = static_cast<size_t>(pass - 1);
      ASSERT_EQ(MotionOf(run.Rows[at]), MotionOf(run.Rows[at + static_cast<size_t>(round.Period)]))
          << "pass " << pass;
    }
    // How much of the round lies out of sight.
    int64_t unseen = 0;
    for (int64_t pass = round.From + 1; pass <= round.From + round.Period; ++pass) {
      if (Unseen(run.Rows[static_cast<size_t>(pass - 1)])) ++unseen;
    }
    const ExactForecast::Sight seen = unseen == 0              ? ExactForecast::Sight::InSight
                                      : unseen == round.Period ? ExactForecast::Sight::OutOfSight
                                                               : ExactForecast::Sight::AtTimes;
    EXPECT_EQ(round.Seen, seen) << unseen << " of " << round.Period << " passes unseen";
    if (unseen > 0) ++tally.RoundsOutOfSight;
    EXPECT_EQ(future.OutOfSightPass(), FirstUnseen(run.Rows));
    const FirstEventAnswer until =
        FirstEvent(level, {BreakEvent{BreakEvent::Kind::Fault, {}}}, std::nullopt);
    EXPECT_FALSE(until.Found) << until.Line;
    rows = run.Rows;
  }

  // The first pass out of sight, in the run's own warning, and --until's answer for it.
  if (future.OutOfSightPass()) {
    ++tally.OutOfSight;
    const RealRun sight = RunOf(level, *future.OutOfSightPass());
    ASSERT_EQ(sight.Warnings.size(), 1u);
    EXPECT_EQ(sight.Warnings[0], *future.OutOfSightWarning());
    const FirstEventAnswer until =
        FirstEvent(level, {BreakEvent{BreakEvent::Kind::OutOfSight, {}}}, std::nullopt);
    EXPECT_TRUE(until.Found);
    EXPECT_EQ(until.Line, *future.OutOfSightWarning());
  }

  // What kind of walk it was, from the run's own trace.
  bool fell = false, turned = false;
  for (size_t at = 1; at < rows.size(); ++at) {
    fell = fell || rows[at].DirectionY != 0;
    turned = turned || rows[at].DirectionX != rows[at - 1].DirectionX;
  }
  tally.Falls += fell;
  tally.Turns += turned;
}

TEST(GeneratedFuture, EveryLevelDoesWhatItsForecastSays) {
  const int64_t levels = FromEnvironment("VANTLE_SOAK_LEVELS", kLevels);
  const auto seed = static_cast<uint64_t>(FromEnvironment("VANTLE_SOAK_SEED", kSeed));
  Numbers numbers(seed);
  Tally tally;
  for (int64_t made = 0; made < levels; ++made) {
    const std::string map = MapText(MakeMap(numbers));
    const std::string plonket = MakePlonket(numbers);
    SCOPED_TRACE("level " + std::to_string(made) + " of seed " + std::to_string(seed) +
                 "\nmap.txt:\n" + map + "plonket.xml:\n" + plonket);
    CheckFuture(map, plonket, tally);
    if (::testing::Test::HasFailure()) break;  // one level's story is enough to read
  }
  // The generator made every kind of level, so that none of the checks above went unused: each
  // kind is one level in a hundred at least (in a run of a few hundred levels or more, where
  // that cannot come by chance).
  if (levels >= 200) {
    const int64_t some = levels / 100;
    EXPECT_GE(tally.Rounds, some);
    EXPECT_GE(tally.Stops, some);
    EXPECT_GE(tally.AnimationStops, some);
    EXPECT_GE(tally.Falls, some);
    EXPECT_GE(tally.Turns, some);
    EXPECT_GE(tally.OutOfSight, some);
    EXPECT_GE(tally.RoundsOutOfSight, some);
  }
  std::cout << levels << " levels: " << tally.Rounds << " go round (" << tally.RoundsOutOfSight
            << " out of sight at least at times), " << tally.Stops << " stop ("
            << tally.AnimationStops << " by the animation, after the round), " << tally.TooFar
            << " stop too far to run; " << tally.Falls << " fall, " << tally.Turns << " turn, "
            << tally.OutOfSight << " go out of sight\n";
}

}  // namespace
