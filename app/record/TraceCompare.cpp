#include "app/record/TraceCompare.h"

#include <array>

namespace {

std::string Differs(int64_t pass) {
  return "pass " + std::to_string(pass) + " differs: ";
}

}  // namespace

std::optional<std::string> TraceDifference(const TraceRow& run, const TraceRow& expected) {
  const std::array<int64_t, kTraceColumnCount> got = TraceValues(run);
  const std::array<int64_t, kTraceColumnCount> want = TraceValues(expected);
  std::string columns;
  for (size_t c = 0; c < kTraceColumnCount; ++c) {
    if (got[c] == want[c]) continue;
    if (!columns.empty()) columns += "; ";
    columns += std::string(kTraceColumns[c]) + " " + std::to_string(got[c]) + ", expected " +
               std::to_string(want[c]);
  }
  if (columns.empty()) return std::nullopt;
  return Differs(run.Pass) + columns;
}

std::string RunLongerThanTrace(int64_t runPass, int64_t lastTracePass) {
  if (lastTracePass == 0) return Differs(runPass) + "the run has this pass, the trace has no rows";
  return Differs(runPass) + "the run has this pass, the trace ends at pass " +
         std::to_string(lastTracePass);
}

std::string RunShorterThanTrace(int64_t tracePass, int64_t lastRunPass) {
  if (lastRunPass == 0) {
    return Differs(tracePass) + "the trace has this pass, the run ended before its first pass";
  }
  return Differs(tracePass) + "the trace has this pass, the run ended at pass " +
         std::to_string(lastRunPass);
}
