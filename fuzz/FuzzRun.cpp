// A whole headless run on fuzzed files: the bytes before the first 0x00 are map.txt, the rest
// is plonket.xml (so a definition may hold zero bytes itself, as UTF-16 does). The window
// starts up and runs up to 10,000 passes; the run either gets there or stops with a Fault.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "app/run/Session.h"
#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "fuzz/FuzzFiles.h"
#include "playfield/Form1.h"

namespace {

constexpr int32_t kPasses = 10000;

// Everything of the enemy that a pass reads or changes. The map and the script stay as the
// start-up left them and every pass redraws the whole playfield, so a pass is a function of
// this state alone: once a state comes round again, the passes after it repeat passes that
// have already run without a fault, and the run can end there with the same outcome.
using EnemyState = std::array<int32_t, 11>;

EnemyState StateOf(const clsEnemy& e) {
  return {e.Direction.X, e.Direction.Y, e.Offset.X,     e.Offset.Y,  e.Cell.X,         e.Cell.Y,
          e.FrameCount,  e.FrameDelay,  e.CurrentFrame, e.FrameTick, e.Gravity ? 1 : 0};
}

// Ends the run once the enemy's state comes round again. Every pass draws its picture, so
// the fuzzer sees the drawing of every state too.
class RepeatStopper final : public PassObserver {
 public:
  bool WantsPicture(int64_t) const override { return true; }
  void PassEnded(const PassReport& pass) override {
    repeated_ = !seen_.insert(StateOf(pass.Enemy)).second;
  }
  bool StopsRun() const override { return repeated_; }

 private:
  std::set<EnemyState> seen_;
  bool repeated_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  const std::filesystem::path& dir = FuzzDirectory();

  const uint8_t* end = data + size;
  const uint8_t* separator = std::find(data, end, uint8_t{0});
  const uint8_t* definition = separator == end ? end : separator + 1;
  WriteFuzzFile(dir / "map.txt", data, static_cast<size_t>(separator - data));
  WriteFuzzFile(dir / "plonket.xml", definition, static_cast<size_t>(end - definition));

  Form1 form(*screen, dir);
  Session session(form, kPasses, false);
  RepeatStopper stopper;
  session.Observe(stopper);
  try {
    session.Run();
  } catch (const Fault&) {
  }
  return 0;
}
