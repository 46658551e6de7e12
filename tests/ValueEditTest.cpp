// Values of plonket.xml changed in place: how each one turns, what a save writes of it (that
// attribute's bytes and no other, in every encoding), what cannot be written and why, and undo
// and redo across painting and turning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/edit/LevelEditor.h"
#include "app/edit/ValueTurn.h"
#include "enemy/StartCellRewrite.h"
#include "enemy/XmlCodeUnits.h"
#include "platform/XmlStartTags.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

// Start tags of Definition, counted as the window counts them.
constexpr int32_t kProperties = 2, kAnimation = 3, kIf = 5;

struct Values {
  std::string Direction = "Left";
  std::string Delay = "5";
  std::string Value = "0";
};

// A definition with what a rewrite must keep: a declaration, a comment with a character that
// is not ASCII (in the file's encoding), an earlier properties element, single quotes, spaces
// round '=', tabs, line ends of both kinds, and the if and its command on one line.
std::string Definition(const std::string& declaration, const Values& v) {
  return declaration +
         "<!-- caf\xC3\xA9 enemy -->\r\n<plonket>\r\n"
         "  <properties Gravity=\"False\" XValue=\"9\" YValue=\"9\" Direction=\"Right\"/>\n"
         "  <properties Gravity = 'True' XValue='3'\tYValue=\"5\" Direction = '" +
         v.Direction +
         "'/>\r\n"
         "  <animation frames=\"3\"  delay='" +
         v.Delay +
         "'/>\n"
         "  <nextBlock><if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"" +
         v.Value +
         "\"><setDirection XValue=\"Reverse\" YValue=\"0\"/></if></nextBlock>\n"
         "</plonket>\n";
}

std::string Utf16(const std::string& utf8, bool bigEndian) {
  // Only the one two-byte character of Definition is not ASCII.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (size_t i = 0; i < utf8.size(); ++i) {
    char16_t c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC3) c = static_cast<char16_t>(0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

enum class Encoding { Utf8, Utf8Mark, Latin1, Utf16Le, Utf16Be };

std::string Encoded(Encoding encoding, const Values& v) {
  switch (encoding) {
    case Encoding::Utf8:
      return Definition("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", v);
    case Encoding::Utf8Mark:
      return "\xEF\xBB\xBF" + Definition("", v);
    case Encoding::Latin1: {
      std::string text = Definition("<?xml version='1.0' encoding='ISO-8859-1'?>\n", v);
      text.replace(text.find("\xC3\xA9"), 2, "\xE9");
      return text;
    }
    case Encoding::Utf16Le:
      return Utf16(Definition("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", v), false);
    case Encoding::Utf16Be:
      return Utf16(Definition("", v), true);
  }
  return "";
}

struct EditedLevel {
  explicit EditedLevel(const std::string& definition) {
    dir.Write("map.txt", kPacingFloor);
    dir.Write("plonket.xml", definition);
    editor.TakeLevel();
  }
  std::string Save() {
    return editor.Save([](const std::string&) { return LevelEditor::Conflict::Overwrite; });
  }
  std::string OnDisk() const { return Slurp(dir.Path() / "plonket.xml"); }

  TempDir dir;
  LevelEditor editor{dir.Path(), [] {}};
};

// A turned value is saved into the attribute that set it and nowhere else, whatever the
// encoding; the level of the edit is the level of the saved file.
TEST(ValueSaveTest, WritesOnlyThatAttributesBytesInEveryEncoding) {
  struct Turn {
    const char* Name;
    ValueAddress Address;
    int32_t Steps;
    Values After;
  };
  const std::vector<Turn> turns{
      {"delay up by 3", {kAnimation, "delay"}, 3, Values{"Left", "8", "0"}},
      {"Direction to the next word", {kProperties, "Direction"}, 1, Values{"Right", "5", "0"}},
      {"Direction back, round", {kProperties, "Direction"}, -1, Values{"None", "5", "0"}},
      {"the if's Value down past 0", {kIf, "Value"}, -12, Values{"Left", "5", "-12"}},
  };
  for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf8Mark, Encoding::Latin1,
                                  Encoding::Utf16Le, Encoding::Utf16Be}) {
    for (const Turn& turn : turns) {
      SCOPED_TRACE(std::string(turn.Name) + ", encoding " +
                   std::to_string(static_cast<int>(encoding)));
      EditedLevel level(Encoded(encoding, Values{}));
      EXPECT_EQ(level.editor.Turn(turn.Address, turn.Steps), "");
      const Level edited = level.editor.TakeLevel();
      EXPECT_TRUE(level.editor.Unsaved());
      EXPECT_EQ(level.Save(), "saved");
      EXPECT_EQ(level.OnDisk(), Encoded(encoding, turn.After));
      EXPECT_FALSE(level.editor.Unsaved());
      const Level saved = ReadLevel(level.dir.Path());
      EXPECT_EQ(edited.Enemy.StartDirection, saved.Enemy.StartDirection);
      EXPECT_EQ(edited.Enemy.FrameDelay, saved.Enemy.FrameDelay);
      ASSERT_EQ(edited.Enemy.Script.size(), saved.Enemy.Script.size());
      EXPECT_EQ(edited.Enemy.Script[1].Params.value()[3], saved.Enemy.Script[1].Params.value()[3]);
    }
  }
}

// A value not written out plainly in its own tag does not turn, and says why; nothing changes.
TEST(ValueSaveTest, RefusesValuesThatAreNotWrittenPlainly) {
  struct Refusal {
    const char* Name;
    std::string Bytes;
    ValueAddress Address;
    const char* Why;
  };
  const std::string body =
      "<properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" "
      "Direction=\"Left\"/><nextBlock><if Item=\"nextBlock\" "
      "Operand=\"NotEqual\" Value=\"0\"><setDirection XValue=\"Reverse\" "
      "YValue=\"0\"/></if></nextBlock></plonket>";
  const std::vector<Refusal> cases{
      {"an entity",
       "<!DOCTYPE plonket [<!ENTITY slow \"9\">]><plonket><animation frames=\"3\" "
       "delay=\"&slow;\"/>" +
           body,
       {1, "delay"},
       "delay of <animation> comes from a reference"},
      {"a character reference",
       "<plonket><animation frames=\"3\" delay=\"&#57;\"/>" + body,
       {1, "delay"},
       "delay of <animation> comes from a reference"},
      {"a default of the DTD",
       "<!DOCTYPE plonket [<!ATTLIST animation delay CDATA \"5\">]><plonket>"
       "<animation frames=\"3\"/>" +
           body,
       {1, "delay"},
       "<animation> has no delay written in the file"},
      {"an element from an entity before it",
       "<!DOCTYPE plonket [<!ENTITY anim '<animation frames=\"3\" delay=\"5\"/>'>]><plonket>"
       "&anim;" +
           body,
       {3, "Value"},
       "the elements read from the file are not its tags one for one (elements of an entity, or "
       "tags the parser does not read), so its values cannot be rewritten"},
      {"an attribute the rules never read",
       "<plonket><animation frames=\"3\" delay=\"5\" "
       "speed=\"2\"/>" +
           body,
       {1, "speed"},
       "speed of <animation> is no value the rules read"},
      {"an if outside nextBlock",
       "<plonket><animation frames=\"3\" delay=\"5\"/>"
       "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\"/>" +
           body,
       {2, "Value"},
       "Value of <if> is no value the rules read"},
      {"no such element",
       "<plonket><animation frames=\"3\" delay=\"5\"/>" + body,
       {40, "delay"},
       "the file has no element number 40"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.Name);
    EditedLevel level(c.Bytes);
    ASSERT_TRUE(level.editor.HasLevel());
    EXPECT_EQ(level.editor.Turn(c.Address, 1), c.Why);
    EXPECT_FALSE(level.editor.Unsaved());
    EXPECT_FALSE(level.editor.Undo() && level.editor.Undo());
  }
}

// Numbers stay within what the rules read sensibly; choices go round their words.
TEST(ValueTurnTest, NumbersStayInBoundsAndChoicesGoRound) {
  struct Case {
    const char* Element;
    std::vector<std::string> Enclosing;
    const char* Attribute;
    const char* Text;
    int32_t Steps;
    const char* Turned;
  };
  const std::vector<std::string> section{"plonket"}, inIf{"nextBlock", "plonket"},
      command{"if", "nextBlock", "plonket"};
  const std::vector<Case> cases{
      {"animation", section, "delay", "1", -1, "1"},
      {"animation", section, "delay", "32767", 1, "32767"},
      {"animation", section, "delay", "0", -1, "0"},     // beyond a bound: not further out
      {"animation", section, "delay", "-4", 1, "1"},     // and turned in, to the bound
      {"animation", section, "delay", " 7.5 ", 1, "9"},  // read as the rules read it: 8
      {"animation", section, "frames", "5", 1, "5"},
      {"animation", section, "frames", "9", -1, "5"},
      {"animation", section, "frames", "3", -4, "2"},
      {"properties", section, "XValue", "3", 20, "10"},
      {"properties", section, "YValue", "2", -5, "1"},
      {"properties", section, "Direction", "Left", 1, "Right"},
      {"properties", section, "Direction", "Left", 2, "None"},
      {"properties", section, "Direction", "Left", 3, "Left"},
      {"properties", section, "Direction", "Left", -1, "None"},
      {"properties", section, "Direction", "Lfet", 1, "Left"},
      {"properties", section, "Direction", "Lfet", -1, "None"},
      {"properties", section, "Gravity", "True", 1, "False"},
      {"properties", section, "Gravity", "1", 1, "True"},
      {"if", inIf, "Item", "nextBlock", 1, "None"},
      {"if", inIf, "Operand", "None", 1, "NotEqual"},
      {"if", inIf, "Value", "0", -1, "-1"},
      {"if", inIf, "Value", "32766", 5, "32767"},
      {"setDirection", command, "XValue", "Reverse", 1, "0"},
      {"setDirection", command, "XValue", "7", 1, "Reverse"},
      {"setDirection", command, "YValue", "0", 3, "1"},
      {"setDirection", command, "YValue", "up", -1, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Attribute) + "=" + c.Text + " by " + std::to_string(c.Steps));
    ValueInFile value{c.Element, c.Enclosing, false, c.Text, ""};
    const TurnedValue turned = TurnValueText(value, c.Attribute, c.Steps);
    EXPECT_EQ(turned.Text.value_or("refused: " + turned.WhyNot), c.Turned);
  }
}

// Undo and redo go through paint strokes and turns alike, and a save after an undo writes the
// state undone to.
TEST(ValueEditTest, UndoAndRedoCoverPaintingAndTurning) {
  EditedLevel level(UsualPlonket(3, 5));
  const auto delay = [&] { return level.editor.TakeLevel().Enemy.FrameDelay; };
  const auto block = [&] { return level.editor.TakeLevel().Map(MapIndex(2, 2)); };
  LevelEdit paint = level.editor.Current();
  paint.Map.Set(MapIndex(2, 2), 4);
  level.editor.Change(paint);
  level.editor.EndStroke();
  ASSERT_EQ(level.editor.Turn({2, "delay"}, 2), "");  // UsualPlonket: animation is tag 2
  ASSERT_EQ(level.editor.Turn({2, "delay"}, 2), "");
  EXPECT_EQ(delay(), 9);
  EXPECT_EQ(block(), 4);
  ASSERT_TRUE(level.editor.Undo());
  EXPECT_EQ(delay(), 7);
  ASSERT_TRUE(level.editor.Undo());
  EXPECT_EQ(delay(), 5);
  EXPECT_EQ(block(), 4);
  ASSERT_TRUE(level.editor.Undo());
  EXPECT_EQ(block(), 0);
  EXPECT_FALSE(level.editor.Unsaved());
  ASSERT_TRUE(level.editor.Redo());
  ASSERT_TRUE(level.editor.Redo());
  EXPECT_EQ(delay(), 7);
  EXPECT_EQ(level.Save(), "saved");
  std::string expected = UsualPlonket(3, 5);
  expected.replace(expected.find("delay=\"5\""), 9, "delay=\"7\"");
  EXPECT_EQ(level.OnDisk(), expected);
  // The state saved is the one not marked; the one after it is an edit again.
  ASSERT_TRUE(level.editor.Redo());
  EXPECT_TRUE(level.editor.Unsaved());
  ASSERT_TRUE(level.editor.Undo());
  EXPECT_FALSE(level.editor.Unsaved());
}

// The start's own XValue and YValue move the start, as a drag does, and a save writes it with
// the other values turned.
TEST(ValueEditTest, TheStartTurnsAsItIsDragged) {
  EditedLevel level(UsualPlonket(3, 5));
  ASSERT_EQ(level.editor.Turn({1, "XValue"}, 4), "");
  ASSERT_EQ(level.editor.Turn({1, "YValue"}, -1), "");
  ASSERT_EQ(level.editor.Turn({1, "Direction"}, 1), "");
  EXPECT_EQ(level.editor.Current().Start, (Coord{7, 4}));
  const Level edited = level.editor.TakeLevel();
  EXPECT_EQ(edited.Enemy.Cell, (Coord{7, 4}));
  EXPECT_EQ(edited.Enemy.Direction, (Coord{-1, 0}));
  EXPECT_EQ(level.Save(), "saved");
  std::string expected = UsualPlonket(7, 4);
  expected.replace(expected.find("\"Left\""), 6, "\"Right\"");
  EXPECT_EQ(level.OnDisk(), expected);
}

// Overwrite puts the turned values into the definition as another program saved it, keeping
// that program's change; a save that would put them into other elements is refused.
TEST(ValueEditTest, OverwriteKeepsAnotherProgramsUnrelatedChange) {
  EditedLevel level(UsualPlonket(3, 5));
  ASSERT_EQ(level.editor.Turn({2, "delay"}, 3), "");
  ASSERT_EQ(level.editor.Turn({4, "Value"}, 2), "");
  std::string theirs = UsualPlonket(3, 5);
  theirs.replace(theirs.find("Gravity=\"True\""), 14, "Gravity=\"False\"");
  const std::filesystem::path renamed = level.dir.Write(".theirs", theirs);
  std::filesystem::rename(renamed, level.dir.Path() / "plonket.xml");
  std::string asked;
  EXPECT_EQ(level.editor.Save([&](const std::string& files) {
    asked = files;
    return LevelEditor::Conflict::Overwrite;
  }),
            "saved");
  EXPECT_EQ(asked, "plonket.xml");
  std::string expected = theirs;
  expected.replace(expected.find("delay=\"5\""), 9, "delay=\"8\"");
  expected.replace(expected.find("Value=\"0\""), 9, "Value=\"2\"");
  EXPECT_EQ(level.OnDisk(), expected);
  EXPECT_TRUE(level.editor.RereadWanted());
  const Level after = level.editor.TakeLevel();
  EXPECT_EQ(after.Enemy.FrameDelay, 8);
  EXPECT_FALSE(after.Enemy.Gravity);
  EXPECT_FALSE(level.editor.Unsaved());

  // Their save adds an element before the values: they are not put into other elements.
  ASSERT_EQ(level.editor.Turn({2, "delay"}, 1), "");
  std::string moved = expected;
  moved.replace(moved.find("  <animation"), 0, "  <note/>\n");
  level.dir.Write("plonket.xml", moved);
  EXPECT_EQ(level.Save(),
            "saved the map; the values are not saved: plonket.xml on disk has the <animation> of "
            "delay at another place");
  EXPECT_EQ(level.OnDisk(), moved);
  EXPECT_TRUE(level.editor.Unsaved());
}

// A value turned goes, at Overwrite, only into the very element it was turned in: the one that
// stands where it stood when the file was read, with its start tag and those round it written
// alike. Where another program's save put an element before it, moved it into another section
// or changed its tag, the values are not saved and the status line says why; where the save
// only added elements elsewhere, the value goes into its own element, wherever its number now is.
TEST(ValueEditTest, OverwriteWritesOnlyIntoTheElementAsRead) {
  const auto anim = [](int delay, int frames = 3) {
    return "  <animation frames=\"" + std::to_string(frames) + "\" delay=\"" +
           std::to_string(delay) + "\"/>\n";
  };
  const auto when = [](int value) {
    return "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"" + std::to_string(value) +
           "\">\n      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n    </if>\n";
  };
  const auto section = [](const std::string& body) {
    return "  <nextBlock>\n" + body + "  </nextBlock>\n";
  };
  const auto file = [](const std::string& body) {
    return "<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" "
           "Direction=\"Left\"/>\n" +
           body + "</plonket>\n";
  };
  // Tags: 1 properties, 2 animation, 3 and 6 nextBlock, 4 and 7 their ifs, 5 and 8 commands.
  const std::string read = file(anim(8) + section(when(0)) + section(when(1)));
  const std::string moved = "plonket.xml on disk has the <animation> of delay at another place";
  struct Case {
    const char* Name;
    ValueAddress Turned;
    int32_t Steps;
    std::string Theirs;
    std::string Words;  // after "saved the map; the values are not saved: "; empty: saved
    std::string Saved;  // the definition on disk after the save, when saved
  };
  const std::vector<Case> cases{
      {"an animation put before it",
       {2, "delay"},
       3,
       file(anim(30) + anim(8) + section(when(0)) + section(when(1))),
       moved,
       ""},
      {"its if moved into the other section",
       {4, "Value"},
       2,
       file(anim(8) + section("") + section(when(1) + when(0))),
       "plonket.xml on disk has the <if> of Value at another place",
       ""},
      {"the sections swapped: a command written alike in its place",
       {5, "YValue"},
       1,
       file(anim(8) + section(when(1)) + section(when(0))),
       "plonket.xml on disk has the <setDirection> of YValue at another place",
       ""},
      {"its own tag changed",
       {2, "delay"},
       3,
       file(anim(8, 4) + section(when(0)) + section(when(1))),
       "plonket.xml on disk has the <animation> of delay changed or removed",
       ""},
      {"its element removed",
       {2, "delay"},
       3,
       file(section(when(0)) + section(when(1))),
       "plonket.xml on disk has the <animation> of delay changed or removed",
       ""},
      {"an if added after it",
       {4, "Value"},
       2,
       file(anim(8) + section(when(0) + when(5)) + section(when(1))),
       "",
       file(anim(8) + section(when(2) + when(5)) + section(when(1)))},
      {"an if added in an earlier section",
       {7, "Value"},
       2,
       file(anim(8) + section(when(0) + when(5)) + section(when(1))),
       "",
       file(anim(8) + section(when(0) + when(5)) + section(when(3)))},
      {"their own value turned elsewhere",
       {2, "delay"},
       3,
       file(anim(8) + section(when(0)) + section(when(9))),
       "",
       file(anim(11) + section(when(0)) + section(when(9)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditedLevel level(read);
    ASSERT_EQ(level.editor.Turn(c.Turned, c.Steps), "");
    // Saved as editors save: a new file renamed over the old one.
    std::filesystem::rename(level.dir.Write(".theirs", c.Theirs), level.dir.Path() / "plonket.xml");
    if (c.Words.empty()) {
      EXPECT_EQ(level.Save(), "saved");
      EXPECT_EQ(level.OnDisk(), c.Saved);
      EXPECT_FALSE(level.editor.Unsaved());
    } else {
      EXPECT_EQ(level.Save(), "saved the map; the values are not saved: " + c.Words);
      EXPECT_EQ(level.OnDisk(), c.Theirs);
      EXPECT_TRUE(level.editor.Unsaved());
    }
  }
}

// The start goes, at Overwrite, only into the <properties> that set it when the file was read,
// and only while that element still sets the start: where another program's save put a later
// <properties> after it (which now sets the start) or changed its tag, the start is not saved
// and the status line says why; where their save changed another element, both are saved.
TEST(ValueEditTest, OverwriteWritesTheStartOnlyIntoThePropertiesAsRead) {
  const std::string read = UsualPlonket(3, 5);
  const auto in = [](std::string text, const std::string& find, const std::string& put) {
    return text.replace(text.find(find), find.size(), put);
  };
  const auto with = [&](const std::string& find, const std::string& put) {
    return in(read, find, put);
  };
  const std::string later = "  <properties Gravity=\"False\" XValue=\"9\" YValue=\"9\"/>\n";
  const struct {
    const char* What;
    std::string Theirs;
    std::string Words;  // after "saved the map; the start is not saved: "; empty: saved
    std::string Saved;  // the file after a save
  } cases[] = {
      {"a later properties put after it", with("  <animation", later + "  <animation"),
       "plonket.xml on disk has the <properties> that set the start no longer setting it", ""},
      {"an earlier properties put before it", with("  <properties", later + "  <properties"),
       "plonket.xml on disk has the <properties> that set the start at another place", ""},
      {"its tag changed", with("Gravity=\"True\"", "Gravity=\"False\""),
       "plonket.xml on disk has the <properties> that set the start changed or removed", ""},
      {"their animation changed", with("delay=\"5\"", "delay=\"9\""), "",
       in(with("delay=\"5\"", "delay=\"9\""), "XValue=\"3\" YValue=\"5\"",
          "XValue=\"7\" YValue=\"2\"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EditedLevel level(read);
    ASSERT_EQ(level.editor.Turn({1, "XValue"}, 4), "");
    ASSERT_EQ(level.editor.Turn({1, "YValue"}, -3), "");
    std::filesystem::rename(level.dir.Write(".theirs", c.Theirs), level.dir.Path() / "plonket.xml");
    if (c.Words.empty()) {
      EXPECT_EQ(level.Save(), "saved");
      EXPECT_EQ(level.OnDisk(), c.Saved);
      EXPECT_FALSE(level.editor.Unsaved());
    } else {
      EXPECT_EQ(level.Save(), "saved the map; the start is not saved: " + c.Words);
      EXPECT_EQ(level.OnDisk(), c.Theirs);
      EXPECT_TRUE(level.editor.Unsaved());
    }
  }
}

// The edited level is read from the edited bytes: its warnings are those of the edited file.
TEST(ValueEditTest, WarningsAreThoseOfTheEditedFile) {
  EditedLevel level(UsualPlonket(3, 5));
  ASSERT_EQ(level.editor.Turn({2, "frames"}, 2), "");
  const Level edited = level.editor.TakeLevel();
  ASSERT_EQ(edited.Warnings.size(), 1u);
  EXPECT_NE(edited.Warnings[0].Message.find("frames is 5"), std::string::npos)
      << edited.Warnings[0].Message;
  // Every start-up of the same level holds it still, for the panel.
  EXPECT_EQ(level.editor.TakeLevel().Warnings, edited.Warnings);
}

}  // namespace

namespace {

// The editor numbers start tags as the window numbers the values it shows (FindStartTags): a
// comment, a processing instruction, CDATA or the DOCTYPE holding a '<' counts for neither.
TEST(ValueAddressTest, TheEditorCountsStartTagsAsTheWindowDoes) {
  const std::vector<std::string> files{
      Encoded(Encoding::Utf16Le, Values{}),
      Encoded(Encoding::Latin1, Values{}),
      "<!DOCTYPE plonket [<!ENTITY close \"<x>\"> <!-- <y> --> <?pi <z> ?>]>\n<plonket>"
      "<?note <not/> ?><![CDATA[<nor/>]]><!-- <nor/> --><properties a='<'/><animation/>"
      "<nextBlock><if><setDirection/></if></nextBlock></plonket>",
  };
  for (const std::string& bytes : files) {
    std::vector<std::string> shown;
    for (const XmlStartTag& tag : FindStartTags(bytes)) shown.push_back(tag.Name);
    std::vector<std::string> edited;
    for (size_t n = 0; n < shown.size(); ++n) {
      edited.push_back(FindValue(bytes, static_cast<int32_t>(n), "x").Element);
    }
    EXPECT_EQ(edited, shown);
    EXPECT_FALSE(FindValue(bytes, static_cast<int32_t>(shown.size()), "x").WhyNot.empty());
    EXPECT_GE(edited.size(), 6u);
  }
}

}  // namespace

namespace {

// While the definition does not read, the map alone is edited and saved; the definition's
// bytes stay as they are, and once it reads the level has the map as painted.
TEST(LevelEditorTest, TheMapAloneIsEditedWhileTheDefinitionDoesNotRead) {
  TempDir dir;
  dir.Write("map.txt", kPacingFloor);
  dir.Write("plonket.xml", "<plonket>");
  LevelEditor editor(dir.Path(), [] {});
  EXPECT_NE(FaultOf([&] { editor.TakeLevel(); }), "no fault");
  ASSERT_TRUE(editor.MapOnly());
  EXPECT_FALSE(editor.HasLevel());
  EXPECT_EQ(editor.Turn({1, "delay"}, 1), "the level has not read");
  LevelEdit paint = editor.Current();
  paint.Map.Set(MapIndex(2, 2), 7);
  editor.Change(paint);
  editor.EndStroke();
  EXPECT_EQ(editor.MapShown().value()(MapIndex(2, 2)), 7);
  EXPECT_TRUE(editor.Unsaved());
  EXPECT_NE(FaultOf([&] { editor.TakeLevel(); }), "no fault");  // tried again: still broken
  EXPECT_EQ(editor.MapShown().value()(MapIndex(2, 2)), 7);      // and the paint stays

  EXPECT_EQ(editor.Save([](const std::string&) { return LevelEditor::Conflict::Cancel; }),
            "saved the map; plonket.xml is not written: it does not read");
  EXPECT_FALSE(editor.Unsaved());
  EXPECT_EQ(Slurp(dir.Path() / "plonket.xml"), "<plonket>");
  EXPECT_EQ(ReadMapAlone(dir.Path()).value()(MapIndex(2, 2)), 7);

  paint.Map.Set(MapIndex(3, 3), 2);
  editor.Change(paint);
  editor.EndStroke();
  dir.Write("plonket.xml", UsualPlonket(3, 5));
  const Level mended = editor.TakeLevel();
  EXPECT_FALSE(editor.MapOnly());
  EXPECT_EQ(mended.Map(MapIndex(2, 2)), 7);
  EXPECT_EQ(mended.Map(MapIndex(3, 3)), 2);
  EXPECT_TRUE(editor.Unsaved());
}

// Another program's saves while edits are unsaved are told once each; none while nothing is.
TEST(LevelEditorTest, AnotherProgramsSavesAreToldOnceEach) {
  TempDir dir;
  dir.Write("map.txt", kPacingFloor);
  dir.Write("plonket.xml", UsualPlonket(3, 5));
  LevelEditor editor(dir.Path(), [] {});
  editor.TakeLevel();
  EXPECT_EQ(editor.ChangedOnDisk(), std::nullopt);
  dir.Write("plonket.xml", UsualPlonket(4, 5));
  EXPECT_EQ(editor.ChangedOnDisk().value_or("none"), "plonket.xml");
  EXPECT_EQ(editor.ChangedOnDisk(), std::nullopt);  // the same save again: told already
  dir.Write("map.txt", "1\n");
  dir.Write("plonket.xml", UsualPlonket(5, 5));
  EXPECT_EQ(editor.ChangedOnDisk().value_or("none"), "map.txt and plonket.xml");
}

}  // namespace
