#pragma once

// What the tests of the real program in a real window share: each test starts its own Xvfb,
// runs vantle on it in the background on a level directory of its own, and watches the window
// through X11 as a user would see it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace window_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Limits that only keep a broken program from hanging the tests.
constexpr std::chrono::milliseconds WindowLimit = 20s;
constexpr std::chrono::milliseconds ExitLimit = 5s;

// Rows counted so far in a trace that is still being written.
inline size_t RowsSoFar(const std::filesystem::path& path) {
  const std::string text = Slurp(path);
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return lines == 0 ? 0 : lines - 1;
}

// What the program gets of the test's environment: the search path and the sanitizers'
// options, never the display or the desktop the tests happen to run in. The leak checker's
// list of the suppressions it used would land on the program's standard error, which the
// tests expect empty.
inline std::vector<std::string> PassedOnEnvironment() {
  std::vector<std::string> passed;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    for (const char* prefix : {"PATH=", "ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="}) {
      if (text.rfind(prefix, 0) == 0) passed.push_back(text);
    }
  }
  for (std::string& text : passed) {
    if (text.rfind("LSAN_OPTIONS=", 0) == 0) text += ":print_suppressions=0";
  }
  return passed;
}

// One test's X server, level directory and running program.
class VantleWindowTest : public ::testing::Test {
 protected:
  // The X server's screen, "WIDTHxHEIGHTx24": big enough for the window at the scales tested.
  explicit VantleWindowTest(const std::string& screen = "1024x768x24") : server_(screen) {}

  std::filesystem::path TracePath() const { return level_.Path() / "trace.csv"; }
  std::filesystem::path ErrPath() const { return level_.Path() / "err.txt"; }
  std::string Err() const { return Slurp(ErrPath()); }

  // Starts vantle on the test's server, or with no display at all, reading the level and
  // tracing every pass.
  void Start(const std::vector<std::string>& options, bool onDisplay = true) {
    std::vector<std::string> arguments{VANTLE_EXECUTABLE, "--dir", level_.Path().string(),
                                       "--trace", TracePath().string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<std::string> environment = PassedOnEnvironment();
    if (onDisplay) environment.push_back("DISPLAY=" + server_.Name());
    vantle_ =
        std::make_unique<ChildProcess>(arguments, environment, std::filesystem::path{}, ErrPath());
  }

  // Polls until done() holds; it is a fault of the program when it ends or takes too long.
  // lastSeen, when given, tells what the test saw the last time it looked.
  template <typename Condition>
  void WaitUntil(const std::string& what, Condition done,
                 const std::function<std::string()>& lastSeen = {}) {
    const Clock::time_point deadline = Clock::now() + WindowLimit;
    while (!done()) {
      const std::string seen = lastSeen ? "; last seen: " + lastSeen() : "";
      if (!vantle_->Running()) {
        throw std::runtime_error("vantle ended before " + what + seen + "; status " +
                                 std::to_string(vantle_->WaitForExit(0ms).value_or(-1)) +
                                 ", stderr: " + Err());
      }
      if (Clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what + seen);
      std::this_thread::sleep_for(1ms);
    }
  }

  // The program's window, once it exists and, if asked for, is on the screen.
  XWindowId WaitForWindow(bool shown) {
    std::optional<XWindowId> window;
    WaitUntil(shown ? "its window is shown" : "its window exists", [&] {
      window = x_->FindWindow("Vantle", vantle_->Id());
      if (!window || !shown) return window.has_value();
      const std::optional<WindowArea> area = x_->AreaOf(*window);
      return area && area->Viewable;
    });
    return *window;
  }

  // Waits until the trace stops growing and returns its rows then.
  size_t SettledRows() {
    size_t rows = RowsSoFar(TracePath());
    for (int still = 0; still < 3;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const size_t now = RowsSoFar(TracePath());
      still = now == rows ? still + 1 : 0;
      rows = now;
    }
    return rows;
  }

  // Saves a file of the level as most editors do: a new file renamed over the old one.
  void SaveByRename(const std::string& name, const std::string& content) {
    const std::filesystem::path temporary = level_.Write("." + name + ".swp", content);
    std::filesystem::rename(temporary, level_.Path() / name);
  }

  // Waits for the exit that must follow soon; the exit status.
  int ExitStatus(std::chrono::milliseconds limit = ExitLimit) {
    const std::optional<int> status = vantle_->WaitForExit(limit);
    if (!status) throw std::runtime_error("vantle is still running; stderr: " + Err());
    return *status;
  }

  // The program's window, once it is on the screen, with the keyboard given to it.
  XWindowId OpenWindow(const std::vector<std::string>& options) {
    Start(options);
    window_ = WaitForWindow(true);
    Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
    return *window_;
  }

  // Runs xdotool on the test's server and waits until it is done; a failure fails the test.
  void Xdotool(const std::vector<std::string>& arguments) {
    if (StartXdotool(server_, arguments)->WaitForExit(ExitLimit) != 0) {
      throw std::runtime_error("xdotool failed");
    }
  }

  // Types keys, as xdotool names them, into the program's window, which gets the keyboard
  // first (a question box may have had it).
  void Type(const std::vector<std::string>& keys) {
    Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
    std::vector<std::string> arguments{"key", "--delay", "30"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdotool(arguments);
  }

  XServer server_;
  std::unique_ptr<XDisplay> x_ = std::make_unique<XDisplay>(server_.Name());
  TempDir level_;
  std::unique_ptr<ChildProcess> vantle_;
  std::optional<XWindowId> window_;  // once OpenWindow found it
};

}  // namespace window_test
