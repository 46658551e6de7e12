#include <gtest/gtest.h>

#include <vector>

#include "app/run/Session.h"
#include "base/Fault.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "playfield/EnemyPass.h"
#include "playfield/Form1.h"
#include "tests/TestFiles.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

const std::string kWalker = UsualPlonket();

// The enemy's state after one pass, copied as the pass ended.
struct Snapshot {
  int64_t Pass;
  Coord Cell, Offset, Direction;
  int32_t X, Y;
  int16_t Frame;
};

// Keeps a snapshot of every completed pass.
class Recorder final : public PassObserver {
 public:
  void PassEnded(const PassReport& pass) override {
    const clsEnemy& e = pass.Enemy;
    Passes.push_back({pass.Pass, e.Cell, e.Offset, e.Direction, pass.Where.CoordX,
                      pass.Where.CoordY, pass.Where.Frame});
  }
  std::vector<Snapshot> Passes;
};

class PlayfieldTest : public ::testing::Test {
 protected:
  // Runs the program on the level files for the given number of passes, headless, and leaves
  // the playfield as the last pass draws it.
  std::vector<Snapshot> RunPasses(const std::string& map, const std::string& plonket,
                                  int64_t passes) {
    dir_.Write("map.txt", map);
    dir_.Write("plonket.xml", plonket);
    screen_ = MakeHeadlessScreen();
    form_ = std::make_unique<Form1>(*screen_, dir_.Path());
    Session session(*form_, passes, false);
    Recorder recorder;
    session.Observe(recorder);
    session.Run();
    form_->LastPassPicture();
    return recorder.Passes;
  }

  // What the playfield must show: white, the blocks of the map, and the enemy's frame at
  // (x, y) drawn through its mask.
  Picture Expected(int32_t x, int32_t y, int32_t frame) const {
    Picture expected(320, 320, kWhite);
    for (int32_t i = 1; i <= 100; ++i) {
      if (form_->Map(i) == 0) continue;
      for (int32_t py = 0; py < 32; ++py) {
        for (int32_t px = 0; px < 32; ++px) {
          expected.SetPixel(32 * ((i - 1) % 10) + px, 32 * ((i - 1) / 10) + py,
                            form_->picBlock.Pixel(px, py));
        }
      }
    }
    for (int32_t py = 0; py < 38; ++py) {
      for (int32_t px = 0; px < 33; ++px) {
        if (x + px < 0 || y + py < 0 || x + px >= 320 || y + py >= 320) continue;
        if (form_->picPlonket.Pixel(33 * frame + px, 38 + py) == kWhite) continue;
        expected.SetPixel(x + px, y + py, form_->picPlonket.Pixel(33 * frame + px, py));
      }
    }
    return expected;
  }

  TempDir dir_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Form1> form_;
};

size_t CountDifferences(const Picture& a, const Picture& b) {
  size_t differences = 0;
  for (size_t i = 0; i < a.Pixels().size(); ++i) differences += a.Pixels()[i] != b.Pixels()[i];
  return differences;
}

TEST_F(PlayfieldTest, DrawMapPutsEachBlockAtItsCellsCorner) {
  RunPasses("", "<plonket/>", 1);
  form_->picMain.Cls();
  form_->Map.Set(1, 5);
  form_->Map.Set(23, -1);
  form_->Map.Set(100, 7);
  form_->Map.Set(0, 9);  // belongs to no cell: never drawn
  form_->DrawMap();
  EXPECT_EQ(CountDifferences(form_->picMain, Expected(-1000, -1000, 0)), 0u);
  for (auto [x, y] : {std::pair{0, 0}, {64, 64}, {288, 288}}) {
    EXPECT_EQ(form_->picMain.Pixel(x, y), form_->picBlock.Pixel(0, 0)) << x << ", " << y;
    EXPECT_EQ(form_->picMain.Pixel(x + 31, y + 31), form_->picBlock.Pixel(31, 31));
  }
  EXPECT_EQ(form_->picMain.Pixel(32, 0), kWhite);
}

TEST_F(PlayfieldTest, TracedPassTurnsInFrontOfTheBlock) {
  const std::vector<Snapshot> passes = RunPasses(kFloorWithBlock, kWalker, 34);
  ASSERT_EQ(passes.size(), 34u);

  // Pass 32 ends with Offset (32, 0) in column 3; pass 33 crosses into column 4, where the
  // block ahead turns the enemy round; pass 34 crosses straight back.
  const Snapshot expected[] = {
      {1, {3, 2}, {1, 0}, {1, 0}, 97, 64, 0},
      {32, {3, 2}, {32, 0}, {1, 0}, 128, 64, 0},
      {33, {4, 2}, {0, 0}, {-1, 0}, 128, 64, 0},
      {34, {3, 2}, {32, 0}, {-1, 0}, 128, 64, 0},
  };
  for (const Snapshot& e : expected) {
    const Snapshot& got = passes[static_cast<size_t>(e.Pass - 1)];
    EXPECT_EQ(got.Pass, e.Pass);
    EXPECT_EQ(got.Cell, e.Cell) << "pass " << e.Pass;
    EXPECT_EQ(got.Offset, e.Offset) << "pass " << e.Pass;
    EXPECT_EQ(got.Direction, e.Direction) << "pass " << e.Pass;
    EXPECT_EQ(got.X, e.X) << "pass " << e.Pass;
    EXPECT_EQ(got.Y, e.Y) << "pass " << e.Pass;
    EXPECT_EQ(got.Frame, e.Frame) << "pass " << e.Pass;
  }

  // The last pass drew the enemy's box at (96, 32), the corner of column 4, row 2.
  EXPECT_EQ(CountDifferences(form_->picMain, Expected(96, 32, 0)), 0u);
}

TEST_F(PlayfieldTest, EnemyBoxIsCutOffAtThePlayfieldsEdge) {
  // Start in column 10 of row 10 on no floor: the box hangs over the right and bottom edges.
  RunPasses("", R"(<e><properties Gravity="0" XValue="10" YValue="8" Direction="Up"/></e>)", 1);
  EXPECT_EQ(CountDifferences(form_->picMain, Expected(288, 224, 0)), 0u);
}

// The enemy is out of sight once no pixel of its box is on the playfield: at each edge, a box
// with one column or row of pixels left on it is in sight, one a pixel further is not.
TEST(OutOfSightTest, EveryEdgeHasItsLastPixelInSight) {
  struct Case {
    const char* Edge;
    int32_t X, Y;
    bool Out;
  };
  constexpr int32_t kLast = kPlayfieldSide - 1;
  const Case cases[] = {
      {"left", 1 - kBoxWidth, 100, false},
      {"left", -kBoxWidth, 100, true},
      {"right", kLast, 100, false},
      {"right", kLast + 1, 100, true},
      {"top", 100, 1 - kBoxHeight, false},
      {"top", 100, -kBoxHeight, true},
      {"bottom", 100, kLast, false},
      {"bottom", 100, kLast + 1, true},
      {"corner", 1 - kBoxWidth, kLast, false},
      {"far off", INT32_MIN, INT32_MAX, true},
  };
  for (const Case& c : cases) {
    Pose pose;
    pose.X = c.X;
    pose.Y = c.Y;
    EXPECT_EQ(OutOfSight(pose), c.Out) << c.Edge << " at " << c.X << ", " << c.Y;
  }
}

// A pass redraws only where the enemy last stood while the playfield still holds the last
// picture; every picture must still be the pass's whole drawing, pixel for pixel.
TEST_F(PlayfieldTest, EveryPassShowsItsWholeDrawing) {
  const std::string walkOff =
      R"(<e><properties Gravity="0" XValue="2" YValue="3" Direction="Left"/>)"
      R"(<animation frames="3" delay="1"/></e>)";
  const std::string climbOut =
      R"(<e><properties Gravity="0" XValue="6" YValue="4" Direction="Up"/>)"
      R"(<animation frames="3" delay="3"/></e>)";
  const std::string fallOut =
      R"(<e><properties Gravity="1" XValue="9" YValue="7" Direction="Right"/>)"
      R"(<animation frames="3" delay="2"/></e>)";
  struct Case {
    const char* Name;
    std::string MapText;
    std::string Plonket;
    int64_t Passes;
    int64_t DrawEvery;  // passes between drawings, as a film of every K-th pass has them
    bool TouchPicture;  // something else draws into the playfield between passes
    bool ChangeMap;     // a block comes and goes between passes
  };
  const Case cases[] = {
      {"walker", kFloorWithBlock, kWalker, 120, 1, false, false},
      {"walker drawn every 7th pass", kFloorWithBlock, kWalker, 120, 7, false, false},
      {"walker over a touched picture", kFloorWithBlock, kWalker, 40, 1, true, false},
      {"walker over a changing map", kFloorWithBlock, kWalker, 40, 1, false, true},
      {"off the left edge", kFloorWithBlock, walkOff, 120, 1, false, false},
      {"off the top edge", kFloorWithBlock, climbOut, 150, 1, false, false},
      {"out of the bottom edge", "1,1,1,1,1,1,1,1,1,1\n", fallOut, 34, 1, false, false},
  };
  using Test = std::remove_reference_t<decltype(*this)>;
  // Drives the frame loop as a run would, drawing the passes the case draws, and holds each
  // picture drawn against the whole drawing of its pass.
  class DrawingChecker final : public LoopOwner {
   public:
    DrawingChecker(Test& test, const Case& c) : test_(test), case_(c) {}
    int64_t Pass = 0;

   private:
    void StartedUp(const StartUpReport&) override {}
    const PassPlan& PassBegins() override {
      ++Pass;
      if (Pass == case_.Passes) Close();
      const bool draws = Pass % case_.DrawEvery == 0;
      if (draws && case_.TouchPicture) test_.form_->picMain.SetPixel(Pass & 255, 300, 0x123456);
      if (draws && case_.ChangeMap) test_.form_->Map.Set(44, static_cast<int16_t>(Pass % 2));
      plan_ = PassPlan{Top::Goes, true, draws, 0};
      return plan_;
    }
    void PassEnded(const clsEnemy&, const Pose& pose, const Picture* drawn) override {
      if (!drawn) return;
      EXPECT_EQ(CountDifferences(*drawn, test_.Expected(pose.X, pose.Y, pose.Frame)), 0u)
          << "pass " << Pass << ", enemy's box at (" << pose.X << ", " << pose.Y << ")";
    }
    void Faulted(const Fault& fault) override { ADD_FAILURE() << fault.what(); }
    void Close() {
      int16_t cancel = 0;
      test_.form_->Form_Unload(cancel);
    }

    Test& test_;
    PassPlan plan_;
    const Case& case_;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dir_.Write("map.txt", c.MapText);
    dir_.Write("plonket.xml", c.Plonket);
    screen_ = MakeHeadlessScreen();
    form_ = std::make_unique<Form1>(*screen_, dir_.Path());
    DrawingChecker checker(*this, c);
    form_->Form_Load(checker);
    EXPECT_EQ(checker.Pass, c.Passes);
  }
}

TEST_F(PlayfieldTest, FaultNamesThePassAndTheEnemysCell) {
  // Nothing below: the enemy falls out of the bottom of the grid.
  dir_.Write("map.txt", "");
  dir_.Write("plonket.xml",
             R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)");
  screen_ = MakeHeadlessScreen();
  form_ = std::make_unique<Form1>(*screen_, dir_.Path());
  Session session(*form_, std::nullopt, false);
  Recorder recorder;
  session.Observe(recorder);
  try {
    session.Run();
    FAIL() << "expected a fault";
  } catch (const Fault& fault) {
    // 34 passes fall through row 8; on pass 35 the cell two rows below lies past index 100.
    EXPECT_STREQ(fault.what(),
                 "pass 35: the falling rule looks at column 1, row 11, below the map (map index "
                 "101) (enemy at column 1, row 9)");
  }
  EXPECT_EQ(recorder.Passes.size(), 34u);
  EXPECT_EQ(session.PassesRun(), 34);
}

}  // namespace
