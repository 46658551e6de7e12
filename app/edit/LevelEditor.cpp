#include "app/edit/LevelEditor.h"

#include <algorithm>
#include <utility>

#include "app/edit/ValueTurn.h"
#include "base/Fault.h"
#include "base/TextFile.h"
#include "enemy/SameElement.h"
#include "enemy/StartCellRewrite.h"
#include "platform/SafeWrite.h"
#include "playfield/MapFile.h"
#include "playfield/MapText.h"

namespace {

// The bytes on disk now, or nothing when the file cannot be read.
std::optional<std::string> OnDisk(const std::filesystem::path& path) {
  try {
    return ReadWholeFile(path);
  } catch (const Fault&) {
    return std::nullopt;
  }
}

}  // namespace

LevelEditor::LevelEditor(std::filesystem::path dir, std::function<void()> forgetOwnWrites)
    : dir_(std::move(dir)), forgetOwnWrites_(std::move(forgetOwnWrites)) {}

Level LevelEditor::TakeLevel() {
  const bool edited = std::exchange(editPending_, false);
  if (levelRead_ && !rereadWanted_ && (edited || Unsaved())) {
    if (!edited) TakeUpUnedited();
    return EditedNow();
  }
  try {
    return ReadFiles();
  } catch (const Fault&) {
    ReadMapAlone();
    throw;
  }
}

void LevelEditor::ReadMapAlone() {
  if (mapOnly_ && Unsaved()) return;  // the map painted stays until it is saved
  const std::filesystem::path path = dir_ / kMapFileName;
  std::string text;
  TileMap map;
  try {
    text = ReadWholeFile(path);
    ReadMapText(text, FileLabel(path), map);
  } catch (const Fault&) {
    mapOnly_ = false;
    return;
  }
  mapOnly_ = true;
  read_.MapLabel = FileLabel(path);
  read_.MapText = std::move(text);
  LevelEdit state = history_.empty() ? LevelEdit{} : Current();
  state.Map = map;
  saved_ = state;
  if (history_.empty()) {
    history_.push_back(state);
  } else if (Current() != state) {
    Arrive(state);
  }
}

Level LevelEditor::ReadFiles() {
  rereadWanted_ = false;
  levelRead_ = false;
  // The map painted while the definition did not read stays an edit of the level that reads.
  const std::optional<TileMap> painted =
      mapOnly_ && Unsaved() ? std::optional<TileMap>(Current().Map) : std::nullopt;
  LevelFiles files = ReadLevelFiles(dir_);
  Level level = ReadLevel(files);
  movedFrom_.reset();
  mapOnly_ = false;
  read_ = std::move(files);
  saved_ = LevelEdit{level.Map, level.Enemy.StartCell, read_.EnemyText};
  level_ = level;
  definitionRead_ = read_.EnemyText;
  levelRead_ = true;
  // The files as read are a state of their own, which undo can leave again.
  if (history_.empty()) {
    history_.push_back(saved_);
  } else if (Current() != saved_) {
    Arrive(saved_);
  }
  if (painted && *painted != saved_.Map) {
    LevelEdit edit = saved_;
    edit.Map = *painted;
    Arrive(edit);
    return EditedNow();
  }
  return level;
}

const Level& LevelEditor::LevelOf(const std::string& definition) {
  if (definition == definitionRead_) return level_;
  // An edit reads the definition once, for every start-up until the next edit of it.
  if (definition != turnedDefinition_) {
    turned_ = ReadLevel(LevelFiles{read_.MapLabel, read_.MapText, read_.EnemyLabel, definition});
    turnedDefinition_ = definition;
  }
  return turned_;
}

Level LevelEditor::EditedNow() {
  const LevelEdit& now = Current();
  const Level& turned = LevelOf(now.Definition);
  if (now.Start == turned.Enemy.StartCell) return EditedLevel(turned, now.Map, now.Start);
  // A moved start is read from the bytes with it written in, as a save would write it: what the
  // level shows of its definition (the XValue and YValue written there, where they stand) is
  // the start as it is now. A start the bytes cannot take (a reference) keeps their text.
  if (movedFrom_ != std::make_pair(now.Definition, now.Start)) {
    movedFrom_ = std::make_pair(now.Definition, now.Start);
    StartCellRewrite rewrite = RewriteStartCell(now.Definition, read_.EnemyLabel, now.Start);
    moved_ = rewrite.Bytes ? ReadLevel(LevelFiles{read_.MapLabel, read_.MapText, read_.EnemyLabel,
                                                  *std::move(rewrite.Bytes)})
                           : turned;
  }
  return EditedLevel(moved_, now.Map, now.Start);
}

std::string LevelEditor::Turn(const ValueAddress& address, int32_t steps) {
  if (!levelRead_) return "the level has not read";
  LevelEdit edit = Current();
  const ValueInFile value = FindValue(edit.Definition, address.Element, address.Attribute);
  if (value.SetsStart && (address.Attribute == "XValue" || address.Attribute == "YValue")) {
    // The start moves as a drag moves it; a start from a reference is refused only by a save.
    int32_t& start = address.Attribute == "XValue" ? edit.Start.X : edit.Start.Y;
    start = TurnedStartValue(start, steps);
  } else {
    const TurnedValue turned = TurnValueText(value, address.Attribute, steps);
    if (!turned.Text) return turned.WhyNot;
    StartCellRewrite rewrite =
        RewriteValues(edit.Definition, read_.EnemyLabel,
                      {AttributeValue{address.Element, address.Attribute, *turned.Text}});
    if (!rewrite.Bytes) return rewrite.WhyNot;
    edit.Definition = *std::move(rewrite.Bytes);
  }
  strokeOpen_ = false;
  Change(edit);
  strokeOpen_ = false;
  return "";
}

void LevelEditor::TakeUpUnedited() {
  LevelEdit state = Current();
  if (!MapEdited()) {
    const std::optional<std::string> map = OnDisk(dir_ / kMapFileName);
    if (map && *map != read_.MapText) {
      try {
        level_ = ReadLevel(LevelFiles{read_.MapLabel, *map, read_.EnemyLabel, definitionRead_});
        read_.MapText = *map;
        saved_.Map = level_.Map;
        state.Map = level_.Map;
      } catch (const Fault&) {
        // A map that does not read is told by the notice; the edits go on with the one read.
      }
    }
  }
  if (!DefinitionEdited()) {
    const std::optional<std::string> definition = OnDisk(dir_ / kEnemyFileName);
    if (definition && *definition != read_.EnemyText) {
      try {
        level_ =
            ReadLevel(LevelFiles{read_.MapLabel, read_.MapText, read_.EnemyLabel, *definition});
        read_.EnemyText = *definition;
        definitionRead_ = *definition;
        saved_.Definition = *definition;
        saved_.Start = level_.Enemy.StartCell;
        state.Definition = *definition;
        state.Start = level_.Enemy.StartCell;
      } catch (const Fault&) {
      }
    }
  }
  // The edited level's copies were read with the files as they were.
  movedFrom_.reset();
  turnedDefinition_.clear();
  if (state != Current()) Arrive(state);
}

std::optional<std::string> LevelEditor::ChangedOnDisk() {
  return Changed(true, levelRead_);
}

std::optional<std::string> LevelEditor::ChangedUnderEdits() {
  return Changed(MapEdited(), levelRead_ && DefinitionEdited());
}

std::optional<std::string> LevelEditor::Changed(bool map, bool definition) {
  std::string changed;
  const auto check = [&](const char* name, const std::string& read,
                         std::optional<std::string>& noticed) {
    const std::optional<std::string> now = OnDisk(dir_ / name);
    if (now == read || now == noticed) return;
    noticed = now;
    changed += std::string(changed.empty() ? "" : " and ") + name;
  };
  if (map) check(kMapFileName, read_.MapText, mapNoticed_);
  if (definition) check(kEnemyFileName, read_.EnemyText, enemyNoticed_);
  return changed.empty() ? std::nullopt : std::optional<std::string>(changed);
}

bool LevelEditor::OnDiskAsRead() const {
  return OnDisk(dir_ / kMapFileName) == read_.MapText &&
         (!levelRead_ || OnDisk(dir_ / kEnemyFileName) == read_.EnemyText);
}

void LevelEditor::Arrive(const LevelEdit& state) {
  history_.resize(at_ + 1);  // a new state drops what redo could have brought back
  history_.push_back(state);
  ++at_;
}

void LevelEditor::Change(const LevelEdit& edit) {
  if (edit == Current()) return;
  editPending_ = true;
  if (strokeOpen_) {
    history_[at_] = edit;
    history_.resize(at_ + 1);
    return;
  }
  Arrive(edit);
  strokeOpen_ = true;
}

bool LevelEditor::Undo() {
  strokeOpen_ = false;
  if (at_ == 0) return false;
  --at_;
  editPending_ = true;
  return true;
}

bool LevelEditor::Redo() {
  strokeOpen_ = false;
  if (at_ + 1 >= history_.size()) return false;
  ++at_;
  editPending_ = true;
  return true;
}

namespace {

// The values, numbered as in the file as last read or written, put into the same elements of the
// file on disk (see FindSameElement); why not when an element they stand in is not there as it was
// read: another program's save may have put an element before it or moved it into another section.
std::optional<std::string> IntoSameElements(std::string_view read, std::string_view onDisk,
                                            std::vector<AttributeValue>& values) {
  for (AttributeValue& value : values) {
    const SameElement same = FindSameElement(read, value.Element, onDisk);
    if (same.Where == SameElement::Found::Same) {
      value.Element = same.Element;
      continue;
    }
    const std::string element = "<" + FindValue(read, value.Element, value.Attribute).Element + ">";
    return "plonket.xml on disk has the " + element + " of " + value.Attribute +
           (same.Where == SameElement::Found::Moved ? " at another place" : " changed or removed");
  }
  return std::nullopt;
}

// Why the start may not go into the file on disk, when the <properties> that set it in the file
// as last read or written is not there as it was, or no longer sets the start.
std::optional<std::string> StartStandsAsRead(std::string_view read, std::string_view onDisk) {
  const std::optional<int32_t> setter = StartElement(read);
  if (read == onDisk || !setter) return std::nullopt;  // nothing moved, or the rewrite says why
  const SameElement same = FindSameElement(read, *setter, onDisk);
  if (same.Where == SameElement::Found::Same && StartElement(onDisk) == same.Element) {
    return std::nullopt;
  }
  const std::string where = same.Where == SameElement::Found::Same    ? "no longer setting it"
                            : same.Where == SameElement::Found::Moved ? "at another place"
                                                                      : "changed or removed";
  return "plonket.xml on disk has the <properties> that set the start " + where;
}

}  // namespace

std::string LevelEditor::Save(const AskConflict& ask) {
  if (!HasMap()) return "not saved: the level has not read";
  const std::filesystem::path mapPath = dir_ / kMapFileName;
  const std::filesystem::path enemyPath = dir_ / kEnemyFileName;
  const bool startMoved = Current().Start != saved_.Start;
  const bool valuesTurned = Current().Definition != saved_.Definition;
  // A definition that does not read is not written: the map alone is saved.
  const bool enemyEdited = levelRead_ && (startMoved || valuesTurned);
  const bool mapEdited = Current().Map != saved_.Map;

  // Another program's save since the files were read is not overwritten without asking; one of
  // a file without edits is taken up as it is, and that file is not written.
  std::string changed;
  const std::optional<std::string> enemyOnDisk = OnDisk(enemyPath);
  const bool mapTheirs = OnDisk(mapPath) != read_.MapText;
  const bool mapKept = mapTheirs && !mapEdited;
  const bool enemyTaken = levelRead_ && !enemyEdited && enemyOnDisk != read_.EnemyText;
  if (mapTheirs && mapEdited) changed = kMapFileName;
  if (enemyEdited && enemyOnDisk != read_.EnemyText) {
    changed += std::string(changed.empty() ? "" : " and ") + kEnemyFileName;
  }
  if (!changed.empty()) {
    switch (ask(changed)) {
      case Conflict::Overwrite:
        break;
      case Conflict::Reload:
        rereadWanted_ = true;
        return "reloaded " + changed + " as it is on disk";
      case Conflict::Cancel:
        return "not saved: " + changed + " changed on disk";
    }
  }

  // The values and the start go into the definition as it is on disk now: what another program
  // changed in it stays (a definition that cannot be read keeps the bytes read).
  const std::string& enemyBase = enemyOnDisk ? *enemyOnDisk : read_.EnemyText;
  const bool theirsKept = enemyEdited && enemyBase != read_.EnemyText;
  std::string words;
  std::optional<std::string> enemyText;
  bool valuesWritten = false, startWritten = false;
  if (!levelRead_) words = "plonket.xml is not written: it does not read";
  if (enemyEdited && valuesTurned) {
    std::optional<std::vector<AttributeValue>> values =
        ChangedValues(saved_.Definition, Current().Definition);
    std::optional<std::string> moved;
    if (!values) {
      words = "the values are not saved: plonket.xml was read again since they were changed";
    } else if ((moved = IntoSameElements(read_.EnemyText, enemyBase, *values))) {
      words = "the values are not saved: " + *moved;
    } else {
      StartCellRewrite rewrite = RewriteValues(enemyBase, read_.EnemyLabel, *values);
      enemyText = std::move(rewrite.Bytes);
      if (!enemyText) words = "the values are not saved: " + rewrite.WhyNot;
      valuesWritten = enemyText.has_value();
    }
  }
  const std::optional<std::string> startMovedAway =
      enemyEdited && startMoved ? StartStandsAsRead(read_.EnemyText, enemyBase) : std::nullopt;
  if (startMovedAway && (valuesWritten || !valuesTurned)) {
    words = "the start is not saved: " + *startMovedAway;
  } else if (enemyEdited && startMoved && (valuesWritten || !valuesTurned)) {
    StartCellRewrite rewrite =
        RewriteStartCell(enemyText ? *enemyText : enemyBase, read_.EnemyLabel, Current().Start);
    if (rewrite.Bytes) {
      enemyText = std::move(rewrite.Bytes);
      startWritten = true;
    } else {
      words = rewrite.WhyNot;
    }
  }
  const std::string mapText = UsualMapText(Current().Map);
  bool mapWritten = false;
  try {
    if (!mapKept) SafeWrite(mapPath, mapText);
    mapWritten = !mapKept;
    if (enemyText) SafeWrite(enemyPath, *enemyText);
  } catch (const Fault& fault) {
    forgetOwnWrites_();
    if (!mapWritten) return std::string("not saved: ") + fault.what();
    // The map was written before the definition failed: its bytes are what is read.
    read_.MapText = mapText;
    saved_.Map = Current().Map;
    return std::string("saved map.txt; plonket.xml not saved: ") + fault.what();
  }
  forgetOwnWrites_();
  if (!mapKept && !layoutNoted_ && !InUsualLayout(read_.MapText, read_.MapLabel)) {
    layoutNoted_ = true;
    words = "map.txt rewritten as ten lines of ten numbers" + (words.empty() ? "" : "; " + words);
  }
  if (!mapKept) {
    read_.MapText = mapText;
    saved_.Map = Current().Map;
  }
  if (enemyText) {
    read_.EnemyText = *enemyText;
    if (valuesWritten) saved_.Definition = Current().Definition;
    if (startWritten) saved_.Start = Current().Start;
    // The run goes on with the other program's definition, as saved, from its next start-up.
    if (theirsKept) rereadWanted_ = true;
  }
  // Another program's file that had no edits is taken up with the saved one at the next
  // start-up, when nothing is left unsaved: the run is then of the files on disk.
  if ((mapKept || enemyTaken) && Current() == saved_) {
    rereadWanted_ = true;
    const std::string taken = mapKept && enemyTaken
                                  ? std::string(kMapFileName) + " and " + kEnemyFileName
                              : mapKept ? kMapFileName
                                        : kEnemyFileName;
    if (words.empty()) words = "took up " + taken + " as another program saved it";
    return (mapKept && !enemyText ? "" : "saved; ") + words;
  }
  return words.empty() ? "saved" : "saved the map; " + words;
}
