#include "platform/DirtyTiles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Fault.h"

DirtyTiles::DirtyTiles(int32_t width, int32_t height, int32_t tile)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      tile_(std::max(tile, 1)),
      columns_((width_ + tile_ - 1) / tile_),
      rows_((height_ + tile_ - 1) / tile_),
      marked_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0) {}

void DirtyTiles::Mark(const Rect& area) {
  // In 64 bits, so that a rectangle reaching far beyond the picture cannot overflow.
  const int64_t left = std::max<int64_t>(area.X, 0);
  const int64_t top = std::max<int64_t>(area.Y, 0);
  const int64_t right = std::min<int64_t>(int64_t{area.X} + std::max(area.Width, 0), width_);
  const int64_t bottom = std::min<int64_t>(int64_t{area.Y} + std::max(area.Height, 0), height_);
  if (left >= right || top >= bottom) return;
  const auto first = static_cast<int32_t>(left / tile_);
  const auto last = static_cast<int32_t>((right - 1) / tile_);
  for (auto row = static_cast<int32_t>(top / tile_); row <= (bottom - 1) / tile_; ++row) {
    uint8_t* tiles = marked_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    std::fill(tiles + first, tiles + last + 1, uint8_t{1});
  }
  any_ = true;
}

std::vector<Rect> DirtyTiles::Take() {
  std::vector<Rect> areas;
  if (!any_) return areas;
  // The runs of the row of tiles above, in tiles, with the area each one grows.
  struct Run {
    int32_t First, End;
    size_t Area;
  };
  std::vector<Run> above, here;
  for (int32_t row = 0; row < rows_; ++row) {
    here.clear();
    uint8_t* tiles = marked_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_);
    for (int32_t column = 0; column < columns_;) {
      if (!tiles[column]) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < columns_ && tiles[column]) tiles[column++] = 0;
      const auto same = std::find_if(above.begin(), above.end(), [&](const Run& run) {
        return run.First == first && run.End == column;
      });
      const int32_t y = row * tile_;
      const int32_t height = std::min(tile_, height_ - y);
      if (same != above.end()) {
        areas[same->Area].Height += height;
        here.push_back(Run{first, column, same->Area});
        continue;
      }
      const int32_t x = first * tile_;
      areas.push_back(Rect{x, y, std::min(column * tile_, width_) - x, height});
      here.push_back(Run{first, column, areas.size() - 1});
    }
    std::swap(above, here);
  }
  any_ = false;
  return areas;
}

void MarkDifferingRow(const uint32_t* now, const uint32_t* before, int32_t y, int32_t width,
                      DirtyTiles& differing) {
  // Most rows are the same from one showing to the next: one comparison of the row finds so.
  if (std::memcmp(now, before, static_cast<size_t>(width) * sizeof(uint32_t)) == 0) return;
  const int32_t tile = differing.Tile();
  for (int32_t x = 0; x < width; x += tile) {
    const auto count = std::min(tile, width - x);
    if (std::memcmp(now + x, before + x, static_cast<size_t>(count) * sizeof(uint32_t)) != 0) {
      differing.Mark(Rect{x, y, count, 1});
    }
  }
}

std::vector<Rect> DifferingTiles(const std::vector<uint32_t>& now,
                                 const std::vector<uint32_t>& before, int32_t width, int32_t height,
                                 int32_t tile) {
  const size_t size =
      static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (now.size() != size || before.size() != size) {
    throw Fault("pictures of another size than " + std::to_string(width) + " x " +
                std::to_string(height) + " cannot be compared");
  }
  DirtyTiles differing(width, height, tile);
  for (int32_t y = 0; y < height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
    MarkDifferingRow(now.data() + at, before.data() + at, y, width, differing);
  }
  return differing.Take();
}

std::vector<Rect> JoinedWhereCheaper(std::vector<Rect> areas, int64_t extra) {
  const auto size = [](const Rect& r) { return int64_t{r.Width} * r.Height; };
  const auto holding = [](const Rect& a, const Rect& b) {
    const int32_t left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const int32_t right = std::max(a.X + a.Width, b.X + b.Width);
    const int32_t bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return Rect{left, top, right - left, bottom - top};
  };
  // Each pair is looked at again after a join: more areas than a showing of the enemy and a
  // few lines has go as the one rectangle that holds them all.
  constexpr size_t kMost = 48;
  if (areas.size() > kMost) {
    Rect all = areas.front();
    for (const Rect& area : areas) all = holding(all, area);
    return {all};
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size() && !joined; ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const Rect both = holding(areas[i], areas[j]);
        if (size(both) > size(areas[i]) + size(areas[j]) + extra) continue;
        areas[i] = both;
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
  return areas;
}
