// The film of a real run, played back as a viewer plays it: every pass it shows is the very
// picture that --png writes for that pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "base/TextFile.h"
#include "tests/GifPlayer.h"
#include "tests/PngReader.h"
#include "tests/TestFiles.h"

namespace {

const std::string kPit = std::string(VANTLE_SOURCE_DIR) + "/levels/pit";

// The picture --png writes after the given number of passes of the level (always the
// playfield's own size), enlarged by whole pixels as the film of that scale shows it.
std::vector<uint32_t> PngAfter(const TempDir& dir, int64_t passes, int32_t scale) {
  const std::filesystem::path png = dir.Path() / ("pass" + std::to_string(passes) + ".png");
  const RunResult run = RunVantle("--dir " + ShellQuote(kPit) + " --headless --passes " +
                                  std::to_string(passes) + " --png " + ShellQuote(png));
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  png_uint_32 width = 0, height = 0;
  const std::vector<uint32_t> pixels = ReadPixels(png, width, height);
  std::vector<uint32_t> enlarged;
  for (size_t y = 0; y < height * scale; ++y) {
    for (size_t x = 0; x < width * scale; ++x)
      enlarged.push_back(pixels[y / scale * width + x / scale]);
  }
  return enlarged;
}

struct FilmCase {
  const char* Name;
  int32_t Every;
  int32_t Scale;
};

class RunFilmTest : public testing::TestWithParam<FilmCase> {};

TEST_P(RunFilmTest, EveryFilmedPassIsThePngOfThatPass) {
  const FilmCase& c = GetParam();
  constexpr int64_t kPasses = 70;  // the enemy crosses two cells and its frames change
  const std::string scale = " --scale " + std::to_string(c.Scale);
  TempDir dir;
  const std::filesystem::path gif = dir.Path() / "run.gif";
  const RunResult run =
      RunVantle("--dir " + ShellQuote(kPit) + " --headless --passes " + std::to_string(kPasses) +
                " --gif " + ShellQuote(gif) + " --gif-every " + std::to_string(c.Every) + scale);
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  const Played film = Play(gif);
  EXPECT_EQ(film.Width, 320 * c.Scale);
  EXPECT_EQ(film.Height, 320 * c.Scale);
  EXPECT_TRUE(film.LoopsForever);

  // Frame by frame, which filmed pass is on the screen: pass 1, then one every K passes, each
  // shown for K hundredths of a second; a frame shown longer stands for the same picture again.
  std::map<int64_t, const Shown*> shownAt;
  int64_t centiseconds = 0;
  for (const Shown& frame : film.Frames) {
    for (int64_t t = centiseconds; t < centiseconds + frame.Delay; t += c.Every) {
      shownAt[1 + t] = &frame;
    }
    centiseconds += frame.Delay;
  }
  const int64_t filmed = (kPasses - 1) / c.Every + 1;
  EXPECT_EQ(centiseconds, filmed * c.Every);
  for (const int64_t pass : {int64_t{1}, int64_t{1} + c.Every, kPasses - (kPasses - 1) % c.Every}) {
    ASSERT_TRUE(shownAt.count(pass)) << "pass " << pass;
    EXPECT_TRUE(shownAt[pass]->Pixels == PngAfter(dir, pass, c.Scale)) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Films, RunFilmTest,
                         testing::Values(FilmCase{"EveryPass", 1, 1},
                                         FilmCase{"EveryFifthPass", 5, 1},
                                         FilmCase{"Doubled", 3, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

// "-" is standard output for the picture and the film, as it is for the trace: the bytes are
// those the file gets, and no file named "-" appears.
TEST(RunOutputs, PngAndGifOfDashGoToStandardOutput) {
  TempDir dir;
  for (const char* option : {"--png", "--gif"}) {
    SCOPED_TRACE(option);
    const std::string run = "--dir " + ShellQuote(kPit) + " --headless --passes 40 " + option;
    const std::filesystem::path file = dir.Path() / "run.out";
    const RunResult toFile = RunVantle(run + " " + ShellQuote(file));
    ASSERT_EQ(toFile.ExitStatus, 0) << toFile.Err;
    const RunResult toOut = RunVantle(run + " -", "cd " + ShellQuote(dir.Path()) + " && ");
    EXPECT_EQ(toOut.ExitStatus, 0) << toOut.Err;
    EXPECT_EQ(toOut.Err, "");
    EXPECT_TRUE(toOut.Out == ReadWholeFile(file)) << toOut.Out.size() << " bytes";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "-"));
  }
}

// A picture that could never be written at the end of the run stops it before its first pass,
// naming the path as given; the trace of that run is not even begun.
TEST(RunOutputs, APngPathThatCannotBeWrittenStopsTheRunAtOnce) {
  TempDir dir;
  dir.Write("a-file", "");
  std::filesystem::create_directory(dir.Path() / "a-directory");
  const struct {
    const char* Png;
    const char* Reason;
  } cases[] = {
      {"nowhere/x.png", "No such file or directory"},
      {"a-file/x.png", "Not a directory"},
      {"a-directory", "Is a directory"},
      {"a-directory/", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Png);
    const RunResult run =
        RunVantle("--dir " + ShellQuote(kPit) + " --headless --passes 5 --trace t.csv --png " +
                      ShellQuote(c.Png),
                  "cd " + ShellQuote(dir.Path()) + " && ");
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err,
              "vantle: " + std::string(c.Png) + ": cannot write the picture: " + c.Reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "t.csv"));
  }
  // A device is written in place, whatever its directory allows.
  EXPECT_EQ(
      RunVantle("--dir " + ShellQuote(kPit) + " --headless --passes 5 --png /dev/null").ExitStatus,
      0);
}

// A film the disk cannot hold fails the run with a message naming the film, and leaves a film
// of the same name as it was, with no new file beside it. ulimit -f counts blocks of 512 or
// 1024 bytes, as the shell has it; with SIGXFSZ ignored, the write past the limit fails.
TEST(RunFilm, AFilmTheDiskCannotHoldLeavesTheOldFilm) {
  TempDir dir;
  const std::string oldFilm(3000, 'g');
  const std::filesystem::path gif = dir.Write("run.gif", oldFilm);
  const RunResult run =
      RunVantle("--dir " + ShellQuote(kPit) + " --headless --passes 300 --gif " + ShellQuote(gif),
                "ulimit -f 8; trap '' XFSZ; ");
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Err, "vantle: " + gif.string() + ": cannot write the film: File too large\n");
  std::ifstream in(gif, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldFilm);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
