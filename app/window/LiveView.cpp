#include "app/window/LiveView.h"

#include <cstdio>
#include <utility>

#include "app/run/Session.h"
#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "playfield/Geometry.h"

namespace {

// How often a running window's layer follows the passes.
constexpr std::chrono::milliseconds kShowEvery{40};

// What a running window gives the forecast of each pass: a tenth of the 10 ms it lasts.
constexpr std::chrono::microseconds kBudgetOfAPass{1000};
// A held window keeps no pace: the forecast is done at once.
constexpr std::chrono::microseconds kBudgetWhileHeld{1000000};

}  // namespace

LiveView::LiveView(Screen& screen, Session& session, std::filesystem::path levelDirectory,
                   bool statusShown)
    : screen_(screen),
      session_(session),
      levelDirectory_(std::move(levelDirectory)),
      painter_(1),  // the window magnifies the layer to its scale
      layer_(painter_.MakeWindowLayer()) {
  state_.StatusShown = statusShown;
  Show();
}

void LiveView::Pressed(const KeyPress& key) {
  if (key.Released && key.Pressed != Key::Backspace) return;
  state_.Notice.clear();
  switch (key.Pressed) {
    case Key::Space:
      session_.TogglePause();
      break;
    case Key::Right:
    case Key::Period:
    case Key::F10:
      session_.Step(key.Shift && key.Pressed == Key::Right ? kPassesOfACell : 1);
      break;
    case Key::Left:
      // A running window holds first on the pass it shows, then steps back from there.
      session_.SeekTo(session_.PassShown() - (key.Shift ? kPassesOfACell : 1));
      break;
    case Key::F5:
      // On to the next breakpoint: a held run goes on, and --break holds it again.
      if (session_.Paused()) session_.TogglePause();
      break;
    case Key::Home:
      session_.SeekTo(0);
      break;
    case Key::End:
      session_.SeekTo(session_.Furthest());
      break;
    case Key::Backspace:
      session_.Rewind(!key.Released);
      break;
    case Key::Plus:
      session_.Faster();
      break;
    case Key::Minus:
      session_.Slower();
      break;
    case Key::R:
      session_.Restart();
      break;
    case Key::G:
      state_.OverlayShown = !state_.OverlayShown;
      ForecastAgain();
      break;
    case Key::H:
    case Key::F1:
      state_.HelpShown = !state_.HelpShown;
      break;
    case Key::F12:
      SaveWindow();
      break;
    case Key::Digit:
    case Key::Z:
    case Key::Y:
    case Key::S:
    case Key::Other:
      return;
  }
  Show();
}

void LiveView::SaveWindow() {
  const std::filesystem::path path = NextPictureName(levelDirectory_);
  try {
    Show();  // the picture holds what the window shows after this key
    screen_.SaveShown(path);
    state_.Notice = "saved " + path.string();
  } catch (const Fault& fault) {
    state_.Notice = fault.what();
  }
}

void LiveView::PassEnded(const PassReport& pass) {
  state_.Pass = pass.Pass;
  state_.Cell = pass.Enemy.Cell;
  state_.Offset = pass.Enemy.Offset;
  state_.Direction = pass.Enemy.Direction;
  state_.Frame = pass.Where.Frame;
  state_.BoxX = pass.Where.X;
  state_.BoxY = pass.Where.Y;
  state_.HasPass = true;
  enemy_ = &pass.Enemy;
  state_.Trail.push_back(TrailPoint{pass.Where.X, pass.Where.Y});
  if (state_.Trail.size() > LiveState::kTrailLength) state_.Trail.pop_front();
  // The passes a seek runs through are never seen: the forecast is made once, from the pass it
  // ends on, the same path as one that went along.
  if (!pass.Playfield && session_.Seeking()) {
    forecastBehind_ = true;
    return;
  }
  if (state_.OverlayShown) {
    if (std::exchange(forecastBehind_, false)) {
      forecast_.StartFrom(pass.Enemy, pass.Pass);
    } else {
      forecast_.Passed(pass.Pass);
    }
    Foresee();
  }
  // Passes that run between two sleeps are not seen; the one before the sleep is. A running
  // window shows its layer anew 25 times a second, which the eye cannot tell from every pass
  // and costs a quarter; a held run shows every pass it steps.
  const Clock::time_point now = Clock::now();
  if (pass.Playfield && (session_.Paused() || now - lastShown_ >= kShowEvery)) Show();
}

void LiveView::RunEnded(const std::string* fault) {
  if (fault) state_.Fault = *fault;
  if (fault) forecast_.Forget();
  Show();
}

void LiveView::GoesBackTo(int64_t pass) {
  state_.StartOver();
  forecast_.Forget();
  ForgetTheFall();
  state_.Pass = pass;  // what the forecast starts from, with the enemy as it stood there
  // A go back that runs on from here to the pass it lands on shows that pass alone, with the
  // forecast made from there: this start is never seen.
  if (LandsFurther()) {
    forecastBehind_ = true;
    return;
  }
  Show();
}

bool LiveView::LandsFurther() const {
  return session_.Seeking() && session_.PassShown() > state_.Pass;
}

void LiveView::Restart() {
  state_.StartOver();
  forecast_.Forget();
  ForgetTheFall();
  Show();
}

void LiveView::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  state_.LastFall = fall;
  Narrator::Fell(enemy, fall);
}

void LiveView::IfDecided(const clsEnemy& enemy, const ScriptCheck& check) {
  state_.LastCheck = check;
  Narrator::IfDecided(enemy, check);
}

void LiveView::Said(Event event, const std::string& sentence) {
  if (event == Event::Check || event == Event::Command) {
    state_.LastDecision = "pass " + std::to_string(passUnderWay_) + ": " + sentence;
  }
}

void LiveView::Show() {
  lastShown_ = Clock::now();
  state_.Paused = session_.Paused();
  state_.Speed = session_.Speed().Words();
  state_.Forecast = state_.OverlayShown ? &forecast_.State() : nullptr;
  if (state_.Forecast) forecast_.Say(state_.Pass, session_.Speed().MillisecondsPerPass());
  // A window that shows nothing over its playfield costs nothing beyond the playfield.
  const bool anything = state_.OverlayShown || state_.StatusShown || state_.HelpShown ||
                        state_.Fault || !state_.Notice.empty();
  const bool shown = anything && painter_.Paint(layer_, state_);
  if (shown) {
    screen_.ShowLayer(&layer_);
  } else if (layerShown_) {
    screen_.ShowLayer(nullptr);
  }
  layerShown_ = shown;
}

void LiveView::StartedUp(const clsEnemy& enemy) {
  enemy_ = &enemy;
  if (LandsFurther()) return;
  ForecastAgain();
  Show();
}

void LiveView::ForecastAgain() {
  if (!enemy_ || !state_.OverlayShown) return;
  forecast_.StartFrom(*enemy_, state_.Pass);
  Foresee();
}

void LiveView::Foresee() {
  forecast_.Work(session_.Paused() ? kBudgetWhileHeld : kBudgetOfAPass);
}

std::filesystem::path NextPictureName(const std::filesystem::path& directory) {
  for (int32_t number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "vantle-%04d.png", number);
    const std::filesystem::path path = directory / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return path;
  }
}
