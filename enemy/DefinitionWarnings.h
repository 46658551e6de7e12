#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Warning.h"
#include "enemy/Coord.h"
#include "platform/XmlDocument.h"

// The likely mistakes in a definition file whose root element is root, each at the element it
// concerns and naming file, in file order: names of sections, ifs and commands that are one slip
// from a known one; missing sections; Item, Operand and XValue values that the rules never act
// on, and a Direction one slip from "Left" or "Right"; a start cell out of sight or too low for
// the falling rule, and a frame count past the sprite sheet, all three as the last section that
// sets them leaves them. What the reader refuses (missing attributes, values that do not
// convert) is left to it and gives no warning.
std::vector<Warning> DefinitionWarnings(const XmlNode& root, const std::string& file);

// A definition's warnings with the start cell's kept apart, so that it can be worked out again
// for a start the designer moved, without the file being read again.
struct DefinitionChecks {
  std::vector<Warning> Warnings;  // all but the start cell's, in file order
  // The <properties> element whose start counts (file, line and column; no message), if any.
  std::optional<Warning> StartAt;
};
DefinitionChecks CheckDefinition(const XmlNode& root, const std::string& file);

// The checks' warnings with the start cell's for start, in file order.
std::vector<Warning> DefinitionWarnings(const DefinitionChecks& checks, Coord start);
