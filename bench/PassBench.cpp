// One pass of the frame loop on the sample levels, each beside a yardstick of its own size:
// - a headless pass, which draws nothing, beside a memcpy of the enemy object;
// - the same pass writing its trace row to /dev/null;
// - the drawing of an observed pass beside the memory traffic it cannot avoid: a memset of the
//   320 x 320 playfield, then every block and the enemy's two boxes copied row by row at their
//   real sizes, all in buffers as small as the real ones, so they stay in cache as the picture
//   does.
// Read the ratios off one run. Argument 0 is levels/room, 1 is levels/pit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/record/TraceRecorder.h"
#include "app/run/Session.h"
#include "playfield/Form1.h"
#include "playfield/Geometry.h"
#include "playfield/Level.h"
#include "playfield/Module1.h"

namespace {

constexpr int32_t kSide = kPlayfieldSide;
constexpr int32_t kSheetWidth = kSheetFrames * kBoxWidth;
constexpr size_t kPoseCount = 4096;  // poses of a real run, cycled through by the drawing

std::filesystem::path SampleLevel(const benchmark::State& state) {
  return std::filesystem::path(VANTLE_SOURCE_DIR) / "levels" /
         (state.range(0) == 0 ? "room" : "pit");
}

void Label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "room" : "pit");
  state.SetItemsProcessed(state.iterations());
}

// A pass as a headless run makes it: the session decides, the form pumps, moves and sleeps.
void HeadlessPass(benchmark::State& state) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(state));
  Session session(form, std::nullopt, false);
  form.StartUp();
  session.StartedUp(form);
  for (auto _ : state) form.Pass(session);
  benchmark::DoNotOptimize(form.Enemy().Cell);
  Label(state);
}
BENCHMARK(HeadlessPass)->Arg(0)->Arg(1);

// The same pass with --trace: one CSV row for it, written to /dev/null.
void HeadlessTracedPass(benchmark::State& state) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(state));
  Session session(form, std::nullopt, false);
  TraceRecorder trace("/dev/null");
  session.Observe(trace);
  form.StartUp();
  session.StartedUp(form);
  for (auto _ : state) form.Pass(session);
  trace.Flush();
  Label(state);
}
BENCHMARK(HeadlessTracedPass)->Arg(0)->Arg(1);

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

// Where a real run of the level puts the enemy, pass after pass.
std::vector<Pose> Poses(Form1& form) {
  std::vector<Pose> poses;
  for (size_t i = 0; i < kPoseCount; ++i) {
    form.DoEvents();
    poses.push_back(form.MoveEnemy());
  }
  return poses;
}

// The sample level started headless, and where its first passes put the enemy.
struct StartedLevel {
  explicit StartedLevel(const benchmark::State& state)
      : screen(MakeHeadlessScreen()), form(*screen, SampleLevel(state)) {
    form.StartUp();
    poses = Poses(form);
  }

  std::unique_ptr<Screen> screen;
  Form1 form;
  std::vector<Pose> poses;
};

// The drawing of pass after pass of a real run; with touched, something else has drawn into
// the playfield before each of them.
void DrawPasses(benchmark::State& state, bool touched) {
  StartedLevel level(state);
  Form1& form = level.form;
  size_t next = 0;
  for (auto _ : state) {
    if (touched) form.picMain.GetSurface();  // the handle might have drawn anything
    form.DrawPlayfield(level.poses[next]);
    next = (next + 1) % kPoseCount;
    benchmark::DoNotOptimize(form.picMain.Pixels().data());
    benchmark::ClobberMemory();
  }
  Label(state);
}

// The drawing of an observed pass over the last one: the enemy's last box put back, its two
// blits.
void DrawPass(benchmark::State& state) {
  DrawPasses(state, false);
}
BENCHMARK(DrawPass)->Arg(0)->Arg(1);

// The drawing of a pass after something else drew into the playfield, as the first pass and
// every pass after a change of the map are drawn: the whole playfield.
void DrawWholePass(benchmark::State& state) {
  DrawPasses(state, true);
}
BENCHMARK(DrawWholePass)->Arg(0)->Arg(1);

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
  const Level level = ReadLevel(SampleLevel(state));
  std::vector<int32_t> blocks;  // the top-left pixel of every block, as x + kSide * y
  for (int32_t r = 1; r <= 10; ++r) {
    for (int32_t c = 1; c <= 10; ++c) {
      if (level.Map(MapIndex(c, r)) != 0)
        blocks.push_back(kCellSize * (c - 1) + kSide * kCellSize * (r - 1));
    }
  }
  const StartedLevel started(state);
  const std::vector<Pose>& poses = started.poses;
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
  const StartedLevel started(state);
  const std::vector<Pose>& poses = started.poses;
  const std::vector<uint32_t> blocks = started.form.picMain.Pixels();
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
