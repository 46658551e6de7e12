#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"

// The block-event script runs at every cell crossing of FrameInc, so these tests build a
// Script list and a map, put the enemy one step short of a cell and take that step.

namespace {

ScriptEntry Entry(std::string name, std::vector<ParamValue> params) {
  ScriptEntry entry{std::move(name), ParamList(static_cast<int32_t>(params.size()))};
  for (size_t i = 0; i < params.size(); ++i)
    (*entry.Params)[static_cast<int32_t>(i + 1)] = params[i];
  return entry;
}

ScriptEntry If(std::string item, std::string operand, int32_t value, std::string name = "if") {
  return Entry(std::move(name), {std::move(item), std::move(operand), value});
}

ScriptEntry SetDirection(std::string xValue, std::string yValue = "0",
                         std::string name = "setDirection") {
  return Entry(std::move(name), {std::move(xValue), std::move(yValue)});
}

// An entry without a parameter list, as every entry but "if" and "setDirection" gets.
ScriptEntry Bare(std::string name) {
  return ScriptEntry{std::move(name), std::nullopt};
}

ScriptEntry EndIf() {
  return Bare("EndIf");
}

// The everyday script: turn around in front of a block.
std::vector<ScriptEntry> Usual() {
  return {If("nextBlock", "NotEqual", 0), SetDirection("Reverse"), EndIf()};
}

// Two if entries, each turning the enemy round.
std::vector<ScriptEntry> TwoIfs() {
  return {If("nextBlock", "NotEqual", 0), SetDirection("Reverse"), EndIf(),
          If("nextBlock", "NotEqual", 5), SetDirection("Reverse"), EndIf()};
}

using Cells = std::vector<std::pair<int32_t, int16_t>>;  // Map index and value

Cells EveryCellABlock() {
  Cells cells;
  for (int32_t index = 1; index <= TileMap::kLast; ++index) cells.push_back({index, 1});
  return cells;
}

struct Case {
  const char* what;
  std::vector<ScriptEntry> script;  // entries 1 to N
  Cells cells;                      // the rest of the map is empty
  std::string outcome;              // "Direction.X n" after the run, or the fault's message
  Coord cell{4, 2};                 // the cell the enemy steps into
  int32_t directionX = 1;           // walking right, left, or (0) falling into it from above
};

// Puts the enemy one step short of c.cell, walking by c.directionX, and takes that step, so
// that the crossing runs the script once.
std::string Outcome(const Case& c) {
  TileMap Map;
  for (const auto& [index, value] : c.cells) Map.Set(index, value);
  clsEnemy enemy;
  enemy.Script = c.script;
  enemy.Script.insert(enemy.Script.begin(), ScriptEntry{});
  if (c.directionX == 0) {
    enemy.Cell = {c.cell.X, c.cell.Y - 1};
    enemy.Offset = {0, 32};
    enemy.Direction = {0, 1};
  } else {
    enemy.Cell = {c.cell.X - c.directionX, c.cell.Y};
    enemy.Offset = {c.directionX > 0 ? 32 : 0, 0};
    enemy.Direction = {c.directionX, 0};
  }
  try {
    enemy.FrameInc(Map);
  } catch (const Fault& fault) {
    return fault.what();
  }
  if (!(enemy.Cell == c.cell)) return "the step did not reach the cell";
  return "Direction.X " + std::to_string(enemy.Direction.X);
}

class ScriptTest : public ::testing::Test {
 protected:
  static void ExpectOutcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Outcome(c), c.outcome) << c.what;
  }
};

// Entering (4, 2) walking right, the cell ahead is (5, 2), index 15.
TEST_F(ScriptTest, TheCheckLooksAtTheCellAhead) {
  ExpectOutcomes({
      {"block ahead: turns at once", Usual(), {{15, 1}}, "Direction.X -1"},
      {"nothing ahead: walks on", Usual(), {}, "Direction.X 1"},
      {"a negative value is a block", Usual(), {{15, -1}}, "Direction.X -1"},
      {"a block behind is not looked at", Usual(), {{13, 1}}, "Direction.X 1"},
      {"walking left, block ahead at (3, 2)", Usual(), {{13, 1}}, "Direction.X 1", {4, 2}, -1},
      {"walking left, nothing ahead", Usual(), {{15, 1}}, "Direction.X -1", {4, 2}, -1},
      {"Value equal to the cell ahead runs nothing",
       {If("nextBlock", "NotEqual", 7), SetDirection("Reverse"), EndIf()},
       {{15, 7}},
       "Direction.X 1"},
      {"Value 7 and an empty cell ahead differ",
       {If("nextBlock", "NotEqual", 7), SetDirection("Reverse"), EndIf()},
       {},
       "Direction.X -1"},
      {"Value is not narrowed to 16 bits: 65543 is not 7",
       {If("nextBlock", "NotEqual", 65543), SetDirection("Reverse"), EndIf()},
       {{15, 7}},
       "Direction.X -1"},
      {"YValue has no effect",
       {If("nextBlock", "NotEqual", 0), SetDirection("Reverse", "Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X -1"},
  });
}

TEST_F(ScriptTest, TheConditionFlagAndCellIndexLastTheWholeRun) {
  ExpectOutcomes({
      // The first turn makes the second check look at (3, 2), which equals 5, yet the flag
      // is already set, so the second block turns the enemy back.
      {"first check true: both blocks run", TwoIfs(), {{15, 1}, {13, 5}}, "Direction.X 1"},
      {"only the second check true: only the second block runs", TwoIfs(), {}, "Direction.X -1"},
      {"an Operand other than NotEqual never sets the flag",
       {If("nextBlock", "Equal", 0), SetDirection("Reverse"), EndIf()},
       {},
       "Direction.X 1"},
      {"an Operand other than NotEqual, block ahead",
       {If("nextBlock", "Equal", 0), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"its block still runs when an earlier check set the flag",
       {If("nextBlock", "NotEqual", 0), EndIf(), If("nextBlock", "Equal", 0),
        SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X -1"},
      {"an Item other than nextBlock keeps the cell of the check before",
       {If("nextBlock", "NotEqual", 1), EndIf(), If("other", "NotEqual", 0),
        SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X -1"},
      {"with no nextBlock check before, the cell is index 0, which holds 0",
       {If("other", "NotEqual", 0), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"index 0 is read: 0 is not 5",
       {If("other", "NotEqual", 5), SetDirection("Reverse"), EndIf()},
       {},
       "Direction.X -1"},
      {"an if without children dispatches only its EndIf",
       {If("nextBlock", "NotEqual", 0), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"the walk passes over entries outside a command block",
       {Bare("jump"), Bare("setDirection"), If("nextBlock", "NotEqual", 0), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
  });
}

TEST_F(ScriptTest, LetterCaseCountsExceptInTheEndCheckAndTheDispatch) {
  ExpectOutcomes({
      {"\"IF\" is no if entry",
       {If("nextBlock", "NotEqual", 0, "IF"), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"Item \"NEXTBLOCK\" leaves the cell index at 0",
       {If("NEXTBLOCK", "NotEqual", 0), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"Operand \"notequal\" reads no cell",
       {If("nextBlock", "notequal", 0), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"XValue \"reverse\" changes nothing",
       {If("nextBlock", "NotEqual", 0), SetDirection("reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"\"ENDIF\" ends the block after reaching FuncEndIf",
       {If("nextBlock", "NotEqual", 0), Bare("ENDIF"), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"\"endif\" ends the block after reaching FuncEndIf",
       {If("nextBlock", "NotEqual", 0), Bare("endif"), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "Direction.X 1"},
      {"\"SETDIRECTION\" reaches FuncSetDirection",
       {If("nextBlock", "NotEqual", 0), SetDirection("Reverse", "0", "SETDIRECTION"), EndIf()},
       {{15, 1}},
       "Direction.X -1"},
  });
}

TEST_F(ScriptTest, TheCellAheadRunsOnAcrossTheEdgesOfTheGrid) {
  // With Direction.X 0 only a block in the enemy's own cell, (4, 3), runs the command block,
  // which shows by the fault of its command without a handler.
  const std::vector<ScriptEntry> marker = {If("nextBlock", "NotEqual", 0), Bare("ran"), EndIf()};
  const std::string ran =
      "script entry 2 \"ran\": no such command: the commands are \"setDirection\" and \"EndIf\"";
  ExpectOutcomes({
      {"column 10 of row 4 walking right checks column 1 of row 5",
       Usual(),
       {{41, 1}},
       "Direction.X -1",
       {10, 4},
       1},
      {"column 10 of row 4 walking right does not check column 1 of row 4",
       Usual(),
       {{31, 1}},
       "Direction.X 1",
       {10, 4},
       1},
      {"column 1 of row 1 walking left checks index 0, which is empty",
       Usual(),
       EveryCellABlock(),
       "Direction.X -1",
       {1, 1},
       -1},
      {"Direction.X 0 checks the own cell", marker, {{24, 1}}, ran, {4, 3}, 0},
      {"Direction.X 0 does not check the neighbours",
       marker,
       {{23, 1}, {25, 1}},
       "Direction.X 0",
       {4, 3},
       0},
  });
}

TEST_F(ScriptTest, FaultsNameTheEntryAndItsIndex) {
  const std::string noCommand =
      ": no such command: the commands are \"setDirection\" and \"EndIf\"";
  ExpectOutcomes({
      {"text among an if's children",
       {If("nextBlock", "NotEqual", 0), Bare("#text"), SetDirection("Reverse"), EndIf()},
       {{15, 1}},
       "script entry 2 \"#text\"" + noCommand},
      {"a command without a handler",
       {If("nextBlock", "NotEqual", 0), SetDirection("Reverse"), Bare("jump"), EndIf()},
       {{15, 1}},
       "script entry 3 \"jump\"" + noCommand},
      {"\"SetDirection\" gets no parameters, and its handler needs the first",
       {If("nextBlock", "NotEqual", 0), Bare("SetDirection"), EndIf()},
       {{15, 1}},
       "script entry 2 \"SetDirection\": there is no parameter 1: the entry has none"},
      {"a nested if in a block that runs has no handler",
       {If("nextBlock", "NotEqual", 0), Bare("if"), EndIf()},
       {{15, 1}},
       "script entry 2 \"if\"" + noCommand},
      {"a nested if that the walk reaches has no Item",
       {If("nextBlock", "NotEqual", 0), Bare("if"), EndIf()},
       {},
       "script entry 2 \"if\": there is no parameter 1: the entry has none"},
      {"an enemy above the grid checks index -7",
       Usual(),
       {},
       "script entry 1 \"if\": the script looks at column 3, row 0, above the map (map index -7)",
       {4, 0},
       -1},
      // The check from column 10 of row 10 walking right would read index 101, but the
      // falling rule of the step into that cell already looks up index 109 and faults first:
      // the script never runs there.
      {"stepping into column 10 of row 10",
       Usual(),
       {},
       "the falling rule looks at column 9, row 11, below the map (map index 109)",
       {10, 10},
       1},
  });
}

}  // namespace
