#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "enemy/clsEnemy.h"
#include "platform/Picture.h"
#include "platform/Screen.h"

// What one completed pass of the frame loop did, for whoever watches the run.
struct PassReport {
  int64_t Pass;           // counted from 1
  const clsEnemy& Enemy;  // after the pass
  int32_t X;              // as GetCoords gave them, before the shift to the playfield
  int32_t Y;
  int16_t Frame;  // as GetFrame returned it
};

// The program's one window: the playfield and the two pictures it draws from, the start-up,
// and the frame loop that drives the game until the window is closed.
class Form1 {
 public:
  // A window on the given screen that reads map.txt and plonket.xml from dataDirectory.
  Form1(Screen& screen, std::filesystem::path dataDirectory);

  Picture picPlonket;  // the enemy's sprite sheet: three frames, their masks below them
  Picture picBlock;    // the block image
  Picture picMain;     // the playfield, 320 x 320

  // Copies the block image into every cell of the map that holds a block.
  void DrawMap();

  // Runs the whole program: shows the window, reads the files, then runs the frame loop
  // until the window is closed. Returns when the process is to end.
  void Form_Load();

  // The window is being closed: the pass under way is the last one.
  void Form_Unload(int16_t& Cancel);

  // The two halves of Form_Load, for tools that drive the loop themselves: the start-up
  // (show, read the map, draw it, load the enemy), and one pass of the frame loop. A fault
  // in a pass names the pass and the enemy's cell.
  void StartUp();
  void RunPass();

  // The one enemy, created on first use.
  clsEnemy& Enemy();

  int16_t Quitting = 0;  // False is 0, True is -1

  // Called after each completed pass; may be empty.
  std::function<void(const PassReport&)> OnPassEnd;

 private:
  void Pass();

  Screen& screen_;
  std::filesystem::path dataDirectory_;
  std::unique_ptr<clsEnemy> enemy_;
  int64_t pass_ = 0;
};
