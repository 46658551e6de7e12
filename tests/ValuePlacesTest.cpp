// Where the reader says each value of a definition stands: the line and column of its
// attribute and the bytes of its text in the file, for every value the rules read, in files
// written the ways designers and their editors write them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/edit/LevelEditor.h"
#include "platform/XmlStartTags.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

// A fixture marks each value the rules read with '@' just before the attribute's name.
constexpr char kMark = '@';

// A marked attribute: its name, where its name stands in the file without the marks (line and
// column counted from 1, a column being one character, lines ending at LF only), and its
// value as written between the quotes.
struct Marked {
  std::string Name;
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Value;
  friend auto operator<=>(const Marked&, const Marked&) = default;
};

// The fixture without its marks, and what they mark, found from the text alone.
std::pair<std::string, std::set<Marked>> Unmarked(const std::string& marked) {
  std::string text;
  std::set<Marked> marks;
  int32_t line = 1, column = 1;
  for (size_t i = 0; i < marked.size(); ++i) {
    const char c = marked[i];
    if (c == kMark) {
      const size_t equals = marked.find('=', i);
      const size_t open = marked.find_first_of("\"'", equals);
      const size_t close = marked.find(marked[open], open + 1);
      std::string name = marked.substr(i + 1, marked.find_first_of(" =\t\r\n", i) - i - 1);
      marks.insert(
          Marked{std::move(name), line, column, marked.substr(open + 1, close - open - 1)});
      continue;
    }
    text += c;
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {text, marks};
}

// UTF-8 text as UTF-16 of either byte order, with a byte-order mark when asked.
std::string Utf16(const std::string& utf8, bool bigEndian, bool mark) {
  std::u16string units;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (point >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
  }
  std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

enum class Form { Utf8, Utf16Le, Utf16Be, EucJp };

// Text in the form; EUC-JP only for text whose characters beyond ASCII are 日 and 本.
std::string Encode(const std::string& utf8, Form form) {
  if (form == Form::Utf16Le) return Utf16(utf8, false, true);
  if (form == Form::Utf16Be) return Utf16(utf8, true, false);
  std::string text = utf8;
  if (form == Form::EucJp) {
    for (const auto& [from, to] :
         {std::pair{"\xE6\x97\xA5", "\xC6\xFC"}, std::pair{"\xE6\x9C\xAC", "\xCB\xDC"}}) {
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 3, to);
    }
  }
  return text;
}

// Every value the rules read, with the place the level's record gives it: the properties and
// the animation of the sections that set them, each script entry's attributes from the tag the
// entry names. Each is checked to lie at its bytes in the file as the reader found them.
std::set<Marked> RecordedPlaces(const Level& level, const std::string& bytes, Form form) {
  std::set<Marked> found;
  const auto take = [&](int32_t tag, const char* name) {
    if (tag < 0) return;
    for (const XmlAttributeText& attribute : level.EnemyTags[static_cast<size_t>(tag)].Attributes) {
      if (attribute.Name != name) continue;
      // The file's own bytes at the value's range are the value as written, in its encoding.
      EXPECT_EQ(bytes.substr(attribute.ValueBegin, attribute.ValueEnd - attribute.ValueBegin),
                Encode(attribute.Value, form).substr(form == Form::Utf16Le ? 2 : 0))
          << name << " at " << attribute.Line << ":" << attribute.Column;
      found.insert(Marked{name, attribute.Line, attribute.Column, attribute.Value});
    }
  };
  const int32_t properties = LastSection(level.EnemyTags, "properties");
  for (const char* name : {"XValue", "YValue", "Direction"}) take(properties, name);
  const int32_t animation = LastSection(level.EnemyTags, "animation");
  for (const char* name : {"frames", "delay"}) take(animation, name);
  for (const ScriptEntry& entry : level.Enemy.Script) {
    if (entry.Name == "if") {
      for (const char* name : {"Item", "Operand", "Value"}) take(entry.Tag, name);
    } else if (entry.Name == "setDirection") {
      for (const char* name : {"XValue", "YValue"}) take(entry.Tag, name);
    }
  }
  return found;
}

TEST(ValuePlacesTest, EachValuesPlaceAndBytesAreWhereItsTextStands) {
  struct Case {
    const char* Name;
    std::string Marked;
    std::vector<Form> Forms{Form::Utf8, Form::Utf16Le, Form::Utf16Be};
  };
  const std::vector<Case> cases{
      {"line ends CR LF, attributes on several lines, a comment holding tags",
       "<?xml version=\"1.0\"?>\r\n<!-- <properties XValue=\"1\"/> -->\r\n<plonket>\r\n"
       "  <properties Gravity=\"True\" @XValue=\"3\"\r\n      @YValue = '5'\r\n"
       "      @Direction=\"Left\"/>\r\n"
       "  <animation @frames=\"3\"\r\n     @delay='12'/>\r\n"
       "  <nextBlock>\r\n    <!-- an if: <if Item=\"x\"> -->\r\n"
       "    <if @Item=\"nextBlock\"\r\n        @Operand=\"NotEqual\" @Value=\"0\">\r\n"
       "      <setDirection @XValue=\"Reverse\"\r\n       @YValue=\"0\"/>\r\n    </if>\r\n"
       "  </nextBlock>\r\n</plonket>\r\n"},
      {"characters beyond ASCII before values on their lines, tabs, an earlier properties",
       "<plonket>\n  <properties Gravity=\"True\" XValue=\"9\" YValue=\"9\" Direction=\"Right\"/>\n"
       "  <!-- caf\xC3\xA9 \xF0\x9F\x99\x82 --><properties "
       "Gravity=\"False\"\t@XValue='10'\t@YValue=\"1\" "
       "@Direction=\"Right\"/>\n"
       "  <animation @frames=\"2\" @delay=\"1\"/>\n"
       "  <nextBlock><if @Item=\"nextBlock\" @Operand=\"NotEqual\" @Value=\"-3\">"
       "<setDirection @XValue=\"Reverse\" @YValue=\"1\"/></if>"
       "<if @Item=\"None\" @Operand=\"None\" @Value=\"7\"></if></nextBlock>\n</plonket>\n"},
      {"entities: a value from one, and a command made by one before a command of its own",
       "<!DOCTYPE plonket [\n  <!ENTITY way \"Left\">\n"
       "  <!ENTITY turn \"<setDirection XValue='Reverse' YValue='0'/>\">\n]>\n<plonket>\n"
       "  <properties Gravity=\"True\" @XValue=\"3\" @YValue=\"5\" @Direction=\"&way;\"/>\n"
       "  <animation @frames=\"3\" @delay=\"&#53;\"/>\n"
       "  <nextBlock>\n    <if @Item=\"nextBlock\" @Operand=\"NotEqual\" @Value=\"0\">&turn;"
       "<setDirection @XValue=\"0\" @YValue=\"-1\"/></if>\n  </nextBlock>\n</plonket>\n"},
      {"a declared encoding of characters of two bytes",
       "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<plonket><!-- \xE6\x97\xA5\xE6\x9C\xAC -->"
       "<properties Gravity=\"True\" @XValue=\"3\" @YValue=\"5\" @Direction=\"Left\"/>\n"
       "<!-- \xE6\x97\xA5\xE6\x9C\xAC --><animation @frames=\"3\" @delay=\"5\"/><nextBlock>"
       "<if @Item=\"nextBlock\" @Operand=\"NotEqual\" @Value=\"0\"><!-- \xE6\x97\xA5 -->"
       "<setDirection @XValue=\"Reverse\" @YValue=\"0\"/></if></nextBlock></plonket>\n",
       {Form::EucJp}},
  };
  for (const Case& c : cases) {
    const auto [text, marks] = Unmarked(c.Marked);
    ASSERT_GE(marks.size(), 10u) << c.Name;
    for (const Form form : c.Forms) {
      SCOPED_TRACE(std::string(c.Name) + ", form " + std::to_string(static_cast<int>(form)));
      // UTF-16 without a mark is known by its declaration.
      const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
      const bool declare = form == Form::Utf16Be && !text.starts_with("<?xml");
      const std::string declared = declare ? declaration + text : text;
      std::set<Marked> expected;
      for (Marked mark : marks) {
        // The declaration stands before the first line.
        if (declare && mark.Line == 1) mark.Column += static_cast<int32_t>(declaration.size());
        expected.insert(mark);
      }
      const std::string bytes = Encode(declared, form);
      const Level level = ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", bytes});
      EXPECT_EQ(RecordedPlaces(level, bytes, form), expected);
    }
  }
}

// The editor writes a turned value at the place it stands in the bytes it writes into, not
// where it stood when the file was first read: a value that grows moves every value after it.
TEST(ValuePlacesTest, EachSaveWritesAtThePlacesOfTheFileAsItIsThen) {
  const auto definition = [](const std::string& delay, const std::string& value,
                             const std::string& x) {
    return "<plonket>\r\n  <properties Gravity=\"True\" XValue=\"" + x +
           "\" YValue=\"5\" Direction=\"Left\"/>\r\n  <animation frames=\"3\" delay=\"" + delay +
           "\"/>\r\n  <nextBlock><if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"" + value +
           "\"><setDirection XValue=\"Reverse\" YValue=\"0\"/></if></nextBlock>\r\n</plonket>\r\n";
  };
  for (const Form form : {Form::Utf8, Form::Utf16Le}) {
    SCOPED_TRACE("form " + std::to_string(static_cast<int>(form)));
    TempDir dir;
    dir.Write("map.txt", kPacingFloor);
    dir.Write("plonket.xml", Encode(definition("9", "0", "3"), form));
    LevelEditor editor(dir.Path(), [] {});
    const auto save = [&editor] {
      return editor.Save([](const std::string&) { return LevelEditor::Conflict::Overwrite; });
    };
    const auto onDisk = [&dir] { return Slurp(dir.Path() / "plonket.xml"); };
    editor.TakeLevel();
    // The delay grows by a digit: the if's Value stands a unit later than it was read.
    ASSERT_EQ(editor.Turn({2, "delay"}, 1), "");
    editor.TakeLevel();
    EXPECT_EQ(save(), "saved");
    EXPECT_EQ(onDisk(), Encode(definition("10", "0", "3"), form));
    ASSERT_EQ(editor.Turn({4, "Value"}, -12), "");
    editor.TakeLevel();
    EXPECT_EQ(save(), "saved");
    EXPECT_EQ(onDisk(), Encode(definition("10", "-12", "3"), form));
    // The start grows too, and then the delay shrinks back, before the one save.
    ASSERT_EQ(editor.Turn({1, "XValue"}, 7), "");
    ASSERT_EQ(editor.Turn({2, "delay"}, -1), "");
    editor.TakeLevel();
    EXPECT_EQ(save(), "saved");
    EXPECT_EQ(onDisk(), Encode(definition("9", "-12", "10"), form));
    ASSERT_EQ(editor.Turn({4, "Value"}, 12), "");
    editor.TakeLevel();
    EXPECT_EQ(save(), "saved");
    EXPECT_EQ(onDisk(), Encode(definition("9", "0", "10"), form));
    const Level read = ReadLevel(dir.Path());
    EXPECT_EQ(read.Enemy.StartCell, (Coord{10, 5}));
    EXPECT_EQ(read.Enemy.FrameDelay, 9);
  }
}

}  // namespace
