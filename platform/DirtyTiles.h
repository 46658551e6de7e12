#pragma once

#include <cstdint>
#include <vector>

#include "platform/Picture.h"

// Where a window's picture differs from the one it last sent, as square tiles of the picture:
// what a repaint must send to the display. Two changes far apart (the head and the tail of a
// trail, a digit of the status line) stay two small areas, not the rectangle that holds both.
class DirtyTiles {
 public:
  // Tiles of tile x tile pixels over a picture of width x height; the last ones in a row or a
  // column are cut to the picture.
  DirtyTiles(int32_t width, int32_t height, int32_t tile);

  // Every tile the rectangle reaches into; nothing for an empty one. What lies outside the
  // picture is cut off.
  void Mark(const Rect& area);
  void MarkAll() { Mark(Rect{0, 0, width_, height_}); }

  bool Any() const { return any_; }
  int32_t Tile() const { return tile_; }

  // The marked tiles as rectangles that do not overlap, cut to the picture: each run of marked
  // tiles side by side in a row of tiles, joined with the same run in the rows below. Every
  // tile is unmarked.
  std::vector<Rect> Take();

 private:
  int32_t width_;
  int32_t height_;
  int32_t tile_;
  int32_t columns_;
  int32_t rows_;
  bool any_ = false;
  std::vector<uint8_t> marked_;  // a byte to each tile, row by row
};

// Marks in differing the tiles of row y where the row now, width pixels, differs from the row
// before by a pixel or more.
void MarkDifferingRow(const uint32_t* now, const uint32_t* before, int32_t y, int32_t width,
                      DirtyTiles& differing);

// The tiles where two pictures of width x height pixels, row by row, differ by a pixel or more,
// as DirtyTiles::Take gives them: what of now is to be sent to a display that shows before.
std::vector<Rect> DifferingTiles(const std::vector<uint32_t>& now,
                                 const std::vector<uint32_t>& before, int32_t width, int32_t height,
                                 int32_t tile);

// The areas with each two joined into the rectangle that holds both wherever it holds at most
// extra pixels more than the two, until no two are: a request to the display costs about as much
// as sending extra pixels, so changes close together go as one area and changes far apart stay
// apart. The areas joined may then overlap others. Many areas go as the one that holds them all.
std::vector<Rect> JoinedWhereCheaper(std::vector<Rect> areas, int64_t extra);
