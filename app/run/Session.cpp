#include "app/run/Session.h"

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
  Replan();
}

void Session::ObserveWarnings(std::function<void(const Warning&)> report, bool strict) {
  reportWarning_ = std::move(report);
  strict_ = strict;
}

void Session::Follow(std::function<bool()> filesChanged,
                     std::function<void(const std::string&)> reportFault) {
  filesChanged_ = std::move(filesChanged);
  reportFault_ = std::move(reportFault);
  Replan();
}

void Session::Run() {
  form_.Form_Load(*this);
  // A run that holds on a fault has told its observers already.
  if (!halted_) EndRun(nullptr);
}

void Session::TogglePause() {
  paused_ = !paused_;
  // A pause takes effect at the end of the pass under way, however many were to follow it
  // before the next sleep; the files are flushed there.
  if (paused_) batchLeft_ = 0;
  Replan();
}

void Session::Step(int32_t passes) {
  if (paused_ && !halted_) stepsPending_ = passes;
  Replan();
}

void Session::Faster() {
  pace_.Faster();
  Replan();
}

void Session::Slower() {
  pace_.Slower();
  Replan();
}

void Session::Restart() {
  request_ = Top::StartsOver;
  seekTo_.reset();
  Replan();
}

void Session::SeekTo(int64_t pass) {
  if (halted_) return;
  if (pass < 0) pass = 0;
  batchLeft_ = 0;
  stepsPending_ = 0;
  const bool underWay = pass_ != completed_;
  if (pass < pass_ || (pass == pass_ && underWay)) {
    request_ = Top::GoesBackToStart;
    seekTo_ = pass;
  } else if (pass == completed_) {
    paused_ = true;
  } else {
    seekTo_ = pass;
  }
  Replan();
}

void Session::Replan() {
  plain_ = !filesChanged_ && observers_.empty() && !drawEveryPass_ && request_ == Top::Goes &&
           !halted_ && enemy_ && !seekTo_ && !paused_ && stepsPending_ == 0 && batchLeft_ == 0 &&
           pace_.PassesPerSleep() == 1;
}

void Session::StartOver() {
  halted_.reset();
  enemy_ = nullptr;
  pass_ = 0;
  completed_ = 0;
  outOfSight_ = false;
  batchLeft_ = 0;
  stepsPending_ = 0;
  runsPass_ = true;
  for (PassObserver* observer : observers_) observer->Restart();
  Replan();
}

void Session::StartedUp(const clsEnemy& enemy, const std::vector<Warning>& warnings) {
  enemy_ = &enemy;
  for (PassObserver* observer : observers_) observer->StartedUp(enemy);
  for (const Warning& warning : warnings) Warn(warning);
  // A live run keeps its window for the next save; its status tells of the warning.
  if (strict_ && warned_ && !filesChanged_) Quit();
  Replan();
}

void Session::Warn(const Warning& warning) {
  warned_ = true;
  if (reportWarning_) reportWarning_(warning);
}

LoopOwner::PassPlan Session::PassBegins() {
  if (plain_) {
    ++pass_;
    if (passLimit_ && pass_ >= *passLimit_) Quit();
    return PassPlan{Top::Goes, true, false, pace_.SleepMilliseconds()};
  }
  return PassBeginsWithMore();
}

LoopOwner::PassPlan Session::PassBeginsWithMore() {
  // The files are looked at once a pass: not again when the pass has just started over.
  if (filesChanged_ && !std::exchange(startedAgain_, false) && filesChanged_()) Restart();
  if (request_ != Top::Goes) {
    StartOver();
    startedAgain_ = true;
    return PassPlan{std::exchange(request_, Top::Goes)};
  }
  runsPass_ = RunsNow();
  if (!runsPass_) {
    Replan();
    return PassPlan{Top::Goes, false, false, kHeldMilliseconds};
  }
  ++pass_;
  // The last pass runs as if the window had been closed during its event pump.
  if (passLimit_ && pass_ >= *passLimit_) Quit();
  bool pictureWanted = false;
  for (PassObserver* observer : observers_) {
    observer->PassBegins(pass_);
    pictureWanted = pictureWanted || observer->WantsPicture(pass_);
  }
  const PassPlan plan{Top::Goes, true, pictureWanted || DrawsNow(), SleepNow()};
  Replan();
  return plan;
}

bool Session::RunsNow() {
  if (halted_ || !enemy_) return false;
  if (seekTo_) {
    if (pass_ < *seekTo_) return true;
    seekTo_.reset();  // a seek to the start state: no pass to run
    paused_ = true;
    return false;
  }
  if (batchLeft_ == 0) {
    if (paused_ && stepsPending_ == 0) return false;
    batchIsStep_ = paused_;
    batchLeft_ = paused_ ? std::exchange(stepsPending_, 0) : pace_.PassesPerSleep();
  }
  --batchLeft_;
  return true;
}

bool Session::DrawsNow() const {
  // A window shows the last pass before each sleep; passes between sleeps are not seen, nor
  // those a seek runs through.
  if (!drawEveryPass_) return false;
  return seekTo_ ? pass_ >= *seekTo_ : batchLeft_ == 0;
}

int32_t Session::SleepNow() const {
  // A seek sleeps only on the pass it ends on, which is seen.
  if (seekTo_) return pass_ >= *seekTo_ ? kHeldMilliseconds : 0;
  if (batchLeft_ > 0) return 0;
  return batchIsStep_ ? kHeldMilliseconds : pace_.SleepMilliseconds();
}

void Session::PassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  completed_ = pass_;
  if (!outOfSight_ && OutOfSight(pose)) WentOutOfSight(enemy);
  if (!plain_) PassEndedWithMore(enemy, pose, drawn);
}

void Session::WentOutOfSight(const clsEnemy& enemy) {
  outOfSight_ = true;
  // A run started again (an edit, a save, R) that walks out of sight just as the last one did
  // is not told of it again.
  std::string message = OutOfSightMessage(pass_, enemy.Cell);
  if (message == toldOutOfSight_) return;
  toldOutOfSight_ = std::move(message);
  Warn(Warning{"", 0, 0, toldOutOfSight_});
}

void Session::PassEndedWithMore(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  const PassReport report{pass_, enemy, pose, drawn};
  bool stop = false;
  for (PassObserver* observer : observers_) {
    observer->PassEnded(report);
    stop = stop || observer->StopsRun();
  }
  if (stop) Quit();
  // The seek that ran up to this pass ends here, unless it is to go back first.
  if (seekTo_ && pass_ >= *seekTo_ && request_ == Top::Goes) {
    seekTo_.reset();
    paused_ = true;
    batchLeft_ = 0;
  }
  // Held between passes, the files can be read up to the pass on the screen.
  if (paused_ && batchLeft_ == 0) FlushObservers();
  Replan();
}

void Session::Faulted(const Fault& fault) {
  // A fault of the rules names its pass and the enemy's cell; one of the start-up, or of an
  // observer after its pass, speaks for itself.
  const bool inThePass = pass_ != completed_ && enemy_;
  const std::string message =
      inThePass ? PassFaultMessage(pass_, fault.what(), enemy_->Cell) : fault.what();
  EndRun(&message);
  if (!filesChanged_) throw Fault(message);
  halted_ = message;
  seekTo_.reset();
  Replan();
  reportFault_(message);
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

void Session::Quit() {
  int16_t cancel = 0;
  form_.Form_Unload(cancel);
}

void Session::FlushObservers() {
  for (PassObserver* observer : observers_) observer->Flush();
}
