#include "app/window/Breakpoints.h"

#include <iterator>
#include <utility>

#include "app/forecast/Forecast.h"
#include "app/run/PassMessages.h"
#include "app/run/Session.h"
#include "enemy/clsEnemy.h"

Breakpoints::Breakpoints(Session& session, std::vector<BreakEvent> events,
                         std::function<void(std::string)> tell)
    : session_(session), events_(std::move(events)), tell_(std::move(tell)) {
  spotter_.emplace(events_, 0);
}

void Breakpoints::StartedUp(const clsEnemy& enemy) {
  spotter_.emplace(events_, enemy.Direction.X);
}

void Breakpoints::GoesBackTo(int64_t) {
  spotter_.emplace(events_, 0);
}

void Breakpoints::Restart() {
  spotter_.emplace(events_, 0);
  hits_.clear();
}

bool Breakpoints::Pressed(const KeyPress& key) {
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

void Breakpoints::PassBegins(int64_t) {
  spotter_->Take();  // what the start-up or a pass not told said is no event of this pass
}

void Breakpoints::PassEnded(const PassReport& pass) {
  spotter_->Seen(OutOfSight(pass.Where), OutOfSightMessage(pass.Pass, pass.Enemy.Cell));
  const std::optional<std::string> hit = spotter_->Take();
  const std::string prefix = "pass " + std::to_string(pass.Pass) + ": ";
  if (hit) hits_[pass.Pass] = hit->rfind(prefix, 0) == 0 ? hit->substr(prefix.size()) : *hit;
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
  Forecast next(pass.Enemy, pass.Pass);
  next.RunTo(pass.Pass + 1);
  if (next.FaultPass()) Hold(pass.Pass, "the next pass stops the run: " + *next.Fault());
}

void Breakpoints::Hold(int64_t pass, const std::string& sentence) {
  if (!session_.Paused()) session_.TogglePause();
  tell_("paused at pass " + std::to_string(pass) + ": breakpoint: " + sentence);
}

void Breakpoints::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  spotter_->Fell(enemy, fall);
}
void Breakpoints::EntersCell(const clsEnemy& enemy, const Coord& cell) {
  spotter_->EntersCell(enemy, cell);
}
void Breakpoints::IfDecided(const clsEnemy& enemy, const ScriptCheck& check) {
  spotter_->IfDecided(enemy, check);
}
void Breakpoints::Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) {
  spotter_->Commanded(enemy, entry, command);
}
