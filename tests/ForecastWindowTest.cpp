// The forecast in the real window under Xvfb: the path ahead is drawn where the enemy will go,
// and a save that makes the run fault moves the stop onto the screen before the next pass.

#include <cstdlib>
#include <set>

#include "app/window/MarkColours.h"
#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// The path's and the stop's colours as the window shows them (opaque, so exactly these).
constexpr uint32_t kPath = kPathColour & 0xFFFFFF;
constexpr uint32_t kRound = kRoundColour & 0xFFFFFF;
constexpr uint32_t kStop = kStopColour & 0xFFFFFF;

class AheadWindowTest : public VantleWindowTest {
 protected:
  AheadWindowTest() {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", UsualPlonket(3, 5));
  }

  void Open(const std::vector<std::string>& options) { OpenWindow(options); }

  // The rows of the playfield (in the window's inside) that hold a pixel of the colour.
  std::set<int32_t> RowsOf(uint32_t rgb) {
    const Snapshot shot = x_->Grab(*x_->AreaOf(*window_));
    std::set<int32_t> rows;
    for (int32_t y = 4; y < 324; ++y) {
      for (int32_t x = 4; x < 324; ++x) {
        if ((shot.At(x, y) & 0xFFFFFF) == rgb) rows.insert(y);
      }
    }
    return rows;
  }
};

// The pacing enemy's path runs along row 5 at the middle of its box, pixel row 4 + 147 of the
// window: the path's colour is there and nowhere else; with the overlay off it is gone.
TEST_F(AheadWindowTest, DrawsThePathWhereTheEnemyWillGo) {
  Open({});
  WaitUntil("a pass has run", [&] { return RowsSoFar(TracePath()) > 0; });
  Type({"g", "space"});
  std::set<int32_t> rows;
  WaitUntil("the path is shown", [&] { return !(rows = RowsOf(kPath)).empty(); });
  EXPECT_EQ(rows, std::set<int32_t>{151});
  EXPECT_TRUE(RowsOf(kStop).empty());
  Type({"g"});
  WaitUntil("the path is gone", [&] { return RowsOf(kPath).empty(); });
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

// The run never stops: beyond the 50 passes charted, the round it repeats for ever is drawn
// once in a colour of its own, along the same row, wider than the path ahead.
TEST_F(AheadWindowTest, DrawsTheRoundThatRepeatsForEverInAColourOfItsOwn) {
  Open({"--ahead", "50"});
  WaitUntil("a pass has run", [&] { return RowsSoFar(TracePath()) > 0; });
  Type({"g", "space"});
  std::set<int32_t> rows;
  WaitUntil("the round is shown", [&] { return !(rows = RowsOf(kRound)).empty(); });
  EXPECT_EQ(rows, std::set<int32_t>{151});
  EXPECT_EQ(RowsOf(kPath), std::set<int32_t>{151});
  Type({"g"});
  WaitUntil("the round is gone", [&] { return RowsOf(kRound).empty(); });
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

// Held before its first pass, a run whose script is saved with a command that does not exist
// shows where it will stop before any pass has run: the forecast follows the reload at once.
TEST_F(AheadWindowTest, AReloadThatWillFaultShowsTheStopBeforeItsFirstPass) {
  Open({"--watch"});
  Type({"space", "g", "r"});
  WaitUntil("the path is shown", [&] { return !RowsOf(kPath).empty(); });
  EXPECT_TRUE(RowsOf(kStop).empty());
  std::string faulty = UsualPlonket(3, 5);
  faulty.replace(faulty.find("setDirection"), 12, "turnAround");
  level_.Write("plonket.xml", faulty);
  WaitUntil("the stop is shown", [&] { return !RowsOf(kStop).empty(); });
  EXPECT_EQ(RowsSoFar(TracePath()), 0u) << "no pass has run since the reload";
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
