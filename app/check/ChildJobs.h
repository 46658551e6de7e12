#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What a job's child process handed back: its bytes, or why it gave none.
struct JobResult {
  bool Finished = false;  // the child wrote its answer and ended with status 0
  std::string Bytes;
  std::string WhyNot;  // "killed by signal 11 (Segmentation fault)", "ended with status 3"
  double Seconds = 0;  // from the job's handing to its child to its answer or its child's end
};

// Runs jobs 0 .. count-1 in at most parallel child processes (forks of this one), each child
// taking one job after another, so that a job's faults, its crash and its memory stay out of
// this process. A job gives its answer as bytes, which its child hands to this process through
// a pipe; a job that ends its child (a crash, a kill, an exit) takes only itself, and the next
// job goes to a fresh child.
// done hears of each job as it ends, in the order they end. The children's standard output
// goes nowhere: the parent alone writes there. The children end with this process, however it
// ends. When the system lets fewer children run than asked (its limit of processes or of
// open files is met), the jobs share those that run, and fewer hears how many and why.
void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)>& job,
                   const std::function<void(size_t, JobResult)>& done,
                   const std::function<void(size_t, const std::string&)>& fewer = {});

// How many children this process can keep at once under its limit of open files (each holds
// two of them here), and that limit in words: "the limit of open files (64)".
struct ChildrenAllowed {
  size_t Children = 0;
  std::string Limit;
};
ChildrenAllowed ChildrenTheLimitsAllow();
