#include "platform/Screen.h"

namespace {

// Runs the game at full speed with no display: for automated runs and tests.
class HeadlessScreen final : public Screen {
 public:
  void Show() override {}
  void PumpEvents(Picture& picMain, const UnloadHandler&) override { picMain.TakeRepaintMark(); }
  void Sleep(int32_t) override {}
  void ShowFault(const std::string&, Picture&) override {}
};

}  // namespace

std::unique_ptr<Screen> MakeHeadlessScreen() {
  return std::make_unique<HeadlessScreen>();
}
