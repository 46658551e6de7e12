#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "enemy/Coord.h"
#include "enemy/TileMap.h"
#include "enemy/ValueAddress.h"
#include "playfield/Level.h"

// What the designer edits of a level: the blocks of the map, the enemy's start cell and the
// definition's bytes with every other value changed in them (the start is never written into
// them before a save: it comes from Start).
struct LevelEdit {
  TileMap Map;
  Coord Start;
  std::string Definition;
  friend bool operator==(const LevelEdit&, const LevelEdit&) = default;
};

// The level as the designer edits it in the window: what the files held when they were last
// read or saved, the edits since, every state since the window opened for undo and redo, and
// the save that writes the edits back without ever losing a file.
class LevelEditor {
 public:
  // The answers a save may need: when a file changed on disk since it was read.
  enum class Conflict { Overwrite, Reload, Cancel };
  using AskConflict = std::function<Conflict(const std::string& files)>;

  // Edits the level in dir. forgetOwnWrites is called right after a save has written its
  // files, so that whoever follows the files does not read them again for it.
  LevelEditor(std::filesystem::path dir, std::function<void()> forgetOwnWrites);

  // The level for a start-up: after an edit, the edited copy, no file read; otherwise the files
  // again, except that unsaved edits are kept over another program's save. A level that does not
  // read is a fault, and editing waits until one does.
  Level TakeLevel();

  // Whether the level has read, so that there is something to edit.
  bool HasLevel() const { return levelRead_; }

  // Whether only the map has read (the definition does not): the map can still be painted and
  // saved, and each start-up tries the definition again, keeping the map painted.
  bool MapOnly() const { return mapOnly_; }
  bool HasMap() const { return levelRead_ || mapOnly_; }

  // The map a level that did not read still shows, while MapOnly.
  std::optional<TileMap> MapShown() const {
    return mapOnly_ ? std::optional<TileMap>(Current().Map) : std::nullopt;
  }

  // The state edited now; only while HasMap.
  const LevelEdit& Current() const { return history_[at_]; }
  bool Unsaved() const { return HasMap() && Current() != saved_; }

  // Changes the level while a stroke (a click or a drag) goes on; the first change of a stroke
  // opens a new state for undo, later ones change that state. EndStroke closes it.
  void Change(const LevelEdit& edit);
  void EndStroke() { strokeOpen_ = false; }

  // Turns a value of the definition by steps (see TurnValueText), as one edit of its own: the
  // start's XValue and YValue move the start, any other value is written into Definition.
  // Empty when it turned, else why not (the value comes from a reference, it is no value the
  // rules read, ...).
  std::string Turn(const ValueAddress& value, int32_t steps);

  // Steps back or forward through the states; false when there is none to go to.
  bool Undo();
  bool Redo();

  // Writes the edits to the files; returns what the status line says. A failure keeps the edits.
  // A file another program changed is overwritten only when ask answers Overwrite (the start is
  // written into its bytes as on disk now, keeping their other changes); Reload takes it up. A
  // file without edits is never written.
  std::string Save(const AskConflict& ask);

  // The files another program changed on disk since they were read or saved ("map.txt",
  // "plonket.xml" or both), each save of theirs told once; nothing when none changed.
  std::optional<std::string> ChangedOnDisk();
  // Of those, the ones with edits unsaved: the others are taken up at the next start-up that is
  // not an edit's, the edits to the other file staying.
  std::optional<std::string> ChangedUnderEdits();

  // Whether the map, and the definition (its values or the start), have edits unsaved.
  bool MapEdited() const { return HasMap() && Current().Map != saved_.Map; }
  bool DefinitionEdited() const {
    return HasMap() &&
           (Current().Start != saved_.Start || Current().Definition != saved_.Definition);
  }

  // Whether both files on disk hold what they held when last read or saved.
  bool OnDiskAsRead() const;

  // Whether the last save wants the run to start again on the files as they are on disk: it
  // was answered with Reload, or Overwrite kept another program's changes to the definition.
  bool RereadWanted() const { return rereadWanted_; }

 private:
  void Arrive(const LevelEdit& state);
  Level ReadFiles();
  // While edits are unsaved: another program's save of a file with no edits is read.
  void TakeUpUnedited();
  std::optional<std::string> Changed(bool map, bool definition);
  // After the definition did not read: the map alone, when nothing painted is unsaved.
  void ReadMapAlone();
  // The level of the state edited now, read from its definition's bytes in memory.
  Level EditedNow();
  // The level read from the definition's bytes: the one last read from disk, else the last
  // edited bytes read.
  const Level& LevelOf(const std::string& definition);

  std::filesystem::path dir_;
  std::function<void()> forgetOwnWrites_;
  LevelFiles read_;  // the files' bytes as last read or written
  LevelEdit saved_;  // what those bytes hold
  Level level_;      // the level as last read from definitionRead_, which edits are copies of
  std::string definitionRead_;
  Level turned_;  // the level read from turnedDefinition_, the last edited bytes read
  std::string turnedDefinition_;
  Level moved_;  // the level read with the start written into the edited bytes, from these two
  std::optional<std::pair<std::string, Coord>> movedFrom_;
  bool levelRead_ = false;
  bool mapOnly_ = false;
  bool rereadWanted_ = false;
  bool editPending_ = false;  // the next start-up is for an edit
  bool layoutNoted_ = false;  // the rewrite of an unusual map layout was told of
  // The bytes of each file on disk that a change was last told of, so a change is told once.
  std::optional<std::string> mapNoticed_;
  std::optional<std::string> enemyNoticed_;
  std::vector<LevelEdit> history_;  // empty until the level first reads
  size_t at_ = 0;
  bool strokeOpen_ = false;
};
