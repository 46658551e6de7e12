#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/check/LevelVerdict.h"

// The level's line on the standard output:
// "PASS levels/room (100000 passes without a fault)", "WARN levels/x: 2 warnings",
// "FAIL levels/pit: expected.csv: pass 1999 differs: frame 1, expected 0". Always one line: a
// name with a line break in it is quoted, "WARN \"levels/a\\nb\": 1 warning".
std::string VerdictLine(const LevelVerdict& verdict);

// What --update-expected changed, on one line: "wrote levels/pit/expected.csv afresh ...".
std::string ChangedLine(const LevelVerdict& verdict);

// The last line: "3 passed, 1 failed", with ", K warned" when any level passed with warnings
// and ", K skipped" when a level could not be checked.
std::string TallyLine(int64_t passed, int64_t failed, int64_t warned, int64_t skipped = 0);

// A warning or a fault as a GitHub workflow command, which CI shows beside the file's line:
// "::warning file=F,line=L,col=C::message", escaped as those commands require; a failure's
// hint follows its message on lines of their own.
std::string GithubAnnotation(const Diagnostic& diagnostic, const std::string& level);

// The testcases of one level in a JUnit report: one per check that ran (reading, forecast,
// expected.csv, and with --strict the warnings), its warnings in the reading's system-out.
std::string JunitTestcases(const LevelVerdict& verdict);

// The number of testcases and failures JunitTestcases gives for the level.
int64_t JunitTests(const LevelVerdict& verdict);
int64_t JunitFailures(const LevelVerdict& verdict);

// What the report says of the whole run.
struct JunitSuite {
  int64_t Tests = 0;
  int64_t Failures = 0;
  int64_t Skipped = 0;
  double Seconds = 0;
  std::optional<std::pair<int32_t, int32_t>> Shard;  // the K-th of N slices, when only one
};

// The whole JUnit report (the Ant schema that CI servers read): one testsuite for the run,
// named after its slice when it checked one, so that the reports of every slice merge.
std::string JunitReport(const std::string& testcases, const JunitSuite& suite);

// Text fit for XML: markup escaped, and what XML 1.0 cannot hold (control characters, bytes
// that are not UTF-8) replaced by U+FFFD.
std::string XmlText(const std::string& text);
