#include "app/cli/LevelTest.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "app/check/ChildJobs.h"
#include "app/check/LevelCheck.h"
#include "app/check/LevelDiscovery.h"
#include "app/check/LevelReports.h"
#include "app/cli/PathChecks.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "platform/SafeWrite.h"
#include "playfield/Level.h"

namespace {

// The line on a terminal's standard error that says how far the checks have come, shown once
// they take longer than a second; never when the standard error is a file or a pipe.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}

  void Update(size_t done, size_t failed) {
    if (!shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    std::cerr << "\r\033[Kchecked " << done << " of " << total_ << " levels, " << failed
              << " failed" << std::flush;
    onScreen_ = true;
  }

  // Takes the line away before anything else is written.
  void Clear() {
    if (!onScreen_) return;
    std::cerr << "\r\033[K" << std::flush;
    onScreen_ = false;
  }

 private:
  size_t total_;
  bool shown_;
  bool onScreen_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A level whose check ended without its answer (a crash, a kill): it fails.
LevelVerdict Unfinished(const std::string& name, const std::string& why, double seconds) {
  LevelVerdict verdict;
  verdict.Name = name;
  const std::string hint = "to see it: vantle --test " + ShellWord(name) + " -j 1";
  verdict.Parts.push_back(CheckPart{"check", "the check stopped: " + why, seconds, hint});
  verdict.Diagnostics.push_back(Diagnostic{true, "", 0, 0, "the check stopped: " + why,
                                           "vantle: " + name + ": the check stopped: " + why,
                                           hint});
  return verdict;
}

size_t JobsOf(const Options& options) {
  if (options.Jobs) return static_cast<size_t>(*options.Jobs);
  return std::max(1u, std::thread::hardware_concurrency());
}

// "vantle: --test: 28 levels at once, not 1024: the limit of open files (64) allows no more".
void SayFewer(size_t used, size_t asked, const std::string& why) {
  std::cerr << "vantle: --test: " << used << (used == 1 ? " level" : " levels") << " at once, not "
            << asked << ": " << why << std::endl;
}

// As many levels at once as asked, or as the limits of the system let run when they are fewer.
size_t LevelsAtOnce(const Options& options, size_t levels) {
  const size_t asked = JobsOf(options);
  const size_t wanted = std::min(asked, levels);
  const ChildrenAllowed allowed = ChildrenTheLimitsAllow();
  if (allowed.Children >= wanted) return wanted;
  const size_t used = std::max<size_t>(1, allowed.Children);
  SayFewer(used, asked, allowed.Limit + " allows no more");
  return used;
}

// The directories to look in: those given, else the level of the current directory when it
// is one, else its levels/.
std::vector<std::filesystem::path> WhereToLook(const Options& options) {
  if (!options.TestDirs.empty()) return options.TestDirs;
  std::error_code error;
  if (std::filesystem::exists(kMapFileName, error) &&
      std::filesystem::exists(kEnemyFileName, error)) {
    return {"."};
  }
  return {"levels"};
}

// The hint lines of a failure, each indented under it on the standard error.
std::string Indented(const std::string& hint) {
  std::string text;
  size_t at = 0;
  while (at < hint.size()) {
    const size_t end = std::min(hint.find('\n', at), hint.size());
    text += "  " + hint.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return text;
}

}  // namespace

int RunLevelTest(const Options& options) {
  std::vector<FoundLevel> found;
  try {
    found = FindLevels(WhereToLook(options));
  } catch (const Fault& wrong) {
    std::cerr << "vantle: --test: " << wrong.what() << "\n"
              << Synopsis() << "Try 'vantle --help' for more.\n";
    return 2;
  }
  if (options.Shard) found = Slice(found, options.Shard->first, options.Shard->second);
  // The levels to check, in name order among the directories skipped.
  std::vector<std::filesystem::path> levels;
  std::vector<size_t> placeOf;  // where each level's line goes among found's
  for (size_t i = 0; i < found.size(); ++i) {
    if (!found[i].Skipped.empty()) continue;
    levels.push_back(found[i].Path);
    placeOf.push_back(i);
  }
  if (options.Junit) {
    try {
      CheckReportPath(*options.Junit, levels);
    } catch (const Fault& wrong) {
      std::cerr << "vantle: --junit: " << wrong.what() << std::endl;
      return 2;
    }
  }
  LevelCheckSettings settings;
  settings.Passes = options.Passes;
  settings.Strict = options.Strict;
  settings.UpdateExpected = options.UpdateExpected;

  const auto start = std::chrono::steady_clock::now();
  Progress progress(levels.size());
  // The answers that came before those ahead of them in name order wait here until their turn;
  // the directories skipped have theirs from the start.
  std::vector<std::optional<LevelVerdict>> waiting(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].Skipped.empty()) continue;
    waiting[i] = LevelVerdict{};
    waiting[i]->Name = found[i].Path.string();
    waiting[i]->Skipped = found[i].Skipped;
  }
  size_t next = 0, done = 0;
  int64_t passed = 0, failed = 0, warned = 0, skipped = 0, tests = 0, failures = 0;
  std::string testcases;
  const auto report = [&](const LevelVerdict& verdict) {
    progress.Clear();
    for (const Diagnostic& d : verdict.Diagnostics) std::cerr << d.Text << "\n" << Indented(d.Hint);
    std::cerr.flush();
    if (options.Annotations) {
      for (const Diagnostic& d : verdict.Diagnostics) {
        std::cout << GithubAnnotation(d, verdict.Name) << "\n";
      }
      // A level left unchecked is seen in the pull request too.
      if (!verdict.Skipped.empty()) {
        const Diagnostic skip{false, "", 0, 0, "not checked: " + verdict.Skipped, "", ""};
        std::cout << GithubAnnotation(skip, verdict.Name) << "\n";
      }
    }
    if (!verdict.Changed.empty()) std::cout << ChangedLine(verdict) << "\n";
    std::cout << VerdictLine(verdict) << std::endl;
    if (!verdict.Skipped.empty()) {
      ++skipped;
    } else if (verdict.Failed()) {
      ++failed;
    } else {
      ++passed;
      if (verdict.Warnings > 0) ++warned;
    }
    if (options.Junit) {
      testcases += JunitTestcases(verdict);
      tests += JunitTests(verdict);
      failures += JunitFailures(verdict);
    }
  };
  const auto flush = [&] {
    for (; next < found.size() && waiting[next]; ++next) {
      report(*waiting[next]);
      waiting[next].reset();
    }
  };
  try {
    const size_t asked = JobsOf(options);
    flush();
    RunInChildren(
        levels.size(), LevelsAtOnce(options, levels.size()),
        [&](size_t i) { return Serialize(CheckLevel(levels[i], settings)); },
        [&](size_t i, JobResult result) {
          const std::string name = levels[i].string();
          std::optional<LevelVerdict> verdict;
          if (result.Finished) verdict = Deserialize(result.Bytes);
          if (!verdict) {
            verdict = Unfinished(name, result.Finished ? "its answer was cut short" : result.WhyNot,
                                 result.Seconds);
          }
          waiting[placeOf[i]] = std::move(verdict);
          ++done;
          flush();
          progress.Update(done, static_cast<size_t>(failed));
        },
        [&](size_t used, const std::string& why) {
          progress.Clear();
          SayFewer(used, asked, why);
        });
    flush();
    progress.Clear();
    std::cout << TallyLine(passed, failed, warned, skipped) << std::endl;
    if (options.Junit) {
      JunitSuite suite;
      suite.Tests = tests;
      suite.Failures = failures;
      suite.Skipped = skipped;
      suite.Seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (options.Shard) suite.Shard = options.Shard;
      SafeWrite(*options.Junit, JunitReport(testcases, suite));
    }
  } catch (const std::exception& fault) {
    progress.Clear();
    std::cerr << "vantle: " << fault.what() << std::endl;
    return 1;
  }
  return failed > 0 ? 1 : 0;
}
