// The window's forecast: the path it charts and how it keeps up with the run.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/forecast/LiveForecast.h"
#include "enemy/TileMap.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using Waypoint = ForecastPath::Waypoint;

std::string Chart(const std::deque<Waypoint>& path) {
  std::string chart;
  for (const Waypoint& point : path) {
    const char* kinds[] = {"turns", "falls", "lands", "on"};
    chart += std::to_string(point.Pass) + " " + kinds[static_cast<int>(point.What)] + " " +
             std::to_string(point.X) + "," + std::to_string(point.Y) + "\n";
  }
  return chart;
}

std::string Chart(const ForecastPath& ahead) {
  return Chart(ahead.Path);
}

Level RoomLevel() {
  const std::string room = VANTLE_SOURCE_DIR "/levels/room/";
  Level level = ReadLevel(
      LevelFiles{"map.txt", Slurp(room + "map.txt"), "plonket.xml", Slurp(room + "plonket.xml")});
  return level;
}

// The sample room's first 400 passes, as --explain tells them: it falls off the ledge at pass
// 100, lands in front of the right wall at pass 198 and turns there, and turns at the left
// wall at pass 397. As the run goes on, the path before it goes and the forecast goes on.
TEST(LiveForecast, ChartsTurnsFallsAndLandingsAndKeepsUpWithTheRun) {
  const Level level = RoomLevel();
  LiveForecast ahead(400);
  ahead.StartFrom(level.Enemy, level.Map, 0);
  EXPECT_TRUE(ahead.Work(std::chrono::seconds(1)));
  EXPECT_EQ(Chart(ahead.State()),
            "0 on 80,147\n100 falls 177,147\n198 lands 272,243\n198 turns 272,243\n"
            "397 turns 80,243\n400 on 82,243\n");
  EXPECT_EQ(ahead.State().Stop.has_value(), false);
  ahead.Say(0, 10);
  EXPECT_EQ(ahead.State().Words, "never stops: repeats every 398 passes");
  // The round it repeats for ever, once, from the landing to the same place again.
  EXPECT_EQ(Chart(ahead.State().Round),
            "198 on 272,243\n397 turns 80,243\n596 turns 272,243\n596 on 272,243\n");

  ahead.Passed(150);
  EXPECT_TRUE(ahead.Work(std::chrono::seconds(1)));
  EXPECT_EQ(Chart(ahead.State()),
            "100 falls 177,147\n198 lands 272,243\n198 turns 272,243\n397 turns 80,243\n"
            "550 on 228,243\n");
}

// At the pass that brings the enemy to a fall, a landing or a turn, the path starts at that
// waypoint, where the enemy now is; the pass before, it still starts at the one before.
TEST(LiveForecast, ThePathStartsWhereTheEnemyIs) {
  const Level level = RoomLevel();
  LiveForecast ahead(400);
  ahead.StartFrom(level.Enemy, level.Map, 0);
  ASSERT_TRUE(ahead.Work(std::chrono::seconds(1)));
  struct Case {
    int64_t Pass;
    const char* First;
  };
  const Case cases[] = {
      {99, "0 on 80,147"},        {100, "100 falls 177,147"}, {197, "100 falls 177,147"},
      {198, "198 turns 272,243"},  // it lands and turns in the same pass
      {396, "198 turns 272,243"}, {397, "397 turns 80,243"},
  };
  for (const Case& c : cases) {
    ahead.Passed(c.Pass);
    ASSERT_TRUE(ahead.Work(std::chrono::seconds(1)));
    const std::string chart = Chart(ahead.State());
    EXPECT_EQ(chart.substr(0, chart.find('\n')), c.First) << "after pass " << c.Pass;
  }
}

// A forecast that meets a fault marks where the run stops and says when, at the pace given.
TEST(LiveForecast, TellsWhereAndWhenTheRunWillStop) {
  const char* const map =
      "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
      "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n";
  const char* const plonket =
      "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>"
      "<animation frames=\"3\" delay=\"5\"/><nextBlock>"
      "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\"><turnAround/></if>"
      "</nextBlock></plonket>";
  Level level = ReadLevel(LevelFiles{"map.txt", map, "plonket.xml", plonket});
  LiveForecast ahead;
  ahead.StartFrom(level.Enemy, level.Map, 0);
  EXPECT_TRUE(ahead.Work(std::chrono::seconds(1)));
  ASSERT_TRUE(ahead.State().Stop.has_value());
  EXPECT_EQ(ahead.State().Stop->Pass, 198);
  EXPECT_EQ(ahead.State().Stop->X, ahead.State().Path.back().X);
  ahead.Say(48, 10);
  EXPECT_EQ(ahead.State().Words,
            "stops at pass 198 (in 1.5 s): script entry 2 \"turnAround\": no such command: the "
            "commands are \"setDirection\" and \"EndIf\" (enemy at column 9, row 5)");
  ahead.Forget();
  ahead.Say(48, 10);
  EXPECT_EQ(ahead.State().Words, "");
  EXPECT_TRUE(ahead.State().Path.empty());
}

// A stop far beyond the passes charted is named all the same, with how long it is away; a run
// that stops has no round.
TEST(LiveForecast, NamesAStopBeyondThePassesCharted) {
  const std::string faraway = VANTLE_SOURCE_DIR "/examples/faraway/";
  const Level level = ReadLevel(LevelFiles{"map.txt", Slurp(faraway + "map.txt"), "plonket.xml",
                                           Slurp(faraway + "plonket.xml")});
  LiveForecast ahead;
  ahead.StartFrom(level.Enemy, level.Map, 0);
  EXPECT_TRUE(ahead.Work(std::chrono::seconds(1)));
  EXPECT_FALSE(ahead.State().Stop.has_value());
  EXPECT_TRUE(ahead.State().Round.empty());
  ahead.Say(1000, 10);
  EXPECT_EQ(ahead.State().Words, "stops at pass 32537631 (in 3 days 18 hours)");
  ahead.Say(32537631 - 2000, 10);
  EXPECT_EQ(ahead.State().Words, "stops at pass 32537631 (in 20.0 s)");
}

// Everything the forecast shows, to compare two of them.
std::string Shown(LiveForecast& ahead, int64_t now) {
  const ForecastPath& state = ahead.State();
  std::string shown = "path\n" + Chart(state) + "round\n" + Chart(state.Round) + "ghosts\n";
  for (const EnemyBox& ghost : state.Ghosts) {
    shown += std::to_string(ghost.Pass) + " " + std::to_string(ghost.X) + "," +
             std::to_string(ghost.Y) + " " + std::to_string(ghost.Column) + "\n";
  }
  const auto mark = [](const char* name, const std::optional<Waypoint>& point) {
    return std::string(name) +
           (point ? " " + std::to_string(point->Pass) + " " + std::to_string(point->X) + "," +
                        std::to_string(point->Y)
                  : std::string(" none")) +
           "\n";
  };
  ahead.Say(now, 10);
  return shown + mark("stop", state.Stop) + mark("out of sight", state.OutOfSight) + state.Words;
}

// A seek lands on another pass of the same run (a go back, or a skip ahead): the forecast kept
// from an earlier pass of it and gone on from there shows exactly what one made afresh at that
// pass shows, whether the pass lies ahead of its start, behind it, beyond the passes it charted,
// or behind a pass it landed on before; in a run that repeats for ever, one that stops with a
// fault, and one that walks out of sight.
TEST(LiveForecast, StandingAtAnotherPassOfTheRunShowsWhatAForecastMadeThereShows) {
  const std::string examples = VANTLE_SOURCE_DIR "/examples/";
  const char* const stops =
      "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>"
      "<animation frames=\"3\" delay=\"5\"/><nextBlock>"
      "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\"><turnAround/></if>"
      "</nextBlock></plonket>";
  const char* const stopsMap =
      "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
      "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n";
  struct Case {
    const char* Name;
    std::function<Level()> Read;
    int64_t Start;
    std::vector<int64_t> Landings;
  };
  const auto room = [] { return RoomLevel(); };
  const auto beyond = [&] {
    return ReadLevel(LevelFiles{"map.txt", Slurp(examples + "beyond/map.txt"), "plonket.xml",
                                Slurp(examples + "beyond/plonket.xml")});
  };
  const auto stopping = [&] {
    return ReadLevel(LevelFiles{"map.txt", stopsMap, "plonket.xml", stops});
  };
  const Case cases[] = {
      {"ahead", room, 0, {150}},
      {"on a turn", room, 0, {198}},
      {"beyond the passes charted", room, 0, {700}},
      {"behind its start", room, 300, {100}},
      {"behind an earlier landing", room, 0, {250, 120}},
      {"ahead, then on", room, 40, {90, 390}},
      {"before a fault", stopping, 0, {120}},
      {"before walking out of sight", beyond, 0, {60}},
      {"after walking out of sight", beyond, 0, {130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Level level = c.Read();
    // The enemy as the run has it after a pass.
    const auto at = [&](int64_t pass) {
      clsEnemy enemy = level.Enemy;
      for (int64_t done = 0; done < pass; ++done) EnemyPass(enemy, level.Map);
      return enemy;
    };
    LiveForecast kept(400);
    kept.SpaceGhosts(10);
    kept.StartFrom(at(c.Start), level.Map, c.Start);
    ASSERT_TRUE(kept.Work(std::chrono::seconds(1)));
    for (const int64_t pass : c.Landings) {
      kept.StandsAt(at(pass), level.Map, pass);
      ASSERT_TRUE(kept.Work(std::chrono::seconds(1)));
    }
    const int64_t landed = c.Landings.back();
    LiveForecast afresh(400);
    afresh.SpaceGhosts(10);
    afresh.StartFrom(at(landed), level.Map, landed);
    ASSERT_TRUE(afresh.Work(std::chrono::seconds(1)));
    EXPECT_EQ(Shown(kept, landed), Shown(afresh, landed));
  }
}

}  // namespace
