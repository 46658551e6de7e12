#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/XmlUnits.h"

// Limits of what a definition may hold: each far beyond what any definition needs, and each
// below where the XML parser's time stops growing in step with the file. The parser compares
// each attribute of a tag with all before it; its table of names (of elements, attributes,
// processing instructions, namespaces, entities) slows once it is large; it copies all the text
// before an entity's to join the two; a DOCTYPE's declarations slow it as its names do.
inline constexpr size_t kMostAttributesInATag = 64;
inline constexpr size_t kMostNames = 1024;                   // different names in the file
inline constexpr size_t kMostEntityReferences = 256;         // &name; outside the DOCTYPE
inline constexpr size_t kLargestDoctype = size_t{64} << 10;  // characters

// The first of these in the document, or nothing:
// - a NUL anywhere (XML allows none; the parser would stop reading there, our own passes over
//   the bytes would not);
// - a character its encoding does not allow (FindEncodingFault);
// - a start tag of more than kMostAttributesInATag attributes, a name beyond the kMostNames-th
//   different one, an entity reference (not &amp; &lt; &gt; &quot; &apos; nor a character
//   reference) beyond the kMostEntityReferences-th, a DOCTYPE longer than kLargestDoctype.
// Characters are read as the parser reads them: UTF-16 or UTF-32 shown by a byte-order mark or
// the first '<', else one byte a unit.
std::optional<XmlRefusal> FindRefusedInput(std::string_view bytes);
