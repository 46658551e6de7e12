#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Screen.h"

// A screen that hands every call on to a real one: a benchmark's screen derives from it and
// overrides what it times.
class ForwardingScreen : public Screen {
 public:
  explicit ForwardingScreen(std::unique_ptr<Screen> real) : real_(std::move(real)) {}

  void Show() override { real_->Show(); }
  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    real_->PumpEvents(picMain, onUnload);
  }
  void Sleep(int32_t milliseconds) override { real_->Sleep(milliseconds); }
  bool DoInSleep(SleepWork work) override { return real_->DoInSleep(std::move(work)); }
  void ShowFault(const std::string& message, Picture& picMain) override {
    real_->ShowFault(message, picMain);
  }
  void OnKey(KeyHandler handler) override { real_->OnKey(std::move(handler)); }
  void OnMouse(MouseHandler handler) override { real_->OnMouse(std::move(handler)); }
  void OnWarning(WarningHandler handler) override { real_->OnWarning(std::move(handler)); }
  void OnRescale(RescaleHandler handler) override { real_->OnRescale(std::move(handler)); }
  void SetCaption(const std::string& caption) override { real_->SetCaption(caption); }
  size_t Ask(const std::string& title, const std::string& question,
             const std::vector<std::string>& buttons) override {
    return real_->Ask(title, question, buttons);
  }
  int32_t Scale() const override { return real_->Scale(); }
  WindowLayout Layout() const override { return real_->Layout(); }
  void ShowLayer(const Layer* layer) override { real_->ShowLayer(layer); }
  void ShowPanel(const Layer* panel, int32_t top, int32_t bottom) override {
    real_->ShowPanel(panel, top, bottom);
  }
  void SaveShown(const std::filesystem::path& png) override { real_->SaveShown(png); }

 private:
  std::unique_ptr<Screen> real_;
};
