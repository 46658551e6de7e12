#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "playfield/MapFile.h"
#include "tests/TestFiles.h"

namespace {

using Cells = std::array<int16_t, TileMap::kLast + 1>;

// Every cell of a map, index 0 first.
Cells AllCells(const TileMap& map) {
  Cells cells{};
  for (int32_t i = 0; i <= TileMap::kLast; ++i) cells[static_cast<size_t>(i)] = map(i);
  return cells;
}

// The table a file holding values should give: the k-th value at index k, the rest 0.
Cells Expected(const std::vector<int16_t>& values) {
  Cells cells{};
  // The shift by one leaves index 0 at 0: values {5, -1} give the cells 0, 5, -1 and then zeros.
  // values may hold at most kLast numbers, the last of which then lands in the last cell.
  for (size_t k = 0; k < values.size(); ++k) cells[k + 1] = values[k];
  return cells;
}

// A hundred different values, so that a number landing in the wrong cell shows; negative
// ones, -1, 7 and both ends of the 16-bit range among them.
std::vector<int16_t> Hundred() {
  std::vector<int16_t> values;
  // Runs from -336 at k = 1 upward in steps of 7, so short and long numbers with and without a
  // sign occur. The assignments below then replace what belongs at map indexes 1, 2, 3 and 100.
  for (int k = 1; k <= 100; ++k) values.push_back(static_cast<int16_t>(7 * k - 343));
  values[0] = -32768;
  values[1] = -1;
  values[2] = 7;
  values[99] = 32767;
  return values;
}

// Stops in the middle of row 2, so cells 16 to 100 have to stay 0 after the read.
std::vector<int16_t> Fifteen() {
  return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -14, 15};
}

// values written ten to a line, separated by comma, each line closed by lineEnd.
std::string TenToALine(const std::vector<int16_t>& values, const std::string& lineEnd = "\n") {
  std::string text;
  for (size_t k = 0; k < values.size(); ++k) {
    text += std::to_string(values[k]);
    // The last value gets lineEnd even when its line is not full: 15 values give a line of ten and
    // a line of five, closed after k = 9 and k = 14. An empty list gives an empty text.
    text += (k % 10 == 9 || k + 1 == values.size()) ? lineEnd : ",";
  }
  return text;
}

// The hundred values ten to a line, with no line end after the last one.
std::string HundredWithoutLineEnd() {
  std::string text = TenToALine(Hundred());
  // Removes one character, which is the whole line end only because TenToALine ran with its
  // default "\n".
  text.pop_back();
  return text;
}

std::string OneToALine(const std::vector<int16_t>& values) {
  std::string text;
  for (int16_t value : values) text += std::to_string(value) + "\n";
  return text;
}

// Reads content as map.txt from a real file into a fresh map.
Cells Read(const std::string& content) {
  TempDir dir;
  TileMap map;
  ReadMapFile(dir.Write("map.txt", content), map);
  return AllCells(map);
}

struct ReadCase {
  const char* what;
  std::string content;
  std::vector<int16_t> values;  // the numbers the file must give, index 1 upward
};

TEST(MapFile, ReadsTheKthNumberIntoIndexK) {
  // A line end only separates numbers and does not start a new row of the map. In the mixed case
  // the 9 opens the second line and still goes to index 4, right after 5, -1 and 7, not to index
  // 11.
  const std::vector<ReadCase> cases = {
      {"an empty file leaves every cell 0", "", {}},
      {"15 numbers fill row 1 and columns 1 to 5 of row 2", TenToALine(Fifteen()), Fifteen()},
      {"ten lines of ten, line r in row r", TenToALine(Hundred()), Hundred()},
      {"one number per line gives the same table", OneToALine(Hundred()), Hundred()},
      {"spaces, commas and line ends all separate", "5 -1,7\n9 0\n-3", {5, -1, 7, 9, 0, -3}},
      {"no line end after the hundredth number", HundredWithoutLineEnd(), Hundred()},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.content), Expected(c.values));  // index 0 is 0 in every expected table
  }
}

// Commas with no number after them are accepted here, while FaultsNameLineAndColumn expects a
// fault for two commas in a row that a number follows.
TEST(MapFile, SeparatorsAndBlankLinesAfterTheLastNumberEndTheFile) {
  const std::string hundredNoEnd = HundredWithoutLineEnd();
  const std::vector<ReadCase> cases = {
      {"blank lines", TenToALine(Hundred()) + "\n\n\n", Hundred()},
      {"spaces and line ends", TenToALine(Hundred()) + "  \n \n   ", Hundred()},
      {"trailing spaces, no line end", hundredNoEnd + "   ", Hundred()},
      {"a comma and a line end", hundredNoEnd + ",\n", Hundred()},
      {"several commas", hundredNoEnd + ",,\n,\n", Hundred()},
      {"CRLF line ends", TenToALine(Hundred(), "\r\n") + "\r\n\r\n", Hundred()},
      {"fewer than 100 numbers, then blank lines", TenToALine(Fifteen()) + "\n \n", Fifteen()},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Cells cells{};
    const std::string fault = FaultOf([&] { cells = Read(c.content); });
    EXPECT_EQ(fault, "no fault");
    // After a fault cells is still all 0, and comparing it would add a second failure that hides
    // the message of the first.
    if (fault == "no fault") {
      EXPECT_EQ(cells, Expected(c.values));
    }
  }
}

TEST(MapFile, TheGivenMapIsFilled) {
  TempDir dir;
  TileMap Map;
  ReadMapFile(dir.Write("map.txt", TenToALine(Hundred())), Map);
  EXPECT_EQ(AllCells(Map), Expected(Hundred()));
}

TEST(MapFile, FaultsNameLineAndColumn) {
  const std::string twoLines = "1,2,3,4,5,6,7,8,9,10\n1,2,3,4,5,6,7,8,9,10\n";
  const std::string twoCrlfLines = "1,2,3,4,5,6,7,8,9,10\r\n1,2,3,4,5,6,7,8,9,10\r\n";
  std::string hundredOnOneLine, fourCrLines;
  for (int k = 0; k < 101; ++k) hundredOnOneLine += "1 ";
  for (int k = 0; k < 4; ++k) fourCrLines += "1,2,3,4,5,6,7,8,9,10\r";
  const struct {
    const char* what;
    std::string content;
    std::string message;  // after the file's path
  } cases[] = {
      {"a letter", twoLines + "10,2,3,4,5,6,x,8\n", ":3:14: \"x\" is not a whole number"},
      {"a letter, CRLF line ends", twoCrlfLines + "10,2,3,4,5,6,x,8\r\n",
       ":3:14: \"x\" is not a whole number"},
      // A carriage return alone ends a line as some editors write them; with a line end after
      // it, the two end one line.
      {"a letter on row 5, CR line ends", fourCrLines + "1,2,3,x\r",
       ":5:7: \"x\" is not a whole number"},
      {"a letter after a blank line of each kind", "1\r\r\n\r2,x\n",
       ":4:3: \"x\" is not a whole number"},
      {"a fraction", "1,1.5,2\n", ":1:3: \"1.5\" is not a whole number"},
      {"a number run into letters", "4 7x\n", ":1:3: \"7x\" is not a whole number"},
      {"one above the 16-bit range", "32768\n", ":1:1: \"32768\" is outside -32768..32767"},
      {"one below the 16-bit range", "0 -32769\n", ":1:3: \"-32769\" is outside -32768..32767"},
      {"far beyond any range", "99999999999999999999\n",
       ":1:1: \"99999999999999999999\" is outside -32768..32767"},
      {"an empty field between commas", "1,,2\n", ":1:3: a comma where a number should be"},
      {"an empty field across a line end", "3,\n,4\n", ":2:1: a comma where a number should be"},
      {"a 101st number on its own line", TenToALine(Hundred()) + "5\n",
       ":11:1: more than 100 numbers: a 101st begins here"},
      {"a 101st number after blank lines", TenToALine(Hundred()) + "\n\n7\n",
       ":13:1: more than 100 numbers: a 101st begins here"},
      {"101 numbers on one line", hundredOnOneLine,
       ":1:201: more than 100 numbers: a 101st begins here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto path = dir.Write("map.txt", c.content);
    TileMap map;
    EXPECT_EQ(FaultOf([&] { ReadMapFile(path, map); }), path.string() + c.message);
  }
}

TEST(MapFile, AFileThatCannotBeOpenedIsAFault) {
  TempDir dir;
  TileMap map;
  const auto missing = dir.Path() / "map.txt";
  EXPECT_EQ(FaultOf([&] { ReadMapFile(missing, map); }),
            missing.string() + ": cannot open: No such file or directory");
  // A directory gets words of its own, apart from those for a path that does not exist.
  EXPECT_EQ(FaultOf([&] { ReadMapFile(dir.Path(), map); }),
            dir.Path().string() + ": cannot read: it is a directory, not a file");
}

// Index 0 is a valid lookup although the file reader never fills it. Set keeps the same bounds as
// the lookup, and both name the refused index.
TEST(TileMap, LookupsOutsideZeroTo100Fault) {
  TileMap map;
  map.Set(100, 9);
  EXPECT_EQ(map(0), 0);
  EXPECT_EQ(map(100), 9);
  EXPECT_EQ(FaultOf([&] { map(-1); }), "map index -1 is outside the map");
  EXPECT_EQ(FaultOf([&] { map(101); }), "map index 101 is outside the map");
  EXPECT_EQ(FaultOf([&] { map.Set(101, 1); }), "map index 101 is outside the map");
  EXPECT_EQ(FaultOf([&] { map.Set(-1, 1); }), "map index -1 is outside the map");
}

TEST(TileMap, ALookOutsideTheMapSaysWhoLookedAtWhichCell) {
  using Looker = TileMap::Looker;
  const struct {
    int32_t Index;
    Looker Who;
    Coord Enemy;  // the cell the enemy stands in
    std::string Fault;
    std::tuple<int32_t, int32_t, int32_t> Looked;  // the column, row and index it looked at
  } cases[] = {
      // The falling rule looks in the enemy's column, one or two rows down.
      {103,
       Looker::FallingRule,
       {3, 10},
       "the falling rule looks at column 3, row 11, below the map (map index 103)",
       {3, 11, 103}},
      {105,
       Looker::FallingRule,
       {5, 9},
       "the falling rule looks at column 5, row 11, below the map (map index 105)",
       {5, 11, 105}},
      {110,
       Looker::FallingRule,
       {10, 9},
       "the falling rule looks at column 10, row 11, below the map (map index 110)",
       {10, 11, 110}},
      {111,
       Looker::FallingRule,
       {11, 9},
       "the falling rule looks at column 11, row 11, below and to the right of the map (map "
       "index 111)",
       {11, 11, 111}},
      {-1,
       Looker::FallingRule,
       {-11, 1},
       "the falling rule looks at column -11, row 2, to the left of the map (map index -1)",
       {-11, 2, -1}},
      // The script looks in the enemy's row.
      {-1,
       Looker::Script,
       {0, 1},
       "the script looks at column -1, row 1, to the left of the map (map index -1)",
       {-1, 1, -1}},
      {-7,
       Looker::Script,
       {4, 0},
       "the script looks at column 3, row 0, above the map (map index -7)",
       {3, 0, -7}},
      {-12,
       Looker::Script,
       {0, 0},
       "the script looks at column -2, row 0, above and to the left of the map (map index -12)",
       {-2, 0, -12}},
      {101,
       Looker::Script,
       {10, 10},
       "the script looks at column 11, row 10, to the right of the map (map index 101)",
       {11, 10, 101}},
  };
  TileMap map;
  map.Set(100, 7);
  EXPECT_EQ(map.LookedAt(100, Looker::Script, Coord{9, 10}), 7);
  EXPECT_EQ(map.LookedAt(0, Looker::FallingRule, Coord{0, 0}), 0);
  for (const auto& c : cases) {
    try {
      map.LookedAt(c.Index, c.Who, c.Enemy);
      ADD_FAILURE() << c.Fault << ": no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.what(), c.Fault);
      ASSERT_NE(fault.InRules(), nullptr) << c.Fault;
      const FaultInRules& rules = *fault.InRules();
      EXPECT_EQ(std::tuple(rules.Column, rules.Row, rules.Index), c.Looked) << c.Fault;
      EXPECT_EQ(rules.FallingRule, c.Who == Looker::FallingRule) << c.Fault;
      EXPECT_EQ(rules.Script, c.Who == Looker::Script) << c.Fault;
    }
  }
}

// The expected values follow (row - 1) * 10 + column, for example 9 * 10 + 1 = 91 for column 1 of
// row 10.
TEST(TileMap, IndexRuleLaysRowsEndToEnd) {
  const struct {
    int32_t column, row, index;
  } cases[] = {
      {1, 1, 1},     {10, 1, 10}, {1, 10, 91},
      {10, 10, 100}, {0, 3, 20},  // column 0 of row 3 is the last cell of row 2
      {11, 3, 31},                // column 11 of row 3 is the first cell of row 4
      {1, 0, -9},                 // no clamping: the lookup, not the rule, refuses it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapIndex(c.column, c.row), c.index) << "column " << c.column << ", row " << c.row;
  }
  // Here the result does not fit in 32 bits: 10 + INT32_MAX is too large, and INT32_MIN - 1 is
  // already too small. Only the presence of a fault is checked, not its words.
  EXPECT_NE(FaultOf([] { MapIndex(INT32_MAX, 2); }), "no fault");
  EXPECT_NE(FaultOf([] { MapIndex(1, INT32_MIN); }), "no fault");
}

}  // namespace
