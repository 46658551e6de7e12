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

Fault Fault::Amended(const std::string& more) const {
  if (place_) return Fault(*place_, Sentence() + more);
  return Fault(what() + more);
}
