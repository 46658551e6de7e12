// The timeline below the status line: its marks are the decision log's events at the log's
// passes, past the first round of a run and up to its fault, and its passes lie across the
// window so that a click goes to the pass drawn under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/forecast/TimelineMarks.h"
#include "app/window/TimelinePainter.h"
#include "app/window/TimelineScale.h"
#include "enemy/TileMap.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using Kind = TimelineMark::Kind;

const std::filesystem::path kSource = VANTLE_SOURCE_DIR;

// The marks of a headless run of passes passes as its decision log and its warnings tell them.
std::vector<TimelineMark> LoggedMarks(const std::filesystem::path& level, int64_t passes) {
  const RunResult run = RunVantle("--dir " + ShellQuote(level) + " --headless --passes " +
                                  std::to_string(passes) + " --explain -");
  std::vector<TimelineMark> marks;
  const auto note = [&marks](int64_t pass, Kind kind) {
    const TimelineMark mark{pass, kind};
    if (std::find(marks.begin(), marks.end(), mark) == marks.end()) marks.push_back(mark);
  };
  const std::regex line("^pass ([0-9]+): (.*)$");
  std::istringstream log(run.Out);
  std::string last;
  for (std::string text; std::getline(log, text);) {
    std::smatch found;
    if (!std::regex_match(text, found, line)) continue;
    const int64_t pass = std::stoll(found[1]);
    const std::string said = found[2];
    if (said.rfind("starts to fall", 0) == 0) note(pass, Kind::Fall);
    if (said.rfind("lands", 0) == 0) note(pass, Kind::Land);
    if (said.find(": now walking") != std::string::npos) note(pass, Kind::Turn);
    last = text;
  }
  // A run that stops with a fault ends its log with the fault, in the run's words.
  if (run.ExitStatus == 1) note(std::stoll(last.substr(5)), Kind::Fault);
  std::smatch sight;
  if (std::regex_search(run.Err, sight,
                        std::regex("warning: pass ([0-9]+): the enemy walked out"))) {
    note(std::stoll(sight[1]), Kind::OutOfSight);
  }
  std::stable_sort(marks.begin(), marks.end(), [](const TimelineMark& a, const TimelineMark& b) {
    return a.Pass < b.Pass || (a.Pass == b.Pass && a.What < b.What);
  });
  return marks;
}

std::string Words(const std::vector<TimelineMark>& marks) {
  const char* const names[] = {"turn", "fall", "land", "out-of-sight", "fault"};
  std::string text;
  for (const TimelineMark& mark : marks) {
    text += std::to_string(mark.Pass) + " " + names[static_cast<size_t>(mark.What)] + "\n";
  }
  return text;
}

// A command that does not turn: the enemy walks on into the block, and beyond.
const char* const kKeepsOn =
    R"(<e><properties Gravity="1" XValue="3" YValue="2" Direction="Left"/>
  <nextBlock>
    <if Item="nextBlock" Operand="NotEqual" Value="0"><setDirection XValue="Keep" YValue=""/></if>
  </nextBlock></e>)";

TEST(TimelineMarks, AreTheDecisionLogsEventsAtItsPasses) {
  TempDir turnsSecond;
  turnsSecond.Write("map.txt", kFloorWithBlock);
  turnsSecond.Write("plonket.xml", kKeepThenTurn);
  TempDir keepsOn;
  keepsOn.Write("map.txt", kFloorWithBlock);
  keepsOn.Write("plonket.xml", kKeepsOn);
  TempDir fallsOut;
  fallsOut.Write("map.txt", "");
  fallsOut.Write("plonket.xml", kFallsOut);
  struct Case {
    std::filesystem::path Level;
    int64_t Passes;  // well past the first round, or past the fault
  } const cases[] = {
      {kSource / "levels/room", 5000},  {kSource / "levels/pit", 3000},
      {kSource / "levels/still", 1000}, {kSource / "examples/beyond", 1500},
      {turnsSecond.Path(), 2000},       {keepsOn.Path(), 1000},
      {fallsOut.Path(), 1000},
  };
  for (const Case& c : cases) {
    const std::vector<TimelineMark> logged = LoggedMarks(c.Level, c.Passes);
    const Level level = ReadLevel(c.Level);
    const TimelineMarks marks(level.Enemy, level.Map);
    EXPECT_EQ(Words(marks.Between(1, c.Passes)), Words(logged)) << c.Level;
    // One by one from every pass, as the painter asks for them.
    for (const Kind kind : {Kind::Turn, Kind::Fall, Kind::Land, Kind::Fault}) {
      for (int64_t from = 1; from <= c.Passes; from += 37) {
        const auto next = std::find_if(logged.begin(), logged.end(), [&](const TimelineMark& m) {
          return m.What == kind && m.Pass >= from;
        });
        const std::optional<int64_t> found = marks.Next(kind, from);
        if (next == logged.end()) {
          EXPECT_TRUE(!found || *found > c.Passes) << c.Level << " from " << from;
        } else {
          EXPECT_EQ(found, std::optional<int64_t>(next->Pass)) << c.Level << " from " << from;
        }
      }
    }
  }
}

TEST(TimelineMarks, FarAheadAreTheRoundsMarksAndNothingAfterAFault) {
  const Level room = ReadLevel(kSource / "levels/room");
  const TimelineMarks marks(room.Enemy, room.Map);
  // From pass 198 the room repeats every 398 passes: the turns of a million rounds later.
  const std::vector<TimelineMark> first = marks.Between(199, 198 + 398);
  const int64_t later = 1000000LL * 398;
  const std::vector<TimelineMark> far = marks.Between(199 + later, 198 + 398 + later);
  ASSERT_EQ(far.size(), first.size());
  for (size_t i = 0; i < far.size(); ++i) {
    EXPECT_EQ(far[i].Pass, first[i].Pass + later);
    EXPECT_EQ(far[i].What, first[i].What);
  }
  EXPECT_EQ(marks.FaultPass(), std::nullopt);

  const Level faraway = ReadLevel(kSource / "examples/faraway");
  const TimelineMarks stops(faraway.Enemy, faraway.Map);
  ASSERT_EQ(stops.FaultPass(), std::optional<int64_t>(32537631));
  // The turns of the round go on up to the fault, and no further.
  const std::optional<int64_t> lastTurns = stops.Next(Kind::Turn, 32537631 - 2000);
  ASSERT_TRUE(lastTurns);
  EXPECT_LE(*lastTurns, 32537631);
  EXPECT_EQ(stops.Next(Kind::Turn, 32537631 + 1), std::nullopt);
  EXPECT_EQ(stops.Next(Kind::Land, 32537631 + 1), std::nullopt);
}

// Where the marks are drawn: each at a pass of an event of the log, of its kind, in its pass's
// column. On one row of marks (the turns; the falls and the landings, which share theirs) two
// marks stand three columns apart at least (at scale 1), so that dense marks never run into a
// bar; and none of the log's is lost: each is merged into the drawn mark of its row that stands
// in its column or one of the two before it. Sparse marks are drawn one by one.
TEST(TimelineMarks, AreDrawnApartInTheColumnsOfTheLogsPasses) {
  const std::filesystem::path room = kSource / "levels/room";
  constexpr int64_t kDense = 400000;  // a few turns to a column
  const std::vector<TimelineMark> logged = LoggedMarks(room, kDense);
  const Level level = ReadLevel(room);
  const TimelineMarks marks(level.Enemy, level.Map);
  const auto row = [](Kind what) { return what == Kind::Land ? Kind::Fall : what; };
  for (const int32_t scale : {1, 3}) {
    for (const int64_t last : {int64_t{3000}, kDense}) {
      const std::string where = "scale " + std::to_string(scale) + ", last " + std::to_string(last);
      const TimelineScale across(scale, last);
      std::map<Kind, std::vector<int32_t>> drawn;  // the columns of each row's marks
      size_t shown = 0;
      for (const TimelineMark& mark : MarksShown(marks, across)) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), mark), logged.end())
            << where << ": pass " << mark.Pass << " is no pass of the log for its kind";
        std::vector<int32_t>& columns = drawn[row(mark.What)];
        if (!columns.empty()) {
          EXPECT_GE(across.XOf(mark.Pass) - columns.back(), 3 * scale)
              << where << ": the mark of pass " << mark.Pass << " runs into the one before";
        }
        columns.push_back(across.XOf(mark.Pass));
        ++shown;
      }
      size_t inLog = 0;
      for (const TimelineMark& mark : logged) {
        if (mark.Pass > last) continue;
        ++inLog;
        const int32_t x = across.XOf(mark.Pass);
        const std::vector<int32_t>& columns = drawn[row(mark.What)];
        const auto after = std::upper_bound(columns.begin(), columns.end(), x);
        EXPECT_TRUE(after != columns.begin() && x - *std::prev(after) < 3 * scale)
            << where << ": the mark of pass " << mark.Pass << " is merged into none";
      }
      // At 3,000 passes the room's marks lie far apart: every one is drawn.
      if (last == 3000) {
        EXPECT_EQ(shown, inLog) << where;
      } else {
        EXPECT_LT(shown, inLog / 4) << where;
      }
    }
  }
}

TEST(TimelineScale, PutsPassOneAtTheLeftTheLastAtTheRightAndAClickOnTheirPass) {
  for (const int32_t scale : {1, 2, 3}) {
    for (const int64_t last : {int64_t{1}, int64_t{7}, int64_t{320}, int64_t{3001},
                               int64_t{1000000}, int64_t{40000000000}}) {
      const TimelineScale across(scale, last);
      const std::string where = "scale " + std::to_string(scale) + ", last " + std::to_string(last);
      EXPECT_EQ(across.Left(), 4 * scale) << where;
      EXPECT_EQ(across.Right(), 324 * scale - 1) << where;
      EXPECT_EQ(across.PassAt(across.Left()), 1) << where;
      EXPECT_EQ(across.PassAt(across.Right()), last) << where;
      EXPECT_EQ(across.PassAt(0), 1) << where;
      EXPECT_EQ(across.PassAt(across.Right() + 50), last) << where;
      EXPECT_EQ(across.XOf(1), across.Left()) << where;
      EXPECT_EQ(across.XOf(last), last == 1 ? across.Left() : across.Right()) << where;
      for (int32_t x = across.Left(); x <= across.Right(); x += 7) {
        const int64_t pass = across.PassAt(x);
        // The pass a click goes to is drawn where the click was, when every column has one.
        if (last >= across.Right() - across.Left() + 1) {
          EXPECT_EQ(across.XOf(pass), x) << where;
        }
        // The first pass a column shows: it is drawn there or right of it, the one before left.
        const int64_t first = across.FirstPassFrom(x);
        if (first <= last) {
          EXPECT_GE(across.XOf(first), x) << where << " x " << x;
        }
        if (first > 1) {
          EXPECT_LT(across.XOf(first - 1), x) << where << " x " << x;
        }
      }
    }
  }
  // The line's rows, and in a window with the row of numbers theirs below it, down to the
  // window's last row.
  const struct {
    bool Numbered;
    int32_t Bottom;  // below the last row on the timeline, at scale 1
  } windows[] = {{false, 373}, {true, 384}};
  for (const auto& window : windows) {
    const TimelineScale across(2, 3000, window.Numbered);
    EXPECT_EQ(across.Numbered(), window.Numbered);
    EXPECT_TRUE(across.OnRows(2 * 364)) << window.Bottom;
    EXPECT_TRUE(across.OnRows(2 * window.Bottom - 1)) << window.Bottom;
    EXPECT_FALSE(across.OnRows(2 * 364 - 1)) << window.Bottom;
    EXPECT_FALSE(across.OnRows(2 * window.Bottom)) << window.Bottom;
    EXPECT_EQ(across.NumbersTop(), 2 * 373) << window.Bottom;
  }
}

}  // namespace
