#include "app/window/LiveView.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/FutureWarnings.h"
#include "app/run/PassMessages.h"
#include "app/run/Session.h"
#include "app/window/Ghosts.h"
#include "app/window/PanelRows.h"
#include "app/window/TimelineScale.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/clsEnemy.h"
#include "playfield/EnemyPass.h"

namespace {

// How often a running window's layer follows the passes.
constexpr std::chrono::milliseconds kShowEvery{40};

// What a running window gives the forecast of each pass: a tenth of the 10 ms it lasts.
constexpr std::chrono::microseconds kBudgetOfAPass{1000};
// A held window keeps no pace, but answers the designer: the forecast goes on in slices of the
// sleeps between its looks at the window, each shown as it is done, until it is whole. A
// window without sleeps to lend does it at once.
constexpr std::chrono::microseconds kBudgetOfAHeldSleep{4000};
constexpr std::chrono::microseconds kBudgetAtOnce{1000000};

}  // namespace

LiveView::LiveView(Screen& screen, Session& session, std::filesystem::path levelDirectory,
                   bool statusShown)
    : screen_(screen),
      session_(session),
      levelDirectory_(std::move(levelDirectory)),
      painter_(1),  // the window magnifies the layer to its scale
      layer_(painter_.MakeWindowLayer(screen.Layout())) {
  state_.StatusShown = statusShown;
  forecast_.SpaceGhosts(state_.GhostSpacing);
  // Each sleep shows the pass due, or else works the forecast on and shows that; not when a
  // seek is asked for, which starts the forecast again where it lands.
  showsInSleep_ = screen_.DoInSleep([this] {
    if (!showDue_ && forecastDue_ && !session_.Seeking()) {
      Foresee(true);
      showDue_ = true;
    }
    if (showDue_) Show();
  });
  Show();
}

LiveView::~LiveView() {
  if (showsInSleep_) screen_.DoInSleep(nullptr);
}

void LiveView::OpenPanel() {
  panel_.emplace(screen_);
  ForecastAgain();
  Show();
}

bool LiveView::PanelMouse(const MouseEvent& event) {
  return panel_ && panel_->Mouse(event);
}

void LiveView::Pressed(const KeyPress& key) {
  if (panel_ && panel_->Pressed(key)) return;
  if (key.Released && key.Pressed != Key::Backspace) return;
  // A key that changes only what is shown (the overlay, the ghosts, the help) leaves the notice,
  // such as why the run is paused, where it is; any other takes it away.
  const bool showsOnly = key.Pressed == Key::G || key.Pressed == Key::O || key.Pressed == Key::H ||
                         key.Pressed == Key::F1;
  const bool noticeGone = !showsOnly && !state_.Notice.empty();
  if (noticeGone) state_.Notice.clear();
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
    case Key::O:
      state_.GhostsShown = !state_.GhostsShown;
      ForecastAgain();
      break;
    case Key::H:
    case Key::F1:
      state_.HelpShown = !state_.HelpShown;
      break;
    case Key::F12:
      SaveWindow();
      break;
    case Key::F9:  // the breakpoints' own
    case Key::Digit:
    case Key::Z:
    case Key::Y:
    case Key::S:
    case Key::Up:
    case Key::Down:
    case Key::Other:
      // A key of nobody's: the notice it took away is shown gone.
      if (noticeGone) Show();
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
  state_.Trail.push_back(TrailPoint{pass.Where.X, pass.Where.Y, pass.Pass, pass.Where.Column});
  if (state_.Trail.size() > LiveState::kTrailLength) state_.Trail.pop_front();
  // The run's own warning, for the panel: the first pass (seen or run through by a seek) that
  // leaves the enemy out of sight, as the run has it.
  TakeRunWarnings(pass.Pass);
  // The passes a seek runs through are never seen (a film may draw them): the forecast is made
  // once, from the pass it ends on, the same path as one that went along.
  if (session_.Seeking() && pass.Pass < session_.PassShown()) {
    forecastBehind_ = true;
    return;
  }
  const bool behind = std::exchange(forecastBehind_, false);
  if (Forecasting()) {
    if (behind) {
      forecast_.StandsAt(pass.Enemy, session_.Map(), pass.Pass);
    } else {
      forecast_.Passed(pass.Pass);
    }
    Foresee();
  }
  // Passes that run between two sleeps are not seen; the one before the sleep is. A running
  // window shows its layer anew 25 times a second, which the eye cannot tell from every pass
  // and costs a quarter; a held run shows every pass it steps.
  const Clock::time_point now = Clock::now();
  if (pass.Playfield && (session_.Paused() || now - lastShown_ >= kShowEvery)) ShowInSleep();
}

void LiveView::RunEnded(const std::string* fault) {
  if (fault) state_.Fault = *fault;
  if (fault) forecast_.Forget();
  Show();
}

void LiveView::GoesBackTo(int64_t pass) {
  skipping_ = false;
  // The run goes back on its own course: the future forecast from any pass of it stays true.
  ForgetThePasses(false);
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

void LiveView::SkipsTo(int64_t pass, const StartUpReport& where) {
  GoesBackTo(pass);
  StartedUp(where);
  // The run's own warning of going out of sight, if the passes skipped had it.
  TakeRunWarnings(pass);
}

void LiveView::TakeRunWarnings(int64_t pass) {
  if (!state_.RunWarnings.empty()) return;
  if (std::optional<Warning> warning = session_.OutOfSightBy(pass)) {
    state_.RunWarnings.push_back(std::move(*warning));
  }
}

void LiveView::Restart() {
  skipping_ = false;
  // The files are read again: the marks are those of the run that starts up next.
  marks_.reset();
  marksDue_ = true;
  levelCurrent_ = false;  // until the start-up has read the files
  // The start-up follows at once and shows the new start; should it fail, the fault is shown.
  // Shown here, the level between the two would stand in the window until the next showing.
  ForgetThePasses(true);
}

void LiveView::ForgetThePasses(bool forecastToo) {
  state_.StartOver();
  if (forecastToo) forecast_.Forget();
  ForgetTheFall();
}

bool LiveView::Mouse(const MouseEvent& event) {
  // Out of the window, the pointer points at no pass; a drag goes on until its release.
  if (event.What == MouseEvent::Kind::Leave) {
    if (pointedX_ && !dragLast_) {
      pointedX_.reset();
      Show();
    }
    return false;
  }
  // The layer, and the timeline on it, is drawn at scale 1 and magnified: a window pixel points
  // at the layer's pixel under it.
  const TimelineScale across(1, TimelineLast(), Numbered());
  const int32_t scale = screen_.Scale();
  const int32_t x = event.X / scale;
  const bool over = TimelineShown() && across.OnRows(event.Y / scale);
  // The pass under the pointer is numbered below it while the pointer is over the timeline or
  // drags on it, where there is a row for the numbers.
  const std::optional<int32_t> pointedX =
      Numbered() && (over || dragLast_) ? std::optional(x) : std::nullopt;
  if (pointedX != pointedX_) {
    pointedX_ = pointedX;
    if (event.What == MouseEvent::Kind::Move && !dragLast_) Show();
  }
  switch (event.What) {
    case MouseEvent::Kind::Press:
      if (!over) return false;
      if (event.Which == MouseEvent::Button::Left) {
        dragLast_ = across.Last();
        GoTo(across.PassAt(x));
      }
      return true;
    case MouseEvent::Kind::Move:
      if (!dragLast_) return false;
      GoTo(across.PassAt(x));
      return true;
    case MouseEvent::Kind::Release:
      // Another button's release ends what that button began, on the playfield.
      if (!dragLast_ || event.Which != MouseEvent::Button::Left) return false;
      dragLast_.reset();
      if (!over) pointedX_.reset();
      Show();  // the timeline reaches as far as the run now does
      return true;
    case MouseEvent::Kind::Wheel:
      if (!over) return false;
      GoTo(session_.PassShown() + event.Notches);
      return true;
    case MouseEvent::Kind::Leave:
      break;
  }
  return false;
}

int64_t LiveView::TimelineLast() const {
  if (dragLast_) return *dragLast_;
  int64_t last = std::max(session_.Furthest(), session_.PassShown()) + ahead_;
  if (marks_ && marks_->FaultPass()) last = std::min(last, *marks_->FaultPass());
  return last;
}

bool LiveView::TimelineShown() const {
  return marks_ && (state_.StatusShown || state_.OverlayShown);
}

bool LiveView::Numbered() const {
  return screen_.Layout().PassNumbers;
}

int64_t LiveView::PassAtTheTimeline(int32_t x) const {
  return LastToGoTo(TimelineScale(1, TimelineLast(), Numbered()).PassAt(x));
}

int64_t LiveView::LastToGoTo(int64_t pass) const {
  // The last pass before a fault is as far as the timeline goes: the fault's own is for Right.
  if (marks_ && marks_->FaultPass()) pass = std::min(pass, *marks_->FaultPass() - 1);
  return pass;
}

void LiveView::GoTo(int64_t pass) {
  pass = LastToGoTo(pass);
  if (pass == session_.PassShown()) return;
  state_.Notice.clear();
  session_.SeekTo(pass);
}

void LiveView::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  if (skipping_) return;
  state_.LastFall = fall;
  Narrator::Fell(enemy, fall);
}

void LiveView::EntersCell(const clsEnemy& enemy, const Coord& cell) {
  if (skipping_) return;
  Narrator::EntersCell(enemy, cell);
}

void LiveView::IfDecided(const clsEnemy& enemy, const ScriptCheck& check) {
  if (skipping_) return;
  state_.LastCheck = check;
  state_.LastEntry = check.Entry;
  Narrator::IfDecided(enemy, check);
}

void LiveView::Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) {
  if (skipping_) return;
  state_.LastEntry = entry;
  Narrator::Commanded(enemy, entry, command);
}

void LiveView::Said(Event event, const std::string& sentence) {
  if (event == Event::Check || event == Event::Command) {
    state_.LastDecision = "pass " + std::to_string(passUnderWay_) + ": " + sentence;
  }
  if (!panel_) return;
  state_.Log.push_back(LogLine{passUnderWay_, sentence});
  if (state_.Log.size() > LiveState::kLogLength) state_.Log.pop_front();
}

void LiveView::ShowSoon() {
  // A running window shows a new start with its next pass, so a value turned 60 times a second
  // is not painted 60 times; a held one, or one showing no level yet, shows it now.
  const bool goesOn = !session_.Paused() && !session_.Halted();
  if (goesOn && levelShown_ && Clock::now() - lastShown_ < kShowEvery) return;
  Show();
}

void LiveView::ShowInSleep() {
  if (!showsInSleep_) return Show();
  lastShown_ = Clock::now();
  showDue_ = true;
}

void LiveView::Show() {
  lastShown_ = Clock::now();
  showDue_ = false;
  levelShown_ = enemy_ != nullptr && level_ && levelCurrent_;
  state_.Paused = session_.Paused();
  state_.Speed = session_.Speed().Words();
  state_.Map = &session_.Map();
  // The forecast kept through a seek is of the pass before it until the seek lands: not shown.
  const bool foreseen = !forecastBehind_;
  state_.Forecast =
      foreseen && (state_.OverlayShown || state_.GhostsShown) ? &forecast_.State() : nullptr;
  state_.Timeline = TimelineView{};
  if (TimelineShown()) {
    state_.Timeline = TimelineView{TimelineLast(), state_.HasPass ? state_.Pass : 0,
                                   session_.Furthest(), &*marks_, Numbered()};
    if (pointedX_) state_.Timeline.Pointed = PassAtTheTimeline(*pointedX_);
  }
  if (Forecasting() && foreseen) forecast_.Say(state_.Pass, session_.Speed().MillisecondsPerPass());
  if (panel_) {
    panel_->Show(PanelRows(state_, level_, levelCurrent_,
                           foreseen ? forecast_.State().Words : std::string()),
                 level_ ? level_->EnemyLabel : std::string());
  }
  // A window that shows nothing over its playfield costs nothing beyond the playfield.
  const bool anything = state_.OverlayShown || state_.StatusShown || state_.HelpShown ||
                        state_.Fault || !state_.Notice.empty() || state_.GhostsShown ||
                        state_.Dragged || !state_.BreakCells.empty() || StartShown(state_);
  const bool shown = anything && painter_.Paint(layer_, state_);
  if (shown) {
    screen_.ShowLayer(&layer_);
  } else if (layerShown_) {
    screen_.ShowLayer(nullptr);
  }
  layerShown_ = shown;
}

void LiveView::StartedUp(const StartUpReport& start) {
  // A level that did not read leaves the panel with the last that did, as not the files now;
  // its fault follows.
  levelCurrent_ = start.Enemy != nullptr;
  if (!start.Enemy) return;
  level_ = start.Read;
  const clsEnemy& enemy = *start.Enemy;
  enemy_ = &enemy;
  // Before the first pass the playfield shows the blocks alone: the enemy stands on its start
  // only in the layer, in the frame its first pass begins from.
  if (state_.Pass == 0) {
    startBox_ = start.Box;
    startCell_ = enemy.Cell;
    state_.Start = startBox_;
  }
  if (std::exchange(marksDue_, false)) {
    // One walk of the whole future gives the timeline its marks and the panel its warnings.
    const ExactForecast future(enemy, session_.Map(), 0);
    marks_.emplace(enemy, future);
    state_.FutureWarnings = panel_ ? FutureWarnings(future, *level_) : std::vector<Warning>();
  }
  if (LandsFurther()) return;
  // A new start-up forgot the forecast; a go back keeps what it holds of this pass's future.
  forecastBehind_ = false;
  if (Forecasting()) {
    forecast_.StandsAt(enemy, session_.Map(), state_.Pass);
    Foresee();
  }
  ShowSoon();
}

void LiveView::ForecastPasses(int64_t passes) {
  forecast_ = LiveForecast(passes);
  forecast_.SpaceGhosts(state_.GhostSpacing);
  ahead_ = passes;
}

void LiveView::GhostSpacing(int64_t spacing) {
  state_.GhostSpacing = spacing;
  forecast_.SpaceGhosts(spacing);
}

void LiveView::ShowDraggedTo(const std::optional<Coord>& cell) {
  std::optional<EnemyBox> dragged;
  if (cell && startBox_) {
    dragged = *startBox_;
    dragged->X += kCellSize * (cell->X - startCell_.X);
    dragged->Y += kCellSize * (cell->Y - startCell_.Y);
  }
  if (dragged == state_.Dragged) return;
  state_.Dragged = dragged;
  Show();
}

void LiveView::ForecastAgain() {
  if (!enemy_ || !Forecasting()) return;
  // During a seek the forecast is of the pass it lands on, made there afresh: nothing it holds
  // now stays true.
  if (forecastBehind_) return forecast_.Forget();
  forecast_.StartFrom(*enemy_, session_.Map(), state_.Pass);
  Foresee();
}

void LiveView::Foresee(bool inSleep) {
  // A pass's own share first: the pass a seek lands on is shown without waiting for the rest.
  const bool held = session_.Paused();
  const std::chrono::microseconds budget = !held || (showsInSleep_ && !inSleep) ? kBudgetOfAPass
                                           : showsInSleep_ ? kBudgetOfAHeldSleep
                                                           : kBudgetAtOnce;
  forecastDue_ = !forecast_.Work(budget) && held && showsInSleep_;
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
