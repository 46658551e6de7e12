#include "playfield/Form1.h"

#include <string>

#include "base/Checked.h"
#include "base/Fault.h"
#include "platform/BitBlt.h"
#include "platform/PngImage.h"
#include "playfield/Assets.h"
#include "playfield/Level.h"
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

void Form1::Form_Load(LoopOwner& owner) {
  StartUp();
  owner.StartedUp(*this);
  while (Quitting != True) Pass(owner);
}

void Form1::Pass(LoopOwner& owner) {
  owner.PassBegins(*this);
  DoEvents();
  const Pose pose = MoveEnemy();
  if (owner.DrawsPass()) DrawPlayfield(pose);
  owner.PassEnded(*this, pose);
  Sleep(owner.SleepMilliseconds());
}

void Form1::StartUp() {
  screen_.Show();
  Level level = ReadLevel(dataDirectory_);
  Map = level.Map;
  DrawMap();
  Enemy() = std::move(level.Enemy);
  Enemy().Watch(enemyObserver_);
  warnings_ = std::move(level.Warnings);
}

void Form1::WatchEnemy(EnemyObserver* observer) {
  enemyObserver_ = observer;
  Enemy().Watch(observer);
}

void Form1::DoEvents() {
  screen_.PumpEvents(picMain, [this](int16_t& Cancel) { Form_Unload(Cancel); });
}

Pose Form1::MoveEnemy() {
  Enemy().FrameInc();

  Pose pose;
  int32_t X = 0;
  int32_t Y = 0;
  Enemy().GetCoords(X, Y);
  pose.CoordX = X;
  pose.CoordY = Y;
  pose.X = Sub32(X, 32);
  pose.Y = Sub32(Y, 32);

  // Worked out before the playfield is touched, so a fault leaves the last frame standing.
  pose.Frame = Enemy().GetFrame();
  pose.Column = Mul16(pose.Frame, kSpriteWidth);
  return pose;
}

void Form1::DrawPlayfield(const Pose& pose) {
  picMain.Cls();
  DrawMap();
  BitBlt(picMain.GetSurface(), pose.X, pose.Y, kSpriteWidth, kSpriteHeight, picPlonket.GetSurface(),
         pose.Column, kSpriteHeight, SRCAND);
  BitBlt(picMain.GetSurface(), pose.X, pose.Y, kSpriteWidth, kSpriteHeight, picPlonket.GetSurface(),
         pose.Column, 0, SRCPAINT);
}

void Form1::Sleep(int32_t milliseconds) {
  screen_.Sleep(milliseconds);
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
