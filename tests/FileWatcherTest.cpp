// The level watcher on a real directory, changed the ways editors and shells change files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/Fault.h"
#include "platform/FileWatcher.h"
#include "tests/TestFiles.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Only keeps a broken watcher from hanging the test; a change is reported in well under a second.
constexpr auto kChangeLimit = 2s;
// Long enough for any burst to have been reported, were it reported at all.
constexpr auto kSilence = 400ms;

// Polls as the frame loop does, once every 10 ms, until the watcher reports a change.
bool ReportsChange(FileWatcher& watcher) {
  const Clock::time_point deadline = Clock::now() + kChangeLimit;
  while (Clock::now() < deadline) {
    if (watcher.Changed()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// How many changes the watcher reports in the quiet time after.
int ChangesInSilence(FileWatcher& watcher) {
  int changes = 0;
  const Clock::time_point end = Clock::now() + kSilence;
  while (Clock::now() < end) {
    changes += watcher.Changed() ? 1 : 0;
    std::this_thread::sleep_for(10ms);
  }
  return changes;
}

// A level directory with its two files, watched.
class FileWatcherTest : public ::testing::Test {
 protected:
  FileWatcherTest() {
    level_.Write("map.txt", "1,0,1\n");
    level_.Write("plonket.xml", "<enemy/>\n");
  }
  std::filesystem::path In(const std::string& name) const { return level_.Path() / name; }

  TempDir level_;
};

struct ChangeCase {
  const char* Name;
  std::function<void(const TempDir& level, FileWatcher& watcher)> Change;
};

class FileWatcherChangeTest : public FileWatcherTest,
                              public ::testing::WithParamInterface<ChangeCase> {};

// Each way of changing a watched file is reported exactly once.
TEST_P(FileWatcherChangeTest, ReportsOneChange) {
  FileWatcher watcher(level_.Path(), {"map.txt", "plonket.xml"});
  EXPECT_FALSE(watcher.Changed());
  GetParam().Change(level_, watcher);
  EXPECT_TRUE(ReportsChange(watcher))
      << "no change reported within " << kChangeLimit.count() << " s";
  EXPECT_EQ(ChangesInSilence(watcher), 0) << "the same change was reported again";
}

const ChangeCase kChanges[] = {
    {"WriteInPlace", [](const TempDir& level, FileWatcher&) { level.Write("map.txt", "0,1\n"); }},
    {"RenameOver",
     [](const TempDir& level, FileWatcher&) {
       level.Write(".plonket.xml.swp", "<enemy a='1'/>\n");
       std::filesystem::rename(level.Path() / ".plonket.xml.swp", level.Path() / "plonket.xml");
     }},
    {"DeleteAndCreate",
     [](const TempDir& level, FileWatcher&) {
       std::filesystem::remove(level.Path() / "map.txt");
       level.Write("map.txt", "1\n");
     }},
    {"DeleteOnly", [](const TempDir& level,
                      FileWatcher&) { std::filesystem::remove(level.Path() / "plonket.xml"); }},
    {"MoveAway",
     [](const TempDir& level, FileWatcher&) {
       std::filesystem::rename(level.Path() / "map.txt", level.Path() / "map.txt.old");
     }},
    // The watcher is asked between the writes, as the frame loop would: still one change.
    {"BurstOfTwentyWrites",
     [](const TempDir& level, FileWatcher& watcher) {
       int early = 0;
       int pauses = 0;  // a busy machine may stop the writer for longer than a burst's quiet
       Clock::time_point last = Clock::now();
       for (int i = 0; i < 20; ++i) {
         level.Write(i % 2 == 0 ? "map.txt" : "plonket.xml", std::to_string(i) + "\n");
         const Clock::time_point now = Clock::now();
         pauses += now - last >= 10ms ? 1 : 0;
         last = now;
         early += watcher.Changed() ? 1 : 0;
       }
       EXPECT_LE(early, pauses) << "reported before the burst settled";
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, FileWatcherChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.Name); });

// Nothing is reported when nothing watched changed: an idle directory, or other files in it.
TEST_F(FileWatcherTest, ReportsNothingWithoutAChangeToAWatchedFile) {
  FileWatcher watcher(level_.Path(), {"map.txt", "plonket.xml"});
  EXPECT_EQ(ChangesInSilence(watcher), 0) << "in an unchanged directory";

  level_.Write("trace.csv", "pass\n");
  level_.Write(".map.txt.swp", "1\n");
  std::filesystem::rename(In(".map.txt.swp"), In("notes.txt"));
  std::filesystem::remove(In("notes.txt"));
  level_.Write("sub/map.txt", "1\n");  // a file of the same name in another directory
  EXPECT_EQ(ChangesInSilence(watcher), 0) << "after changes to files not watched";
}

// A file the program saved itself is forgotten and reloads nothing; later saves still count.
TEST_F(FileWatcherTest, ForgetDropsTheChangesSeenSoFar) {
  FileWatcher watcher(level_.Path(), {"map.txt", "plonket.xml"});
  level_.Write("map.txt", "0\n");
  EXPECT_FALSE(watcher.Changed());
  level_.Write("map.txt", "1\n");
  watcher.Forget();
  EXPECT_EQ(ChangesInSilence(watcher), 0);

  level_.Write("plonket.xml", "<enemy b='2'/>\n");
  EXPECT_TRUE(ReportsChange(watcher));
}

TEST_F(FileWatcherTest, MissingDirectoryIsAFaultNamingIt) {
  const std::filesystem::path missing = level_.Path() / "gone";
  try {
    FileWatcher watcher(missing, {"map.txt"});
    FAIL() << "no fault for a missing directory";
  } catch (const Fault& fault) {
    EXPECT_NE(std::string(fault.what()).find(missing.string()), std::string::npos) << fault.what();
  }
}

}  // namespace
