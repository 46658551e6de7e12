#include "base/Warning.h"

std::string FormatWarning(const Warning& w) {
  std::string place = w.File;
  if (w.Line != 0) {
    place += ":" + std::to_string(w.Line);
    if (w.Column != 0) place += ":" + std::to_string(w.Column);
  }
  return (place.empty() ? "" : place + ": ") + "warning: " + w.Message;
}
