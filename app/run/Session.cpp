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

// How often a seek's skimmed passes answer the window: well within a 16 ms frame however slow
// the passes, yet too seldom to cost the seek anything.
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
  if (!Halted()) EndRun(nullptr);
}

void Session::TogglePause() {
  Ask({RunRequest::Kind::TogglePause});
}

void Session::Step(int32_t passes) {
  Ask({RunRequest::Kind::Step, passes});
}

void Session::Faster() {
  Ask({RunRequest::Kind::Faster});
}

void Session::Slower() {
  Ask({RunRequest::Kind::Slower});
}

void Session::Restart() {
  Ask({RunRequest::Kind::Restart});
}

void Session::StartAgainAt(int64_t pass) {
  Ask({RunRequest::Kind::StartAgainAt, pass});
}

void Session::SeekTo(int64_t pass) {
  Ask({RunRequest::Kind::SeekTo, pass});
}

void Session::Rewind(bool on) {
  Ask({RunRequest::Kind::Rewind, on ? 1 : 0});
}

void Session::Ask(RunRequest request) {
  requests_.push_back(std::move(request));
  asked_.reset();
  // The next pass carries it out: it is no plain one, nor skimmed.
  next_ = Begins::WithMore;
}

const Session::Asking& Session::Asked() const {
  // What was asked for during a pass is worked out again once the pass has ended.
  if (!asked_ || askedAt_ != completed_) {
    askedAt_ = completed_;
    asked_.emplace(Asking{mode_, pace_});
    for (const RunRequest& request : requests_) Apply(*asked_, request);
  }
  return *asked_;
}

void Session::Apply(Asking& asking, const RunRequest& request) const {
  RunMode& mode = asking.Mode;
  const bool held = IsHeld(mode);
  const bool halted = std::holds_alternative<run_mode::Halted>(mode);
  auto* const seeking = std::get_if<run_mode::Seeking>(&mode);
  switch (request.What) {
    case RunRequest::Kind::TogglePause:
      // The pass under way is the last before the hold, however many were to follow it before
      // the next sleep; a rewind ends. A seek goes on to its pass.
      if (seeking) {
        seeking->Held = !seeking->Held;
        seeking->Rewinds = false;
      } else if (auto* halt = std::get_if<run_mode::Halted>(&mode)) {
        halt->Paused = !halt->Paused;
      } else if (const auto* stepping = std::get_if<run_mode::Stepping>(&mode)) {
        mode = run_mode::Running{stepping->Left};
      } else if (held) {
        mode = run_mode::Running{};
      } else {
        mode = run_mode::Paused{};
      }
      return;
    case RunRequest::Kind::Step: {
      if (!held || halted) return;
      const auto passes = static_cast<int32_t>(request.Value);
      if (seeking) {
        seeking->StepsAfter = passes;
      } else if (auto* stepping = std::get_if<run_mode::Stepping>(&mode)) {
        stepping->Next = passes;
      } else if (std::holds_alternative<run_mode::Paused>(mode)) {
        mode = run_mode::Stepping{passes};
      }
      return;
    }
    case RunRequest::Kind::Faster:
      asking.Speed.Faster();
      return;
    case RunRequest::Kind::Slower:
      asking.Speed.Slower();
      return;
    case RunRequest::Kind::Restart:
      // Paused or not as it was; a seek or a rewind ends.
      asking.Before = Top::StartsOver;
      asking.Resume.reset();
      if (seeking) {
        mode = seeking->Held ? RunMode{run_mode::Paused{}} : RunMode{run_mode::Running{}};
      } else if (std::holds_alternative<run_mode::Rewinding>(mode)) {
        mode = run_mode::Paused{};
      }
      return;
    case RunRequest::Kind::StartAgainAt:
      Apply(asking, {RunRequest::Kind::Restart});
      // The start-up at the top of the next pass reads the files; the seek then runs on from it.
      if (request.Value > 0) mode = run_mode::Seeking{request.Value, held, held};
      return;
    case RunRequest::Kind::SeekTo: {
      if (halted) return;
      const int64_t pass = std::max<int64_t>(request.Value, 0);
      // From now on what the seek ends on is shown as a held run's pass; a rewind goes on.
      const bool rewinds =
          std::holds_alternative<run_mode::Rewinding>(mode) || (seeking && seeking->Rewinds);
      const run_mode::Seeking seek{pass, true, true, rewinds};
      const bool underWay = pass_ != completed_;
      // Views that skipped the passes of a seek under way, or that began to see the run again
      // after the first of those they are to show, have not seen them all.
      const int64_t shownFrom = pass - remembered_;
      const bool unseen =
          (skipped_ && pass_ > shownFrom) || viewsSeeFrom_ > std::max<int64_t>(shownFrom, 0);
      if (pass < pass_ || (pass == pass_ && underWay) || unseen) {
        asking.Before = Top::GoesBackToStart;
        asking.Resume = CheckpointFor(pass);
        mode = seek;
      } else if (pass != completed_) {
        mode = seek;
        // Far ahead within the passes run already, a checkpoint is nearer than the pass on hand.
        if (const std::optional<size_t> checkpoint = CheckpointFor(pass);
            checkpoint && checkpoints_[*checkpoint].Pass > pass_) {
          asking.Before = Top::GoesBackToStart;
          asking.Resume = checkpoint;
        }
      } else if (seeking) {
        // The pass the run stands on: a seek under way goes on, held there.
        *seeking = run_mode::Seeking{seeking->To, true, true, seeking->Rewinds};
      } else if (!std::holds_alternative<run_mode::Rewinding>(mode)) {
        mode = run_mode::Paused{};
      }
      return;
    }
    case RunRequest::Kind::Rewind:
      if (request.Value == 0 || halted) {
        if (seeking) seeking->Rewinds = false;
        if (std::holds_alternative<run_mode::Rewinding>(mode)) mode = run_mode::Paused{};
      } else if (seeking) {
        seeking->Held = true;
        seeking->Rewinds = true;
      } else {
        mode = run_mode::Rewinding{};
      }
      return;
    case RunRequest::Kind::Landed:
      // The seek that ran up to this pass ends here, unless it is to go back first.
      if (!seeking || seeking->To > request.Value || asking.Before != Top::Goes) return;
      if (seeking->Rewinds) {
        mode = run_mode::Rewinding{};
      } else if (!seeking->Held && !seeking->HoldsAfter) {
        mode = run_mode::Running{};
      } else if (seeking->StepsAfter > 0) {
        mode = run_mode::Stepping{seeking->StepsAfter};
      } else {
        mode = run_mode::Paused{};
      }
      return;
    case RunRequest::Kind::Halt:
      mode = run_mode::Halted{request.Fault, held};
      return;
  }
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
  next_ = Begins::WithMore;
  if (!requests_.empty() || !enemy_) return;
  const auto* running = std::get_if<run_mode::Running>(&mode_);
  if (running && running->BatchLeft == 0 && pace_.PassesPerSleep() == 1 && !filesChanged_ &&
      observers_.empty() && !drawEveryPass_) {
    next_ = Begins::Plain;
  } else if (const auto* seeking = std::get_if<run_mode::Seeking>(&mode_);
             seeking && pass_ + 1 <= seeking->To - remembered_) {
    next_ = Begins::Skimmed;
    skimsTo_ = seeking->To - remembered_;
  }
}

void Session::Land() {
  skipped_ = false;
  viewsSeeFrom_ = completed_;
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
  enemy_ = nullptr;
  pass_ = from;
  completed_ = from;
  // A batch or a step under way ends; a fault held on is left behind, paused or not as it was. A
  // seek goes on, with the passes to step after it.
  if (std::holds_alternative<run_mode::Running>(mode_) ||
      std::holds_alternative<run_mode::Stepping>(mode_)) {
    mode_ = std::holds_alternative<run_mode::Running>(mode_) ? RunMode{run_mode::Running{}}
                                                             : RunMode{run_mode::Paused{}};
  } else if (const auto* halted = std::get_if<run_mode::Halted>(&mode_)) {
    mode_ = halted->Paused ? RunMode{run_mode::Paused{}} : RunMode{run_mode::Running{}};
  }
  // Every view hears where the run goes back to, or that it starts again.
  skipped_ = false;
  viewsSeeFrom_ = from;
  startedBy_ = top;
  if (top == Top::GoesBackToStart) {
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
    if (startedBy_ != Top::GoesBackToStart || observer->SeesEveryPass()) {
      observer->StartedUp(start);
    }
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
  if (next_ == Begins::Plain) {
    // A run that shows nothing has nothing to wait for.
    static constexpr PassPlan kPlainPass{Top::Goes, true, false, 0};
    ++pass_;
    if (passLimit_ && pass_ >= *passLimit_) Quit();
    return kPlainPass;
  }
  if (next_ == Begins::Skimmed) return SkimmedPassBegins();
  return PassBeginsWithMore();
}

const LoopOwner::PassPlan& Session::SkimmedPassBegins() {
  underWay_ = Begins::Skimmed;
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

const LoopOwner::PassPlan& Session::PassBeginsWithMore() {
  underWay_ = Begins::WithMore;
  // The files are looked at once a pass: not again when the pass has just started over.
  if (filesChanged_ && !std::exchange(startedAgain_, false) && filesChanged_()) Restart();
  // A held Backspace asks for the next step back at every pass's top.
  if (!requests_.empty() || std::holds_alternative<run_mode::Rewinding>(mode_)) {
    plan_ = CarryOutRequests();
    Replan();
    if (plan_.Before != Top::Goes) return plan_;
    // A seek just asked for may skim this very pass.
    if (next_ == Begins::Skimmed) return SkimmedPassBegins();
  }
  if (skipped_) Land();
  plan_ = PlanThePass();
  Replan();
  return plan_;
}

LoopOwner::PassPlan Session::CarryOutRequests() {
  // Each request in the order asked, on the run as it stands now, between two passes.
  Asking asking{mode_, pace_};
  for (const RunRequest& request : requests_) Apply(asking, request);
  requests_.clear();
  asked_.reset();
  // A held Backspace goes back at each sleep as far as the pace goes forward, to the start.
  if (std::holds_alternative<run_mode::Rewinding>(asking.Mode) && asking.Before == Top::Goes) {
    if (completed_ == 0) {
      asking.Mode = run_mode::Paused{};
    } else {
      const int64_t back = std::min<int64_t>(completed_, asking.Speed.PassesPerSleep());
      Apply(asking, {RunRequest::Kind::SeekTo, completed_ - back});
    }
  }
  mode_ = std::move(asking.Mode);
  pace_ = asking.Speed;
  if (asking.Before == Top::Goes) return PassPlan{};
  PassPlan plan{asking.Before};
  const int64_t from = asking.Resume ? checkpoints_[*asking.Resume].Pass : 0;
  if (asking.Resume) plan.Resume = &checkpoints_[*asking.Resume].Enemy;
  // A go back to the start itself shows it; one for the passes after it shows their picture.
  const auto* seeking = std::get_if<run_mode::Seeking>(&mode_);
  plan.Draws = drawEveryPass_ && seeking && seeking->To == from;
  StartOver(plan.Before, from);
  startedAgain_ = true;
  return plan;
}

LoopOwner::PassPlan Session::PlanThePass() {
  static constexpr PassPlan kHeld{Top::Goes, false, false, kHeldMilliseconds};
  // Every pass but a skimmed one answers the window.
  answered_ = Clock::now();
  if (!enemy_ || std::holds_alternative<run_mode::Halted>(mode_)) return kHeld;
  // Whether the pass is drawn (a window shows the last pass before each sleep, and the pass a
  // seek ends on) and how long it sleeps (a seek or a step does not: the held passes after it
  // do, once they have shown the picture of the pass it ended on; a rewind keeps the pace).
  bool draws = false;
  int32_t sleeps = 0;
  if (auto* seeking = std::get_if<run_mode::Seeking>(&mode_)) {
    if (pass_ >= seeking->To) {
      // A seek to where the run stands (the start state): no pass to run.
      mode_ = seeking->Rewinds ? RunMode{run_mode::Rewinding{}} : RunMode{run_mode::Paused{}};
      return kHeld;
    }
    draws = pass_ + 1 >= seeking->To;
    if (draws && seeking->Rewinds) sleeps = pace_.SleepMilliseconds();
  } else if (auto* running = std::get_if<run_mode::Running>(&mode_)) {
    if (running->BatchLeft == 0) running->BatchLeft = pace_.PassesPerSleep();
    draws = --running->BatchLeft == 0;
    if (draws) sleeps = pace_.SleepMilliseconds();
  } else if (auto* stepping = std::get_if<run_mode::Stepping>(&mode_)) {
    if (stepping->Left == 0) *stepping = run_mode::Stepping{std::exchange(stepping->Next, 0)};
    if (stepping->Left == 0) {
      mode_ = run_mode::Paused{};
      return kHeld;
    }
    draws = --stepping->Left == 0;
  } else {
    return kHeld;  // paused, or rewinding at the start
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
  return PassPlan{Top::Goes, true, pictureWanted || (drawEveryPass_ && draws), sleeps};
}

void Session::PassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  completed_ = pass_;
  if (!outOfSight_ && OutOfSight(pose)) WentOutOfSight(enemy);
  if (next_ == Begins::Plain) return;
  if (underWay_ == Begins::Skimmed) {
    SkimmedPassEnded(enemy, pose, drawn);
  } else {
    PassEndedWithMore(enemy, pose, drawn);
  }
}

void Session::SkimmedPassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) {
  if (!recordKeepers_.empty()) SkimmedPassToldEnded(PassReport{pass_, enemy, pose, drawn});
  if (pass_ > furthest_) {
    furthest_ = pass_;
    if (pass_ == nextCheckpoint_) KeepCheckpoint(enemy);
  }
  // The views are to see the passes from the next one on.
  if (next_ == Begins::Skimmed && pass_ + 1 > skimsTo_) next_ = Begins::WithMore;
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
  // Whether the run, as asked for so far, holds after this pass with no batch or seek under way.
  const auto heldHere = [this] {
    const RunMode& mode = ModeAsked();
    if (const auto* stepping = std::get_if<run_mode::Stepping>(&mode)) return stepping->Left == 0;
    return IsHeld(mode) && !std::holds_alternative<run_mode::Seeking>(mode);
  };
  // A pause that came in the pass's own event pump, between two sleeps above speed x1, holds
  // the run on a pass that was not to be drawn: it is drawn now, so that the window shows the
  // pass the run holds on.
  if (!drawn && drawEveryPass_ && heldHere()) drawn = &form_.LastPassPicture();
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
  if (const auto* seeking = std::get_if<run_mode::Seeking>(&ModeAsked());
      seeking && pass_ >= seeking->To) {
    Ask({RunRequest::Kind::Landed, pass_});
  }
  // Held between passes, the files can be read up to the pass on the screen.
  if (heldHere()) FlushObservers();
}

void Session::Faulted(const Fault& fault) {
  // A fault of the rules names its pass and the enemy's cell; one of the start-up, or of an
  // observer after its pass, speaks for itself.
  const bool inThePass = pass_ != completed_ && enemy_;
  const std::string message =
      inThePass ? PassFaultMessage(pass_, fault.what(), enemy_->Cell) : fault.what();
  // A held run whose window keeps faulting the same way at every look has told it already.
  if (const std::optional<std::string> halted = Halted(); halted && *halted == message) return;
  if (skipped_) Land();
  EndRun(&message);
  if (!filesChanged_) {
    // The same fault in the run's words, with what the rules said of where it was found.
    if (!inThePass) throw fault;
    FaultInRules rules = fault.InRules() ? *fault.InRules() : FaultInRules{};
    rules.Pass = pass_;
    throw Fault(message, rules);
  }
  Ask({RunRequest::Kind::Halt, 0, message});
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
