#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TestFiles.h"

namespace {

// Every sample level reads cleanly and runs long past its opening moves: each enemy has
// fallen, landed and turned at its walls many times over in 20,000 passes.
TEST(SampleLevels, EveryLevelReadsAndRunsWithoutAFault) {
  int levels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VANTLE_SOURCE_DIR "/levels")) {
    if (!entry.is_directory()) continue;
    ++levels;
    const std::string dir = ShellQuote(entry.path().string());
    const RunResult check = RunVantle("--dir " + dir + " --check");
    EXPECT_EQ(check.ExitStatus, 0) << entry.path() << ": " << check.Err;
    EXPECT_EQ(check.Out, "ok\n") << entry.path();
    const RunResult run = RunVantle("--dir " + dir + " --headless --passes 20000");
    EXPECT_EQ(run.ExitStatus, 0) << entry.path() << ": " << run.Err;
    EXPECT_EQ(run.Err, "") << entry.path();
  }
  EXPECT_GE(levels, 1);
}

}  // namespace
