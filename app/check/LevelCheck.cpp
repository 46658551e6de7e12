#include "app/check/LevelCheck.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "app/forecast/FutureWarnings.h"
#include "app/record/TraceExpectation.h"
#include "app/record/TraceReader.h"
#include "app/record/TraceRecorder.h"
#include "app/run/Session.h"
#include "base/Fault.h"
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
  std::string Summary;  // "100000 passes without a fault"
  std::optional<std::string> OutOfSight;
  std::vector<Warning> Future;  // what the whole future shows, when it was worked out
};

// The one place that works out a level's forecast for --test: the first passes passes, or,
// without a number, the whole future (as --check gives them).
LevelForecast ForecastOf(const Level& level, std::optional<int64_t> passes) {
  LevelForecast answer;
  const auto take = [&answer](std::string line, const std::optional<int64_t>& faultPass,
                              const std::optional<std::string>& outOfSight) {
    const std::string prefix = "forecast: ";
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    if (faultPass) {
      answer.Fault = line;
      answer.FaultPass = faultPass;
    }
    answer.Summary = line;
    answer.OutOfSight = outOfSight;
  };
  if (passes) {
    const Forecast forecast = ForecastLevel(level, *passes);
    take(ForecastLine(forecast), forecast.FaultPass(), forecast.OutOfSightWarning());
  } else {
    const ExactForecast forecast = ExactForecastLevel(level);
    take(ExactForecastLine(forecast), forecast.FaultPass(), forecast.OutOfSightWarning());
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
  return Diagnostic{false, w.File, w.Line, w.Column, w.Message, FormatWarning(w)};
}

// Runs the level headless for passes passes, with observer seeing every pass; a fault of the
// run is given back.
std::optional<std::string> RunHeadless(const std::filesystem::path& dir, int64_t passes,
                                       PassObserver& observer) {
  try {
    const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, dir);
    Session session(form, passes, false);
    session.Observe(observer);
    session.Run();
    return std::nullopt;
  } catch (const std::exception& fault) {
    return fault.what();
  }
}

// The golden trace compared with a headless run, as --expect compares them. A trace that
// does not read is a fault.
std::string CompareWithTrace(const std::filesystem::path& dir, const std::filesystem::path& trace) {
  TraceExpectation expect(trace);
  const int64_t passes = std::max<int64_t>(1, expect.Rows());
  const std::optional<std::string> fault = RunHeadless(dir, passes, expect);
  if (expect.Difference()) return *expect.Difference();
  if (fault) return "the run stopped: " + *fault;
  return "";
}

// --update-expected: the trace written afresh from a run of as many passes as it holds, once
// the forecast shows that a run of that length does not fault. Says what it changed.
std::string UpdateTrace(const std::filesystem::path& dir, const std::filesystem::path& trace,
                        const Level& level, std::string& changed) {
  try {
    int64_t rows = 0;
    {
      TraceReader reader(trace);
      rows = std::max<int64_t>(1, reader.CountRows());
    }
    const LevelForecast forecast = ForecastOf(level, rows);
    if (forecast.Fault) {
      return "not updated: a run of its " + std::to_string(rows) + " passes " + *forecast.Fault;
    }
    // The new trace is written beside the old one and put in its place only when it differs:
    // neither is read whole, and the new file goes again on every other way out.
    NewFileBeside fresh(trace);
    std::optional<std::string> fault;
    {
      TraceRecorder recorder(fresh.Path().string(), FileLabel(trace));
      fault = RunHeadless(dir, rows, recorder);
    }
    if (fault) return "not updated: the run stopped: " + *fault;
    if (!SameBytes(fresh.Path(), trace)) {
      fresh.Replace();
      changed = FileLabel(trace) + " afresh (" + std::to_string(rows) + " passes)";
    }
    return "";
  } catch (const std::exception& fault) {
    return fault.what();
  }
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
    verdict.Parts.push_back(CheckPart{"reading", fault.what(), SecondsSince(start)});
    return verdict;
  }
  for (const Warning& warning : level->Warnings) {
    verdict.Diagnostics.push_back(DiagnosticOfWarning(warning, verdict.Name));
  }
  verdict.Parts.push_back(CheckPart{"reading", "", SecondsSince(start)});

  start = std::chrono::steady_clock::now();
  const LevelForecast forecast = ForecastOf(*level, settings.Passes);
  if (forecast.OutOfSight) {
    verdict.Diagnostics.push_back(
        DiagnosticOfWarning(Warning{"", 0, 0, *forecast.OutOfSight}, verdict.Name));
  }
  for (const Warning& warning : forecast.Future) {
    verdict.Diagnostics.push_back(DiagnosticOfWarning(warning, verdict.Name));
  }
  if (forecast.Fault) {
    verdict.Diagnostics.push_back(
        Diagnostic{true, "", 0, 0, "forecast: " + *forecast.Fault,
                   "vantle: " + verdict.Name + ": forecast: " + *forecast.Fault});
  }
  verdict.Parts.push_back(CheckPart{"forecast", forecast.Fault.value_or(""), SecondsSince(start)});
  verdict.Summary = forecast.Summary;

  const std::filesystem::path trace = dir / kExpectedTraceName;
  std::error_code error;
  if (std::filesystem::exists(trace, error)) {
    start = std::chrono::steady_clock::now();
    std::string failure;
    try {
      failure = settings.UpdateExpected ? UpdateTrace(dir, trace, *level, verdict.Changed)
                                        : CompareWithTrace(dir, trace);
      if (!failure.empty()) {
        verdict.Diagnostics.push_back(Diagnostic{true, FileLabel(trace), 0, 0, failure,
                                                 "vantle: " + FileLabel(trace) + ": " + failure});
      }
    } catch (const std::exception& fault) {
      // The fault names its file itself.
      failure = fault.what();
      verdict.Diagnostics.push_back(DiagnosticOfFault(fault));
    }
    verdict.Parts.push_back(CheckPart{kExpectedTraceName, failure, SecondsSince(start)});
  }
  for (const Diagnostic& d : verdict.Diagnostics) verdict.Warnings += d.Error ? 0 : 1;
  return verdict;
}
