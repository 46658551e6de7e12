// The overlay in the real window at every scale: the real program under Xvfb, held at a turn
// of its enemy by --break, G typed through XTEST. The window at a larger scale shows what the
// window at scale 1 shows, each pixel magnified, overlay and status line included, and the
// playfield under the overlay is the picture --png writes.

#include "tests/PngReader.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// What the window showed, held at the first turn: with the overlay (G) and without it again
// (the notice of the turn gone from the strip with the first key); and the playfield of the
// same pass as --png wrote it.
struct HeldWindow {
  Snapshot Overlay;
  Snapshot Plain;
  std::vector<uint32_t> Png;
};

class OverlayScaleTest : public VantleWindowTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  // The window at scale 4 is 1304 x 1492.
  OverlayScaleTest() : VantleWindowTest("1400x1600x24") {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  Snapshot Grab() { return x_->Grab(*x_->AreaOf(*window_)); }

  // Waits until the window shows the same for a while, and differs from unlike when given.
  Snapshot Settled(const std::string& what, const std::vector<uint32_t>* unlike = nullptr) {
    Snapshot last;
    int32_t still = 0;
    WaitUntil(what, [&] {
      const Snapshot now = Grab();
      still = now.Pixels == last.Pixels ? still + 1 : 0;
      last = now;
      std::this_thread::sleep_for(50ms);
      return still >= 4 && (unlike == nullptr || now.Pixels != *unlike);
    });
    return last;
  }

  HeldWindow HeldAtFirstTurn(int32_t scale) {
    const std::filesystem::path png = level_.Path() / ("held-" + std::to_string(scale) + ".png");
    OpenWindow({"--break", "turn", "--scale", std::to_string(scale), "--png", png.string()});
    HeldWindow held;
    const Snapshot plain = Settled("the window holds at the first turn");
    Type({"g"});
    held.Overlay = Settled("the overlay is shown", &plain.Pixels);
    Type({"g"});
    held.Plain = Settled("the overlay is gone", &held.Overlay.Pixels);
    x_->RequestClose(*window_);
    EXPECT_EQ(ExitStatus(), 0) << Err();
    png_uint_32 width = 0, height = 0;
    held.Png = ReadPixels(png, width, height);
    return held;
  }
};

// The first pixel where the shot differs from the one at scale 1 magnified, or "".
std::string Unlike(const Snapshot& shot, const Snapshot& atOne, int32_t scale) {
  if (shot.Width != atOne.Width * scale || shot.Height != atOne.Height * scale) {
    return "size " + std::to_string(shot.Width) + " x " + std::to_string(shot.Height);
  }
  for (int32_t y = 0; y < shot.Height; ++y) {
    for (int32_t x = 0; x < shot.Width; ++x) {
      if (shot.At(x, y) != atOne.At(x / scale, y / scale)) {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// The playfield of a shot at the scale, one pixel for each square of it.
std::vector<uint32_t> PlayfieldOf(const Snapshot& shot, int32_t scale) {
  std::vector<uint32_t> playfield;
  for (int32_t y = 4; y < 324; ++y) {
    for (int32_t x = 4; x < 324; ++x) playfield.push_back(shot.At(x * scale, y * scale));
  }
  return playfield;
}

TEST_P(OverlayScaleTest, IsTheOverlayAtScaleOneMagnified) {
  const int32_t scale = GetParam();
  const HeldWindow one = HeldAtFirstTurn(1);
  const HeldWindow larger = HeldAtFirstTurn(scale);
  EXPECT_TRUE(PlayfieldOf(one.Overlay, 1) != PlayfieldOf(one.Plain, 1)) << "no overlay";
  EXPECT_TRUE(larger.Png == one.Png) << "--png depends on the scale";
  EXPECT_TRUE(PlayfieldOf(one.Plain, 1) == one.Png) << "the playfield is not what --png has";
  EXPECT_EQ(Unlike(larger.Overlay, one.Overlay, scale), "") << "with the overlay";
  EXPECT_EQ(Unlike(larger.Plain, one.Plain, scale), "") << "without it";
  EXPECT_EQ(Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, OverlayScaleTest, ::testing::Values(2, 3, 4),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
