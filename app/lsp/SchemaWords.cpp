#include "app/lsp/SchemaWords.h"

#include <map>
#include <optional>

#include "base/Fault.h"
#include "platform/XmlDocument.h"

extern const unsigned char kAsset_schema_plonket[];
extern const std::size_t kAsset_schema_plonket_size;

namespace {

// The documentation's text on one line: its line breaks and indentation are the schema's layout.
std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = !line.empty();
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

std::optional<XmlNode> Child(const XmlNode& node, std::string_view name) {
  for (const XmlNode& child : node.ChildNodes()) {
    if (child.NodeName() == name) return child;
  }
  return std::nullopt;
}

// The text of a node's xs:annotation/xs:documentation, or "".
std::string Documentation(const XmlNode& node) {
  const std::optional<XmlNode> annotation = Child(node, "xs:annotation");
  if (!annotation) return "";
  const std::optional<XmlNode> documentation = Child(*annotation, "xs:documentation");
  return documentation ? OneLine(documentation->TextContent()) : "";
}

// What a simple type says of itself and of each of its values.
struct SimpleType {
  std::string Words;
  std::vector<SchemaValue> Values;
};

SimpleType ReadSimpleType(const XmlNode& type) {
  SimpleType read{Documentation(type), {}};
  if (const std::optional<XmlNode> restriction = Child(type, "xs:restriction")) {
    for (const XmlNode& value : restriction->ChildNodes()) {
      if (value.NodeName() != "xs:enumeration") continue;
      read.Values.push_back(
          SchemaValue{value.GetNamedItem("value").value_or(""), Documentation(value)});
    }
  }
  // True and False are the two words of a truth value; the type's pattern also lets numbers in.
  if (type.GetNamedItem("name") == "Boolean") {
    read.Values = {{"True", read.Words}, {"False", read.Words}};
  }
  return read;
}

// The elements an element's content model names, in order, through choices and sequences.
void Children(const XmlNode& model, std::vector<std::string>& names) {
  for (const XmlNode& node : model.ChildNodes()) {
    const std::string name = node.NodeName();
    if (name == "xs:element") {
      if (const std::optional<std::string> ref = node.GetNamedItem("ref")) names.push_back(*ref);
    } else if (name == "xs:choice" || name == "xs:sequence") {
      Children(node, names);
    }
  }
}

}  // namespace

const SchemaAttribute* SchemaElement::Attribute(std::string_view name) const {
  for (const SchemaAttribute& attribute : Attributes) {
    if (attribute.Name == name) return &attribute;
  }
  return nullptr;
}

const SchemaWords& SchemaWords::OfDefinition() {
  static const SchemaWords words(std::string_view(
      reinterpret_cast<const char*>(kAsset_schema_plonket), kAsset_schema_plonket_size));
  return words;
}

SchemaWords::SchemaWords(std::string_view schema) {
  XmlDocument document;
  document.LoadBytes(schema, "the schema of plonket.xml");
  const XmlNode root = document.FirstChild();
  std::map<std::string, SimpleType> types;
  for (const XmlNode& node : root.ChildNodes()) {
    if (node.NodeName() == "xs:simpleType") {
      types[node.GetNamedItem("name").value_or("")] = ReadSimpleType(node);
    }
  }
  for (const XmlNode& node : root.ChildNodes()) {
    if (node.NodeName() != "xs:element") continue;
    SchemaElement element{node.GetNamedItem("name").value_or(""), Documentation(node), {}, {}};
    if (const std::optional<XmlNode> complex = Child(node, "xs:complexType")) {
      Children(*complex, element.Children);
      for (const XmlNode& attribute : complex->ChildNodes()) {
        if (attribute.NodeName() != "xs:attribute") continue;
        SchemaAttribute read{
            attribute.GetNamedItem("name").value_or(""), Documentation(attribute), {}};
        const auto type = types.find(attribute.GetNamedItem("type").value_or(""));
        if (type != types.end()) {
          const std::string& typeWords = type->second.Words;
          read.Words += (read.Words.empty() || typeWords.empty() ? "" : " ") + typeWords;
          read.Values = type->second.Values;
        }
        element.Attributes.push_back(std::move(read));
      }
    }
    elements_.push_back(std::move(element));
  }
  if (elements_.empty()) throw Fault("the schema of plonket.xml declares no element");
}

const SchemaElement* SchemaWords::Element(std::string_view name) const {
  for (const SchemaElement& element : elements_) {
    if (element.Name == name) return &element;
  }
  return nullptr;
}
