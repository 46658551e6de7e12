#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "app/run/PassObserver.h"
#include "playfield/EnemyPass.h"

// A sample level of the source tree: levels/room for argument 0, levels/pit for 1.
std::filesystem::path SampleLevel(int64_t argument);

// Sees every pass of a run: keeps its pose when asked, asks for its picture when told to, and
// runs BeforePass, when set, as each pass begins.
class PassWatcher final : public PassObserver {
 public:
  bool DrawEveryPass = false;
  std::function<void()> BeforePass;
  std::vector<Pose> Poses;
  bool KeepsPoses = false;

  void PassBegins(int64_t) override {
    if (BeforePass) BeforePass();
  }
  bool WantsPicture(int64_t) const override { return DrawEveryPass; }
  void PassEnded(const PassReport& pass) override {
    if (KeepsPoses) Poses.push_back(pass.Where);
  }
};

// A view of the run that does what a benchmark asks at its start-up and whenever a pass is
// shown, and stops the run when told to.
class Steering final : public PassObserver {
 public:
  bool SeesEveryPass() const override { return true; }
  bool SkipsPassesUnseen() const override { return true; }
  void SkipsTo(int64_t, const StartUpReport&) override {}
  void StartedUp(const StartUpReport&) override {
    if (OnStart) std::exchange(OnStart, nullptr)();
  }
  void PassEnded(const PassReport& pass) override {
    if (pass.Playfield && OnShown) OnShown(pass.Pass);
  }
  bool StopsRun() const override { return Stop; }

  std::function<void()> OnStart;
  std::function<void(int64_t)> OnShown;  // a pass a seek ended on, drawn to be seen
  bool Stop = false;
};

// A headless run of a sample level from its start, as --headless --passes N makes it: the window
// made, the level read, the passes run.
void RunHeadless(int64_t argument, int64_t passes, PassObserver* observer = nullptr);

// The bare rules of a million passes of levels/room, the best of a few, measured once in a
// process: the yardstick of a window's way about its run.
double BareMillionSeconds();

// Where the first passes of a real run of the level put the enemy.
std::vector<Pose> PosesOf(int64_t argument, size_t count);
