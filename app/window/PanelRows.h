#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window/LiveState.h"
#include "enemy/ValueAddress.h"
#include "playfield/Level.h"

// A place in one of the level's files, counted from 1.
struct FilePlace {
  std::string File;
  int32_t Line = 0;
  int32_t Column = 0;
  friend bool operator==(const FilePlace&, const FilePlace&) = default;
};

// The place a fault's or a warning's words begin with ("plonket.xml:3:31: ..."), if they do.
std::optional<FilePlace> PlaceOf(const std::string& words);

// The stretch of a file a value stands in, from its first character to its last.
struct FileSpan {
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t EndLine = 0;
  int32_t EndColumn = 0;
  // Whether the place lies in the stretch.
  bool Holds(int32_t line, int32_t column) const;
  friend bool operator==(const FileSpan&, const FileSpan&) = default;
};

// One row of the inspector panel, as plain text and colours: the panel wraps its text to its
// width when it draws it, and never cuts it.
struct PanelRow {
  enum class Kind { Heading, Text, Warning, Fault, Value, Script, Log, Legend };
  Kind What = Kind::Text;
  std::string Text;
  uint32_t Ink = 0;                   // 0xAARRGGBB
  uint32_t Swatch = 0;                // a mark drawn before the text in this colour; 0 for none
  int32_t Indent = 0;                 // in characters
  bool Highlighted = false;           // the script entry that ran last, the log line of this pass
  std::optional<FilePlace> About;     // a warning's or fault's place
  std::optional<ValueAddress> Value;  // the value of plonket.xml the row shows
  bool Choice = false;                // the value is one of a few words; else a number
  FileSpan Attribute;                 // where the value's attribute stands
  FileSpan Tag;                       // where the start tag it belongs to stands

  friend bool operator==(const PanelRow&, const PanelRow&) = default;
};

// What the panel shows, top to bottom: warnings and the fault; the enemy's properties; its
// script beside its XML, the last entry run highlighted; the forecast; the window's last words;
// the decision log; the marks' legend. level: the one the run started from (nullptr when none
// read); levelCurrent: the files still read as it; forecast: its words, empty when none.
std::vector<PanelRow> PanelRows(const LiveState& state, const Level* level, bool levelCurrent,
                                const std::string& forecast);

// The value a fault or warning at place is about: the value row whose attribute holds the
// place, else, of the tag that holds it, the first value whose attribute words name (a warning
// at an element names the attribute it means), else its first value. Nothing for a place in
// another file than definition (the definition's name in messages) or in no value's tag.
std::optional<ValueAddress> ValueAt(const std::vector<PanelRow>& rows, const FilePlace& place,
                                    const std::string& definition, const std::string& words);

// The readable line of script entry number entry of the script, e.g. "if the cell ahead ≠ 0 →
// turn around".
std::string ReadableEntry(const std::vector<ScriptEntry>& script, int32_t entry);
