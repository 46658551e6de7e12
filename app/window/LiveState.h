#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/ForecastPath.h"
#include "app/window/TimelinePainter.h"
#include "base/Warning.h"
#include "enemy/Coord.h"
#include "enemy/EnemyObserver.h"
#include "enemy/Geometry.h"

// Where the enemy's box was after one pass, on the playfield: its top-left corner, the pass,
// and the column of the sprite sheet its frame was drawn from.
struct TrailPoint {
  int32_t X = 0;
  int32_t Y = 0;
  int64_t Pass = 0;
  int16_t Column = 0;
};

// A sentence of the decision log, with the pass that said it.
struct LogLine {
  int64_t Pass = 0;
  std::string Sentence;
  friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Everything the live window shows beside the playfield itself: what the last pass did and
// what the rules looked at, the enemy's recent path, and the state of the run.
struct LiveState {
  static constexpr size_t kTrailLength = 300;  // passes of the past shown as a trail

  // The last completed pass.
  int64_t Pass = 0;
  Coord Cell;
  Coord Offset;
  Coord Direction;
  int16_t Frame = 0;
  int32_t BoxX = 0;  // the top-left corner of the enemy's box on the playfield
  int32_t BoxY = 0;
  bool HasPass = false;

  // What the rules looked at in the last pass that looked, and the script's last word.
  std::optional<FallingCheck> LastFall;
  std::optional<ScriptCheck> LastCheck;
  std::string LastDecision;
  std::deque<TrailPoint> Trail;
  static constexpr size_t kLogLength = 6;  // sentences of the decision log kept for the panel
  std::deque<LogLine> Log;                 // the last of them, oldest first
  int32_t LastEntry = 0;                   // the script entry that ran last; 0 for none yet
  std::vector<Warning> RunWarnings;        // what this run warned of (going out of sight)
  // What the whole future of the level, since it last started from its files, warns of.
  std::vector<Warning> FutureWarnings;
  const ForecastPath* Forecast = nullptr;  // the enemy's future, while the overlay shows it
  const TileMap* Map = nullptr;            // the tile map the run runs on; none before a run
  // The enemy as it stands on its start, before the first pass (its Pass is 0).
  std::optional<EnemyBox> Start;
  TimelineView Timeline;  // the whole run, below the status line

  // The run.
  std::string Speed = "×1";
  bool Paused = false;
  std::optional<std::string> Fault;  // the fault the run waits on
  std::string Notice;                // a word about the last thing done, e.g. a picture saved
  std::string EditWords;             // the editor's block value and its last word, when editing
  std::optional<EnemyBox> Dragged;   // the enemy on the start cell a drag would give it
  std::vector<Coord> BreakCells;     // the cells whose entry holds the run

  // What is shown.
  bool OverlayShown = false;
  bool StatusShown = false;
  bool HelpShown = false;
  bool GhostsShown = false;
  int64_t GhostSpacing = kPassesOfACell;  // a ghost at every pass that is a multiple of it
  bool BlockValuesShown = false;          // every block of the map whose value is not 1 carries it

  // Forgets the run, for a restart; what is shown stays as it was.
  void StartOver();
};

// The facts of the status line, in two lines: the pass, the enemy's cell and offset; its
// direction in the screen's words, its frame, the speed, and whether the run is paused (unless
// the notice, which follows them, begins by saying so).
std::string StatusFacts(const LiveState& state);
