#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Warning.h"
#include "enemy/Coord.h"
#include "enemy/TileMap.h"
#include "platform/XmlDocument.h"

// The likely mistakes in a definition file (misspelt names, missing sections, commands that
// never run, values the rules ignore, a start out of sight), each at its element, in file order.
// What the reader refuses is its fault, not a warning here.
std::vector<Warning> DefinitionWarnings(const XmlNode& root, const std::string& file);

// A definition's warnings with the start cell's kept apart, so that it can be worked out again
// for a start the designer moved, without the file being read again.
struct DefinitionChecks {
  std::vector<Warning> Warnings;  // all but the start cell's, in file order
  // The <properties> element whose start counts (file, line and column; no message), if any.
  std::optional<Warning> StartAt;
  // The start as that element writes it, when both values convert, and the warnings about how
  // it is written, which hold only while the start is that one.
  std::optional<Coord> FileStart;
  std::vector<Warning> WhileFileStart;
};
DefinitionChecks CheckDefinition(const XmlNode& root, const std::string& file);

// The checks' warnings with the start cell's for start on map, in file order.
std::vector<Warning> DefinitionWarnings(const DefinitionChecks& checks, Coord start,
                                        const TileMap& map);
