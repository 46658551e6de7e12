#include "app/window/Breakpoints.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/FirstEvent.h"
#include "app/forecast/Forecast.h"
#include "app/run/PassMessages.h"
#include "app/run/Session.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/clsEnemy.h"
#include "playfield/EnemyPass.h"

Breakpoints::Breakpoints(Session& session, std::vector<BreakEvent> events, int32_t scale,
                         std::function<void(std::string)> tell,
                         std::function<void(std::vector<Coord>)> showCells)
    : session_(session),
      events_(std::move(events)),
      scale_(scale),
      tell_(std::move(tell)),
      showCells_(std::move(showCells)) {
  spotter_.emplace(events_, 0);
  showCells_(Cells());
}

std::vector<Coord> Breakpoints::Cells() const {
  std::vector<Coord> cells;
  for (const BreakEvent& event : events_) {
    if (event.What == BreakEvent::Kind::Enter) cells.push_back(event.Cell);
  }
  return cells;
}

void Breakpoints::Mouse(const MouseEvent& event) {
  if (event.What == MouseEvent::Kind::Leave) return;  // F9 keeps the cell last pointed at
  pointer_ = CellUnder(PlayfieldX(event.X, scale_), PlayfieldY(event.Y, scale_));
}

void Breakpoints::Toggle(const Coord& cell) {
  const BreakEvent entering{BreakEvent::Kind::Enter, cell};
  const auto found = std::find(events_.begin(), events_.end(), entering);
  const bool set = found == events_.end();
  const std::string words = EntersWords(cell);
  if (set) {
    events_.push_back(entering);
  } else {
    events_.erase(std::remove(events_.begin(), events_.end(), entering), events_.end());
  }
  spotter_->Want(events_);
  if (set) EnterSkippedCells();
  // The passes run that entered the cell are breakpoints for Shift+F5 now, or no longer.
  for (const auto& [pass, entered] : entered_) {
    if (!(entered == cell)) continue;
    if (set) {
      hits_.try_emplace(pass, words);
    } else if (const auto hit = hits_.find(pass); hit != hits_.end() && hit->second == words) {
      hits_.erase(hit);
    }
  }
  showCells_(Cells());
  const std::string place = "column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
  if (!set) return tell_("breakpoint removed from " + place);
  // A breakpoint that can never fire says so at once, so that waiting for it is no hang.
  if (const std::optional<std::string> never = Never(cell, BreakpointSetBy::Key)) {
    return tell_("breakpoint set on " + place + ": " + *never);
  }
  tell_("breakpoint set: the run pauses when the enemy " + words);
}

std::optional<std::string> Breakpoints::Never(const Coord& cell, BreakpointSetBy by) const {
  if (!enemy_) return std::nullopt;
  const int64_t now = session_.PassesRun();
  return NeverEntered(ExactForecast(*enemy_, session_.Map(), now), cell, now, by);
}

void Breakpoints::TellCellsNeverEntered() {
  for (const Coord& cell : Cells()) {
    const std::string enter = "enter:" + std::to_string(cell.X) + "," + std::to_string(cell.Y);
    const std::optional<std::string> never = Never(cell, BreakpointSetBy::CommandLine);
    if (!never) continue;
    const std::string sentence = "--break " + enter + ": " + *never;
    tell_(sentence);
    if (!reportNever_ ||
        std::find(reportedNever_.begin(), reportedNever_.end(), sentence) != reportedNever_.end()) {
      continue;
    }
    reportedNever_.push_back(sentence);
    reportNever_(sentence);
  }
}

void Breakpoints::StartedUp(const StartUpReport& start) {
  // A level that did not read has nothing to spot until one does.
  if (!start.Enemy) return;
  const clsEnemy& enemy = *start.Enemy;
  spotter_.emplace(events_, enemy.Direction.X);
  enemy_ = &enemy;
  if (std::exchange(startDue_, false)) TellCellsNeverEntered();
}

void Breakpoints::GoesBackTo(int64_t) {
  // A go back in the middle of passes skipped: they reached as far as the run has.
  if (std::exchange(skipping_, false) && !skipped_.empty()) {
    skipped_.back().To = session_.Furthest();
  }
  spotter_.emplace(events_, 0);
}

void Breakpoints::Restart() {
  startDue_ = true;
  spotter_.emplace(events_, 0);
  hits_.clear();
  entered_.clear();
  skipped_.clear();
  skipping_ = false;
}

bool Breakpoints::Pressed(const KeyPress& key) {
  if (key.Pressed == Key::F9 && !key.Released) {
    if (pointer_) {
      Toggle(*pointer_);
    } else {
      tell_("F9 sets a breakpoint on the cell under the pointer: point at the playfield");
    }
    return true;
  }
  if (key.Pressed != Key::F5 || !key.Shift || key.Released) return false;
  const auto after = hits_.lower_bound(session_.PassShown());
  if (after == hits_.begin()) {
    tell_("no breakpoint before pass " + std::to_string(session_.PassShown()));
    return true;
  }
  const auto& [pass, sentence] = *std::prev(after);
  session_.SeekTo(pass);
  tell_("paused at pass " + std::to_string(pass) + ": breakpoint: " + sentence);
  return true;
}

void Breakpoints::SkipsAhead(int64_t after, const clsEnemy& enemy) {
  skipped_.push_back(Skipped{after, after, enemy});
  skipping_ = true;
}

void Breakpoints::SkipsTo(int64_t pass, const StartUpReport& where) {
  if (std::exchange(skipping_, false) && !skipped_.empty()) skipped_.back().To = pass;
  // A breakpoint set on a cell while the passes were skipped holds in them for Shift+F5 too.
  if (!Cells().empty()) {
    EnterSkippedCells();
    for (const Coord& cell : Cells()) {
      for (const auto& [entered, at] : entered_) {
        if (at == cell) hits_.try_emplace(entered, EntersWords(cell));
      }
    }
  }
  spotter_.emplace(events_, where.Enemy->Direction.X);
}

namespace {

// Keeps the first cell the enemy enters in each pass.
class CellsEntered final : public EnemyObserver {
 public:
  int64_t Pass = 0;
  std::vector<std::pair<int64_t, Coord>> Entered;

  void EntersCell(const clsEnemy&, const Coord& cell) override {
    if (Entered.empty() || Entered.back().first < Pass) Entered.emplace_back(Pass, cell);
  }
};

}  // namespace

void Breakpoints::EnterSkippedCells() {
  // Those being skipped now are not over yet.
  const auto over = skipped_.end() - (skipping_ ? 1 : 0);
  if (skipped_.begin() >= over) return;
  CellsEntered heard;
  for (auto passes = skipped_.begin(); passes != over; ++passes) {
    // The run went through these passes by the same rules, over the same map: they run again.
    passes->Enemy.ObservedBy(&heard);
    try {
      for (heard.Pass = passes->After + 1; heard.Pass <= passes->To; ++heard.Pass) {
        EnemyPass(passes->Enemy, session_.Map());
      }
    } catch (const Fault&) {
    }
  }
  skipped_.erase(skipped_.begin(), over);
  // Into the passes heard, in order, each pass once.
  entered_.insert(entered_.end(), heard.Entered.begin(), heard.Entered.end());
  std::stable_sort(entered_.begin(), entered_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  entered_.erase(std::unique(entered_.begin(), entered_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 entered_.end());
}

void Breakpoints::PassBegins(int64_t) {
  spotter_->Take();  // what the start-up or a pass not told said is no event of this pass
}

void Breakpoints::PassEnded(const PassReport& pass) {
  if (events_.empty()) return;  // nothing to spot: the passes cost nothing more
  spotter_->Seen(OutOfSight(pass.Where), OutOfSightMessage(pass.Pass, pass.Enemy.Cell));
  const std::optional<std::string> hit = spotter_->Take();
  if (hit) {
    const std::string prefix = "pass " + std::to_string(pass.Pass) + ": ";
    hits_[pass.Pass] = hit->rfind(prefix, 0) == 0 ? hit->substr(prefix.size()) : *hit;
  }
  if (session_.Seeking()) return;
  if (hit) {
    Hold(pass.Pass, hits_[pass.Pass]);
    // Above the normal speed the pass may not have been drawn: it is run again, and shown.
    if (!pass.Playfield) {
      session_.SeekTo(pass.Pass - 1);
      session_.Step(1);
    }
    return;
  }
  if (!spotter_->Wants(BreakEvent::Kind::Fault)) return;
  // The pass after this one, run ahead on a copy of the enemy: the window holds before it.
  Forecast next(pass.Enemy, session_.Map(), pass.Pass);
  next.RunTo(pass.Pass + 1);
  if (next.FaultPass()) Hold(pass.Pass, "the next pass stops the run: " + *next.Fault());
}

void Breakpoints::Hold(int64_t pass, const std::string& sentence) {
  if (!session_.Paused()) session_.TogglePause();
  tell_("paused at pass " + std::to_string(pass) + ": breakpoint: " + sentence);
}

// Without events to spot, the enemy's decisions are not put into words: only the cells it
// enters are kept, for a breakpoint set on one of them later.
void Breakpoints::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  if (!events_.empty()) spotter_->Fell(enemy, fall);
}
void Breakpoints::EntersCell(const clsEnemy& enemy, const Coord& cell) {
  // A pass run again after going back entered its cell the first time already.
  const int64_t pass = session_.PassUnderWay();
  if (entered_.empty() || entered_.back().first < pass) entered_.emplace_back(pass, cell);
  if (!events_.empty()) spotter_->EntersCell(enemy, cell);
}
void Breakpoints::IfDecided(const clsEnemy& enemy, const ScriptCheck& check) {
  if (!events_.empty()) spotter_->IfDecided(enemy, check);
}
void Breakpoints::Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) {
  if (!events_.empty()) spotter_->Commanded(enemy, entry, command);
}
