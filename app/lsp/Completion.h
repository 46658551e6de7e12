#pragma once

#include <string>
#include <vector>

#include "app/lsp/TextPositions.h"

// One word the editor may offer, with what it does.
struct CompletionWord {
  enum class Kind { Element, Attribute, Value };
  Kind What = Kind::Element;
  std::string Word;
  std::string Words;
};

// The words that can go at a place of the definition, from its schema: after "<", the elements
// that can go inside the element open there (the usual root's name where none is open); inside
// a start tag, the attributes of its element not yet written; inside an attribute's quotes, the
// values the rules act on.
std::vector<CompletionWord> DefinitionCompletion(const std::string& text, TextPosition at);
