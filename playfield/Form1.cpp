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

constexpr Rect kWholePlayfield{0, 0, kPlayfieldSide, kPlayfieldSide};

// The first and last of the columns (or rows) 1 to 10 whose cells reach into the pixels from
// start to start + length - 1; the last comes before the first when none does.
std::pair<int32_t, int32_t> CellsAcross(int32_t start, int32_t length) {
  const int64_t first = std::max<int64_t>(0, start);
  const int64_t end = std::min<int64_t>(kPlayfieldSide, int64_t{start} + length);
  if (first >= end) return {1, 0};
  return {ColumnOrRowAt(static_cast<int32_t>(first)), ColumnOrRowAt(static_cast<int32_t>(end - 1))};
}

// The pixels of the playfield the enemy's box covers.
Rect AreaOf(const EnemyBox& box) {
  return Rect{box.X, box.Y, kBoxWidth, kBoxHeight};
}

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
  const bool lastStands = drawn_ && drawn_->Version == picMain.Version() && drawn_->Map == Map;
  const Rect area = lastStands ? AreaOf(drawn_->Box) : kWholePlayfield;
  picMain.Cls(area);
  DrawMap(area);
  const EnemyBox drawn{0, pose.X, pose.Y, pose.Column};
  const Rect box = AreaOf(drawn);
  BitBlt(picMain.GetSurface(box), pose.X, pose.Y, kBoxWidth, kBoxHeight, picPlonket.GetSurface(),
         pose.Column, kBoxHeight, SRCAND);
  BitBlt(picMain.GetSurface(box), pose.X, pose.Y, kBoxWidth, kBoxHeight, picPlonket.GetSurface(),
         pose.Column, 0, SRCPAINT);
  drawn_ = Drawn{drawn, Map, picMain.Version()};
}

void Form1::Sleep(int32_t milliseconds) {
  screen_.Sleep(milliseconds);
}

void Form1::DrawMap() {
  DrawMap(kWholePlayfield);
}

void Form1::DrawMap(const Rect& area) {
  // Only the rows and columns of cells that reach into area can leave a pixel there.
  const auto [firstColumn, lastColumn] = CellsAcross(area.X, area.Width);
  const auto [firstRow, lastRow] = CellsAcross(area.Y, area.Height);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
      if (Map(MapIndex(c, r)) != 0) DrawBlock(CellEdge(c), CellEdge(r), area);
    }
  }
}

void Form1::DrawBlock(int32_t x, int32_t y, const Rect& area) {
  // The cell cut to area, in 64 bits: a box far off the playfield may lie near the limits.
  const int64_t left = std::max<int64_t>(x, area.X);
  const int64_t top = std::max<int64_t>(y, area.Y);
  const int64_t right = std::min<int64_t>(x + kCellSize, int64_t{area.X} + area.Width);
  const int64_t bottom = std::min<int64_t>(y + kCellSize, int64_t{area.Y} + area.Height);
  if (left >= right || top >= bottom) return;
  const Rect part{static_cast<int32_t>(left), static_cast<int32_t>(top),
                  static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
  BitBlt(picMain.GetSurface(part), part.X, part.Y, part.Width, part.Height, picBlock.GetSurface(),
         static_cast<int32_t>(left - x), static_cast<int32_t>(top - y), SRCCOPY);
}

void Form1::Form_Unload(int16_t&) {
  Quitting = True;
}
