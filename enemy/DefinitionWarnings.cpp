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
#include "enemy/Conversions.h"
#include "playfield/Geometry.h"

namespace {

constexpr std::array<std::string_view, 3> kSections{"properties", "animation", "nextBlock"};
constexpr std::array<std::string_view, 1> kIf{"if"};
constexpr std::array<std::string_view, 2> kCommands{"setDirection", "EndIf"};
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

// What a start cell that the rules cannot use does, or nothing for a usable one.
std::optional<std::string> StartCellMessage(Coord start) {
  const std::string cell = "column " + std::to_string(start.X) + ", row " + std::to_string(start.Y);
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
    std::optional<Warning> startAt;
    if (properties_) {
      Direction(*properties_);
      startAt = Warning{file_, properties_->Line(), properties_->Column(), ""};
    }
    if (animation_) Frames(*animation_);
    // Every warning is at its element, and the root comes before the elements inside it.
    std::stable_sort(warnings_.begin(), warnings_.end(), Earlier);
    return DefinitionChecks{std::move(warnings_), std::move(startAt)};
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
      const std::optional<std::string> direction = section.GetNamedItem("Direction");
      directionSet_ =
          directionSet_ || (direction && (*direction == "Left" || *direction == "Right"));
      properties_ = section;
    } else if (name == "animation") {
      animation_ = section;
    } else if (name == "nextBlock") {
      sawNextBlock_ = true;
      for (const XmlNode& child : section.ChildNodes()) ScriptChild(child);
    } else if (std::optional<std::string> meant = MeantElement(name, kSections)) {
      At(section, "<" + name + "> is not a section name and is ignored" + *meant);
    }
  }

  // A direction is only one of the two words exactly; anything else keeps the one before, so a
  // near miss in the last section leaves the direction of an earlier one, or none.
  void Direction(const XmlNode& properties) {
    const std::optional<std::string> direction = properties.GetNamedItem("Direction");
    if (!direction) return;
    const std::optional<std::string> meant = DidYouMean(*direction, kDirections);
    if (meant) {
      const std::string effect = directionSet_
                                     ? "the enemy keeps the direction of an earlier <properties>"
                                     : "the enemy stands still";
      const std::string screenSide = *meant == "Left" ? "right" : "left";
      At(properties, "Direction " + Quote(*direction) +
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
    if (const std::optional<std::string> item = child.GetNamedItem("Item");
        item && *item != "nextBlock") {
      At(child, "Item " + Quote(*item) +
                    " does not look at the cell ahead: this <if> checks the cell an earlier <if> "
                    "looked at, or an always empty one" +
                    MeantValue(*item, kItems, "only \"nextBlock\" looks ahead"));
    }
    if (const std::optional<std::string> operand = child.GetNamedItem("Operand");
        operand && *operand != "NotEqual") {
      At(child, "Operand " + Quote(*operand) +
                    " never matches: the commands of this <if> run only after an earlier <if> "
                    "matched" +
                    MeantValue(*operand, kOperands, "\"NotEqual\" is the one comparison"));
    }
    for (const XmlNode& command : child.ChildNodes()) Command(command);
  }

  // A command reaches its handler whatever its letter case, but only the exact name
  // "setDirection" has its attributes read.
  void Command(const XmlNode& command) {
    if (!IsElement(command)) return;
    const std::string name = command.NodeName();
    const std::string key = AsciiLowerCase(name);
    if (name == "setDirection") {
      const std::optional<std::string> turn = command.GetNamedItem("XValue");
      if (turn && *turn != "Reverse") {
        At(command, "XValue " + Quote(*turn) + " does nothing" +
                        MeantValue(*turn, kTurns, "only \"Reverse\" turns the enemy around"));
      }
    } else if (key == "setdirection") {
      At(command, "<" + name +
                      "> gets no attributes, which are read only for <setDirection>: the program "
                      "stops when the commands of this <if> run; did you mean <setDirection>?");
    } else if (key == "endif") {
      return;  // the end of the commands in any letter case
    } else if (std::optional<std::string> meant = MeantElement(name, kCommands)) {
      At(command, "<" + name +
                      "> is not a command: the program stops when the commands of this <if> run" +
                      *meant);
    }
  }

  // The cycle shows frames 0 to frames - 2, so five frames or more reach past the sheet.
  void Frames(const XmlNode& animation) {
    const std::optional<int32_t> frames = Number(animation, "frames", ToInt16);
    if (!frames) return;
    const int32_t last = *frames - 2;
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
    At(animation, message);
  }

  void At(const XmlNode& element, std::string message) {
    warnings_.push_back(Warning{file_, element.Line(), element.Column(), std::move(message)});
  }

  const std::string& file_;
  std::vector<Warning> warnings_;
  std::optional<XmlNode> properties_;  // the last one, whose start cell counts
  std::optional<XmlNode> animation_;   // the last one, whose frame count counts
  bool sawNextBlock_ = false;
  bool sawIf_ = false;
  bool directionSet_ = false;  // some properties section said "Left" or "Right"
};

}  // namespace

DefinitionChecks CheckDefinition(const XmlNode& root, const std::string& file) {
  return DefinitionChecker(file).Check(root);
}

std::vector<Warning> DefinitionWarnings(const DefinitionChecks& checks, Coord start) {
  std::vector<Warning> warnings = checks.Warnings;
  if (!checks.StartAt) return warnings;
  std::optional<std::string> message = StartCellMessage(start);
  if (!message) return warnings;
  Warning warning = *checks.StartAt;
  warning.Message = *std::move(message);
  // After the other warnings at the same element, as the checks found them.
  warnings.insert(std::upper_bound(warnings.begin(), warnings.end(), warning, Earlier),
                  std::move(warning));
  return warnings;
}

std::vector<Warning> DefinitionWarnings(const XmlNode& root, const std::string& file) {
  DefinitionChecker checker(file);
  DefinitionChecks checks = checker.Check(root);
  const std::optional<Coord> start = checker.FileStart();
  return start ? DefinitionWarnings(checks, *start) : std::move(checks.Warnings);
}
