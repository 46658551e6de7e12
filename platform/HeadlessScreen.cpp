#include "base/Fault.h"
#include "platform/Screen.h"

namespace {

// Runs the game at full speed with no display: for automated runs and tests.
class HeadlessScreen final : public Screen {
 public:
  void Show() override {}
  void PumpEvents(Picture&, const UnloadHandler&) override {}
  void Sleep(int32_t) override {}
  bool DoInSleep(SleepWork) override { return false; }
  void ShowFault(const std::string&, Picture&) override {}
  void OnKey(KeyHandler) override {}
  void OnMouse(MouseHandler) override {}
  void SetCaption(const std::string&) override {}
  size_t Ask(const std::string&, const std::string&, const std::vector<std::string>&) override {
    throw Fault("no window to ask a question in");
  }
  int32_t Scale() const override { return 1; }
  WindowLayout Layout() const override { return WindowLayout{}; }
  void ShowLayer(const Layer*) override {}
  void ShowPanel(const Layer*, int32_t, int32_t) override {}
  void SaveShown(const std::filesystem::path&) override { throw Fault("no window to save"); }
};

}  // namespace

std::unique_ptr<Screen> MakeHeadlessScreen() {
  return std::make_unique<HeadlessScreen>();
}
