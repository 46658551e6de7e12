#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lsp/TextPositions.h"

// The text between two positions of a document, replaced by NewText.
struct TextEdit {
  TextPosition Start;
  TextPosition End;
  std::string NewText;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

// The edit a did-you-mean of a warning or fault asks for: "Lfet" made "Left".
struct QuickFix {
  std::string Title;  // "Change to \"Left\""
  std::vector<TextEdit> Edits;
};

// A warning, a fault or the forecast's verdict at its place in one of a level's files, with the
// protocol's severities.
struct LevelNote {
  enum class Severity { Error = 1, Warning = 2, Information = 3 };
  Severity Level = Severity::Warning;
  TextPosition Start;
  TextPosition End;
  std::string Message;
  std::optional<QuickFix> Fix;
};
