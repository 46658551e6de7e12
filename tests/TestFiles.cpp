#include "tests/TestFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Fault.h"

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
