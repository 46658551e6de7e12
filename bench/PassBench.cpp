// One pass of the frame loop on the sample levels, each beside a yardstick of its own size:
// - a headless pass, which draws nothing, beside the bare rules of a pass (the enemy's step,
//   position and frame, in a loop of their own) and a memcpy of the enemy object;
// - the same pass writing its trace row to /dev/null;
// - a pass that is drawn, beside the memory traffic of drawing it whole: a memset of the
//   320 x 320 playfield, then every block and the enemy's two boxes copied row by row at their
//   real sizes, all in buffers as small as the real ones, so they stay in cache as the picture
//   does (and the enemy's last box put back and its two boxes, the traffic of a pass that
//   would draw only what moved).
// The runs are whole headless runs of kRunPasses passes each. Read the ratios off one run.
// Argument 0 is levels/room, 1 is levels/pit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/record/TraceRecorder.h"
#include "app/run/Session.h"
#include "bench/BenchRuns.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

constexpr int32_t kSide = kPlayfieldSide;
constexpr int32_t kSheetWidth = kSheetFrames * kBoxWidth;
constexpr size_t kPoseCount = 4096;     // poses of a real run, cycled through by the yardsticks
constexpr int64_t kRunPasses = 100000;  // passes of each headless run timed

void Label(benchmark::State& state, int64_t passesEach = 1) {
  state.SetLabel(state.range(0) == 0 ? "room" : "pit");
  state.SetItemsProcessed(state.iterations() * passesEach);
}

// A pass as a headless run makes it: the session decides, the form pumps, moves and sleeps.
void HeadlessPass(benchmark::State& state) {
  for (auto _ : state) RunHeadless(state.range(0), kRunPasses);
  Label(state, kRunPasses);
}
BENCHMARK(HeadlessPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same pass with --trace: one CSV row for it, written to /dev/null.
void HeadlessTracedPass(benchmark::State& state) {
  for (auto _ : state) {
    TraceRecorder trace("/dev/null");
    RunHeadless(state.range(0), kRunPasses, &trace);
  }
  Label(state, kRunPasses);
}
BENCHMARK(HeadlessTracedPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick of the headless pass: the rules of a pass alone, on the level's enemy and map, in
// a loop of their own, as many passes as a run.
void BareRulesReference(benchmark::State& state) {
  const Level level = ReadLevel(SampleLevel(state.range(0)));
  for (auto _ : state) {
    clsEnemy enemy = level.Enemy;
    for (int64_t pass = 0; pass < kRunPasses; ++pass)
      benchmark::DoNotOptimize(EnemyPass(enemy, level.Map));
  }
  Label(state, kRunPasses);
}
BENCHMARK(BareRulesReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick of the headless pass: a memcpy of as many bytes as the enemy object holds, the
// state a pass works on.
void EnemyCopyReference(benchmark::State& state) {
  std::vector<unsigned char> from(sizeof(clsEnemy), 1), to(sizeof(clsEnemy));
  for (auto _ : state) {
    benchmark::DoNotOptimize(from.data());
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  Label(state);
}
BENCHMARK(EnemyCopyReference)->Arg(0)->Arg(1);

// Headless runs of the level whose every pass is drawn; with touched, something else has drawn
// into the playfield before each of them.
void DrawnPasses(benchmark::State& state, bool touched) {
  for (auto _ : state) {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, SampleLevel(state.range(0)));
    PassWatcher watcher;
    watcher.DrawEveryPass = true;
    // The handle might have drawn anything.
    if (touched) watcher.BeforePass = [&form] { form.picMain.GetSurface(); };
    Session session(form, kRunPasses / 100, false);
    session.Observe(watcher);
    session.Run();
    benchmark::DoNotOptimize(form.picMain.Pixels().data());
  }
  Label(state, kRunPasses / 100);
}

// A drawn pass over the last one: drawn whole as every pass is (its clear, the blocks, the two
// blits), so DrawTrafficReference is its yardstick as it is DrawnWholePass's.
void DrawnPass(benchmark::State& state) {
  DrawnPasses(state, false);
}
BENCHMARK(DrawnPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A drawn pass after something else drew into the playfield, as the first pass and every pass
// after a change of the map are drawn: the whole playfield.
void DrawnWholePass(benchmark::State& state) {
  DrawnPasses(state, true);
}
BENCHMARK(DrawnWholePass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The playfield with the level's blocks and nothing else.
std::vector<uint32_t> BlocksOf(int64_t argument) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(argument));
  form.picMain.Cls();
  form.Map = ReadLevel(SampleLevel(argument)).Map;
  form.DrawMap();
  return form.picMain.Pixels();
}

// Copies a width x height box of 32-bit pixels between pictures of the given widths, row by
// row, cut to the playfield.
void CopyBox(uint32_t* to, int32_t x, int32_t y, const uint32_t* from, int32_t fromWidth,
             int32_t width, int32_t height) {
  for (int32_t row = 0; row < height && y + row < kSide; ++row) {
    if (y + row < 0) continue;
    const int32_t skip = x < 0 ? -x : 0;
    const int32_t length = std::min(width, kSide - x) - skip;
    if (length <= 0) return;
    std::memcpy(to + (y + row) * kSide + x + skip, from + row * fromWidth + skip,
                static_cast<size_t>(length) * sizeof(uint32_t));
  }
}

// Yardstick of the drawing: the same bytes as the pass writes, by memset and memcpy.
void DrawTrafficReference(benchmark::State& state) {
  const Level level = ReadLevel(SampleLevel(state.range(0)));
  std::vector<int32_t> blocks;  // the top-left pixel of every block, as x + kSide * y
  for (int32_t r = 1; r <= 10; ++r) {
    for (int32_t c = 1; c <= 10; ++c) {
      if (level.Map(MapIndex(c, r)) != 0)
        blocks.push_back(kCellSize * (c - 1) + kSide * kCellSize * (r - 1));
    }
  }
  const std::vector<Pose> poses = PosesOf(state.range(0), kPoseCount);
  std::vector<uint32_t> picture(size_t{kSide} * kSide);
  const std::vector<uint32_t> block(size_t{kCellSize} * kCellSize, 0x808080);
  const std::vector<uint32_t> sheet(size_t{kSheetWidth} * 2 * kBoxHeight, 0x404040);
  size_t next = 0;
  for (auto _ : state) {
    std::memset(picture.data(), 0xFF, picture.size() * sizeof(uint32_t));
    for (const int32_t corner : blocks) {
      CopyBox(picture.data(), corner % kSide, corner / kSide, block.data(), kCellSize, kCellSize,
              kCellSize);
    }
    const Pose& pose = poses[next];
    next = (next + 1) % kPoseCount;
    CopyBox(picture.data(), pose.X, pose.Y, sheet.data() + kSheetWidth * kBoxHeight, kSheetWidth,
            kBoxWidth, kBoxHeight);
    CopyBox(picture.data(), pose.X, pose.Y, sheet.data(), kSheetWidth, kBoxWidth, kBoxHeight);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  Label(state);
}
BENCHMARK(DrawTrafficReference)->Arg(0)->Arg(1);

// Yardstick of the drawing of a pass over the last one: the enemy's last box put back from a
// picture of the blocks, then the two boxes of the new pose, each row by row by memcpy.
void DrawBoxTrafficReference(benchmark::State& state) {
  const std::vector<Pose> poses = PosesOf(state.range(0), kPoseCount);
  const std::vector<uint32_t> blocks = BlocksOf(state.range(0));
  std::vector<uint32_t> picture = blocks;
  const std::vector<uint32_t> sheet(size_t{kSheetWidth} * 2 * kBoxHeight, 0x404040);
  size_t last = 0;
  for (auto _ : state) {
    const size_t next = (last + 1) % kPoseCount;
    const Pose& was = poses[last];
    const Pose& pose = poses[next];
    last = next;
    const int32_t x = std::clamp(was.X, 0, kSide - kBoxWidth);
    const int32_t y = std::clamp(was.Y, 0, kSide - kBoxHeight);
    CopyBox(picture.data(), x, y, blocks.data() + y * kSide + x, kSide, kBoxWidth, kBoxHeight);
    CopyBox(picture.data(), pose.X, pose.Y, sheet.data() + kSheetWidth * kBoxHeight, kSheetWidth,
            kBoxWidth, kBoxHeight);
    CopyBox(picture.data(), pose.X, pose.Y, sheet.data(), kSheetWidth, kBoxWidth, kBoxHeight);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  Label(state);
}
BENCHMARK(DrawBoxTrafficReference)->Arg(0)->Arg(1);

}  // namespace
