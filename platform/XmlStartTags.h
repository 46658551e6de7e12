#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An attribute as it stands in a start tag: its name and its value as written between the
// quotes (references not resolved), in UTF-8, from where its name begins to its closing quote.
struct XmlAttributeText {
  std::string Name;
  std::string Value;
  int32_t Line = 0;  // where its name begins
  int32_t Column = 0;
  int32_t EndLine = 0;  // where its closing quote stands
  int32_t EndColumn = 0;
  // The value's bytes in the file, whatever its encoding: from just after the opening quote
  // to the closing quote.
  size_t ValueBegin = 0;
  size_t ValueEnd = 0;
};

// A start tag as it stands in a document's text.
struct XmlStartTag {
  std::string Name;  // as written, prefix included, in UTF-8
  int32_t Line = 0;  // where its '<' stands, counted from 1, a column being one character
  int32_t Column = 0;
  int32_t EndLine = 0;  // the line of the '>' that closes it
  int32_t EndColumn = 0;
  int32_t Depth = 0;    // elements open around it: 0 for the root
  int32_t Parent = -1;  // the number of the tag around it, -1 for the root
  size_t Begin = 0;     // its bytes in the file: from its '<' to after '>'
  size_t End = 0;
  bool SelfClosing = false;                  // written <name ... />: it holds nothing
  std::vector<XmlAttributeText> Attributes;  // in the order written
};

// Every start tag of the document's own text, in document order, found by a pass of our own
// over its bytes: none inside a comment, CDATA section, processing instruction or the DOCTYPE.
// Lines end at LF, as the XML parser counts them (a CR is a character). The bytes are read as
// the parser reads them: UTF-8, UTF-16 or UTF-32 by their byte-order mark or first characters,
// else in the encoding the XML declaration names. Bytes that cannot be read give no tags.
// Tag number n is the n-th start tag of the file, as the window numbers the values it shows and
// the editor rewrites them.
std::vector<XmlStartTag> FindStartTags(std::string_view bytes);

// The last tag of a child of the root with this name, as the last one read wins; -1 for none.
int32_t LastSection(const std::vector<XmlStartTag>& tags, std::string_view name);

// What a document that does not parse leaves open, as a pass of our own over its bytes (read as
// FindStartTags reads them) finds it first: an attribute value whose quote is not closed, a start
// tag without its '>', an element whose end tag is missing or an end tag that closes none. Line
// is where the pass finds it, which is where the parser stops too; Words say it plainly, naming
// where the value, tag or element began (e.g. "the <if> opened at line 7 is not closed"), a
// column on Line being given without its line. Nothing when the pass finds nothing open.
struct XmlLeftOpen {
  int32_t Line = 0;
  std::string Words;
  // For a value whose quote is not closed, where that quote stands and the words to lead with
  // there: the mistake is at the quote, wherever the parser stopped. Empty words otherwise.
  int32_t QuoteLine = 0;
  int32_t QuoteColumn = 0;
  std::string Lead;
};
std::optional<XmlLeftOpen> FindLeftOpen(std::string_view bytes);
