#include "app/edit/LevelEditor.h"

#include <algorithm>
#include <utility>

#include "base/Fault.h"
#include "base/TextFile.h"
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
    return Told(EditedLevel(level_, Current().Map, Current().Start));
  }
  try {
    return Told(ReadFiles());
  } catch (const Fault&) {
    told_.clear();  // a level that does not read has no warnings; the next one tells all its own
    throw;
  }
}

Level LevelEditor::ReadFiles() {
  rereadWanted_ = false;
  levelRead_ = false;
  LevelFiles files = ReadLevelFiles(dir_);
  Level level = ReadLevel(files);
  read_ = std::move(files);
  saved_ = LevelEdit{level.Map, level.Enemy.StartCell};
  level_ = level;
  levelRead_ = true;
  // The files as read are a state of their own, which undo can leave again.
  if (history_.empty()) {
    history_.push_back(saved_);
  } else if (Current() != saved_) {
    Arrive(saved_);
  }
  return level;
}

Level LevelEditor::Told(Level level) {
  std::vector<Warning> all = level.Warnings;
  std::erase_if(level.Warnings, [this](const Warning& warning) {
    return std::find(told_.begin(), told_.end(), warning) != told_.end();
  });
  told_ = std::move(all);
  return level;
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

std::string LevelEditor::Save(const AskConflict& ask) {
  if (!levelRead_) return "not saved: the level has not read";
  const std::filesystem::path mapPath = dir_ / kMapFileName;
  const std::filesystem::path enemyPath = dir_ / kEnemyFileName;
  const bool startMoved = Current().Start != saved_.Start;

  // Another program's save since the files were read is not overwritten without asking.
  std::string changed;
  const std::optional<std::string> enemyOnDisk =
      startMoved ? OnDisk(enemyPath) : std::optional<std::string>();
  if (OnDisk(mapPath) != read_.MapText) changed = kMapFileName;
  if (startMoved && enemyOnDisk != read_.EnemyText) {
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

  // The start goes into the definition as it is on disk now: what another program changed in
  // it stays (a definition that cannot be read keeps the bytes read).
  const std::string& enemyBase = enemyOnDisk ? *enemyOnDisk : read_.EnemyText;
  const bool theirsKept = startMoved && enemyBase != read_.EnemyText;
  std::string words;
  std::optional<std::string> enemyText;
  if (startMoved) {
    StartCellRewrite rewrite = RewriteStartCell(enemyBase, read_.EnemyLabel, Current().Start);
    enemyText = std::move(rewrite.Bytes);
    if (!enemyText) words = rewrite.WhyNot;
  }
  const std::string mapText = UsualMapText(Current().Map);
  try {
    SafeWrite(mapPath, mapText);
    if (enemyText) SafeWrite(enemyPath, *enemyText);
  } catch (const Fault& fault) {
    forgetOwnWrites_();
    // The map may have been written before the definition failed: its bytes are what is read.
    if (OnDisk(mapPath) == mapText) {
      read_.MapText = mapText;
      saved_.Map = Current().Map;
    }
    return std::string("not saved: ") + fault.what();
  }
  forgetOwnWrites_();
  if (!layoutNoted_ && !InUsualLayout(read_.MapText, read_.MapLabel)) {
    layoutNoted_ = true;
    words = "map.txt rewritten as ten lines of ten numbers" + (words.empty() ? "" : "; " + words);
  }
  read_.MapText = mapText;
  saved_.Map = Current().Map;
  if (enemyText) {
    read_.EnemyText = *enemyText;
    saved_.Start = Current().Start;
    // The run goes on with the other program's definition, as saved, from its next start-up.
    if (theirsKept) rereadWanted_ = true;
  }
  return words.empty() ? "saved" : "saved the map; " + words;
}
