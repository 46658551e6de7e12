// One drawn pass of the frame loop without its sleep, on a level with a block in every cell,
// beside the memory traffic it cannot beat: a memset and a memcpy of as many bytes as the pass
// writes. Read the ratio off one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/run/Session.h"
#include "bench/BenchRuns.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "playfield/Form1.h"

namespace {

// Bytes one pass writes into the playfield, drawn whole: the clear and a block in every cell,
// each the whole playfield, then the two 33 x 38 blits of the enemy.
constexpr size_t kPassBytes =
    (2 * kPlayfieldSide * kPlayfieldSide + 2 * kBoxWidth * kBoxHeight) * sizeof(uint32_t);
constexpr int64_t kRunPasses = 20000;

// A level with a block in every cell and an enemy that walks on top of them forever.
std::filesystem::path FullLevel() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantle-bench";
  std::filesystem::create_directories(dir);
  std::ofstream map(dir / "map.txt");
  for (int i = 1; i <= 100; ++i) map << 1 << (i % 10 == 0 ? "\n" : ",");
  std::ofstream(dir / "plonket.xml")
      << R"(<plonket><properties Gravity="True" XValue="5" YValue="2" Direction="Left"/>)"
         R"(<animation frames="3" delay="5"/><nextBlock><if Item="nextBlock" Operand="NotEqual")"
         R"( Value="0"><setDirection XValue="Reverse" YValue="0"/></if></nextBlock></plonket>)";
  return dir;
}

void FramePass(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, FullLevel());
    PassWatcher watcher;
    watcher.DrawEveryPass = true;
    Session session(form, kRunPasses, false);
    session.Observe(watcher);
    session.Run();
    benchmark::DoNotOptimize(form.picMain.Pixels().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunPasses * kPassBytes));
}
BENCHMARK(FramePass);

void MemsetReference(benchmark::State& state) {
  std::vector<unsigned char> bytes(kPassBytes);
  for (auto _ : state) {
    std::memset(bytes.data(), static_cast<int>(state.iterations() & 0xFF), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPassBytes));
}
BENCHMARK(MemsetReference);

void MemcpyReference(benchmark::State& state) {
  std::vector<unsigned char> from(kPassBytes, 1), to(kPassBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPassBytes));
}
BENCHMARK(MemcpyReference);

}  // namespace
