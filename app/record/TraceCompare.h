#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/record/TraceRow.h"

// Comparing a run with a trace written earlier. Each sentence begins "pass N differs:" and
// names the columns as the header does; the caller puts the program and file before it.

// Nothing when the rows agree; else every column that differs, in column order, with the
// run's value and the expected one: "pass 412 differs: cell_x 4, expected 5; x 130, expected 162".
std::optional<std::string> TraceDifference(const TraceRow& run, const TraceRow& expected);

// The run went on past the trace's last pass: what the run's next pass finds.
std::string RunLongerThanTrace(int64_t runPass, int64_t lastTracePass);

// The run ended before the trace did: what the trace's next pass finds.
std::string RunShorterThanTrace(int64_t tracePass, int64_t lastRunPass);
