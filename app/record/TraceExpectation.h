#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/record/TraceReader.h"
#include "app/run/PassObserver.h"

// --expect: compares every completed pass with the next row of a trace written earlier, and
// stops the run at the first difference. A run shorter or longer than the trace differs at
// the first pass that only one of them has.
class TraceExpectation final : public PassObserver {
 public:
  // Opens the trace and reads its header; anything that is not a trace is a fault.
  explicit TraceExpectation(const std::filesystem::path& path);

  // How many rows the trace holds: the length of the run when no other is asked for.
  int64_t Rows() { return reader_.CountRows(); }

  void PassEnded(const PassReport& pass) override;
  bool StopsRun() const override { return difference_.has_value(); }
  void RunEnded(const std::string* fault) override;
  void Restart() override;

  // The first difference, "pass N differs: ...", or nothing while the run agrees.
  const std::optional<std::string>& Difference() const { return difference_; }

  // The line of the trace where the first difference stands: the row that differs, or the
  // last line of a trace that ends before the run.
  int64_t DifferenceLine() const { return differenceLine_; }

 private:
  std::filesystem::path path_;
  TraceReader reader_;
  int64_t lastPass_ = 0;  // the last pass of the run compared
  std::optional<std::string> difference_;
  int64_t differenceLine_ = 0;
};
