#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTLE_SOURCE_DIR;

// What a shell command printed on both its streams, and whether it succeeded.
struct Said {
  bool Ok = false;
  std::string Text;
};

Said Shell(const std::string& command) {
  TempDir out;
  const fs::path file = out.Path() / "said";
  const int status = std::system((command + " >" + ShellQuote(file.string()) + " 2>&1").c_str());
  return Said{status == 0, Slurp(file)};
}

Said XmlLint(const fs::path& schema, const fs::path& file) {
  return Shell("xmllint --noout --schema " + ShellQuote(schema.string()) + " " +
               ShellQuote(file.string()));
}

// The line numbers that "FILE:LINE:" messages about file give, in order.
std::vector<int> LinesNamed(const std::string& text, const fs::path& file) {
  std::vector<int> lines;
  const std::string prefix = file.string() + ":";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    lines.push_back(std::atoi(text.c_str() + at + prefix.size()));
  }
  return lines;
}

TEST(PlonketSchema, SampleLevelsValidate) {
  for (const char* level : {"pit", "room", "still"}) {
    const Said said =
        XmlLint(kSource / "schema/plonket.xsd", kSource / "levels" / level / "plonket.xml");
    EXPECT_TRUE(said.Ok) << level << ": " << said.Text;
  }
  TempDir dir;
  const fs::path usual = dir.Write("plonket.xml", UsualPlonket());
  EXPECT_TRUE(XmlLint(kSource / "schema/plonket.xsd", usual).Ok);
}

// Each likely mistake that the program warns of fails the schema on the line of the warning.
TEST(PlonketSchema, EachKnownMistakeFailsWhereTheWarningSpeaks) {
  const struct {
    const char* Was;
    const char* Becomes;
    const char* Warning;
  } mistakes[] = {
      {"  <nextBlock>", "  <Properties/>\n  <nextBlock>", "<Properties> is not a section name"},
      {"Direction=\"Left\"", "Direction=\"left\"", "is neither \"Left\" nor \"Right\""},
      {"YValue=\"2\"", "YValue=\"10\"", "is on the bottom row"},
      {"YValue=\"2\"", "YValue=\"9\"", "is on row 9"},
      {"XValue=\"3\"", "XValue=\"11\"", "is outside columns 1-10"},
      {"frames=\"3\"", "frames=\"7\"", "frames is 7"},
      {"<if Item", "<If Item", "<If> is not an if"},
      {"Item=\"nextBlock\"", "Item=\"NextBlock\"", "does not look at the cell ahead"},
      {"Operand=\"NotEqual\"", "Operand=\"Equal\"", "never matches"},
      {"XValue=\"Reverse\"", "XValue=\"reverse\"", "does nothing"},
      {"<setDirection", "<setdirection", "gets no attributes"},
      {"<setDirection XValue=\"Reverse\" YValue=\"0\"/>", "<EndFi/>", "<EndFi> is not a command"},
  };
  for (const auto& mistake : mistakes) {
    std::string plonket = UsualPlonket();
    const size_t at = plonket.find(mistake.Was);
    ASSERT_NE(at, std::string::npos) << mistake.Was;
    plonket.replace(at, std::string(mistake.Was).size(), mistake.Becomes);
    if (std::string(mistake.Was) == "<if Item") plonket.replace(plonket.find("</if>"), 5, "</If>");
    TempDir dir;
    dir.Write("map.txt", kPacingFloor);
    const fs::path file = dir.Write("plonket.xml", plonket);

    const RunResult check = RunVantle("--check --dir " + ShellQuote(dir.Path().string()));
    const size_t warning = check.Err.find(mistake.Warning);
    ASSERT_NE(warning, std::string::npos) << mistake.Becomes << "\n" << check.Err;
    const Said schema = XmlLint(kSource / "schema/plonket.xsd", file);
    EXPECT_FALSE(schema.Ok) << mistake.Becomes;
    // The line of that warning: its own line of the standard error.
    const size_t line = check.Err.rfind('\n', warning) + 1;
    const std::vector<int> warned = LinesNamed(check.Err.substr(line), file);
    const std::vector<int> refused = LinesNamed(schema.Text, file);
    ASSERT_FALSE(warned.empty()) << check.Err;
    ASSERT_FALSE(refused.empty()) << schema.Text;
    EXPECT_EQ(refused.front(), warned.front()) << mistake.Becomes << "\n"
                                               << schema.Text << check.Err;
  }
}

}  // namespace

namespace {

// Debian's validator, under Debian's own Python (the one python3-jsonschema is installed for).
Said ValidateJson(const std::vector<fs::path>& files) {
  std::string command = "/usr/bin/python3 " +
                        ShellQuote((kSource / "tests/ValidateJson.py").string()) + " " +
                        ShellQuote((kSource / "schema/dump.schema.json").string());
  for (const fs::path& file : files) command += " " + ShellQuote(file.string());
  return Shell(command);
}

TEST(DumpSchema, EveryDumpValidates) {
  TempDir dir;
  // Levels with warnings of each file, a forecast that faults and one that leaves the map.
  std::string odd = UsualPlonket(3, 10);
  odd.replace(odd.find("frames=\"3\""), 10, "frames=\"7\"");
  odd.replace(odd.find("<if Item"), 8, "<If Item");
  odd.replace(odd.find("</if>"), 5, "</If>");
  dir.Write("odd/plonket.xml", odd);
  dir.Write("odd/map.txt", std::string(kPacingFloor) + "\n\n");
  dir.Write("away/plonket.xml", UsualPlonket(12, 2));
  dir.Write("away/map.txt", kPacingFloor);
  std::vector<fs::path> levels;
  for (const char* level : {"pit", "room", "still"}) levels.push_back(kSource / "levels" / level);
  levels.push_back(dir.Path() / "odd");
  levels.push_back(dir.Path() / "away");
  std::vector<fs::path> dumps;
  for (const fs::path& level : levels) {
    for (const char* passes : {"", " --passes 3000"}) {
      const RunResult dump = RunVantle("--dump --dir " + ShellQuote(level.string()) + passes);
      ASSERT_EQ(dump.ExitStatus, 0) << level << dump.Err;
      dumps.push_back(dir.Write("dump" + std::to_string(dumps.size()) + ".json", dump.Out));
    }
  }
  const std::string odds = Slurp(dumps[7]);
  ASSERT_NE(odds.find("\"fault\":\"pass 1:"), std::string::npos) << odds;
  ASSERT_NE(odds.find("frames is 7"), std::string::npos);
  ASSERT_NE(Slurp(dumps[9]).find("\"out_of_sight_pass\":1"), std::string::npos) << Slurp(dumps[9]);
  const Said valid = ValidateJson(dumps);
  EXPECT_TRUE(valid.Ok) << valid.Text;

  // The validator does check: a dump changed in each way fails it.
  const std::string room = Slurp(dumps[3]);
  const std::pair<const char*, const char*> changes[] = {
      {"\"gravity\":true", "\"gravity\":1"},
      {"\"map\":[0,", "\"map\":[5,"},
      {"\"map\":[0,", "\"map\":["},
      {"\"passes_run\":3000", "\"passes_run\":-1"},
      {",\"warnings\":[]", ""},
      {"\"offset\":[0,0]", "\"offset\":[0,0,0]"},
  };
  for (const auto& [was, becomes] : changes) {
    std::string changed = room;
    ASSERT_NE(changed.find(was), std::string::npos) << was << " in " << room;
    changed.replace(changed.find(was), std::string(was).size(), becomes);
    EXPECT_FALSE(ValidateJson({dir.Write("changed.json", changed)}).Ok) << becomes;
  }
}

}  // namespace
