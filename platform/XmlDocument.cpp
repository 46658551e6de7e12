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

// Where an element's '<' stands in its file, counted from 1; column 0 when not known.
struct Place {
  int32_t Line = 0;
  int32_t Column = 0;
};

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}
std::string Text(const xmlChar* text) {
  return Text(reinterpret_cast<const char*>(text));
}

// The number of characters in UTF-8 text: every byte but a continuation byte starts one.
int32_t Characters(const xmlChar* from, const xmlChar* to) {
  return static_cast<int32_t>(
      std::count_if(from, to, [](xmlChar c) { return (c & 0xC0) != 0x80; }));
}

// Notes where every '<' of the document stands, reading the parser's text as it comes in.
// The parser lets go of text it has passed (and its line and column are those of where it is
// now, the end of a start tag), so the text is read ahead, before the parser gets there.
// Line breaks are counted as the parser counts them: a line ends at LF; CR is a character.
class OpeningFinder {
 public:
  // Reads what the parser holds of the document beyond what has been read already.
  void ReadAhead(const xmlParserInput& input) {
    if (!started_ || scanned_ < input.consumed) TakeBearings(input);
    const unsigned long bufferStart = input.consumed;
    for (const xmlChar* p = input.base + (scanned_ - bufferStart); p < input.end; ++p) {
      if (*p == '<') {
        openings_.emplace_back(bufferStart + Offset(input.base, p), Place{line_, column_});
      }
      if (*p == '\n') {
        ++line_;
        column_ = 1;
      } else if ((*p & 0xC0) != 0x80) {
        ++column_;
      }
    }
    scanned_ = std::max(scanned_, bufferStart + Offset(input.base, input.end));
  }

  // The place of the '<' at offset in the document's text, if it was read.
  std::optional<Place> Claim(unsigned long offset) {
    while (!openings_.empty() && openings_.front().first < offset) openings_.pop_front();
    if (openings_.empty() || openings_.front().first != offset) return std::nullopt;
    const Place place = openings_.front().second;
    openings_.pop_front();
    return place;
  }

 private:
  static unsigned long Offset(const xmlChar* from, const xmlChar* to) {
    return static_cast<unsigned long>(to - from);
  }

  // Starts (again) from the parser's own line and column, where text went by unread: at the
  // first line start the parser still holds, or at its start when it is still on that line.
  void TakeBearings(const xmlParserInput& input) {
    const xmlChar* firstBreak = std::find(input.base, input.cur, '\n');
    const bool sameLine = firstBreak == input.cur;
    const xmlChar* from = sameLine ? input.base : firstBreak + 1;
    line_ = input.line - static_cast<int32_t>(std::count(from, input.cur, '\n'));
    column_ = sameLine ? input.col - Characters(input.base, input.cur) : 1;
    scanned_ = input.consumed + Offset(input.base, from);
    started_ = true;
  }

  bool started_ = false;
  unsigned long scanned_ = 0;  // offset in the document's text up to which it has been read
  int32_t line_ = 1;           // the place of the character at that offset
  int32_t column_ = 1;
  std::deque<std::pair<unsigned long, Place>> openings_;  // read and not yet claimed
};

// What one parse gathers beside the tree: where its elements begin, and its first fault.
struct ParseState {
  // The document's own parser; the text of an entity is parsed by a parser of its own.
  xmlParserCtxt* Document = nullptr;
  std::deque<Place>* Places = nullptr;
  OpeningFinder Openings;
  std::optional<std::string> FirstFault;  // what follows the file's name in the message
};

ParseState* StateOf(void* ctx) {
  return ctx ? static_cast<ParseState*>(static_cast<xmlParserCtxt*>(ctx)->_private) : nullptr;
}

// Keeps the first fault, on one line: libxml2 ends its messages with a line break and puts
// some details (the bytes that are not UTF-8) on a line of their own.
void NoteFault(ParseState& state, int line, int column, const std::string& message) {
  if (state.FirstFault) return;
  std::string fault = ":";
  if (line > 0) fault += std::to_string(line) + ":";
  if (line > 0 && column > 0) fault += std::to_string(column) + ":";
  fault += ' ';
  for (char c : message) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      fault += c;
    } else if (fault.back() != ' ') {
      fault += ' ';
    }
  }
  if (fault.back() == ' ') fault.pop_back();
  state.FirstFault = fault;
}

// The parser's errors and warnings; warnings pass. A place inside an entity's replacement text
// means nothing to the user, so such an error is placed where the document uses the entity.
void OnParserError(void* ctx, ErrorRecord* error) {
  ParseState* state = StateOf(ctx);
  if (!state || error->level < XML_ERR_ERROR) return;
  const xmlParserInput* at = state->Document->input;
  if (ctx == state->Document || !at) {
    NoteFault(*state, error->line, error->int2, Text(error->message));
  } else {
    NoteFault(*state, at->line, at->col, Text(error->message));
  }
}

// Errors raised outside the parser, such as a byte sequence the encoding cannot convert.
void OnOtherError(void* state, ErrorRecord* error) {
  if (error->level >= XML_ERR_ERROR) {
    NoteFault(*static_cast<ParseState*>(state), 0, 0, Text(error->message));
  }
}

thread_local ParseState* parseUnderWay = nullptr;

// Nothing outside the document is read: every external entity and DTD asked for is refused.
xmlParserInput* RefuseExternal(const char* url, const char*, xmlParserCtxt*) {
  if (ParseState* state = parseUnderWay) {
    const xmlParserInput* at = state->Document->input;
    NoteFault(*state, at ? at->line : 0, at ? at->col : 0,
              "the external entity " + Quote(url ? url : "") +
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

void ReadAhead(void* ctx) {
  ParseState* state = StateOf(ctx);
  if (state && ctx == state->Document) state->Openings.ReadAhead(*state->Document->inputTab[0]);
}

// Runs the tree builder's own handler for an event, then reads ahead in the document's text.
template <auto Handler>
struct ThenReadAhead;

template <typename... Args, void (*Handler)(void*, Args...)>
struct ThenReadAhead<Handler> {
  static void Call(void* ctx, Args... args) {
    Handler(ctx, args...);
    ReadAhead(ctx);
  }
};

// The offset of the current start tag's '<'. The parser stands at the end of the tag, and no
// '<' can occur between: not in a name, and not in an attribute value.
unsigned long StartTagOffset(const xmlParserInput& input) {
  const xmlChar* p = input.cur - 1;
  while (p > input.base && *p != '<') --p;
  return input.consumed + static_cast<unsigned long>(p - input.base);
}

// Builds the element, then gives it the place of its '<'. Elements of an entity's replacement
// text are left without: they are placed where the element holding the reference is.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  ParseState* state = StateOf(ctx);
  xmlNode* element = ctxt->node;
  if (!state || ctxt != state->Document || ctxt->inputNr != 1 || !element ||
      element->type != XML_ELEMENT_NODE || element->_private) {
    return;
  }
  state->Openings.ReadAhead(*ctxt->input);
  const std::optional<Place> place = state->Openings.Claim(StartTagOffset(*ctxt->input));
  element->_private = &state->Places->emplace_back(
      place.value_or(Place{static_cast<int32_t>(xmlGetLineNo(element)), 0}));
}

// Each CDATA section becomes a node of its own. The tree builder's own handler appends to a
// CDATA node just before it, so two adjacent sections would read as one.
void OnCData(void* ctx, const xmlChar* value, int length) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  if (!ctxt->node) return;
  xmlNode* section = xmlNewCDataBlock(ctxt->myDoc, value, length);
  if (!section) {
    if (ParseState* state = StateOf(ctx)) NoteFault(*state, 0, 0, "out of memory for CDATA");
    xmlStopParser(ctxt);
    return;
  }
  xmlAddChild(ctxt->node, section);
}

void ListenTo(xmlSAXHandler& sax) {
  sax.startElementNs = OnStartElement;
  sax.startDocument = ThenReadAhead<xmlSAX2StartDocument>::Call;
  sax.internalSubset = ThenReadAhead<xmlSAX2InternalSubset>::Call;
  sax.entityDecl = ThenReadAhead<xmlSAX2EntityDecl>::Call;
  sax.attributeDecl = ThenReadAhead<xmlSAX2AttributeDecl>::Call;
  sax.elementDecl = ThenReadAhead<xmlSAX2ElementDecl>::Call;
  sax.notationDecl = ThenReadAhead<xmlSAX2NotationDecl>::Call;
  sax.unparsedEntityDecl = ThenReadAhead<xmlSAX2UnparsedEntityDecl>::Call;
  sax.endElementNs = ThenReadAhead<xmlSAX2EndElementNs>::Call;
  sax.characters = ThenReadAhead<xmlSAX2Characters>::Call;
  sax.ignorableWhitespace = ThenReadAhead<xmlSAX2Characters>::Call;  // white space is kept
  sax.cdataBlock = ThenReadAhead<OnCData>::Call;
  sax.comment = ThenReadAhead<xmlSAX2Comment>::Call;
  sax.processingInstruction = ThenReadAhead<xmlSAX2ProcessingInstruction>::Call;
  // An external DTD is never even asked for (the loader would refuse it): a document that
  // names one is read as if it named none.
  sax.externalSubset = nullptr;
  sax.serror = OnParserError;
}

// A qualified name as written: "prefix:name", or the name alone.
std::string WrittenName(const xmlNs* ns, const xmlChar* name) {
  return ns && ns->prefix ? Text(ns->prefix) + ":" + Text(name) : Text(name);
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

std::vector<XmlNode> XmlNode::ChildNodes() const {
  std::vector<XmlNode> children;
  for (xmlNode* child = node_->children; child; child = child->next) {
    if (Shows(child)) children.push_back(XmlNode(child));
  }
  return children;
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

int32_t XmlNode::Line() const {
  if (const Place* place = PlaceOf(node_)) return place->Line;
  return static_cast<int32_t>(std::max(0L, xmlGetLineNo(node_)));
}

int32_t XmlNode::Column() const {
  const Place* place = PlaceOf(node_);
  return place ? place->Column : 0;
}

struct XmlDocument::Impl {
  std::deque<Place> places;  // where each element's '<' stands; the elements point here
  std::unique_ptr<xmlDoc, DocumentFree> doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

void XmlDocument::Load(const std::filesystem::path& path) {
  LoadBytes(ReadWholeFile(path), FileLabel(path));
}

void XmlDocument::LoadBytes(std::string_view bytes, const std::string& label) {
  if (bytes.size() > kLargestInputFile) throw FileTooLarge(label);
  xmlInitParser();
  auto loaded = std::make_unique<Impl>();
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser) throw Fault(label + ": out of memory for the XML parser");
  ParseState state;
  state.Document = parser.get();
  state.Places = &loaded->places;
  parser->_private = &state;
  ListenTo(*parser->sax);
  {
    const ParseGuard guard(state);
    loaded->doc.reset(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()),
                                        label.c_str(), nullptr, kParseOptions));
  }
  if (state.FirstFault) throw Fault(label + *state.FirstFault);
  if (!loaded->doc) throw Fault(label + ": the XML parser gave no document");
  impl_ = std::move(loaded);
}

XmlNode XmlDocument::FirstChild() const {
  xmlNode* root = impl_->doc ? xmlDocGetRootElement(impl_->doc.get()) : nullptr;
  if (!root) throw Fault("the XML document is empty: nothing has been loaded into it");
  return XmlNode(root);
}
