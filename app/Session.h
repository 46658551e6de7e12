#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/PassObserver.h"
#include "base/Warning.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

// One run of the game from start-up to its end: it owns the frame loop's decisions (the pass
// limit, whether a pass is drawn, the pace) and tells every pass to its observers.
class Session final : public LoopOwner {
 public:
  // A run of form on screen. With a pass limit the run ends after that pass, as if the window
  // had been closed during it. drawEveryPass is for a window, where every pass is seen.
  Session(Form1& form, std::optional<int64_t> passLimit, bool drawEveryPass);

  // Adds an observer of every pass; it is not owned and must outlive the run.
  void Observe(PassObserver& observer);

  // Runs the start-up and the frame loop until the window is closed, the passes run out or an
  // observer stops the run. A fault in a pass names the pass and the enemy's cell; observers
  // hear of it before it goes on to the caller.
  void Run();

  // The passes that have completed.
  int64_t PassesRun() const { return completed_; }

  // The playfield as the last completed pass drew it (drawn now if that pass drew nothing).
  const Picture& LastPicture();

  // Who hears every warning of the run, at the start and while it runs; with strict, a
  // warning at the start ends the run before its first pass.
  void ReportWarnings(std::function<void(const Warning&)> report, bool strict);

  // Whether any warning was given.
  bool Warned() const { return warned_; }

  void StartedUp(Form1& form) override;
  void PassBegins(Form1& form) override;
  bool DrawsPass() const override { return drawsPass_; }
  void PassEnded(Form1& form, const Pose& pose) override;
  int32_t SleepMilliseconds() const override { return 10; }

 private:
  void RunLoop();
  void Warn(const Warning& warning);

  Form1& form_;
  std::optional<int64_t> passLimit_;
  bool drawEveryPass_;
  std::vector<PassObserver*> observers_;
  std::function<void(const Warning&)> reportWarning_;
  bool strict_ = false;
  bool warned_ = false;
  bool outOfSight_ = false;       // the enemy has been out of sight already
  int64_t pass_ = 0;              // the pass under way, or the last one
  int64_t completed_ = 0;         // passes that ran to their end
  bool drawsPass_ = false;        // the pass under way draws its picture
  std::optional<Pose> lastPose_;  // of the last completed pass
  bool lastDrawn_ = false;        // and whether it drew its picture
};
