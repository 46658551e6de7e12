#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "enemy/clsEnemy.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"
#include "playfield/Module1.h"

class Form1;

// Whoever drives the frame loop: it is asked at the points of a pass where a run may differ
// (when to stop, whether to draw, how long to sleep) and hears how each pass ended.
class LoopOwner {
 public:
  virtual ~LoopOwner() = default;

  // The start-up has read the level and drawn its map; the owner may close the window here,
  // and then no pass runs.
  virtual void StartedUp(Form1& form) = 0;

  // A pass begins; the owner may close the window here, making this pass the last, or hold it.
  virtual void PassBegins(Form1& form) = 0;

  // Whether a pass runs now: while a run is held (paused, or waiting for its files) the loop
  // still answers events and sleeps, but the enemy does not move.
  virtual bool RunsPass() const = 0;

  // Whether this pass's picture is drawn into the playfield.
  virtual bool DrawsPass() const = 0;

  // The pass has moved the enemy (and drawn it, when asked to).
  virtual void PassEnded(Form1& form, const Pose& pose) = 0;

  // How long the pass sleeps.
  virtual int32_t SleepMilliseconds() const = 0;
};

// The program's one window: the playfield and the two pictures it draws from, the start-up,
// and the frame loop that drives the game until the window is closed.
class Form1 {
 public:
  // A window on the given screen that reads map.txt and plonket.xml from dataDirectory.
  Form1(Screen& screen, std::filesystem::path dataDirectory);
  Form1(const Form1&) = delete;  // the window's handlers hold on to this one
  Form1& operator=(const Form1&) = delete;

  Picture picPlonket;  // the enemy's sprite sheet: three frames, their masks below them
  Picture picBlock;    // the block image
  Picture picMain;     // the playfield, 320 x 320

  // Copies the block image into every cell of the map that holds a block.
  void DrawMap();

  // DrawMap for the part of the playfield inside area only: the blocks are cut to it.
  void DrawMap(const Rect& area);

  // Runs the whole program: the start-up, then the frame loop until the window is closed,
  // driven by owner. Returns when the process is to end.
  void Form_Load(LoopOwner& owner);

  // The window is being closed: the pass under way is the last one.
  void Form_Unload(int16_t& Cancel);

  // Shows the window, reads the level and draws its map, and puts the enemy on its start.
  void StartUp();

  // One pass of the frame loop, driven by owner: the steps below, in their order.
  void Pass(LoopOwner& owner);

  // The steps of one pass: the event pump; the enemy's step, position and frame; the drawing
  // of the blocks and the enemy; the sleep.
  void DoEvents();
  Pose MoveEnemy();
  // The pass's picture: the clear, the blocks and the enemy's two blits. When the playfield
  // still holds the last picture drawn, over the same map, only the enemy's last box differs
  // from a cleared playfield with its blocks, so the clear and the blocks are done only there:
  // the picture is the same, pixel for pixel.
  void DrawPlayfield(const Pose& pose);
  void Sleep(int32_t milliseconds);

  // What the last start-up found worth telling the designer about the level's files.
  const std::vector<Warning>& Warnings() const { return warnings_; }

  // The one enemy, created on first use.
  clsEnemy& Enemy();

  // Who hears what the enemy looks at and decides, from now on and after every start-up;
  // nullptr for nobody.
  void WatchEnemy(EnemyObserver* observer);

  // Where the start-up takes the level from, instead of reading the directory's files; an
  // empty source puts the files back.
  using LevelSource = std::function<Level()>;
  void TakeLevelFrom(LevelSource source) { levelSource_ = std::move(source); }

  // Asked when the user closes the window, before Form_Unload: it may set Cancel to keep the
  // window open. The run's own ends (a restart, the last pass) never ask.
  using CloseQuery = std::function<void(int16_t& Cancel)>;
  void AskBeforeClosing(CloseQuery query) { closeQuery_ = std::move(query); }

  int16_t Quitting = 0;  // False is 0, True is -1

 private:
  // The block of the cell whose top-left pixel is (x, y), cut to area.
  void DrawBlock(int32_t x, int32_t y, const Rect& area);

  Screen& screen_;
  std::filesystem::path dataDirectory_;
  std::unique_ptr<clsEnemy> enemy_;
  EnemyObserver* enemyObserver_ = nullptr;
  std::vector<Warning> warnings_;
  LevelSource levelSource_;
  CloseQuery closeQuery_;
  // What the window does on a close request: made once, not at every pass's event pump.
  Screen::UnloadHandler onUnload_;

  // The last picture DrawPlayfield drew: where the enemy was, over which map, and the
  // playfield's version right after, which any later drawing changes.
  struct Drawn {
    Rect EnemyBox;
    TileMap Map;
    uint64_t Version = 0;
  };
  std::optional<Drawn> drawn_;
};
