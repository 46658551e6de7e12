// Films read back with giflib itself and played as a viewer plays them, frame over frame, so
// every pixel the viewer would show is compared with the picture that was given.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GifFilm.h"
#include "platform/Picture.h"
#include "tests/GifPlayer.h"
#include "tests/TestFiles.h"

namespace {

std::vector<uint32_t> Enlarged(const Picture& picture, int32_t scale) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < picture.Height() * scale; ++y) {
    for (int32_t x = 0; x < picture.Width() * scale; ++x) {
      pixels.push_back(picture.Pixel(x / scale, y / scale));
    }
  }
  return pixels;
}

void Fill(Picture& picture, int32_t left, int32_t top, int32_t width, int32_t height,
          uint32_t color) {
  for (int32_t y = top; y < top + height; ++y) {
    for (int32_t x = left; x < left + width; ++x) picture.SetPixel(x, y, color);
  }
}

constexpr uint32_t kSky = 0x000000;
constexpr uint32_t kBrick = 0xAA5522;
constexpr uint32_t kFigure = 0xFFFFFF;
constexpr uint32_t kWater = 0x3366CC;

// A small run: a walled room, a figure that appears, stays, moves; two colours the palette
// lacks; and a last picture that changes every pixel. Each with the delay it is shown for.
std::vector<std::pair<Picture, int32_t>> SmallRun() {
  std::vector<std::pair<Picture, int32_t>> run;
  Picture room(8, 6, kSky);
  Fill(room, 0, 0, 8, 1, kBrick);
  Fill(room, 0, 5, 8, 1, kBrick);
  run.emplace_back(room, 1);
  Picture figure = room;
  Fill(figure, 2, 2, 2, 2, kFigure);
  run.emplace_back(figure, 1);
  run.emplace_back(figure, 3);  // unchanged
  Picture strange = figure;
  strange.SetPixel(7, 5, 0x12AB34);  // neither colour is in the palette
  strange.SetPixel(0, 0, 0xFEDCBA);
  run.emplace_back(strange, 2);
  Picture moved = room;
  Fill(moved, 3, 2, 2, 2, kFigure);
  run.emplace_back(moved, 5);
  run.emplace_back(moved, 0);  // unchanged, shown for no time
  Picture corner = moved;
  corner.SetPixel(7, 4, kWater);  // one pixel, at the right edge
  run.emplace_back(corner, 4);
  run.emplace_back(Picture(8, 6, kWater), 7);
  return run;
}

TEST(GifFilmTest, PlaysEveryPictureExactlyForItsDelay) {
  struct Case {
    int32_t Scale;
    std::vector<uint32_t> Palette;
  };
  const Case cases[] = {
      {1, {kSky, kBrick, kFigure, kWater}},
      {2, {kWater, kSky, kBrick, kSky, kFigure, kWater}},  // repeats; 4 colours
      {3, {kSky, kBrick, kFigure, kWater, 0x808080}},      // 5 colours, a table of 8
      {2, {kSky}},  // every other colour in a frame's own table
  };
  const std::vector<std::pair<Picture, int32_t>> run = SmallRun();
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "run.gif";
    {
      GifFilm film(path, 8, 6, c.Scale, c.Palette);
      for (const auto& [picture, delay] : run) film.AddFrame(picture, delay);
      film.Close();
    }
    std::vector<Shown> expected;
    for (const auto& [picture, delay] : run)
      expected.push_back({Enlarged(picture, c.Scale), delay});
    expected = Merged(expected);
    const Played played = Play(path);
    EXPECT_EQ(played.Width, 8 * c.Scale);
    EXPECT_EQ(played.Height, 6 * c.Scale);
    EXPECT_TRUE(played.LoopsForever);
    EXPECT_GT(played.LocalTables, 0);  // the strange colours came in a table of their own
    const std::vector<Shown> shown = Merged(played.Frames);
    ASSERT_EQ(shown.size(), expected.size()) << "scale " << c.Scale;
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].Delay, expected[i].Delay) << "showing " << i << ", scale " << c.Scale;
      for (size_t p = 0; p < shown[i].Pixels.size(); ++p) {
        ASSERT_EQ(shown[i].Pixels[p], expected[i].Pixels[p])
            << "showing " << i << ", pixel " << p % played.Width << "," << p / played.Width
            << ", scale " << c.Scale;
      }
    }
  }
}

// A film of a still enemy is mostly unchanged pictures: they lengthen a frame instead of adding
// one, and a delay too long for one frame goes on in the next.
TEST(GifFilmTest, UnchangedPicturesAddNoPictureButTheirDelay) {
  TempDir dir;
  const std::filesystem::path path = dir.Path() / "still.gif";
  Picture still(4, 4, kBrick);
  {
    GifFilm film(path, 4, 4, 1, {kBrick});
    for (int i = 0; i < 1000; ++i) film.AddFrame(still, 100);
  }  // closed by the destructor
  const Played played = Play(path);
  const std::vector<Shown> shown = Merged(played.Frames);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Delay, 100000);
  EXPECT_EQ(shown[0].Pixels, still.Pixels());
  EXPECT_LE(played.Frames.size(), 3u);
}

// A small change makes a small frame: only the rectangle around what changed is written.
TEST(GifFilmTest, AFrameCoversOnlyWhatChanged) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> Changed;  // pixels given another colour
    int Left, Top, Width, Height;                      // of the frame, in picture pixels
  };
  const Case cases[] = {
      {{{7, 4}}, 7, 4, 1, 1},
      {{{0, 0}}, 0, 0, 1, 1},
      {{{1, 3}, {5, 1}}, 1, 1, 5, 3},
      {{{0, 5}, {7, 0}}, 0, 0, 8, 6},
  };
  constexpr int32_t kScale = 3;
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "change.gif";
    const Picture before(8, 6, kSky);
    Picture after = before;
    for (const auto& [x, y] : c.Changed) after.SetPixel(x, y, kBrick);
    {
      GifFilm film(path, 8, 6, kScale, {kSky, kBrick});
      film.AddFrame(before, 1);
      film.AddFrame(after, 1);
    }
    const Played played = Play(path);
    ASSERT_EQ(played.Rectangles.size(), 2u);
    const GifImageDesc& frame = played.Rectangles[1];
    EXPECT_EQ(
        (std::vector<int>{frame.Left, frame.Top, frame.Width, frame.Height}),
        (std::vector<int>{c.Left * kScale, c.Top * kScale, c.Width * kScale, c.Height * kScale}))
        << c.Changed.size() << " pixels from " << c.Changed[0].first << "," << c.Changed[0].second;
    ASSERT_EQ(played.Frames.size(), 2u);
    EXPECT_EQ(played.Frames[1].Pixels, Enlarged(after, kScale));
  }
}

TEST(GifFilmTest, WhatCannotBeWrittenIsAFaultNamingTheFile) {
  TempDir dir;
  const std::filesystem::path nowhere = dir.Path() / "no-such-directory" / "run.gif";
  EXPECT_EQ(FaultOf([&] { GifFilm(nowhere, 8, 6, 1, {kSky}); }),
            nowhere.string() + ": cannot write the film: No such file or directory");

  // The disk is full: the film's bytes find it so when they go out, at the latest as it closes.
  GifFilm film("/dev/full", 8, 6, 40, {kSky});
  const std::string first = FaultOf([&] {
    for (const auto& [picture, delay] : SmallRun()) film.AddFrame(picture, delay);
    film.Close();
  });
  EXPECT_EQ(first, "/dev/full: cannot write the film: No space left on device");
  EXPECT_EQ(FaultOf([&] { film.AddFrame(Picture(8, 6, kSky), 1); }),
            "/dev/full: the film is closed; no frame can be added");
  EXPECT_EQ(FaultOf([&] { film.Close(); }), "no fault");  // the fault was told once
}

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return 0;
  return status.st_ino;
}

// A film of the same name stays as it was while the new film is written, and the new one takes
// its place, as a file of its own, only once it is whole. Nothing else is left in the directory.
TEST(GifFilmTest, AnOldFilmStaysUntilTheNewOneIsWhole) {
  TempDir dir;
  const std::filesystem::path path = dir.Write("run.gif", "the old film");
  const ino_t old = InodeOf(path);
  {
    GifFilm faulted(path, 8, 6, 1, {kSky, kBrick});
    for (const auto& [picture, delay] : SmallRun()) faulted.AddFrame(picture, delay);
    EXPECT_EQ(FaultOf([&] { faulted.AddFrame(Picture(9, 6, kSky), 1); }),
              path.string() + ": a picture of 9 x 6 pixels in a film of 8 x 6");
  }
  // A film let go of without Close is still finished: that is how a run that faults ends it.
  const size_t frames = Play(path).Frames.size();
  EXPECT_GT(frames, 1u);
  const ino_t first = InodeOf(path);
  EXPECT_NE(first, old);

  GifFilm film(path, 8, 6, 1, {kSky, kBrick});
  for (const auto& [picture, delay] : SmallRun()) {
    film.AddFrame(picture, delay);
    EXPECT_EQ(InodeOf(path), first) << "the film in place was touched before the new one ended";
  }
  EXPECT_EQ(Listing(dir.Path()).size(), 2u);
  EXPECT_EQ(NewFilesBeside(path).size(), 1u);
  film.Close();
  EXPECT_NE(InodeOf(path), first);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"run.gif"});
  EXPECT_EQ(Play(path).Frames.size(), frames);
}

TEST(GifFilmTest, APictureTheFilmCannotHoldIsAFaultAndTheFilmGoesOn) {
  TempDir dir;
  const std::filesystem::path path = dir.Path() / "colours.gif";
  GifFilm film(path, 17, 17, 1, {kSky});
  const Picture plain(17, 17, kSky);
  film.AddFrame(plain, 2);
  Picture rainbow(17, 17, kSky);
  for (int32_t i = 0; i < 17 * 17; ++i)
    rainbow.SetPixel(i % 17, i / 17, static_cast<uint32_t>(i) * 0x3F7);
  EXPECT_EQ(FaultOf([&] { film.AddFrame(rainbow, 1); }),
            path.string() + ": a frame of the film holds more than 256 colours");
  EXPECT_EQ(FaultOf([&] { film.AddFrame(Picture(16, 17, kSky), 1); }),
            path.string() + ": a picture of 16 x 17 pixels in a film of 17 x 17");
  EXPECT_EQ(FaultOf([&] { film.AddFrame(plain, -1); }),
            path.string() + ": a frame's delay of -1 centiseconds is outside 0 to 65535");
  Picture dotted = plain;
  dotted.SetPixel(16, 16, kWater);
  film.AddFrame(dotted, 3);
  film.Close();
  const std::vector<Shown> shown = Merged(Play(path).Frames);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Pixels, plain.Pixels());
  EXPECT_EQ(shown[0].Delay, 2);
  EXPECT_EQ(shown[1].Pixels, dotted.Pixels());
  EXPECT_EQ(shown[1].Delay, 3);
}

}  // namespace
