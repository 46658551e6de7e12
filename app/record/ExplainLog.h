#pragma once

#include <cstdint>
#include <string>

#include "app/run/Narrator.h"
#include "app/run/PassObserver.h"
#include "platform/LineWriter.h"

// The --explain log: one line for every decision of the run, in the order the rules make them,
// each beginning "pass N: ": cell entries, the start and end of a fall, every "if" of the
// script with what it looked at, every command with its effect, and the fault that ends a run.
// The lines reach the file as the run goes, in the writer's chunks and at every flush; a write
// that fails is told at the next flush, and the run goes on.
class ExplainLog final : public PassObserver, public Narrator {
 public:
  // Opens the log ("-" is standard output); a file that cannot be written is a fault.
  explicit ExplainLog(const std::string& name);

  void PassBegins(int64_t pass) override {
    pass_ = pass;
    inPass_ = true;
  }
  void PassEnded(const PassReport&) override { inPass_ = false; }
  void RunEnded(const std::string* fault) override;
  void Flush() override { out_.Flush(); }
  void Restart() override;

 private:
  void Said(Event event, const std::string& sentence) override;

  LineWriter out_;
  int64_t pass_ = 0;
  // In a pass the run tells: the passes a window runs again after going back have their
  // lines in the log already.
  bool inPass_ = false;
};
