#include "enemy/ScriptEntry.h"

#include <string>
#include <utility>

#include "base/Fault.h"

const ParamValue& ParamList::operator[](int32_t index) const {
  if (index < 1 || index > Count()) {
    throw Fault("there is no parameter " + std::to_string(index) + ": the entry has " +
                std::to_string(Count()));
  }
  return values_[static_cast<size_t>(index - 1)];
}

ParamValue& ParamList::operator[](int32_t index) {
  return const_cast<ParamValue&>(std::as_const(*this)[index]);
}
