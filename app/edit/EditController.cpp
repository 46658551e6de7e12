#include "app/edit/EditController.h"

#include <utility>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/clsEnemy.h"

EditController::EditController(Screen& screen, Session& session, LiveView& view,
                               LevelEditor& editor)
    : screen_(screen), session_(session), view_(view), editor_(editor) {
  view_.ShowBlockValues();
  ShowWords();
}

bool EditController::Pressed(const KeyPress& key) {
  if (key.Pressed == Key::Digit && !key.Ctrl && key.Digit >= 1) {
    value_ = static_cast<int16_t>(key.Digit);
    lastWord_.clear();
    ShowWords();
    return true;
  }
  if (!key.Ctrl) return false;
  const bool undo = key.Pressed == Key::Z && !key.Shift;
  const bool redo = (key.Pressed == Key::Z && key.Shift) || key.Pressed == Key::Y;
  if (undo || redo) {
    if (stroke_ != Stroke::None || !MayEdit()) return true;
    if (undo ? editor_.Undo() : editor_.Redo()) {
      lastWord_.clear();
      Restarted();
    } else {
      Tell(undo ? "nothing to undo" : "nothing to redo");
    }
    return true;
  }
  if (key.Pressed == Key::S) {
    if (stroke_ == Stroke::None) Save();
    return true;
  }
  return false;
}

void EditController::Mouse(const MouseEvent& event) {
  switch (event.What) {
    case MouseEvent::Kind::Press:
      if (stroke_ == Stroke::None) Press(event);
      break;
    case MouseEvent::Kind::Move:
      if ((stroke_ == Stroke::Paint || stroke_ == Stroke::Clear) && Paintable()) {
        if (const std::optional<Coord> cell = CellAt(event.X, event.Y)) PaintAt(*cell);
      }
      // The enemy follows the pointer from cell to cell, standing as it would start there.
      if (stroke_ == Stroke::Enemy) view_.ShowDraggedTo(CellAt(event.X, event.Y));
      break;
    case MouseEvent::Kind::Release: {
      if (event.Which != strokeButton_ || stroke_ == Stroke::None) break;
      const std::optional<Coord> cell = CellAt(event.X, event.Y);
      if (stroke_ == Stroke::Enemy && cell && !session_.Halted()) {
        LevelEdit edit = editor_.Current();
        edit.Start = *cell;
        Apply(edit);
      }
      if (stroke_ == Stroke::Enemy) view_.ShowDraggedTo(std::nullopt);
      stroke_ = Stroke::None;
      strokeButton_ = MouseEvent::Button::NoButton;
      editor_.EndStroke();
      break;
    }
    case MouseEvent::Kind::Wheel:
      break;  // the wheel turns values in the panel, nothing on the playfield
    case MouseEvent::Kind::Leave:
      break;  // a stroke goes on until its button is let go, wherever the pointer went
  }
}

void EditController::TurnValue(const ValueAddress& value, int32_t steps) {
  if (stroke_ != Stroke::None || !MayEdit()) return;
  const LevelEdit before = editor_.Current();
  std::string why = editor_.Turn(value, steps);
  if (!why.empty()) return Tell(std::move(why));
  if (editor_.Current() == before) return;  // at its bound: nothing to start again for
  lastWord_.clear();
  Restarted();
}

void EditController::Press(const MouseEvent& event) {
  // The status line, the window's border and a fault over the playfield take no edits.
  const std::optional<Coord> cell = CellAt(event.X, event.Y);
  if (!cell || !Paintable() || !MayEdit()) return;
  switch (event.Which) {
    case MouseEvent::Button::Left:
      stroke_ = !editor_.MapOnly() && OnEnemy(event.X, event.Y) ? Stroke::Enemy : Stroke::Paint;
      break;
    case MouseEvent::Button::Right:
      stroke_ = Stroke::Clear;
      break;
    case MouseEvent::Button::Middle:
      value_ = editor_.Current().Map(MapIndex(cell->X, cell->Y));
      lastWord_.clear();
      ShowWords();
      return;
    case MouseEvent::Button::NoButton:
      return;
  }
  strokeButton_ = event.Which;
  lastWord_.clear();
  if (stroke_ == Stroke::Enemy) {
    view_.ShowDraggedTo(cell);
  } else {
    PaintAt(*cell);
  }
}

void EditController::PaintAt(const Coord& cell) {
  LevelEdit edit = editor_.Current();
  edit.Map.Set(MapIndex(cell.X, cell.Y), stroke_ == Stroke::Clear ? int16_t{0} : value_);
  Apply(edit);
}

void EditController::Apply(const LevelEdit& edit) {
  if (edit == editor_.Current()) return;
  editor_.Change(edit);
  Restarted();
}

void EditController::Restarted() {
  if (editor_.MapOnly()) {
    // The definition still does not read: the map is drawn again, and the fault stays.
    if (redrawMap_) redrawMap_();
  } else {
    // The run goes on in the edited level from the pass the window showed, held if it was.
    session_.StartAgainAt(session_.PassShown());
  }
  ShowWords();
}

bool EditController::Paintable() const {
  // A fault over the playfield takes no edits, unless the map is all there is to edit.
  return !session_.Halted() || editor_.MapOnly();
}

std::optional<std::string> EditController::FilesChanged() {
  if (!editor_.Unsaved()) return std::nullopt;
  // A file without edits is read again at the start-up that follows: nothing to ask about.
  const std::optional<std::string> files = editor_.ChangedUnderEdits();
  if (!files) return std::nullopt;
  const std::string notice =
      *files + " changed on disk while edits are unsaved: Ctrl+S asks " + "whether to overwrite it";
  view_.ShowNotice(notice);
  diskNotice_ = notice;
  return notice;
}

Level EditController::TakeLevel() {
  // The caption follows what was read, also when the reading fails.
  try {
    Level level = editor_.TakeLevel();
    ShowWords();
    return level;
  } catch (const Fault&) {
    ShowWords();
    throw;
  }
}

std::optional<Coord> EditController::CellAt(int32_t x, int32_t y) const {
  const int32_t scale = screen_.Scale();
  return CellUnder(PlayfieldX(x, scale), PlayfieldY(y, scale));
}

void EditController::StartedUp(const StartUpReport& start) {
  // Before the first pass the window shows the enemy on its start: it is grabbed there. A level
  // that did not read has no enemy to grab.
  box_.reset();
  if (start.Enemy) box_ = start.Box;
}

void EditController::PassEnded(const PassReport& pass) {
  box_ = EnemyBox{pass.Pass, pass.Where.X, pass.Where.Y, pass.Where.Column};
}

bool EditController::OnEnemy(int32_t x, int32_t y) const {
  return box_ && box_->Holds(PlayfieldX(x, screen_.Scale()), PlayfieldY(y, screen_.Scale()));
}

bool EditController::MayEdit() {
  if (editor_.HasMap()) return true;
  Tell("editing waits until the level reads: mend the file first");
  return false;
}

void EditController::Save() {
  // A window that cannot show the question keeps the file on disk as it is.
  const std::string words = editor_.Save([this](const std::string& files) {
    const size_t answer =
        screen_.Ask("Changed on disk",
                    files +
                        " changed on disk since it was read. Overwrite it with the edits, "
                        "reload it as it is on disk, or cancel the save?",
                    {"Overwrite", "Reload", "Cancel"});
    return answer == 0   ? LevelEditor::Conflict::Overwrite
           : answer == 1 ? LevelEditor::Conflict::Reload
                         : LevelEditor::Conflict::Cancel;
  });
  // The notice of another program's save holds no more once the files are as the window read
  // them, or are to be read again.
  if (!diskNotice_.empty() && (editor_.RereadWanted() || editor_.OnDiskAsRead())) {
    view_.WithdrawNotice(diskNotice_);
    diskNotice_.clear();
  }
  Tell(words);
  if (editor_.RereadWanted()) session_.Restart();
}

void EditController::BeforeClosing(int16_t& Cancel) {
  if (!editor_.Unsaved()) return;
  size_t answer = 2;
  try {
    answer = screen_.Ask("Unsaved edits", "The level has edits that are not saved. Save them?",
                         {"Save", "Discard", "Cancel"});
  } catch (const Fault& fault) {
    // Without the question the edits are kept: Ctrl+S saves them, then the window closes.
    Tell(std::string(fault.what()) + "; Ctrl+S saves, then close again");
  }
  if (answer == 1) return;
  if (answer == 0) Save();
  // A save that did not go through keeps the window, and the edits, open.
  if (answer == 2 || editor_.Unsaved()) Cancel = -1;
}

void EditController::Tell(std::string words) {
  lastWord_ = std::move(words);
  ShowWords();
}

void EditController::ShowWords() {
  const bool unsaved = editor_.Unsaved();
  if (unsaved != captionMarked_) {
    screen_.SetCaption(unsaved ? "Vantle *" : "Vantle");
    captionMarked_ = unsaved;
  }
  std::string words = "edit: block " + std::to_string(value_) + (unsaved ? "  unsaved" : "");
  if (!lastWord_.empty()) words += "  " + lastWord_;
  view_.ShowEditWords(words);
}
