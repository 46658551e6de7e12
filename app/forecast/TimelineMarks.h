#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class clsEnemy;
class ExactForecast;
class TileMap;

// A pass of a run at which the decision log tells of an event a designer looks for on the
// timeline: the script turning the enemy, a fall begun, a landing, the enemy first out of
// sight, the fault that stops the run.
struct TimelineMark {
  enum class Kind { Turn, Fall, Land, OutOfSight, Fault };
  static constexpr size_t kKinds = 5;

  int64_t Pass = 0;
  Kind What = Kind::Turn;

  bool operator==(const TimelineMark&) const = default;
};

// Every mark of a whole run, past and future alike, in little memory. The enemy's motion either
// faults at a pass or repeats a round from pass K every P passes for ever (ExactForecast), and
// its turns, falls and landings, which follow from its motion alone, repeat with it: the passes
// up to the fault or to K + P are run once with the real rules, and the marks beyond are those
// of the round, P passes later each time, up to a fault of the animation, however far.
class TimelineMarks {
 public:
  // No level: no marks.
  TimelineMarks() = default;

  // The marks of a run of enemy from its start (as it stands before pass 1) over map.
  TimelineMarks(const clsEnemy& start, const TileMap& map);

  // The same from the whole future of that run, already worked out, over the future's map.
  TimelineMarks(const clsEnemy& start, const ExactForecast& future);

  // The first pass from pass `from` on with a mark of the kind, if there is one.
  std::optional<int64_t> Next(TimelineMark::Kind kind, int64_t from) const;

  // The marks of the passes from..to, in pass order, the kinds of one pass in their order.
  std::vector<TimelineMark> Between(int64_t from, int64_t to) const;

  // The pass that stops the run with a fault, if one does.
  std::optional<int64_t> FaultPass() const { return Next(TimelineMark::Kind::Fault, 0); }

 private:
  // For each kind, its passes in order: up to charted_ for those that repeat.
  std::array<std::vector<int64_t>, TimelineMark::kKinds> passes_;
  int64_t charted_ = 0;    // the last pass run: the fault's, or the end of the first round
  int64_t roundFrom_ = 0;  // the round: the state after this pass comes back ...
  int64_t period_ = 0;     // ... this many passes later; 0 when the run stops first
  int64_t lastPass_ = -1;  // the last pass with marks at all (the fault's); -1: no end
};
