#include "app/record/TraceRow.h"

std::string TraceHeader() {
  std::string header;
  for (const std::string_view name : kTraceColumns) {
    if (!header.empty()) header += ',';
    header += name;
  }
  return header;
}
