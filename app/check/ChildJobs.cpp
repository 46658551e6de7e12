#include "app/check/ChildJobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "base/Fault.h"

namespace {

struct Child {
  size_t Job = 0;
  pid_t Pid = -1;
  int Fd = -1;  // the read end of its pipe
  std::string Bytes;
};

void WriteAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + at, bytes.size() - at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(120);
    at += static_cast<size_t>(wrote);
  }
}

// In the child: the job's answer down the pipe, and no return to the parent's code.
[[noreturn]] void BeChild(int fd, size_t job, const std::function<std::string(size_t)>& run) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  std::string bytes;
  try {
    bytes = run(job);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "vantle: %s\n", fault.what());
    _exit(121);
  }
  WriteAll(fd, bytes);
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

Child Start(size_t job, const std::function<std::string(size_t)>& run) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw Fault(std::string("cannot make a pipe: ") + strerror(errno));
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = fork();
  if (pid < 0) throw Fault(std::string("cannot start a process: ") + strerror(errno));
  if (pid == 0) {
    close(ends[0]);
    BeChild(ends[1], job, run);
  }
  close(ends[1]);
  return Child{job, pid, ends[0], {}};
}

// Reads what the child has written; false at the end of its answer.
bool ReadSome(Child& child) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(child.Fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    child.Bytes.append(buffer, static_cast<size_t>(got));
    return true;
  }
}

JobResult Finish(Child& child) {
  close(child.Fd);
  int status = 0;
  while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  JobResult result;
  result.Finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.Bytes = std::move(child.Bytes);
  if (!result.Finished) result.WhyNot = WhyNot(status);
  return result;
}

}  // namespace

void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)>& job,
                   const std::function<void(size_t, JobResult)>& done) {
  if (parallel == 0) parallel = 1;
  std::vector<Child> running;
  size_t next = 0;
  while (next < count || !running.empty()) {
    while (next < count && running.size() < parallel) running.push_back(Start(next++, job));
    std::vector<pollfd> fds;
    for (const Child& child : running) fds.push_back(pollfd{child.Fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw Fault(std::string("cannot wait for the checks: ") + strerror(errno));
    }
    for (size_t i = running.size(); i-- > 0;) {
      if (fds[i].revents == 0 || ReadSome(running[i])) continue;
      const size_t finished = running[i].Job;
      JobResult result = Finish(running[i]);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      done(finished, std::move(result));
    }
  }
}
