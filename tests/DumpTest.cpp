#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/Dump.h"
#include "tests/TestFiles.h"

namespace {

using nlohmann::json;

// Row 3 is a floor; the cells at column 5, row 2 and column 10, row 4 hold blocks.
const char* const kMap =
    "0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,1,0,0,0,0,0\n"
    "1,1,1,1,1,1,1,1,1,1\n"
    "0 0 0 0 0 0 0 0 0 7\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n";

// kMap as the dump lists it: index 0 first, then the hundred cells.
json MapCells() {
  json cells = json::array();
  cells.push_back(0);
  for (int i = 1; i <= 100; ++i) {
    const int row = (i - 1) / 10 + 1;
    const int column = (i - 1) % 10 + 1;
    cells.push_back(row == 3 || (row == 2 && column == 5) ? 1 : row == 4 && column == 10 ? 7 : 0);
  }
  return cells;
}

const std::string kUsual = UsualPlonket();

class DumpTest : public ::testing::Test {
 protected:
  // Runs the program with the action on kMap and the definition file; without one when
  // plonket is null.
  RunResult Run(const std::string& action, const char* plonket) {
    dir_.Write("map.txt", kMap);
    if (plonket) {
      dir_.Write("plonket.xml", plonket);
    } else {
      std::filesystem::remove(File());
    }
    return RunVantle("--dir " + ShellQuote(dir_.Path().string()) + " " + action);
  }

  std::string File() const { return (dir_.Path() / "plonket.xml").string(); }

  TempDir dir_;
};

TEST_F(DumpTest, PrintsWhatTheStartUpReadingProduced) {
  const struct {
    const char* Name;
    const char* Plonket;
    const char* Expected;  // the dump without its map
  } cases[] = {
      {"the usual enemy", kUsual.c_str(),
       R"({"gravity":true,"start_cell":[3,2],"start_direction":[1,0],"cell":[3,2],
           "direction":[1,0],"offset":[0,0],"frame_count":3,"frame_delay":5,"current_frame":0,
           "frame_tick":0,"script":[{"name":"","params":null},
           {"name":"if","params":["nextBlock","NotEqual",0]},
           {"name":"setDirection","params":["Reverse","0"]},{"name":"EndIf","params":null}]})"},
      {"no list at all",
       R"(<enemy><properties Gravity="0" XValue="-4" YValue="70000" Direction="Right"/></enemy>)",
       R"({"gravity":false,"start_cell":[-4,70000],"start_direction":[-1,0],
           "cell":[-4,70000],"direction":[-1,0],"offset":[0,0],"frame_count":0,
           "frame_delay":0,"current_frame":0,"frame_tick":0,"script":[]})"},
      {"every kind of entry",
       R"(<?xml version="1.0"?>
<plonket>
  <nextBlock>
    go <!-- a note -->
    <if Item="Gr&#246;&#223;e" Operand="&lt;&quot;" Value="-3.5"><wait/><?turn?></if>
    <setDirection/>
  </nextBlock>
</plonket>)",
       R"({"gravity":false,"start_cell":[0,0],"start_direction":[0,0],"cell":[0,0],
           "direction":[0,0],"offset":[0,0],"frame_count":0,"frame_delay":0,
           "current_frame":0,"frame_tick":0,"script":[{"name":"","params":null},
           {"name":"#text","params":null},{"name":"if","params":["Gr\u00f6\u00dfe","<\"",-4]},
           {"name":"wait","params":null},{"name":"turn","params":null},
           {"name":"EndIf","params":null},{"name":"setDirection","params":null}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult run = Run("--dump", c.Plonket);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Err, "");
    // One JSON object on one line.
    ASSERT_FALSE(run.Out.empty());
    EXPECT_EQ(run.Out.back(), '\n');
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
    json expected = json::parse(c.Expected);
    expected["map"] = MapCells();
    json dumped = json::parse(run.Out);
    ASSERT_TRUE(dumped["warnings"].is_array()) << c.Name;
    dumped.erase("warnings");  // the warnings have tests of their own
    ASSERT_TRUE(dumped["forecast"].is_object()) << c.Name;
    dumped.erase("forecast");  // and so has the forecast
    EXPECT_EQ(dumped, expected) << c.Name;
  }
}

TEST_F(DumpTest, AnEmptyParameterIsNull) {
  // No file fills a value with nothing, so the dump is given such an entry directly.
  Level level;
  TileMap& map = level.Map;
  map.Set(100, -1);
  clsEnemy& enemy = level.Enemy;
  enemy.Offset = {5, -6};
  level.Warnings.push_back(Warning{"x.xml", 3, 4, "careful"});
  enemy.Script.resize(2);
  enemy.Script[1].Name = "odd";
  enemy.Script[1].Params.emplace(3);
  (*enemy.Script[1].Params)[1] = std::string("a");
  (*enemy.Script[1].Params)[3] = 5;

  json expected = json::parse(
      R"({"gravity":false,"start_cell":[0,0],"start_direction":[0,0],"cell":[0,0],
          "direction":[0,0],"offset":[5,-6],"frame_count":0,"frame_delay":0,
          "current_frame":0,"frame_tick":0,"script":[{"name":"","params":null},
          {"name":"odd","params":["a",null,5]}],
          "warnings":[{"file":"x.xml","line":3,"column":4,"message":"careful"}]})");
  expected["map"] = json::array();
  for (int i = 0; i <= 100; ++i) expected["map"].push_back(i == 100 ? -1 : 0);
  EXPECT_EQ(json::parse(DumpJson(level)), expected);
}

// Then the whole future, here a walk out of sight over the left edge into the map's end.
TEST_F(DumpTest, CheckSaysOk) {
  const RunResult run = Run("--check", kUsual.c_str());
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out,
            "ok\nforecast: stops at pass 463: script entry 1 \"if\": the script looks at column "
            "-11, row 2, to the left of the map (map index -1) (enemy at column -10, row 2)\n");
  EXPECT_EQ(run.Err,
            "vantle: warning: pass 167: the enemy walked out of sight at column -1, row 2\n");
}

TEST_F(DumpTest, AFaultIsReportedOnStandardErrorOnly) {
  const struct {
    const char* Plonket;  // nullptr: no definition file at all
    std::string Report;   // what standard error must begin with, after "vantle: " and the file
    bool Whole;           // the report is the whole of standard error
  } cases[] = {
      {"<plonket>\n  <animation frames=\"3\" delay=\"5\"/>\n  <!-- the start -->\n"
       "  <properties Gravity=\"True\" YValue=\"2\" Direction=\"Left\"/>\n</plonket>\n",
       ":4:3: <properties> has no \"XValue\" attribute\n", true},
      {"<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n"
       "  <animation frames=\"3\" delay=\"5\"/>\n  <nextBlock>\n    <wait/>\n"
       "    <!-- turn at walls -->\n"
       "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"abc\"/>\n  </nextBlock>\n"
       "</plonket>\n",
       ":7:5: \"Value\" of <if> is \"abc\", not a number\n", true},
      {"<plonket>\n  <properties Gravity=\"True\"\n</plonket>\n", ":", false},
      {nullptr, "", false},
  };
  for (const char* action : {"--check", "--dump"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(action) + "\n" + (c.Plonket ? c.Plonket : "(no file)"));
      const RunResult run = Run(action, c.Plonket);
      EXPECT_EQ(run.ExitStatus, 1);
      EXPECT_EQ(run.Out, "");
      const std::string report = "vantle: " + File() + c.Report;
      if (c.Whole) {
        EXPECT_EQ(run.Err, report);
      } else {
        EXPECT_EQ(run.Err.substr(0, report.size()), report) << run.Err;
      }
    }
  }
}

}  // namespace
