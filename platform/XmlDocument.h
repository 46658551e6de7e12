#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlStartTags.h"

struct _xmlNode;
class XmlDocument;

// A node of a loaded document. It is a view: valid only while its document lives.
class XmlNode {
 public:
  // The node's name: an element's tag name as written, "#text", "#comment",
  // "#cdata-section", or a processing instruction's target.
  std::string NodeName() const;

  // Whether the node is an element (not text, a comment, CDATA or a processing instruction).
  bool IsElement() const;

  // The node's children in document order. Text of white space only gives no node.
  std::vector<XmlNode> ChildNodes() const;

  // The names of the element's attributes as written, in the order the parser keeps them
  // (namespace declarations not among them); none for a node that is no element.
  std::vector<std::string> AttributeNames() const;

  // The value of the attribute whose name is exactly name (references resolved), or nothing.
  std::optional<std::string> GetNamedItem(std::string_view name) const;

  // The text the node holds, its descendants' text included, in document order (references
  // resolved); an element without text gives "".
  std::string TextContent() const;

  // Where the node begins in its file: line and column of an element's '<', counted from 1,
  // a column being one character. An element of an entity's replacement text gives the place
  // of the element that holds the reference; other nodes give the parser's line and column 0.
  int32_t Line() const;
  int32_t Column() const;

  // Where the attribute written in the element's tag under exactly name begins: the line and
  // column of its name's first character. An attribute the tag does not write (a default of
  // the DTD), or one of an element without a place of its own, gives the element's place.
  int32_t AttributeLine(std::string_view name) const;
  int32_t AttributeColumn(std::string_view name) const;

  // The number of the start tag the element was read from among its document's StartTags, or
  // -1: not an element, an element of an entity's replacement text, or bytes the document's
  // own pass could not read.
  int32_t TagNumber() const;

 private:
  friend class XmlDocument;
  explicit XmlNode(_xmlNode* node) : node_(node) {}
  _xmlNode* node_;
};

// An XML document read from a file (or bytes in memory) by a conforming parser. Nothing outside the
// file is ever read: no network, no external entity, no external DTD; entity expansion is bounded.
class XmlDocument {
 public:
  XmlDocument();  // a new, empty document
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses the whole file. A file that cannot be read or is not well-formed is a fault whose
  // message begins with the file's name and, where the parser knows it, line and column; when
  // the parser stopped where something was left open (a value's quote, a tag, an element), the
  // message goes on to say what and where it began.
  void Load(const std::filesystem::path& path);

  // Parses a whole document held in memory, as Load parses a file; label names it in faults.
  void LoadBytes(std::string_view bytes, const std::string& label);

  // The root element, passing over a declaration, comments, processing instructions and a
  // DOCTYPE before it. Asking an empty document is a fault.
  XmlNode FirstChild() const;

  // Every start tag of the document's own text as written, found as it was read (see
  // FindStartTags): where each element and each value it writes stands, by line and column and
  // by bytes. Empty before a load.
  const std::vector<XmlStartTag>& StartTags() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
