#pragma once

#include <optional>
#include <string_view>

#include "platform/XmlUnits.h"

// The first character of the document that its encoding does not allow, with its place and
// what is wrong in plain words: a byte beyond 127 in a file declared US-ASCII (the parser
// would stop reading there without a word, and what follows would pass unread), a UTF-16
// surrogate without its partner, bytes that are not UTF-8 in a file read as UTF-8, bytes that
// are not of the encoding a declaration names. The parser refuses each of them too, but often
// without a place, or in words about its decoder. Nothing when every character is allowed.
std::optional<XmlRefusal> FindEncodingFault(std::string_view bytes, const XmlUnits& units);

// Words for a document that did not parse and whose declaration names an encoding it is not
// in (UTF-16 in a file of one byte a character, a single-byte encoding in a UTF-16 file), with
// the place of the name; nothing when the declaration agrees with the bytes.
std::optional<XmlRefusal> FindEncodingMismatch(const XmlUnits& units);
