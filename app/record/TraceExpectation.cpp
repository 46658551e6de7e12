#include "app/record/TraceExpectation.h"

#include "app/record/TraceCompare.h"
#include "app/record/TraceRecorder.h"

TraceExpectation::TraceExpectation(const std::filesystem::path& path)
    : path_(path), reader_(path) {}

void TraceExpectation::PassEnded(const PassReport& pass) {
  if (difference_) return;
  lastPass_ = pass.Pass;
  const std::optional<TraceRow> expected = reader_.Next();
  if (!expected) {
    difference_ = RunLongerThanTrace(pass.Pass, pass.Pass - 1);
    differenceLine_ = reader_.Line();
    return;
  }
  difference_ = TraceDifference(TraceRowOf(pass), *expected);
  if (difference_) differenceLine_ = reader_.Line();
}

void TraceExpectation::RunEnded(const std::string* fault) {
  if (difference_ || fault) return;
  if (const std::optional<TraceRow> expected = reader_.Next()) {
    difference_ = RunShorterThanTrace(expected->Pass, lastPass_);
    differenceLine_ = reader_.Line();
  }
}

void TraceExpectation::Restart() {
  reader_ = TraceReader(path_);
  lastPass_ = 0;
  difference_.reset();
  differenceLine_ = 0;
}
