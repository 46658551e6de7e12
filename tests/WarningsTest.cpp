#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/DidYouMean.h"
#include "base/Warning.h"
#include "enemy/DefinitionWarnings.h"
#include "enemy/TileMap.h"
#include "platform/XmlDocument.h"
#include "playfield/Level.h"
#include "playfield/MapFile.h"
#include "playfield/MapWarnings.h"
#include "tests/TestFiles.h"

namespace {

std::string Lines(const std::vector<Warning>& warnings) {
  std::string text;
  for (const Warning& w : warnings) text += FormatWarning(w) + "\n";
  return text;
}

// The warnings of a definition file with the given content, named plonket.xml in them.
std::string DefinitionLines(const std::string& content) {
  TempDir dir;
  XmlDocument document;
  document.Load(dir.Write("plonket.xml", content));
  return Lines(DefinitionWarnings(document.FirstChild(), "plonket.xml"));
}

// A definition file, the usual one unless a test changes one of its lines.
struct Plonket {
  std::string Properties = R"(<properties Gravity="True" XValue="3" YValue="2" Direction="Left"/>)";
  std::string Animation = R"(<animation frames="3" delay="5"/>)";
  std::string If = R"(<if Item="nextBlock" Operand="NotEqual" Value="0">)";
  std::string Command = R"(<setDirection XValue="Reverse" YValue="0"/>)";

  std::string Text() const {
    const std::string ifName = If.substr(1, If.find_first_of(" >") - 1);
    return "<plonket>\n  " + Properties + "\n  " + Animation + "\n  <nextBlock>\n    " + If +
           "\n      " + Command + "\n    </" + ifName + ">\n  </nextBlock>\n</plonket>\n";
  }
};

// Ten lines of ten zeros, the lines numbered in changed (from 1) replaced by their text.
std::string MapWith(std::initializer_list<std::pair<int, std::string>> changed) {
  std::string map;
  for (int line = 1; line <= 10; ++line) {
    std::string text = "0,0,0,0,0,0,0,0,0,0";
    for (const auto& [number, replacement] : changed) {
      if (number == line) text = replacement;
    }
    map += text + "\n";
  }
  return map;
}

TEST(WarningsTest, FormatsLikeACompiler) {
  struct Case {
    Warning W;
    std::string Expected;
  };
  const Case cases[] = {
      {{"levels/x/plonket.xml", 3, 3, "m"}, "levels/x/plonket.xml:3:3: warning: m"},
      {{"map.txt", 4, 0, "m"}, "map.txt:4: warning: m"},
      {{"map.txt", 0, 7, "m"}, "map.txt: warning: m"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatWarning(c.W), c.Expected);
}

TEST(WarningsTest, DidYouMeanFindsOneSlipAndNothingElse) {
  constexpr std::array<std::string_view, 2> kDirections{"Left", "Right"};
  constexpr std::array<std::string_view, 3> kSections{"properties", "animation", "nextBlock"};
  constexpr std::array<std::string_view, 1> kIf{"if"};
  constexpr std::array<std::string_view, 2> kTwins{"abcd", "abce"};
  struct Case {
    std::string_view Word;
    std::span<const std::string_view> Known;
    std::optional<std::string> Expected;
  };
  const Case cases[] = {
      {"left", kDirections, "Left"},        // letter case
      {"Left ", kDirections, "Left"},       // a trailing blank
      {" RIGHT\t", kDirections, "Right"},   // case and blanks together
      {"Rigth", kDirections, "Right"},      // two neighbours swapped
      {"Lfet", kDirections, "Left"},        // ... which is one slip, not two replacements
      {"Rgih", kDirections, "Right"},       // a swap and a letter left out
      {"Lft", kDirections, "Left"},         // a letter left out
      {"Rigt", kDirections, "Right"},       // ... and one more slip on a longer word
      {"Rgt", kDirections, "Right"},        // two slips on five letters
      {"Lt", kDirections, std::nullopt},    // two slips on four letters: too few left
      {"Left", kDirections, std::nullopt},  // exactly right
      {"None", kDirections, std::nullopt},  // plainly another word
      {"", kDirections, std::nullopt},
      {"propertes", kSections, "properties"},
      {"nextblock", kSections, "nextBlock"},
      {"animaton", kSections, "animation"},
      {"porpertes", kSections, "properties"},
      {"notes", kSections, std::nullopt},
      {"If", kIf, "if"},
      {"IF", kIf, "if"},
      {"of", kIf, std::nullopt},  // one slip on two letters leaves too little of the word
      {"iff", kIf, std::nullopt},
      {"abcf", kTwins, "abcd"},  // equally close: the first
      {"abce", kTwins, std::nullopt},
      {"abxe", kTwins, "abce"},  // the closest wins over the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DidYouMean(c.Word, c.Known), c.Expected) << "word \"" << c.Word << "\"";
  }
}

TEST(WarningsTest, MapWarnsOfShiftedAndMissingCells) {
  const std::string ten = "0,0,0,0,0,0,0,0,0,0";
  struct Case {
    std::string Text;
    std::string Expected;
  };
  const Case cases[] = {
      {MapWith({{4, "0,0,0,0,0,0,0,0,0"}}),
       "map.txt:1: warning: the file holds 99 numbers; cell 100 is empty\n"
       "map.txt:4:1: warning: line 4 has 9 numbers, not 10: every later number moves back one "
       "cell (the first of line 5 fills cell 40, column 10 of row 4)\n"},
      {MapWith({{2, "0,0,0,0,0,0,0,0"}}),
       "map.txt:1: warning: the file holds 98 numbers; cells 99 to 100 are empty\n"
       "map.txt:2:1: warning: line 2 has 8 numbers, not 10: every later number moves back 2 "
       "cells (the first of line 3 fills cell 19, column 9 of row 2)\n"},
      // A line too long and a later one too short put the rest back in place; both are told.
      {MapWith({{3, ten + ",0"}, {4, "0,0,0,0,0,0,0,0,0"}}),
       "map.txt:3:1: warning: line 3 has 11 numbers, not 10: its 11th fills cell 31, column 1 of "
       "row 4, and every later number moves on one cell\n"
       "map.txt:4:1: warning: line 4 has 9 numbers, not 10: every later number moves back one "
       "cell (the first of line 5 fills cell 41, column 1 of row 5)\n"},
      // A short tenth line moves the one number of an eleventh line into the last cell.
      {MapWith({{10, "0,0,0,0,0,0,0,0,0"}}) + "0\n",
       "map.txt:10:1: warning: line 10 has 9 numbers, not 10: every later number moves back one "
       "cell (the first of line 11 fills cell 100, column 10 of row 10)\n"},
      // A short last line only leaves the last cells empty, which the count says.
      {MapWith({{1, ten + ",0"}, {10, "0,0,0,0,0,0,0,0,0"}}),
       "map.txt:1:1: warning: line 1 has 11 numbers, not 10: its 11th fills cell 11, column 1 of "
       "row 2, and every later number moves on one cell\n"},
      {ten + "\n" + ten + "\n1,1,1\n\n",
       "map.txt:1: warning: the file holds 23 numbers; cells 24 to 100 are empty\n"},
      {ten + "\n" + ten + ",1,1\n",
       "map.txt:1: warning: the file holds 22 numbers; cells 23 to 100 are empty\n"
       "map.txt:2:1: warning: line 2 has 12 numbers, not 10: its 11th fills cell 21, column 1 of "
       "row 3\n"},
      {"7", "map.txt:1: warning: the file holds 1 number; cells 2 to 100 are empty\n"},
      {"", "map.txt:1: warning: the file holds no numbers: every cell is empty\n"},
      {"\n\n , \r\n", "map.txt:1: warning: the file holds no numbers: every cell is empty\n"},
      // Blank lines, Windows line ends, tabs and blanks change nothing.
      {"0 0 0 0 0\t0 0 0 0 0\r\n\r\n" + MapWith({}).substr(ten.size() + 1), ""},
      // A hundred and first number is the reader's fault, and so is text that is not a number.
      {MapWith({{10, ten + ",1"}}), ""},
      {MapWith({{5, "0,0,x,0,0,0,0,0,0,0"}}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(MapWarnings(c.Text, "map.txt")), c.Expected) << "map:\n" << c.Text;
    // Lines ended by a carriage return alone are lines all the same.
    std::string cr = c.Text;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    EXPECT_EQ(Lines(MapWarnings(cr, "map.txt")), c.Expected) << "map:\n" << cr;
  }
}

TEST(WarningsTest, DefinitionWarnsOfLikelyMistakes) {
  struct Case {
    std::string Content;
    std::string Expected;
  };
  const auto unread = [](const std::string& element, const std::string& written,
                         const std::string& read) {
    return "warning: <" + element + "> has \"" + written + "\" beside \"" + read +
           "\": the rules read only \"" + read + "\", so \"" + written +
           "\" does nothing; take it out\n";
  };
  const Case cases[] = {
      // An attribute one slip from one the rules read, beside it, is told at its own place;
      // one that is no slip is none of the rules' business.
      {Plonket{.Properties = R"(<properties Gravity="True" XValue="3" YValue="2" )"
                             R"(Direction="Left" direction="Right"/>)",
               .Animation = R"(<animation frames="3" delay="5" Delay="2" speed="2"/>)",
               .If = R"(<if Item="nextBlock" Operand="NotEqual" Value="0" value="1">)",
               .Command = R"(<setDirection XValue="Reverse" YValue="0" Yvalue="1"/>)"}
           .Text(),
       "plonket.xml:2:69: " + unread("properties", "direction", "Direction") +
           "plonket.xml:3:35: " + unread("animation", "Delay", "delay") +
           "plonket.xml:5:55: " + unread("if", "value", "Value") +
           "plonket.xml:6:49: " + unread("setDirection", "Yvalue", "YValue")},
      // Names one slip from a section, an if or a command.
      {Plonket{.Properties =
                   R"(<propertes Gravity="True" XValue="3" YValue="2" Direction="Left"/>)"}
           .Text(),
       "plonket.xml:1:1: warning: <plonket> has no <properties> section: the enemy starts out of "
       "sight at column 0, row 0\n"
       "plonket.xml:2:3: warning: <propertes> is not a section name and is ignored; did you mean "
       "<properties>?\n"},
      {Plonket{.Animation = R"(<Animation frames="3" delay="5"/>)"}.Text(),
       "plonket.xml:1:1: warning: <plonket> has no <animation> section: the enemy never "
       "animates\n"
       "plonket.xml:3:3: warning: <Animation> is not a section name and is ignored; did you mean "
       "<animation>?\n"},
      {R"(<plonket>
  <properties Gravity="True" XValue="3" YValue="2" Direction="Left"/>
  <animation frames="3" delay="5"/>
  <nextblock/>
</plonket>
)",
       "plonket.xml:1:1: warning: <plonket> has no <nextBlock> section: the enemy never turns "
       "around\n"
       "plonket.xml:4:3: warning: <nextblock> is not a section name and is ignored; did you mean "
       "<nextBlock>?\n"},
      {Plonket{.If = R"(<If Item="nextBlock" Operand="NotEqual" Value="0">)"}.Text(),
       "plonket.xml:1:1: warning: no <nextBlock> section of <plonket> holds an <if>: the enemy "
       "never turns around\n"
       "plonket.xml:5:5: warning: <If> is not an if and is passed over; did you mean <if>?\n"},
      {Plonket{.Command = R"(<setdirection XValue="Reverse" YValue="0"/>)"}.Text(),
       "plonket.xml:6:7: warning: <setdirection> gets no attributes, which are read only for "
       "<setDirection>: the program stops when the commands of this <if> run; did you mean "
       "<setDirection>?\n"},
      {Plonket{.Command = R"(<setDirecton XValue="Reverse" YValue="0"/>)"}.Text(),
       "plonket.xml:6:7: warning: <setDirecton> is not a command: the program stops when the "
       "commands of this <if> run; did you mean <setDirection>?\n"},
      {Plonket{.Command = R"(<setDirection XValue="Reverse" YValue="0"/><EndIff/><Endif/>)"}.Text(),
       "plonket.xml:6:50: warning: <EndIff> is not a command: the program stops when the "
       "commands of this <if> run; the one command is <setDirection>\n"},
      // Values the rules read but never act on.
      {Plonket{.If = R"(<if Item="nextblok" Operand="NotEqual" Value="0">)"}.Text(),
       "plonket.xml:5:9: warning: Item \"nextblok\" does not look at the cell ahead: this <if> "
       "checks the cell an earlier <if> looked at, or an always empty one; did you mean "
       "\"nextBlock\"?\n"},
      {Plonket{.If = R"(<if Item="ahead" Operand="Equal" Value="0">)"}.Text(),
       "plonket.xml:5:9: warning: Item \"ahead\" does not look at the cell ahead: this <if> "
       "checks the cell an earlier <if> looked at, or an always empty one; only \"nextBlock\" "
       "looks ahead\n"
       "plonket.xml:5:22: warning: Operand \"Equal\" never matches: the commands of this <if> run "
       "only after an earlier <if> matched; \"NotEqual\" is the one comparison\n"},
      {Plonket{.If = R"(<if Item="nextBlock" Operand="Notequal" Value="0">)"}.Text(),
       "plonket.xml:5:26: warning: Operand \"Notequal\" never matches: the commands of this <if> "
       "run only after an earlier <if> matched; did you mean \"NotEqual\"?\n"},
      {Plonket{.Command = R"(<setDirection XValue="reverse" YValue="0"/>)"}.Text(),
       "plonket.xml:6:21: warning: XValue \"reverse\" does nothing; did you mean \"Reverse\"?\n"},
      {Plonket{.Command = R"(<setDirection XValue="Turn" YValue="0"/>)"}.Text(),
       "plonket.xml:6:21: warning: XValue \"Turn\" does nothing; only \"Reverse\" turns the enemy "
       "around\n"},
      {Plonket{.Properties =
                   R"(<properties Gravity="True" XValue="3" YValue="2" Direction="left"/>)"}
           .Text(),
       "plonket.xml:2:52: warning: Direction \"left\" is neither \"Left\" nor \"Right\": the enemy "
       "stands still; did you mean \"Left\"? (it walks towards the right of the screen)\n"},
      {Plonket{.Properties =
                   R"(<properties Gravity="True" XValue="3" YValue="2" Direction="Rigth"/>)"}
           .Text(),
       "plonket.xml:2:52: warning: Direction \"Rigth\" is neither \"Left\" nor \"Right\": the "
       "enemy stands still; did you mean \"Right\"? (it walks towards the left of the screen)\n"},
      {Plonket{.Properties =
                   R"(<properties Gravity="True" XValue="3" YValue="2" Direction="Left "/>)"}
           .Text(),
       "plonket.xml:2:52: warning: Direction \"Left \" is neither \"Left\" nor \"Right\": the "
       "enemy stands still; did you mean \"Left\"? (it walks towards the right of the screen)\n"},
      // The last properties section counts, and it keeps an earlier one's direction.
      {R"(<plonket>
  <properties Gravity="True" XValue="3" YValue="2" Direction="Right"/>
  <properties Gravity="True" XValue="4" YValue="2" Direction="LEFT"/>
  <animation frames="3" delay="5"/>
  <nextBlock><if Item="nextBlock" Operand="NotEqual" Value="0"/></nextBlock>
</plonket>
)",
       "plonket.xml:3:3: warning: this <properties> replaces the start cell (column 3, row 2) of "
       "the one at line 2: only the last counts; keep one <properties> section\n"
       "plonket.xml:3:52: warning: Direction \"LEFT\" is neither \"Left\" nor \"Right\": the "
       "enemy keeps the direction of an earlier <properties>; did you mean \"Left\"? (it walks "
       "towards the right of the screen)\n"},
      // Start cells the rules cannot use.
      {UsualPlonket(0, 3),
       "plonket.xml:2:3: warning: the start cell, column 0, row 3, is outside columns 1-10 and "
       "rows 1-10: the enemy starts out of sight\n"},
      {UsualPlonket(4, 11),
       "plonket.xml:2:3: warning: the start cell, column 4, row 11, is outside columns 1-10 and "
       "rows 1-10: the enemy starts out of sight\n"},
      {UsualPlonket(3, 9),
       "plonket.xml:2:3: warning: the start cell, column 3, row 9, is on row 9: the falling rule "
       "looks two rows below it, outside the map, and stops the program at pass 1 or 2\n"},
      {UsualPlonket(10, 10),
       "plonket.xml:2:3: warning: the start cell, column 10, row 10, is on the bottom row: the "
       "falling rule looks at the cell below it, outside the map, and stops the program at pass "
       "1\n"},
      {R"(<plonket>
  <properties Gravity="True" XValue="3" YValue="9" Direction="Left"/>
  <properties Gravity="True" XValue="3.4" YValue=" 8 " Direction="Left"/>
  <animation frames="3" delay="5"/>
  <nextBlock><if Item="nextBlock" Operand="NotEqual" Value="0"/></nextBlock>
</plonket>
)",
       "plonket.xml:3:3: warning: this <properties> replaces the start cell (column 3, row 9) and "
       "the Direction \"Left\" of the one at line 2: only the last counts; keep one <properties> "
       "section\n"
       "plonket.xml:3:30: warning: XValue \"3.4\" is not a whole number: the start column is 3 "
       "(rounded, halves to even); write 3\n"},
      // A value that does not convert is the reader's fault, not a warning.
      {Plonket{.Properties =
                   R"(<properties Gravity="True" XValue="three" YValue="20" Direction="Left"/>)"}
           .Text(),
       ""},
      // Frame counts past the three frames of the sprite sheet.
      {Plonket{.Animation = R"(<animation frames="5" delay="5"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is 5: the cycle shows frames 0 to 3 but the sprite sheet "
       "has frames 0 to 2, so the enemy blinks out of sight while frame 3 is shown\n"},
      {Plonket{.Animation = R"(<animation frames="8" delay="5"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is 8: the cycle shows frames 0 to 6 but the sprite sheet "
       "has frames 0 to 2, so the enemy blinks out of sight while frames 3 to 6 are shown\n"},
      {Plonket{.Animation = R"(<animation frames="2000" delay="5"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is 2000: the cycle shows frames 0 to 1998 but the sprite "
       "sheet has frames 0 to 2, so the enemy blinks out of sight while frames 3 to 992 are "
       "shown, and frame 993 stops the program\n"},
      {Plonket{.Animation = R"(<animation frames="4" delay="5"/>)"}.Text(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefinitionLines(c.Content), c.Expected) << "file:\n" << c.Content;
  }
}

TEST(WarningsTest, RightFilesGiveNone) {
  for (const auto& level : std::filesystem::directory_iterator(VANTLE_SOURCE_DIR "/levels")) {
    const std::filesystem::path map = level.path() / "map.txt";
    EXPECT_EQ(Lines(MapWarnings(Slurp(map), map.string())), "") << map;
    XmlDocument document;
    document.Load(level.path() / "plonket.xml");
    EXPECT_EQ(Lines(DefinitionWarnings(document.FirstChild(), "plonket.xml")), "") << level;
  }

  const std::string definitions[] = {
      UsualPlonket(),
      UsualPlonket(1, 1),
      UsualPlonket(10, 8),
      // Comments anywhere, sections of the designer's own, two script sections, a deliberate
      // standstill, the end of the commands in another letter case.
      R"(<enemy>
  <!-- a note -->
  <notes>who wrote this</notes>
  <properties Gravity="0" XValue="5.0" YValue="2" Direction="None"/>
  <animation frames="4" delay="1"/>
  <nextBlock><!-- turn at walls -->
    <if Item="nextBlock" Operand="NotEqual" Value="0">
      <!-- the one command -->
      <setDirection XValue="Reverse" YValue="anything"/>
    </if>
  </nextBlock>
  <nextBlock>
    <if Item="nextBlock" Operand="NotEqual" Value="-3">
      <setDirection XValue="Reverse" YValue="0"/><ENDIF/>
    </if>
  </nextBlock>
</enemy>
)",
      Plonket{.Properties = R"(<properties Gravity="True" XValue="3" YValue="2" Direction="Up"/>)"}
          .Text(),
      Plonket{.Properties = R"(<properties Gravity="True" XValue="3" YValue="2" Direction=""/>)"}
          .Text(),
  };
  for (const std::string& content : definitions) {
    EXPECT_EQ(DefinitionLines(content), "") << "file:\n" << content;
  }

  std::string onePerLine;
  std::string oneLine;
  for (int k = 1; k <= 100; ++k) {
    onePerLine += std::to_string(k % 3) + "\n";
    oneLine += std::to_string(k % 3) + (k < 100 ? "," : "");
  }
  for (const std::string& map : {onePerLine, oneLine, onePerLine + "\n\n", MapWith({})}) {
    EXPECT_EQ(Lines(MapWarnings(map, "map.txt")), "") << "map:\n" << map;
  }
}

// An edited copy of a level has the warnings of the edited level, worked out without the
// files: the start cell's follows the start, in file order among the others; the map's hold
// while the map is the one read, and a painted map is checked as a save writes it.
TEST(WarningsTest, AnEditedLevelWarnsOfItself) {
  const LevelFiles files{
      "map.txt", MapWith({{4, "0,0,0,0,0,0,0,0,0"}}), "plonket.xml",
      Plonket{
          .Properties = R"(<properties Gravity="True" XValue="3" YValue="9" Direction="left"/>)",
          .Animation = R"(<animation frames="5" delay="5"/>)"}
          .Text()};
  const Level read = ReadLevel(files);
  const std::string map = Lines(MapWarnings(files.MapText, "map.txt"));
  const std::string direction =
      "plonket.xml:2:52: warning: Direction \"left\" is neither \"Left\" nor \"Right\": the enemy "
      "stands still; did you mean \"Left\"? (it walks towards the right of the screen)\n";
  const std::string frames =
      "plonket.xml:3:14: warning: frames is 5: the cycle shows frames 0 to 3 but the sprite sheet "
      "has frames 0 to 2, so the enemy blinks out of sight while frame 3 is shown\n";
  const std::string startPrefix = "plonket.xml:2:3: warning: the start cell, ";
  ASSERT_NE(map, "");
  EXPECT_EQ(Lines(read.Warnings), map + startPrefix +
                                      "column 3, row 9, is on row 9: the falling rule looks two "
                                      "rows below it, outside the map, and stops the program at "
                                      "pass 1 or 2\n" +
                                      direction + frames);

  const Level moved = EditedLevel(read, read.Map, Coord{5, 10});
  EXPECT_EQ(moved.Enemy.Cell, (Coord{5, 10}));
  EXPECT_EQ(Lines(moved.Warnings),
            map + startPrefix +
                "column 5, row 10, is on the bottom row: the falling rule looks at the cell below "
                "it, outside the map, and stops the program at pass 1\n" +
                direction + frames);
  TileMap painted = read.Map;
  painted.Set(MapIndex(1, 1), 1);
  EXPECT_EQ(Lines(EditedLevel(read, painted, Coord{5, 2}).Warnings), direction + frames);
  EXPECT_EQ(Lines(EditedLevel(read, read.Map, Coord{5, 2}).Warnings), map + direction + frames);
}

// What the warnings say the game will do, it does: cells land where the map warning says, and
// the program stops where the definition warnings say it will.
TEST(WarningsTest, TheGameDoesWhatTheWarningsSay) {
  // Numbered cells, line 4 short by one: "the first of line 5 fills cell 40".
  std::string shortLine;
  int32_t k = 0;
  for (int line = 1; line <= 10; ++line) {
    const int count = line == 4 ? 9 : 10;
    for (int i = 1; i <= count; ++i) shortLine += std::to_string(++k) + (i < count ? "," : "\n");
  }
  ASSERT_NE(Lines(MapWarnings(shortLine, "map.txt")).find("the first of line 5 fills cell 40"),
            std::string::npos);
  TempDir dir;
  TileMap map;
  ReadMapFile(dir.Write("map.txt", shortLine), map);
  EXPECT_EQ(map(40), 40);  // the first number of line 5
  EXPECT_EQ(map(39), 39);  // the last of line 4, which filled cells 31 to 39

  const std::string room = Slurp(VANTLE_SOURCE_DIR "/levels/room/map.txt");
  const std::string empty = MapWith({});
  struct Case {
    std::string Map;
    std::string Definition;
    std::string Stop;  // how the fault message begins
  };
  const Case cases[] = {
      {room, UsualPlonket(3, 10), "vantle: pass 1: "},  // "stops the program at pass 1"
      {room, UsualPlonket(3, 9), "vantle: pass 1: "},   // "at pass 1 or 2": a block below
      {empty, UsualPlonket(3, 9), "vantle: pass 2: "},  // ... nothing below: it starts to fall
      {room,
       Plonket{
           .Properties = R"(<properties Gravity="True" XValue="3" YValue="5" Direction="Left"/>)",
           .Animation = R"(<animation frames="2000" delay="1"/>)"}
           .Text(),
       "vantle: pass 993: "},  // "frame 993 stops the program"
  };
  for (const Case& c : cases) {
    TempDir level;
    level.Write("map.txt", c.Map);
    level.Write("plonket.xml", c.Definition);
    const RunResult run =
        RunVantle("--dir " + ShellQuote(level.Path().string()) + " --headless --passes 2000");
    EXPECT_EQ(run.ExitStatus, 1) << c.Definition;
    // The warnings come first; the fault is the last line.
    const size_t lastLine = run.Err.rfind('\n', run.Err.size() - 2) + 1;
    EXPECT_EQ(run.Err.substr(lastLine, c.Stop.size()), c.Stop) << run.Err << c.Definition;
  }
}

// The definition warnings of a second <properties>, a start written with a fraction, an
// animation that never animates or changes every pass, and children of an <if> that are no
// command or never run.
TEST(WarningsTest, DefinitionWarnsOfOverridesFractionsFramesAndCommands) {
  const auto properties = [](const std::string& x, const std::string& y,
                             const std::string& direction) {
    return R"(<properties Gravity="True" XValue=")" + x + R"(" YValue=")" + y + R"(" Direction=")" +
           direction + R"("/>)";
  };
  struct Case {
    std::string Content;
    std::string Expected;
  };
  const Case cases[] = {
      // A later <properties> replaces the start, and the direction when it names one itself.
      {Plonket{.Properties = properties("3", "2", "Left") + properties("5", "2", "Right")}.Text(),
       "plonket.xml:2:70: warning: this <properties> replaces the start cell (column 3, row 2) "
       "and the Direction \"Left\" of the one at line 2: only the last counts; keep one "
       "<properties> section\n"},
      {Plonket{.Properties = properties("3", "2", "Left") + properties("3", "2", "None")}.Text(),
       "plonket.xml:2:70: warning: this <properties> replaces the start cell (column 3, row 2) of "
       "the one at line 2: only the last counts; keep one <properties> section\n"},
      {Plonket{.Properties = properties("3", "2", "Right") + "\n  " + properties("4", "2", "None") +
                             "\n  " + properties("5", "2", "Left")}
           .Text(),
       "plonket.xml:3:3: warning: this <properties> replaces the start cell (column 3, row 2) of "
       "the one at line 2: only the last counts; keep one <properties> section\n"
       "plonket.xml:4:3: warning: this <properties> replaces the start cell (column 4, row 2) of "
       "the one at line 3 and the Direction \"Right\" of the one at line 2: only the last counts; "
       "keep one <properties> section\n"},
      // Start values with a fraction are rounded, halves to even; a zero fraction is whole.
      {Plonket{.Properties = properties("2.5", "3.5", "Left")}.Text(),
       "plonket.xml:2:30: warning: XValue \"2.5\" is not a whole number: the start column is 2 "
       "(rounded, halves to even); write 2\n"
       "plonket.xml:2:43: warning: YValue \"3.5\" is not a whole number: the start row is 4 "
       "(rounded, halves to even); write 4\n"},
      {Plonket{.Properties = properties(" 4.51", "2.000", "Left")}.Text(),
       "plonket.xml:2:30: warning: XValue \" 4.51\" is not a whole number: the start column is 5 "
       "(rounded, halves to even); write 5\n"},
      // Only the start that counts is told of: the earlier one is replaced.
      {Plonket{.Properties = properties("2.5", "2", "Left") + properties("3", "2", "Left")}.Text(),
       "plonket.xml:2:72: warning: this <properties> replaces the start cell (column 2, row 2) "
       "and the Direction \"Left\" of the one at line 2: only the last counts; keep one "
       "<properties> section\n"},
      // Two frames or fewer show frame 0 alone; the delay then changes nothing.
      {Plonket{.Animation = R"(<animation frames="2" delay="0"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is 2: the cycle shows frame 0 alone, so the enemy never "
       "animates; frames counts one more than the frames shown, so 4 shows all three of the "
       "sprite sheet\n"},
      {Plonket{.Animation = R"(<animation frames="-4" delay="5"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is -4: the cycle shows frame 0 alone, so the enemy never "
       "animates; frames counts one more than the frames shown, so 4 shows all three of the "
       "sprite sheet\n"},
      {Plonket{.Animation = R"(<animation frames="3" delay="0"/>)"}.Text(),
       "plonket.xml:3:25: warning: delay is 0: the frame changes on every pass, as with delay 1; "
       "delay is the number of passes each frame shows, 1 or more\n"},
      {Plonket{.Animation = R"(<animation frames="5" delay="-2"/>)"}.Text(),
       "plonket.xml:3:14: warning: frames is 5: the cycle shows frames 0 to 3 but the sprite sheet "
       "has frames 0 to 2, so the enemy blinks out of sight while frame 3 is shown\n"
       "plonket.xml:3:25: warning: delay is -2: the frame changes on every pass, as with delay 1; "
       "delay is the number of passes each frame shows, 1 or more\n"},
      {Plonket{.Animation = R"(<animation frames="3" delay="1"/>)"}.Text(), ""},
      // Every child of an <if> that is no command stops the program; did-you-mean names only
      // what a designer writes, never the reader's own EndIf.
      {Plonket{.Command = R"(<turn/>)"}.Text(),
       "plonket.xml:6:7: warning: <turn> is not a command: the program stops when the commands "
       "of this <if> run; the one command is <setDirection>\n"},
      {Plonket{.Command = R"(<EndIff/>)"}.Text(),
       "plonket.xml:6:7: warning: <EndIff> is not a command: the program stops when the commands "
       "of this <if> run; the one command is <setDirection>\n"},
      {Plonket{.Command = R"(<setDirektion XValue="Reverse" YValue="0"/>)"}.Text(),
       "plonket.xml:6:7: warning: <setDirektion> is not a command: the program stops when the "
       "commands of this <if> run; did you mean <setDirection>?\n"},
      {Plonket{.Command = R"(turn around)"}.Text(),
       "plonket.xml:5:5: warning: the text inside this <if> is dispatched as a command named "
       "\"#text\", which there is not: the program stops when the commands of this <if> run; "
       "take the text out or make it a comment\n"},
      {Plonket{.Command = R"(<if Item="nextBlock" Operand="NotEqual" Value="0"/>)"}.Text(),
       "plonket.xml:6:7: warning: an <if> inside an <if> is neither a command nor an if of the "
       "script: the program stops the first time the script runs; put every <if> directly in "
       "<nextBlock>\n"},
      // Nothing after an EndIf runs, so nothing there stops the program.
      {Plonket{.Command = R"(<EndIf/><setDirection XValue="Reverse" YValue="0"/><turn/>)"}.Text(),
       "plonket.xml:6:15: warning: <setDirection> never runs: the <EndIf> at line 6 ends the "
       "commands of this <if>; take that <EndIf> out\n"
       "plonket.xml:6:58: warning: <turn> never runs: the <EndIf> at line 6 ends the commands of "
       "this <if>; take that <EndIf> out\n"},
      {Plonket{.Command = R"(<setDirection XValue="Reverse" YValue="0"/><!-- done --><endif/>)"}
           .Text(),
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefinitionLines(c.Content), c.Expected) << "file:\n" << c.Content;
  }
}

// A start cell inside a block is told of with the map the level has, read or edited; the
// fraction of a start as written holds until the start is moved.
TEST(WarningsTest, AStartInsideABlockIsToldWithTheMap) {
  const std::string onBlock =
      "plonket.xml:2:3: warning: the start cell, column 3, row 2, holds a block (value 5): the "
      "enemy starts inside it, drawn over it, ";
  struct Case {
    std::string Map;
    std::string Expected;  // the warnings of UsualPlonket(3, 2) on the map
  };
  const Case cases[] = {
      {MapWith({{2, "0,0,5,0,0,0,0,0,0,0"}}),
       onBlock + "and falls through it, since the falling rule looks only at the cells below; "
                 "start it on the empty cell above, column 3, row 1\n"},
      {MapWith(
           {{1, "0,0,1,0,0,0,0,0,0,0"}, {2, "0,0,5,0,0,0,0,0,0,0"}, {3, "1,1,1,1,1,1,1,1,1,1"}}),
       onBlock + "since the falling rule looks only at the cells below; start it on an empty "
                 "cell\n"},
      {MapWith({{1, "0,0,5,0,0,0,0,0,0,0"}, {3, "0,0,5,0,0,0,0,0,0,0"}}), ""},
  };
  for (const Case& c : cases) {
    const Level level = ReadLevel(LevelFiles{"map.txt", c.Map, "plonket.xml", UsualPlonket(3, 2)});
    EXPECT_EQ(Lines(level.Warnings), c.Expected) << c.Map;
  }

  const Level read = ReadLevel(
      LevelFiles{"map.txt", MapWith({}), "plonket.xml",
                 Plonket{.Properties = R"(<properties Gravity="True" XValue="2.5" YValue="2" )"
                                       R"(Direction="Left"/>)"}
                     .Text()});
  const std::string fraction =
      "plonket.xml:2:30: warning: XValue \"2.5\" is not a whole number: the start column is 2 "
      "(rounded, halves to even); write 2\n";
  EXPECT_EQ(Lines(read.Warnings), fraction);
  TileMap painted = read.Map;
  painted.Set(MapIndex(2, 2), 7);
  EXPECT_EQ(Lines(EditedLevel(read, painted, Coord{2, 2}).Warnings),
            "plonket.xml:2:3: warning: the start cell, column 2, row 2, holds a block (value "
            "7): the enemy starts inside it, drawn over it, and falls through it, since the "
            "falling rule looks only at the cells below; start it on the empty cell above, "
            "column 2, row 1\n" +
                fraction);
  // Moved, the start is written whole at the next save; moved onto the block, it is told.
  EXPECT_EQ(Lines(EditedLevel(read, read.Map, Coord{4, 2}).Warnings), "");
  EXPECT_NE(Lines(EditedLevel(read, painted, Coord{2, 2}).Warnings).find("holds a block"),
            std::string::npos);
  // An edit that leaves the start as written keeps its fraction's warning.
  EXPECT_EQ(Lines(EditedLevel(read, read.Map, Coord{2, 2}).Warnings), fraction);
}

// What the new warnings say the game does, it does.
TEST(WarningsTest, TheGameDoesWhatTheCommandWarningsSay) {
  const std::string room = Slurp(VANTLE_SOURCE_DIR "/levels/room/map.txt");
  struct Case {
    std::string Command;
    int ExitStatus;
    std::string Stop;  // how the fault's line begins, when the program stops
  };
  const Case cases[] = {
      {"<turn/>", 1, "vantle: pass "},  // "stops when ... run"
      {R"(<if Item="nextBlock" Operand="NotEqual" Value="0"/>)", 1, "vantle: pass "},
      {"<EndIf/><turn/>", 0, ""},  // "never runs"
  };
  for (const Case& c : cases) {
    TempDir level;
    level.Write("map.txt", room);
    level.Write("plonket.xml",
                Plonket{.Properties = R"(<properties Gravity="True" XValue="3" YValue="5" )"
                                      R"(Direction="Left"/>)",
                        .Command = c.Command}
                    .Text());
    const RunResult run =
        RunVantle("--dir " + ShellQuote(level.Path().string()) + " --headless --passes 400");
    EXPECT_EQ(run.ExitStatus, c.ExitStatus) << c.Command << "\n" << run.Err;
    if (c.ExitStatus != 0) {
      const size_t lastLine = run.Err.rfind('\n', run.Err.size() - 2) + 1;
      EXPECT_EQ(run.Err.substr(lastLine, c.Stop.size()), c.Stop) << run.Err;
    }
  }
}

}  // namespace
