#include "app/cli/Run.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "app/cli/Dump.h"
#include "app/cli/LevelTest.h"
#include "app/cli/NewLevel.h"
#include "app/cli/PathChecks.h"
#include "app/edit/EditController.h"
#include "app/forecast/ExactForecast.h"
#include "app/forecast/FirstEvent.h"
#include "app/forecast/Forecast.h"
#include "app/forecast/FutureWarnings.h"
#include "app/record/ExplainLog.h"
#include "app/record/FilmRecorder.h"
#include "app/record/TraceExpectation.h"
#include "app/record/TraceRecorder.h"
#include "app/run/EnemyObserverList.h"
#include "app/run/Session.h"
#include "app/run/WarningsToldOnce.h"
#include "app/window/Breakpoints.h"
#include "app/window/LiveView.h"
#include "base/Fault.h"
#include "base/TextFile.h"
#include "platform/AbruptEnd.h"
#include "platform/FileWatcher.h"
#include "platform/PngImage.h"
#include "platform/ProgramDirectory.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"

namespace {

// Tells the designer of a likely mistake, on the standard error stream.
void ReportWarning(const Warning& warning) {
  if (warning.File.empty()) std::cerr << "vantle: ";
  std::cerr << FormatWarning(warning) << std::endl;
}

// A fault of a live run, which waits for the next save instead of ending the program.
void ReportFault(const std::string& message) {
  std::cerr << "vantle: " << message << std::endl;
}

// --dump and --check: the start-up reading, without a window, and the future of the run: with
// --passes, a forecast of that many passes; without, the exact one. With --strict a warning,
// or a future that faults or walks out of sight, makes the check fail.
int ReadOnly(const Options& options, const std::filesystem::path& dir) {
  const Level level = ReadLevel(dir);
  std::optional<Forecast> forecast;
  std::optional<ExactForecast> exact;
  std::vector<Warning> future;  // what the whole future shows
  if (options.Passes) {
    forecast = ForecastLevel(level, *options.Passes);
  } else {
    exact = ExactForecastLevel(level);
    future = FutureWarnings(*exact, level);
  }
  if (options.What == Options::Action::Check) {
    for (const Warning& warning : level.Warnings) ReportWarning(warning);
    if (forecast) ReportForecastWarning(*forecast, ReportWarning);
    if (exact) ReportForecastWarning(*exact, ReportWarning);
    for (const Warning& warning : future) ReportWarning(warning);
  }
  if (options.What == Options::Action::Dump) {
    std::cout << DumpJson(level, forecast ? &*forecast : nullptr, exact ? &*exact : nullptr)
              << std::endl;
  } else {
    std::cout << "ok\n"
              << (forecast ? ForecastLine(*forecast) : ExactForecastLine(*exact)) << std::endl;
  }
  const bool troubled = !level.Warnings.empty() || !future.empty() ||
                        (forecast && Troubled(*forecast)) || (exact && Troubled(*exact));
  return options.Strict && troubled ? 1 : 0;
}

// --until: the first of the events, in the decision log's words; status 4 when it never comes.
int RunUntil(const Options& options, const std::filesystem::path& dir) {
  const Level level = ReadLevel(dir);
  for (const Warning& warning : level.Warnings) ReportWarning(warning);
  const FirstEventAnswer answer = FirstEvent(level, options.Until, options.Passes);
  std::cout << answer.Line << std::endl;
  return answer.Found ? 0 : 4;
}

std::unique_ptr<Screen> MakeScreen(const Options& options) {
  return options.Headless ? MakeHeadlessScreen()
                          : MakeWindowScreen(WindowOptions{options.Scale, options.PanelShown(),
                                                           options.StatusShown()});
}

}  // namespace

int Run(const Options& options) {
  if (options.What == Options::Action::Test) return RunLevelTest(options);
  if (options.New) {
    const int made = MakeNewLevel(*options.New, std::cout, std::cerr);
    if (made != 0 || !options.OpenNew) return made;
  }
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Form1> form;
  std::optional<Session> session;
  bool runEnded = false;  // a fault from here on is the picture's own: it is not tried again
  try {
    const std::filesystem::path dir = options.Dir.value_or(ProgramDirectory());
    if (options.Dir) CheckLevelDirectory(dir);
    if (options.What == Options::Action::Until) return RunUntil(options, dir);
    if (options.What != Options::Action::Run) return ReadOnly(options, dir);
    // A terminal's Ctrl-C, a kill or a closed terminal ends the run at once, with every file
    // being written whole up to its last line or frame. Before the window is made, so that SDL
    // keeps its own handlers (which would ask the window to close) to itself.
    EndAbruptlyOnSignals();

    // The files that may not open are opened, or checked, before the trace writes its header.
    CheckOutputPaths(options);
    std::optional<ExplainLog> explain;
    if (options.Explain) explain.emplace(*options.Explain);
    std::optional<TraceExpectation> expect;
    std::optional<int64_t> passes = options.Passes;
    if (options.Expect) {
      expect.emplace(*options.Expect);
      if (!passes) passes = std::max<int64_t>(1, expect->Rows());
    }
    // The trace has its header before there is a window to lose.
    std::optional<TraceRecorder> trace;
    if (options.Trace) trace.emplace(*options.Trace);
    screen = MakeScreen(options);
    form = std::make_unique<Form1>(*screen, dir);
    std::optional<FilmRecorder> film;
    if (options.Gif) {
      film.emplace(*options.Gif, options.Scale, options.GifEvery,
                   PaletteOf(form->picMain, form->picBlock, form->picPlonket));
    }
    session.emplace(*form, passes, !options.Headless);
    // The window's editor starts the run again at every edit: the standard error stream hears
    // each warning of the level once, while the panel shows them all.
    WarningsToldOnce toldOnce(ReportWarning);
    const bool edits = !options.Headless && options.Edit;
    if (edits) {
      session->ObserveWarnings(
          [&toldOnce](const std::vector<Warning>& warnings) { toldOnce.StartedUp(warnings); },
          [&toldOnce](const Warning& warning) { toldOnce.Heard(warning); }, options.Strict);
    } else {
      session->ObserveWarnings(ReportWarning, options.Strict);
    }
    if (trace) session->Observe(*trace);
    if (expect) session->Observe(*expect);
    if (film) session->Observe(*film);
    EnemyObserverList listeners;
    if (explain) {
      session->Observe(*explain);
      listeners.Add(*explain);
    }
    // A window answers its keys and shows what the designer asks to see over the playfield.
    std::optional<LiveView> live;
    if (!options.Headless) {
      live.emplace(*screen, *session, dir, options.StatusShown());
      if (options.Ahead) live->ForecastPasses(*options.Ahead);
      if (options.Ghosts) live->GhostSpacing(*options.Ghosts);
      live->TakeSprites(form->picPlonket);
      if (options.PanelShown()) live->OpenPanel();
      session->Observe(*live);
      listeners.Add(*live);
    }
    // --break's events, and those F9 sets on the cell under the pointer.
    std::optional<Breakpoints> breakpoints;
    if (live) {
      breakpoints.emplace(
          *session, options.Break, screen->Scale(),
          [&live](std::string why) { live->ShowNotice(std::move(why)); },
          [&live](std::vector<Coord> cells) { live->ShowBreakCells(std::move(cells)); });
      breakpoints->ReportNeverTo(ReportFault);
      session->Observe(*breakpoints);
      listeners.Add(*breakpoints);
    }
    std::optional<FileWatcher> watcher;
    std::optional<LevelEditor> editor;
    std::optional<EditController> editing;
    if (live && options.Edit) {
      editor.emplace(dir, [&watcher] {
        if (watcher) watcher->Forget();
      });
      editing.emplace(*screen, *session, *live, *editor);
      session->Observe(*editing);
      form->TakeLevelFrom([&editing] { return editing->TakeLevel(); });
      form->TakeMapOfABrokenLevelFrom([&editing] { return editing->MapShown(); });
      editing->RedrawMapWith([&form] { form->DrawMapOfABrokenLevel(); });
      form->AskBeforeClosing([&editing](int16_t& Cancel) { editing->BeforeClosing(Cancel); });
    }
    if (live) {
      // A size of the window that cannot be drawn is told as a warning of the run is, and in
      // the status line, but counts for nothing: the window stays as it was.
      screen->OnWarning([&live](const std::string& words) {
        std::cerr << "vantle: " << words << std::endl;
        live->ShowNotice(words);
      });
      // In --edit the panel's values turn as the editor turns them.
      if (editing) {
        live->SetTurnValue([&editing](const ValueAddress& value, int32_t steps) {
          editing->TurnValue(value, steps);
        });
      }
      // A zoom or a resize of the window changes its scale: the panel and F9 follow it.
      screen->OnRescale([&live, &breakpoints](int32_t scale) {
        breakpoints->Rescale(scale);
        live->Rescaled();
      });
      screen->OnMouse([&live, &editing, &breakpoints](const MouseEvent& event) {
        // F9 follows the pointer wherever it is; the panel and the timeline below the playfield
        // take their own clicks; the playfield is the editor's.
        breakpoints->Mouse(event);
        if (live->PanelMouse(event) || live->Mouse(event)) return;
        if (editing) editing->Mouse(event);
      });
      screen->OnKey([&live, &editing, &breakpoints](const KeyPress& key) {
        if (breakpoints && breakpoints->Pressed(key)) return;
        if (!editing || !editing->Pressed(key)) live->Pressed(key);
      });
    }
    if (!listeners.Empty()) form->ObserveEnemy(&listeners);
    if (options.Watch) {
      // A directory without a level is where a first level is made, not a mistake: said until
      // the level is there.
      std::optional<std::string> noLevel = MissingLevelHint(dir);
      if (noLevel) {
        ReportFault(*noLevel);
        if (live) live->ShowNotice(*noLevel);
      }
      watcher.emplace(dir, std::vector<std::string>{kMapFileName, kEnemyFileName});
      session->Follow(
          [&watcher, &live, &editing, noLevel, &dir]() mutable {
            const bool changed = watcher->Changed();
            if (changed && noLevel && !MissingLevelHint(dir)) {
              if (live) live->WithdrawNotice(*noLevel);
              noLevel.reset();
            }
            // Another program's save while edits are unsaved is told at once, not at Ctrl+S.
            if (changed && editing) {
              if (const std::optional<std::string> notice = editing->FilesChanged()) {
                ReportFault(*notice);
              }
            }
            // The level's directory gone or back is told once, as a fault of the run is.
            if (const std::optional<std::string> notice = watcher->Notice()) {
              ReportFault(*notice);
              if (live) live->ShowNotice(*notice);
            }
            return changed;
          },
          ReportFault);
    }

    session->Run();
    runEnded = true;

    if (options.Png) WritePng(*options.Png, form->LastPassPicture());
    if (expect && expect->Difference()) {
      std::cerr << "vantle: " << FileLabel(*options.Expect) << ": " << *expect->Difference()
                << std::endl;
      return 3;
    }
    return options.Strict && session->Warned() ? 1 : 0;
  } catch (const std::exception& fault) {
    std::cerr << "vantle: " << fault.what() << std::endl;
    // The picture of the last completed pass shows where the run went wrong.
    if (options.Png && session && session->PassesRun() > 0 && !runEnded) {
      try {
        WritePng(*options.Png, form->LastPassPicture());
      } catch (const Fault& cannot) {
        std::cerr << "vantle: " << cannot.what() << std::endl;
      }
    }
    if (options.Interactive() && screen && form) screen->ShowFault(fault.what(), form->picMain);
    return 1;
  }
}
