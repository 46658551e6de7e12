#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One value of a script entry's parameters: empty, text, or a 32-bit integer.
using ParamValue = std::variant<std::monostate, std::string, int32_t>;

// A script entry's parameters, numbered from 1 like the attributes they come from.
class ParamList {
 public:
  // A list of count empty values.
  explicit ParamList(int32_t count) : values_(static_cast<size_t>(count)) {}

  int32_t Count() const { return static_cast<int32_t>(values_.size()); }

  // The value numbered index; an index outside 1..Count is a fault.
  const ParamValue& operator[](int32_t index) const;
  ParamValue& operator[](int32_t index);

 private:
  std::vector<ParamValue> values_;
};

// One entry of an enemy's script. Most entries have no parameter list at all.
struct ScriptEntry {
  std::string Name;
  std::optional<ParamList> Params;
  // The number of the definition's start tag the entry was read from, counted from 0 in
  // document order; -1 for none (an EndIf, which no tag writes, an element an entity made, an
  // entry made by hand). Where the entry's faults and warnings are told; the rules never read it.
  int32_t Tag = -1;
};
