#pragma once

#include <string>
#include <vector>

#include "app/check/LevelVerdict.h"

// The level's line on the standard output:
// "PASS levels/room (100000 passes without a fault)", "WARN levels/x: 2 warnings",
// "FAIL levels/pit: expected.csv: pass 1999 differs: frame 1, expected 0". Always one line: a
// name with a line break in it is quoted, "WARN \"levels/a\\nb\": 1 warning".
std::string VerdictLine(const LevelVerdict& verdict);

// What --update-expected changed, on one line: "wrote levels/pit/expected.csv afresh ...".
std::string ChangedLine(const LevelVerdict& verdict);

// The last line: "3 passed, 1 failed", with ", K warned" when any level passed with warnings.
std::string TallyLine(int64_t passed, int64_t failed, int64_t warned);

// A warning or a fault as a GitHub workflow command, which CI shows beside the file's line:
// "::warning file=F,line=L,col=C::message", escaped as those commands require.
std::string GithubAnnotation(const Diagnostic& diagnostic, const std::string& level);

// The testcases of one level in a JUnit report: one per check that ran (reading, forecast,
// expected.csv, and with --strict the warnings), its warnings in the reading's system-out.
std::string JunitTestcases(const LevelVerdict& verdict);

// The number of testcases and failures JunitTestcases gives for the level.
int64_t JunitTests(const LevelVerdict& verdict);
int64_t JunitFailures(const LevelVerdict& verdict);

// The whole JUnit report (the Ant schema that CI servers read): one testsuite for the run.
std::string JunitReport(const std::string& testcases, int64_t tests, int64_t failures,
                        double seconds);

// Text fit for XML: markup escaped, and what XML 1.0 cannot hold (control characters, bytes
// that are not UTF-8) replaced by U+FFFD.
std::string XmlText(const std::string& text);
