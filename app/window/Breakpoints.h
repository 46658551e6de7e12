#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/forecast/FirstEvent.h"
#include "app/run/BreakEvents.h"
#include "app/run/PassObserver.h"
#include "enemy/EnemyObserver.h"
#include "enemy/clsEnemy.h"
#include "platform/Screen.h"

class Session;

// --break and F9: holds a window's run at the end of the pass that had one of the events, and
// says why in the decision log's words. A fault is foreseen: the run holds on the pass before
// it. The passes a seek runs through hold nothing: only a run going forward stops. F9 on a cell
// is the event enter:C,R of that cell, the same breakpoint as --break gives it.
class Breakpoints final : public PassObserver, public EnemyObserver {
 public:
  // tell shows the reason: "paused at pass 198: breakpoint: <the log's words>"; showCells the
  // cells whose entry holds the run, whenever they change. scale is the window's.
  Breakpoints(Session& session, std::vector<BreakEvent> events, int32_t scale,
              std::function<void(std::string)> tell,
              std::function<void(std::vector<Coord>)> showCells);

  // F9: a breakpoint on the cell under the pointer, or none when it has one. Shift+F5: back to
  // the latest breakpoint before the pass shown, among the passes run. Whether the key was
  // this one's.
  bool Pressed(const KeyPress& key);

  // Where the pointer is, for F9.
  void Mouse(const MouseEvent& event);

  // The window's scale from now on, when the window was zoomed.
  void Rescale(int32_t scale) { scale_ = scale; }

  // Who else hears, once for each sentence, of a --break cell the whole future never enters
  // (the standard error): "--break enter:6,8: never: ...".
  void ReportNeverTo(std::function<void(const std::string&)> report) {
    reportNever_ = std::move(report);
  }

  // The cells whose entry holds the run, in the order they were asked for.
  std::vector<Coord> Cells() const;

  bool SeesEveryPass() const override { return true; }
  // With no event to spot, it need not see the passes a seek skims: the cells entered in them
  // are worked out again if a breakpoint is set on a cell later.
  bool SkipsPassesUnseen() const override { return events_.empty(); }
  void SkipsAhead(int64_t after, const clsEnemy& enemy) override;
  void SkipsTo(int64_t pass, const StartUpReport& where) override;
  void GoesBackTo(int64_t) override;
  void StartedUp(const StartUpReport& start) override;
  void PassBegins(int64_t pass) override;
  void PassEnded(const PassReport& pass) override;
  void Restart() override;

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override;

 private:
  void Hold(int64_t pass, const std::string& sentence);
  // The cells entered in the passes skipped, run again on a copy of the enemy, into entered_.
  void EnterSkippedCells();
  void Toggle(const Coord& cell);
  // Why the breakpoint on entering cell never fires from the pass the run stands at, if it
  // never does, in the words of the way it was set.
  std::optional<std::string> Never(const Coord& cell, BreakpointSetBy by) const;
  // At a start-up: the --break cells that are never entered are told.
  void TellCellsNeverEntered();

  Session& session_;
  std::vector<BreakEvent> events_;
  int32_t scale_;
  std::function<void(std::string)> tell_;
  std::function<void(std::vector<Coord>)> showCells_;
  std::optional<EventSpotter> spotter_;
  std::map<int64_t, std::string> hits_;  // the passes run that had an event, with its words
  // Every cell the enemy entered in the passes run, with the pass, so that a breakpoint set on
  // a cell afterwards knows where Shift+F5 goes back to.
  std::vector<std::pair<int64_t, Coord>> entered_;
  // Passes a seek skimmed, whose cells entered are not yet in entered_: the enemy as it stood
  // before them, after pass After, up to pass To.
  struct Skipped {
    int64_t After;
    int64_t To;
    clsEnemy Enemy;
  };
  std::vector<Skipped> skipped_;
  bool skipping_ = false;            // the last of them are being skipped now
  std::optional<Coord> pointer_;     // the cell under the pointer, if any
  const clsEnemy* enemy_ = nullptr;  // the run's enemy, once it has started up
  std::function<void(const std::string&)> reportNever_;
  std::vector<std::string> reportedNever_;  // what reportNever_ was told already
  bool startDue_ = true;  // the next start-up is one from the files, not a go back
};
