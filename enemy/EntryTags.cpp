#include "enemy/EntryTags.h"

std::vector<int32_t> EntryTags(const std::vector<XmlStartTag>& tags,
                               const std::vector<ScriptEntry>& script) {
  std::vector<int32_t> entries{-1};  // entry 0 is never used
  const auto tagAt = [&tags](size_t i, int32_t depth) {
    return i < tags.size() && tags[i].Depth >= depth;
  };
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].Depth != 1 || tags[i].Name != "nextBlock") continue;
    for (size_t j = i + 1; tagAt(j, 2); ++j) {
      if (tags[j].Depth != 2) continue;
      entries.push_back(static_cast<int32_t>(j));
      if (tags[j].Name != "if") continue;
      for (size_t k = j + 1; tagAt(k, 3); ++k) {
        if (tags[k].Depth == 3) entries.push_back(static_cast<int32_t>(k));
      }
      entries.push_back(-1);
    }
  }
  for (size_t e = 1; e < entries.size(); ++e) {
    const bool same =
        e < script.size() &&
        (entries[e] < 0 ? script[e].Name == "EndIf"
                        : tags[static_cast<size_t>(entries[e])].Name == script[e].Name);
    if (!same) {
      entries.resize(e);
      break;
    }
  }
  entries.resize(script.size(), -1);
  return entries;
}

int32_t LastSection(const std::vector<XmlStartTag>& tags, const std::string& name) {
  int32_t found = -1;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].Depth == 1 && tags[i].Name == name) found = static_cast<int32_t>(i);
  }
  return found;
}
