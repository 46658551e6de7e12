#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/run/BreakEvents.h"
#include "app/run/PassObserver.h"
#include "enemy/EnemyObserver.h"
#include "platform/Screen.h"

class Session;

// --break: holds a window's run at the end of the pass that had one of the events, and says
// why in the decision log's words. A fault is foreseen: the run holds on the pass before it.
// The passes a seek runs through hold nothing: only a run going forward stops.
class Breakpoints final : public PassObserver, public EnemyObserver {
 public:
  // tell shows the reason: "paused at pass 198: breakpoint: <the log's words>".
  Breakpoints(Session& session, std::vector<BreakEvent> events,
              std::function<void(std::string)> tell);

  // Shift+F5: back to the latest breakpoint before the pass shown, among the passes run.
  // Whether the key was this one's.
  bool Pressed(const KeyPress& key);

  bool SeesEveryPass() const override { return true; }
  void GoesBackTo(int64_t) override;
  void StartedUp(const clsEnemy& enemy) override;
  void PassBegins(int64_t pass) override;
  void PassEnded(const PassReport& pass) override;
  void Restart() override;

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override;

 private:
  void Hold(int64_t pass, const std::string& sentence);

  Session& session_;
  std::vector<BreakEvent> events_;
  std::function<void(std::string)> tell_;
  std::optional<EventSpotter> spotter_;
  std::map<int64_t, std::string> hits_;  // the passes run that had an event, with its words
};
