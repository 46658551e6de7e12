#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/run/Pace.h"
#include "app/run/PassObserver.h"
#include "app/run/RunMode.h"
#include "base/Warning.h"
#include "enemy/EnemyMoment.h"
#include "playfield/Form1.h"

// One run of the game from start-up to its end. It owns every decision of the frame loop (the
// pass limit, whether a pass runs and is drawn, the pace, a restart, a hold, a seek), carried
// out at the top of a pass, and tells every pass to its observers. A live window run also
// follows its files and holds on its faults instead of ending.
class Session final : public LoopOwner {
 public:
  // A run of form. With a pass limit the run ends after that pass, as if the window had been
  // closed during it. drawEveryPass is for a window, where every pass is seen.
  Session(Form1& form, std::optional<int64_t> passLimit, bool drawEveryPass);

  // Adds an observer of every pass; it is not owned and must outlive the run.
  void Observe(PassObserver& observer);

  // Who hears every warning of the run, at the start and while it runs; with strict, a
  // warning at the start ends the run before its first pass.
  void ObserveWarnings(std::function<void(const Warning&)> report, bool strict);
  // The same, for a reporter that tells each warning of a level once: startUp hears all the
  // warnings of each start-up together, report the run's own warnings (of no file) as they come.
  void ObserveWarnings(std::function<void(const std::vector<Warning>&)> startUp,
                       std::function<void(const Warning&)> report, bool strict);

  // A live run: filesChanged tells at each pass whether the level's files changed since it last
  // asked, and the run then starts again from the re-read files. A fault (a level that does not
  // read, a pass that faults) goes to reportFault and to the observers, and the run holds,
  // answering the window, until the files change or it is started again.
  void Follow(std::function<bool()> filesChanged,
              std::function<void(const std::string&)> reportFault);

  // Runs the start-up and the frame loop until the window is closed, the passes run out or an
  // observer stops the run. A fault that ends the run names the pass and the enemy's cell;
  // observers hear of it before it goes on to the caller.
  void Run();

  // The passes that have completed.
  int64_t PassesRun() const { return completed_; }

  // The tile map the run's rules run on: the window's, put there by each start-up.
  const TileMap& Map() const { return form_.Map; }
  // The pass under way, or the last one between two passes.
  int64_t PassUnderWay() const { return pass_; }

  // The furthest pass the run has completed since it last started from the files: the files
  // being written reach that far, and no further until the run goes past it.
  int64_t Furthest() const { return furthest_ > completed_ ? furthest_ : completed_; }

  // Whether any warning was given.
  bool Warned() const { return warned_; }

  // What the window asks of the run: each is queued and carried out at the next pass's top.
  // Restart re-reads the files, paused or not as it was; SeekTo holds the run at the end of pass
  // K (0: the start), going back from the nearest checkpoint without reading the files; Rewind,
  // while on, goes back as many passes per sleep as the pace runs forward.
  void TogglePause();
  void Step(int32_t passes);
  void Faster();
  void Slower();
  void Restart();
  // Restarts on the re-read files and runs on to the end of pass: held there if paused.
  void StartAgainAt(int64_t pass);
  void SeekTo(int64_t pass);
  void Rewind(bool on);

  // These answer as the queued requests will leave the run, so the window sees what it asked
  // for before the next pass's top carries it out.
  // Whether the run is held: paused, stepping, seeking from the window, rewinding.
  bool Paused() const { return IsHeld(ModeAsked()); }
  // Whether a seek is under way: its passes before the one it ends on are not seen.
  bool Seeking() const { return std::holds_alternative<run_mode::Seeking>(ModeAsked()); }
  // The pass shown once the seek under way, if any, ends: where the next step back counts from.
  int64_t PassShown() const {
    const auto* seeking = std::get_if<run_mode::Seeking>(&ModeAsked());
    return seeking ? seeking->To : completed_;
  }
  const Pace& Speed() const { return requests_.empty() ? pace_ : Asked().Speed; }
  // The fault the run holds on, if it does.
  std::optional<std::string> Halted() const {
    const auto* halted = std::get_if<run_mode::Halted>(&ModeAsked());
    return halted ? std::optional<std::string>(halted->Fault) : std::nullopt;
  }
  // The warning of the enemy going out of sight by the end of pass, since the files were read:
  // the one record of it every view shows.
  std::optional<Warning> OutOfSightBy(int64_t pass) const;

 private:
  void StartedUp(const StartUpReport& start) override;
  const PassPlan& PassBegins() override;
  void PassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) override;
  void Faulted(const Fault& fault) override;

  // The parts of a pass's beginning and end that plain passes do without: kept out of line, so
  // that a plain pass costs only what it does.
  [[gnu::noinline]] const PassPlan& PassBeginsWithMore();
  [[gnu::noinline]] const PassPlan& SkimmedPassBegins();
  [[gnu::noinline]] const PassPlan& SkimmedPassTold(bool answers);
  [[gnu::noinline]] void SkimmedPassEnded(const clsEnemy& enemy, const Pose& pose,
                                          const Picture* drawn);
  [[gnu::noinline]] void SkimmedPassToldEnded(const PassReport& report);
  [[gnu::noinline]] void PassEndedWithMore(const clsEnemy& enemy, const Pose& pose,
                                           const Picture* drawn);
  [[gnu::noinline]] void WentOutOfSight(const clsEnemy& enemy);

  // The mode, the pace and the start again the requests so far ask for, from the run's mode
  // between passes: what the top of the next pass carries out.
  struct Asking {
    RunMode Mode;
    Pace Speed;
    Top Before = Top::Goes;
    std::optional<size_t> Resume{};  // the checkpoint a go back starts from
  };
  // One request carried out on what is asked so far.
  void Apply(Asking& asking, const RunRequest& request) const;
  void Ask(RunRequest request);
  // The requests queued, carried out on the run's mode (cached until the next request).
  const Asking& Asked() const;
  const RunMode& ModeAsked() const { return requests_.empty() ? mode_ : Asked().Mode; }
  // The one place where the mode changes: the requests queued since the last pass, carried out
  // at the top of this one; then the start again they ask for, or the plan of the pass.
  PassPlan CarryOutRequests();
  // The plan of a pass from the mode, which moves on by the pass (a batch counts down, a seek
  // to where the run stands ends), with the observers told that it begins.
  PassPlan PlanThePass();
  // Whether a skimmed pass answers the window: once enough work has gone by since it last did.
  bool AnswersNow();
  // Whether the pass under way is told to observer: a view sees every pass, a file each once.
  bool Tells(const PassObserver& observer) const {
    return pass_ > furthest_ || observer.SeesEveryPass();
  }
  // The views that skipped the passes of a seek see the run again, where it stands.
  void Land();
  // The latest checkpoint a go back to pass may start from, if any.
  std::optional<size_t> CheckpointFor(int64_t pass) const;
  [[gnu::noinline]] void KeepCheckpoint(const clsEnemy& enemy);
  // Works out again how the passes to come begin: see next_.
  void Replan();
  // The run starts again: from the files, or back to the end of pass `from` of this start.
  void StartOver(Top top, int64_t from);
  void EndRun(const std::string* fault);
  void Quit();
  void FlushObservers();
  void Warn(const Warning& warning);

  Form1& form_;
  std::optional<int64_t> passLimit_;
  bool drawEveryPass_;
  std::vector<PassObserver*> observers_;
  // Of those, while a seek skims, who sees its passes (the files, and views that keep a record
  // of every pass) and the views that skip them; sorted as the skimming begins.
  std::vector<PassObserver*> recordKeepers_;
  std::vector<PassObserver*> skippers_;
  int64_t remembered_ = 1;  // the most passes a view shows before the pass shown, and that one
  std::function<void(const Warning&)> reportWarning_;
  std::function<void(const std::vector<Warning>&)> reportStartUp_;
  bool strict_ = false;
  bool warned_ = false;
  const clsEnemy* enemy_ = nullptr;  // the run's enemy, once it has started up
  StartUpReport started_;            // what the last start-up told
  bool outOfSight_ = false;          // the enemy has been out of sight already
  int64_t outOfSightPass_ = 0;       // the pass it went out of sight in, since the files were read
  Warning toldOutOfSight_;           // the last warning of it, of this start or an earlier one
  int64_t pass_ = 0;                 // the pass under way, or the last one
  int64_t completed_ = 0;            // passes that ran to their end
  int64_t furthest_ = 0;             // the furthest pass completed since the files were read

  // The enemy at every checkpointEvery_ passes up to the furthest pass, which a go back
  // resumes from; thinned out to every other when there are too many, so they stay few.
  struct Checkpoint {
    int64_t Pass;
    EnemyMoment Enemy;
  };
  std::vector<Checkpoint> checkpoints_;
  int64_t checkpointEvery_;
  int64_t nextCheckpoint_;           // the pass of the next one: a multiple of checkpointEvery_
  Top startedBy_ = Top::StartsOver;  // the start under way: a new start-up or a go back

  std::function<bool()> filesChanged_;  // set for a live run
  std::function<void(const std::string&)> reportFault_;

  // The run's mode and pace between passes, and what the window asked for since the last top.
  RunMode mode_;
  Pace pace_;
  std::vector<RunRequest> requests_;
  // The requests carried out on mode_, once asked for, and the passes completed then: a seek
  // asked for depends on where the run stands.
  mutable std::optional<Asking> asked_;
  mutable int64_t askedAt_ = 0;
  bool startedAgain_ = false;  // the pass under way has just started the run again

  // How a pass begins: plain (nothing to see to but the rules, as in a headless run), skimmed (a
  // seek's unseen pass: told only to the record keepers, undrawn, unslept), or with everything.
  enum class Begins : uint8_t { Plain, Skimmed, WithMore };
  Begins next_ = Begins::WithMore;
  Begins underWay_ = Begins::WithMore;
  int64_t skimsTo_ = 0;  // the last pass a seek skims
  // The skippers have not yet been told where the run stands after the passes they skipped.
  bool skipped_ = false;
  // The views have seen every pass after this one (they were last told the run stands there).
  int64_t viewsSeeFrom_ = 0;
  // When the window was last answered, and whether the last skimmed pass drew a picture: a
  // skimmed pass answers it once there has been enough work since.
  using Clock = std::chrono::steady_clock;
  Clock::time_point answered_;
  bool skimDrew_ = false;
  PassPlan plan_;  // the plan of the pass under way, when it is not plain
};
