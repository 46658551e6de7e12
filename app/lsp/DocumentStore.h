#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/lsp/TextPositions.h"

// One change the editor made to a document: the text between two positions replaced, or, with
// no range, the whole text.
struct TextChange {
  std::optional<TextPosition> Start;
  std::optional<TextPosition> End;
  std::string Text;
};

// The documents the editor has open, by URI, with their unsaved text: what the editor shows,
// never what is on disk.
class DocumentStore {
 public:
  struct Document {
    std::string Text;
    int64_t Version = 0;
  };

  void Open(const std::string& uri, std::string text, int64_t version);
  void Close(const std::string& uri) { documents_.erase(uri); }

  // Applies one change to the text as it stands now, and takes the document's new version.
  // False when the document is not open.
  bool Change(const std::string& uri, int64_t version, const TextChange& change);

  // The open document, or nothing.
  const Document* Find(const std::string& uri) const;

  const std::map<std::string, Document>& All() const { return documents_; }

 private:
  std::map<std::string, Document> documents_;
};
