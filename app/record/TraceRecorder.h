#pragma once

#include <string>
#include <utility>

#include "app/record/TraceFile.h"
#include "app/record/TraceRow.h"
#include "app/run/PassObserver.h"

// The trace row of a completed pass.
TraceRow TraceRowOf(const PassReport& pass);

// --trace: writes every completed pass to the trace.
class TraceRecorder final : public PassObserver {
 public:
  // Opens the trace ("-" is standard output); a file that cannot be written is a fault.
  // Messages name it by label, when one is given.
  explicit TraceRecorder(const std::string& name, std::string label = {})
      : trace_(name, std::move(label)) {}

  void PassEnded(const PassReport& pass) override { trace_.Row(TraceRowOf(pass)); }
  void RunEnded(const std::string*) override { trace_.Flush(); }
  void Flush() override { trace_.Flush(); }
  void Restart() override { trace_.Restart(); }

 private:
  TraceFile trace_;
};
