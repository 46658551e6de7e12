// The ghosts O shows: the enemy's box, pass by pass, where the trace puts it.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run/Session.h"
#include "app/window/Ghosts.h"
#include "app/window/LiveView.h"
#include "enemy/Geometry.h"
#include "enemy/TileMap.h"
#include "playfield/Form1.h"
#include "tests/TestFiles.h"

namespace {

const std::filesystem::path kRoom = VANTLE_SOURCE_DIR "/levels/room";

// The enemy's box and frame column at every pass of a headless run of the level, by pass.
std::map<int64_t, EnemyBox> TracedBoxes(const std::filesystem::path& level, int64_t passes) {
  const RunResult run = RunVantle("--dir " + ShellQuote(level) + " --headless --passes " +
                                  std::to_string(passes) + " --trace -");
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  std::map<int64_t, EnemyBox> boxes;
  std::istringstream lines(run.Out);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<int64_t> values;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) values.push_back(std::stoll(field));
    // pass, cell_x, cell_y, offset_x, offset_y, direction_x, direction_y, x, y, frame; x and y
    // as GetCoords gives them, a cell to the right of and below the box's corner.
    boxes[values[0]] = EnemyBox{values[0], static_cast<int32_t>(values[7] - kCoordsShift),
                                static_cast<int32_t>(values[8] - kCoordsShift),
                                static_cast<int16_t>(values[9] * kBoxWidth)};
  }
  return boxes;
}

std::string Said(const EnemyBox& box) {
  return "pass " + std::to_string(box.Pass) + " at " + std::to_string(box.X) + "," +
         std::to_string(box.Y) + " column " + std::to_string(box.Column);
}

// A window's run of the sample room to pass `shown`, with O pressed at the start: at every
// multiple of the spacing among the trail's 300 passes up to it and the passes ahead up to one
// round of the repeat (398 passes from pass 198 on), a ghost stands where the trace has the
// enemy then, in the frame it has then, and there is no other ghost.
TEST(Ghosts, StandWhereTheTraceHasTheEnemyAtEveryMultipleOfTheSpacing) {
  constexpr int64_t kRoundFrom = 198, kPeriod = 398;
  const std::map<int64_t, EnemyBox> traced = TracedBoxes(kRoom, 2000);
  struct Case {
    int64_t Shown, Spacing;
  };
  for (const Case c : {Case{150, 33}, Case{700, 33}, Case{431, 10}, Case{299, 1}}) {
    SCOPED_TRACE("pass " + std::to_string(c.Shown) + ", spacing " + std::to_string(c.Spacing));
    std::unique_ptr<Screen> screen = MakeHeadlessScreen();
    Form1 form(*screen, kRoom);
    Session session(form, c.Shown, false);
    LiveView view(*screen, session, kRoom, false);
    view.GhostSpacing(c.Spacing);
    view.Pressed(KeyPress{Key::O});
    form.ObserveEnemy(&view);
    session.Observe(view);
    session.Run();
    ASSERT_EQ(view.State().Pass, c.Shown);

    const std::vector<EnemyBox> ghosts = GhostsOf(view.State());
    const int64_t first = c.Shown - 299, last = std::max(c.Shown, kRoundFrom) + kPeriod;
    int64_t before = 0;
    for (const EnemyBox& ghost : ghosts) {
      EXPECT_GT(ghost.Pass, before) << "in pass order: " << Said(ghost);
      before = ghost.Pass;
      EXPECT_EQ(ghost.Pass % c.Spacing, 0) << Said(ghost);
      EXPECT_TRUE(ghost.Pass >= first && ghost.Pass <= last) << Said(ghost);
      const auto row = traced.find(ghost.Pass);
      ASSERT_NE(row, traced.end()) << Said(ghost);
      EXPECT_EQ(Said(ghost), Said(row->second));
    }
    // Every pass due has its ghost, or one at the same place, in whatever frame; and each place
    // has one ghost, however many rounds come over it.
    for (int64_t pass = first; pass <= last; ++pass) {
      if (pass < 1 || pass % c.Spacing != 0) continue;
      const EnemyBox& due = traced.at(pass);
      const bool shown = std::any_of(ghosts.begin(), ghosts.end(), [&](const EnemyBox& ghost) {
        return ghost.X == due.X && ghost.Y == due.Y;
      });
      EXPECT_TRUE(shown) << "no ghost for " << Said(due);
    }
    std::set<std::pair<int32_t, int32_t>> places;
    for (const EnemyBox& ghost : ghosts) {
      EXPECT_TRUE(places.insert({ghost.X, ghost.Y}).second) << "a second ghost at " << Said(ghost);
    }
  }
}

}  // namespace
