// A run ended from outside, as a terminal or a system ends programs: every file it was writing
// keeps every completed pass, in whole lines and frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/GifPlayer.h"
#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace {

using namespace std::chrono_literals;

class SignalTest : public testing::TestWithParam<int> {};

// A long headless run killed once its trace has shown rows: the program ends as the signal
// does, and the trace, the log and the film hold every pass up to where it stopped.
TEST_P(SignalTest, EndsTheRunWithEveryFileWhole) {
  TempDir level;
  level.Write("map.txt", kPacingFloor);
  level.Write("plonket.xml", UsualPlonket(3, 5));
  const std::filesystem::path trace = level.Path() / "t.csv";
  const std::filesystem::path log = level.Path() / "e.txt";
  const std::filesystem::path film = level.Path() / "film.gif";
  ChildProcess vantle({VANTLE_EXECUTABLE, "--dir", level.Path().string(), "--headless", "--passes",
                       "100000000", "--trace", trace.string(), "--explain", log.string(), "--gif",
                       film.string(), "--gif-every", "50"},
                      std::nullopt, level.Path() / "out.txt", level.Path() / "err.txt");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(trace) || std::filesystem::file_size(trace) < 20000) {
    ASSERT_TRUE(vantle.Running()) << "vantle ended before its trace grew";
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the trace does not grow";
    std::this_thread::sleep_for(1ms);
  }
  vantle.Kill(GetParam());

  EXPECT_EQ(vantle.WaitForExit(0ms), 128 + GetParam());
  std::ifstream err(level.Path() / "err.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), "");
  const CompletedPasses written = EveryCompletedPass(level.Path(), trace, log);
  EXPECT_EQ(written.Fault, "");
  EXPECT_GT(written.Passes, 500);
  // The film is in its place, a film a viewer plays to its last whole frame.
  EXPECT_FALSE(Play(film).Frames.empty());
  EXPECT_EQ(NewFilesBeside(film), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
