#include "app/check/ChildJobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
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
  std::chrono::steady_clock::time_point Given;  // when the job was handed to it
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

// Why a child could not be started, when it could not: what failed and its errno.
struct NotStarted {
  const char* What;
  int Error;
};

// A new child, or nothing when the system gives none (why says why). It closes its copies of
// the other children's pipes: a child holding another's task pipe open would keep that one
// waiting for tasks for ever.

std::optional<Child> Start(const std::function<std::string(size_t)>& run,
                           const std::vector<Child>& others, NotStarted& why) {
  int tasks[2];
  int answers[2];
  if (pipe2(tasks, O_CLOEXEC) != 0) {
    why = NotStarted{"cannot make a pipe", errno};
    return std::nullopt;
  }
  if (pipe2(answers, O_CLOEXEC) != 0) {
    why = NotStarted{"cannot make a pipe", errno};
    close(tasks[0]);
    close(tasks[1]);
    return std::nullopt;
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t parent = getpid();
  // A process of its own, not a thread: a level that crashes the rules (a stack overflow, a
  // sanitizer's abort, a kill) ends only this child, and the other levels are still checked.
  const pid_t pid = fork();
  if (pid < 0) {
    why = NotStarted{"cannot start a process", errno};
    for (int fd : {tasks[0], tasks[1], answers[0], answers[1]}) close(fd);
    return std::nullopt;
  }
  if (pid == 0) {
    // A worker ends with this process, however it ends (a kill, a signal, a crash): no worker
    // goes on at full speed as an orphan. A parent that ended before the wish was made is seen
    // by the parent the child now has.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(122);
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
  return Child{pid, tasks[1], answers[0], std::nullopt, {}, {}};
}

// A limit of the system, met while starting a child, that the children running already leave
// no room under: the run goes on with those.
bool IsLimit(int error) {
  return error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOMEM;
}

// The file descriptors open in this process now.
size_t OpenDescriptors() {
  size_t open = 0;
  if (DIR* listing = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(listing)) open += entry->d_name[0] != '.' ? 1 : 0;
    closedir(listing);
    return open > 0 ? open - 1 : 0;  // less the listing's own
  }
  const rlim_t highest = std::min<rlim_t>(65536, sysconf(_SC_OPEN_MAX));
  for (rlim_t fd = 0; fd < highest; ++fd) open += fcntl(static_cast<int>(fd), F_GETFD) >= 0 ? 1 : 0;
  return open;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

ChildrenAllowed ChildrenTheLimitsAllow() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
    return ChildrenAllowed{std::numeric_limits<size_t>::max(), ""};
  }
  // Each child keeps two pipe ends here and needs two more while it starts; a few are kept
  // for what this process itself opens (the report at the end).
  constexpr size_t kKept = 8;
  const size_t open = OpenDescriptors();
  const size_t limit = static_cast<size_t>(files.rlim_cur);
  const size_t children = limit < open + kKept + 4 ? 0 : (limit - open - kKept - 2) / 2;
  return ChildrenAllowed{children, "the limit of open files (" + std::to_string(limit) + ")"};
}

void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)>& job,
                   const std::function<void(size_t, JobResult)>& done,
                   const std::function<void(size_t, const std::string&)>& fewer) {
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
    child.Given = std::chrono::steady_clock::now();
    // A child that cannot take it has died: its end is seen below, and the job goes with it.
    WriteAll(child.Tasks, &number, sizeof number);
  };
  while (finished < count) {
    while (children.size() < parallel && children.size() < count - finished && next < count) {
      NotStarted why{};
      std::optional<Child> child = Start(job, children, why);
      if (!child) {
        const std::string reason = std::string(why.What) + ": " + strerror(why.Error);
        if (children.empty() || !IsLimit(why.Error)) throw Fault(reason);
        // As many as the system lets run: the rest of the jobs wait for them.
        parallel = children.size();
        if (fewer) fewer(parallel, reason);
        break;
      }
      children.push_back(std::move(*child));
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
        done(was, JobResult{true, std::move(*answer), "", SecondsSince(child.Given)});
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
        done(*child.Job, JobResult{false, "", WhyNot(status), SecondsSince(child.Given)});
      }
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (Child& child : children) Reap(child);
  sigaction(SIGPIPE, &before, nullptr);
}
