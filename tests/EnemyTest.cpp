#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"
#include "tests/TestFiles.h"

namespace {

std::string Show(const Coord& c) {
  return "(" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")";
}

std::string State(const Coord& offset, const Coord& cell, const Coord& direction,
                  const Coord& coords) {
  return "Offset " + Show(offset) + ", Cell " + Show(cell) + ", Direction " + Show(direction) +
         ", GetCoords " + Show(coords);
}

// The enemy after each call of FrameInc from first to last: Offset and the GetCoords
// position start at the given values and move on by step with every further call of the
// span; Cell and Direction stay as given.
struct Span {
  int first, last;
  Coord offset, cell, direction, coords;
  Coord step{};
};

ScriptEntry Entry(std::string name, std::vector<ParamValue> params) {
  ScriptEntry entry{std::move(name), ParamList(static_cast<int32_t>(params.size()))};
  for (size_t i = 0; i < params.size(); ++i)
    (*entry.Params)[static_cast<int32_t>(i + 1)] = params[i];
  return entry;
}

// The everyday script: turn around in front of a block.
std::vector<ScriptEntry> UsualScript() {
  return {ScriptEntry{},
          Entry("if", {std::string("nextBlock"), std::string("NotEqual"), int32_t{0}}),
          Entry("setDirection", {std::string("Reverse"), std::string("0")}),
          ScriptEntry{"EndIf", std::nullopt}};
}

class EnemyTest : public ::testing::Test {
 protected:
  void Blocks(std::initializer_list<int32_t> indices) {
    for (int32_t index : indices) Map.Set(index, 1);
  }

  void Place(Coord cell, Coord offset, Coord direction) {
    enemy.Cell = cell;
    enemy.Offset = offset;
    enemy.Direction = direction;
  }

  // Calls FrameInc and GetCoords as a pass does, and checks the state after every call.
  void ExpectWalk(const std::vector<Span>& spans) {
    int call = 1;
    for (const Span& span : spans) {
      ASSERT_EQ(span.first, call) << "the spans of a walk follow each other";
      for (; call <= span.last; ++call) {
        const int32_t n = call - span.first;
        const Coord offset{span.offset.X + n * span.step.X, span.offset.Y + n * span.step.Y};
        const Coord coords{span.coords.X + n * span.step.X, span.coords.Y + n * span.step.Y};
        enemy.FrameInc(Map);
        Coord actual;
        enemy.GetCoords(actual.X, actual.Y);
        ASSERT_EQ(State(enemy.Offset, enemy.Cell, enemy.Direction, actual),
                  State(offset, span.cell, span.direction, coords))
            << "after call " << call;
      }
    }
  }

  TileMap Map;  // the map the enemy walks on
  clsEnemy enemy;
};

TEST_F(EnemyTest, FallsFromRestAndLands) {
  // Nothing under column 3 in rows 3 and 4, a block in row 5; a direction that was not
  // recognised leaves the enemy standing still, yet it falls. Gravity changes nothing.
  for (bool gravity : {false, true}) {
    SCOPED_TRACE(gravity ? "Gravity true" : "Gravity false");
    Map.Clear();
    Blocks({43});
    enemy = clsEnemy{};
    enemy.Gravity = gravity;
    Place({3, 2}, {0, 0}, {0, 0});
    ExpectWalk({
        {1, 1, {0, 0}, {3, 2}, {0, 1}, {96, 64}},
        {2, 2, {0, 1}, {3, 2}, {0, 1}, {96, 65}},
        {3, 33, {0, 2}, {3, 2}, {0, 1}, {96, 66}, {0, 1}},
        {34, 34, {0, 0}, {3, 3}, {0, 1}, {96, 96}},
        {35, 35, {0, 1}, {3, 3}, {0, 1}, {96, 97}},
        {36, 65, {0, 2}, {3, 3}, {0, 1}, {96, 98}, {0, 1}},
        {66, 66, {0, 32}, {3, 3}, {0, 0}, {96, 128}},
        {67, 100, {0, 32}, {3, 3}, {0, 0}, {96, 128}},
    });
  }
}

TEST_F(EnemyTest, CrossesACellIn33Calls) {
  Blocks({23, 24});  // row 3 under columns 3 and 4: no fall begins
  Place({3, 2}, {31, 0}, {1, 0});
  ExpectWalk({
      {1, 1, {32, 0}, {3, 2}, {1, 0}, {128, 64}},
      {2, 2, {0, 0}, {4, 2}, {1, 0}, {128, 64}},
      {3, 34, {1, 0}, {4, 2}, {1, 0}, {129, 64}, {1, 0}},
      {35, 35, {0, 0}, {5, 2}, {1, 0}, {160, 64}},
  });

  Place({4, 2}, {1, 0}, {-1, 0});
  ExpectWalk({
      {1, 1, {0, 0}, {4, 2}, {-1, 0}, {128, 64}},
      {2, 2, {32, 0}, {3, 2}, {-1, 0}, {128, 64}},
      {3, 3, {31, 0}, {3, 2}, {-1, 0}, {127, 64}},
  });
}

TEST_F(EnemyTest, WalksOffALedgeLandsAndWalksAcrossAGap) {
  Blocks({21, 22, 41, 42, 43, 44, 45, 47, 48, 49, 50});  // row 5 has a gap in column 6
  Place({2, 2}, {0, 0}, {1, 0});
  ExpectWalk({
      {1, 32, {1, 0}, {2, 2}, {1, 0}, {65, 64}, {1, 0}},
      {33, 33, {0, 0}, {3, 2}, {1, 0}, {96, 64}},  // the falling rule still looked at column 2
      {34, 34, {1, 0}, {3, 2}, {1, 1}, {97, 64}},
      {35, 65, {2, 1}, {3, 2}, {1, 1}, {98, 65}, {1, 1}},
      {66, 66, {0, 32}, {4, 2}, {1, 1}, {128, 96}},
      {67, 67, {1, 0}, {4, 3}, {1, 1}, {129, 96}},
      {68, 98, {2, 1}, {4, 3}, {1, 1}, {130, 97}, {1, 1}},
      {99, 99, {0, 32}, {5, 3}, {1, 0}, {160, 128}},  // landed on row 5, still in column 4
      {100, 131, {1, 32}, {5, 3}, {1, 0}, {161, 128}, {1, 0}},
      {132, 132, {0, 32}, {6, 3}, {1, 0}, {192, 128}},
      {133, 164, {1, 32}, {6, 3}, {1, 0}, {193, 128}, {1, 0}},  // over the gap
      {165, 165, {0, 32}, {7, 3}, {1, 0}, {224, 128}},
  });
}

TEST_F(EnemyTest, WalkingLeftOffAFloorFallsFromOffset30) {
  Blocks({25});
  Place({5, 2}, {1, 0}, {-1, 0});
  ExpectWalk({
      {1, 1, {0, 0}, {5, 2}, {-1, 0}, {160, 64}},
      {2, 2, {32, 0}, {4, 2}, {-1, 0}, {160, 64}},
      {3, 3, {31, 0}, {4, 2}, {-1, 1}, {159, 64}},
      {4, 4, {30, 1}, {4, 2}, {-1, 1}, {158, 65}},
  });
}

TEST_F(EnemyTest, TheTracedPassTurnsInFrontOfABlockAndCrossesBack) {
  Blocks({21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 15});  // the floor, and a block at (5, 2)
  enemy.Script = UsualScript();
  Place({3, 2}, {32, 0}, {1, 0});
  ExpectWalk({
      {1, 1, {0, 0}, {4, 2}, {-1, 0}, {128, 64}},
      {2, 2, {32, 0}, {3, 2}, {-1, 0}, {128, 64}},  // back again; ahead (2, 2) is empty
      {3, 3, {31, 0}, {3, 2}, {-1, 0}, {127, 64}},
  });
}

TEST_F(EnemyTest, ADiagonalStepRunsTheScriptForTheColumnThenForTheRow) {
  // From Offset (32, 32) walking right and falling, one call crosses into (4, 2) and then
  // into (4, 3). The usual script shows which cells the two runs looked at.
  const struct {
    const char* what;
    std::initializer_list<int32_t> blocks;
    int32_t directionX;
  } cases[] = {
      {"nothing ahead of either run", {}, 1},
      {"first run, column 4 of row 2, sees (5, 2); the second, facing left, (3, 3)", {15}, -1},
      {"both runs turn", {15, 23}, 1},
      {"only the second run, in row 3, sees (5, 3)", {25}, -1},
      {"a row-first order would see (4, 3)", {24}, 1},
      {"a run in the old cell would see (4, 2)", {14}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map.Clear();
    Blocks(c.blocks);
    enemy.Script = UsualScript();
    Place({3, 2}, {32, 32}, {1, 1});
    enemy.FrameInc(Map);
    EXPECT_EQ(Show(enemy.Cell), Show({4, 3}));
    EXPECT_EQ(Show(enemy.Offset), Show({0, 0}));
    EXPECT_EQ(Show(enemy.Direction), Show({c.directionX, 1}));
  }
}

TEST_F(EnemyTest, PastColumn10TheLookupsReadTheNextRow) {
  // In column 11 of row 2 the cell below is index 31, column 1 of row 4.
  for (const bool block : {true, false}) {
    SCOPED_TRACE(block ? "index 31 holds a block" : "index 31 is empty");
    Map.Clear();
    Blocks({30});
    if (block) Blocks({31});
    Place({10, 2}, {32, 0}, {1, 0});
    enemy.FrameInc(Map);
    enemy.FrameInc(Map);
    EXPECT_EQ(Show(enemy.Cell), Show({11, 2}));
    EXPECT_EQ(Show(enemy.Direction), Show({1, block ? 0 : 1}));
  }
}

TEST_F(EnemyTest, FallingBelowTheGridIsAFault) {
  Place({3, 8}, {0, 0}, {0, 0});
  for (int call = 1; call <= 34; ++call) {
    ASSERT_EQ(FaultOf([&] { enemy.FrameInc(Map); }), "no fault") << "call " << call;
  }
  EXPECT_EQ(Show(enemy.Cell), Show({3, 9}));
  EXPECT_EQ(FaultOf([&] { enemy.FrameInc(Map); }),
            "the falling rule looks at column 3, row 11, below the map (map index 103)");
}

TEST_F(EnemyTest, GetCoordsCountsCellsFromOneAndFaultsOnOverflow) {
  const struct {
    Coord cell, offset;
    std::string coords;  // or the start of the fault's message
  } cases[] = {
      {{1, 1}, {0, 0}, "(32, 32)"},
      {{4, 2}, {32, 17}, "(160, 81)"},
      {{67108863, 1}, {31, 0}, "(2147483647, 32)"},
      {{67108863, 1}, {32, 0}, "32-bit overflow"},
      {{67108864, 1}, {0, 0}, "32-bit overflow"},
      {{1, -67108864}, {0, 0}, "(32, -2147483648)"},
      {{1, -67108865}, {0, 0}, "32-bit overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Cell " + Show(c.cell) + ", Offset " + Show(c.offset));
    Place(c.cell, c.offset, {0, 0});
    Coord coords;
    const std::string fault = FaultOf([&] { enemy.GetCoords(coords.X, coords.Y); });
    EXPECT_EQ(fault == "no fault" ? Show(coords) : fault.substr(0, c.coords.size()), c.coords);
  }
}

TEST_F(EnemyTest, GetFrameCyclesThroughAllFramesButTheLast) {
  const struct {
    int16_t count, delay;
    std::vector<int16_t> frames;
  } cases[] = {
      {3, 5, {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
      {4, 1, {1, 2, 0, 1, 2, 0}},
      {5, 2, {0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}},
      {3, 1, {1, 0, 1, 0}},
      {3, 0, {1, 0, 1, 0, 1, 0}},
      {3, -4, {1, 0, 1, 0}},
      {2, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 1, {0, 0, 0, 0}},
      {1, 0, {0, 0, 0}},
      {0, 3, {0, 0, 0, 0, 0, 0, 0}},
      {-7, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("FrameCount " + std::to_string(c.count) + ", FrameDelay " +
                 std::to_string(c.delay));
    clsEnemy fresh;
    fresh.FrameCount = c.count;
    fresh.FrameDelay = c.delay;
    std::vector<int16_t> frames;
    for (size_t call = 0; call < c.frames.size(); ++call) frames.push_back(fresh.GetFrame());
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(EnemyTest, GetFrameFaultsOn16BitOverflow) {
  const struct {
    const char* what;
    int16_t count, delay, current, tick;
  } cases[] = {
      {"the tick passes 32767", 3, 32767, 0, 32767},
      {"the frame passes 32767", 3, 0, 32767, 0},
      {"FrameCount - 1 goes below -32768", -32768, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clsEnemy fresh;
    fresh.FrameCount = c.count;
    fresh.FrameDelay = c.delay;
    fresh.CurrentFrame = c.current;
    fresh.FrameTick = c.tick;
    EXPECT_EQ(FaultOf([&] { fresh.GetFrame(); }).substr(0, 15), "16-bit overflow");
  }
}

}  // namespace
