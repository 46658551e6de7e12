#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/edit/LevelEditor.h"
#include "app/run/PassObserver.h"
#include "enemy/EnemyBox.h"
#include "platform/Screen.h"

class LiveView;
class Session;

// The editor's side of the window: the mouse paints blocks and drags the enemy's start, the keys
// undo, redo and save, and closing asks before unsaved edits go. Every edit asks the run to start
// again on the edited level, on to the pass the window showed, at the next pass's top.
class EditController final : public PassObserver {
 public:
  EditController(Screen& screen, Session& session, LiveView& view, LevelEditor& editor);

  // A key of the window; whether it was the editor's.
  bool Pressed(const KeyPress& key);

  void Mouse(const MouseEvent& event);

  // Turns a value of plonket.xml by steps (the panel's wheel, drag, click or Up and Down; see
  // LevelEditor::Turn): the run starts again on the edited level, as after painting; a value
  // that does not turn says why in the status line.
  void TurnValue(const ValueAddress& value, int32_t steps);

  // The level for the run's start-up, as the editor holds it.
  Level TakeLevel();

  // The map a level whose definition does not read still shows, as painted.
  std::optional<TileMap> MapShown() const { return editor_.MapShown(); }

  // How the playfield shows the map again after a paint while the definition does not read:
  // the run, which holds on its fault, does not start again for it.
  void RedrawMapWith(std::function<void()> redraw) { redrawMap_ = std::move(redraw); }

  // The files changed on disk: while edits are unsaved the status line says so; returns what to
  // say on standard error, if anything.
  std::optional<std::string> FilesChanged();

  // The window is being closed: unsaved edits are saved, discarded or keep the window open.
  void BeforeClosing(int16_t& Cancel);

  // It follows the box on the screen, through every pass the window shows.
  bool SeesEveryPass() const override { return true; }
  bool SkipsPassesUnseen() const override { return true; }
  void StartedUp(const StartUpReport& start) override;
  void PassEnded(const PassReport& pass) override;
  void Restart() override { box_.reset(); }

 private:
  enum class Stroke { None, Paint, Clear, Enemy };

  // The cell of the playfield under a window pixel, counted from 1.
  std::optional<Coord> CellAt(int32_t x, int32_t y) const;
  bool OnEnemy(int32_t x, int32_t y) const;
  // Whether editing may go on now; says why not when it may not.
  bool MayEdit();
  bool Paintable() const;
  void Press(const MouseEvent& event);
  void PaintAt(const Coord& cell);
  void Apply(const LevelEdit& edit);
  void Restarted();
  void Save();
  void Tell(std::string words);
  void ShowWords();

  Screen& screen_;
  Session& session_;
  LiveView& view_;
  LevelEditor& editor_;
  int16_t value_ = 1;  // what the left button paints
  // The enemy's box after the last pass, or on its start before one: the one drawn.
  std::optional<EnemyBox> box_;
  Stroke stroke_ = Stroke::None;
  MouseEvent::Button strokeButton_ = MouseEvent::Button::NoButton;
  std::string lastWord_;
  bool captionMarked_ = false;
  std::string diskNotice_;  // the notice of another program's save, while it may be shown
  std::function<void()> redrawMap_;
};
