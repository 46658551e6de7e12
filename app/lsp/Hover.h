#pragma once

#include <optional>
#include <string>

#include "app/lsp/LevelAnalysis.h"
#include "app/lsp/TextPositions.h"

// What the editor shows over a word: Markdown, and the word's range.
struct HoverAnswer {
  std::string Markdown;
  TextPosition Start;
  TextPosition End;
};

// Over an element's or an attribute's name, or an attribute's value, of the definition: what it
// does, in the schema's words; over an <if>, also the first pass it runs and matches and how
// often it does per round, from the level's future. Nothing elsewhere.
std::optional<HoverAnswer> DefinitionHover(const std::string& text, TextPosition at,
                                           const LevelAnalysis& level);

// Over a number of the map: its column, row and cell index, and whether the enemy ever stands
// in that cell.
std::optional<HoverAnswer> MapHover(const std::string& text, TextPosition at,
                                    const LevelAnalysis& level);
