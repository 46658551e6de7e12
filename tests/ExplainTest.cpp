// The decision log, read as the designer reads it: every line of a short real run.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/TestFiles.h"

namespace {

// Runs the level headless for the given passes and returns the log written to a file.
std::string Explain(const TempDir& dir, int passes, RunResult* result = nullptr) {
  const std::filesystem::path log = dir.Path() / "why.log";
  const RunResult run = RunVantle("--dir " + ShellQuote(dir.Path()) + " --headless --passes " +
                                  std::to_string(passes) + " --explain " + ShellQuote(log));
  if (result) *result = run;
  return Slurp(log);
}

TEST(Explain, TellsWhyTheEnemyTurnsInFrontOfABlock) {
  TempDir dir;
  dir.Write("map.txt", kFloorWithBlock);
  dir.Write("plonket.xml", UsualPlonket(3, 2));
  EXPECT_EQ(Explain(dir, 34),
            "pass 33: enters column 4, row 2\n"
            "pass 33: if 1 looks at the cell ahead, cell 15 (column 5, row 2): holds 1, "
            "NotEqual 0: true\n"
            "pass 33: setDirection \"Reverse\" (entry 2): now walking left\n"
            "pass 33: EndIf (entry 3)\n"
            "pass 34: enters column 3, row 2\n"
            "pass 34: if 1 looks at the cell ahead, cell 12 (column 2, row 2): holds 0, "
            "NotEqual 0: false\n");
}

TEST(Explain, TellsTheFallOnceAndTheLandingOnce) {
  // Nothing under column 3 of rows 3 and 4; a block in row 5 below it.
  TempDir dir;
  dir.Write("map.txt",
            "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
            "0,0,0,0,0,0,0,0,0,0\n0,0,1,0,0,0,0,0,0,0\n");
  dir.Write("plonket.xml",
            R"(<e><properties Gravity="1" XValue="3" YValue="2" Direction="None"/></e>)");
  EXPECT_EQ(Explain(dir, 100),
            "pass 1: starts to fall (cell 23 below is empty)\n"
            "pass 34: enters column 3, row 3\n"
            "pass 66: lands (cell 43 two below holds 1)\n");
}

TEST(Explain, TellsHowEveryIfOfTheScriptDecides) {
  // The first if looks ahead and matches; the second reads nothing but runs all the same,
  // because the run's flag is already set; its command is no reversal.
  TempDir dir;
  dir.Write("map.txt", kFloorWithBlock);
  dir.Write("plonket.xml", R"(<e><properties Gravity="1" XValue="3" YValue="2" Direction="Left"/>
    <nextBlock>
      <if Item="nextBlock" Operand="NotEqual" Value="0"><setDirection XValue="Reverse" YValue=""/></if>
      <if Item="same" Operand="Equal" Value="1"><setDirection XValue="reverse" YValue=""/></if>
    </nextBlock></e>)");
  const std::string log = Explain(dir, 33);
  EXPECT_EQ(log,
            "pass 33: enters column 4, row 2\n"
            "pass 33: if 1 looks at the cell ahead, cell 15 (column 5, row 2): holds 1, "
            "NotEqual 0: true\n"
            "pass 33: setDirection \"Reverse\" (entry 2): now walking left\n"
            "pass 33: EndIf (entry 3)\n"
            "pass 33: if 4 looks again at cell 15 (column 5, row 2): its Operand is not "
            "\"NotEqual\", so it reads nothing: false, but an earlier if of this run matched: "
            "true\n"
            "pass 33: setDirection \"reverse\" (entry 5): does nothing, still walking left\n"
            "pass 33: EndIf (entry 6)\n");
}

TEST(Explain, EndsWithTheFaultThatStopsTheRun) {
  // Nothing below: the enemy falls out of the bottom of the grid at pass 35.
  TempDir dir;
  dir.Write("map.txt", "");
  dir.Write("plonket.xml",
            R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)");
  RunResult run;
  const std::string log = Explain(dir, 1000, &run);
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(log,
            "pass 1: starts to fall (cell 81 below is empty)\n"
            "pass 34: enters column 1, row 9\n"
            "pass 35: the falling rule looks at column 1, row 11, below the map (map index 101) "
            "(enemy at column 1, row 9)\n");
}

TEST(Explain, AFileThatCannotBeWrittenIsAFaultBeforeAnyPass) {
  TempDir dir;
  dir.Write("map.txt", "");
  dir.Write("plonket.xml", UsualPlonket());
  const RunResult run =
      RunVantle("--dir " + ShellQuote(dir.Path()) + " --headless --passes 5 --trace - " +
                "--explain " + ShellQuote(dir.Path() / "no" / "such" / "dir.log"));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "vantle: " + (dir.Path() / "no" / "such" / "dir.log").string() +
                         ": cannot write the decision log: No such file or directory\n");
}

}  // namespace
