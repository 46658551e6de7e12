#include "tests/TestFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Fault.h"

std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NewFilesBeside(const std::filesystem::path& file) {
  const std::string prefix = "." + file.filename().string() + ".vantle-";
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantle-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& content) const {
  const std::filesystem::path path = path_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

RunResult RunVantle(const std::string& arguments, const std::string& prefix,
                    const std::filesystem::path& program) {
  TempDir outputs;
  const std::string command = prefix + ShellQuote(program.string()) + " " + arguments + " >" +
                              ShellQuote((outputs.Path() / "out").string()) + " 2>" +
                              ShellQuote((outputs.Path() / "err").string()) + " </dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Out = Slurp(outputs.Path() / "out");
  result.Err = Slurp(outputs.Path() / "err");
  return result;
}

std::string UsualPlonket(int32_t column, int32_t row) {
  return "<plonket>\n"
         "  <properties Gravity=\"True\" XValue=\"" +
         std::to_string(column) + "\" YValue=\"" + std::to_string(row) +
         "\" Direction=\"Left\"/>\n"
         "  <animation frames=\"3\" delay=\"5\"/>\n"
         "  <nextBlock>\n"
         "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
         "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n"
         "    </if>\n"
         "  </nextBlock>\n"
         "</plonket>\n";
}

std::string FaultOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Fault& fault) {
    return fault.what();
  }
  return "no fault";
}

std::string WithoutWarnings(const std::string& err) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: ") == std::string::npos && line.rfind("vantle: warning: ", 0) != 0) {
      kept += line + "\n";
    }
  }
  return kept;
}

CompletedPasses EveryCompletedPass(const std::filesystem::path& level,
                                   const std::filesystem::path& trace,
                                   const std::filesystem::path& log) {
  CompletedPasses found;
  const std::string rows = Slurp(trace);
  if (rows.empty() || rows.back() != '\n') {
    found.Fault =
        "the trace does not end in a whole line: '" + rows.substr(rows.rfind('\n') + 1) + "'";
    return found;
  }
  std::istringstream lines(rows);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const std::string expected = std::to_string(found.Passes + 1) + ",";
    if (line.rfind(expected, 0) != 0 || std::count(line.begin(), line.end(), ',') != 9) {
      found.Fault = "trace row " + std::to_string(found.Passes + 1) + " is '" + line + "'";
      return found;
    }
    ++found.Passes;
  }
  const std::string said = Slurp(log);
  if (!said.empty() && said.back() != '\n') {
    found.Fault = "the log does not end in a whole line";
    return found;
  }
  std::string wanted;
  if (found.Passes > 0) {
    TempDir again;
    const std::filesystem::path written = again.Path() / "log.txt";
    const RunResult run =
        RunVantle("--dir " + ShellQuote(level.string()) + " --headless --passes " +
                  std::to_string(found.Passes) + " --explain " + ShellQuote(written.string()));
    if (run.ExitStatus != 0) throw std::runtime_error("the log's run failed: " + run.Err);
    wanted = Slurp(written);
  }
  if (said.compare(0, wanted.size(), wanted) != 0) {
    found.Fault = "the log is not the log of " + std::to_string(found.Passes) + " passes: it has " +
                  std::to_string(said.size()) + " bytes, that log " + std::to_string(wanted.size());
    return found;
  }
  std::istringstream after(said.substr(wanted.size()));
  const std::string underWay = "pass " + std::to_string(found.Passes + 1) + ": ";
  while (std::getline(after, line)) {
    if (line.rfind(underWay, 0) != 0) {
      found.Fault = "after the log of the completed passes: '" + line + "'";
      return found;
    }
  }
  return found;
}

std::vector<Traced> TraceOf(const std::filesystem::path& level, int64_t passes) {
  const RunResult run = RunVantle("--dir " + ShellQuote(level.string()) + " --headless --passes " +
                                  std::to_string(passes) + " --trace -");
  std::vector<Traced> rows{Traced{}};  // rows[pass]
  std::istringstream lines(run.Out);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<int32_t> v;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) v.push_back(std::stoi(field));
    rows.push_back(Traced{v[1], v[2], v[7] - 32, v[8] - 32, v[9]});
  }
  return rows;
}

std::vector<int64_t> Entries(const std::vector<Traced>& trace, int32_t column, int32_t row) {
  std::vector<int64_t> passes;
  for (size_t pass = 2; pass < trace.size(); ++pass) {
    const bool in = trace[pass].Column == column && trace[pass].Row == row;
    const bool before = trace[pass - 1].Column == column && trace[pass - 1].Row == row;
    if (in && !before) passes.push_back(static_cast<int64_t>(pass));
  }
  return passes;
}
