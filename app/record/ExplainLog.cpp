#include "app/record/ExplainLog.h"

ExplainLog::ExplainLog(const std::string& name)
    : out_(name, LineWriter::Landing::Streamed, "the decision log") {}

void ExplainLog::Said(Event, const std::string& sentence) {
  if (!inPass_) return;
  out_.Line("pass " + std::to_string(pass_) + ": " + sentence);
}

void ExplainLog::RunEnded(const std::string* fault) {
  if (fault) out_.Line(*fault);
  out_.Flush();
}

void ExplainLog::Restart() {
  out_.Restart();
  pass_ = 0;
  inPass_ = false;
  ForgetTheFall();
}
