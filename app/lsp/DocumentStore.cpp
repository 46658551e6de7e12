#include "app/lsp/DocumentStore.h"

#include <algorithm>
#include <utility>

void DocumentStore::Open(const std::string& uri, std::string text, int64_t version) {
  documents_[uri] = Document{std::move(text), version};
}

bool DocumentStore::Change(const std::string& uri, int64_t version, const TextChange& change) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  Document& document = found->second;
  document.Version = version;
  if (!change.Start || !change.End) {
    document.Text = change.Text;
    return true;
  }
  size_t begin = ByteOffset(document.Text, *change.Start);
  size_t end = ByteOffset(document.Text, *change.End);
  if (end < begin) std::swap(begin, end);  // a range written backwards still names its text
  document.Text.replace(begin, end - begin, change.Text);
  return true;
}

const DocumentStore::Document* DocumentStore::Find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}
