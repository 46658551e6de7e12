#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// The place in a file that a fault names: the file as the user named it, and in it the line
// and the column when they are known (0 when not).
struct FaultPlace {
  std::string File;
  int32_t Line = 0;
  int32_t Column = 0;
};

// Where in the rules a fault of a run was found, when the rules know: the script entry that
// was running, and the cell a rule looked at outside the map.
struct FaultInRules {
  int64_t Pass = 0;          // the pass under way, when the run said; 0 when not
  int32_t Entry = 0;         // the script entry, counted from 1; 0 for none
  bool FallingRule = false;  // the falling rule looked outside the map
  bool Script = false;       // the script's if looked outside the map
  bool Animation = false;    // the animation's counters ran out of their range
  int32_t Column = 0;        // the cell it looked at, and its map index
  int32_t Row = 0;
  int32_t Index = 0;
};

// The one exception type of the program: something in the files or in the run that stops it.
// It carries a sentence meant for the user; the place that catches it reports it. A fault
// found in a file also carries that place as facts, for those that point at it (an editor, CI),
// so that nobody needs to read it back out of the words, where a file's name may hold ": ".
class Fault : public std::runtime_error {
 public:
  explicit Fault(const std::string& message) : std::runtime_error(message) {}

  // "FILE:LINE:COLUMN: sentence", "FILE:LINE: sentence" or "FILE: sentence".
  Fault(const FaultPlace& place, const std::string& sentence);

  // A fault of the rules, with what they know of where it was found.
  Fault(const std::string& message, const FaultInRules& rules);

  // The place, when the fault names one.
  const FaultPlace* Place() const { return place_.get(); }

  // Where in the rules it was found, when they said.
  const FaultInRules* InRules() const { return rules_.get(); }

  // The words after the place (the whole message when it names none).
  std::string Sentence() const { return what() + sentenceAt_; }

  // The same fault at the same place, with more words after its sentence.
  Fault Amended(const std::string& more) const;

 private:
  std::shared_ptr<const FaultPlace> place_;  // shared, so that copying a fault cannot throw
  std::shared_ptr<const FaultInRules> rules_;
  size_t sentenceAt_ = 0;
};
