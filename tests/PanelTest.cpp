// The inspector panel's content, worked out without a window: the rows it shows of a level and
// a run, the places of the definition's values, and its text wrapped to its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/InspectorPanel.h"
#include "app/window/PanelPainter.h"
#include "app/window/PanelRows.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "platform/XmlStartTags.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

Level LevelOf(const std::string& plonket, const std::string& map = kPacingFloor) {
  return ReadLevel(LevelFiles{"map.txt", map, "plonket.xml", plonket});
}

// The rows' text, one row to a line, for messages.
std::string Text(const std::vector<PanelRow>& rows) {
  std::string text;
  for (const PanelRow& row : rows) text += std::string(row.Indent, ' ') + row.Text + "\n";
  return text;
}

const PanelRow* RowOf(const std::vector<PanelRow>& rows, PanelRow::Kind kind,
                      const std::string& begins) {
  for (const PanelRow& row : rows) {
    if (row.What == kind && row.Text.rfind(begins, 0) == 0) return &row;
  }
  return nullptr;
}

const PanelRow* RowOf(const std::vector<PanelRow>& rows, const ValueAddress& value) {
  for (const PanelRow& row : rows) {
    if (row.Value == value) return &row;
  }
  return nullptr;
}

// Each attribute as the tags write it: "tag Name=Value @line:column-endLine:endColumn depth".
std::string Attributes(const std::string& bytes) {
  std::ostringstream out;
  for (const XmlStartTag& tag : FindStartTags(bytes)) {
    out << tag.Name << " depth " << tag.Depth << (tag.SelfClosing ? " empty" : "") << ":";
    for (const XmlAttributeText& a : tag.Attributes) {
      out << " " << a.Name << "=" << a.Value << " @" << a.Line << ":" << a.Column << "-"
          << a.EndLine << ":" << a.EndColumn;
    }
    out << "\n";
  }
  return out.str();
}

// Where each attribute stands and what it holds, as written: quotes of either kind, a '>' or a
// '/' inside a value, a name and value over two lines, a character of two bytes before, an
// empty value, UTF-16. Depth counts the elements open around a tag; an empty-element tag opens
// none.
TEST(PanelValuePlacesTest, AttributesStandWhereTheFileWritesThem) {
  struct Case {
    std::string Bytes;
    std::string Expected;
  };
  const Case cases[] = {
      {"<r><p a=\"1\" bb='x>y/'/><q/></r>",
       "r depth 0:\np depth 1 empty: a=1 @1:7-1:11 bb=x>y/ @1:13-1:21\nq depth 1 empty:\n"},
      {"<r>\n  <p\n   a\n   =\n  \"2\"></p><s é=\"\"/></r>",
       "r depth 0:\np depth 1: a=2 @3:4-5:5\ns depth 1 empty: é= @5:14-5:17\n"},
      {"<r><!-- <x a=\"1\"/> --><p><q z=\"9\"/></p></r>",
       "r depth 0:\np depth 1:\nq depth 2 empty: z=9 @1:29-1:33\n"},
      {std::string("\xFF\xFE<\0r\0 \0a\0=\0\"\0\xE9\0\"\0/\0>\0", 22),
       "r depth 0 empty: a=é @1:4-1:8\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Attributes(c.Bytes), c.Expected) << c.Bytes;
}

// The level's warnings each give a row with the whole message and its place; a fault's place
// is read from its words, and a run's own warning has none.
TEST(PanelRowsTest, WarningsAndTheFaultWithTheirWholeMessageAndPlace) {
  std::string plonket = UsualPlonket();
  plonket.replace(plonket.find("Left"), 4, "Lfet");
  const Level level = LevelOf(plonket);
  ASSERT_FALSE(level.Warnings.empty());
  LiveState state;
  state.Fault = "plonket.xml:3:31: attributes construct error";
  state.RunWarnings.push_back(Warning{"", 0, 0, "pass 9: the enemy walked out of sight"});
  const std::vector<PanelRow> rows = PanelRows(state, &level, true, "");

  const PanelRow* fault = RowOf(rows, PanelRow::Kind::Fault, "fault: ");
  ASSERT_NE(fault, nullptr) << Text(rows);
  EXPECT_EQ(fault->Text, "fault: plonket.xml:3:31: attributes construct error");
  EXPECT_EQ(fault->About, (FilePlace{"plonket.xml", 3, 31}));
  for (const Warning& warning : level.Warnings) {
    const PanelRow* row = RowOf(rows, PanelRow::Kind::Warning, FormatWarning(warning));
    ASSERT_NE(row, nullptr) << FormatWarning(warning) << "\n" << Text(rows);
    EXPECT_EQ(row->Text, FormatWarning(warning));
    EXPECT_EQ(row->About, (FilePlace{"plonket.xml", warning.Line, warning.Column}));
  }
  const PanelRow* run = RowOf(rows, PanelRow::Kind::Warning, "warning: pass 9");
  ASSERT_NE(run, nullptr) << Text(rows);
  EXPECT_FALSE(run->About);

  // A level that no longer reads keeps its warnings to itself: only the fault is current.
  const std::vector<PanelRow> stale = PanelRows(state, &level, false, "");
  EXPECT_EQ(RowOf(stale, PanelRow::Kind::Warning, "plonket.xml"), nullptr) << Text(stale);
}

TEST(PanelRowsTest, PlaceOfAMessage) {
  struct Case {
    std::string Words;
    std::optional<FilePlace> Place;
  };
  const Case cases[] = {
      {"plonket.xml:3:31: attributes construct error", FilePlace{"plonket.xml", 3, 31}},
      {"map.txt:2: \"O\" is not a number", FilePlace{"map.txt", 2, 0}},
      {"/tmp/my level/plonket.xml:7:1: x", FilePlace{"/tmp/my level/plonket.xml", 7, 1}},
      {"pass 12: script entry 2 \"jump\": no such command", std::nullopt},
      {"cannot open the window: no display", std::nullopt},
      {"plonket.xml:99999999999:1: too far", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOf(c.Words), c.Place) << c.Words;
}

// The properties in the file's words and the screen's, each carrying the address of the
// attribute that sets it: the last <properties> wins, as the enemy reads it.
TEST(PanelRowsTest, PropertiesWithTheirAddresses) {
  std::string plonket = UsualPlonket(3, 2);
  plonket.replace(plonket.find("  <animation"), 0,
                  "  <properties Gravity=\"False\" XValue=\"4\" YValue=\"1\" "
                  "Direction=\"Right\"/>\n");
  const Level level = LevelOf(plonket);
  const std::vector<PanelRow> rows = PanelRows(LiveState{}, &level, true, "");
  struct Case {
    ValueAddress Value;
    std::string Text;
    bool Choice;
  };
  const Case cases[] = {
      {{2, "XValue"}, "start column 4   XValue=\"4\"", false},
      {{2, "YValue"}, "start row    1   YValue=\"1\"", false},
      {{2, "Direction"}, "Direction    \"Right\": walking left", true},
      {{2, "Gravity"}, "Gravity      False (unused)   Gravity=\"False\"", true},
      {{3, "frames"}, "frames       3   frames=\"3\"", false},
      {{3, "delay"}, "delay        5 passes a frame   delay=\"5\"", false},
  };
  for (const Case& c : cases) {
    const PanelRow* row = RowOf(rows, c.Value);
    ASSERT_NE(row, nullptr) << c.Value.Attribute << "\n" << Text(rows);
    EXPECT_EQ(row->Text, c.Text);
    EXPECT_EQ(row->Choice, c.Choice) << c.Text;
  }
}

// The script as readable lines, each beside the XML it came from, every attribute a value with
// its address; the entry that ran last is highlighted.
TEST(PanelRowsTest, ScriptInReadableLinesBesideItsXml) {
  LiveState state;
  state.LastEntry = 2;
  const Level level = LevelOf(UsualPlonket());
  const std::vector<PanelRow> rows = PanelRows(state, &level, true, "");
  std::string script;
  bool in = false;
  for (const PanelRow& row : rows) {
    if (row.What == PanelRow::Kind::Heading) in = row.Text.rfind("Script", 0) == 0;
    if (in && row.What != PanelRow::Kind::Heading) {
      script += std::string(row.Indent, ' ') + row.Text + (row.Highlighted ? "  <-" : "") + "\n";
    }
  }
  EXPECT_EQ(script,
            "1  if the cell ahead ≠ 0 → turn around\n"
            "   <if Item=\"nextBlock\"\n"
            "       Operand=\"NotEqual\"\n"
            "       Value=\"0\">\n"
            "  2  turn around  <-\n"
            "     <setDirection XValue=\"Reverse\"\n"
            "                   YValue=\"0\"/>\n"
            "3  end of the if\n"
            "   </if>\n");
  const PanelRow* value = RowOf(rows, ValueAddress{4, "Value"});
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(value->Choice);
  const PanelRow* reverse = RowOf(rows, ValueAddress{5, "XValue"});
  ASSERT_NE(reverse, nullptr);
  EXPECT_TRUE(reverse->Choice);
}

TEST(PanelRowsTest, ReadableLinesOfEveryKindOfEntry) {
  const auto entry = [](const std::string& name, std::vector<std::string> texts) {
    ScriptEntry e{name, std::nullopt};
    if (!texts.empty()) {
      e.Params = ParamList(static_cast<int32_t>(texts.size()));
      for (size_t i = 0; i < texts.size(); ++i) (*e.Params)[static_cast<int32_t>(i) + 1] = texts[i];
    }
    return e;
  };
  ScriptEntry check = entry("if", {"nextBlock", "NotEqual", ""});
  (*check.Params)[3] = int32_t{3};
  ScriptEntry other = entry("if", {"self", "Equal", ""});
  (*other.Params)[3] = int32_t{0};
  const std::vector<ScriptEntry> script = {
      {},
      check,
      entry("setDirection", {"Reverse", "0"}),
      entry("setDirection", {"Forward", "0"}),
      entry("jump", {}),
      entry("EndIf", {}),
      other,
      entry("EndIf", {}),
      entry("SetDirection", {}),
  };
  const std::vector<std::string> expected = {
      "if the cell ahead ≠ 3 → turn around, setDirection \"Forward\": does nothing, \"jump\": "
      "no such command, a fault when it runs",
      "turn around",
      "setDirection \"Forward\": does nothing",
      "\"jump\": no such command, a fault when it runs",
      "end of the if",
      "if the cell looked at before (Operand \"Equal\" compares nothing: false) → nothing",
      "end of the if",
      "\"SetDirection\" without its values: a fault when it runs",
  };
  for (size_t e = 1; e < script.size(); ++e) {
    EXPECT_EQ(ReadableEntry(script, static_cast<int32_t>(e)), expected[e - 1]) << e;
  }
}

// A click on a warning or the fault selects the value it is about: the attribute holding the
// place, else the one of the element the words name, else the element's first.
TEST(PanelRowsTest, TheValueAWarningIsAbout) {
  const Level level = LevelOf(UsualPlonket());
  const std::vector<PanelRow> rows = PanelRows(LiveState{}, &level, true, "");
  // Line 2: '  <properties Gravity="True" XValue="3" YValue="2" Direction="Left"/>'.
  struct Case {
    FilePlace Place;
    std::string Words;
    std::optional<ValueAddress> Value;
  };
  const Case cases[] = {
      {{"plonket.xml", 2, 31}, "", ValueAddress{1, "XValue"}},
      {{"plonket.xml", 2, 41}, "", ValueAddress{1, "YValue"}},
      {{"plonket.xml", 2, 3}, "Direction \"Lfet\" is neither", ValueAddress{1, "Direction"}},
      {{"plonket.xml", 2, 3}, "a DirectionX", ValueAddress{1, "XValue"}},
      {{"plonket.xml", 5, 5}, "", ValueAddress{4, "Item"}},
      {{"plonket.xml", 1, 1}, "", std::nullopt},
      {{"map.txt", 2, 31}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueAt(rows, c.Place, "plonket.xml", c.Words), c.Value)
        << c.Place.Line << ":" << c.Place.Column << " " << c.Words;
  }
}

TEST(PanelRowsTest, LogLinesOfThePassShownAreHighlighted) {
  LiveState state;
  state.HasPass = true;
  state.Pass = 40;
  state.Log = {{33, "enters column 4, row 5"}, {40, "if 1 looks"}, {40, "setDirection"}};
  const std::vector<PanelRow> rows = PanelRows(state, nullptr, false, "stops at pass 9");
  std::string log;
  for (const PanelRow& row : rows) {
    if (row.What == PanelRow::Kind::Log) log += row.Text + (row.Highlighted ? " <-" : "") + "\n";
  }
  EXPECT_EQ(log,
            "pass 33: enters column 4, row 5\npass 40: if 1 looks <-\npass 40: setDirection <-\n");
  EXPECT_NE(RowOf(rows, PanelRow::Kind::Text, "stops at pass 9"), nullptr) << Text(rows);
}

// The editor's words and the notice of the moment (another program's save while edits are
// unsaved) are said in the panel, below the values, so the values' rows stay where they were.
TEST(PanelRowsTest, TheEditorsWordsAndTheNoticeBelowTheValues) {
  const Level level = ReadLevel(LevelFiles{"map.txt", kPacingFloor, "plonket.xml", UsualPlonket()});
  const std::vector<PanelRow> quiet = PanelRows(LiveState{}, &level, true, "");
  LiveState state;
  state.EditWords = "edit: block 5";
  state.Notice = "plonket.xml changed on disk while edits are unsaved";
  const std::vector<PanelRow> said = PanelRows(state, &level, true, "");
  EXPECT_NE(RowOf(said, PanelRow::Kind::Text, "edit: block 5"), nullptr) << Text(said);
  EXPECT_NE(RowOf(said, PanelRow::Kind::Text, state.Notice), nullptr) << Text(said);
  for (size_t i = 0; i < quiet.size() && quiet[i].What != PanelRow::Kind::Log; ++i) {
    if (quiet[i].Value) {
      EXPECT_EQ(said.at(i), quiet[i]) << "row " << i;
    }
  }
}

// The panel's text wraps to its width at spaces: no line is wider than the panel, no word is
// cut, and every character but the spaces it breaks at is kept, in order.
// A colour as a designer sees it with normal vision, or with protanopia, deuteranopia or
// tritanopia (Machado, Oliveira and Fernandes, 2009, at full severity), in sRGB from 0 to 255.
std::array<double, 3> SeenAs(uint32_t argb, int32_t vision) {
  static constexpr double kVisions[4][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}},
      {{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}},
      {{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}},
  };
  const auto linear = [](uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto gamma = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
  };
  const double rgb[3] = {linear((argb >> 16) & 0xFF), linear((argb >> 8) & 0xFF),
                         linear(argb & 0xFF)};
  std::array<double, 3> seen{};
  for (size_t i = 0; i < 3; ++i) {
    const auto& row = kVisions[vision][i];
    seen[i] = gamma(row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2]);
  }
  return seen;
}

// Every two marks of the legend are told apart, by normal eyes and by each kind of colour
// blindness: their colours lie apart by a good share of the range.
TEST(PanelRowsTest, TheLegendsColoursAreToldApartByEveryEye) {
  const Level level = LevelOf(UsualPlonket());
  std::vector<const PanelRow*> legend;
  const std::vector<PanelRow> rows = PanelRows(LiveState{}, &level, true, "");
  for (const PanelRow& row : rows) {
    if (row.What == PanelRow::Kind::Legend) legend.push_back(&row);
  }
  ASSERT_EQ(legend.size(), 12u);
  const char* const visions[] = {"normal", "protanopia", "deuteranopia", "tritanopia"};
  for (int32_t vision = 0; vision < 4; ++vision) {
    for (size_t a = 0; a < legend.size(); ++a) {
      for (size_t b = a + 1; b < legend.size(); ++b) {
        const std::array<double, 3> x = SeenAs(legend[a]->Swatch, vision);
        const std::array<double, 3> y = SeenAs(legend[b]->Swatch, vision);
        const double apart = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
        EXPECT_GE(apart, 25.0) << visions[vision] << ": \"" << legend[a]->Text << "\" and \""
                               << legend[b]->Text << "\"";
      }
    }
  }
}

TEST(PanelPainterTest, WrapsEveryRowWithinThePanelAndKeepsEveryWord) {
  for (int32_t scale : {1, 3}) {
    const PanelPainter painter(scale);
    const TextPainter measure(11 * scale);
    PanelRow row;
    row.Indent = 3;
    row.Swatch = 0xFFFFA000;
    row.Text =
        "plonket.xml:7:12: warning: <setDirection> holds XValue \"Reverso\", which turns nothing; "
        "did you mean \"Reverse\"? (the enemy walks on into the wall at column 4, row 6 and the "
        "run stops at pass 1234567)";
    const std::vector<PanelBox> boxes = painter.Layout({row});
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_GT(boxes[0].Lines.size(), 2u);
    std::string joined;
    for (const std::string& line : boxes[0].Lines) {
      // The panel's room beside the row's indent and mark, and the later lines' own step in.
      EXPECT_LE(measure.Width(line), (kPanelWidth - 11) * scale - 7 * measure.Width("M")) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, row.Text);
    EXPECT_EQ(boxes[0].Height, static_cast<int32_t>(boxes[0].Lines.size()) * painter.LineHeight());
  }
}

}  // namespace

namespace {

// While a value is turned, its row stays under the pointer: a warning above it that goes and
// a value that grows move it by no pixel, and the next notch turns the same value, until the
// pointer moves on and the panel scrolls back within its content.
TEST(InspectorPanelTest, TheRowTurnedStaysUnderThePointerUntilTheGestureEnds) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  const auto definition = [](const std::string& frames, const std::string& delay) {
    std::string text = UsualPlonket(3, 5);
    text.replace(text.find("frames=\"3\""), 10, "frames=\"" + frames + "\"");
    text.replace(text.find("delay=\"5\""), 9, "delay=\"" + delay + "\"");
    return text;
  };
  const Level warned = LevelOf(definition("5", "9"));  // five frames: a warning above
  const Level mended = LevelOf(definition("3", "10"));
  ASSERT_FALSE(warned.Warnings.empty());
  ASSERT_TRUE(mended.Warnings.empty());
  InspectorPanel panel(*screen);
  std::vector<std::string> turned;
  panel.SetTurnValue([&](const ValueAddress& value, int32_t steps) {
    turned.push_back(value.Attribute + " " + std::to_string(steps));
  });
  const auto show = [&](const Level& level) {
    panel.Show(PanelRows(LiveState{}, &level, true, ""), "plonket.xml");
  };
  const auto delayAt = [&] {
    for (size_t i = 0; i < panel.Rows().size(); ++i) {
      if (panel.Rows()[i].Value == ValueAddress{2, "delay"}) return *panel.WindowPointOf(i);
    }
    throw std::runtime_error("no delay row");
  };
  const auto wheel = [&](std::pair<int32_t, int32_t> at) {
    panel.Mouse(MouseEvent{MouseEvent::Kind::Wheel, {}, at.first, at.second, 1});
  };
  show(warned);
  const std::pair<int32_t, int32_t> pointer = delayAt();
  wheel(pointer);
  show(mended);
  EXPECT_EQ(delayAt(), pointer) << "the warning gone and the value grown";
  wheel(pointer);
  EXPECT_EQ(turned, (std::vector<std::string>{"delay 1", "delay 1"}));
  // The picture is the rows where they stand: the panel drawn afresh, scrolled as far.
  panel.Mouse(MouseEvent{MouseEvent::Kind::Move, {}, pointer.first, pointer.second + 40, 0});
  EXPECT_LT(delayAt().second, pointer.second) << "the gesture over, the rows move up";
  InspectorPanel fresh(*screen);
  fresh.Show(PanelRows(LiveState{}, &mended, true, ""), "plonket.xml");
  EXPECT_TRUE(fresh.Picture().Pixels == panel.Picture().Pixels);
}

// However the rows change, what the panel draws again is what drawing it all afresh draws:
// rows changed in place, rows added to the log (which moves those below), warnings that come
// and go, a scrolled panel, and a panel whose rows end in sight (a level that did not read has
// no values and no script). The decision log keeps the room it took, so the legend stays put
// while its lines get shorter; with the log empty again the panel is a fresh panel's.
TEST(InspectorPanelTest, DrawsOnlyWhatChangedAndEndsAsAFreshPanelDraws) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  const Level level = LevelOf(UsualPlonket());
  LiveState state;
  state.HasPass = true;
  state.Pass = 30;
  const Level* shownLevel = &level;
  const auto rows = [&](const std::string& forecast) {
    return PanelRows(state, shownLevel, true, forecast);
  };
  const auto fresh = [&](const std::vector<PanelRow>& shown, int32_t notches) {
    InspectorPanel panel(*screen);
    panel.Show(shown, "plonket.xml");
    if (notches != 0) panel.Mouse(MouseEvent{MouseEvent::Kind::Wheel, {}, 400, 100, notches});
    return panel.Picture().Pixels;
  };
  struct Case {
    const Level* Read;  // the level the panel shows, if any
    int32_t Notches;    // the wheel's turn before the steps
  };
  for (const Case& c : {Case{&level, 0}, Case{&level, -2}, Case{nullptr, 0}}) {
    const Level* readLevel = c.Read;
    const int32_t notches = c.Notches;
    shownLevel = readLevel;
    InspectorPanel panel(*screen);
    state = LiveState{};
    panel.Show(rows("stops at pass 900 (in 8.7 s)"), "plonket.xml");
    panel.Mouse(MouseEvent{MouseEvent::Kind::Wheel, {}, 400, 100, notches});
    const auto step = [&](const std::string& what, const std::string& forecast) {
      panel.Show(rows(forecast), "plonket.xml");
      const std::vector<uint32_t> drawn = panel.Picture().Pixels;
      // A turn of the wheel by no notch draws the whole panel again, where it stands.
      panel.Mouse(MouseEvent{MouseEvent::Kind::Wheel, {}, 400, 100, 0});
      EXPECT_TRUE(drawn == panel.Picture().Pixels)
          << what << ", scrolled by " << notches << (readLevel ? "" : ", no level");
    };
    // The legend's heading, in the window.
    const auto legendAt = [&] {
      const std::vector<PanelRow>& shown = panel.Rows();
      const auto log = std::find_if(shown.begin(), shown.end(), [](const PanelRow& row) {
        return row.What == PanelRow::Kind::Legend;
      });
      return panel.WindowPointOf(static_cast<size_t>(log - shown.begin()) - 1);
    };
    step("the forecast's words", "stops at pass 900 (in 8.6 s)");
    state.Log.push_back(LogLine{31, "enters column 4, row 5"});
    step("a line of the log", "stops at pass 900 (in 8.6 s)");
    state.Log.push_back(LogLine{31,
                                "if 1 looks at the cell ahead, cell 45 (column 5, row 5): "
                                "holds 1, NotEqual 0: true"});
    state.Pass = 31;
    state.HasPass = true;
    state.LastEntry = 1;
    step("a long line of the log, the if that ran", "stops at pass 900 (in 8.5 s)");
    // The log full: each line added shifts it, and a long line moves the legend below it.
    while (state.Log.size() < LiveState::kLogLength) state.Log.push_back(LogLine{32, "lands"});
    step("the log full", "stops at pass 900 (in 8.5 s)");
    const auto add = [&](int64_t pass, const std::string& line) {
      state.Log.pop_front();
      state.Log.push_back(LogLine{pass, line});
      state.Pass = pass;
    };
    add(33, "enters column 5, row 5");
    state.LastEntry = 0;
    step("the full log shifted, the if no longer the last to run", "stops at pass 900 (in 8.5 s)");
    for (int64_t pass = 34; pass < 34 + static_cast<int64_t>(LiveState::kLogLength); ++pass) {
      add(pass, "starts to fall (cell 56 below is empty)");
    }
    step("every line of the log new, none as long", "stops at pass 900 (in 8.4 s)");
    const auto legend = legendAt();
    for (int64_t pass = 40; pass < 40 + static_cast<int64_t>(LiveState::kLogLength); ++pass) {
      add(pass, "lands");
    }
    step("the log shorter", "stops at pass 900 (in 8.4 s)");
    EXPECT_EQ(legendAt(), legend) << "the legend stays where it was";
    state.RunWarnings.push_back(Warning{"", 0, 0, "pass 31: the enemy walked out of sight"});
    step("a warning", "stops at pass 900 (in 8.5 s)");
    state.RunWarnings.clear();
    state.Log.clear();
    step("the warning and the log gone", "");
    EXPECT_TRUE(panel.Picture().Pixels == fresh(rows(""), notches))
        << "scrolled by " << notches << (readLevel ? "" : ", no level");
  }
}

}  // namespace

namespace {

// A click on a warning selects the value it is about, and the panel shows it selected; a click
// on a choice selects it too, and without a TurnValue turns nothing.
TEST(InspectorPanelTest, AClickOnAWarningSelectsItsValue) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  std::string plonket = UsualPlonket();
  plonket.replace(plonket.find("Left"), 4, "Lfet");
  const Level level = LevelOf(plonket);
  InspectorPanel panel(*screen);
  panel.Show(PanelRows(LiveState{}, &level, true, ""), "plonket.xml");
  const std::vector<uint32_t> before = panel.Picture().Pixels;
  const auto click = [&](PanelRow::Kind kind, const std::string& begins) {
    const std::vector<PanelRow>& rows = panel.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].What != kind || rows[i].Text.rfind(begins, 0) != 0) continue;
      const auto [x, y] = *panel.WindowPointOf(i);
      EXPECT_TRUE(panel.Mouse(MouseEvent{MouseEvent::Kind::Press, MouseEvent::Button::Left, x, y}));
      EXPECT_TRUE(
          panel.Mouse(MouseEvent{MouseEvent::Kind::Release, MouseEvent::Button::Left, x, y}));
      return;
    }
    ADD_FAILURE() << "no row " << begins;
  };
  click(PanelRow::Kind::Warning, "plonket.xml:2:52: warning: Direction");
  EXPECT_EQ(panel.Selected(), (ValueAddress{1, "Direction"}));
  EXPECT_FALSE(panel.Picture().Pixels == before) << "the selected value is shown so";
  click(PanelRow::Kind::Value, "Gravity");
  EXPECT_EQ(panel.Selected(), (ValueAddress{1, "Gravity"}));
  // The playfield's clicks are not the panel's.
  EXPECT_FALSE(
      panel.Mouse(MouseEvent{MouseEvent::Kind::Press, MouseEvent::Button::Left, 100, 100}));
}

}  // namespace
