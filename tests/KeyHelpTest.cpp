// The window's keys are told in three places: the help over the playfield and --help are laid
// out from one list, and the manual's table of keys (docs/window.md) must follow that list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/KeyHelp.h"

namespace {

struct TableRow {
  std::string Keys;
  std::string Does;
};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the first table after the heading, each row's two cells without their
// backticks.
std::vector<TableRow> TableAfter(const std::string& markdown, const std::string& heading) {
  std::istringstream in(markdown.substr(markdown.find(heading)));
  std::vector<TableRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("|---", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("| ", 0) != 0) break;
    std::string plain;
    for (char c : line) {
      if (c != '`') plain += c;
    }
    const size_t bar = plain.find(" | ");
    rows.push_back({Trimmed(plain.substr(1, bar - 1)),
                    Trimmed(plain.substr(bar + 3, plain.rfind('|') - bar - 3))});
  }
  return rows;
}

TEST(KeyHelp, TheManualsTableOfKeysFollowsTheWindowsList) {
  std::ifstream file(std::string(VANTLE_SOURCE_DIR) + "/docs/window.md");
  ASSERT_TRUE(file) << "docs/window.md is not in the source directory";
  const std::string manual{std::istreambuf_iterator<char>(file), {}};
  const std::vector<TableRow> rows = TableAfter(manual, "## The window's keys");
  const std::vector<KeyHelpLine>& keys = WindowKeys();
  for (size_t i = 0; i < std::max(rows.size(), keys.size()); ++i) {
    const std::string inTable = i < rows.size() ? rows[i].Keys : "(no row)";
    const std::string inList = i < keys.size() ? keys[i].Keys : "(no key)";
    EXPECT_EQ(inTable, inList) << "row " << i + 1 << " of the manual's table of keys";
    if (i < rows.size() && i < keys.size()) {
      EXPECT_EQ(rows[i].Does.rfind("with --edit:", 0) == 0, keys[i].Editing)
          << inList << ": the manual says \"with --edit:\" exactly for the editor's keys";
    }
  }
}

}  // namespace
