/*
 * Turns the live state and the level last read into the flat list of rows that the side panel lays
 * out and draws, top to bottom. PanelRows calls one helper for each section, and each appends to
 * the same vector, so the order of the calls is the order on the screen. Rows that show an
 * attribute written in the definition carry its address and its place in the file. ValueAt
 * searches those rows afterwards to get from a place in a message, as PlaceOf reads it, back to
 * the value to select. No data of a run is kept between calls.
 */
#include "app/window/PanelRows.h"

#include <cctype>
#include <regex>

#include "app/run/Narrator.h"
#include "app/run/PassMessages.h"
#include "app/window/MarkColours.h"
#include "base/Ascii.h"
#include "base/Quote.h"

namespace {

// Colours of the panel's text, 0xAARRGGBB, on its dark background.
constexpr uint32_t kInk = kPanelInkColour;
constexpr uint32_t kHeadingInk = kPanelHeadingInkColour;
constexpr uint32_t kWarningInk = kPanelWarningInkColour;
constexpr uint32_t kFaultInk = kPanelFaultInkColour;
constexpr uint32_t kXmlInk = kPanelXmlInkColour;
constexpr uint32_t kQuietInk = kPanelQuietInkColour;

// The marks before a warning and a fault: the panel's own, found by a glance (and by tests).
constexpr uint32_t kWarningMark = kPanelWarningMarkColour;
constexpr uint32_t kFaultMark = kPanelFaultMarkColour;

// A label and its value in a column wide enough for the properties' labels.
std::string Labelled(const std::string& label, const std::string& value) {
  // Pads with spaces up to 13 characters, and would cut a longer label. The longest in use, "start
  // column", has 12, so one space is left before its value.
  std::string text = label;
  text.resize(13, ' ');
  return text + value;
}

// Sets what every row needs; mark, address, spans and highlight keep their defaults until the
// caller fills them in.
PanelRow Row(PanelRow::Kind kind, std::string text, uint32_t ink, int32_t indent = 0) {
  PanelRow row;
  row.What = kind;
  row.Text = std::move(text);
  row.Ink = ink;
  row.Indent = indent;
  return row;
}

FileSpan SpanOf(const XmlStartTag& tag) {
  return FileSpan{tag.Line, tag.Column, tag.EndLine, tag.EndColumn};
}

// The first attribute of exactly this name, letter case included, or null. The pointer points into
// the tag's own list, so it is good only as long as that list is unchanged.
const XmlAttributeText* AttributeOf(const XmlStartTag& tag, const std::string& name) {
  for (const XmlAttributeText& attribute : tag.Attributes) {
    if (attribute.Name == name) return &attribute;
  }
  return nullptr;
}

// The attribute as written, name="value".
std::string Written(const XmlAttributeText& attribute) {
  return attribute.Name + "=\"" + attribute.Value + "\"";
}

// A row showing the value of attribute name of tag number tagIndex, with its address when the
// tag writes it; text says what the value means.
PanelRow ValueRow(const std::vector<XmlStartTag>& tags, int32_t tagIndex, const std::string& name,
                  std::string text, bool choice, int32_t indent = 0) {
  PanelRow row = Row(PanelRow::Kind::Value, std::move(text), kInk, indent);
  row.Choice = choice;
  // A negative index means the section is not there: the row still shows its words, but has no
  // address and no place in the file.
  if (tagIndex < 0) return row;
  const XmlStartTag& tag = tags[static_cast<size_t>(tagIndex)];
  row.Tag = SpanOf(tag);
  if (const XmlAttributeText* attribute = AttributeOf(tag, name)) {
    // The address is the tag's index and the attribute's name, so it fits only the list of tags it
    // was made from. Without the attribute Value stays empty, and ValueAt then passes over the row
    // although its Tag is set.
    row.Value = ValueAddress{tagIndex, name};
    row.Attribute =
        FileSpan{attribute->Line, attribute->Column, attribute->EndLine, attribute->EndColumn};
  }
  return row;
}

// The text parameter at index, counted from 1. It is empty when the entry has no parameters, when
// index is past the last one, or when the parameter is not text, so callers need no checks of
// their own.
std::string TextParameter(const ScriptEntry& entry, int32_t index) {
  if (!entry.Params || index > entry.Params->Count()) return "";
  if (const auto* text = std::get_if<std::string>(&(*entry.Params)[index])) return *text;
  return "";
}

// What a command of a block does, in words.
std::string CommandWords(const ScriptEntry& entry) {
  // The command's name is matched in any letter case, but its value is not: "SETDIRECTION" is
  // known, while the value "reverse" is told as doing nothing, since only "Reverse" turns around.
  const std::string name = AsciiLowerCase(entry.Name);
  if (name == "setdirection") {
    if (!entry.Params) return Quote(entry.Name) + " without its values: a fault when it runs";
    const std::string x = TextParameter(entry, 1);
    return x == "Reverse" ? "turn around" : "setDirection " + Quote(x) + ": does nothing";
  }
  if (name == "endif") return "end of the if";
  return Quote(entry.Name) + ": no such command, a fault when it runs";
}

void AddWarnings(std::vector<PanelRow>& rows, const LiveState& state, const Level* level,
                 bool levelCurrent) {
  std::vector<Warning> warnings;
  // Warnings from the files and from the passes ahead belong to the level as it now reads, so they
  // are left out while the level shown is an older one. Those of the run are listed either way.
  if (level && levelCurrent) {
    warnings = level->Warnings;
    warnings.insert(warnings.end(), state.FutureWarnings.begin(), state.FutureWarnings.end());
  }
  warnings.insert(warnings.end(), state.RunWarnings.begin(), state.RunWarnings.end());
  // The fault counts as one more: two warnings and a fault give "Warnings and faults: 3". The
  // heading is there even at 0.
  const size_t count = warnings.size() + (state.Fault ? 1 : 0);
  rows.push_back(
      Row(PanelRow::Kind::Heading,
          count == 0 ? "Warnings: none" : "Warnings and faults: " + std::to_string(count),
          kHeadingInk));
  if (state.Fault) {
    PanelRow row = Row(PanelRow::Kind::Fault, "fault: " + *state.Fault, kFaultInk);
    row.Swatch = kFaultMark;
    // Stays empty when the message does not begin with a file and a line.
    row.About = PlaceOf(*state.Fault);
    rows.push_back(std::move(row));
  }
  for (const Warning& warning : warnings) {
    PanelRow row = Row(PanelRow::Kind::Warning, FormatWarning(warning), kWarningInk);
    row.Swatch = kWarningMark;
    if (warning.Line > 0) row.About = FilePlace{warning.File, warning.Line, warning.Column};
    rows.push_back(std::move(row));
  }
}

// What the window has just said: the editor's block value and its last word, and the notice of
// the last thing done (a picture saved, another program's save while edits are unsaved). Below
// the values, so that they stay where they are while it changes.
void AddSaid(std::vector<PanelRow>& rows, const LiveState& state) {
  if (state.EditWords.empty() && state.Notice.empty()) return;
  rows.push_back(Row(PanelRow::Kind::Heading, "Now", kHeadingInk));
  if (!state.EditWords.empty()) rows.push_back(Row(PanelRow::Kind::Text, state.EditWords, kInk));
  if (!state.Notice.empty()) rows.push_back(Row(PanelRow::Kind::Text, state.Notice, kInk));
}

// Each value is told as the program took it, followed by the attribute as written when there is
// one: a start column of 5 reads "start column 5   XValue="5"".
void AddProperties(std::vector<PanelRow>& rows, const LiveState& state, const Level& level) {
  const clsEnemy& enemy = level.Enemy;
  const std::vector<XmlStartTag>& tags = level.EnemyTags;
  const int32_t properties = LastSection(tags, "properties");
  const int32_t animation = LastSection(tags, "animation");
  const auto written = [&tags](int32_t tag, const std::string& name) {
    if (tag < 0) return std::string();
    const XmlAttributeText* attribute = AttributeOf(tags[static_cast<size_t>(tag)], name);
    return attribute ? "   " + Written(*attribute) : std::string();
  };
  const auto value = [&](int32_t tag, const std::string& name, const std::string& label,
                         const std::string& words, bool choice) {
    rows.push_back(ValueRow(tags, tag, name, Labelled(label, words) + written(tag, name), choice));
  };
  rows.push_back(Row(PanelRow::Kind::Heading, "Enemy", kHeadingInk));
  // Always a row, so that the values below it stay where they are when a run starts again.
  rows.push_back(
      Row(PanelRow::Kind::Text,
          Labelled("now", state.HasPass ? PlaceWords(state.Cell, state.Offset) : "before pass 1"),
          kInk));
  value(properties, "XValue", "start column", std::to_string(enemy.StartCell.X), false);
  value(properties, "YValue", "start row", std::to_string(enemy.StartCell.Y), false);
  // The word is shown as the file has it, or "?" when it is not written, while the words after it
  // come from the direction the enemy really starts in. So the two can be compared when the word
  // is an odd one.
  std::string direction = "?";
  if (properties >= 0) {
    if (const XmlAttributeText* word =
            AttributeOf(tags[static_cast<size_t>(properties)], "Direction")) {
      direction = word->Value;
    }
  }
  rows.push_back(ValueRow(
      tags, properties, "Direction",
      Labelled("Direction", Quote(direction) + ": " + Walking(enemy.StartDirection.X)), true));
  value(properties, "Gravity", "Gravity",
        std::string(enemy.Gravity ? "True" : "False") + " (unused)", true);
  value(animation, "frames", "frames", std::to_string(enemy.FrameCount), false);
  value(
      animation, "delay", "delay",
      std::to_string(enemy.FrameDelay) + (enemy.FrameDelay == 1 ? " pass" : " passes") + " a frame",
      false);
}

// The XML an entry came from, an attribute to a row, each row a value of its own.
void AddXml(std::vector<PanelRow>& rows, const std::vector<XmlStartTag>& tags, int32_t tag,
            int32_t indent) {
  // The index must be a valid one: AddScript calls this only for entries whose Tag is not
  // negative.
  const XmlStartTag& start = tags[static_cast<size_t>(tag)];
  const std::string end = start.SelfClosing ? "/>" : ">";
  if (start.Attributes.empty()) {
    rows.push_back(Row(PanelRow::Kind::Text, "<" + start.Name + end, kXmlInk, indent));
    return;
  }
  for (size_t i = 0; i < start.Attributes.size(); ++i) {
    const XmlAttributeText& attribute = start.Attributes[i];
    // The first row opens the tag and the last one closes it; with a single attribute both happen
    // in one row.
    std::string text = (i == 0 ? "<" + start.Name + " " : "") + Written(attribute) +
                       (i + 1 == start.Attributes.size() ? end : "");
    // XValue is a choice only in a setDirection tag; the start column has the same attribute name
    // but is a number.
    const bool choice = attribute.Name == "Item" || attribute.Name == "Operand" ||
                        (start.Name == "setDirection" && attribute.Name == "XValue");
    // Later attributes line up under the first: the 2 added to the name's length are for the "<"
    // and the space. For "if" that is 4, the length of "<if ".
    PanelRow row = ValueRow(tags, tag, attribute.Name, std::move(text), choice,
                            indent + (i == 0 ? 0 : static_cast<int32_t>(start.Name.size()) + 2));
    row.Ink = kXmlInk;
    rows.push_back(std::move(row));
  }
}

void AddScript(std::vector<PanelRow>& rows, const LiveState& state, const Level& level) {
  const std::vector<ScriptEntry>& script = level.Enemy.Script;
  rows.push_back(Row(PanelRow::Kind::Heading, "Script, at every cell crossing", kHeadingInk));
  // Entry 0 is never shown, so a script of one entry counts as empty. The numbers shown from 1 are
  // the script's own indices, which LastEntry is compared with.
  if (script.size() < 2) {
    rows.push_back(Row(PanelRow::Kind::Text, "no entries: nothing runs", kQuietInk));
    return;
  }
  bool inBlock = false;
  for (size_t e = 1; e < script.size(); ++e) {
    const bool ends = AsciiLowerCase(script[e].Name) == "endif";
    // The block's entries move in by 2, but the EndIf that closes it goes back to the margin. With
    // an if at 1, a setDirection at 2 and an EndIf at 3, the indents are 0, 2 and 0.
    const int32_t indent = inBlock && !ends ? 2 : 0;
    const auto entry = static_cast<int32_t>(e);
    PanelRow row = Row(PanelRow::Kind::Script,
                       std::to_string(e) + "  " + ReadableEntry(script, entry), kInk, indent);
    row.Highlighted = entry == state.LastEntry;
    rows.push_back(std::move(row));
    if (script[e].Tag >= 0) {
      // Moved in by 3 more, the width of a one-digit number and the two spaces after it, so that
      // the XML stands below the entry's words.
      AddXml(rows, level.EnemyTags, script[e].Tag, indent + 3);
    } else if (script[e].Name == "EndIf") {
      rows.push_back(Row(PanelRow::Kind::Text, "</if>", kXmlInk, indent + 3));
    }
    // Changed after the entry's own row is made, so that the if itself is not moved in. It is a
    // flag, not a depth: the first EndIf ends the block.
    if (script[e].Name == "if") inBlock = true;
    if (ends) inBlock = false;
  }
}

void AddLog(std::vector<PanelRow>& rows, const LiveState& state) {
  rows.push_back(Row(PanelRow::Kind::Heading, "Decision log", kHeadingInk));
  if (state.Log.empty()) rows.push_back(Row(PanelRow::Kind::Text, "nothing yet", kQuietInk));
  for (const LogLine& line : state.Log) {
    PanelRow row =
        Row(PanelRow::Kind::Log, "pass " + std::to_string(line.Pass) + ": " + line.Sentence, kInk);
    // Several lines can be lit, as one pass may log more than one; before the first pass none is.
    row.Highlighted = state.HasPass && line.Pass == state.Pass;
    rows.push_back(std::move(row));
  }
}

void AddLegend(std::vector<PanelRow>& rows) {
  rows.push_back(Row(PanelRow::Kind::Heading, "The overlay's marks (G)", kHeadingInk));
  const std::pair<uint32_t, const char*> marks[] = {
      {kCountedCellColour,
       "the enemy's cell as the rules count it: its script looks beside it, "
       "the falling rule below it"},
      {kDrawnCellColour, "the cell it is drawn in, when that is another: a row lower, landed"},
      {kTrailColour, "trail: the passes just gone"},
      {kPathColour, "path: the passes ahead"},
      {kRoundColour, "the round it repeats for ever"},
      {kTurnColour, "turn: it turns around"},
      {kFallColour, "fall: it starts to fall"},
      {kLandingColour, "landing: it lands"},
      {kStopColour, "stop: the run stops with a fault"},
      {kOutOfSightColour, "out of sight: it walks off the playfield"},
      {kFallProbeColour, "probe: the cell the falling rule read"},
      {kScriptProbeColour, "probe: the cell the script's if read"},
  };
  for (const auto& [colour, words] : marks) {
    PanelRow row = Row(PanelRow::Kind::Legend, words, kInk);
    // The words keep the normal ink and only the mark has the colour. PanelPainter draws no mark
    // for a colour of 0.
    row.Swatch = colour;
    rows.push_back(std::move(row));
  }
}

// Whether the words name the attribute: as a word of its own, letter case included.
bool Names(const std::string& words, const std::string& name) {
  // The cast is needed because isalnum is undefined for a negative char, as bytes beyond ASCII can
  // be.
  const auto isNamePart = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  // Goes on after a hit inside a longer word: "delay" is not found in "delayed", but is in
  // "delayed, delay="3"", at its second place.
  for (size_t at = words.find(name); at != std::string::npos; at = words.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !isNamePart(words[at - 1])) && (end == words.size() || !isNamePart(words[end])))
      return true;
  }
  return false;
}

}  // namespace

std::optional<FilePlace> PlaceOf(const std::string& words) {
  // The file's name runs to the first colon followed by a line number and a colon; a name
  // holds no ": " (a sentence does, as in "pass 12: ...").
  static const std::regex place(R"(^([^:]+(?::[^: \d][^:]*)*):(\d+):(?:(\d+):)?)");
  std::smatch match;
  if (!std::regex_search(words, match, place)) return std::nullopt;
  const std::string file = match[1];
  if (file.find(": ") != std::string::npos) return std::nullopt;
  FilePlace found{file, 0, 0};
  // stoi throws for a number that does not fit an int, such as 99999999999. A column that long
  // drops the whole place, its line included.
  try {
    found.Line = std::stoi(match[2]);
    if (match[3].matched) found.Column = std::stoi(match[3]);
  } catch (const std::exception&) {
    return std::nullopt;  // a number too long to be a line
  }
  return found;
}

bool FileSpan::Holds(int32_t line, int32_t column) const {
  if (Line == 0) return false;
  const auto before = [](int32_t l1, int32_t c1, int32_t l2, int32_t c2) {
    return l1 < l2 || (l1 == l2 && c1 <= c2);
  };
  return before(Line, Column, line, column) && before(line, column, EndLine, EndColumn);
}

// Finds the value a message is about, the closest match first: the attribute at the place, then an
// attribute of the tag there that the words name, then that tag's first value. Empty when the
// place is in another file or no row's tag holds it.
std::optional<ValueAddress> ValueAt(const std::vector<PanelRow>& rows, const FilePlace& place,
                                    const std::string& definition, const std::string& words) {
  if (place.File != definition || place.Line == 0) return std::nullopt;
  const int32_t column = place.Column == 0 ? 1 : place.Column;
  // All rows are searched for the exact attribute before any tag is tried; in a single pass an
  // earlier row of the same tag could win.
  for (const PanelRow& row : rows) {
    if (row.Value && row.Attribute.Holds(place.Line, column)) return row.Value;
  }
  std::optional<ValueAddress> first;
  for (const PanelRow& row : rows) {
    if (!row.Value || !row.Tag.Holds(place.Line, column)) continue;
    // For a place at the start of the animation tag, words naming "delay" pick the delay, although
    // the row for frames comes first.
    if (Names(words, row.Value->Attribute)) return row.Value;
    if (!first) first = row.Value;
  }
  return first;
}

// Puts an if and its whole block into one sentence, such as "if the cell ahead ≠ 3 → turn around";
// other entries get the words of their command. The entry must be a valid index.
std::string ReadableEntry(const std::vector<ScriptEntry>& script, int32_t entry) {
  const ScriptEntry& it = script[static_cast<size_t>(entry)];
  // The exact spelling counts here: "If" goes to CommandWords, which tells it as no such command.
  if (it.Name != "if") return CommandWords(it);
  const std::string item = TextParameter(it, 1);
  const std::string operand = TextParameter(it, 2);
  // Stays 0 when the third parameter is missing or is not a whole number.
  int32_t value = 0;
  if (it.Params && it.Params->Count() >= 3) {
    if (const auto* number = std::get_if<int32_t>(&(*it.Params)[3])) value = *number;
  }
  std::string text = "if ";
  text += item == "nextBlock" ? "the cell ahead" : "the cell looked at before";
  text += operand == "NotEqual" ? " ≠ " + std::to_string(value)
                                : " (Operand " + Quote(operand) + " compares nothing: false)";
  // The block: every entry after it up to the first EndIf, which closes it.
  std::string block;
  // Without an EndIf the block runs to the end of the script.
  for (size_t e = static_cast<size_t>(entry) + 1; e < script.size(); ++e) {
    if (AsciiLowerCase(script[e].Name) == "endif") break;
    if (!block.empty()) block += ", ";
    block += CommandWords(script[e]);
  }
  return text + " → " + (block.empty() ? "nothing" : block);
}

// Without a level the sections on the enemy and its script are left out, and the others still
// come. With a level that is not current its values are shown under a note, so the panel does not
// go empty while a file cannot be read.
std::vector<PanelRow> PanelRows(const LiveState& state, const Level* level, bool levelCurrent,
                                const std::string& forecast) {
  std::vector<PanelRow> rows;
  AddWarnings(rows, state, level, levelCurrent);
  if (level) {
    if (!levelCurrent) {
      rows.push_back(
          Row(PanelRow::Kind::Text, "the files last read, until they read again:", kQuietInk));
    }
    AddProperties(rows, state, *level);
    AddScript(rows, state, *level);
  }
  rows.push_back(Row(PanelRow::Kind::Heading, "Forecast", kHeadingInk));
  rows.push_back(Row(PanelRow::Kind::Text, forecast.empty() ? "nothing to tell yet" : forecast,
                     forecast.empty() ? kQuietInk : kInk));
  AddSaid(rows, state);
  AddLog(rows, state);
  AddLegend(rows);
  return rows;
}
