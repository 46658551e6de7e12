#include "app/run/Session.h"

#include <string>
#include <utility>

#include "app/run/PassMessages.h"
#include "base/Fault.h"

namespace {

// How long a held run sleeps between two looks at its window.
constexpr int32_t kHeldMilliseconds = 10;

}  // namespace

Session::Session(Form1& form, std::optional<int64_t> passLimit, bool drawEveryPass)
    : form_(form), passLimit_(passLimit), drawEveryPass_(drawEveryPass) {}

void Session::Observe(PassObserver& observer) {
  observers_.push_back(&observer);
}

void Session::Run() {
  for (;;) {
    restartRequested_ = false;
    try {
      RunLoop();
      if (!restartRequested_) {
        EndRun(nullptr);
        return;
      }
    } catch (const Fault& fault) {
      const std::string message = fault.what();
      EndRun(&message);
      if (!filesChanged_) throw;
      halted_ = message;
      reportFault_(message);
      WaitForAChange();
      if (!restartRequested_) return;  // the window was closed
    }
    StartOver();
  }
}

void Session::EndRun(const std::string* fault) {
  if (!fault) {
    for (PassObserver* observer : observers_) observer->RunEnded(nullptr);
    return;
  }
  // Every observer hears of the fault; one that cannot finish its file then has nothing to add
  // to the fault itself.
  for (PassObserver* observer : observers_) {
    try {
      observer->RunEnded(fault);
    } catch (const Fault&) {
    }
  }
}

void Session::WaitForAChange() {
  runsPass_ = false;
  while (form_.Quitting == 0 && !restartRequested_) {
    form_.DoEvents();
    if (filesChanged_()) restartRequested_ = true;
    form_.Sleep(kHeldMilliseconds);
  }
}

void Session::StartOver() {
  halted_.reset();
  form_.Quitting = 0;  // False: the frame loop runs again
  pass_ = 0;
  completed_ = 0;
  lastPose_.reset();
  lastDrawn_ = false;
  outOfSight_ = false;
  batchLeft_ = 0;
  stepsPending_ = 0;
  runsPass_ = true;
  for (PassObserver* observer : observers_) observer->Restart();
}

void Session::Follow(std::function<bool()> filesChanged,
                     std::function<void(const std::string&)> reportFault) {
  filesChanged_ = std::move(filesChanged);
  reportFault_ = std::move(reportFault);
}

void Session::TogglePause() {
  paused_ = !paused_;
  // A pause takes effect at the end of the pass under way, however many were to follow it
  // before the next sleep; the files are flushed there.
  if (paused_) batchLeft_ = 0;
}

void Session::Step(int32_t passes) {
  if (paused_ && !halted_) stepsPending_ = passes;
}

void Session::Restart() {
  restartRequested_ = true;
  Quit();
}

void Session::Quit() {
  int16_t cancel = 0;
  form_.Form_Unload(cancel);
}

void Session::FlushObservers() {
  for (PassObserver* observer : observers_) observer->Flush();
}

void Session::RunLoop() {
  try {
    form_.Form_Load(*this);
  } catch (const Fault& fault) {
    if (pass_ == completed_) throw;  // the start-up, or an observer after its pass
    const clsEnemy& enemy = form_.Enemy();
    throw Fault(PassFaultMessage(pass_, fault.what(), enemy.Cell));
  }
}

void Session::ReportWarnings(std::function<void(const Warning&)> report, bool strict) {
  reportWarning_ = std::move(report);
  strict_ = strict;
}

void Session::StartedUp(Form1& form) {
  for (PassObserver* observer : observers_) observer->StartedUp(form.Enemy());
  for (const Warning& warning : form.Warnings()) Warn(warning);
  // A live run keeps its window for the next save; its status tells of the warning.
  if (strict_ && warned_ && !filesChanged_) Quit();
}

void Session::Warn(const Warning& warning) {
  warned_ = true;
  if (reportWarning_) reportWarning_(warning);
}

void Session::PassBegins(Form1&) {
  if (filesChanged_ && filesChanged_()) Restart();
  runsPass_ = false;
  if (restartRequested_) return;
  if (batchLeft_ == 0) {
    if (paused_ && stepsPending_ == 0) return;
    batchIsStep_ = paused_;
    batchLeft_ = paused_ ? std::exchange(stepsPending_, 0) : pace_.PassesPerSleep();
  }
  runsPass_ = true;
  --batchLeft_;
  ++pass_;
  // The last pass runs as if the window had been closed during its event pump.
  if (passLimit_ && pass_ >= *passLimit_) Quit();
  pictureWanted_ = false;
  for (PassObserver* observer : observers_) observer->PassBegins(pass_);
  for (const PassObserver* observer : observers_)
    pictureWanted_ = pictureWanted_ || observer->WantsPicture(pass_);
}

bool Session::DrawsPass() const {
  // A window shows the last pass before each sleep; passes between sleeps are not seen.
  return pictureWanted_ || (drawEveryPass_ && batchLeft_ == 0);
}

int32_t Session::SleepMilliseconds() const {
  if (!runsPass_) return kHeldMilliseconds;
  if (batchLeft_ > 0) return 0;
  return batchIsStep_ ? kHeldMilliseconds : pace_.SleepMilliseconds();
}

void Session::PassEnded(Form1& form, const Pose& pose) {
  completed_ = pass_;
  lastPose_ = pose;
  if (!outOfSight_ && OutOfSight(pose)) {
    outOfSight_ = true;
    Warn(Warning{"", 0, 0, OutOfSightMessage(pass_, form.Enemy().Cell)});
  }
  lastDrawn_ = DrawsPass();
  const PassReport report{pass_, form.Enemy(), pose, lastDrawn_ ? &form.picMain : nullptr};
  bool stop = false;
  for (PassObserver* observer : observers_) {
    observer->PassEnded(report);
    stop = stop || observer->StopsRun();
  }
  if (stop) Quit();
  // Held between passes, the files can be read up to the pass on the screen.
  if (paused_ && batchLeft_ == 0) FlushObservers();
}

const Picture& Session::LastPicture() {
  if (lastPose_ && !lastDrawn_) {
    form_.DrawPlayfield(*lastPose_);
    lastDrawn_ = true;
  }
  return form_.picMain;
}
