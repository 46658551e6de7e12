#include "app/check/ChildJobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "base/Fault.h"

// Each child is a worker that takes one job after another, so that a thousand small jobs cost
// a few forks, not a thousand: the parent writes a job's number down the child's task pipe, and
// the child writes back the answer's length (8 bytes) and the answer. A child that dies takes
// only the job it was doing with it; the next job goes to a fresh child.

namespace {

struct Child {
  pid_t Pid = -1;
  int Tasks = -1;    // the write end of the job numbers
  int Answers = -1;  // the read end of the answers
  std::optional<size_t> Job;
  std::string Bytes;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  size_t at = 0;
  while (at < size) {
    const ssize_t wrote = write(fd, bytes + at, size - at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += static_cast<size_t>(wrote);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  size_t at = 0;
  while (at < size) {
    const ssize_t got = read(fd, bytes + at, size - at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<size_t>(got);
  }
  return true;
}

// In the child: jobs until the parent has none left, and no return to the parent's code.
[[noreturn]] void BeWorker(int tasks, int answers, const std::function<std::string(size_t)>& run) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  uint64_t job = 0;
  while (ReadAll(tasks, &job, sizeof job)) {
    std::string bytes;
    try {
      bytes = run(static_cast<size_t>(job));
    } catch (const std::exception& fault) {
      std::fprintf(stderr, "vantle: %s\n", fault.what());
      _exit(121);
    }
    const uint64_t size = bytes.size();
    if (!WriteAll(answers, &size, sizeof size) || !WriteAll(answers, bytes.data(), bytes.size())) {
      _exit(120);
    }
  }
  _exit(0);
}

std::string WhyNot(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

// A new child. It closes its copies of the other children's pipes: a child holding another's
// task pipe open would keep that one waiting for tasks for ever.
Child Start(const std::function<std::string(size_t)>& run, const std::vector<Child>& others) {
  int tasks[2];
  int answers[2];
  if (pipe2(tasks, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
    throw Fault(std::string("cannot make a pipe: ") + strerror(errno));
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = fork();
  if (pid < 0) throw Fault(std::string("cannot start a process: ") + strerror(errno));
  if (pid == 0) {
    for (const Child& other : others) {
      close(other.Tasks);
      close(other.Answers);
    }
    close(tasks[1]);
    close(answers[0]);
    BeWorker(tasks[0], answers[1], run);
  }
  close(tasks[0]);
  close(answers[1]);
  return Child{pid, tasks[1], answers[0], std::nullopt, {}};
}

int Reap(Child& child) {
  close(child.Tasks);
  close(child.Answers);
  int status = 0;
  while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Reads what the child has written; false when the child has closed its end.
bool ReadSome(Child& child) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(child.Answers, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    child.Bytes.append(buffer, static_cast<size_t>(got));
    return true;
  }
}

// The answer the child has written whole, taken out of what it has written.
std::optional<std::string> WholeAnswer(Child& child) {
  uint64_t size = 0;
  if (child.Bytes.size() < sizeof size) return std::nullopt;
  std::memcpy(&size, child.Bytes.data(), sizeof size);
  if (child.Bytes.size() - sizeof size < size) return std::nullopt;
  std::string answer = child.Bytes.substr(sizeof size, size);
  child.Bytes.erase(0, sizeof size + size);
  return answer;
}

}  // namespace

void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)>& job,
                   const std::function<void(size_t, JobResult)>& done) {
  // A write to a child that has just died must fail, not end this process.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  if (parallel == 0) parallel = 1;
  std::vector<Child> children;
  size_t next = 0;
  size_t finished = 0;
  const auto give = [&](Child& child) {
    if (next >= count) return;
    const uint64_t number = next;
    child.Job = next++;
    // A child that cannot take it has died: its end is seen below, and the job goes with it.
    WriteAll(child.Tasks, &number, sizeof number);
  };
  while (finished < count) {
    while (children.size() < parallel && children.size() < count - finished && next < count) {
      children.push_back(Start(job, children));
      give(children.back());
    }
    std::vector<pollfd> fds;
    for (const Child& child : children) fds.push_back(pollfd{child.Answers, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw Fault(std::string("cannot wait for the checks: ") + strerror(errno));
    }
    for (size_t i = children.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Child& child = children[i];
      const bool open = ReadSome(child);
      while (std::optional<std::string> answer = WholeAnswer(child)) {
        const size_t was = *child.Job;
        child.Job.reset();
        ++finished;
        done(was, JobResult{true, std::move(*answer), ""});
        give(child);
      }
      if (open && (child.Job || next < count)) continue;
      if (open) {
        // Nothing left for it to do: its end comes when it reads the end of its tasks.
        close(child.Tasks);
        child.Tasks = -1;
      }
      const int status = Reap(child);
      if (child.Job) {
        ++finished;
        done(*child.Job, JobResult{false, "", WhyNot(status)});
      }
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (Child& child : children) Reap(child);
  sigaction(SIGPIPE, &before, nullptr);
}
