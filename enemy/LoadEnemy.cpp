#include <algorithm>
#include <span>
#include <string>

#include "base/DidYouMean.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "enemy/AttributesRead.h"
#include "enemy/Conversions.h"
#include "enemy/clsEnemy.h"
#include "platform/XmlDocument.h"

namespace {

// Reads the attributes of one definition file, naming the file, line and column of the
// element in every fault.
class AttributeReader {
 public:
  explicit AttributeReader(std::string file) : file_(std::move(file)) {}

  // A missing attribute whose name the element writes with a slip ("dealy", "XVlaue") is
  // told at that attribute, with the name meant.
  std::string Text(const XmlNode& element, const char* name) const {
    std::optional<std::string> value = element.GetNamedItem(name);
    if (value) return *std::move(value);
    const std::string missing = "<" + element.NodeName() + "> has no \"" + name + "\" attribute";
    const std::string_view meant[] = {name};
    const std::span<const std::string_view> read = AttributesRead(element.NodeName());
    for (const std::string& written : element.AttributeNames()) {
      if (std::find(read.begin(), read.end(), written) != read.end()) continue;  // read itself
      if (DidYouMean(written, meant)) {
        throw Fault(
            FaultPlace{file_, element.AttributeLine(written), element.AttributeColumn(written)},
            missing + ", but has \"" + written + "\": did you mean \"" + name + "\"?");
      }
    }
    throw FaultAt(element, missing);
  }

  template <typename Convert>
  auto Converted(const XmlNode& element, const char* name, Convert convert) const {
    const std::string text = Text(element, name);
    try {
      return convert(text);
    } catch (const Fault& why) {
      const std::optional<std::string> meant = DigitsMeant(text);
      throw FaultAt(element, "\"" + std::string(name) + "\" of <" + element.NodeName() + "> is " +
                                 Quote(text) + ", " + why.what() +
                                 (meant ? "; did you mean " + *meant + "?" : ""));
    }
  }

  bool Boolean(const XmlNode& e, const char* name) const { return Converted(e, name, ToBoolean); }
  int32_t Int32(const XmlNode& e, const char* name) const { return Converted(e, name, ToInt32); }
  int16_t Int16(const XmlNode& e, const char* name) const { return Converted(e, name, ToInt16); }

 private:
  Fault FaultAt(const XmlNode& element, const std::string& what) const {
    return Fault(FaultPlace{file_, element.Line(), element.Column()}, what);
  }

  std::string file_;
};

// Comments are notes for the designer, never script entries.
bool IsComment(const XmlNode& node) {
  return node.NodeName() == "#comment";
}

}  // namespace

// LoadEnemy: the reading of the definition file, which puts the enemy on its start.
void clsEnemy::LoadEnemy(std::string s_File) {
  XmlDocument document;
  document.Load(s_File);
  LoadEnemy(document, s_File);
}

void clsEnemy::LoadEnemy(const XmlDocument& document, const std::string& s_File) {
  const AttributeReader read(s_File);

  CurrentFrame = 0;
  FrameTick = 0;

  // Appends an entry named name, read from the start tag numbered tag, and returns its index;
  // the first entry of a file is number 1.
  int32_t entries = 0;
  auto append = [&](const std::string& name, int32_t tag) {
    entries = entries + 1;
    Script.resize(static_cast<size_t>(entries) + 1);
    Script[static_cast<size_t>(entries)].Name = name;
    Script[static_cast<size_t>(entries)].Tag = tag;
    return static_cast<size_t>(entries);
  };

  for (const XmlNode& section : document.FirstChild().ChildNodes()) {
    const std::string sectionName = section.NodeName();
    if (sectionName == "properties") {
      Gravity = read.Boolean(section, "Gravity");
      StartCell.X = read.Int32(section, "XValue");
      StartCell.Y = read.Int32(section, "YValue");
      // By long-standing convention "Left" sets off towards growing X, "Right" the other way.
      const std::string direction = read.Text(section, "Direction");
      if (direction == "Left") {
        StartDirection = Coord{1, 0};
      } else if (direction == "Right") {
        StartDirection = Coord{-1, 0};
      }
    } else if (sectionName == "animation") {
      FrameCount = read.Int16(section, "frames");
      FrameDelay = read.Int16(section, "delay");
    } else if (sectionName == "nextBlock") {
      for (const XmlNode& child : section.ChildNodes()) {
        if (IsComment(child)) continue;
        const size_t ifEntry = append(child.NodeName(), child.TagNumber());
        if (child.NodeName() != "if") continue;

        ParamList check(3);
        check[1] = read.Text(child, "Item");
        check[2] = read.Text(child, "Operand");
        check[3] = read.Int32(child, "Value");
        Script[ifEntry].Params = std::move(check);

        for (const XmlNode& command : child.ChildNodes()) {
          if (IsComment(command)) continue;
          const size_t commandEntry = append(command.NodeName(), command.TagNumber());
          if (command.NodeName() != "setDirection") continue;

          ParamList direction(2);
          direction[1] = read.Text(command, "XValue");
          direction[2] = read.Text(command, "YValue");
          Script[commandEntry].Params = std::move(direction);
        }
        append("EndIf", -1);  // no tag writes it
      }
    }
  }

  Direction = StartDirection;
  Cell = StartCell;
}
