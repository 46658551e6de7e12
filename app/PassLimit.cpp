/*
 * Wraps a Screen, forwards its calls and counts its event pumps, calling the unload handler itself
 * at the chosen one.
 */
#include "app/PassLimit.h"

namespace {

class PassLimitScreen final : public Screen {
 public:
  PassLimitScreen(std::unique_ptr<Screen> screen, int64_t passes)
      : screen_(std::move(screen)), passesLeft_(passes) {}

  void Show() override { screen_->Show(); }

  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    screen_->PumpEvents(picMain, onUnload);
    // The wrapped screen handles its own events first. With passes 3 the counter goes 2, 1, 0 and
    // the third pump calls onUnload; later it is negative, so the call is not repeated.
    if (--passesLeft_ == 0) {
      int16_t cancel = 0;
      onUnload(cancel);
    }
  }

  void Sleep(int32_t milliseconds) override { screen_->Sleep(milliseconds); }
  void ShowFault(const std::string& message, Picture& picMain) override {
    screen_->ShowFault(message, picMain);
  }

 private:
  std::unique_ptr<Screen> screen_;
  int64_t passesLeft_;
};

}  // namespace

std::unique_ptr<Screen> CloseAfterPasses(std::unique_ptr<Screen> screen, int64_t passes) {
  return std::make_unique<PassLimitScreen>(std::move(screen), passes);
}
