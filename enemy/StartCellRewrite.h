#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "enemy/Coord.h"

// A definition file with a new start cell, or the reason it cannot be written exactly.
struct StartCellRewrite {
  std::optional<std::string> Bytes;  // the whole file
  std::string WhyNot;                // when there are no bytes
};

// Writes start into the XValue and YValue attributes of the <properties> element that sets the
// start (the last one under the root: the last one read wins), changing no other byte of the
// file: the encoding, a byte-order mark, quoting, white space and comments stay. The result is
// read again and must give the new start and the same everything else; a value that is not
// written out plainly (a reference, an entity, a default from the DTD) cannot be rewritten.
StartCellRewrite RewriteStartCell(std::string_view bytes, const std::string& label, Coord start);
