#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/run/Narrator.h"
#include "enemy/Coord.h"

// An event of the run that a designer can stop it at, in the decision log's vocabulary.
struct BreakEvent {
  enum class Kind { Turn, Fall, Land, If, Enter, OutOfSight, Fault };

  Kind What = Kind::Turn;
  Coord Cell;  // with Enter: the cell entered

  bool operator==(const BreakEvent&) const = default;
};

// The events as written on the command line, or why the words are wrong.
struct ParsedBreakEvents {
  std::vector<BreakEvent> Events;
  std::string Error;  // empty when the words are good
};

// "turn,fall,enter:3,5": names separated by commas; enter takes a column and a row. A word
// that is no event is an error that lists the events, with the one most likely meant.
ParsedBreakEvents ParseBreakEvents(const std::string& text, const std::string& option);

// The events, as they are written: "turn, fall, land, if, enter:C,R, out-of-sight, fault".
std::string BreakEventNames();

// What a run does without the events: "turning or falling", "entering column 3, row 5".
std::string WithoutWords(const std::vector<BreakEvent>& events);

// Hears the enemy as the decision log does and keeps the first sentence of the log that tells
// of one of the events, since it was last taken. Out of sight and faults are no decisions of
// the rules: whoever runs the passes tells of them (OutOfSight, Faulted).
class EventSpotter final : public Narrator {
 public:
  // walkingX: the enemy's step to the side as it stands when the spotting starts (the
  // script's commands, which alone can turn it, come after the cell is entered).
  EventSpotter(std::vector<BreakEvent> events, int32_t walkingX);

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override;
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override;
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override;
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override;

  // A pass left the enemy out of sight, or in sight; going out of sight is the event.
  void Seen(bool outOfSight, const std::string& sentence);

  // The pass faulted, in the run's words.
  void Faulted(const std::string& sentence);

  // The sentence of the first event heard since the last call, if any.
  std::optional<std::string> Take();

  bool Wants(BreakEvent::Kind kind) const;

  // The events spotted from now on, in place of those given before.
  void Want(std::vector<BreakEvent> events) { events_ = std::move(events); }

 private:
  void Said(Event event, const std::string& sentence) override;
  void Heard(const std::optional<BreakEvent>& event, const std::string& sentence);

  std::vector<BreakEvent> events_;
  int32_t walkingX_;
  bool outOfSight_ = false;
  std::optional<BreakEvent> pending_;  // the event the sentence about to be said tells of
  std::optional<std::string> hit_;
};
