#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "tests/TestFiles.h"

namespace {

TEST(CommandLine, ReadsEveryOption) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--dir", "levels/room", "--passes", "250", "--headless", "--trace", "-",
                        "--png", "out.png", "--scale", "3"});
  ASSERT_EQ(parsed.Error, "");
  const Options& o = parsed.Chosen;
  EXPECT_EQ(o.What, Options::Action::Run);
  EXPECT_EQ(o.Dir, std::filesystem::path("levels/room"));
  EXPECT_EQ(o.Passes, 250);
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Trace, "-");
  EXPECT_EQ(o.Png, std::filesystem::path("out.png"));
  EXPECT_EQ(o.Scale, 3);
  EXPECT_FALSE(o.Interactive());
  EXPECT_EQ(ParseCommandLine({"--ghosts", "10"}).Chosen.Ghosts, 10);
  EXPECT_TRUE(ParseCommandLine({}).Chosen.Interactive());
  EXPECT_EQ(ParseCommandLine({"--lsp"}).Chosen.What, Options::Action::Lsp);
  for (const char* action : {"--check", "--dump"}) {
    const ParsedCommandLine forecast = ParseCommandLine({action, "--passes", "1000000"});
    EXPECT_EQ(forecast.Error, "") << action;
    EXPECT_EQ(forecast.Chosen.Passes, 1000000) << action;
  }
}

TEST(CommandLine, RejectsBadCommandLines) {
  const struct {
    std::vector<std::string> Arguments;
    std::string Error;
  } cases[] = {
      {{"--fast"}, "unknown option --fast"},
      {{"--passes"}, "--passes needs a whole number of 1 or more"},
      {{"--passes", "0"}, "--passes needs a whole number of 1 or more"},
      {{"--passes", "-5"}, "--passes needs a whole number of 1 or more"},
      {{"--passes", "12x"}, "--passes needs a whole number of 1 or more"},
      {{"--passes", "99999999999999999999"}, "--passes needs a whole number of 1 or more"},
      {{"--headless"}, "--headless needs --passes or --expect"},
      {{"--panel", "--headless", "--passes", "3"}, "--panel needs the window: drop --headless"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "9"}, "--scale needs a whole number from 1 to 8"},
      {{"--ghosts", "0"}, "--ghosts needs a whole number from 1 to 100000"},
      {{"--ghosts", "100001"}, "--ghosts needs a whole number from 1 to 100000"},
      {{"--ghosts", "3.5"}, "--ghosts needs a whole number from 1 to 100000"},
      {{"--ghosts", "33", "--headless", "--passes", "3"},
       "--ghosts needs the window: drop --headless"},
      {{"--dir"}, "--dir needs a directory"},
      {{"--trace"}, "--trace needs a file name, or - for stdout"},
      {{"--png", ""}, "--png needs a file name, or - for stdout"},
      {{"--dump", "--check"}, "--dump, --check and --test cannot be combined"},
      {{"--check", "--passes", "3", "--trace", "-"},
       "--dump, --check and --version do not run the game; drop the run options"},
      {{"--version", "--passes", "3"}, "--version stands alone"},
      {{"--lsp", "--dir", "levels/room"},
       "--lsp stands alone: the editor says which files to look at"},
      {{"--lsp", "--strict"}, "--lsp stands alone: the editor says which files to look at"},
      {{"--check", "--lsp"}, "--lsp stands alone"},
      {{"--trace", "-", "--explain", "-"},
       "--trace and --explain cannot both write to standard output"},
      {{"--explain", "-", "--png", "-"},
       "--explain and --png cannot both write to standard output"},
      {{"--gif", "-", "--trace", "-"}, "--trace and --gif cannot both write to standard output"},
      {{"--png", "-", "--gif", "-"}, "--png and --gif cannot both write to standard output"},
      // A misspelt option names the one it most likely meant.
      {{"--Passes", "3"}, "unknown option --Passes: did you mean --passes?"},
      {{"--pases=3"}, "unknown option --pases=3: did you mean --passes?"},
      {{"-passes", "3"}, "unknown option -passes: did you mean --passes?"},
      {{"--passes", "3", "--hedless"}, "unknown option --hedless: did you mean --headless?"},
      {{"--sacle", "2"}, "unknown option --sacle: did you mean --scale?"},
      {{"--speed", "2"}, "unknown option --speed"},
      {{"-x"}, "unknown option -x"},
      {{"--ex", "t.csv"}, "--ex is short for more than one option: --explain, --expect"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"nothing-here"}, "unexpected argument nothing-here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.Arguments).Error, c.Error) << testing::PrintToString(c.Arguments);
  }
}

// A level directory given without --dir was meant for it; the suggestion can be typed again.
TEST(CommandLine, ABareDirectoryIsMeantForDir) {
  TempDir dir;
  const std::filesystem::path level = dir.Path() / "room";
  const std::filesystem::path odd = dir.Path() / "it's a room";
  std::filesystem::create_directory(level);
  std::filesystem::create_directory(odd);
  EXPECT_EQ(
      ParseCommandLine({level.string()}).Error,
      "unexpected argument " + level.string() + ": did you mean --dir " + level.string() + "?");
  EXPECT_EQ(ParseCommandLine({"--headless", "--passes", "3", odd.string()}).Error,
            "unexpected argument " + odd.string() + ": did you mean --dir '" + dir.Path().string() +
                "/it'\\''s a room'?");
  const std::string file = dir.Write("map.txt", "").string();
  EXPECT_EQ(ParseCommandLine({file}).Error, "unexpected argument " + file);
}

// A --dir that is no directory says so, for a check and for a run, before any file is read.
TEST(CommandLine, ADirThatIsNoDirectorySaysSo) {
  TempDir dir;
  const std::string missing = (dir.Path() / "levels" / "rom").string();
  const std::string file = dir.Write("map.txt", "").string();
  for (const char* action : {"--check", "--headless --passes 3"}) {
    SCOPED_TRACE(action);
    RunResult run = RunVantle("--dir " + ShellQuote(missing) + " " + action);
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err, "vantle: " + missing + ": the level directory does not exist\n");
    run = RunVantle("--dir " + ShellQuote(file) + " " + action);
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err, "vantle: " + file +
                           ": not a directory: --dir needs the directory that holds map.txt and "
                           "plonket.xml\n");
  }
}

TEST(CommandLine, TheProgramExitsWithStatus2AndAUsageMessage) {
  const RunResult result = RunVantle("--passes nine");
  EXPECT_EQ(result.ExitStatus, 2);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(
      result.Err.rfind("vantle: --passes needs a whole number of 1 or more\nusage: vantle", 0), 0u)
      << result.Err;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "--version"}) {
    const RunResult result = RunVantle(option);
    EXPECT_EQ(result.ExitStatus, 0) << option;
    EXPECT_EQ(result.Err, "") << option;
    EXPECT_NE(result.Out.find("vantle"), std::string::npos) << option;
  }
}

// The man page is the terminal's manual: it names every option --help lists.
TEST(CommandLine, TheManPageNamesEveryOption) {
  const std::string page = Slurp(std::filesystem::path(VANTLE_SOURCE_DIR) / "docs" / "vantle.1");
  ASSERT_FALSE(page.empty()) << "docs/vantle.1 is missing";
  std::istringstream help(Help());
  int options = 0;
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    std::string name = line.substr(2, line.find(' ', 2) - 2);
    ++options;
    std::string troff;  // a dash in a man page is written \-
    for (char c : name) troff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(troff), std::string::npos) << name << " is not in docs/vantle.1";
  }
  EXPECT_GT(options, 20) << "no options found in --help";
  EXPECT_NE(Help().find("man vantle"), std::string::npos) << "--help names the manual";
}

}  // namespace
