#include "app/check/LevelCheck.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include "app/check/RunFaultPlace.h"
#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "app/forecast/FutureWarnings.h"
#include "app/record/TraceExpectation.h"
#include "app/record/TraceReader.h"
#include "app/record/TraceRecorder.h"
#include "app/run/Session.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "base/TextFile.h"
#include "platform/SafeWrite.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

// What the forecast of a level says, in the words of a --test line.
struct LevelForecast {
  std::optional<std::string> Fault;  // "stops at pass K: ..." when a run of it would stop
  std::optional<int64_t> FaultPass;
  FaultInRules Rules;   // where in the rules the fault was found, as far as they said
  std::string Summary;  // "100000 passes without a fault"
  std::optional<std::string> OutOfSight;
  std::vector<Warning> Future;  // what the whole future shows, when it was worked out
};

// The one place that works out a level's forecast for --test: the first passes passes, or,
// without a number, the whole future (as --check gives them).
LevelForecast ForecastOf(const Level& level, std::optional<int64_t> passes) {
  LevelForecast answer;
  const auto take = [&answer](std::string line, const std::optional<int64_t>& faultPass,
                              const std::optional<std::string>& outOfSight,
                              const std::optional<FaultInRules>& rules) {
    const std::string prefix = "forecast: ";
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    if (faultPass) {
      answer.Fault = line;
      answer.FaultPass = faultPass;
    }
    answer.Summary = line;
    answer.OutOfSight = outOfSight;
    answer.Rules = rules.value_or(FaultInRules{});
  };
  if (passes) {
    const Forecast forecast = ForecastLevel(level, *passes);
    take(ForecastLine(forecast), forecast.FaultPass(), forecast.OutOfSightWarning(),
         forecast.FaultFacts());
  } else {
    const ExactForecast forecast = ExactForecastLevel(level);
    take(ExactForecastLine(forecast), forecast.FaultPass(), forecast.OutOfSightWarning(),
         forecast.FaultFacts());
    answer.Future = FutureWarnings(forecast, level);
  }
  return answer;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Diagnostic DiagnosticOfWarning(const Warning& warning, const std::string& level) {
  Warning w = warning;
  if (w.File.empty()) w.File = level;  // the forecast's warnings name the level
  return Diagnostic{false, w.File, w.Line, w.Column, w.Message, FormatWarning(w), ""};
}

// What the checks of one level share: its name, its directory, and the level as read.
struct LevelUnderCheck {
  std::string Name;
  std::filesystem::path Dir;
  const Level& Read;
};

// "vantle --dir levels/pit --until fault", each word as a shell takes it.
std::string Command(const LevelUnderCheck& level, const std::string& rest) {
  return "vantle --dir " + ShellWord(level.Name) + " " + rest;
}

// A fault of a run of the level, at the place in its files that it comes from, with the
// command that shows it.
Diagnostic RunFault(const LevelUnderCheck& level, const std::string& words, int64_t pass,
                    const FaultInRules& rules) {
  Diagnostic d{true,
               "",
               0,
               0,
               words,
               "vantle: " + level.Name + ": " + words,
               "to see it: " + Command(level, "--until fault")};
  if (const std::optional<FaultPlace> place = RunFaultPlace(level.Read, pass, rules)) {
    const ::Fault placed(*place, words);
    d.File = place->File;
    d.Line = place->Line;
    d.Column = place->Column;
    d.Text = std::string("vantle: ") + placed.what();
  }
  return d;
}

// A fault of a run as the run gave it, with what the rules said of it.
struct RunStop {
  std::string Words;
  FaultInRules Rules;
};

// Runs the level headless for passes passes, with observer seeing every pass; a fault of the
// run is given back.
std::optional<RunStop> RunHeadless(const std::filesystem::path& dir, int64_t passes,
                                   PassObserver& observer) {
  try {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, dir);
    Session session(form, passes, false);
    session.Observe(observer);
    session.Run();
    return std::nullopt;
  } catch (const ::Fault& fault) {
    return RunStop{fault.what(), fault.InRules() ? *fault.InRules() : FaultInRules{}};
  } catch (const std::exception& fault) {
    return RunStop{fault.what(), FaultInRules{}};
  }
}

// A difference from the golden trace, at its line there.
Diagnostic TraceProblem(const std::filesystem::path& trace, const std::string& words, int32_t line,
                        const std::string& hint) {
  const std::string label = FileLabel(trace);
  const ::Fault placed(FaultPlace{label, line, 0}, words);
  return Diagnostic{true, label, line, 0, words, std::string("vantle: ") + placed.what(), hint};
}

// The golden trace compared with a headless run, as --expect compares them. A trace that
// does not read is a fault.
std::optional<Diagnostic> CompareWithTrace(const LevelUnderCheck& level,
                                           const std::filesystem::path& trace) {
  TraceExpectation expect(trace);
  const int64_t passes = std::max<int64_t>(1, expect.Rows());
  const std::optional<RunStop> stop = RunHeadless(level.Dir, passes, expect);
  if (expect.Difference()) {
    const std::string hint =
        "to see it: " + Command(level, "--headless --expect " + ShellWord(FileLabel(trace))) +
        "\nif the change was meant: vantle --test " + ShellWord(level.Name) + " --update-expected";
    return TraceProblem(trace, *expect.Difference(),
                        static_cast<int32_t>(std::min<int64_t>(expect.DifferenceLine(), INT32_MAX)),
                        hint);
  }
  if (stop)
    return RunFault(level, "the run stopped: " + stop->Words, stop->Rules.Pass, stop->Rules);
  return std::nullopt;
}

// --update-expected: the trace written afresh from a run of as many passes as it holds, once
// the forecast shows that a run of that length does not fault. Says what it changed.
std::optional<Diagnostic> UpdateTrace(const LevelUnderCheck& level,
                                      const std::filesystem::path& trace, std::string& changed) {
  int64_t rows = 0;
  {
    TraceReader reader(trace);
    rows = std::max<int64_t>(1, reader.CountRows());
  }
  const LevelForecast forecast = ForecastOf(level.Read, rows);
  if (forecast.Fault) {
    return RunFault(
        level, "not updated: a run of its " + std::to_string(rows) + " passes " + *forecast.Fault,
        *forecast.FaultPass, forecast.Rules);
  }
  // The new trace is written beside the old one and put in its place only when it differs:
  // neither is read whole, and the new file goes again on every other way out.
  NewFileBeside fresh(trace);
  std::optional<RunStop> stop;
  {
    TraceRecorder recorder(fresh.Path().string(), FileLabel(trace));
    stop = RunHeadless(level.Dir, rows, recorder);
  }
  if (stop) {
    return RunFault(level, "not updated: the run stopped: " + stop->Words, stop->Rules.Pass,
                    stop->Rules);
  }
  if (!SameBytes(fresh.Path(), trace)) {
    fresh.Replace();
    changed = FileLabel(trace) + " afresh (" + std::to_string(rows) + " passes)";
  }
  return std::nullopt;
}

}  // namespace

LevelVerdict CheckLevel(const std::filesystem::path& dir, const LevelCheckSettings& settings) {
  LevelVerdict verdict;
  verdict.Name = dir.string();
  verdict.Strict = settings.Strict;
  auto start = std::chrono::steady_clock::now();
  std::optional<Level> level;
  try {
    level.emplace(ReadLevel(dir));
  } catch (const std::exception& fault) {
    verdict.Diagnostics.push_back(DiagnosticOfFault(fault));
    verdict.Diagnostics.back().Hint =
        "to see it: vantle --dir " + ShellWord(verdict.Name) + " --check";
    verdict.Parts.push_back(
        CheckPart{"reading", fault.what(), SecondsSince(start), verdict.Diagnostics.back().Hint});
    return verdict;
  }
  for (const Warning& warning : level->Warnings) {
    verdict.Diagnostics.push_back(DiagnosticOfWarning(warning, verdict.Name));
  }
  verdict.Parts.push_back(CheckPart{"reading", "", SecondsSince(start), ""});

  start = std::chrono::steady_clock::now();
  const LevelForecast forecast = ForecastOf(*level, settings.Passes);
  if (forecast.OutOfSight) {
    verdict.Diagnostics.push_back(
        DiagnosticOfWarning(Warning{"", 0, 0, *forecast.OutOfSight}, verdict.Name));
  }
  for (const Warning& warning : forecast.Future) {
    verdict.Diagnostics.push_back(DiagnosticOfWarning(warning, verdict.Name));
  }
  verdict.Parts.push_back(
      CheckPart{"forecast", forecast.Fault.value_or(""), SecondsSince(start), ""});
  verdict.Summary = forecast.Summary;

  const LevelUnderCheck checked{verdict.Name, dir, *level};
  if (forecast.Fault) {
    Diagnostic d =
        RunFault(checked, "forecast: " + *forecast.Fault, *forecast.FaultPass, forecast.Rules);
    verdict.Parts.back().Hint = d.Hint;
    verdict.Diagnostics.push_back(std::move(d));
  }

  const std::filesystem::path trace = dir / kExpectedTraceName;
  std::error_code error;
  if (std::filesystem::exists(trace, error)) {
    start = std::chrono::steady_clock::now();
    CheckPart part{kExpectedTraceName, "", 0, ""};
    std::optional<Diagnostic> problem;
    try {
      problem = settings.UpdateExpected ? UpdateTrace(checked, trace, verdict.Changed)
                                        : CompareWithTrace(checked, trace);
    } catch (const std::exception& fault) {
      // The fault names its file itself.
      problem = DiagnosticOfFault(fault);
      problem->Hint =
          "to see it: " + Command(checked, "--headless --expect " + ShellWord(FileLabel(trace)));
    }
    if (problem) {
      part.Failure = problem->Message;
      part.Hint = problem->Hint;
      verdict.Diagnostics.push_back(std::move(*problem));
    }
    part.Seconds = SecondsSince(start);
    verdict.Parts.push_back(std::move(part));
  }
  for (const Diagnostic& d : verdict.Diagnostics) verdict.Warnings += d.Error ? 0 : 1;
  return verdict;
}
