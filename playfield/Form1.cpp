#include "playfield/Form1.h"

#include <string>

#include "base/Checked.h"
#include "base/Fault.h"
#include "platform/BitBlt.h"
#include "platform/PngImage.h"
#include "playfield/Assets.h"
#include "playfield/MapFile.h"
#include "playfield/Module1.h"

namespace {

constexpr int16_t True = -1;
constexpr uint32_t kPlayfieldBackColor = 0xFFFFFF;
constexpr uint32_t kHiddenBackColor = 0xC0C0C0;

// The enemy's box on the sprite sheet: one pixel wider and six taller than a cell.
constexpr int32_t kSpriteWidth = 33;
constexpr int32_t kSpriteHeight = 38;

Picture BuiltInPicture(const unsigned char* bytes, size_t size, int32_t width, int32_t height) {
  Picture picture = DecodePng(bytes, size, kHiddenBackColor);
  if (picture.Width() != width || picture.Height() != height) {
    throw Fault("a built-in picture is " + std::to_string(picture.Width()) + " x " +
                std::to_string(picture.Height()) + " pixels, not " + std::to_string(width) + " x " +
                std::to_string(height));
  }
  return picture;
}

}  // namespace

Form1::Form1(Screen& screen, std::filesystem::path dataDirectory)
    : picPlonket(
          BuiltInPicture(kAsset_plonket, kAsset_plonket_size, 3 * kSpriteWidth, 2 * kSpriteHeight)),
      picBlock(BuiltInPicture(kAsset_block, kAsset_block_size, 32, 32)),
      picMain(320, 320, kPlayfieldBackColor),
      screen_(screen),
      dataDirectory_(std::move(dataDirectory)) {}

clsEnemy& Form1::Enemy() {
  if (!enemy_) enemy_ = std::make_unique<clsEnemy>();
  return *enemy_;
}

void Form1::Form_Load() {
  StartUp();
  while (Quitting != True) RunPass();
}

void Form1::StartUp() {
  screen_.Show();
  ReadMapFile(dataDirectory_ / "map.txt");
  DrawMap();
  Enemy().LoadEnemy((dataDirectory_ / "plonket.xml").string());
}

void Form1::RunPass() {
  ++pass_;
  try {
    Pass();
  } catch (const Fault& fault) {
    throw Fault("pass " + std::to_string(pass_) + ": " + fault.what() + " (enemy at column " +
                std::to_string(Enemy().Cell.X) + ", row " + std::to_string(Enemy().Cell.Y) + ")");
  }
}

void Form1::Pass() {
  screen_.PumpEvents(picMain, [this](int16_t& Cancel) { Form_Unload(Cancel); });
  Enemy().FrameInc();

  int32_t X = 0;
  int32_t Y = 0;
  Enemy().GetCoords(X, Y);
  const int32_t reportedX = X;
  const int32_t reportedY = Y;
  X = Sub32(X, 32);
  Y = Sub32(Y, 32);

  // Worked out before the playfield is touched, so a fault leaves the last frame standing.
  const int16_t frame = Enemy().GetFrame();
  const int16_t column = Mul16(frame, kSpriteWidth);

  picMain.Cls();
  DrawMap();
  BitBlt(picMain.GetSurface(), X, Y, kSpriteWidth, kSpriteHeight, picPlonket.GetSurface(), column,
         kSpriteHeight, SRCAND);
  BitBlt(picMain.GetSurface(), X, Y, kSpriteWidth, kSpriteHeight, picPlonket.GetSurface(), column,
         0, SRCPAINT);
  screen_.Sleep(10);

  if (OnPassEnd) OnPassEnd(PassReport{pass_, Enemy(), reportedX, reportedY, frame});
}

void Form1::DrawMap() {
  for (int32_t r = 1; r <= 10; ++r) {
    for (int32_t c = 1; c <= 10; ++c) {
      if (Map(MapIndex(c, r)) != 0) {
        BitBlt(picMain.GetSurface(), 32 * (c - 1), 32 * (r - 1), 32, 32, picBlock.GetSurface(), 0,
               0, SRCCOPY);
      }
    }
  }
}

void Form1::Form_Unload(int16_t&) {
  Quitting = True;
}
