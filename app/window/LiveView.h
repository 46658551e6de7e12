#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/forecast/LiveForecast.h"
#include "app/run/Narrator.h"
#include "app/run/PassObserver.h"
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

  // A key pressed in the window.
  void Pressed(const KeyPress& key);

  // How many passes ahead the overlay forecasts (3,000 unless told).
  void ForecastPasses(int64_t passes) { forecast_ = LiveForecast(passes); }

  // The level changed under the run (an edit of the map): the forecast starts again from the
  // enemy as it stands now.
  void ForecastAgain();

  // Shows the editor's words in the status line.
  void ShowEditWords(std::string words) {
    state_.EditWords = std::move(words);
    Show();
  }

  // Shows a word for the designer in the status line, until the next key.
  void ShowNotice(std::string notice) {
    state_.Notice = std::move(notice);
    Show();
  }

  // What the view shows now, for the window and for tests.
  const LiveState& State() const { return state_; }

  // It shows the run as it stands, with the trail of the passes before.
  bool SeesEveryPass() const override { return true; }
  int64_t PassesRemembered() const override { return LiveState::kTrailLength; }
  void GoesBackTo(int64_t pass) override;
  void StartedUp(const clsEnemy& enemy) override;
  void PassBegins(int64_t pass) override { passUnderWay_ = pass; }
  void PassEnded(const PassReport& pass) override;
  void RunEnded(const std::string* fault) override;
  void Restart() override;

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;

 private:
  void Said(Event event, const std::string& sentence) override;
  void SaveWindow();
  void Show();
  void Foresee();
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
  int64_t passUnderWay_ = 0;
  LiveForecast forecast_;
  const clsEnemy* enemy_ = nullptr;  // the run's enemy, once it has started up
  bool forecastBehind_ = false;      // the passes of a seek went by without the forecast
};

// The first free name vantle-NNNN.png in directory, counting from 0001.
std::filesystem::path NextPictureName(const std::filesystem::path& directory);
