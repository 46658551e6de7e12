#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/forecast/ExactForecast.h"
#include "app/lsp/LevelNotes.h"
#include "playfield/Level.h"

// The two files of a level as the editor has them: the unsaved buffer of each that is open,
// the other as it is on disk. Labels name the files in messages, as --check names them.
struct LevelTexts {
  LevelFiles Files;
  bool MapRead = true;  // false: the map could not be read, and MapText is empty
};

// How one if of the script fares in the level's whole future.
struct IfFuture {
  int64_t Runs = 0;     // in a round, or up to the stop
  int64_t Matches = 0;  // of those, how many let its commands run
  std::optional<int64_t> FirstRun;
  std::optional<int64_t> FirstMatch;
  std::string FirstWords;  // the decision log's sentence of its first match, else of its first run
};

// The passes of the level run once up to the end of the motion's first round (or to the stop,
// when it comes before), with what each if decided and which cells the enemy stood in.
struct LevelRun {
  std::map<int32_t, IfFuture> Ifs;         // by script entry
  std::map<int32_t, int64_t> FirstInCell;  // map index: the first pass the enemy stands there
  int64_t Passes = 0;                      // passes run
  std::optional<int64_t> RoundFrom;        // the round counted is the passes after this one
};

// What the server knows of a level from its texts: each file's warnings and faults at their
// places, and, when the level reads, its exact future and the verdict on the root element.
struct LevelAnalysis {
  std::vector<LevelNote> DefinitionNotes;
  std::vector<LevelNote> MapNotes;
  std::optional<Level> Read;
  std::optional<ExactForecast> Future;
  std::string Verdict;  // "never stops: from pass 198 ...", or "" when the level does not read
  // The script entry of every <if>, by its start tag's line and column.
  std::map<std::pair<int32_t, int32_t>, int32_t> IfEntries;

  // The run behind the hovers, made on first asking.
  const LevelRun& Run() const;

 private:
  mutable std::optional<LevelRun> run_;
};

// Reads the level from the texts as --check reads it from disk, forecasts it, and places
// every warning, fault and the verdict. A map that does not read still lets the definition be
// checked, against an empty map.
LevelAnalysis AnalyseLevel(const LevelTexts& texts);
