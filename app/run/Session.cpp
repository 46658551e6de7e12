#include "app/run/Session.h"

#include <algorithm>
#include <utility>

#include "app/run/PassMessages.h"
#include "base/Fault.h"

namespace {

// How long a held run sleeps between two looks at its window.
constexpr int32_t kHeldMilliseconds = 10;

// How far apart the checkpoints of a run are at first, and how many are kept at most: 2,048
// of a few dozen bytes, and a go back runs at most a few thousand passes (microseconds).
constexpr int64_t kCheckpointEvery = 4096;
constexpr size_t kMostCheckpoints = 2048;

// How often a seek's skimmed passes answer the window: after this much work, so that a close, a
// key or a lost display is heard well within the 16 ms of a frame however slow the passes are
// (a film's frames are), and the window costs the seek nothing.
constexpr std::chrono::milliseconds kSkimAnswersAfter{8};
// Skimmed passes between two looks at the clock: a microsecond or two of the rules alone. A
// pass that drew a picture (a film's frame) is followed by a look of its own.
constexpr int64_t kSkimLooksEvery = 256;

}  // namespace

Session::Session(Form1& form, std::optional<int64_t> passLimit, bool drawEveryPass)
    : form_(form),
      passLimit_(passLimit),
      drawEveryPass_(drawEveryPass),
      checkpointEvery_(kCheckpointEvery),
      nextCheckpoint_(kCheckpointEvery) {}

void Session::Observe(PassObserver& observer) {
  observers_.push_back(&observer);
  remembered_ = std::max(remembered_, observer.PassesRemembered());
  Replan();
}

void Session::ObserveWarnings(std::function<void(const Warning&)> report, bool strict) {
  reportStartUp_ = nullptr;
  reportWarning_ = std::move(report);
  strict_ = strict;
}

void Session::ObserveWarnings(std::function<void(const std::vector<Warning>&)> startUp,
                              std::function<void(const Warning&)> report, bool strict) {
  reportStartUp_ = std::move(startUp);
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
  rewinding_ = false;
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
  holdsAfterSeek_ = true;
  resume_.reset();
  rewinding_ = false;
  Replan();
}

void Session::StartAgainAt(int64_t pass) {
  const bool paused = paused_;
  Restart();
  if (pass <= 0) return;
  // The start-up at the top of the next pass reads the files; the seek then runs on from it.
  seekTo_ = pass;
  holdsAfterSeek_ = paused;
  batchLeft_ = 0;
  stepsPending_ = 0;
  Replan();
}

void Session::SeekTo(int64_t pass) {
  if (halted_) return;
  if (pass < 0) pass = 0;
  batchLeft_ = 0;
  stepsPending_ = 0;
  paused_ = true;  // from now on: what the seek ends on is shown as a held run's pass
  holdsAfterSeek_ = true;
  const bool underWay = pass_ != completed_;
  // Views that skipped the passes of a seek under way have not seen those they are to show.
  const bool unseen = skipped_ && pass_ > pass - remembered_;
  if (pass < pass_ || (pass == pass_ && underWay) || unseen) {
    request_ = Top::GoesBackToStart;
    seekTo_ = pass;
    resume_ = CheckpointFor(pass);
  } else if (pass != completed_) {
    seekTo_ = pass;
    // Far ahead within the passes run already, a checkpoint is nearer than the pass on hand.
    if (const std::optional<size_t> checkpoint = CheckpointFor(pass);
        checkpoint && checkpoints_[*checkpoint].Pass > pass_) {
      request_ = Top::GoesBackToStart;
      resume_ = checkpoint;
    }
  }
  Replan();
}

void Session::Rewind(bool on) {
  rewinding_ = on && !halted_;
  if (rewinding_) {
    paused_ = true;
    batchLeft_ = 0;
  }
  Replan();
}

std::optional<size_t> Session::CheckpointFor(int64_t pass) const {
  // A view is to see the passes it remembers before pass, and the pass itself is run (and
  // drawn) again.
  const int64_t latest = pass - remembered_;
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), latest,
      [](int64_t value, const Checkpoint& checkpoint) { return value < checkpoint.Pass; });
  if (after == checkpoints_.begin()) return std::nullopt;
  return static_cast<size_t>(after - checkpoints_.begin() - 1);
}

void Session::KeepCheckpoint(const clsEnemy& enemy) {
  checkpoints_.push_back(Checkpoint{pass_, EnemyMoment::Of(enemy)});
  nextCheckpoint_ = pass_ + checkpointEvery_;
  if (checkpoints_.size() < kMostCheckpoints) return;
  checkpointEvery_ *= 2;
  nextCheckpoint_ = (pass_ / checkpointEvery_ + 1) * checkpointEvery_;
  std::erase_if(checkpoints_, [this](const Checkpoint& checkpoint) {
    return checkpoint.Pass % checkpointEvery_ != 0;
  });
}

void Session::Replan() {
  plain_ = !filesChanged_ && observers_.empty() && !drawEveryPass_ && request_ == Top::Goes &&
           !halted_ && enemy_ && !seekTo_ && !paused_ && stepsPending_ == 0 && batchLeft_ == 0 &&
           !rewinding_ && pace_.PassesPerSleep() == 1;
  skims_ =
      seekTo_ && request_ == Top::Goes && !halted_ && enemy_ && pass_ + 1 <= *seekTo_ - remembered_;
}

void Session::Land() {
  skipped_ = false;
  StartUpReport where = started_;
  where.Enemy = enemy_;
  where.Box = BoxOf(*enemy_, completed_);
  where.FromFiles = false;
  for (PassObserver* observer : skippers_) observer->SkipsTo(completed_, where);
}

std::optional<Warning> Session::OutOfSightBy(int64_t pass) const {
  if (!outOfSight_ || outOfSightPass_ > pass) return std::nullopt;
  return toldOutOfSight_;
}

void Session::StartOver(Top top, int64_t from) {
  halted_.reset();
  enemy_ = nullptr;
  pass_ = from;
  completed_ = from;
  batchLeft_ = 0;
  stepsPending_ = 0;
  runsPass_ = true;
  // Every view hears where the run goes back to, or that it starts again.
  skipped_ = false;
  goingBack_ = top == Top::GoesBackToStart;
  if (goingBack_) {
    // The files have heard these passes, and the enemy going out of sight in them: the views
    // alone see them again.
    for (PassObserver* observer : observers_) {
      if (observer->SeesEveryPass()) observer->GoesBackTo(from);
    }
  } else {
    outOfSight_ = false;
    furthest_ = 0;
    checkpoints_.clear();
    checkpointEvery_ = kCheckpointEvery;
    nextCheckpoint_ = kCheckpointEvery;
    for (PassObserver* observer : observers_) observer->Restart();
  }
  Replan();
}

void Session::StartedUp(const StartUpReport& start) {
  started_ = start;
  enemy_ = start.Enemy;
  for (PassObserver* observer : observers_) {
    if (!goingBack_ || observer->SeesEveryPass()) observer->StartedUp(start);
  }
  // A go back read no file: nothing new to warn of.
  if (start.FromFiles) {
    if (!start.Warnings().empty()) warned_ = true;
    if (reportStartUp_) {
      reportStartUp_(start.Warnings());
    } else if (reportWarning_) {
      for (const Warning& warning : start.Warnings()) reportWarning_(warning);
    }
  }
  // A live run keeps its window for the next save; its status tells of the warning.
  if (start.Enemy && strict_ && warned_ && !filesChanged_) Quit();
  Replan();
}

void Session::Warn(const Warning& warning) {
  warned_ = true;
  if (reportWarning_) reportWarning_(warning);
}

const LoopOwner::PassPlan& Session::PassBegins() {
  if (plain_) {
    // A run that shows nothing has nothing to wait for.
    static constexpr PassPlan kPlainPass{Top::Goes, true, false, 0};
    ++pass_;
    if (passLimit_ && pass_ >= *passLimit_) Quit();
    return kPlainPass;
  }
  if (skims_) return SkimmedPassBegins();
  plan_ = PassBeginsWithMore();
  return plan_;
}

const LoopOwner::PassPlan& Session::SkimmedPassBegins() {
  skimmedPass_ = true;
  ++pass_;
  if (passLimit_ && pass_ >= *passLimit_) Quit();
  const bool answers = (pass_ % kSkimLooksEvery == 0 || skimDrew_) && AnswersNow();
  if (skipped_ && recordKeepers_.empty()) {
    // A pass nobody is told of: the rules alone.
    static constexpr PassPlan kSkimmed{Top::Goes, true, false, 0, nullptr, false, false};
    static constexpr PassPlan kSkimmedAnswering{Top::Goes, true, false, 0, nullptr, true, false};
    return answers ? kSkimmedAnswering : kSkimmed;
  }
  return SkimmedPassTold(answers);
}

const LoopOwner::PassPlan& Session::SkimmedPassTold(bool answers) {
  if (!std::exchange(skipped_, true)) {
    recordKeepers_.clear();
    skippers_.clear();
    for (PassObserver* observer : observers_) {
      (observer->SkipsPassesUnseen() ? skippers_ : recordKeepers_).push_back(observer);
    }
    for (PassObserver* observer : skippers_) observer->SkipsAhead(completed_, *enemy_);
  }
  bool pictureWanted = false;  // a film's frame
  for (PassObserver* observer : recordKeepers_) {
    if (!Tells(*observer)) continue;
    observer->PassBegins(pass_);
    pictureWanted = pictureWanted || observer->WantsPicture(pass_);
  }
  skimDrew_ = pictureWanted;
  plan_ = PassPlan{Top::Goes, true, pictureWanted, 0, nullptr, answers};
  return plan_;
}

bool Session::AnswersNow() {
  const Clock::time_point now = Clock::now();
  if (now - answered_ < kSkimAnswersAfter) return false;
  answered_ = now;
  return true;
}

LoopOwner::PassPlan Session::PassBeginsWithMore() {
  // The files are looked at once a pass: not again when the pass has just started over.
  if (filesChanged_ && !std::exchange(startedAgain_, false) && filesChanged_()) Restart();
  if (skipped_ && request_ == Top::Goes) Land();
  // A held Backspace goes back at each sleep as far as the pace goes forward, to the start.
  if (rewinding_ && request_ == Top::Goes && !seekTo_) {
    if (completed_ == 0) {
      rewinding_ = false;
    } else {
      SeekTo(completed_ - std::min<int64_t>(completed_, pace_.PassesPerSleep()));
    }
  }
  if (request_ != Top::Goes) {
    PassPlan plan{std::exchange(request_, Top::Goes)};
    const std::optional<size_t> resume =
        plan.Before == Top::GoesBackToStart ? std::exchange(resume_, std::nullopt) : std::nullopt;
    const int64_t from = resume ? checkpoints_[*resume].Pass : 0;
    if (resume) plan.Resume = &checkpoints_[*resume].Enemy;
    // A go back to the start itself shows it; one for the passes after it shows their picture.
    plan.Draws = drawEveryPass_ && seekTo_ && *seekTo_ == from;
    StartOver(plan.Before, from);
    startedAgain_ = true;
    return plan;
  }
  // Every pass but a skimmed one answers the window.
  answered_ = Clock::now();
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
    if (!Tells(*observer)) continue;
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
    holdsAfterSeek_ = true;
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
  // A seek or a step does not sleep: the held passes after it do, once they have shown the
  // picture of the pass it ended on, which comes to the screen at once. A rewind keeps the pace.
  if (seekTo_) return pass_ >= *seekTo_ && rewinding_ ? pace_.SleepMilliseconds() : 0;
  if (batchLeft_ > 0 || batchIsStep_) return 0;
  return pace_.SleepMilliseconds();
}

void Session::PassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  completed_ = pass_;
  if (!outOfSight_ && OutOfSight(pose)) WentOutOfSight(enemy);
  if (plain_) return;
  if (skimmedPass_) {
    SkimmedPassEnded(enemy, pose, drawn);
  } else {
    PassEndedWithMore(enemy, pose, drawn);
  }
}

void Session::SkimmedPassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  skimmedPass_ = false;
  if (!recordKeepers_.empty()) SkimmedPassToldEnded(PassReport{pass_, enemy, pose, drawn});
  if (pass_ > furthest_) {
    furthest_ = pass_;
    if (pass_ == nextCheckpoint_) KeepCheckpoint(enemy);
  }
  // The views are to see the passes from the next one on.
  if (skims_ && pass_ + 1 > *seekTo_ - remembered_) Replan();
}

void Session::WentOutOfSight(const clsEnemy& enemy) {
  outOfSight_ = true;
  outOfSightPass_ = pass_;
  // A run started again (an edit, a save, R) that walks out of sight just as the last one did
  // is not told of it again.
  Warning warning = OutOfSightWarning(pass_, enemy.Cell);
  if (warning == toldOutOfSight_) return;
  toldOutOfSight_ = std::move(warning);
  Warn(toldOutOfSight_);
}

void Session::SkimmedPassToldEnded(const PassReport& report) {
  bool stop = false;
  for (PassObserver* observer : recordKeepers_) {
    if (!Tells(*observer)) continue;
    observer->PassEnded(report);
    stop = stop || observer->StopsRun();
  }
  if (stop) Quit();
}

void Session::PassEndedWithMore(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  // A pause that came in the pass's own event pump, between two sleeps above speed x1, holds
  // the run on a pass that was not to be drawn: it is drawn now, so that the window shows the
  // pass the run holds on.
  if (!drawn && drawEveryPass_ && paused_ && batchLeft_ == 0 && !seekTo_) {
    drawn = &form_.LastPassPicture();
  }
  const PassReport report{pass_, enemy, pose, drawn};
  bool stop = false;
  for (PassObserver* observer : observers_) {
    if (!Tells(*observer)) continue;
    observer->PassEnded(report);
    stop = stop || observer->StopsRun();
  }
  if (pass_ > furthest_) {
    furthest_ = pass_;
    // Only a window goes back in its run.
    if (drawEveryPass_ && pass_ == nextCheckpoint_) KeepCheckpoint(enemy);
  }
  if (stop) Quit();
  // The seek that ran up to this pass ends here, unless it is to go back first.
  if (seekTo_ && pass_ >= *seekTo_ && request_ == Top::Goes) {
    seekTo_.reset();
    paused_ = paused_ || holdsAfterSeek_;
    holdsAfterSeek_ = true;
    batchLeft_ = 0;
  }
  // Held between passes, the files can be read up to the pass on the screen.
  if (paused_ && batchLeft_ == 0 && !seekTo_) FlushObservers();
  Replan();
}

void Session::Faulted(const Fault& fault) {
  // A fault of the rules names its pass and the enemy's cell; one of the start-up, or of an
  // observer after its pass, speaks for itself.
  const bool inThePass = pass_ != completed_ && enemy_;
  const std::string message =
      inThePass ? PassFaultMessage(pass_, fault.what(), enemy_->Cell) : fault.what();
  // A held run whose window keeps faulting the same way at every look has told it already.
  if (halted_ && *halted_ == message) return;
  skimmedPass_ = false;
  if (skipped_) Land();
  EndRun(&message);
  if (!filesChanged_) {
    // The same fault in the run's words, with what the rules said of where it was found.
    if (!inThePass) throw fault;
    FaultInRules rules = fault.InRules() ? *fault.InRules() : FaultInRules{};
    rules.Pass = pass_;
    throw Fault(message, rules);
  }
  halted_ = message;
  seekTo_.reset();
  rewinding_ = false;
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
