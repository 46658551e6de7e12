#pragma once

#include <string>
#include <string_view>
#include <vector>

// A value the rules act on, with what it does.
struct SchemaValue {
  std::string Word;
  std::string Words;
};

struct SchemaAttribute {
  std::string Name;
  std::string Words;  // its own documentation, then its type's
  std::vector<SchemaValue> Values;
};

struct SchemaElement {
  std::string Name;
  std::string Words;
  std::vector<std::string> Children;  // the elements that can go inside it, in schema order
  std::vector<SchemaAttribute> Attributes;

  const SchemaAttribute* Attribute(std::string_view name) const;
};

// What the definition's schema (schema/plonket.xsd, built into the program) says of each
// element and attribute: the one home of the designer's words that editors show on hover,
// with or without this server, and of the names and values the server completes.
class SchemaWords {
 public:
  // Read once, by the real XML parser, from the schema built into the program.
  static const SchemaWords& OfDefinition();

  // Reads a schema's text; a schema that does not read is a fault.
  explicit SchemaWords(std::string_view schema);

  // The element of that name, or nullptr. The root may have any name: Root() is its element.
  const SchemaElement* Element(std::string_view name) const;
  const SchemaElement& Root() const { return elements_.front(); }

 private:
  std::vector<SchemaElement> elements_;  // the root first
};
