// The level watcher on a real directory, changed the ways editors and shells change files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// What a watcher said and reported while polled as the frame loop does.
struct Heard {
  std::vector<std::string> Notices;
  int Changes = 0;
};

// Polls until the watcher has said something and then stayed quiet for a while, or has said
// nothing within the limit.
Heard ListenUntilSaid(FileWatcher& watcher) {
  Heard heard;
  Clock::time_point end = Clock::now() + kChangeLimit;
  while (Clock::now() < end) {
    heard.Changes += watcher.Changed() ? 1 : 0;
    if (std::optional<std::string> notice = watcher.Notice()) {
      heard.Notices.push_back(*notice);
      end = Clock::now() + kSilence;
    }
    std::this_thread::sleep_for(10ms);
  }
  return heard;
}

// A level directory below two more, so that the one above it can be renamed too.
struct DirectoryCase {
  const char* Name;
  // Takes the level directory away, or replaces it at once.
  std::function<void(const std::filesystem::path& root, const std::filesystem::path& level)> Leave;
  // Brings a directory of that name back with the level's files in it; none when Leave
  // replaced it.
  std::function<void(const std::filesystem::path& root, const std::filesystem::path& level)> Return;
};

void PrintTo(const DirectoryCase& directory, std::ostream* out) {
  *out << directory.Name;
}

// The level's files, made in a new directory.
void MakeLevelIn(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "map.txt") << "0,1\n";
  std::ofstream(dir / "plonket.xml") << "<enemy c='3'/>\n";
}

class FileWatcherDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {
 protected:
  TempDir root_;
  const std::filesystem::path level_ = root_.Path() / "above" / "level";
};

// However the level's directory goes, the watcher says so once; once a directory of that name
// is back it says that once too, reports one change so that the level is read again, and
// follows the saves in the directory now of that name.
TEST_P(FileWatcherDirectoryTest, SaysOnceWhenTheDirectoryGoesAndFollowsItBack) {
  MakeLevelIn(level_);
  FileWatcher watcher(level_, {"map.txt", "plonket.xml"});
  GetParam().Leave(root_.Path(), level_);
  Heard heard = ListenUntilSaid(watcher);
  if (GetParam().Return) {
    ASSERT_EQ(heard.Notices.size(), 1u) << "the going is told once";
    EXPECT_EQ(heard.Notices[0], "the level directory " + level_.string() +
                                    " is gone: its files are followed again once it is back");
    GetParam().Return(root_.Path(), level_);
    heard = ListenUntilSaid(watcher);
    ASSERT_EQ(heard.Notices.size(), 1u) << "the coming back is told once";
    EXPECT_EQ(heard.Notices[0],
              "the level directory " + level_.string() + " is back: reading the level again");
  } else {
    ASSERT_EQ(heard.Notices.size(), 1u) << "the replacing is told once";
    EXPECT_EQ(heard.Notices[0], "the level directory " + level_.string() +
                                    " was replaced: reading the level from the new one");
  }
  EXPECT_GE(heard.Changes, 1) << "the level is read again";

  std::ofstream(level_ / "plonket.xml") << "<enemy d='4'/>\n";
  EXPECT_TRUE(ReportsChange(watcher)) << "a save in the directory back is followed";
  EXPECT_EQ(ChangesInSilence(watcher), 0);
  if (std::filesystem::exists(root_.Path() / "away")) {
    std::ofstream(root_.Path() / "away" / "map.txt") << "1\n";
    EXPECT_EQ(ChangesInSilence(watcher), 0) << "the directory renamed away is not followed";
  }
  EXPECT_FALSE(watcher.Notice());
}

const DirectoryCase kDirectoryCases[] = {
    {"RemovedAndMadeAnew",
     [](const auto&, const auto& level) { std::filesystem::remove_all(level); },
     [](const auto&, const auto& level) { MakeLevelIn(level); }},
    {"RenamedAwayAndAnotherRenamedIn",
     [](const auto& root, const auto& level) { std::filesystem::rename(level, root / "away"); },
     [](const auto& root, const auto& level) {
       MakeLevelIn(root / "new");
       std::filesystem::rename(root / "new", level);
     }},
    {"RenamedAwayAndBack",
     [](const auto& root, const auto& level) { std::filesystem::rename(level, root / "back"); },
     [](const auto& root, const auto& level) { std::filesystem::rename(root / "back", level); }},
    {"DirectoryAboveRenamedAndBack",
     [](const auto& root, const auto&) {
       std::filesystem::rename(root / "above", root / "elsewhere");
     },
     [](const auto& root, const auto&) {
       std::filesystem::rename(root / "elsewhere", root / "above");
     }},
    // Emptied and a new directory renamed over it, as a tool that writes a whole tree does.
    {"ReplacedByARenameOverIt",
     [](const auto& root, const auto& level) {
       MakeLevelIn(root / "new");
       std::filesystem::remove(level / "map.txt");
       std::filesystem::remove(level / "plonket.xml");
       std::filesystem::rename(root / "new", level);
     },
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Directories, FileWatcherDirectoryTest,
                         ::testing::ValuesIn(kDirectoryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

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
