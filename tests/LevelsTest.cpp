#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/TestFiles.h"

namespace {

// What --check says of each sample level's whole future, after "ok".
const std::map<std::string, std::string> kFutures = {
    {"room", "forecast: never stops: from pass 198 the enemy repeats every 398 passes"},
    {"pit", "forecast: never stops: from pass 231 the enemy repeats every 398 passes"},
    {"still", "forecast: never stops: from pass 264 the enemy repeats every 1 pass"},
    {"beyond",
     "forecast: never stops: from pass 263 the enemy repeats every 68 passes, out of sight"},
    {"faraway",
     "forecast: stops at pass 32537631 (in 3 days 18 hours): 16-bit overflow: 993 * 33 (enemy at "
     "column 4, row 7)"},
};

// Every sample level, and every example level made to show a future, reads cleanly and runs
// long past its opening moves: each enemy has fallen, landed and turned at its walls many times
// over in 20,000 passes, and warns of nothing the check did not warn of. A level whose future
// stops does so at the very pass.
TEST(SampleLevels, EveryLevelReadsAndRunsWithoutAFault) {
  int levels = 0;
  for (const std::filesystem::path root :
       {VANTLE_SOURCE_DIR "/levels", VANTLE_SOURCE_DIR "/examples"})
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      if (!entry.is_directory()) continue;
      ++levels;
      const std::string name = entry.path().filename().string();
      const std::string dir = ShellQuote(entry.path().string());
      const RunResult check = RunVantle("--dir " + dir + " --check");
      EXPECT_EQ(check.ExitStatus, 0) << entry.path() << ": " << check.Err;
      ASSERT_TRUE(kFutures.count(name)) << "a new sample level: add its future here";
      EXPECT_EQ(check.Out, "ok\n" + kFutures.at(name) + "\n") << entry.path();
      const RunResult run = RunVantle("--dir " + dir + " --headless --passes 20000");
      EXPECT_EQ(run.ExitStatus, 0) << entry.path() << ": " << run.Err;
      EXPECT_EQ(run.Err, check.Err) << entry.path();

      const std::string stops = "forecast: stops at pass ";
      if (kFutures.at(name).rfind(stops, 0) != 0) continue;
      const std::string& future = kFutures.at(name);
      const std::string pass =
          future.substr(stops.size(), future.find(' ', stops.size()) - stops.size());
      const RunResult far = RunVantle("--dir " + dir + " --headless --passes " + pass);
      EXPECT_EQ(far.ExitStatus, 1) << entry.path();
      const std::string fault = future.substr(future.find(": ", stops.size()) + 2);
      EXPECT_NE(far.Err.find("vantle: pass " + pass + ": " + fault + "\n"), std::string::npos)
          << far.Err;
    }
  EXPECT_GE(levels, 1);
}

}  // namespace
