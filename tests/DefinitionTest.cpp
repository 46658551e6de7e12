#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "tests/TestFiles.h"

namespace {

const std::string kUsual = UsualPlonket();

std::string Describe(const ParamValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  return "empty";
}

// An entry as its name, followed by its parameters in brackets when it has a list at all:
// if["nextBlock","NotEqual",0] has a text, a text and a number; EndIf has no list.
std::string Describe(const ScriptEntry& entry) {
  std::string text = entry.Name;
  if (!entry.Params) return text;
  text += "[";
  for (int32_t i = 1; i <= entry.Params->Count(); ++i) {
    text += (i > 1 ? "," : "") + Describe((*entry.Params)[i]);
  }
  return text + "]";
}

std::vector<std::string> Entries(const clsEnemy& enemy) {
  std::vector<std::string> entries;
  for (const ScriptEntry& entry : enemy.Script) entries.push_back(Describe(entry));
  return entries;
}

std::string Describe(const Coord& c) {
  return "(" + std::to_string(c.X) + "," + std::to_string(c.Y) + ")";
}

// Every field of the enemy, one per line, so that a failure shows what differs.
std::string Describe(const clsEnemy& e) {
  std::string text = "Gravity " + std::to_string(e.Gravity) + "\nStartCell " +
                     Describe(e.StartCell) + "\nStartDirection " + Describe(e.StartDirection) +
                     "\nCell " + Describe(e.Cell) + "\nDirection " + Describe(e.Direction) +
                     "\nOffset " + Describe(e.Offset) + "\nFrameCount " +
                     std::to_string(e.FrameCount) + "\nFrameDelay " + std::to_string(e.FrameDelay) +
                     "\nCurrentFrame " + std::to_string(e.CurrentFrame) + "\nFrameTick " +
                     std::to_string(e.FrameTick) + "\nScript";
  for (const std::string& entry : Entries(e)) text += " |" + entry;
  return text + "\n";
}

// An enemy whose every field holds a value that no test file gives, so that a field the reader
// forgets, or writes when it should not, shows.
clsEnemy Stale() {
  clsEnemy e;
  e.Gravity = true;
  e.StartCell = {71, 72};
  e.StartDirection = {0, 1};
  e.Cell = {91, 92};
  e.Direction = {93, 94};
  e.Offset = {12, -5};
  e.FrameCount = 41;
  e.FrameDelay = 42;
  e.CurrentFrame = 2;
  e.FrameTick = 3;
  e.Script.resize(2);
  e.Script[1].Name = "stale";
  return e;
}

// The text re-encoded as UTF-16 with a byte-order mark; it may hold UTF-8 sequences of up to
// three bytes.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const auto next = [&](size_t k) { return static_cast<unsigned char>(utf8[i + k]) & 0x3Fu; };
    unsigned code = lead;
    size_t length = 1;
    if (lead >= 0xE0) {
      code = (lead & 0x0Fu) << 12 | next(1) << 6 | next(2);
      length = 3;
    } else if (lead >= 0xC0) {
      code = (lead & 0x1Fu) << 6 | next(1);
      length = 2;
    }
    const char high = static_cast<char>(code >> 8);
    const char low = static_cast<char>(code & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
    i += length;
  }
  return out;
}

// Where one converted attribute sits in a small file; "@" stands for the value under test.
struct Slot {
  const char* Attribute;
  const char* Element;
  int Line;
  int Column;
  const char* File;
  int64_t (*Read)(const clsEnemy&);
};

const Slot kBooleanSlot = {
    "Gravity",
    "properties",
    2,
    3,
    "<plonket>\n  <properties Gravity=\"@\" XValue=\"1\" YValue=\"1\" Direction=\"Left\"/>\n"
    "</plonket>\n",
    [](const clsEnemy& e) -> int64_t { return e.Gravity; }};

const Slot kInt32Slots[] = {
    {"XValue", "properties", 2, 3,
     "<plonket>\n  <properties Gravity=\"0\" XValue=\"@\" YValue=\"1\" Direction=\"Left\"/>\n"
     "</plonket>\n",
     [](const clsEnemy& e) -> int64_t { return e.StartCell.X; }},
    {"YValue", "properties", 2, 3,
     "<plonket>\n  <properties Gravity=\"0\" XValue=\"1\" YValue=\"@\" Direction=\"Left\"/>\n"
     "</plonket>\n",
     [](const clsEnemy& e) -> int64_t { return e.StartCell.Y; }},
    {"Value", "if", 3, 5,
     "<plonket>\n  <nextBlock>\n    <if Item=\"a\" Operand=\"b\" Value=\"@\"/>\n  </nextBlock>\n"
     "</plonket>\n",
     [](const clsEnemy& e) -> int64_t {
       // Stored as a number, not as text.
       const ParamValue& value = (*e.Script.at(1).Params)[3];
       return std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : 12345;
     }},
};

const Slot kInt16Slots[] = {
    {"frames", "animation", 2, 3,
     "<plonket>\n  <animation frames=\"@\" delay=\"1\"/>\n</plonket>\n",
     [](const clsEnemy& e) -> int64_t { return e.FrameCount; }},
    {"delay", "animation", 2, 3, "<plonket>\n  <animation frames=\"1\" delay=\"@\"/>\n</plonket>\n",
     [](const clsEnemy& e) -> int64_t { return e.FrameDelay; }},
};

// Outcomes of a conversion besides a value: a fault whose message ends in "not a number", and
// a fault whose wording after the value is free.
constexpr int64_t kNotANumber = INT64_MIN;
constexpr int64_t kOtherFault = INT64_MAX;

class DefinitionTest : public ::testing::Test {
 protected:
  // Writes content as the definition file and has enemy read it.
  void Load(clsEnemy& enemy, const std::string& content) {
    enemy.LoadEnemy(dir_.Write("plonket.xml", content).string());
  }

  clsEnemy Loaded(const std::string& content) {
    clsEnemy enemy;
    Load(enemy, content);
    return enemy;
  }

  // The message of the fault that reading content on a new enemy raises.
  std::string FaultOf(const std::string& content) {
    try {
      Loaded(content);
    } catch (const Fault& fault) {
      return fault.what();
    }
    return "(no fault)";
  }

  std::string File() const { return (dir_.Path() / "plonket.xml").string(); }

  // The start of a fault message about the element at line:column.
  std::string At(int line, int column) const {
    return File() + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
  }

  // Reads text in the slot of a file and checks the value stored or the fault raised.
  void ExpectConversion(const Slot& slot, const std::string& text, int64_t expected) {
    SCOPED_TRACE(std::string(slot.Attribute) + "=\"" + text + "\"");
    std::string content = slot.File;
    content.replace(content.find('@'), 1, text);
    clsEnemy enemy;
    // Values that no case expects, so that a value left in place shows.
    enemy.Gravity = expected == 0;
    enemy.StartCell = {12345, 12345};
    enemy.FrameCount = enemy.FrameDelay = 1234;
    try {
      Load(enemy, content);
    } catch (const Fault& fault) {
      const std::string message = fault.what();
      const std::string start = At(slot.Line, slot.Column) + "\"" + slot.Attribute + "\" of <" +
                                slot.Element + "> is \"" + text + "\", ";
      if (expected == kNotANumber) {
        EXPECT_EQ(message, start + "not a number");
      } else if (expected == kOtherFault) {
        EXPECT_EQ(message.substr(0, start.size()), start);
        EXPECT_GT(message.size(), start.size()) << message;
      } else {
        ADD_FAILURE() << "expected " << expected << ", got the fault " << message;
      }
      return;
    }
    if (expected == kNotANumber || expected == kOtherFault) {
      ADD_FAILURE() << "expected a fault, got " << slot.Read(enemy);
    } else {
      EXPECT_EQ(slot.Read(enemy), expected);
    }
  }

  TempDir dir_;
};

TEST_F(DefinitionTest, ReadsTheUsualEnemyAndBuildsItsScript) {
  clsEnemy enemy = Stale();
  Load(enemy, kUsual);

  EXPECT_TRUE(enemy.Gravity);
  EXPECT_EQ(enemy.StartCell, (Coord{3, 2}));
  EXPECT_EQ(enemy.StartDirection, (Coord{1, 0}));
  EXPECT_EQ(enemy.FrameCount, 3);
  EXPECT_EQ(enemy.FrameDelay, 5);
  // The animation starts afresh, the enemy stands on its start cell with its start step, and
  // the pixel offset inside the cell is not the file's business.
  EXPECT_EQ(enemy.CurrentFrame, 0);
  EXPECT_EQ(enemy.FrameTick, 0);
  EXPECT_EQ(enemy.Cell, (Coord{3, 2}));
  EXPECT_EQ(enemy.Direction, (Coord{1, 0}));
  EXPECT_EQ(enemy.Offset, (Coord{12, -5}));
  // Entry 0 is never filled; the "if" holds two texts and a number, "setDirection" two texts.
  EXPECT_EQ(Entries(enemy), (std::vector<std::string>{"", R"(if["nextBlock","NotEqual",0])",
                                                      R"(setDirection["Reverse","0"])", "EndIf"}));
}

TEST_F(DefinitionTest, SectionsGoByExactNameInAnyOrderAndNumber) {
  const clsEnemy enemy = Loaded(R"(<level>
  <nextBlock><first/></nextBlock>
  <animation frames="9" delay="9"/>
  <properties Gravity="False" XValue="1" YValue="1" Direction="Right"/>
  <Properties Gravity="False" XValue="8" YValue="8" Direction="Left"/>
  <Animation frames="8" delay="8"/>
  <NextBlock><skipped/></NextBlock>
  <nextblock><skipped/></nextblock>
  <other>
    <properties Gravity="False" XValue="7" YValue="7" Direction="Left"/>
    <nextBlock><skipped/></nextBlock>
  </other>
  text between sections <!-- a note --> <?editor v="2"?> <![CDATA[raw]]>
  <properties Gravity="1" XValue="4" YValue="5" Direction="Up"/>
  <animation delay="6" frames="2" speed="fast"/>
  <nextBlock><second/></nextBlock>
</level>
)");
  EXPECT_TRUE(enemy.Gravity);
  EXPECT_EQ(enemy.StartCell, (Coord{4, 5}));
  // "Up" leaves what the first section's "Right" set.
  EXPECT_EQ(enemy.StartDirection, (Coord{-1, 0}));
  EXPECT_EQ(enemy.Direction, (Coord{-1, 0}));
  EXPECT_EQ(enemy.Cell, (Coord{4, 5}));
  EXPECT_EQ(enemy.FrameCount, 2);
  EXPECT_EQ(enemy.FrameDelay, 6);
  EXPECT_EQ(Entries(enemy), (std::vector<std::string>{"", "first", "second"}));
}

TEST_F(DefinitionTest, OnlyLeftAndRightSetTheStartDirection) {
  const struct {
    const char* Text;
    Coord Expected;
  } cases[] = {
      {"Left", {1, 0}},  {"Right", {-1, 0}}, {"&#76;eft", {1, 0}}, {"left", {0, 1}},
      {"RIGHT", {0, 1}}, {"Up", {0, 1}},     {"", {0, 1}},         {" Left", {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    clsEnemy enemy = Stale();
    Load(enemy,
         std::string(R"(<plonket><properties Gravity="0" XValue="1" YValue="1" Direction=")") +
             c.Text + R"("/></plonket>)");
    EXPECT_EQ(enemy.StartDirection, c.Expected);
    EXPECT_EQ(enemy.Direction, c.Expected);
  }
}

TEST_F(DefinitionTest, WhatTheFileLeavesOutKeepsItsValue) {
  const clsEnemy before = Stale();
  clsEnemy enemy = before;
  // Sections without entries: white space only, and a comment only.
  Load(enemy,
       "<plonket>\n  <nextBlock>\n \t\r\n </nextBlock>\n  <nextBlock><!-- later --></nextBlock>\n"
       "  <unknown Gravity=\"True\" XValue=\"1\" YValue=\"1\" frames=\"1\" delay=\"1\"/>\n"
       "</plonket>\n");

  clsEnemy expected = before;
  expected.CurrentFrame = 0;
  expected.FrameTick = 0;
  expected.Direction = before.StartDirection;
  expected.Cell = before.StartCell;
  EXPECT_EQ(Describe(enemy), Describe(expected));

  // A new enemy read from a file without any entry has no script at all, not even entry 0.
  EXPECT_TRUE(Loaded("<plonket/>").Script.empty());
}

TEST_F(DefinitionTest, ASecondFileStartsItsEntriesAtOneAgain) {
  clsEnemy enemy;
  Load(enemy, kUsual);
  Load(enemy, "<plonket><nextBlock><wait/><more/></nextBlock></plonket>");
  // The list is cut back to the new entries; entry 1 keeps the list of values it had, since
  // only an "if" entry gets a fresh one; entry 2 is new and has none.
  EXPECT_EQ(Entries(enemy),
            (std::vector<std::string>{"", R"(wait["nextBlock","NotEqual",0])", "more"}));
}

TEST_F(DefinitionTest, EachChildOfNextBlockAppendsItsEntries) {
  const struct {
    const char* Name;
    const char* Children;               // the content of the one "nextBlock" section
    std::vector<std::string> Expected;  // the entries after entry 0
  } cases[] = {
      {"if without children",
       R"(<if Item="a" Operand="b" Value="-3"/>)",
       {R"(if["a","b",-3])", "EndIf"}},
      {"attributes in any order, others ignored",
       R"(<if Value="2" Extra="x" Operand="b" Item="a"><setDirection YValue="y" Z="z" XValue="x"/></if>)",
       {R"(if["a","b",2])", R"(setDirection["x","y"])", "EndIf"}},
      {"texts unconverted, references resolved",
       R"(<if Item="a&amp;b" Operand=" &lt;&#62; " Value="0"><setDirection XValue="  3.5 " YValue=""/></if>)",
       {R"(if["a&b"," <> ",0])", R"(setDirection["  3.5 ",""])", "EndIf"}},
      {"IF is not if: no list, children unread", R"(<IF><setDirection/><if/></IF>)", {"IF"}},
      {"SetDirection inside if has no list",
       R"(<if Item="a" Operand="b" Value="1"><SetDirection XValue="Reverse" YValue="0"/></if>)",
       {R"(if["a","b",1])", "SetDirection", "EndIf"}},
      {"setDirection outside if: no list, attributes not needed",
       R"(<setDirection/><setDirection XValue="Reverse" YValue="0"/>)",
       {"setDirection", "setDirection"}},
      {"if inside if: no list, children unread, no EndIf of its own",
       R"(<if Item="a" Operand="b" Value="1"><if><setDirection/></if><setDirection XValue="x" YValue="y"/></if>)",
       {R"(if["a","b",1])", "if", R"(setDirection["x","y"])", "EndIf"}},
      {"EndIf inside if is an ordinary entry",
       R"(<if Item="a" Operand="b" Value="1"><EndIf/><wait/></if><after/>)",
       {R"(if["a","b",1])", "EndIf", "wait", "EndIf", "after"}},
      {"other children of if: no list, unread",
       R"(<if Item="a" Operand="b" Value="1"><other XValue="x"><setDirection/></other></if>)",
       {R"(if["a","b",1])", "other", "EndIf"}},
      {"children of other nodes unread", R"(<wait><if/><setDirection/></wait>)", {"wait"}},
      {"runs of text",
       R"(  go on <if Item="a" Operand="b" Value="1"> now &amp; then </if>x&#65;)",
       {"#text", R"(if["a","b",1])", "#text", "EndIf", "#text"}},
      {"CDATA sections",
       R"(<![CDATA[<raw>]]><if Item="a" Operand="b" Value="1"><![CDATA[x]]></if>)",
       {"#cdata-section", R"(if["a","b",1])", "#cdata-section", "EndIf"}},
      {"processing instructions give their target",
       R"(<?wait 3?><if Item="a" Operand="b" Value="1"><?Turn now?></if>)",
       {"wait", R"(if["a","b",1])", "Turn", "EndIf"}},
      {"white space gives no entry",
       "\n\t <if Item=\"a\" Operand=\"b\" Value=\"1\">\r\n  \t</if>  \n",
       {R"(if["a","b",1])", "EndIf"}},
      {"comments give no entry",
       R"(<!-- a --><if Item="a" Operand="b" Value="1"><!-- b --><setDirection XValue="x" YValue="y"/><!-- c --></if><!-- d -->)",
       {R"(if["a","b",1])", R"(setDirection["x","y"])", "EndIf"}},
      {"a comment alone in an if",
       R"(<if Item="a" Operand="b" Value="1"> <!-- nothing yet --> </if>)",
       {R"(if["a","b",1])", "EndIf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
    EXPECT_EQ(Entries(Loaded(std::string("<plonket><nextBlock>") + c.Children +
                             "</nextBlock></plonket>")),
              expected);
  }
}

TEST_F(DefinitionTest, WhatComesBeforeTheRootElementIsPassedOver) {
  const std::string usual = Describe(Loaded(kUsual));
  const char* const prologs[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
      "<!-- the usual walker -->\n",
      "<?editor version=\"2\"?>\n",
      "<!DOCTYPE plonket>\n",
      "<!DOCTYPE plonket SYSTEM \"http://example.invalid/plonket.dtd\">\n",
      "\xEF\xBB\xBF",
      "\n  \n",
      R"(<?xml version="1.0"?>
<!-- a -->
<?editor?>
<!DOCTYPE plonket [
  <!ELEMENT plonket ANY>
]>
<!-- b -->
)",
  };
  for (const char* prolog : prologs) {
    SCOPED_TRACE(prolog);
    EXPECT_EQ(Describe(Loaded(prolog + std::string(kUsual) + "<!-- after -->\n")), usual);
  }

  // An entity of the document's own declarations is resolved in an attribute.
  EXPECT_EQ(Describe(Loaded(R"(<!DOCTYPE plonket [ <!ENTITY turn "Reverse"> ]>
<plonket>
  <properties Gravity="True" XValue="3" YValue="2" Direction="Left"/>
  <animation frames="3" delay="5"/>
  <nextBlock>
    <if Item="nextBlock" Operand="NotEqual" Value="0">
      <setDirection XValue="&turn;" YValue="0"/>
    </if>
  </nextBlock>
</plonket>
)")),
            usual);
}

TEST_F(DefinitionTest, Utf16WithByteOrderMarkReadsLikeUtf8) {
  const std::string utf8 =
      "<plonket>\n"
      "  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n"
      "  <nextBlock>\n"
      "    <if Item=\"Gr\xC3\xB6\xC3\x9F"
      "e\" Operand=\"\xE2\x86\x92\" Value=\"-7\">\n"
      "      <setDirection XValue=\"Reverse\" YValue=\"\xC3\xA9t\xC3\xA9\"/>\n"
      "      <caf\xC3\xA9/>\n"
      "    </if>\n"
      "  </nextBlock>\n"
      "</plonket>\n";
  const std::string expected = Describe(Loaded(utf8));
  EXPECT_EQ(Entries(Loaded(utf8))[1],
            "if[\"Gr\xC3\xB6\xC3\x9F"
            "e\",\"\xE2\x86\x92\",-7]");
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    EXPECT_EQ(Describe(Loaded(Utf16(utf8, bigEndian))), expected);
  }
}

TEST_F(DefinitionTest, BooleansAreWordsInAnyCaseOrNumbers) {
  const struct {
    const char* Text;
    int64_t Expected;  // 1 True, 0 False, or kOtherFault
  } cases[] = {
      {"True", 1},
      {"false", 0},
      {"TRUE", 1},
      {"fAlSe", 0},
      {"0", 0},
      {"1", 1},
      {"-2", 1},
      {"0.0", 0},
      {"0.4", 1},
      {"-0", 0},
      {"+3.5", 1},
      {"", kOtherFault},
      {"yes", kOtherFault},
      {"Tru", kOtherFault},
      {"Truer", kOtherFault},
      {"1x", kOtherFault},
      {"abc", kOtherFault},
  };
  for (const auto& c : cases) {
    ExpectConversion(kBooleanSlot, c.Text, c.Expected);
  }
}

TEST_F(DefinitionTest, IntegersRoundHalvesToEvenAndStayInRange) {
  const struct {
    const char* Text;
    int64_t As16;  // what a 16-bit attribute stores, or kNotANumber, or kOtherFault (range)
    int64_t As32;  // the same for a 32-bit attribute
  } cases[] = {
      {"-3", -3, -3},
      {"0", 0, 0},
      {"2.5", 2, 2},
      {"3.5", 4, 4},
      {"-2.5", -2, -2},
      {"-3.5", -4, -4},
      {"0.5", 0, 0},
      {"1.5", 2, 2},
      {"2.51", 3, 3},
      {"2.500", 2, 2},
      {"2.4999", 2, 2},
      {"  7 ", 7, 7},
      {"+5", 5, 5},
      {".5", 0, 0},
      {"5.", 5, 5},
      {"007", 7, 7},
      {"-0", 0, 0},
      {"32767", 32767, 32767},
      {"-32768", -32768, -32768},
      {"32768", kOtherFault, 32768},
      {"-32769", kOtherFault, -32769},
      {"32766.5", 32766, 32766},
      {"32767.5", kOtherFault, 32768},
      {"-32768.5", -32768, -32768},
      {"2147483647", kOtherFault, 2147483647},
      {"-2147483648", kOtherFault, -2147483648LL},
      {"2147483648", kOtherFault, kOtherFault},
      {"-2147483649", kOtherFault, kOtherFault},
      {"2147483647.5", kOtherFault, kOtherFault},
      {"-2147483648.5", kOtherFault, -2147483648LL},
      {"99999999999999999999", kOtherFault, kOtherFault},
      {"1e3", kNotANumber, kNotANumber},
      {"0x10", kNotANumber, kNotANumber},
      {"", kNotANumber, kNotANumber},
      {"abc", kNotANumber, kNotANumber},
      {"-", kNotANumber, kNotANumber},
      {".", kNotANumber, kNotANumber},
      {"+-1", kNotANumber, kNotANumber},
      {"--1", kNotANumber, kNotANumber},
      {"1 2", kNotANumber, kNotANumber},
      {"1.2.3", kNotANumber, kNotANumber},
  };
  for (const auto& c : cases) {
    for (const Slot& slot : kInt16Slots) ExpectConversion(slot, c.Text, c.As16);
    for (const Slot& slot : kInt32Slots) ExpectConversion(slot, c.Text, c.As32);
  }
}

TEST_F(DefinitionTest, FaultsNameFileLineColumnAndAttribute) {
  const struct {
    const char* Content;
    int Line;
    int Column;
    const char* Message;
  } cases[] = {
      {"<plonket>\n  <animation frames=\"3\" delay=\"5\"/>\n  <!-- the start -->\n"
       "  <properties Direction=\"Left\" YValue=\"2\" Gravity=\"True\"/>\n</plonket>\n",
       4, 3, "<properties> has no \"XValue\" attribute"},
      {"<plonket>\n  <properties Direction=\"Left\" XValue=\"x\"/>\n</plonket>\n", 2, 3,
       "<properties> has no \"Gravity\" attribute"},
      // A missing attribute that the tag writes with a slip is told at that attribute; one the
      // reader reads itself is no slip ("YValue" for a missing "XValue").
      {"<plonket>\n  <properties gravity=\"True\" XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>"
       "\n</plonket>\n",
       2, 15,
       "<properties> has no \"Gravity\" attribute, but has \"gravity\": did you mean \"Gravity\"?"},
      {"<plonket>\n  <properties Gravity=\"True\" XVlaue=\"3\" YValue=\"2\" Direction=\"Left\"/>"
       "\n</plonket>\n",
       2, 30,
       "<properties> has no \"XValue\" attribute, but has \"XVlaue\": did you mean \"XValue\"?"},
      {"<plonket><animation frames=\"3\" dealy=\"5\"/></plonket>", 1, 32,
       "<animation> has no \"delay\" attribute, but has \"dealy\": did you mean \"delay\"?"},
      {"<plonket><animation frames=\"3\" pause=\"5\"/></plonket>", 1, 10,
       "<animation> has no \"delay\" attribute"},
      {"<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" Direction=\"Left\"/>\n</plonket>\n",
       2, 3, "<properties> has no \"YValue\" attribute"},
      {"<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\"/>\n</plonket>\n", 2, 3,
       "<properties> has no \"Direction\" attribute"},
      {"<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n"
       "  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\"/>\n</plonket>\n",
       3, 3, "<properties> has no \"Direction\" attribute"},
      {"<plonket><animation delay=\"5\"/></plonket>", 1, 10,
       "<animation> has no \"frames\" attribute"},
      {"<plonket><animation frames=\"x\"/></plonket>", 1, 10,
       "\"frames\" of <animation> is \"x\", not a number"},
      {"<plonket><animation frames=\"3\"/></plonket>", 1, 10,
       "<animation> has no \"delay\" attribute"},
      {"<?xml version=\"1.0\"?>\n<!-- a level -->\n<plonket>\n  <animation frames=\"3\"/>\n"
       "</plonket>\n",
       4, 3, "<animation> has no \"delay\" attribute"},
      {"<plonket>\n  <nextBlock>\n    <wait/>\n    <if Operand=\"NotEqual\" Value=\"abc\"/>\n"
       "  </nextBlock>\n</plonket>\n",
       4, 5, "<if> has no \"Item\" attribute"},
      {"<plonket>\n  <nextBlock>\n    <if Item=\"nextBlock\" Value=\"0\"/>\n  </nextBlock>\n"
       "</plonket>\n",
       3, 5, "<if> has no \"Operand\" attribute"},
      {"<plonket>\n  <nextBlock>\n    <if Item=\"nextBlock\"\n        Operand=\"NotEqual\">\n"
       "    </if>\n  </nextBlock>\n</plonket>\n",
       3, 5, "<if> has no \"Value\" attribute"},
      {"<plonket><nextBlock><wait/><if Item=\"a\" Operand=\"b\"/></nextBlock></plonket>", 1, 28,
       "<if> has no \"Value\" attribute"},
      {"<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n"
       "  <animation frames=\"3\" delay=\"5\"/>\n  <nextBlock>\n    <wait/>\n"
       "    <!-- turn at walls -->\n"
       "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"abc\">\n"
       "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n    </if>\n  </nextBlock>\n"
       "</plonket>\n",
       7, 5, "\"Value\" of <if> is \"abc\", not a number"},
      {"<plonket>\n  <nextBlock>\n    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
       "      <setDirection YValue=\"0\"/>\n    </if>\n  </nextBlock>\n</plonket>\n",
       4, 7, "<setDirection> has no \"XValue\" attribute"},
      {"<plonket>\n  <nextBlock>\n    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
       "      <wait/> <setDirection XValue=\"Reverse\"/>\n    </if>\n  </nextBlock>\n"
       "</plonket>\n",
       4, 15, "<setDirection> has no \"YValue\" attribute"},
  };
  // The place is that of the element as the designer sees it, however the file is stored.
  const auto crlf = [](std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      text.insert(at, "\r");
    }
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Content);
    const std::string expected = At(c.Line, c.Column) + c.Message;
    EXPECT_EQ(FaultOf(c.Content), expected);
    EXPECT_EQ(FaultOf(crlf(c.Content)), expected) << "with CR LF line ends";
    EXPECT_EQ(FaultOf(Utf16(c.Content, false)), expected) << "in UTF-16";
  }

  // Far into a long file, beyond what the parser holds of it at once.
  std::string longFile = "<plonket>\n  <nextBlock>\n";
  for (int i = 0; i < 5000; ++i) longFile += "    <wait/><!-- " + std::string(60, '=') + " -->\n";
  longFile += "      <if Item=\"nextBlock\" Value=\"0\"/>\n  </nextBlock>\n</plonket>\n";
  EXPECT_EQ(FaultOf(longFile), At(5003, 7) + "<if> has no \"Operand\" attribute");
  EXPECT_EQ(FaultOf(Utf16(longFile, false)), At(5003, 7) + "<if> has no \"Operand\" attribute");
}

TEST_F(DefinitionTest, AFileThatCannotBeReadIsAFaultNamingIt) {
  for (const char* content : {"", "<plonket>\n  <properties Gravity=\"True\"\n</plonket>\n",
                              "<plonket></Plonket>", "<?xml version=\"1.0\"?>\n"}) {
    SCOPED_TRACE(content);
    EXPECT_EQ(FaultOf(content).rfind(File() + ":", 0), 0u) << FaultOf(content);
  }
  clsEnemy enemy;
  const std::string absent = (dir_.Path() / "absent.xml").string();
  try {
    enemy.LoadEnemy(absent);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(std::string(fault.what()).rfind(absent, 0), 0u) << fault.what();
  }
}

}  // namespace
