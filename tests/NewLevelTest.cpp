// A first level from nothing: --new writes a level that runs at once and paces, never replaces
// a file that is there, and a window on a directory without a level says how to make one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/cli/NewLevel.h"
#include "tests/TestFiles.h"

namespace {

// The new level reads without a warning, and its enemy paces for ever: it turns at a wall, and
// its whole future is a round that never stops.
TEST(NewLevel, MakesALevelWhoseEnemyPacesForEver) {
  TempDir dir;
  const std::string level = (dir.Path() / "my level").string();
  const RunResult made = RunVantle("--new " + ShellQuote(level));
  ASSERT_EQ(made.ExitStatus, 0) << made.Err;
  EXPECT_EQ(made.Err, "");
  EXPECT_EQ(made.Out, "made " + level + "/map.txt\nmade " + level +
                          "/plonket.xml\nopen the level with: vantle --dir '" + level +
                          "' --edit\n");
  const RunResult check = RunVantle("--dir " + ShellQuote(level) + " --check --strict");
  EXPECT_EQ(check.ExitStatus, 0) << check.Err;
  EXPECT_EQ(check.Err, "") << "a level to start from gives no warning";
  EXPECT_NE(check.Out.find("never stops"), std::string::npos) << check.Out;
  const RunResult turn = RunVantle("--dir " + ShellQuote(level) + " --until turn");
  EXPECT_EQ(turn.ExitStatus, 0) << "the enemy turns at a wall: " << turn.Out;
  // Its definition teaches by example: every section and the old Direction convention.
  const std::string definition = Slurp(std::filesystem::path(level) / "plonket.xml");
  for (const char* taught : {"properties:", "animation:", "nextBlock:", "towards the RIGHT",
                             "row the rules count the enemy in"}) {
    EXPECT_NE(definition.find(taught), std::string::npos) << taught;
  }
}

// What is there stays byte for byte: a level file, a link (even one to nowhere), a file where
// the directory should be.
TEST(NewLevel, NeverReplacesAFile) {
  const struct {
    const char* What;
    bool Map, Definition;  // which level files are there before
    int Status;
    const char* Said;  // in the output (status 0) or on standard error
  } cases[] = {
      {"both files", true, true, 2, "already holds a level"},
      {"the map", true, false, 0, "kept "},
      {"the definition", false, true, 0, "kept "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    if (c.Map) dir.Write("map.txt", "1,2,3\n");
    if (c.Definition) dir.Write("plonket.xml", "<mine/>");
    const RunResult made = RunVantle("--new " + ShellQuote(dir.Path().string()));
    EXPECT_EQ(made.ExitStatus, c.Status) << made.Err;
    EXPECT_NE((c.Status == 0 ? made.Out : made.Err).find(c.Said), std::string::npos)
        << made.Out << made.Err;
    if (c.Map) {
      EXPECT_EQ(Slurp(dir.Path() / "map.txt"), "1,2,3\n");
    }
    if (c.Definition) {
      EXPECT_EQ(Slurp(dir.Path() / "plonket.xml"), "<mine/>");
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "map.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "plonket.xml"));
    EXPECT_TRUE(NewFilesBeside(dir.Path() / "map.txt").empty());
    EXPECT_TRUE(NewFilesBeside(dir.Path() / "plonket.xml").empty());
  }
  TempDir dir;
  std::filesystem::create_symlink(dir.Path() / "elsewhere.txt", dir.Path() / "map.txt");
  EXPECT_EQ(RunVantle("--new " + ShellQuote(dir.Path().string())).ExitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "elsewhere.txt"))
      << "a link named map.txt is kept, not written through";
  const std::string file = dir.Write("a file", "mine").string();
  EXPECT_EQ(RunVantle("--new " + ShellQuote(file)).ExitStatus, 2);
  EXPECT_EQ(Slurp(file), "mine");
}

// --new with the options of a run opens the level it made.
TEST(NewLevel, WithRunOptionsRunsTheLevelItMade) {
  TempDir dir;
  const RunResult run = RunVantle("--new " + ShellQuote((dir.Path() / "l").string()) +
                                  " --headless --passes 2 --trace -");
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_NE(run.Out.find("pass,cell_x,cell_y"), std::string::npos) << run.Out;
  EXPECT_EQ(RunVantle("--new x --dir y").ExitStatus, 2);
  EXPECT_EQ(RunVantle("--new x --check").ExitStatus, 2);
}

TEST(NewLevel, ADirectoryWithoutALevelIsToldHowToMakeOne) {
  TempDir dir;
  const std::string label = dir.Path().string();
  EXPECT_EQ(MissingLevelHint(dir.Path()),
            label + " holds no level yet: vantle --new " + label + " makes one to start from");
  dir.Write("map.txt", "0\n");
  EXPECT_EQ(MissingLevelHint(dir.Path()), label +
                                              " has a map.txt but no plonket.xml: vantle --new " +
                                              label + " adds a plonket.xml to start from");
  dir.Write("plonket.xml", "<p/>");
  EXPECT_EQ(MissingLevelHint(dir.Path()), std::nullopt);
}

}  // namespace
