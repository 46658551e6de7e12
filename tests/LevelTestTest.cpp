#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/check/ChildJobs.h"
#include "app/check/LevelReports.h"
#include "app/cli/CommandLine.h"
#include "platform/XmlDocument.h"
#include "tests/TestFiles.h"
#include "tests/XDisplay.h"

namespace {

namespace fs = std::filesystem;

// The macro is set by the build, so the samples are found whatever directory the tests are started
// from.
const fs::path kSource = VANTLE_SOURCE_DIR;

// vantle --test run in dir, as a CI job runs it from the top of its checkout.
RunResult TestIn(const fs::path& dir, const std::string& arguments) {
  // The second argument is shell text put before the command. With && the program does not run at
  // all when the cd fails, and relative paths in the arguments come back relative in the output,
  // which is why the expected lines begin with levels/.
  return RunVantle(arguments, "cd " + ShellQuote(dir.string()) + " && ");
}

// A copy of the sample levels in dir/levels with each kind of level that fails, or warns: a
// golden trace that no longer matches, a map that does not read, a level 200 MB large, a start
// that stops the program at its first pass (deep in subdirectories), and a definition with a
// likely mistake.
void BrokenCopy(const TempDir& dir) {
  const fs::path levels = dir.Path() / "levels";
  fs::create_directories(levels);
  for (const char* level : {"pit", "room", "still"}) {
    fs::copy(kSource / "levels" / level, levels / level, fs::copy_options::recursive);
  }
  // Pass 1999 shows frame 0 in the trace, where the enemy shows frame 1.
  std::string trace = Slurp(levels / "pit/expected.csv");
  // The leading line end ties the match to the start of a row, so 1999 is found as the pass number
  // and not inside some other field.
  const size_t row = trace.find("\n1999,");
  // A fatal assertion returns from this helper only, which is why it is void; the test that called
  // it carries on, with the copy left half made.
  ASSERT_NE(row, std::string::npos);
  // The search starts one past row because row is itself the position of a line end and would be
  // found again.
  const size_t end = trace.find('\n', row + 1);
  // The frame is the row's last field and one digit long, so overwriting the single character
  // before the line end changes 1 to 0 and shifts nothing else.
  ASSERT_EQ(trace.substr(end - 2, 2), ",1");
  trace[end - 1] = '0';
  dir.Write("levels/pit/expected.csv", trace);
  const std::string room = Slurp(levels / "room/plonket.xml");
  // The x is the fifth character of the first line, hence the 1:5 in the expected fault.
  dir.Write("levels/bad/map.txt", "0,0,x\n");
  dir.Write("levels/bad/plonket.xml", room);
  dir.Write("levels/big/plonket.xml", room);
  dir.Write("levels/big/map.txt", "");
  // Growing the empty file gives 209,715,200 bytes, far over the 16 MiB limit of 16,777,216,
  // without the test having to write them.
  fs::resize_file(levels / "big/map.txt", 200u << 20);
  dir.Write("levels/deep/er/fall/map.txt", Slurp(levels / "room/map.txt"));
  std::string fall = room;
  // The text replaced is exactly 10 characters long. With ten cells to a row and indexes from 1,
  // column 3 of row 10 is index 93, and the cell below it is 103, past the last index, 100.
  fall.replace(fall.find("YValue=\"5\""), 10, "YValue=\"10\"");
  dir.Write("levels/deep/er/fall/plonket.xml", fall);
  dir.Write("levels/warny/map.txt", Slurp(levels / "room/map.txt"));
  std::string warny = room;
  // Only the frame count changes, so the level still reads and runs, and a warning is all it can
  // give.
  warny.replace(warny.find("frames=\"3\""), 10, "frames=\"7\"");
  dir.Write("levels/warny/plonket.xml", warny);
}

const char* const kBrokenLines =
    "FAIL levels/bad: reading: levels/bad/map.txt:1:5: \"x\" is not a whole number\n"
    "FAIL levels/big: reading: levels/big/map.txt: the file is larger than 16 MiB\n"
    "FAIL levels/deep/er/fall: forecast: stops at pass 1: the falling rule looks at column 3, "
    "row 11, below the map (map index 103) (enemy at column 3, row 10)\n"
    "FAIL levels/pit: expected.csv: pass 1999 differs: frame 1, expected 0\n"
    "PASS levels/room (never stops: from pass 198 the enemy repeats every 398 passes)\n"
    "PASS levels/still (never stops: from pass 264 the enemy repeats every 1 pass)\n"
    "WARN levels/warny: 1 warning\n"
    "3 passed, 4 failed, 1 warned\n";

TEST(LevelTest, SampleLevelsPass) {
  // With no directory, levels/ of the current directory.
  const RunResult result = TestIn(kSource, "--test");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "PASS levels/pit (never stops: from pass 231 the enemy repeats every 398 passes)\n"
            "PASS levels/room (never stops: from pass 198 the enemy repeats every 398 passes)\n"
            "PASS levels/still (never stops: from pass 264 the enemy repeats every 1 pass)\n"
            "3 passed, 0 failed\n");
  // No progress line when the standard error is no terminal, and nothing else to say.
  EXPECT_EQ(result.Err, "");
  // This names a level itself rather than a directory of levels. The limit of 250 passes ends
  // before 198 + 398 = 596, where the first full repeat would be complete, so the line gives the
  // passes run instead.
  const RunResult shorter = TestIn(kSource, "--test levels/room --passes 250");
  EXPECT_EQ(shorter.Out, "PASS levels/room (250 passes without a fault)\n1 passed, 0 failed\n");
}

TEST(LevelTest, BrokenCopyFailsLevelByLevelInNameOrder) {
  TempDir dir;
  BrokenCopy(dir);
  // The same lines however many levels are checked at once.
  for (const char* jobs : {"-j 1", "-j 3", "--jobs=8"}) {
    const RunResult result = TestIn(dir.Path(), std::string("--test levels ") + jobs);
    EXPECT_EQ(result.ExitStatus, 1) << jobs;
    EXPECT_EQ(result.Out, kBrokenLines) << jobs;
    // The faults and warnings themselves, in the compiler's form, in the same order.
    EXPECT_EQ(result.Err,
              "vantle: levels/bad/map.txt:1:5: \"x\" is not a whole number\n"
              "  to see it: vantle --dir levels/bad --check\n"
              "vantle: levels/big/map.txt: the file is larger than 16 MiB\n"
              "  to see it: vantle --dir levels/big --check\n"
              "levels/deep/er/fall/plonket.xml:3:3: warning: the start cell, column 3, row 10, "
              "is on the bottom row: the falling rule looks at the cell below it, outside the "
              "map, and stops the program at pass 1\n"
              // A fault of the run at the line that causes it, here the start cell's.
              "vantle: levels/deep/er/fall/plonket.xml:3:3: forecast: stops at pass 1: the "
              "falling rule looks at column 3, row 11, below the map (map index 103) (enemy at "
              "column 3, row 10)\n"
              "  to see it: vantle --dir levels/deep/er/fall --until fault\n"
              "vantle: levels/pit/expected.csv:2000: pass 1999 differs: frame 1, expected 0\n"
              "  to see it: vantle --dir levels/pit --headless --expect levels/pit/expected.csv\n"
              "  if the change was meant: vantle --test levels/pit --update-expected\n"
              "levels/warny/plonket.xml:4:14: warning: frames is 7: the cycle shows frames 0 to 5 "
              "but the sprite sheet has frames 0 to 2, so the enemy blinks out of sight while "
              "frames 3 to 5 are shown\n")
        << jobs;
  }
  // Each level's answer is that of the single run that checks it.
  const RunResult expect = RunVantle("--dir " + ShellQuote((dir.Path() / "levels/pit").string()) +
                                     " --headless --expect " +
                                     ShellQuote((dir.Path() / "levels/pit/expected.csv").string()));
  EXPECT_EQ(expect.ExitStatus, 3);
  EXPECT_NE(expect.Err.find("pass 1999 differs: frame 1, expected 0"), std::string::npos);

  // Several directories, a level given twice, a level given itself.
  const RunResult some =
      TestIn(dir.Path(), "--test levels/warny levels/room levels/room/ --strict");
  EXPECT_EQ(some.ExitStatus, 1);
  EXPECT_EQ(some.Out,
            "PASS levels/room (never stops: from pass 198 the enemy repeats every 398 passes)\n"
            "FAIL levels/warny: 1 warning (--strict)\n"
            "1 passed, 1 failed\n");
}

TEST(LevelTest, WrongDirectoriesAndOptionsAreUsageErrors) {
  TempDir dir;
  // The directory has to exist and hold something that is no level, so that this case differs from
  // the missing one.
  dir.Write("empty/notes.txt", "no level here\n");
  dir.Write("file.txt", "");
  const struct {
    std::string Arguments;
    std::string Error;
  } cases[] = {
      {"--test missing", "vantle: --test: missing: no such directory"},
      {"--test empty", "vantle: --test: empty: holds no level (map.txt and plonket.xml)"},
      {"--test file.txt", "vantle: --test: file.txt: not a directory of levels"},
      {"--test", "vantle: --test: levels: no such directory"},
      {"--test -j 0 empty", "vantle: --jobs needs a whole number from 1 to 1024"},
      {"--test -j", "vantle: --jobs needs a whole number from 1 to 1024"},
      {"--test --annotations gitlab", "vantle: --annotations needs a format: github"},
      {"--junit out.xml", "vantle: --junit needs --test"},
      {"-j 2 --check", "vantle: --jobs needs --test"},
      {"--update-expected", "vantle: --update-expected needs --test"},
      {"--test --headless --passes 3",
       "vantle: --test runs each level headless; drop the run "
       "options"},
      {"--test --dir empty", "vantle: --test takes its directories after the options: drop --dir"},
      {"--check empty", "vantle: unexpected argument empty: did you mean --dir empty?"},
      {"--test --check", "vantle: --dump, --check and --test cannot be combined"},
      {"--dump --test", "vantle: --dump, --check and --test cannot be combined"},
  };
  for (const auto& c : cases) {
    const RunResult result = TestIn(dir.Path(), c.Arguments);
    // Status 2 sets a wrong command line apart from status 1, a level that failed, so a CI job can
    // tell them apart.
    EXPECT_EQ(result.ExitStatus, 2) << c.Arguments;
    EXPECT_EQ(result.Out, "") << c.Arguments;
    // Only the first line is compared, so text may follow the error. With no line end, find gives
    // npos and substr takes the whole text.
    EXPECT_EQ(result.Err.substr(0, result.Err.find('\n')), c.Error) << c.Arguments;
  }
}

TEST(LevelTest, ReadsItsOptionsAndDirectoriesInAnyOrder) {
  // Directories stand before, between and after the options, and values come attached (-j4), after
  // an equals sign and as separate arguments. The -- ends the options, which makes --e a
  // directory.
  const ParsedCommandLine parsed =
      ParseCommandLine({"a", "--test", "b/c", "-j4", "--junit", "r.xml", "--strict", "d",
                        "--annotations=github", "--update-expected", "--passes", "7", "--", "--e"});
  ASSERT_EQ(parsed.Error, "");
  const Options& o = parsed.Chosen;
  EXPECT_EQ(o.What, Options::Action::Test);
  // The parser keeps the directories in the order given; the sorting by name seen in the program's
  // output happens later.
  EXPECT_EQ(o.TestDirs, (std::vector<fs::path>{"a", "b/c", "d", "--e"}));
  EXPECT_EQ(o.Jobs, 4);
  EXPECT_EQ(o.Junit, fs::path("r.xml"));
  EXPECT_EQ(o.Annotations, "github");
  EXPECT_TRUE(o.UpdateExpected);
  EXPECT_TRUE(o.Strict);
  EXPECT_EQ(o.Passes, 7);
  EXPECT_EQ(ParseCommandLine({"--test", "-j", "2"}).Chosen.Jobs, 2);
}

// Whether xmllint finds the file valid under the schema; its complaint when not.
std::string XmlSchemaComplaint(const fs::path& schema, const fs::path& file) {
  TempDir out;
  const std::string command = "xmllint --noout --schema " + ShellQuote(schema.string()) + " " +
                              ShellQuote(file.string()) + " 2>" +
                              ShellQuote((out.Path() / "err").string());
  // The exit status decides, not whether there is any text, because xmllint also writes a line to
  // the standard error for a file that validates.
  return std::system(command.c_str()) == 0 ? "" : Slurp(out.Path() / "err");
}

TEST(LevelTest, JunitReportIsValidAndNamesEachFailure) {
  TempDir dir;
  BrokenCopy(dir);
  // Markup and a byte that is not UTF-8 in a level's name, which the report must carry over.
  fs::copy(dir.Path() / "levels/room", dir.Path() / "levels/a&b<\"c\xff\"",
           fs::copy_options::recursive);
  const fs::path report = dir.Path() / "out/report.xml";
  fs::create_directories(report.parent_path());
  // An older report, of another program, is replaced.
  dir.Write("out/report.xml",
            "<?xml version=\"1.0\"?>\n<!-- older -->\n<testsuite name=\"older\" tests=\"0\"/>\n");
  const RunResult result = TestIn(dir.Path(), "--test levels --junit out/report.xml");
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(XmlSchemaComplaint(kSource / "schema/junit.xsd", report), "");
  const std::string xml = Slurp(report);
  EXPECT_NE(xml.find("<testsuite name=\"vantle --test\" tests=\"18\" failures=\"4\" errors=\"0\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testcase classname=\"levels/pit\" name=\"expected.csv\""),
            std::string::npos);
  EXPECT_NE(xml.find("<failure message=\"pass 1999 differs: frame 1, expected 0\" type=\"vantle\">"
                     "expected.csv: pass 1999 differs: frame 1, expected 0\n"
                     "to see it: vantle --dir levels/pit --headless --expect "
                     "levels/pit/expected.csv\n"
                     "if the change was meant: vantle --test levels/pit --update-expected"
                     "</failure>"),
            std::string::npos);
  EXPECT_NE(xml.find("<testcase classname=\"levels/a&amp;b&lt;&quot;c\xEF\xBF\xBD&quot;\""),
            std::string::npos);
  // The warnings go with the reading, in its system-out.
  EXPECT_NE(xml.find("<system-out>levels/warny/plonket.xml:4:14: warning: frames is 7"),
            std::string::npos);
  EXPECT_EQ(NewFilesBeside(report), std::vector<std::string>{});
}

TEST(LevelTest, JunitReportReplacesOnlyAnEarlierReport) {
  TempDir dir;
  BrokenCopy(dir);
  dir.Write("notes.txt", "what a report would lose\n");
  fs::create_directories(dir.Path() / "out");
  const std::string refused = "vantle: --junit: ";
  const struct {
    std::string Path;
    std::string Why;  // the message after the path; empty where the report is written
  } cases[] = {
      {"levels/room/map.txt", ": a file of the level levels/room, which the report would replace"},
      {"./levels/../levels/still/plonket.xml", ": a file of the level levels/still, which"},
      {"levels/still/expected.csv", ": a file of the level levels/still, which"},
      // A golden trace that is not there yet would be the level's trace from then on.
      {"levels/warny/expected.csv", ": a file of the level levels/warny, which"},
      {"link.xml", ": a file of the level levels/room, which"},
      {"notes.txt", ": the file there is not a JUnit report, and the report would replace it"},
      {"missing/report.xml", ": cannot write the report: No such file or directory"},
      {"out", ": cannot write the report: Is a directory"},
      {"out/new.xml", ""},
      {"levels/room/report.xml", ""},
  };
  fs::create_symlink("levels/room/map.txt", dir.Path() / "link.xml");
  for (const auto& c : cases) {
    const fs::path path = dir.Path() / c.Path;
    const std::string before = Slurp(path);
    const RunResult result =
        TestIn(dir.Path(), "--test levels/room levels/still levels/warny --junit " + c.Path);
    if (c.Why.empty()) {
      EXPECT_EQ(result.ExitStatus, 0) << c.Path << ": " << result.Err;
      EXPECT_EQ(result.Out.substr(result.Out.rfind('\n', result.Out.size() - 2) + 1),
                "3 passed, 0 failed, 1 warned\n")
          << c.Path;
      EXPECT_NE(Slurp(path).find("<testsuites name=\"vantle\""), std::string::npos) << c.Path;
      continue;
    }
    // Refused before the first level is checked, and the file is as it was.
    EXPECT_EQ(result.ExitStatus, 2) << c.Path;
    EXPECT_EQ(result.Out, "") << c.Path;
    EXPECT_EQ(result.Err.substr(0, refused.size() + c.Path.size() + c.Why.size()),
              refused + c.Path + c.Why)
        << c.Path;
    EXPECT_EQ(Slurp(path), before) << c.Path;
  }
  // A report written before is replaced by the next run's.
  const RunResult again = TestIn(dir.Path(), "--test levels/room --junit out/new.xml");
  EXPECT_EQ(again.ExitStatus, 0) << again.Err;
  EXPECT_NE(Slurp(dir.Path() / "out/new.xml").find("tests=\"3\" failures=\"0\""),
            std::string::npos);
}

TEST(LevelTest, GithubAnnotationsPointAtTheLineAndAreEscaped) {
  TempDir dir;
  BrokenCopy(dir);
  const RunResult result = TestIn(dir.Path(), "--test levels --annotations github -j 2");
  EXPECT_EQ(result.ExitStatus, 1);
  for (const char* line : {
           "::error file=levels/bad/map.txt,line=1,col=5::\"x\" is not a whole number%0Ato see "
           "it: vantle --dir levels/bad --check\nFAIL levels/bad:",
           "::error file=levels/deep/er/fall/plonket.xml,line=3,col=3::forecast: stops at pass 1: "
           "the falling rule looks at column 3, row 11, below the map (map index 103) (enemy at "
           "column 3, row 10)%0Ato see it: vantle --dir levels/deep/er/fall --until fault\n"
           "FAIL levels/deep/er/fall:",
           "::error file=levels/pit/expected.csv,line=2000::pass 1999 differs: frame 1, expected "
           "0%0Ato see it: vantle --dir levels/pit --headless --expect levels/pit/expected.csv%0A"
           "if the change was meant: vantle --test levels/pit --update-expected\n",
           "::warning file=levels/warny/plonket.xml,line=4,col=14::frames is 7: the cycle",
       }) {
    EXPECT_NE(result.Out.find(line), std::string::npos) << line << "\nin\n" << result.Out;
  }
  // The workflow command's own characters in a message and in a file's name.
  const Diagnostic odd{false, "dir:a,b%/plonket.xml", 2, 0, "100% sure\r\nnext: a, b", "", ""};
  EXPECT_EQ(GithubAnnotation(odd, "dir:a,b%"),
            "::warning file=dir%3Aa%2Cb%25/plonket.xml,line=2::100%25 sure%0D%0Anext: a, b");
}

TEST(LevelTest, UpdateExpectedWritesEachGoldenTraceAfresh) {
  TempDir dir;
  BrokenCopy(dir);
  const fs::path pit = dir.Path() / "levels/pit/expected.csv";
  const RunResult result = TestIn(dir.Path(), "--test levels/pit levels/room --update-expected");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "wrote levels/pit/expected.csv afresh (2000 passes)\n"
            "PASS levels/pit (never stops: from pass 231 the enemy repeats every 398 passes)\n"
            "PASS levels/room (never stops: from pass 198 the enemy repeats every 398 passes)\n"
            "2 passed, 0 failed\n");
  EXPECT_EQ(Slurp(pit), Slurp(kSource / "levels/pit/expected.csv"));
  EXPECT_EQ(TestIn(dir.Path(), "--test levels/pit").ExitStatus, 0);

  // A trace longer than the run can go is kept as it is.
  dir.Write("levels/deep/er/fall/expected.csv", Slurp(pit));
  const RunResult faults = TestIn(dir.Path(), "--test levels/deep --update-expected");
  EXPECT_EQ(faults.ExitStatus, 1);
  EXPECT_NE(faults.Out.find("FAIL levels/deep/er/fall: forecast: stops at pass 1"),
            std::string::npos)
      << faults.Out;
  EXPECT_EQ(Slurp(dir.Path() / "levels/deep/er/fall/expected.csv"), Slurp(pit));
  EXPECT_NE(faults.Err.find("vantle: levels/deep/er/fall/plonket.xml:3:3: not updated: a run of "
                            "its 2000 passes stops at pass 1: the falling rule looks at column 3, "
                            "row 11, below the map (map index 103)"),
            std::string::npos)
      << faults.Err;
}

// A golden trace over the largest size of an input file (16 MiB) is written afresh as any
// other: the new trace goes beside the old one and is renamed over it when it differs (through
// a symbolic link, over the file it names, with the file's permissions), and nothing is left
// behind in the level's directory either way.
TEST(LevelTest, UpdateExpectedWritesAGoldenTraceOfAnySize) {
  constexpr int64_t kPasses = 600000;  // a trace of about 18 MB
  TempDir dir;
  fs::create_directories(dir.Path() / "levels");
  fs::copy(kSource / "levels/room", dir.Path() / "levels/room", fs::copy_options::recursive);
  const fs::path golden = dir.Path() / "golden.csv";
  ASSERT_EQ(RunVantle("--dir " + ShellQuote((kSource / "levels/room").string()) +
                      " --headless --passes " + std::to_string(kPasses) + " --trace " +
                      ShellQuote(golden.string()))
                .ExitStatus,
            0);
  const std::string fresh = Slurp(golden);
  ASSERT_GT(fresh.size(), size_t{16} << 20);
  std::string older = fresh;  // the frame of pass 1000 otherwise, as before a change of rules
  const size_t row = older.find("\n1000,");
  older[older.find('\n', row + 1) - 1] ^= 1;
  struct Case {
    const char* Name;
    std::string Before;
    bool Linked;  // expected.csv a link to a file in the directory above
    const char* Wrote;
  };
  const std::vector<Case> cases{
      {"a trace that differs", older, false,
       "wrote levels/room/expected.csv afresh (600000 passes)\n"},
      {"a trace that is the same", fresh, false, ""},
      {"a link to a trace that differs", older, true,
       "wrote levels/room/expected.csv afresh (600000 passes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path trace = dir.Path() / "levels/room/expected.csv";
    const fs::path file = c.Linked ? dir.Path() / "elsewhere.csv" : trace;
    fs::remove(trace);
    dir.Write(fs::relative(file, dir.Path()).string(), c.Before);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (c.Linked) fs::create_symlink("../../elsewhere.csv", trace);
    const std::vector<std::string> listing = Listing(trace.parent_path());
    const RunResult result = TestIn(dir.Path(), "--test levels/room --update-expected");
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, std::string(c.Wrote) +
                              "PASS levels/room (never stops: from pass 198 the enemy repeats "
                              "every 398 passes)\n1 passed, 0 failed\n");
    EXPECT_TRUE(Slurp(file) == fresh);
    EXPECT_EQ(fs::is_symlink(trace), c.Linked);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Listing(trace.parent_path()), listing);
  }
}

// A golden trace that is not a regular file is refused at once by --expect, --test and
// --update-expected alike, as the map and the definition are: nothing waits on a named pipe
// nobody writes to, reads a device for ever, or takes the program's own standard input.
TEST(LevelTest, ATraceThatIsNoRegularFileIsRefusedAtOnce) {
  struct Kind {
    const char* Name;
    std::function<void(const fs::path&)> Place;
    std::string Why;
  };
  const std::vector<Kind> kinds{
      {"a named pipe nobody writes to",
       [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       "it is a named pipe (FIFO), not a regular file"},
      {"a device of endless zeros",
       [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
       "it is a character device, not a regular file"},
      // Standard input is a named pipe that never ends (below).
      {"standard input", [](const fs::path& path) { fs::create_symlink("/dev/stdin", path); },
       "it is a named pipe (FIFO), not a regular file"},
      {"a directory", [](const fs::path& path) { fs::create_directory(path); },
       "it is a directory, not a file"},
  };
  const std::vector<std::string> runs{
      "--dir levels/room --headless --expect levels/room/expected.csv",
      "--test levels/room",
      "--test levels/room --update-expected",
  };
  for (const Kind& kind : kinds) {
    TempDir dir;
    fs::create_directories(dir.Path() / "levels");
    fs::copy(kSource / "levels/room", dir.Path() / "levels/room", fs::copy_options::recursive);
    fs::remove(dir.Path() / "levels/room/expected.csv");
    kind.Place(dir.Path() / "levels/room/expected.csv");
    // Opened for reading and writing, the pipe has a writer that never writes nor ends.
    ASSERT_EQ(mkfifo((dir.Path() / "input").c_str(), 0644), 0);
    for (const std::string& run : runs) {
      SCOPED_TRACE(std::string(kind.Name) + ": " + run);
      const RunResult result =
          RunVantle(run, "cd " + ShellQuote(dir.Path().string()) +
                             " && timeout 20 sh -c 'exec \"$0\" \"$@\" 0<>input' ");
      EXPECT_EQ(result.ExitStatus, 1) << result.Err;
      EXPECT_NE(result.Err.find("levels/room/expected.csv: cannot read: " + kind.Why),
                std::string::npos)
          << result.Err;
    }
  }
}

TEST(LevelTest, ProgressLineOnlyOnATerminal) {
  TempDir dir;
  fs::create_directories(dir.Path() / "levels");
  for (const char* copy : {"a", "b", "c", "d"}) {
    fs::copy(kSource / "levels/room", dir.Path() / "levels" / copy, fs::copy_options::recursive);
  }
  // Long enough forecasts that the checks take more than a second.
  const std::string test = ShellQuote(VANTLE_EXECUTABLE) + " --test levels -j 1 --passes " +
                           std::to_string(60000000 / VANTLE_SLOWDOWN);
  const fs::path transcript = dir.Path() / "terminal";
  // script gives the program a terminal of its own; its standard output goes to a file.
  const std::string command = "cd " + ShellQuote(dir.Path().string()) + " && script -qefc " +
                              ShellQuote(test + " >out") + " /dev/null >" +
                              ShellQuote(transcript.string());
  // The -e option makes script return the program's own status, so 0 also says that all four
  // levels passed. With -q it adds no lines of its own, which the check of the last bytes needs.
  // The redirection to out is inside the quoted command, so only the standard error reaches the
  // terminal.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string terminal = Slurp(transcript);
  // A shorter transcript would make size() - 4 wrap round to a huge position, and substr would
  // throw.
  ASSERT_GE(terminal.size(), 4u) << command;
  EXPECT_NE(terminal.find("checked 3 of 4 levels, 0 failed"), std::string::npos) << terminal;
  // Taken away again before the program ends, and never in the lines of the levels.
  EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K") << terminal;
  EXPECT_EQ(Slurp(dir.Path() / "out").find("checked"), std::string::npos);
}

TEST(LevelTest, EachJobKeepsItsFaultsToItsOwnProcess) {
  std::map<size_t, JobResult> results;
  RunInChildren(
      4, 2,
      [](size_t job) -> std::string {
        // SIGKILL cannot be caught or ignored, so the test program itself would die here if the
        // job ran in its process.
        if (job == 1) raise(SIGKILL);
        // Unlike exit, _exit runs no exit handlers and flushes no buffers that the child copied
        // from the test program.
        if (job == 2) _exit(3);
        // Length and letter both depend on the job, so mixed-up or cut-off results show: job 0
        // gives 100,000 times a, job 3 gives 400,000 times d.
        return std::string(100000 * (job + 1), 'a' + static_cast<char>(job));
      },
      [&](size_t job, JobResult result) { results[job] = std::move(result); });
  // The count is checked before the entries are read, because operator[] would quietly add an
  // empty result for a job that never reported.
  ASSERT_EQ(results.size(), 4u);
  EXPECT_TRUE(results[0].Finished);
  EXPECT_EQ(results[0].Bytes, std::string(100000, 'a'));
  EXPECT_FALSE(results[1].Finished);
  EXPECT_EQ(results[1].WhyNot, "killed by signal 9 (Killed)");
  EXPECT_EQ(results[2].WhyNot, "ended with status 3");
  EXPECT_EQ(results[3].Bytes, std::string(400000, 'd'));
}

// levels/a, levels/b ... in dir, each a copy of the sample room.
void RoomCopies(const TempDir& dir, int count) {
  fs::create_directories(dir.Path() / "levels");
  for (int i = 0; i < count; ++i) {
    fs::copy(kSource / "levels/room", dir.Path() / "levels" / std::string(1, char('a' + i)),
             fs::copy_options::recursive);
  }
}

// The processes that pid has started and that have not been reaped.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::istringstream listed(Slurp("/proc/" + id + "/task/" + id + "/children"));
  std::vector<pid_t> children;
  for (pid_t child = 0; listed >> child;) children.push_back(child);
  return children;
}

// Whether the process has ended: gone, or dead and not yet reaped by whoever took it over.
bool Ended(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");  // "pid (comm) S"
  const size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] == 'Z' ||
         stat[end + 2] == 'X';
}

TEST(LevelTest, WorkersEndWithTheProgramHoweverItEnds) {
  TempDir dir;
  RoomCopies(dir, 3);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    // Forecasts that would take each worker days; env gives the program the signals' own
    // handling, which a test started in the background would otherwise pass on as ignored.
    ChildProcess test({"env", "--default-signal", VANTLE_EXECUTABLE, "--test",
                       (dir.Path() / "levels").string(), "-j", "3", "--passes", "100000000000000"},
                      std::nullopt);
    std::vector<pid_t> workers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((workers = ChildrenOf(test.Id())).size() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(workers.size(), 3u) << strsignal(signal);
    test.Kill(signal);  // to the program alone, not to its workers
    const auto allEnded = [&] {
      for (pid_t worker : workers) {
        if (!Ended(worker)) return false;
      }
      return true;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!allEnded() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(allEnded()) << "workers left running after " << strsignal(signal);
    for (pid_t worker : workers) {
      if (!Ended(worker)) kill(worker, SIGKILL);
    }
  }
}

// A job's time runs from its handing to its child to its answer or its child's end: a job that
// slept before it answered or died took that long at least.
TEST(LevelTest, AJobsTimeRunsUntilItsAnswerOrItsChildsEnd) {
  std::map<size_t, JobResult> results;
  RunInChildren(
      3, 1,
      [](size_t job) -> std::string {
        std::this_thread::sleep_for(std::chrono::milliseconds(job == 2 ? 0 : 300));
        if (job == 1) raise(SIGKILL);
        return "done";
      },
      [&](size_t job, JobResult result) { results[job] = std::move(result); });
  ASSERT_EQ(results.size(), 3u);
  EXPECT_GE(results[0].Seconds, 0.3);
  EXPECT_FALSE(results[1].Finished);
  EXPECT_GE(results[1].Seconds, 0.3) << "the killed job";
  EXPECT_GE(results[2].Seconds, 0.0);
}

TEST(LevelTest, AsManyWorkersAsTheLimitOfOpenFilesAllows) {
  TempDir dir;
  RoomCopies(dir, 26);
  const RunResult result =
      RunVantle("--test levels -j 1024 --passes 50",
                "cd " + ShellQuote(dir.Path().string()) + " && ulimit -n 40 && ");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  std::string lines;
  for (int i = 0; i < 26; ++i) {
    lines += "PASS levels/" + std::string(1, char('a' + i)) + " (50 passes without a fault)\n";
  }
  EXPECT_EQ(result.Out, lines + "26 passed, 0 failed\n");
  // Fewer than the levels, and said.
  const std::string said = "vantle: --test: ";
  ASSERT_EQ(result.Err.rfind(said, 0), 0u) << result.Err;
  const size_t atOnce = std::stoul(result.Err.substr(said.size()));
  EXPECT_GE(atOnce, 1u);
  EXPECT_LT(atOnce, 26u);
  EXPECT_EQ(result.Err.substr(result.Err.find(" levels at once")),
            " levels at once, not 1024: the limit of open files (40) allows no more\n");
}

TEST(LevelTest, JobsShareTheChildrenTheSystemLetsStart) {
  // Room for a few pipes more than this process holds: the children that start take every job.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  size_t open = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) open += entry.exists() ? 1 : 0;
  rlimit fewer = before;
  fewer.rlim_cur = open + 12;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fewer), 0);
  std::map<size_t, JobResult> results;
  std::vector<size_t> said;
  std::string why;
  RunInChildren(
      40, 1024, [](size_t job) { return std::to_string(job * job); },
      [&](size_t job, JobResult result) { results[job] = std::move(result); },
      [&](size_t running, const std::string& reason) {
        said.push_back(running);
        why = reason;
      });
  setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_EQ(results.size(), 40u);
  for (const auto& [job, result] : results) {
    EXPECT_TRUE(result.Finished) << job << ": " << result.WhyNot;
    EXPECT_EQ(result.Bytes, std::to_string(job * job));
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_GE(said[0], 1u);
  EXPECT_LE(said[0], 6u);
  EXPECT_EQ(why, "cannot make a pipe: Too many open files");
}

// A shell prefix that runs a command as a user without the superuser's rights over files
// (nothing when the tests already run as one), or why there is none here.
struct Unprivileged {
  std::string Prefix;
  std::string WhyNot;
};
Unprivileged UnprivilegedUser() {
  if (geteuid() != 0) return {};
  const std::string prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  if (std::system((prefix + "true >/dev/null 2>&1").c_str()) != 0) {
    return {"", "setpriv cannot run a command as nobody here"};
  }
  return {prefix, ""};
}

TEST(LevelTest, EveryOutputIntoADirectoryNotWritableIsRefusedBeforeTheRun) {
  const Unprivileged user = UnprivilegedUser();
  if (!user.WhyNot.empty()) GTEST_SKIP() << user.WhyNot;
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  RoomCopies(dir, 1);
  const fs::path closed = dir.Path() / "closed";
  fs::create_directories(closed);
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // A file the user may not read, in a directory the user may write: a report there might
  // replace anything.
  const fs::path secret = dir.Write("open/secret.xml", "not for the report\n");
  fs::permissions(dir.Path() / "open", fs::perms::all);
  fs::permissions(secret, fs::perms::none);
  const std::string in = "cd " + ShellQuote(dir.Path().string()) + " && " + user.Prefix;
  if (std::system((in + "test -w closed").c_str()) == 0) {
    GTEST_SKIP() << "the user may write into a directory that is not writable";
  }
  // Each with a second output on the standard output, which would show a run that began.
  const std::string run = "--dir levels/a --headless --passes 5 ";
  const struct {
    std::string Arguments;
    int ExitStatus;
    std::string Error;
  } cases[] = {
      {run + "--png closed/p.png --trace -", 1,
       "vantle: closed/p.png: cannot write the picture: Permission denied"},
      {run + "--gif closed/f.gif --trace -", 1,
       "vantle: closed/f.gif: cannot write the film: Permission denied"},
      {run + "--trace closed/t.csv --explain -", 1,
       "vantle: closed/t.csv: cannot write the trace: Permission denied"},
      {run + "--explain closed/e.log --trace -", 1,
       "vantle: closed/e.log: cannot write the decision log: Permission denied"},
      {"--test levels --junit closed/r.xml", 2,
       "vantle: --junit: closed/r.xml: cannot write the report: Permission denied"},
      {"--test levels --junit open/secret.xml", 2,
       "vantle: --junit: open/secret.xml: cannot read the file there to see that it is a report: "
       "Permission denied"},
  };
  for (const auto& c : cases) {
    const RunResult result = RunVantle(c.Arguments, in);
    EXPECT_EQ(result.ExitStatus, c.ExitStatus) << c.Arguments << ": " << result.Err;
    EXPECT_EQ(result.Out, "") << c.Arguments;
    EXPECT_EQ(result.Err, c.Error + "\n") << c.Arguments;
  }
  EXPECT_EQ(Listing(closed), std::vector<std::string>{});
  fs::permissions(secret, fs::perms::owner_read);
  EXPECT_EQ(Slurp(secret), "not for the report\n");
}

// A level in dir/levels/name of the pacing floor, with its definition changed from the usual
// one by each (from, to) of edits.
void OddLevel(const TempDir& dir, const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& edits = {},
              const std::string& map = kPacingFloor) {
  std::string plonket = UsualPlonket(3, 5);
  for (const auto& [from, to] : edits) {
    const size_t at = plonket.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    plonket.replace(at, from.size(), to);
  }
  dir.Write("levels/" + name + "/map.txt", map);
  dir.Write("levels/" + name + "/plonket.xml", plonket);
}

TEST(LevelTest, AnnotationsPointAtTheFileWhateverItsNameHolds) {
  TempDir dir;
  OddLevel(dir, "a: b", {}, "0,0,x\n");
  OddLevel(dir, "c:3: d", {{"frames=\"3\"", "frames=\"7\""}});
  dir.Write("levels/c:3: d/expected.csv", "pass,x\n");
  OddLevel(dir, "e: 2", {{" YValue=\"5\"", ""}});
  OddLevel(dir, "f: g", {{"</nextBlock>", "</nextBlok>"}});
  OddLevel(dir, "h: 1: 2");
  fs::remove(dir.Path() / "levels/h: 1: 2/map.txt");
  fs::create_directory(dir.Path() / "levels/h: 1: 2/map.txt");
  const RunResult result = TestIn(dir.Path(), "--test levels --annotations github");
  EXPECT_EQ(result.ExitStatus, 1);
  for (const char* line : {
           "::error file=levels/a%3A b/map.txt,line=1,col=5::\"x\" is not a whole number%0Ato "
           "see it: vantle --dir 'levels/a: b' --check\n",
           "::warning file=levels/c%3A3%3A d/plonket.xml,line=3,col=14::frames is 7: the cycle",
           "::error file=levels/c%3A3%3A d/expected.csv,line=1,col=6::the header has \"x\" where",
           "::error file=levels/e%3A 2/plonket.xml,line=2,col=3::<properties> has no \"YValue\" "
           "attribute%0A",
           "::error file=levels/f%3A g/plonket.xml,line=8,col=14::Opening and ending tag mismatch",
           "::error file=levels/h%3A 1%3A 2/map.txt::cannot read: it is a directory, not a file%0A",
       }) {
    EXPECT_NE(result.Out.find(line), std::string::npos) << line << "\nin\n" << result.Out;
  }
  // The fault of a golden trace that does not read names its place once.
  EXPECT_NE(result.Err.find("\nvantle: levels/c:3: d/expected.csv:1:6: the header has \"x\""),
            std::string::npos)
      << result.Err;
}

TEST(LevelTest, ANameWithALineBreakKeepsItsLineWhole) {
  TempDir dir;
  OddLevel(dir, "warn\ning", {{"frames=\"3\"", "frames=\"7\""}});
  OddLevel(dir, "fail\ring\t\"q\"", {}, "0,0,x\n");
  OddLevel(dir, "plain");
  const RunResult result = TestIn(dir.Path(), "--test levels --passes 10");
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(
      result.Out,
      "FAIL \"levels/fail\\ring\\t\\\"q\\\"\": reading: levels/fail\\ring\\t\"q\"/map.txt:1:5: "
      "\"x\" is not a whole number\n"
      "PASS levels/plain (10 passes without a fault)\n"
      "WARN \"levels/warn\\ning\": 1 warning\n"
      "2 passed, 1 failed, 1 warned\n");
}

TEST(LevelTest, ALevelLinkedUnderSeveralNamesIsOneLevel) {
  TempDir dir;
  RoomCopies(dir, 1);
  fs::create_directory_symlink("a", dir.Path() / "levels/link");
  fs::create_directory_symlink("a", dir.Path() / "levels/also");
  fs::create_directory_symlink("a", dir.Path() / "levels/0");  // before a in name order
  const std::string a = "PASS levels/a (50 passes without a fault)\n";
  const std::string once = "1 passed, 0 failed\n";
  const struct {
    std::string Directories;
    std::string Out;
  } cases[] = {
      {"levels", a + once},
      {"levels/link levels/a levels/also levels/0", a + once},
      {"levels levels/link", a + once},
      // Reached through links alone: the first name.
      {"levels/link levels/also", "PASS levels/also (50 passes without a fault)\n" + once},
  };
  for (const auto& c : cases) {
    const RunResult result = TestIn(dir.Path(), "--test --passes 50 " + c.Directories);
    EXPECT_EQ(result.ExitStatus, 0) << c.Directories << ": " << result.Err;
    EXPECT_EQ(result.Out, c.Out) << c.Directories;
  }
}

// The elements named name among the children of node, and theirs.
void Collect(const XmlNode& node, const std::string& name, std::vector<XmlNode>& found) {
  for (const XmlNode& child : node.ChildNodes()) {
    if (!child.IsElement()) continue;
    if (child.NodeName() == name) found.push_back(child);
    Collect(child, name, found);
  }
}

TEST(LevelTest, JunitReportReadsBackAsTheNamesAndMessagesWere) {
  TempDir dir;
  // A carriage return, a line break and a tab; an overlong UTF-8 sequence, which no XML
  // document may hold and which the report replaces.
  const std::vector<std::string> names = {"cr\rname", "nl\nname\ttab", "ov\xE0\x80\xAF"};
  for (const std::string& name : names) OddLevel(dir, name, {}, "0,0,x\n");
  const RunResult result = TestIn(dir.Path(), "--test levels --junit report.xml");
  EXPECT_EQ(result.ExitStatus, 1);
  const fs::path report = dir.Path() / "report.xml";
  EXPECT_EQ(XmlSchemaComplaint(kSource / "schema/junit.xsd", report), "");
  XmlDocument document;
  document.Load(report);
  std::vector<XmlNode> failures;
  Collect(document.FirstChild(), "testcase", failures);
  std::set<std::string> classnames;
  for (const XmlNode& testcase : failures) classnames.insert(*testcase.GetNamedItem("classname"));
  const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  EXPECT_EQ(classnames, (std::set<std::string>{"levels/cr\rname", "levels/nl\nname\ttab",
                                               "levels/ov" + replaced}));
  failures.clear();
  Collect(document.FirstChild(), "failure", failures);
  std::set<std::string> messages;
  for (const XmlNode& failure : failures) messages.insert(*failure.GetNamedItem("message"));
  const std::string notNumber = "/map.txt:1:5: \"x\" is not a whole number";
  EXPECT_EQ(messages, (std::set<std::string>{"levels/cr\rname" + notNumber,
                                             "levels/nl\nname\ttab" + notNumber,
                                             "levels/ov" + replaced + notNumber}));
}

TEST(LevelTest, JunitCountsAreTheTestcasesAndFailuresItHolds) {
  TempDir dir;
  BrokenCopy(dir);
  for (const char* strict : {"", " --strict"}) {
    const RunResult result =
        TestIn(dir.Path(), std::string("--test levels --junit report.xml") + strict);
    EXPECT_EQ(result.ExitStatus, 1) << strict;
    XmlDocument document;
    document.Load(dir.Path() / "report.xml");
    std::vector<XmlNode> suites;
    Collect(document.FirstChild(), "testsuite", suites);
    ASSERT_EQ(suites.size(), 1u) << strict;
    std::vector<XmlNode> testcases;
    std::vector<XmlNode> failures;
    Collect(suites[0], "testcase", testcases);
    Collect(suites[0], "failure", failures);
    EXPECT_EQ(suites[0].GetNamedItem("tests"), std::to_string(testcases.size())) << strict;
    EXPECT_EQ(suites[0].GetNamedItem("failures"), std::to_string(failures.size())) << strict;
    EXPECT_EQ(document.FirstChild().GetNamedItem("failures"), std::to_string(failures.size()));
    // The level that warns fails under --strict, in its own testcase.
    std::vector<std::string> warnyFailures;
    for (const XmlNode& testcase : testcases) {
      if (testcase.GetNamedItem("classname") != "levels/warny") continue;
      std::vector<XmlNode> failed;
      Collect(testcase, "failure", failed);
      for (const XmlNode& failure : failed) {
        warnyFailures.push_back(*testcase.GetNamedItem("name") + ": " +
                                *failure.GetNamedItem("message"));
      }
    }
    EXPECT_EQ(warnyFailures, *strict ? std::vector<std::string>{"warnings: 1 warning"}
                                     : std::vector<std::string>{})
        << strict;
  }
}

TEST(LevelTest, ALevelThatStopsBeforeItsGoldenTraceEndsSaysWhy) {
  TempDir dir;
  fs::create_directories(dir.Path() / "levels");
  fs::copy(kSource / "levels/pit", dir.Path() / "levels/pit", fs::copy_options::recursive);
  // The turn at the far wall, at pass 231 of the 2000 of its trace, is now a command that
  // does not exist; the forecast of 10 passes does not reach it.
  std::string plonket = Slurp(dir.Path() / "levels/pit/plonket.xml");
  plonket.replace(plonket.find("<setDirection"), 13, "<setDirektion");
  dir.Write("levels/pit/plonket.xml", plonket);
  const RunResult result = TestIn(dir.Path(), "--test levels --passes 10");
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Out,
            "FAIL levels/pit: expected.csv: the run stopped: pass 231: script entry 2 "
            "\"setDirektion\": no such command: the commands are \"setDirection\" and \"EndIf\" "
            "(enemy at column 9, row 7)\n"
            "0 passed, 1 failed\n");
}

// Row 5 holds walls at columns 1 and 10 over the floor of row 6, as in kPacingFloor.
const char* const kWalledFloor =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "1,0,0,0,0,0,0,0,0,1\n";

TEST(LevelTest, AFaultOfTheRunIsPointedAtTheLineThatCausesIt) {
  // The pacing enemy of UsualPlonket: its properties on line 2, its if on line 5 at column 5.
  const struct {
    std::string Name;
    std::string Map;
    std::vector<std::pair<std::string, std::string>> Edits;
    std::string Annotation;  // the start of the fault's annotation
    std::string Err;         // the start of its line on the standard error
  } cases[] = {
      // The start on the bottom row: the falling rule looks below the map at once.
      {"the start",
       kPacingFloor,
       {{"YValue=\"5\"", "YValue=\"10\""}},
       "::error file=levels/the start/plonket.xml,line=2,col=3::forecast: stops at pass 1: the "
       "falling rule looks at column 3, row 11, below the map (map index 103)",
       "vantle: levels/the start/plonket.xml:2:3: forecast: stops at pass 1:"},
      // A floor with a hole at column 5 over nothing: the enemy falls down and out; the empty
      // cell of row 10 it fell through is the 4th number of map.txt's line 10.
      {"hole",
       std::string(kWalledFloor) + "1,1,1,1,0,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
                                   "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n",
       {},
       "::error file=levels/hole/map.txt,line=10,col=7::forecast: stops at pass 200: the falling "
       "rule looks at column 4, row 11, below the map (map index 104) (enemy at column 4, row 9)",
       "vantle: levels/hole/map.txt:10:7: forecast: stops at pass 200:"},
      // A floor on row 2 without walls: the script looks past the left edge of row 1.
      {"edge",
       "0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1\n",
       {{"YValue=\"5\"", "YValue=\"1\""}},
       "::error file=levels/edge/plonket.xml,line=5,col=5::forecast: stops at pass 529: script "
       "entry 1 \"if\": the script looks at column -1, row 1, to the left of the map (map "
       "index -1)",
       "vantle: levels/edge/plonket.xml:5:5: forecast: stops at pass 529:"},
      // A command without a handler: the if whose commands run it.
      {"typo",
       std::string(kWalledFloor) + "1,1,1,1,1,1,1,1,1,1\n",
       {{"<setDirection", "<setDirektion"}},
       "::error file=levels/typo/plonket.xml,line=5,col=5::forecast: stops at pass 198: script "
       "entry 2 \"setDirektion\": no such command",
       "vantle: levels/typo/plonket.xml:5:5: forecast: stops at pass 198:"},
      // Frames beyond what the sprite sheet's columns can count: the animation, on line 3.
      {"frames",
       std::string(kWalledFloor) + "1,1,1,1,1,1,1,1,1,1\n",
       {{"frames=\"3\" delay=\"5\"", "frames=\"2000\" delay=\"1\""}},
       "::error file=levels/frames/plonket.xml,line=3,col=3::forecast: stops at pass 993: 16-bit "
       "overflow: 993 * 33",
       "vantle: levels/frames/plonket.xml:3:3: forecast: stops at pass 993:"},
  };
  TempDir dir;
  for (const auto& c : cases) OddLevel(dir, c.Name, c.Edits, c.Map);
  const RunResult result = TestIn(dir.Path(), "--test levels --annotations github");
  EXPECT_EQ(result.ExitStatus, 1);
  for (const auto& c : cases) {
    EXPECT_NE(result.Out.find("\n" + c.Annotation), std::string::npos) << c.Name << "\nin\n"
                                                                       << result.Out;
    // Each with the command that shows it, shell-quoted.
    EXPECT_NE(result.Err.find("\n" + c.Err), std::string::npos) << c.Name << "\nin\n" << result.Err;
    const std::string level = "levels/" + c.Name;
    const std::string typed = c.Name.find(' ') == std::string::npos ? level : "'" + level + "'";
    EXPECT_NE(result.Err.find("\n  to see it: vantle --dir " + typed + " --until fault\n"),
              std::string::npos)
        << c.Name;
  }
  // The same place from a forecast of so many passes, which runs each.
  const RunResult bounded =
      TestIn(dir.Path(), "--test levels/frames --passes 5000 --annotations github");
  EXPECT_NE(bounded.Out.find("::error file=levels/frames/plonket.xml,line=3,col=3::"),
            std::string::npos)
      << bounded.Out;
  // The command does what it says.
  const RunResult seen = TestIn(dir.Path(), "--dir levels/hole --until fault");
  EXPECT_EQ(seen.ExitStatus, 0) << seen.Err;
  EXPECT_EQ(seen.Out.rfind("pass 200: the falling rule looks at column 4, row 11", 0), 0u)
      << seen.Out;

  // A golden trace the run cannot finish, and one --update-expected cannot write: the fault of
  // the headless run at the if too.
  OddLevel(dir, "../fine", {}, std::string(kWalledFloor) + "1,1,1,1,1,1,1,1,1,1\n");
  ASSERT_EQ(
      TestIn(dir.Path(), "--dir fine --headless --passes 300 --trace levels/typo/expected.csv")
          .ExitStatus,
      0);
  for (const char* update : {"", " --update-expected"}) {
    const RunResult golden =
        TestIn(dir.Path(), std::string("--test levels/typo --passes 10") + update);
    EXPECT_EQ(golden.ExitStatus, 1) << update;
    EXPECT_NE(golden.Err.find("vantle: levels/typo/plonket.xml:5:5: " +
                              std::string(*update ? "not updated: a run of its 300 passes stops"
                                                  : "the run stopped: pass 198: script entry 2")),
              std::string::npos)
        << update << "\n"
        << golden.Err;
  }
}

TEST(LevelTest, WithoutADirectoryInsideALevelChecksThatLevel) {
  TempDir dir;
  OddLevel(dir, "here");
  const RunResult result = TestIn(dir.Path() / "levels/here", "--test --passes 20");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, "PASS . (20 passes without a fault)\n1 passed, 0 failed\n");
  // Elsewhere, levels/ as before: here there is none.
  const RunResult none = TestIn(dir.Path() / "levels", "--test");
  EXPECT_EQ(none.ExitStatus, 2);
  EXPECT_NE(none.Err.find("vantle: --test: levels: no such directory"), std::string::npos)
      << none.Err;
}

// The levels' names in the lines of a --test run, and their first words (PASS, SKIP ...).
std::map<std::string, std::string> LevelLines(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 5 || line[4] != ' ') continue;
    const std::string rest = line.substr(5);
    lines[rest.substr(0, rest.find_first_of(" :"))] = line.substr(0, 4);
  }
  return lines;
}

TEST(LevelTest, ShardsCheckEveryLevelOnceAndTheirReportsMerge) {
  TempDir dir;
  RoomCopies(dir, 7);
  fs::create_directories(dir.Path() / "out");
  const RunResult whole = TestIn(dir.Path(), "--test levels --passes 10");
  ASSERT_EQ(whole.ExitStatus, 0) << whole.Err;
  const std::map<std::string, std::string> all = LevelLines(whole.Out);
  ASSERT_EQ(all.size(), 7u);
  for (const int n : {1, 3, 8}) {
    std::map<std::string, std::string> together;
    std::set<std::string> suites;
    int64_t tests = 0;
    for (int k = 1; k <= n; ++k) {
      const std::string shard = std::to_string(k) + "/" + std::to_string(n);
      const fs::path report = dir.Path() / "out" / (std::to_string(k) + ".xml");
      const RunResult slice = TestIn(dir.Path(), "--test levels --passes 10 --shard " + shard +
                                                     " --junit " + ShellQuote(report.string()));
      EXPECT_EQ(slice.ExitStatus, 0) << shard << ": " << slice.Err;
      for (const auto& [level, verdict] : LevelLines(slice.Out)) {
        EXPECT_TRUE(together.emplace(level, verdict).second) << level << " twice, in " << shard;
      }
      EXPECT_EQ(XmlSchemaComplaint(kSource / "schema/junit.xsd", report), "") << shard;
      XmlDocument document;
      document.Load(report);
      std::vector<XmlNode> found;
      Collect(document.FirstChild(), "testsuite", found);
      ASSERT_EQ(found.size(), 1u);
      suites.insert(*found[0].GetNamedItem("name"));
      tests += std::stoll(*found[0].GetNamedItem("tests"));
      found.clear();
      Collect(document.FirstChild(), "property", found);
      ASSERT_EQ(found.size(), 1u) << shard;
      EXPECT_EQ(found[0].GetNamedItem("value"), shard);
    }
    EXPECT_EQ(together, all) << n << " slices";
    EXPECT_EQ(suites.size(), static_cast<size_t>(n)) << "each slice's suite has its own name";
    EXPECT_EQ(tests, 21) << n << " slices";
  }
  for (const char* wrong : {"0/2", "3/2", "2", "1/0", "a/b", "1/2/3", "/2", "1/1001"}) {
    const RunResult result = TestIn(dir.Path(), std::string("--test levels --shard ") + wrong);
    EXPECT_EQ(result.ExitStatus, 2) << wrong;
    EXPECT_NE(result.Err.find("--shard needs K/N"), std::string::npos) << wrong << result.Err;
  }
  EXPECT_EQ(TestIn(dir.Path(), "--dir levels/a --check --shard 1/2").ExitStatus, 2);
}

TEST(LevelTest, LevelsThatCannotBeEnteredAreSkippedAndNamed) {
  const Unprivileged user = UnprivilegedUser();
  if (!user.WhyNot.empty()) GTEST_SKIP() << user.WhyNot;
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  RoomCopies(dir, 2);
  // A directory the user may not enter, and one inside it that cannot be seen at all.
  fs::create_directories(dir.Path() / "levels/closed/inner");
  fs::copy(kSource / "levels/room", dir.Path() / "levels/closed/inner/room",
           fs::copy_options::recursive);
  fs::permissions(dir.Path() / "levels/closed", fs::perms::none);
  // Opened again whatever happens, so that the directory can be removed.
  const std::unique_ptr<void, std::function<void(void*)>> reopen(
      &dir, [&dir](void*) { fs::permissions(dir.Path() / "levels/closed", fs::perms::owner_all); });
  // A link to a level found by no other name, and one to a level that is.
  fs::copy(kSource / "levels/room", dir.Path() / "elsewhere", fs::copy_options::recursive);
  fs::create_directory_symlink("../elsewhere", dir.Path() / "levels/link");
  fs::create_directory_symlink("a", dir.Path() / "levels/also");
  fs::create_directories(dir.Path() / "out");
  fs::permissions(dir.Path() / "out", fs::perms::all);
  const std::string in = "cd " + ShellQuote(dir.Path().string()) + " && " + user.Prefix;
  if (std::system((in + "test -x levels/closed").c_str()) == 0) {
    GTEST_SKIP() << "the user may enter a directory that is not open to it";
  }
  const RunResult result =
      RunVantle("--test levels --passes 10 --junit out/r.xml --annotations github", in);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "PASS levels/a (10 passes without a fault)\n"
            "PASS levels/b (10 passes without a fault)\n"
            "::warning::levels/closed: not checked: cannot enter: Permission denied\n"
            "SKIP levels/closed: cannot enter: Permission denied\n"
            "::warning::levels/link: not checked: a link to a directory, not followed\n"
            "SKIP levels/link: a link to a directory, not followed\n"
            "2 passed, 0 failed, 2 skipped\n");
  const fs::path report = dir.Path() / "out/r.xml";
  EXPECT_EQ(XmlSchemaComplaint(kSource / "schema/junit.xsd", report), "");
  XmlDocument document;
  document.Load(report);
  std::vector<XmlNode> found;
  Collect(document.FirstChild(), "testsuite", found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].GetNamedItem("skipped"), "2");
  EXPECT_EQ(found[0].GetNamedItem("tests"), "8");
  found.clear();
  Collect(document.FirstChild(), "skipped", found);
  std::set<std::string> skipped;
  for (const XmlNode& skip : found) skipped.insert(*skip.GetNamedItem("message"));
  EXPECT_EQ(skipped, (std::set<std::string>{"cannot enter: Permission denied",
                                            "a link to a directory, not followed"}));
  // Given by itself, the link is followed; a directory holding nothing it can enter is no
  // error of the command line.
  const RunResult link = RunVantle("--test levels/link --passes 10", in);
  EXPECT_EQ(link.Out, "PASS levels/link (10 passes without a fault)\n1 passed, 0 failed\n");
  const RunResult closed = RunVantle("--test levels/closed", in);
  EXPECT_EQ(closed.ExitStatus, 0) << closed.Err;
  EXPECT_EQ(closed.Out,
            "SKIP levels/closed: cannot enter: Permission denied\n0 passed, 0 failed, 1 skipped\n");
}

// A link to a directory that is no level but holds levels is not followed, as a link to a level
// is not: when it holds a level found by no other name it is a SKIP, named and counted; a link
// back up, one to a directory whose levels are all checked under their own names, and one to a
// directory with no level say nothing. Given by itself, the directory the link leads to is
// looked through.
TEST(LevelTest, LinksToDirectoriesOfLevelsAreSkippedAndNamed) {
  TempDir dir;
  RoomCopies(dir, 2);
  fs::create_directories(dir.Path() / "elsewhere/pack");
  for (const char* level : {"x", "y"}) {
    fs::copy(kSource / "levels/room", dir.Path() / "elsewhere/pack" / level,
             fs::copy_options::recursive);
  }
  fs::create_directories(dir.Path() / "elsewhere/art");
  fs::create_directories(dir.Path() / "levels/more/c");
  fs::copy(kSource / "levels/room", dir.Path() / "levels/more/c",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory_symlink("../elsewhere/pack", dir.Path() / "levels/pack");
  fs::create_directory_symlink("..", dir.Path() / "levels/more/up");
  fs::create_directory_symlink("more", dir.Path() / "levels/again");
  fs::create_directory_symlink("../elsewhere/art", dir.Path() / "levels/art");
  const RunResult result = TestIn(dir.Path(), "--test levels --passes 10 --junit report.xml");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "PASS levels/a (10 passes without a fault)\n"
            "PASS levels/b (10 passes without a fault)\n"
            "PASS levels/more/c (10 passes without a fault)\n"
            "SKIP levels/pack: a link to a directory of levels, not followed\n"
            "3 passed, 0 failed, 1 skipped\n");
  XmlDocument document;
  document.Load(dir.Path() / "report.xml");
  std::vector<XmlNode> found;
  Collect(document.FirstChild(), "skipped", found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].GetNamedItem("message"), "a link to a directory of levels, not followed");
  // A directory whose only entry is the link holds levels, through it: no error of the command
  // line, a SKIP. Given by itself, the link is followed.
  fs::create_directories(dir.Path() / "linked");
  fs::create_directory_symlink("../elsewhere/pack", dir.Path() / "linked/pack");
  EXPECT_EQ(TestIn(dir.Path(), "--test linked --passes 10").Out,
            "SKIP linked/pack: a link to a directory of levels, not followed\n"
            "0 passed, 0 failed, 1 skipped\n");
  EXPECT_EQ(TestIn(dir.Path(), "--test levels/pack --passes 10").Out,
            "PASS levels/pack/x (10 passes without a fault)\n"
            "PASS levels/pack/y (10 passes without a fault)\n"
            "2 passed, 0 failed\n");
}

// A level whose worker is killed while it checks fails, and its JUnit testcase takes the time
// the check ran until then, not none: at least the time the test waited before the kill.
TEST(LevelTest, AKilledChecksJunitTimeIsTheTimeItRan) {
  TempDir dir;
  RoomCopies(dir, 1);
  const fs::path report = dir.Path() / "report.xml";
  ChildProcess test({VANTLE_EXECUTABLE, "--test", (dir.Path() / "levels").string(), "-j", "1",
                     "--passes", "100000000000000", "--junit", report.string()},
                    std::nullopt);
  std::vector<pid_t> workers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((workers = ChildrenOf(test.Id())).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(workers.size(), 1u);
  constexpr double kRan = 0.7;
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(kill(workers[0], SIGKILL), 0);
  EXPECT_EQ(test.WaitForExit(std::chrono::seconds(60)), 1);
  XmlDocument document;
  document.Load(report);
  std::vector<XmlNode> testcases;
  Collect(document.FirstChild(), "testcase", testcases);
  ASSERT_EQ(testcases.size(), 1u);
  EXPECT_EQ(testcases[0].GetNamedItem("name"), "check");
  EXPECT_GE(std::stod(*testcases[0].GetNamedItem("time")), kRan);
  std::vector<XmlNode> failures;
  Collect(testcases[0], "failure", failures);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].GetNamedItem("message")->find("killed by signal 9"), std::string::npos);
}

TEST(LevelTest, JunitTimesAreTheChecksOwn) {
  TempDir dir;
  RoomCopies(dir, 2);
  const RunResult result =
      TestIn(dir.Path(), "--test levels --passes 3000000 -j 2 --junit report.xml");
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  XmlDocument document;
  document.Load(dir.Path() / "report.xml");
  std::vector<XmlNode> suites;
  Collect(document.FirstChild(), "testsuite", suites);
  ASSERT_EQ(suites.size(), 1u);
  const double whole = std::stod(*suites[0].GetNamedItem("time"));
  std::vector<XmlNode> testcases;
  Collect(suites[0], "testcase", testcases);
  std::map<std::string, double> levels;
  for (const XmlNode& testcase : testcases) {
    const double seconds = std::stod(*testcase.GetNamedItem("time"));
    // Three million passes take a while, however fast the machine.
    if (testcase.GetNamedItem("name") == "forecast") {
      EXPECT_GT(seconds, 0.0);
    }
    levels[*testcase.GetNamedItem("classname")] += seconds;
  }
  ASSERT_EQ(levels.size(), 2u);
  for (const auto& [level, seconds] : levels) EXPECT_LE(seconds, whole) << level;
}

}  // namespace
