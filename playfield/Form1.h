#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "enemy/EnemyMoment.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"
#include "playfield/StartUpReport.h"

class Fault;

// Whoever drives the frame loop. It decides, at the top of each pass, what the pass does: run,
// hold (the enemy does not move; the window still answers and sleeps), or first start the run
// again. It hears how the start-up and each pass ended, and every fault of either.
class LoopOwner {
 public:
  virtual ~LoopOwner() = default;

  // A start-up has ended: it put the enemy on its start, or its level did not read (the fault
  // follows, to Faulted). Told once per start-up, a go back to the start included; the owner
  // may close the window here, and then no pass runs.
  virtual void StartedUp(const StartUpReport& start) = 0;

  // What the top of a pass carries out before the pass itself: nothing, a new start-up from the
  // level's files, or the return of the map and the enemy to the start the last start-up read.
  enum class Top : uint8_t { Goes, StartsOver, GoesBackToStart };

  // What a pass does, as the owner orders it at the pass's top (a held run's pass still answers
  // the window and sleeps). A plan whose Before is not Goes orders only the start again, and the
  // owner is asked once more for the pass; Resume puts the enemy as it stood later in the run.
  struct PassPlan {
    Top Before = Top::Goes;
    bool Runs = true;
    bool Draws = false;
    int32_t SleepMilliseconds = 10;
    const EnemyMoment* Resume = nullptr;
    // A seek's unseen passes answer the window only now and then, and narrate to nobody.
    bool Answers = true;
    bool Narrated = true;
  };
  // The plan stays the owner's, unchanged until it is asked again.
  virtual const PassPlan& PassBegins() = 0;

  // The pass has moved the enemy; drawn is the playfield when the pass drew it.
  virtual void PassEnded(const clsEnemy& enemy, const Pose& pose, const Picture* drawn) = 0;

  // The start-up or a pass faulted. The owner ends the run by throwing, or holds it by returning.
  virtual void Faulted(const Fault& fault) = 0;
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
  TileMap Map;         // the tile map this run's rules run on, put back at every start

  // Copies the block image into every cell of the map that holds a block.
  void DrawMap();

  // Runs the whole program: the start-up, then the frame loop until the window is closed,
  // driven by owner. Not inlined, so the loop keeps its registers for the whole run.
  [[gnu::noinline]] void Form_Load(LoopOwner& owner);

  // The window is being closed: the pass under way is the last one.
  void Form_Unload(int16_t& Cancel);

  // The playfield as the last pass that ran left it to be seen: drawn now when that pass drew
  // nothing. Before the first pass, the playfield as it stands.
  const Picture& LastPassPicture();

  // Who hears what the enemy looks at and decides, from now on and after every start-up;
  // nullptr for nobody.
  void ObserveEnemy(EnemyObserver* observer);

  // Where the start-up takes the level from, instead of reading the directory's files; an
  // empty source puts the files back.
  using LevelSource = std::function<Level()>;
  void TakeLevelFrom(LevelSource source) { levelSource_ = std::move(source); }

  // Where a start-up that fails takes the map it still shows from (map.txt read alone unless
  // told): a level whose definition does not read shows its map under the message. Nothing
  // leaves the playfield as it was.
  using MapSource = std::function<std::optional<TileMap>()>;
  void TakeMapOfABrokenLevelFrom(MapSource source) { mapSource_ = std::move(source); }

  // Draws the map of a level that did not read, as its source gives it now, into the playfield;
  // whether there was one to draw.
  bool DrawMapOfABrokenLevel();

  // Asked when the user closes the window, before Form_Unload: it may set Cancel to keep the
  // window open. The run's own ends (the last pass) never ask.
  using CloseQuery = std::function<void(int16_t& Cancel)>;
  void AskBeforeClosing(CloseQuery query) { closeQuery_ = std::move(query); }

  // Quitting: the window is closing, and the pass under way is the loop's last. False is 0,
  // True is -1.
  int16_t Quitting = 0;

 private:
  // Shows the window, reads the level and draws its map, and puts the enemy on its start.
  void StartUp(LoopOwner& owner);
  // The map and the enemy as the last start-up read them, the files not read again; with
  // resume, the enemy as it stood then. Undrawn, the last picture stays until a pass draws.
  void BackToStart(LoopOwner& owner, const EnemyMoment* resume, bool drawn);
  // Tells owner of it, with the level the last start-up read; fromFiles: it read them now.
  void PutOnStart(LoopOwner& owner, bool fromFiles, const EnemyMoment* resume = nullptr,
                  bool drawn = true);

  // One pass of the frame loop, as the owner orders it at its top: the steps below, in order.
  [[gnu::always_inline]] void Pass(LoopOwner& owner);
  // The top of a pass: the owner's plan for it, with the start again it asks for carried out.
  const LoopOwner::PassPlan& TopOfPass(LoopOwner& owner);
  void DoEvents();
  // Whether the enemy tells its observer, from this pass on.
  void Narrate(bool told);
  [[gnu::always_inline]] Pose MoveEnemy();
  // The pass's picture, drawn whole: the clear, the blocks and the enemy's two blits.
  void DrawPlayfield(const Pose& pose);
  void Sleep(int32_t milliseconds);

  // The one enemy.
  clsEnemy& Enemy() { return enemy_; }

  // The block of the cell whose top-left pixel is (x, y).
  void DrawBlock(int32_t x, int32_t y);

  Screen& screen_;
  std::filesystem::path dataDirectory_;
  clsEnemy enemy_;
  EnemyObserver* enemyObserver_ = nullptr;
  bool narrated_ = true;  // the enemy tells enemyObserver_ what it looks at and decides
  LevelSource levelSource_;
  MapSource mapSource_;
  // The level the last start-up that read whole read, as it was read: it stays where it is
  // until the next one reads, so that what each start-up told of it holds until then.
  std::optional<Level> start_;
  CloseQuery closeQuery_;
  // What the window does on a close request: made once, not at every pass's event pump.
  Screen::UnloadHandler onUnload_;

  // Where the last pass that ran put the enemy, and whether it drew that picture.
  std::optional<Pose> lastPose_;
  bool lastDrawn_ = false;
};
