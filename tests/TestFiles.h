#pragma once

#include <filesystem>
#include <string>

// A fresh directory for one test's files, removed again when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes content (bytes as given) to name inside the directory and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// The result of running the real program.
struct RunResult {
  int ExitStatus = -1;
  std::string Out;
  std::string Err;
};

// Runs the vantle executable (or a copy of it at program) with the given arguments, already
// shell-quoted, behind an optional shell prefix such as "ulimit -v 1000; " or "timeout 5 ",
// and collects its exit status, standard output and standard error.
RunResult RunVantle(const std::string& arguments, const std::string& prefix = "",
                    const std::filesystem::path& program = VANTLE_EXECUTABLE);

// Puts text in single quotes for the shell.
std::string ShellQuote(const std::string& text);
