#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enemy/ScriptEntry.h"
#include "platform/XmlStartTags.h"

// For each script entry, the number of the start tag it was read from, read as the enemy reads
// them: every child of a nextBlock section and every child of an if, each if closed by an EndIf
// of its own, which no tag writes (-1). Where the tags and the script part (an element an entity
// made), the entries from there on have no tag. Entry 0, never used, has none.
std::vector<int32_t> EntryTags(const std::vector<XmlStartTag>& tags,
                               const std::vector<ScriptEntry>& script);

// The last section of the root with this name, as the last one read wins; -1 for none.
int32_t LastSection(const std::vector<XmlStartTag>& tags, const std::string& name);
