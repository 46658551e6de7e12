#include "platform/XmlDocument.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <utility>

#include "base/Fault.h"
#include "base/Quote.h"
#include "base/TextFile.h"
#include "platform/XmlEncodingCheck.h"
#include "platform/XmlInputGuard.h"
#include "platform/XmlStartTags.h"

namespace {

// Entities are replaced and defaults of the internal DTD filled in. Nothing beyond the file is
// read: no network, and the entity loader below refuses every external entity and DTD.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_BIG_LINES;

// The record libxml2 hands its structured error callbacks: read-only from 2.12 on.
#if LIBXML_VERSION >= 21200
using ErrorRecord = const xmlError;
#else
using ErrorRecord = xmlError;
#endif

// Where an element's '<' stands in its file, counted from 1; column 0 when not known. With the
// start tag it was read from (its number among the document's tags), when it has one.
struct Place {
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t TagNumber = -1;
  const XmlStartTag* Tag = nullptr;
};

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}
std::string Text(const xmlChar* text) {
  return Text(reinterpret_cast<const char*>(text));
}

// A qualified name as written: "prefix:name", or the name alone.
std::string WrittenName(const xmlNs* ns, const xmlChar* name) {
  return ns && ns->prefix ? Text(ns->prefix) + ":" + Text(name) : Text(name);
}

// An element the document's own text opened, with the parser's line when it had read the
// start tag (at its closing '>').
struct Opened {
  xmlNode* Element;
  int32_t EndLine;
};

// What one parse gathers beside the tree: the elements of the document's text, and its first
// fault.
struct ParseState {
  // The document's own parser; the text of an entity is parsed by a parser of its own.
  xmlParserCtxt* Document = nullptr;
  // The name of the document's own input; an entity's text read by the same parser has another.
  const xmlChar* DocumentInput = nullptr;
  std::vector<Opened> Elements;           // in document order
  std::optional<std::string> FirstFault;  // its words, after its place
  int32_t FaultLine = 0;                  // its line, 0 when not known
  int32_t FaultColumn = 0;                // its column, 0 when not known
};

thread_local ParseState* parseUnderWay = nullptr;

// The node the tree builder is now filling: after a start tag, the element it opened. libxml2
// has a function for it from 2.15 on; before, the context's own member is the only way.
xmlNode* CurrentNode(xmlParserCtxt* ctxt) {
#if LIBXML_VERSION >= 21500
  return xmlCtxtGetNode(ctxt);
#else
  return ctxt->node;
#endif
}

// Keeps the first fault, on one line: libxml2 ends its messages with a line break and puts
// some details (the bytes that are not UTF-8) on a line of their own.
void NoteFault(ParseState& state, int line, int column, const std::string& message) {
  if (state.FirstFault) return;
  state.FaultLine = std::max(line, 0);
  state.FaultColumn = line > 0 ? std::max(column, 0) : 0;
  std::string fault;
  for (char c : message) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      fault += c;
    } else if (!fault.empty() && fault.back() != ' ') {
      fault += ' ';
    }
  }
  if (!fault.empty() && fault.back() == ' ') fault.pop_back();
  state.FirstFault = fault;
}

// Notes a fault at the place the document's parser has reached.
void NoteFaultHere(ParseState& state, const std::string& message) {
  NoteFault(state, xmlSAX2GetLineNumber(state.Document), xmlSAX2GetColumnNumber(state.Document),
            message);
}

// The parser's errors and warnings; warnings pass. A place inside an entity's replacement text
// means nothing to the user, so such an error is placed where the document uses the entity.
void OnParserError(void* ctx, ErrorRecord* error) {
  ParseState* state = parseUnderWay;
  if (!state || error->level < XML_ERR_ERROR) return;
  if (ctx == state->Document) {
    NoteFault(*state, error->line, error->int2, Text(error->message));
  } else {
    NoteFaultHere(*state, Text(error->message));
  }
}

// Errors raised outside the parser, such as a byte sequence the encoding cannot convert.
void OnOtherError(void* state, ErrorRecord* error) {
  if (error->level >= XML_ERR_ERROR) {
    NoteFault(*static_cast<ParseState*>(state), 0, 0, Text(error->message));
  }
}

// Nothing outside the document is read: every external entity and DTD asked for is refused.
xmlParserInput* RefuseExternal(const char* url, const char*, xmlParserCtxt*) {
  if (ParseState* state = parseUnderWay) {
    NoteFaultHere(*state, "the external entity " + Quote(url ? url : "") +
                              " is not read: a document is read from its own file only");
  }
  return nullptr;
}

// Puts the refusing entity loader and a silent error handler in place for one parse, and puts
// back what was there: libxml2 prints to the standard error stream when nobody listens.
class ParseGuard {
 public:
  explicit ParseGuard(ParseState& state)
      : loader_(xmlGetExternalEntityLoader()),
        handler_(xmlStructuredError),
        handlerContext_(xmlStructuredErrorContext) {
    parseUnderWay = &state;
    xmlSetExternalEntityLoader(RefuseExternal);
    xmlSetStructuredErrorFunc(&state, OnOtherError);
  }
  ~ParseGuard() {
    xmlSetStructuredErrorFunc(handlerContext_, handler_);
    xmlSetExternalEntityLoader(loader_);
    parseUnderWay = nullptr;
  }
  ParseGuard(const ParseGuard&) = delete;
  ParseGuard& operator=(const ParseGuard&) = delete;

 private:
  xmlExternalEntityLoader loader_;
  xmlStructuredErrorFunc handler_;
  void* handlerContext_;
};

void OnStartDocument(void* ctx) {
  xmlSAX2StartDocument(ctx);
  ParseState* state = parseUnderWay;
  if (state && ctx == state->Document) state->DocumentInput = xmlSAX2GetSystemId(ctx);
}

// Builds the element, and notes it when the document's own text opened it. Elements of an
// entity's replacement text are left out: they are placed where the element holding the
// reference is.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
  ParseState* state = parseUnderWay;
  if (!state || ctx != state->Document || xmlSAX2GetSystemId(ctx) != state->DocumentInput) return;
  xmlNode* element = CurrentNode(state->Document);
  if (!element || element->type != XML_ELEMENT_NODE) return;
  state->Elements.push_back({element, xmlSAX2GetLineNumber(ctx)});
}

// Each CDATA section becomes a node of its own. The tree builder's own handler appends to a
// CDATA node just before it, so two adjacent sections would read as one.
void OnCData(void* ctx, const xmlChar* value, int length) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  xmlNode* parent = CurrentNode(ctxt);
  if (!parent || parent->type != XML_ELEMENT_NODE) return;
  xmlNode* section = xmlNewCDataBlock(parent->doc, value, length);
  if (!section) {
    if (ParseState* state = parseUnderWay) NoteFault(*state, 0, 0, "out of memory for CDATA");
    xmlStopParser(ctxt);
    return;
  }
  xmlAddChild(parent, section);
}

// The tree builder's handlers, with ours where we listen.
xmlSAXHandler Handlers() {
  xmlSAXHandler sax{};
  xmlSAXVersion(&sax, 2);
  sax.startDocument = OnStartDocument;
  sax.startElementNs = OnStartElement;
  sax.ignorableWhitespace = xmlSAX2Characters;  // white space is kept
  sax.cdataBlock = OnCData;
  // An external DTD is never even asked for (the loader would refuse it): a document that
  // names one is read as if it named none.
  sax.externalSubset = nullptr;
  sax.serror = OnParserError;
  return sax;
}

// A parser that calls the given handlers. libxml2 makes one directly from 2.11 on; before, a
// push parser is made and then reset by the reading.
xmlParserCtxt* NewParser(xmlSAXHandler& sax) {
#if LIBXML_VERSION >= 21100
  return xmlNewSAXParserCtxt(&sax, nullptr);
#else
  return xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
#endif
}

// Gives each element the document's text opened the start tag it was read from, as a pass of
// our own over the bytes found the tags. The tags found and the elements opened are the same,
// one for one, unless the bytes could not be read: then every element keeps the parser's line
// and column 0, and those from the first whose tag does not match by name and line on have no
// tag.
void PlaceElements(const std::vector<XmlStartTag>& tags, const std::vector<Opened>& elements,
                   std::deque<Place>& places) {
  const bool matching = tags.size() == elements.size();
  bool same = true;  // the tags and the elements agree up to here
  for (size_t i = 0; i < elements.size(); ++i) {
    xmlNode* element = elements[i].Element;
    if (element->_private) continue;
    same = same && i < tags.size() && tags[i].EndLine == elements[i].EndLine &&
           tags[i].Name == WrittenName(element->ns, element->name);
    const auto number = same ? static_cast<int32_t>(i) : -1;
    element->_private = &places.emplace_back(
        matching && same ? Place{tags[i].Line, tags[i].Column, number, &tags[i]}
                         : Place{elements[i].EndLine, 0, number, nullptr});
  }
}

bool IsWhiteSpace(const xmlChar* text) {
  for (; text && *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

bool Shows(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    case XML_TEXT_NODE:
      return !IsWhiteSpace(node->content);
    default:
      return false;
  }
}

// The element's own place, or for an element of an entity's text that of the nearest
// element around it that has one.
const Place* PlaceOf(const xmlNode* node) {
  for (; node && node->type == XML_ELEMENT_NODE; node = node->parent) {
    if (node->_private) return static_cast<const Place*>(node->_private);
  }
  return nullptr;
}

// The words to add for a parse that stopped where something was left open: the parser's words
// name where it stopped, ours what was left open and where it began, on the same line, as every
// fault is one line. Only when our pass finds it on the line the parser stopped at, so that both
// tell of the same mistake.
std::string LeftOpen(const std::optional<XmlLeftOpen>& open, const ParseState& state) {
  if (state.FaultLine <= 0 || !open || open->Line != state.FaultLine) return "";
  return "; " + open->Words;
}

// The parser's words after ours, with the place it stopped at told from the line ours are at.
std::string ParserWords(const ParseState& state, int32_t toldAt) {
  std::string place;
  if (state.FaultLine > 0 && state.FaultLine != toldAt) {
    place = " at line " + std::to_string(state.FaultLine) +
            (state.FaultColumn > 0 ? ", column " + std::to_string(state.FaultColumn) : "");
  } else if (state.FaultLine > 0 && state.FaultColumn > 0) {
    place = " at column " + std::to_string(state.FaultColumn);
  }
  return "; the XML parser stopped" + place + ": " + *state.FirstFault;
}

// The message of a document that did not parse. Where the mistake is plainly elsewhere than
// where the parser stopped (a quote left open, a declaration naming an encoding the file is not
// in), our words lead at its place and the parser's follow; else the parser's lead, with what
// was left open where it stopped.
Fault ParseFault(std::string_view bytes, const std::string& label, const ParseState& state) {
  const std::optional<XmlLeftOpen> open = FindLeftOpen(bytes);
  std::optional<XmlRefusal> lead;
  if (open && !open->Lead.empty() && state.FaultLine > 0 && open->Line == state.FaultLine) {
    lead = XmlRefusal{open->QuoteLine, open->QuoteColumn, open->Lead};
  } else {
    lead = FindEncodingMismatch(UnitsOf(bytes));
  }
  if (!lead) {
    return Fault(FaultPlace{label, state.FaultLine, state.FaultColumn},
                 *state.FirstFault + LeftOpen(open, state));
  }
  return Fault(FaultPlace{label, lead->Line, lead->Column},
               lead->Words + ParserWords(state, lead->Line));
}

struct DocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct ParserFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

}  // namespace

std::string XmlNode::NodeName() const {
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      return WrittenName(node_->ns, node_->name);
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    default:
      return Text(node_->name);  // a processing instruction's target
  }
}

bool XmlNode::IsElement() const {
  return node_->type == XML_ELEMENT_NODE;
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
  std::vector<XmlNode> children;
  for (xmlNode* child = node_->children; child; child = child->next) {
    if (Shows(child)) children.push_back(XmlNode(child));
  }
  return children;
}

std::vector<std::string> XmlNode::AttributeNames() const {
  std::vector<std::string> names;
  if (node_->type != XML_ELEMENT_NODE) return names;
  for (const xmlAttr* attribute = node_->properties; attribute; attribute = attribute->next) {
    names.push_back(WrittenName(attribute->ns, attribute->name));
  }
  return names;
}

std::optional<std::string> XmlNode::GetNamedItem(std::string_view name) const {
  if (node_->type != XML_ELEMENT_NODE) return std::nullopt;
  for (xmlAttr* attribute = node_->properties; attribute; attribute = attribute->next) {
    if (WrittenName(attribute->ns, attribute->name) == name) {
      std::unique_ptr<xmlChar, XmlFree> value(
          xmlNodeListGetString(node_->doc, attribute->children, 1));
      return Text(value.get());
    }
  }
  // A namespace declaration is an attribute as written, though libxml2 keeps it apart.
  for (const xmlNs* ns = node_->nsDef; ns; ns = ns->next) {
    if ((ns->prefix ? "xmlns:" + Text(ns->prefix) : "xmlns") == name) return Text(ns->href);
  }
  return std::nullopt;
}

std::string XmlNode::TextContent() const {
  std::unique_ptr<xmlChar, XmlFree> text(xmlNodeGetContent(node_));
  return text ? Text(text.get()) : "";
}

int32_t XmlNode::Line() const {
  if (const Place* place = PlaceOf(node_)) return place->Line;
  return static_cast<int32_t>(std::max(0L, xmlGetLineNo(node_)));
}

int32_t XmlNode::Column() const {
  const Place* place = PlaceOf(node_);
  return place ? place->Column : 0;
}

namespace {

// The place of the attribute written under name in the element's own tag, if it has one.
const XmlAttributeText* AttributeOf(const xmlNode* node, std::string_view name) {
  if (node->type != XML_ELEMENT_NODE || !node->_private) return nullptr;
  const XmlStartTag* tag = static_cast<const Place*>(node->_private)->Tag;
  if (!tag) return nullptr;
  for (const XmlAttributeText& attribute : tag->Attributes) {
    if (attribute.Name == name) return &attribute;
  }
  return nullptr;
}

}  // namespace

int32_t XmlNode::TagNumber() const {
  if (node_->type != XML_ELEMENT_NODE || !node_->_private) return -1;
  return static_cast<const Place*>(node_->_private)->TagNumber;
}

int32_t XmlNode::AttributeLine(std::string_view name) const {
  const XmlAttributeText* attribute = AttributeOf(node_, name);
  return attribute ? attribute->Line : Line();
}

int32_t XmlNode::AttributeColumn(std::string_view name) const {
  const XmlAttributeText* attribute = AttributeOf(node_, name);
  return attribute ? attribute->Column : Column();
}

struct XmlDocument::Impl {
  std::vector<XmlStartTag> tags;  // the document's start tags as written, in document order
  std::deque<Place> places;       // where each element's '<' stands; the elements point here
  std::unique_ptr<xmlDoc, DocumentFree> doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

void XmlDocument::Load(const std::filesystem::path& path) {
  LoadBytes(ReadWholeFile(path), FileLabel(path));
}

void XmlDocument::LoadBytes(std::string_view bytes, const std::string& label) {
  if (bytes.size() > kLargestInputFile) throw FileTooLarge(label);
  // What the parser would misread or take too long over never reaches it.
  if (const std::optional<XmlRefusal> refused = FindRefusedInput(bytes)) {
    throw Fault(FaultPlace{label, refused->Line, refused->Column}, refused->Words);
  }
  xmlInitParser();
  auto loaded = std::make_unique<Impl>();
  xmlSAXHandler sax = Handlers();
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(NewParser(sax));
  if (!parser) throw Fault(FaultPlace{label}, "out of memory for the XML parser");
  ParseState state;
  state.Document = parser.get();
  {
    const ParseGuard guard(state);
    loaded->doc.reset(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()),
                                        label.c_str(), nullptr, kParseOptions));
  }
  if (state.FirstFault) throw ParseFault(bytes, label, state);
  if (!loaded->doc) throw Fault(FaultPlace{label}, "the XML parser gave no document");
  loaded->tags = FindStartTags(bytes);
  PlaceElements(loaded->tags, state.Elements, loaded->places);
  impl_ = std::move(loaded);
}

const std::vector<XmlStartTag>& XmlDocument::StartTags() const {
  return impl_->tags;
}

XmlNode XmlDocument::FirstChild() const {
  xmlNode* root = impl_->doc ? xmlDocGetRootElement(impl_->doc.get()) : nullptr;
  if (!root) throw Fault("the XML document is empty: nothing has been loaded into it");
  return XmlNode(root);
}
