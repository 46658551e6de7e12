#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What a job's child process handed back: its bytes, or why it gave none.
struct JobResult {
  bool Finished = false;  // the child wrote its answer and ended with status 0
  std::string Bytes;
  std::string WhyNot;  // "killed by signal 11 (Segmentation fault)", "ended with status 3"
};

// Runs jobs 0 .. count-1, each in a child process of its own (a fork of this one), at most
// parallel at a time, so that each has the program's globals, its memory and its faults to
// itself. A job gives its answer as bytes, which its child writes to a pipe for this process.
// done hears of each job as its child ends, in the order they end. The job's standard output
// goes nowhere: the parent alone writes there.
void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)>& job,
                   const std::function<void(size_t, JobResult)>& done);
