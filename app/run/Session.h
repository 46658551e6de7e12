#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/run/Pace.h"
#include "app/run/PassObserver.h"
#include "base/Warning.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

// One run of the game from start-up to its end: it owns the frame loop's decisions (the pass
// limit, whether a pass runs and is drawn, the pace, a restart) and tells every pass to its
// observers. A live window run also follows its files and outlives its faults.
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

  // A live run: filesChanged tells at each pass whether the level's files changed since it last
  // asked, and the run then starts again from the re-read files. A fault (a level that does not
  // read, a pass that faults) goes to reportFault and to the observers, and the run waits,
  // answering the window, for the next change of the files or a restart.
  void Follow(std::function<bool()> filesChanged,
              std::function<void(const std::string&)> reportFault);

  // The keys of a window run. Pause holds the run between passes (and flushes every file being
  // written); Step runs that many passes while it is held; Restart starts it again from its
  // start state, re-reading the files, paused or not as it was.
  void TogglePause();
  void Step(int32_t passes);
  void Faster() { pace_.Faster(); }
  void Slower() { pace_.Slower(); }
  void Restart();

  bool Paused() const { return paused_; }
  const Pace& Speed() const { return pace_; }
  // The fault the run waits on, if it does.
  const std::optional<std::string>& Halted() const { return halted_; }

  void StartedUp(Form1& form) override;
  void PassBegins(Form1& form) override;
  bool RunsPass() const override { return runsPass_; }
  bool DrawsPass() const override;
  void PassEnded(Form1& form, const Pose& pose) override;
  int32_t SleepMilliseconds() const override;

 private:
  void RunLoop();
  void EndRun(const std::string* fault);
  void WaitForAChange();
  void StartOver();
  void Quit();
  void FlushObservers();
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
  bool pictureWanted_ = false;    // an observer looks at the picture of the pass under way
  std::optional<Pose> lastPose_;  // of the last completed pass
  bool lastDrawn_ = false;        // and whether it drew its picture

  std::function<bool()> filesChanged_;  // set for a live run
  std::function<void(const std::string&)> reportFault_;
  std::optional<std::string> halted_;  // the fault a live run waits on
  bool restartRequested_ = false;
  bool paused_ = false;
  int32_t stepsPending_ = 0;  // passes asked for while paused
  Pace pace_;
  int32_t batchLeft_ = 0;     // passes still to run before the next sleep
  bool batchIsStep_ = false;  // the passes under way were asked for while paused
  bool runsPass_ = true;
};
