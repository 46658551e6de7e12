#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/run/BreakEvents.h"

// What the user asked for on the command line.
struct Options {
  enum class Action { Run, Dump, Check, Test, Until, Lsp, Help, Version };

  Action What = Action::Run;
  std::optional<std::filesystem::path> Dir;     // where map.txt and plonket.xml are
  std::optional<std::filesystem::path> New;     // --new: make a level here first
  bool OpenNew = false;                         // --new with run options: then run it
  std::optional<int64_t> Passes;                // end after this many passes
  bool Headless = false;                        // no window and no sleep
  std::optional<std::string> Trace;             // CSV of every pass; "-" is standard output
  std::optional<std::filesystem::path> Png;     // the playfield after the last pass
  int32_t Scale = 1;                            // window magnification
  bool Strict = false;                          // a warning fails the run or the check
  std::optional<std::string> Explain;           // the decision log; "-" is standard output
  std::optional<std::filesystem::path> Expect;  // a trace the run must repeat exactly
  std::optional<std::filesystem::path> Gif;     // a film of the run
  int32_t GifEvery = 1;                         // the film keeps every GifEvery-th pass
  bool Watch = false;                           // follow the files, outlive faults
  bool Status = false;                          // show the status line
  bool Panel = false;                           // --panel: the inspector panel in a plain window
  std::optional<int64_t> Ahead;                 // passes the overlay forecasts
  std::optional<int64_t> Ghosts;                // passes between two ghosts of O
  bool Edit = false;                            // paint the level with the mouse; implies Watch
  std::optional<std::string> BreakWords;        // --break as written
  std::vector<BreakEvent> Break;                // --break: the window holds at these
  std::string UntilWords;                       // --until as written
  std::vector<BreakEvent> Until;                // --until: run until the first of these

  // --test: every level under these directories (levels/ when none is given).
  std::vector<std::filesystem::path> TestDirs;
  std::optional<int32_t> Jobs;                       // levels checked at once (default: every core)
  std::optional<std::filesystem::path> Junit;        // a JUnit XML report of the levels
  std::optional<std::string> Annotations;            // "github": workflow commands for CI
  bool UpdateExpected = false;                       // write every golden trace afresh
  std::optional<std::pair<int32_t, int32_t>> Shard;  // --shard K/N: the K-th of N slices

  // A windowed run that only the user can end: faults are also shown in a message box.
  bool Interactive() const { return !Passes && !Headless && !Expect; }

  // A window run that shows its layer: the status line, the overlay, the key help.
  bool Live() const { return !Headless; }

  // A window with the inspector panel beside the playfield.
  bool PanelShown() const { return !Headless && (Panel || Watch || Edit); }

  // A window that shows the status line from the start; its strip has room for the timeline's
  // pass numbers too.
  bool StatusShown() const { return !Headless && (Status || Watch || Edit); }
};

// The options, or the reason the command line is wrong.
struct ParsedCommandLine {
  Options Chosen;
  std::string Error;  // empty when the command line is good
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The lines that show how to call the program.
std::string Synopsis();

// What each option does, for --help.
std::string Help();
