#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/window/LiveState.h"
#include "platform/Layer.h"
#include "platform/Picture.h"
#include "platform/TextPainter.h"
#include "platform/WindowGeometry.h"

// Draws what the live window shows over the game into the window's layer, at the window's
// size on the screen: the grid with every cell's index, the enemy's cell, the cells the rules
// looked at, the trail, the status line in the strip below the playfield, the key help and a
// fault over the dimmed playfield. It never touches the playfield's own picture.
class OverlayPainter {
 public:
  explicit OverlayPainter(int32_t scale);

  // The layer a window of the layout takes: its whole inside at scale.
  Layer MakeWindowLayer(const WindowLayout& layout) const;

  // Draws state into layer afresh; whether anything at all is to be seen.
  bool Paint(Layer& layer, const LiveState& state);

  // The enemy's sprite sheet (its frames, their masks below them), which ghosts are drawn from.
  void TakeSprites(const Picture& sheet) {
    sheet_ = sheet;
    frames_.clear();
  }

 private:
  // A point of the playfield (or the strip below it), across or down, in the layer's pixels;
  // a length in the layer's pixels.
  int32_t AtX(int32_t playfieldX) const;
  int32_t AtY(int32_t playfieldY) const;
  int32_t Size(int32_t pixels) const { return pixels * scale_; }

  // Puts the grid back into the layer, above the strip.
  void StartFromGrid(Layer& layer);
  void PaintGrid(Layer& layer) const;
  void PaintBlockValues(Layer& layer, const TileMap* map) const;
  void PaintCell(Layer& layer, int32_t index, uint32_t outline, uint32_t tint, int32_t thickness,
                 const std::string& label) const;
  void PaintLooks(Layer& layer, const LiveState& state) const;
  // Whether any ghost was drawn. They are drawn first, over the layer cleared.
  bool PaintGhosts(Layer& layer, const LiveState& state);
  // Blends the ghost into ghosts_, at scale 1.
  void AddGhost(const EnemyBox& box, uint32_t alpha);
  // A pixel of the enemy's frame at a column of the sheet: where in the box, and its colour.
  struct FramePixel {
    int32_t X, Y;
    uint32_t Colour;
  };
  const std::vector<FramePixel>& FrameAt(int16_t column);
  void PaintBreakCells(Layer& layer, const LiveState& state) const;
  void PaintTrail(Layer& layer, const LiveState& state) const;
  void PaintStatus(Layer& layer, const LiveState& state);
  void PaintHelp(Layer& layer) const;
  void PaintFault(Layer& layer, const std::string& message) const;
  void PaintNotice(Layer& layer, const std::string& notice) const;

  int32_t scale_;
  std::optional<Picture> sheet_;                       // the enemy's sprite sheet, once taken
  std::map<int16_t, std::vector<FramePixel>> frames_;  // the sheet's frames met so far
  std::vector<uint32_t> ghosts_;  // the ghosts over the playfield at scale 1, 0 where none
  TextPainter small_;             // the cells' indices and values
  TextPainter text_;              // a fault
  TextPainter strip_;             // the status line and the help
  Layer grid_;                    // the grid with every cell's index alone, once drawn
};

// A line of text whose next lines are left out for room: as much of it as fits width with an
// ellipsis after it.
std::string EndedForRoom(const TextPainter& text, std::string line, int32_t width);
