#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "app/forecast/ForecastPath.h"
#include "app/window/TimelinePainter.h"
#include "enemy/Coord.h"
#include "enemy/EnemyObserver.h"

// Where the enemy's box was after one pass, on the playfield.
struct TrailPoint {
  int32_t X = 0;
  int32_t Y = 0;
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
  const ForecastPath* Forecast = nullptr;  // the enemy's future, while the overlay shows it
  TimelineView Timeline;                   // the whole run, below the status line

  // The run.
  std::string Speed = "×1";
  bool Paused = false;
  std::optional<std::string> Fault;  // the fault the run waits on
  std::string Notice;                // a word about the last thing done, e.g. a picture saved
  std::string EditWords;             // the editor's block value and its last word, when editing

  // What is shown.
  bool OverlayShown = false;
  bool StatusShown = false;
  bool HelpShown = false;

  // Forgets the run, for a restart; what is shown stays as it was.
  void StartOver();
};

// The facts of the status line, in two lines: the pass, the enemy's cell and offset; its
// direction in the screen's words, its frame, the speed, and whether the run is paused.
std::string StatusFacts(const LiveState& state);
