#include "enemy/DefinitionWarnings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Ascii.h"
#include "base/DidYouMean.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "enemy/AttributesRead.h"
#include "enemy/Conversions.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"

namespace {

constexpr std::array<std::string_view, 3> kSections{"properties", "animation", "nextBlock"};
constexpr std::array<std::string_view, 1> kIf{"if"};
// The commands a designer writes; "EndIf" is the end the reader puts after every if's commands.
constexpr std::array<std::string_view, 1> kCommands{"setDirection"};
constexpr std::array<std::string_view, 2> kDirections{"Left", "Right"};
constexpr std::array<std::string_view, 1> kItems{"nextBlock"};
constexpr std::array<std::string_view, 1> kOperands{"NotEqual"};
constexpr std::array<std::string_view, 1> kTurns{"Reverse"};
// The window works a frame's place on the sprite sheet out in 16 bits, so from frame 993 on
// that place overflows.
constexpr int32_t kUndrawableFrame = INT16_MAX / kBoxWidth + 1;

// An element's name; text, comments and the like are "#text", "#comment", ...
bool IsElement(const XmlNode& node) {
  const std::string name = node.NodeName();
  return name.empty() || name.front() != '#';
}

template <typename Convert>
std::optional<int32_t> Number(const XmlNode& element, const char* name, Convert convert) {
  const std::optional<std::string> text = element.GetNamedItem(name);
  if (!text) return std::nullopt;
  try {
    return convert(*text);
  } catch (const Fault&) {
    return std::nullopt;  // the reader refuses it with a fault of its own
  }
}

// "; did you mean <name>?" when the name is one slip from a known one.
std::optional<std::string> MeantElement(const std::string& name,
                                        std::span<const std::string_view> known) {
  const std::optional<std::string> meant = DidYouMean(name, known);
  if (!meant) return std::nullopt;
  return "; did you mean <" + *meant + ">?";
}

// "; did you mean "word"?" when the value is one slip from the one that acts, else otherwise.
std::string MeantValue(const std::string& value, std::span<const std::string_view> known,
                       const std::string& otherwise) {
  const std::optional<std::string> meant = DidYouMean(value, known);
  return meant ? "; did you mean \"" + *meant + "\"?" : "; " + otherwise;
}

std::string Range(const char* what, int32_t first, int32_t last) {
  return first == last
             ? std::string(what) + " " + std::to_string(first)
             : std::string(what) + "s " + std::to_string(first) + " to " + std::to_string(last);
}

constexpr char kNoStart[] = "the enemy starts out of sight at column 0, row 0";
constexpr char kNoTurn[] = "the enemy never turns around";

std::string CellWords(Coord cell) {
  return "column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
}

// What a start cell that the rules cannot use does, or nothing for a usable one.
std::optional<std::string> StartCellMessage(Coord start) {
  const std::string cell = CellWords(start);
  if (start.X < 1 || start.X > kColumns || start.Y < 1 || start.Y > kRows) {
    return "the start cell, " + cell +
           ", is outside columns 1-10 and rows 1-10: the enemy starts out of sight";
  }
  if (start.Y == kRows) {
    return "the start cell, " + cell +
           ", is on the bottom row: the falling rule looks at the cell below it, outside the "
           "map, and stops the program at pass 1";
  }
  if (start.Y == kRows - 1) {
    return "the start cell, " + cell +
           ", is on row 9: the falling rule looks two rows below it, outside the map, and stops "
           "the program at pass 1 or 2";
  }
  return std::nullopt;
}

// A start cell inside a block: the falling rule looks only at the cells below the enemy, so
// nothing keeps it out of the block it starts in. Only for a cell StartCellMessage lets pass.
std::optional<std::string> StartOnBlockMessage(Coord start, const TileMap& map) {
  const int16_t block = map(MapIndex(start.X, start.Y));
  if (block == 0) return std::nullopt;
  const bool fallsOut = map(MapIndex(start.X, start.Y + 1)) == 0;
  std::string message = "the start cell, " + CellWords(start) + ", holds a block (value " +
                        std::to_string(block) + "): the enemy starts inside it, drawn over it, " +
                        (fallsOut ? "and falls through it, since the falling rule looks only at "
                                    "the cells below"
                                  : "since the falling rule looks only at the cells below");
  const Coord above{start.X, start.Y - 1};
  if (above.Y >= 1 && map(MapIndex(above.X, above.Y)) == 0) {
    return message + "; start it on the empty cell above, " + CellWords(above);
  }
  return message + "; start it on an empty cell";
}

// Whether a number as written has a fraction that rounding takes away ("2.5", not "2.0").
bool HasFraction(const std::string& text) {
  const size_t point = text.find('.');
  return point != std::string::npos &&
         text.find_first_of("123456789", point + 1) != std::string::npos;
}

// Warnings go in file order: by line, then by column.
bool Earlier(const Warning& a, const Warning& b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
}

// Walks a definition the way the reader walks it and notes each likely mistake.
class DefinitionChecker {
 public:
  explicit DefinitionChecker(const std::string& file) : file_(file) {}

  // Every warning but the start cell's, which StartCellMessage gives for any start.
  DefinitionChecks Check(const XmlNode& root) {
    for (const XmlNode& section : root.ChildNodes()) Section(section);
    const std::string rootName = "<" + root.NodeName() + ">";
    if (!properties_) {
      At(root, rootName + " has no <properties> section: " + kNoStart);
    }
    if (!animation_) At(root, rootName + " has no <animation> section: the enemy never animates");
    if (!sawNextBlock_) {
      At(root, rootName + " has no <nextBlock> section: " + kNoTurn);
    } else if (!sawIf_) {
      At(root, "no <nextBlock> section of " + rootName + " holds an <if>: " + kNoTurn);
    }
    DefinitionChecks checks;
    if (properties_) {
      Direction(*properties_);
      checks.StartAt = Warning{file_, properties_->Line(), properties_->Column(), ""};
      checks.FileStart = FileStart();
      checks.WhileFileStart = Fractions(*properties_);
    }
    if (animation_) Frames(*animation_);
    // Every warning is at its element, and the root comes before the elements inside it.
    std::stable_sort(warnings_.begin(), warnings_.end(), Earlier);
    checks.Warnings = std::move(warnings_);
    return checks;
  }

  // The start cell as the file sets it, when both values convert (else the reader refuses it).
  std::optional<Coord> FileStart() const {
    if (!properties_) return std::nullopt;
    const std::optional<int32_t> column = Number(*properties_, "XValue", ToInt32);
    const std::optional<int32_t> row = Number(*properties_, "YValue", ToInt32);
    if (!column || !row) return std::nullopt;
    return Coord{*column, *row};
  }

 private:
  void Section(const XmlNode& section) {
    if (!IsElement(section)) return;
    const std::string name = section.NodeName();
    if (name == "properties") {
      Unread(section);
      if (properties_) Replaces(*properties_, section);
      const std::optional<std::string> direction = section.GetNamedItem("Direction");
      if (direction && (*direction == "Left" || *direction == "Right")) direction_ = section;
      properties_ = section;
    } else if (name == "animation") {
      Unread(section);
      animation_ = section;
    } else if (name == "nextBlock") {
      sawNextBlock_ = true;
      for (const XmlNode& child : section.ChildNodes()) ScriptChild(child);
    } else if (std::optional<std::string> meant = MeantElement(name, kSections)) {
      At(section, "<" + name + "> is not a section name and is ignored" + *meant);
    }
  }

  // An attribute one slip from one the reader reads is never read itself: the rules read names
  // exactly. (Were the one meant missing, the reader would refuse the file and say so.)
  void Unread(const XmlNode& element) {
    const std::span<const std::string_view> known = AttributesRead(element.NodeName());
    for (const std::string& written : element.AttributeNames()) {
      if (const std::optional<std::string> meant = DidYouMean(written, known)) {
        AtAttribute(element, written.c_str(),
                    "<" + element.NodeName() + "> has " + Quote(written) + " beside " +
                        Quote(*meant) + ": the rules read only " + Quote(*meant) + ", so " +
                        Quote(written) + " does nothing; take it out");
      }
    }
  }

  // Every <properties> sets the start cell, so a later one leaves nothing of an earlier one's
  // start, and of its direction when it names one of the two words itself.
  void Replaces(const XmlNode& earlier, const XmlNode& later) {
    const std::optional<int32_t> column = Number(earlier, "XValue", ToInt32);
    const std::optional<int32_t> row = Number(earlier, "YValue", ToInt32);
    if (!column || !row) return;  // the reader refuses the file
    const auto ofLine = [](const XmlNode& section) {
      return " of the one at line " + std::to_string(section.Line());
    };
    std::string message =
        "this <properties> replaces the start cell (" + CellWords({*column, *row}) + ")";
    const std::optional<std::string> direction = later.GetNamedItem("Direction");
    if (direction_ && direction && (*direction == "Left" || *direction == "Right")) {
      const bool same =
          direction_->Line() == earlier.Line() && direction_->Column() == earlier.Column();
      message += (same ? "" : ofLine(earlier)) + " and the Direction " +
                 Quote(*direction_->GetNamedItem("Direction")) + ofLine(*direction_);
    } else {
      message += ofLine(earlier);
    }
    At(later, message + ": only the last counts; keep one <properties> section");
  }

  // A start value with a fraction is rounded, which the designer may not expect.
  std::vector<Warning> Fractions(const XmlNode& properties) const {
    std::vector<Warning> warnings;
    const std::pair<const char*, const char*> values[] = {{"XValue", "column"}, {"YValue", "row"}};
    for (const auto& [name, what] : values) {
      const std::optional<std::string> text = properties.GetNamedItem(name);
      const std::optional<int32_t> value = Number(properties, name, ToInt32);
      if (!text || !value || !HasFraction(*text)) continue;
      const std::string rounded = std::to_string(*value);
      warnings.push_back(
          Warning{file_, properties.AttributeLine(name), properties.AttributeColumn(name),
                  std::string(name) + " " + Quote(*text) + " is not a whole number: the start " +
                      what + " is " + rounded + " (rounded, halves to even); write " + rounded});
    }
    return warnings;
  }

  // A direction is only one of the two words exactly; anything else keeps the one before, so a
  // near miss in the last section leaves the direction of an earlier one, or none.
  void Direction(const XmlNode& properties) {
    const std::optional<std::string> direction = properties.GetNamedItem("Direction");
    if (!direction) return;
    const std::optional<std::string> meant = DidYouMean(*direction, kDirections);
    if (meant) {
      const std::string effect = direction_
                                     ? "the enemy keeps the direction of an earlier <properties>"
                                     : "the enemy stands still";
      const std::string screenSide = *meant == "Left" ? "right" : "left";
      AtAttribute(properties, "Direction",
                  "Direction " + Quote(*direction) +
                      " is neither \"Left\" nor \"Right\": " + effect + "; did you mean \"" +
                      *meant + "\"? (it walks towards the " + screenSide + " of the screen)");
    }
  }

  void ScriptChild(const XmlNode& child) {
    if (!IsElement(child)) return;
    const std::string name = child.NodeName();
    if (name != "if") {
      if (std::optional<std::string> meant = MeantElement(name, kIf)) {
        At(child, "<" + name + "> is not an if and is passed over" + *meant);
      }
      return;
    }
    sawIf_ = true;
    Unread(child);
    if (const std::optional<std::string> item = child.GetNamedItem("Item");
        item && *item != "nextBlock") {
      AtAttribute(child, "Item",
                  "Item " + Quote(*item) +
                      " does not look at the cell ahead: this <if> checks the cell an earlier <if> "
                      "looked at, or an always empty one" +
                      MeantValue(*item, kItems, "only \"nextBlock\" looks ahead"));
    }
    if (const std::optional<std::string> operand = child.GetNamedItem("Operand");
        operand && *operand != "NotEqual") {
      AtAttribute(child, "Operand",
                  "Operand " + Quote(*operand) +
                      " never matches: the commands of this <if> run only after an earlier <if> "
                      "matched" +
                      MeantValue(*operand, kOperands, "\"NotEqual\" is the one comparison"));
    }
    // The commands run up to the first that ends them, in any letter case: the reader's own
    // "EndIf" after the last child, or one the designer wrote, after which none runs.
    std::optional<XmlNode> ended;
    for (const XmlNode& command : child.ChildNodes()) {
      if (command.NodeName() == "#comment") continue;  // a note, never a command
      if (ended) {
        NeverRuns(command, *ended, child);
      } else if (AsciiLowerCase(command.NodeName()) == "endif") {
        ended = command;
      } else {
        Command(command, child);
      }
    }
  }

  // Text has no place of its own: it is told at the <if> that holds it.
  void NeverRuns(const XmlNode& command, const XmlNode& ended, const XmlNode& holder) {
    const bool text = !IsElement(command);
    At(text ? holder : command,
       (text ? "the text" : "<" + command.NodeName() + ">") + " never runs: the <" +
           ended.NodeName() + "> at line " + std::to_string(ended.Line()) +
           " ends the commands of this <if>; take that <" + ended.NodeName() + "> out");
  }

  // A command reaches its handler whatever its letter case, but only the exact name
  // "setDirection" has its attributes read. Any other child is dispatched too, and finds none.
  void Command(const XmlNode& command, const XmlNode& holder) {
    const std::string name = command.NodeName();
    const std::string key = AsciiLowerCase(name);
    if (!IsElement(command)) {
      At(holder, "the text inside this <if> is dispatched as a command named " + Quote(name) +
                     ", which there is not: the program stops when the commands of this <if> "
                     "run; take the text out or make it a comment");
    } else if (name == "if") {
      At(command,
         "an <if> inside an <if> is neither a command nor an if of the script: the "
         "program stops the first time the script runs; put every <if> directly in "
         "<nextBlock>");
    } else if (name == "setDirection") {
      Unread(command);
      const std::optional<std::string> turn = command.GetNamedItem("XValue");
      if (turn && *turn != "Reverse") {
        AtAttribute(command, "XValue",
                    "XValue " + Quote(*turn) + " does nothing" +
                        MeantValue(*turn, kTurns, "only \"Reverse\" turns the enemy around"));
      }
    } else if (key == "setdirection") {
      At(command, "<" + name +
                      "> gets no attributes, which are read only for <setDirection>: the program "
                      "stops when the commands of this <if> run; did you mean <setDirection>?");
    } else {
      const std::optional<std::string> meant = MeantElement(name, kCommands);
      At(command, "<" + name +
                      "> is not a command: the program stops when the commands of this <if> run" +
                      (meant ? *meant : "; the one command is <setDirection>"));
    }
  }

  // The cycle shows frames 0 to frames - 2: two frames or fewer show frame 0 alone, five or
  // more reach past the sheet. Each frame shows for delay passes, and for one at the least.
  void Frames(const XmlNode& animation) {
    const std::optional<int32_t> frames = Number(animation, "frames", ToInt16);
    if (!frames) return;
    const int32_t last = *frames - 2;
    if (last < 1) {
      AtAttribute(animation, "frames",
                  "frames is " + std::to_string(*frames) +
                      ": the cycle shows frame 0 alone, so the enemy never animates; frames "
                      "counts one more than the frames shown, so 4 shows all three of the "
                      "sprite sheet");
      return;
    }
    if (const std::optional<int32_t> delay = Number(animation, "delay", ToInt16);
        delay && *delay < 1) {
      AtAttribute(animation, "delay",
                  "delay is " + std::to_string(*delay) +
                      ": the frame changes on every pass, as with delay 1; delay is the "
                      "number of passes each frame shows, 1 or more");
    }
    if (last < kSheetFrames) return;
    const int32_t lastBlank = std::min(last, kUndrawableFrame - 1);
    std::string message =
        "frames is " + std::to_string(*frames) + ": the cycle shows " + Range("frame", 0, last) +
        " but the sprite sheet has " + Range("frame", 0, kSheetFrames - 1) +
        ", so the enemy blinks out of sight while " + Range("frame", kSheetFrames, lastBlank) +
        (lastBlank == kSheetFrames ? " is" : " are") + " shown";
    if (last >= kUndrawableFrame) {
      message += ", and frame " + std::to_string(kUndrawableFrame) + " stops the program";
    }
    AtAttribute(animation, "frames", message);
  }

  void At(const XmlNode& element, std::string message) {
    warnings_.push_back(Warning{file_, element.Line(), element.Column(), std::move(message)});
  }

  // A warning about one attribute's value, told where the attribute stands.
  void AtAttribute(const XmlNode& element, const char* attribute, std::string message) {
    warnings_.push_back(Warning{file_, element.AttributeLine(attribute),
                                element.AttributeColumn(attribute), std::move(message)});
  }

  const std::string& file_;
  std::vector<Warning> warnings_;
  std::optional<XmlNode> properties_;  // the last one, whose start cell counts
  std::optional<XmlNode> animation_;   // the last one, whose frame count counts
  bool sawNextBlock_ = false;
  bool sawIf_ = false;
  std::optional<XmlNode> direction_;  // the last one that said "Left" or "Right"
};

}  // namespace

DefinitionChecks CheckDefinition(const XmlNode& root, const std::string& file) {
  return DefinitionChecker(file).Check(root);
}

std::vector<Warning> DefinitionWarnings(const DefinitionChecks& checks, Coord start,
                                        const TileMap& map) {
  std::vector<Warning> warnings = checks.Warnings;
  if (!checks.StartAt) return warnings;
  std::vector<Warning> startWarnings;
  // The values as written hold until the start is moved, and a save writes whole numbers.
  if (checks.FileStart == start) startWarnings = checks.WhileFileStart;
  std::optional<std::string> message = StartCellMessage(start);
  if (!message) message = StartOnBlockMessage(start, map);
  if (message) {
    startWarnings.push_back(*checks.StartAt);
    startWarnings.back().Message = *std::move(message);
  }
  // After the other warnings at the same element, as the checks found them.
  for (Warning& warning : startWarnings) {
    warnings.insert(std::upper_bound(warnings.begin(), warnings.end(), warning, Earlier),
                    std::move(warning));
  }
  return warnings;
}

std::vector<Warning> DefinitionWarnings(const XmlNode& root, const std::string& file) {
  DefinitionChecks checks = DefinitionChecker(file).Check(root);
  if (!checks.FileStart) return std::move(checks.Warnings);
  return DefinitionWarnings(checks, *checks.FileStart, TileMap());
}
