// Seeks in the real window, with the run of the program in this test process on an Xvfb of its
// own: a seek keeps answering the window while it runs, however slow its passes, and the
// forecast of the pass it lands on is made whole in the looks at the window that follow, the
// same forecast as one made afresh there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/LiveForecast.h"
#include "app/record/FilmRecorder.h"
#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/ForwardingScreen.h"
#include "enemy/TileMap.h"
#include "platform/Screen.h"
#include "playfield/EnemyPass.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kRoom = VANTLE_SOURCE_DIR "/levels/room";

// The real window, with a look of the test's own after each of its looks at the window.
class WatchedScreen final : public ForwardingScreen {
 public:
  WatchedScreen() : ForwardingScreen(MakeWindowScreen(WindowOptions{1})) {}

  std::function<void(const UnloadHandler&)> AfterLook;

  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    ForwardingScreen::PumpEvents(picMain, onUnload);
    if (AfterLook) AfterLook(onUnload);
  }
};

// Does what a test asks at the run's start-up, and tells it of every pass shown.
class Starter final : public PassObserver {
 public:
  std::function<void()> OnStart;
  bool SeesEveryPass() const override { return true; }
  void StartedUp(const StartUpReport& start) override {
    if (start.Enemy && OnStart) std::exchange(OnStart, nullptr)();
  }
  void PassEnded(const PassReport&) override {}
};

class SeekWindowTest : public ::testing::Test {
 protected:
  SeekWindowTest() {
    setenv("DISPLAY", server_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }

  XServer server_;
  TempDir level_;
};

// Everything the forecast shows that a fresh one made at the same pass must show too.
std::string Shown(const ForecastPath& ahead) {
  std::string shown;
  for (const auto* path : {&ahead.Path, &ahead.Round}) {
    for (const ForecastPath::Waypoint& point : *path) {
      shown += std::to_string(point.Pass) + " " + std::to_string(point.X) + "," +
               std::to_string(point.Y) + " " + std::to_string(static_cast<int>(point.What)) + "\n";
    }
    shown += "--\n";
  }
  for (const EnemyBox& ghost : ahead.Ghosts) {
    shown += std::to_string(ghost.Pass) + " " + std::to_string(ghost.X) + "," +
             std::to_string(ghost.Y) + " " + std::to_string(ghost.Column) + "\n";
  }
  return shown;
}

// With the overlay and the ghosts on and a million passes forecast, each seek of a series (far
// ahead, back behind the forecast's start, ahead again within it) charts, once its forecast is
// whole, what a forecast made afresh at that pass charts. One that needs a new forecast shows
// the pass it lands on before that is whole, which it is after more looks at the window; one
// within the forecast kept needs only the few passes beyond it.
TEST_F(SeekWindowTest, TheForecastOfThePassLandedOnIsMadeWholeInTheLooksThatFollow) {
  constexpr int64_t kAhead = 1000000;
  const std::vector<int64_t> landings{300000, 100000, 110000};
  const std::vector<bool> afresh{true, true, false};
  const Level level = ReadLevel(kRoom);
  struct Landing {
    int64_t Pass = 0;
    int64_t Looks = 0;  // at the window, from the landing until the forecast was whole
    std::string Kept;
  };
  std::vector<Landing> landed;
  {
    WatchedScreen screen;
    Form1 form(screen, kRoom);
    Session session(form, std::nullopt, true);
    LiveView view(screen, session, kRoom, true);
    view.ForecastPasses(kAhead);
    view.GhostSpacing(100);
    view.TakeSprites(form.picPlonket);
    view.Pressed(KeyPress{Key::G});
    view.Pressed(KeyPress{Key::O});
    form.ObserveEnemy(&view);
    Starter starter;
    starter.OnStart = [&] { session.SeekTo(landings.front()); };
    int64_t looks = 0;
    screen.AfterLook = [&](const Screen::UnloadHandler& onUnload) {
      const int64_t target = landings[landed.size()];
      if (session.Seeking() || view.State().Pass != target) return;
      ++looks;
      const ForecastPath* ahead = view.State().Forecast;
      const bool whole = ahead && ahead->Path.back().Pass == target + kAhead;
      if (whole) {
        landed.push_back(Landing{target, looks, Shown(*ahead)});
        looks = 0;
      }
      if (landed.size() == landings.size() || looks > 2000) {
        int16_t cancel = 0;
        onUnload(cancel);
      } else if (whole) {
        session.SeekTo(landings[landed.size()]);
      }
    };
    session.Observe(view);
    session.Observe(starter);
    session.Run();
  }
  ASSERT_EQ(landed.size(), landings.size()) << "a forecast was never made whole";
  for (const Landing& landing : landed) {
    SCOPED_TRACE("landed on pass " + std::to_string(landing.Pass));
    if (afresh[static_cast<size_t>(&landing - landed.data())]) {
      EXPECT_GE(landing.Looks, 2) << "the window waited for the whole forecast";
    }
    clsEnemy enemy = level.Enemy;
    for (int64_t pass = 0; pass < landing.Pass; ++pass) EnemyPass(enemy, level.Map);
    LiveForecast made(kAhead);
    made.SpaceGhosts(100);
    made.StartFrom(enemy, level.Map, landing.Pass);
    ASSERT_TRUE(made.Work(std::chrono::seconds(60)));
    EXPECT_EQ(landing.Kept, Shown(made.State()));
  }
}

// A seek through passes that each add a frame to a film answers the window all along: it looks
// at the window again after a few milliseconds of work, not after so many passes. Counted
// against the length of the passes it runs unseen (those before the trail it shows), it looks
// at least once in every 40 ms, where the work between two looks is to stay under 16.
TEST_F(SeekWindowTest, ASeekThatFilmsEveryPassAnswersTheWindowAllAlong) {
  constexpr int64_t kLanding = 20000;
  constexpr int64_t kUnseen = kLanding - static_cast<int64_t>(LiveState::kTrailLength);
  int64_t looks = 0;
  Clock::time_point began;
  std::optional<Clock::time_point> ended;
  {
    WatchedScreen screen;
    Form1 form(screen, kRoom);
    Session session(form, std::nullopt, true);
    FilmRecorder film(level_.Path() / "film.gif", 1, 1,
                      PaletteOf(form.picMain, form.picBlock, form.picPlonket));
    LiveView view(screen, session, kRoom, true);
    form.ObserveEnemy(&view);
    Starter starter;
    starter.OnStart = [&] {
      session.SeekTo(kLanding);
      began = Clock::now();
    };
    screen.AfterLook = [&](const Screen::UnloadHandler& onUnload) {
      if (!session.Seeking() && session.PassesRun() == 0) return;  // not begun yet
      if (session.PassUnderWay() < kUnseen) {
        ++looks;
        return;
      }
      if (!ended) ended = Clock::now();
      if (session.Seeking()) return;
      int16_t cancel = 0;
      onUnload(cancel);
    };
    session.Observe(film);
    session.Observe(view);
    session.Observe(starter);
    session.Run();
  }
  ASSERT_TRUE(ended);
  const double seconds = std::chrono::duration<double>(*ended - began).count();
  EXPECT_GE(static_cast<double>(looks), seconds / 0.040)
      << looks << " looks at the window in " << kUnseen << " passes filmed unseen, in " << seconds
      << " s";
}

// While a seek runs, the window shows no forecast: the one it had is of the pass it left, and
// the one of the pass it lands on is not made yet. Shown again in the middle of the seek (H,
// twice) it has none; landed, the forecast starts where the seek landed.
TEST_F(SeekWindowTest, NoForecastIsShownWhileASeekRuns) {
  constexpr int64_t kHeldAt = 2, kLanding = 20000;
  int64_t looksInTheSeek = 0, forecastsShown = 0;
  std::optional<int64_t> landedFrom;
  {
    WatchedScreen screen;
    Form1 form(screen, kRoom);
    Session session(form, std::nullopt, true);
    // Each pass the seek runs adds a frame to a film: a seek long enough to look in.
    FilmRecorder film(level_.Path() / "film.gif", 1, 1,
                      PaletteOf(form.picMain, form.picBlock, form.picPlonket));
    LiveView view(screen, session, kRoom, true);
    view.Pressed(KeyPress{Key::G});
    form.ObserveEnemy(&view);
    Starter starter;
    starter.OnStart = [&] { session.SeekTo(kHeldAt); };
    bool sought = false;
    screen.AfterLook = [&](const Screen::UnloadHandler& onUnload) {
      const ForecastPath* ahead = view.State().Forecast;
      if (!sought) {
        const bool whole =
            ahead && ahead->Path.back().Pass == kHeldAt + LiveForecast::kDefaultPasses;
        if (session.Seeking() || session.PassShown() != kHeldAt || !whole) return;
        session.SeekTo(kLanding);
        sought = true;
        return;
      }
      if (session.Seeking()) {
        // Shown afresh at the first look and now and then after, in the passes skimmed and in
        // those of the trail before the landing.
        if (looksInTheSeek++ % 25 != 0) return;
        view.Pressed(KeyPress{Key::H});
        view.Pressed(KeyPress{Key::H});
        if (view.State().Forecast) ++forecastsShown;
        return;
      }
      if (session.PassShown() != kLanding || !ahead) return;
      landedFrom = ahead->Path.front().Pass;
      int16_t cancel = 0;
      onUnload(cancel);
    };
    session.Observe(film);
    session.Observe(view);
    session.Observe(starter);
    session.Run();
  }
  EXPECT_GT(looksInTheSeek, 0);
  EXPECT_EQ(forecastsShown, 0) << "of " << looksInTheSeek << " looks in the seek";
  EXPECT_EQ(landedFrom, kLanding);
}

}  // namespace
