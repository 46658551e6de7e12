#include "base/Fault.h"

namespace {

std::string PlaceWords(const FaultPlace& place) {
  std::string words = place.File;
  if (place.Line > 0) words += ":" + std::to_string(place.Line);
  if (place.Line > 0 && place.Column > 0) words += ":" + std::to_string(place.Column);
  return words + ": ";
}

}  // namespace

Fault::Fault(const FaultPlace& place, const std::string& sentence)
    : std::runtime_error(PlaceWords(place) + sentence),
      place_(std::make_shared<const FaultPlace>(place)),
      sentenceAt_(PlaceWords(place).size()) {}

Fault::Fault(const std::string& message, const FaultInRules& rules)
    : std::runtime_error(message), rules_(std::make_shared<const FaultInRules>(rules)) {}

Fault Fault::Amended(const std::string& more) const {
  Fault amended = place_ ? Fault(*place_, Sentence() + more) : Fault(what() + more);
  amended.rules_ = rules_;
  return amended;
}
