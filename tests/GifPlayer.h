#pragma once

// Plays a GIF film back as a viewer does, frame over frame, for tests that compare every pixel
// a viewer would show with the picture the film was given.
#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// What a viewer shows for how long: the whole film's pixels, 0x00RRGGBB, row by row.
struct Shown {
  std::vector<uint32_t> Pixels;
  int Delay = 0;
};

// A played film: its size, whether it loops forever, and each picture it shows in turn.
struct Played {
  int Width = 0;
  int Height = 0;
  bool LoopsForever = false;
  int LocalTables = 0;                   // frames that bring a colour table of their own
  std::vector<GifImageDesc> Rectangles;  // where each frame is drawn
  std::vector<Shown> Frames;
};

// A colour no viewer could show (GIF colours have no top byte): a pixel no frame painted.
inline constexpr uint32_t kUnpainted = 0xFF000000;

// Reads the film with giflib and plays it; a film giflib cannot read fails the test.
Played Play(const std::filesystem::path& path);

// Consecutive showings of the same picture are one showing, as long as both together.
std::vector<Shown> Merged(const std::vector<Shown>& frames);
