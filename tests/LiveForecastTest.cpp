// The window's forecast: the path it charts and how it keeps up with the run.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include "app/forecast/LiveForecast.h"
#include "playfield/Level.h"
#include "playfield/Module1.h"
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
  Map = level.Map;
  return level;
}

// The sample room's first 400 passes, as --explain tells them: it falls off the ledge at pass
// 100, lands in front of the right wall at pass 198 and turns there, and turns at the left
// wall at pass 397. As the run goes on, the path before it goes and the forecast goes on.
TEST(LiveForecast, ChartsTurnsFallsAndLandingsAndKeepsUpWithTheRun) {
  const Level level = RoomLevel();
  LiveForecast ahead(400);
  ahead.StartFrom(level.Enemy, 0);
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
  ahead.StartFrom(level.Enemy, 0);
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
  Map = level.Map;
  LiveForecast ahead;
  ahead.StartFrom(level.Enemy, 0);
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
  Map = level.Map;
  LiveForecast ahead;
  ahead.StartFrom(level.Enemy, 0);
  EXPECT_TRUE(ahead.Work(std::chrono::seconds(1)));
  EXPECT_FALSE(ahead.State().Stop.has_value());
  EXPECT_TRUE(ahead.State().Round.empty());
  ahead.Say(1000, 10);
  EXPECT_EQ(ahead.State().Words, "stops at pass 32537631 (in 3 days 18 hours)");
  ahead.Say(32537631 - 2000, 10);
  EXPECT_EQ(ahead.State().Words, "stops at pass 32537631 (in 20.0 s)");
}

}  // namespace
