#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/LiveForecast.h"
#include "app/forecast/TimelineMarks.h"
#include "app/run/Narrator.h"
#include "app/run/PassObserver.h"
#include "app/window/InspectorPanel.h"
#include "app/window/LiveState.h"
#include "app/window/OverlayPainter.h"
#include "platform/Layer.h"
#include "platform/Screen.h"

class Session;

// The live window's view of a run: it hears every pass and what the enemy looks at, answers
// the keys, and keeps the layer over the playfield (overlay, status line, help, a fault) up to
// date. What it draws only the screen sees.
class LiveView final : public PassObserver, public Narrator {
 public:
  // A view of session on screen, for the level in levelDirectory (where pictures of the window
  // are saved). With statusShown the status line is shown from the start.
  LiveView(Screen& screen, Session& session, std::filesystem::path levelDirectory,
           bool statusShown);
  ~LiveView() override;
  LiveView(const LiveView&) = delete;  // the screen's sleep may hold on to this one
  LiveView& operator=(const LiveView&) = delete;

  // A key pressed in the window.
  void Pressed(const KeyPress& key);

  // Opens the panel beside the playfield, in a window opened with room for it: it shows the
  // level each start-up tells of, the one the run started from.
  void OpenPanel();

  // The panel, once opened: who turns its values, the rows it shows.
  InspectorPanel* Panel() { return panel_ ? &*panel_ : nullptr; }

  // Who turns the panel's values from now on (the editor); values are shown only without one.
  void SetTurnValue(TurnValue turn) {
    if (panel_) panel_->SetTurnValue(std::move(turn));
  }

  // The window's scale changed: the panel is drawn afresh at it.
  void Rescaled() {
    if (panel_) panel_->Rescale();
  }

  // A mouse event of the window: whether the panel took it.
  bool PanelMouse(const MouseEvent& event);

  // How many passes ahead the overlay forecasts (3,000 unless told), and the timeline reaches
  // beyond the furthest pass.
  void ForecastPasses(int64_t passes);

  // O shows a ghost of the enemy at every pass that is a multiple of spacing (33 unless told).
  void GhostSpacing(int64_t spacing);

  // The enemy's sprite sheet, which its ghosts are drawn from.
  void TakeSprites(const Picture& sheet) { painter_.TakeSprites(sheet); }

  // The cells whose entry holds the run, drawn over the playfield.
  void ShowBreakCells(std::vector<Coord> cells) {
    state_.BreakCells = std::move(cells);
    Show();
  }

  // The enemy as it would stand on the start cell a drag of it points at; none when no drag.
  void ShowDraggedTo(const std::optional<Coord>& cell);

  // A mouse event over the window; whether the timeline took it. A press or drag on its rows goes
  // to the pass under the pointer (the passes held where they were as the drag began); the
  // wheel steps one pass a notch, up forward.
  bool Mouse(const MouseEvent& event);

  // The timeline's passes: from pass 1 to this one, as far ahead of the furthest pass the run
  // has reached as the forecast looks, or to the fault.
  int64_t TimelineLast() const;

  // The level changed under the run (an edit of the map): the forecast starts again from the
  // enemy as it stands now.
  void ForecastAgain();

  // Shows the editor's words in the status line.
  void ShowEditWords(std::string words) {
    if (words == state_.EditWords) return;  // a turn of a value a frame repaints nothing for it
    state_.EditWords = std::move(words);
    ShowSoon();
  }

  // Labels every block whose value is not 1 with its value (the overlay does too), for editing.
  void ShowBlockValues() {
    state_.BlockValuesShown = true;
    Show();
  }

  // Shows a word for the designer in the status line, until the next key.
  void ShowNotice(std::string notice) {
    state_.Notice = std::move(notice);
    Show();
  }

  // Takes a notice back once it no longer holds, unless another has taken its place.
  void WithdrawNotice(const std::string& notice) {
    if (state_.Notice != notice) return;
    state_.Notice.clear();
    Show();
  }

  // What the view shows now, for the window and for tests.
  const LiveState& State() const { return state_; }

  // It shows the run as it stands, with the trail of the passes before.
  bool SeesEveryPass() const override { return true; }
  int64_t PassesRemembered() const override { return LiveState::kTrailLength; }
  void GoesBackTo(int64_t pass) override;
  bool SkipsPassesUnseen() const override { return true; }
  void SkipsAhead(int64_t, const clsEnemy&) override {
    skipping_ = true;
    forecastBehind_ = true;
  }
  void SkipsTo(int64_t pass, const StartUpReport& where) override;
  void StartedUp(const StartUpReport& start) override;
  void PassBegins(int64_t pass) override { passUnderWay_ = pass; }
  void PassEnded(const PassReport& pass) override;
  void RunEnded(const std::string* fault) override;
  void Restart() override;

  // What the enemy looks at and decides, in the passes the view sees.
  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override;

 private:
  void Said(Event event, const std::string& sentence) override;
  // The run's own warnings by the end of pass, unless the view has them already.
  void TakeRunWarnings(int64_t pass);
  // Forgets the passes seen, and with forecastToo the forecast: the run starts from its files.
  void ForgetThePasses(bool forecastToo);
  bool TimelineShown() const;
  // Whether the window has the row of pass numbers below the timeline.
  bool Numbered() const;
  // The pass a press at the layer's pixel across on the timeline goes to, and the pass as far
  // as the timeline goes: no further than the last pass before a fault.
  int64_t PassAtTheTimeline(int32_t x) const;
  int64_t LastToGoTo(int64_t pass) const;
  void GoTo(int64_t pass);
  void SaveWindow();
  void Show();
  // Show, done in the sleep after the pass where the screen lends it, so the pass takes no longer.
  void ShowInSleep();
  // Show: now when the run is held, else with the next pass shown at the layer's pace.
  void ShowSoon();
  // Works the forecast on for the time a pass gives it, or in the sleep of a held run.
  void Foresee(bool inSleep = false);
  // Whether the forecast is worked out: for the overlay's path, the ghosts ahead, or the
  // panel's words.
  bool Forecasting() const {
    return state_.OverlayShown || state_.GhostsShown || panel_.has_value();
  }
  // Whether the seek under way runs on past the pass the view stands at.
  bool LandsFurther() const;

  Screen& screen_;
  Session& session_;
  std::filesystem::path levelDirectory_;
  LiveState state_;
  OverlayPainter painter_;
  Layer layer_;
  bool layerShown_ = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastShown_;  // when the layer was last drawn
  bool levelShown_ = false;      // and whether it showed a run of a level that read
  int64_t passUnderWay_ = 0;
  LiveForecast forecast_;
  const clsEnemy* enemy_ = nullptr;   // the run's enemy, once it has started up
  bool forecastBehind_ = false;       // the passes of a seek went by without the forecast
  bool skipping_ = false;             // the passes going by are a seek's, skipped
  std::optional<EnemyBox> startBox_;  // the enemy on its start, as the last start-up put it
  Coord startCell_;
  std::optional<InspectorPanel> panel_;
  bool showsInSleep_ = false;  // the screen takes work into its sleeps
  bool showDue_ = false;       // a showing waits for the next sleep
  bool forecastDue_ = false;   // and so does more of the forecast of a held run
  // The level of the last start-up that read (it stays where it is until the next one reads),
  // for the panel, and whether the files read as that level at the last start-up.
  const Level* level_ = nullptr;
  bool levelCurrent_ = false;
  int64_t ahead_ = LiveForecast::kDefaultPasses;
  std::optional<TimelineMarks> marks_;  // of the run since it last started from its files
  bool marksDue_ = true;                // the next start-up is a new start: marks afresh
  std::optional<int64_t> dragLast_;     // the timeline's last pass while a drag goes on
  std::optional<int32_t> pointedX_;     // the pointer's layer pixel across, over the timeline
};

// The first free name vantle-NNNN.png in directory, counting from 0001.
std::filesystem::path NextPictureName(const std::filesystem::path& directory);
