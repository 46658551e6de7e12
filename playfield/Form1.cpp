#include "playfield/Form1.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/Fault.h"
#include "enemy/EnemyBox.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "platform/BitBlt.h"
#include "platform/PngImage.h"
#include "playfield/Assets.h"
#include "playfield/Level.h"

namespace {

constexpr int16_t True = -1;
constexpr uint32_t kPlayfieldBackColor = 0xFFFFFF;
constexpr uint32_t kHiddenBackColor = 0xC0C0C0;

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
    : picPlonket(BuiltInPicture(kAsset_plonket, kAsset_plonket_size, kSheetFrames * kBoxWidth,
                                2 * kBoxHeight)),
      picBlock(BuiltInPicture(kAsset_block, kAsset_block_size, kCellSize, kCellSize)),
      picMain(kPlayfieldSide, kPlayfieldSide, kPlayfieldBackColor),
      screen_(screen),
      dataDirectory_(std::move(dataDirectory)),
      onUnload_([this](int16_t& Cancel) {
        if (closeQuery_) closeQuery_(Cancel);
        if (Cancel == 0) Form_Unload(Cancel);
      }) {}

void Form1::Form_Load(LoopOwner& owner) {
  try {
    StartUp(owner);
  } catch (const Fault& fault) {
    owner.Faulted(fault);
  }
  while (Quitting != True) Pass(owner);
}

inline void Form1::Pass(LoopOwner& owner) {
  LoopOwner::PassPlan plan;
  try {
    plan = TopOfPass(owner);
    if (plan.Answers) DoEvents();
    if (plan.Runs) {
      if (plan.Narrated != narrated_) Narrate(plan.Narrated);
      // The pose is kept where it is worked out, for a picture of this pass asked for later.
      const Pose& pose = lastPose_.emplace(MoveEnemy());
      lastDrawn_ = false;
      if (plan.Draws) DrawPlayfield(pose);
      lastDrawn_ = plan.Draws;
      owner.PassEnded(Enemy(), pose, plan.Draws ? &picMain : nullptr);
    }
  } catch (const Fault& fault) {
    owner.Faulted(fault);
  }
  if (plan.SleepMilliseconds > 0) Sleep(plan.SleepMilliseconds);
}

const LoopOwner::PassPlan& Form1::TopOfPass(LoopOwner& owner) {
  const LoopOwner::PassPlan& plan = owner.PassBegins();
  switch (plan.Before) {
    case LoopOwner::Top::Goes:
      return plan;
    case LoopOwner::Top::StartsOver:
      StartUp(owner);
      break;
    case LoopOwner::Top::GoesBackToStart:
      BackToStart(owner, plan.Resume, plan.Draws);
      break;
  }
  return owner.PassBegins();
}

void Form1::StartUp(LoopOwner& owner) {
  screen_.Show();
  try {
    start_ = levelSource_ ? levelSource_() : ReadLevel(dataDirectory_);
  } catch (const Fault& fault) {
    StartUpReport failed;
    failed.Fault = fault.what();
    if (DrawMapOfABrokenLevel()) failed.MapShown = &Map;
    owner.StartedUp(failed);
    throw;
  }
  PutOnStart(owner, true);
}

bool Form1::DrawMapOfABrokenLevel() {
  const std::optional<TileMap> map = mapSource_ ? mapSource_() : ReadMapAlone(dataDirectory_);
  if (!map) return false;
  Map = *map;
  picMain.Cls();
  DrawMap();
  return true;
}

void Form1::BackToStart(LoopOwner& owner, const EnemyMoment* resume, bool drawn) {
  if (!start_) return StartUp(owner);
  PutOnStart(owner, false, resume, drawn);
}

void Form1::PutOnStart(LoopOwner& owner, bool fromFiles, const EnemyMoment* resume, bool drawn) {
  Map = start_->Map;
  // The playfield before the first pass holds the blocks alone, not the enemy a run before
  // this start left on it.
  if (drawn) {
    picMain.Cls();
    DrawMap();
  }
  Enemy() = start_->Enemy;
  if (resume) resume->PutOn(Enemy());
  Narrate(true);
  lastPose_.reset();
  lastDrawn_ = false;
  StartUpReport start;
  start.Read = &*start_;
  start.Enemy = &Enemy();
  start.Box = BoxOf(Enemy());
  start.FromFiles = fromFiles;
  start.MapShown = &Map;
  owner.StartedUp(start);
}

void Form1::ObserveEnemy(EnemyObserver* observer) {
  enemyObserver_ = observer;
  Narrate(true);
}

void Form1::Narrate(bool told) {
  narrated_ = told;
  Enemy().ObservedBy(told ? enemyObserver_ : nullptr);
}

const Picture& Form1::LastPassPicture() {
  if (lastPose_ && !lastDrawn_) {
    DrawPlayfield(*lastPose_);
    lastDrawn_ = true;
  }
  return picMain;
}

void Form1::DoEvents() {
  screen_.PumpEvents(picMain, onUnload_);
}

inline Pose Form1::MoveEnemy() {
  return EnemyPass(Enemy(), Map);
}

void Form1::DrawPlayfield(const Pose& pose) {
  picMain.Cls();
  DrawMap();
  BitBlt(picMain.GetSurface(), pose.X, pose.Y, kBoxWidth, kBoxHeight, picPlonket.GetSurface(),
         pose.Column, kBoxHeight, SRCAND);
  BitBlt(picMain.GetSurface(), pose.X, pose.Y, kBoxWidth, kBoxHeight, picPlonket.GetSurface(),
         pose.Column, 0, SRCPAINT);
}

void Form1::Sleep(int32_t milliseconds) {
  screen_.Sleep(milliseconds);
}

void Form1::DrawMap() {
  for (int32_t r = 1; r <= kRows; ++r) {
    for (int32_t c = 1; c <= kColumns; ++c) {
      if (Map(MapIndex(c, r)) != 0) DrawBlock(CellEdge(c), CellEdge(r));
    }
  }
}

void Form1::DrawBlock(int32_t x, int32_t y) {
  BitBlt(picMain.GetSurface(), x, y, kCellSize, kCellSize, picBlock.GetSurface(), 0, 0, SRCCOPY);
}

void Form1::Form_Unload(int16_t&) {
  Quitting = True;
}
