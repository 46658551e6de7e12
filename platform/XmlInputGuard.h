#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/XmlUnits.h"

// Limits of what a definition may hold, each far beyond what any definition needs and each
// below the sizes where the XML parser's time stops growing in step with the file: it checks
// that no attribute of a tag is written twice by comparing each with all before it; its table
// of names (of elements, attributes, processing instructions, namespaces, entities) slows with
// every new name once it is large; it joins each entity's text to the text before it by
// copying all of that text again; and the declarations of a DOCTYPE slow it as its names do.
inline constexpr size_t kMostAttributesInATag = 64;
inline constexpr size_t kMostNames = 1024;                   // different names in the file
inline constexpr size_t kMostEntityReferences = 256;         // &name; outside the DOCTYPE
inline constexpr size_t kLargestDoctype = size_t{64} << 10;  // characters

// The first of: a NUL character anywhere (XML allows none, and the parser takes one for the end
// of the text and reads no further, so what follows it would be read by nobody but the
// program's own passes over the bytes); a character its encoding does not allow (see
// FindEncodingFault); a start tag with more than kMostAttributesInATag
// attributes; a name beyond the kMostNames-th different one; a reference to an entity (other
// than &amp; &lt; &gt; &quot; &apos; and character references) beyond the
// kMostEntityReferences-th; a DOCTYPE longer than kLargestDoctype. The characters are read in
// the encoding the parser reads them in: UTF-16 or UTF-32 shown by a byte-order mark or the
// first '<', else one byte a unit. Nothing when there is nothing to refuse.
std::optional<XmlRefusal> FindRefusedInput(std::string_view bytes);
