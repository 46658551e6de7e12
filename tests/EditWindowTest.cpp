// The level edited in the window as a designer does it: the real program under Xvfb, real
// mouse and keys through XTEST (xdotool), and the files it saves read back byte for byte.

#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>

#include "tests/VantleWindowTest.h"

namespace {

using namespace window_test;

// The pacing floor with some cells changed: {column, row, value}.
struct CellValue {
  int Column, Row, Value;
};
std::string FloorWith(const std::vector<CellValue>& changes) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(kPacingFloor);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(cell);
    rows.push_back(row);
  }
  for (const CellValue& c : changes) {
    rows[size_t(c.Row - 1)][size_t(c.Column - 1)] = std::to_string(c.Value);
  }
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + row[i];
    text += "\n";
  }
  return text;
}

// A definition with a comment, CRLF line ends and single quotes, whose start is (x, y).
std::string Definition(int x, int y, int frames = 3, int delay = 5) {
  return "<?xml version=\"1.0\"?>\r\n<!-- paces the floor -->\r\n<plonket>\r\n"
         "  <properties Gravity='True' XValue='" +
         std::to_string(x) + "'  YValue=\"" + std::to_string(y) +
         "\" Direction=\"Left\"/>\r\n  <animation frames=\"" + std::to_string(frames) +
         "\" delay=\"" + std::to_string(delay) +
         "\"/>\r\n"
         "  <nextBlock>\r\n    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\r\n"
         "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\r\n    </if>\r\n"
         "  </nextBlock>\r\n</plonket>\r\n";
}

class EditWindowTest : public VantleWindowTest {
 protected:
  explicit EditWindowTest(const std::string& screen = "1024x768x24") : VantleWindowTest(screen) {
    level_.Write("map.txt", kPacingFloor);
    level_.Write("plonket.xml", Definition(3, 5));
  }

  std::filesystem::path MapPath() const { return level_.Path() / "map.txt"; }
  std::filesystem::path DefinitionPath() const { return level_.Path() / "plonket.xml"; }

  void Open(std::vector<std::string> options = {}) {
    options.insert(options.begin(), "--edit");
    Start(options);
    WaitUntil("its window is shown", [&] {
      window_ = x_->FindWindow("Vantle", vantle_->Id());
      const std::optional<WindowArea> area = window_ ? x_->AreaOf(*window_) : std::nullopt;
      return area && area->Viewable;
    });
    WaitUntil("the first pass ran", [&] { return RowsSoFar(TracePath()) >= 1; });
  }

  // The pointer over a pixel of the playfield, or over the middle of a cell.
  void MoveToPixel(int x, int y) {
    Xdotool({"mousemove", "--window", std::to_string(*window_), std::to_string(4 + x),
             std::to_string(4 + y)});
  }
  void MoveTo(int column, int row) { MoveToPixel(32 * (column - 1) + 16, 32 * (row - 1) + 16); }

  void Click(int column, int row, int button = 1) {
    MoveTo(column, row);
    Xdotool({"click", std::to_string(button)});
  }

  // Presses a button over the first cell, moves through the others and lets go over the last.
  void Drag(const std::vector<std::pair<int, int>>& cells, int button = 1) {
    MoveTo(cells.front().first, cells.front().second);
    Xdotool({"mousedown", std::to_string(button)});
    for (const auto& [column, row] : cells) MoveTo(column, row);
    Xdotool({"mouseup", std::to_string(button)});
  }

  // Answers the question box of that title with a key: Return for its first button, Escape for
  // its last.
  void Answer(const std::string& title, const std::string& key) {
    std::optional<XWindowId> box;
    WaitUntil("the question \"" + title + "\" is asked", [&] {
      box = x_->FindWindow(title, 0);
      const std::optional<WindowArea> area = box ? x_->AreaOf(*box) : std::nullopt;
      return area && area->Viewable;
    });
    Xdotool({"windowfocus", "--sync", std::to_string(*box), "key", key});
    WaitUntil("the question is answered", [&] { return !x_->FindWindow(title, 0); });
  }

  // Answers the question box of that title with a click on the middle one of its three
  // buttons, which SDL lays out in a row, centred, along the box's bottom edge.
  void AnswerWithTheMiddleButton(const std::string& title) {
    std::optional<WindowArea> area;
    WaitUntil("the question \"" + title + "\" is asked", [&] {
      const std::optional<XWindowId> box = x_->FindWindow(title, 0);
      area = box ? x_->AreaOf(*box) : std::nullopt;
      return area && area->Viewable;
    });
    Xdotool({"mousemove", "--sync", std::to_string(area->X + area->Width / 2),
             std::to_string(area->Y + area->Height - 20), "click", "1"});
    WaitUntil("the question is answered", [&] { return !x_->FindWindow(title, 0); });
  }

  // Paints a cell, lets another program save the map by rename, and saves: the question of
  // what to do comes next. Returns the other program's map.
  std::string EditThenSaveOverAnotherProgramsSave() {
    Open();
    Click(2, 2);
    Settle();
    const std::string theirs = FloorWith({{9, 9, 5}});
    const std::filesystem::path temporary = level_.Write(".theirs", theirs);
    std::filesystem::rename(temporary, MapPath());
    Type({"ctrl+s"});
    return theirs;
  }

  // Every key and click sent so far has been handled once the picture F12 asks for exists.
  void Settle() {
    const std::filesystem::path picture =
        level_.Path() / ("vantle-000" + std::to_string(++pictures_) + ".png");
    Type({"F12"});
    WaitUntil("the window saved " + picture.filename().string(),
              [&] { return std::filesystem::exists(picture); });
  }

  void WaitForFile(const std::filesystem::path& path, const std::string& content) {
    WaitUntil(
        path.filename().string() + " holds what was edited", [&] { return Slurp(path) == content; },
        [&] { return Slurp(path); });
  }

  // Saves with Ctrl+S and waits until the map holds content.
  void SaveAndExpectMap(const std::string& content) {
    Type({"ctrl+s"});
    WaitForFile(MapPath(), content);
  }

  bool Marked() { return x_->FindWindow("Vantle *", vantle_->Id()).has_value(); }

  // Pauses the run and drags the enemy by its box, where the last pass of the trace put it,
  // through (6, 4) to a cell.
  void DragTheEnemyTo(int column, int row) {
    Type({"space"});
    Settle();
    const std::string trace = Slurp(TracePath());
    const std::string last = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
    std::vector<int> fields;
    std::istringstream cells(last);
    for (std::string field; std::getline(cells, field, ',');)
      fields.push_back(std::atoi(field.c_str()));
    const int boxX = fields[7] - 32, boxY = fields[8] - 32;
    MoveToPixel(boxX + 16, boxY + 19);
    Xdotool({"mousedown", "1"});
    MoveTo(6, 4);
    MoveTo(column, row);
    Xdotool({"mouseup", "1"});
  }

  // How many lines of the program's standard error hold text.
  size_t ErrLinesWith(const std::string& text) const {
    std::istringstream err(Err());
    size_t count = 0;
    for (std::string line; std::getline(err, line);) count += line.find(text) != std::string::npos;
    return count;
  }

  // What --dump reads from a level directory.
  static std::string DumpOf(const std::filesystem::path& dir) {
    return RunVantle("--dir " + ShellQuote(dir) + " --dump").Out;
  }

  // How bright a cell of the playfield is shown, its pixels' mean of red, green and blue.
  double CellBrightness(int column, int row) {
    const Snapshot shot = x_->Grab(*x_->AreaOf(*window_));
    double sum = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const uint32_t pixel = shot.At(4 + 32 * (column - 1) + x, 4 + 32 * (row - 1) + y);
        sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      }
    }
    return sum / (3 * 32 * 32);
  }

  int pictures_ = 0;
};

// Left paints the chosen value, a drag paints every cell it crosses, right clears, middle
// picks; the saved map reads back as painted, and the caption marks unsaved edits.
TEST_F(EditWindowTest, PaintsClearsAndPicksCellsAndSavesTheMap) {
  Open();
  EXPECT_FALSE(Marked());
  Click(2, 2);
  Type({"3"});
  Drag({{2, 3}, {3, 3}, {4, 3}, {5, 3}});
  Click(1, 6, 3);  // right: clear a block of the floor
  Type({"1"});
  Click(4, 3, 2);  // middle: 3 is the current value again
  Click(8, 8);
  MoveToPixel(-3, 100);  // the window's border, beside the playfield: nothing
  Xdotool({"click", "1"});
  MoveToPixel(100, 340);  // the status line: nothing
  Xdotool({"click", "1"});
  Settle();
  EXPECT_TRUE(Marked());

  const std::string painted =
      FloorWith({{2, 2, 1}, {2, 3, 3}, {3, 3, 3}, {4, 3, 3}, {5, 3, 3}, {1, 6, 0}, {8, 8, 3}});
  SaveAndExpectMap(painted);
  WaitUntil("the caption loses its mark", [&] { return !Marked(); });
  EXPECT_EQ(Slurp(DefinitionPath()), Definition(3, 5));

  TempDir expected;
  expected.Write("map.txt", painted);
  expected.Write("plonket.xml", Definition(3, 5));
  EXPECT_EQ(DumpOf(level_.Path()), DumpOf(expected.Path()));
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);  // saved: nothing to ask
}

// Undo and redo walk through every edit, a drag being one, and a save of any state writes the
// very bytes that state had.
TEST_F(EditWindowTest, UndoAndRedoReturnTheExactEarlierFiles) {
  Open();
  const std::string one = FloorWith({{2, 2, 1}});
  const std::string two = FloorWith({{2, 2, 1}, {2, 8, 1}, {3, 8, 1}, {4, 8, 1}});
  Click(2, 2);
  SaveAndExpectMap(one);
  Drag({{2, 8}, {3, 8}, {4, 8}});
  SaveAndExpectMap(two);
  const std::vector<std::pair<std::vector<std::string>, std::string>> steps{
      {{"ctrl+z"}, one},
      {{"ctrl+shift+z"}, two},
      {{"ctrl+z", "ctrl+z"}, kPacingFloor},
      {{"ctrl+y"}, one},
      {{"ctrl+y", "ctrl+y"}, two},  // the last redo finds nothing
      {{"ctrl+z", "ctrl+z", "ctrl+z"}, kPacingFloor},
  };
  for (const auto& [keys, content] : steps) {
    SCOPED_TRACE(keys.front() + " x" + std::to_string(keys.size()));
    Type(keys);
    SaveAndExpectMap(content);
  }
}

// An edit after an undo starts a new line of edits: painted, undone and another cell painted,
// the map shown and saved holds the second cell alone, and redo brings nothing back from the
// line undone; undo and redo then go between the floor and the second cell only.
TEST_F(EditWindowTest, AnEditAfterAnUndoLeavesNothingOfTheLineUndone) {
  Open();
  const std::string second = FloorWith({{5, 2, 1}});
  // Whether the window shows the two cells as the map holds them.
  const auto shows = [&](bool first, bool other) {
    const double empty = CellBrightness(8, 2);  // a cell nobody paints
    return (CellBrightness(2, 2) + 10 < empty) == first &&
           (CellBrightness(5, 2) + 10 < empty) == other;
  };
  Click(2, 2);
  Type({"ctrl+z"});
  Click(5, 2);
  SaveAndExpectMap(second);
  WaitUntil("the window shows the second cell alone", [&] { return shows(false, true); });
  const struct {
    const char* Keys;
    const std::string& Map;
    bool Second;
  } steps[] = {
      {"ctrl+y", second, true},  // nothing to redo
      {"ctrl+shift+z", second, true}, {"ctrl+z", kPacingFloor, false},
      {"ctrl+y", second, true},       {"ctrl+y", second, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Keys);
    Type({step.Keys});
    SaveAndExpectMap(step.Map);
    Settle();  // every key handled, the save too
    EXPECT_EQ(Slurp(MapPath()), step.Map);
    EXPECT_TRUE(shows(false, step.Second));
  }
}

// Dragging the enemy by its box moves its start cell; the definition's save changes only the
// two values, the level is saved (the caption loses its mark, closing asks nothing), and the
// run starts again from the new cell.
TEST_F(EditWindowTest, DraggingTheEnemyMovesItsStart) {
  Open();
  DragTheEnemyTo(7, 3);
  Settle();
  EXPECT_TRUE(Marked());
  Type({"ctrl+s"});
  WaitForFile(DefinitionPath(), Definition(7, 3));
  EXPECT_EQ(Slurp(MapPath()), kPacingFloor);
  WaitUntil("the caption loses its mark", [&] { return !Marked(); });
  Type({"space"});
  WaitUntil("the run starts again from column 7, row 3", [&] {
    const std::string now = Slurp(TracePath());
    return now.find("\n1,7,3,") != std::string::npos;
  });
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);  // saved: nothing to ask
}

// The warnings of the level are told once, not again at every edit's start-up: five edits of
// a level whose frame count is past the sprite sheet give one warning line.
TEST_F(EditWindowTest, EditsDoNotTellTheSameWarningAgain) {
  level_.Write("plonket.xml", Definition(3, 5, 5));
  Open();
  for (int column = 2; column <= 6; ++column) Click(column, 2);
  Settle();
  Settle();  // after the start-up of the last edit
  EXPECT_EQ(ErrLinesWith("warning: frames is 5"), 1u) << Err();
  EXPECT_EQ(ErrLinesWith("warning:"), 1u) << Err();
}

// The warnings are those of the edited level: a start dragged to row 9 is warned about, once,
// and again when it comes back after an undo and a redo.
TEST_F(EditWindowTest, AStartDraggedWhereItWarnsIsWarnedAbout) {
  Open();
  DragTheEnemyTo(4, 9);
  const std::string warning =
      "plonket.xml:4:3: warning: the start cell, column 4, row 9, is on row 9";
  WaitUntil(
      "the start's warning is told", [&] { return ErrLinesWith(warning) == 1; },
      [&] { return Err(); });
  Type({"ctrl+z"});
  Settle();
  Type({"ctrl+y"});
  WaitUntil(
      "the start's warning is told again", [&] { return ErrLinesWith(warning) == 2; },
      [&] { return Err(); });
  EXPECT_EQ(ErrLinesWith("warning:"), 2u) << Err();
}

// A moved start is not saved over another program's save of the definition without asking:
// Cancel keeps their file, Overwrite writes the new start into it as they saved it, their
// other changes staying.
TEST_F(EditWindowTest, OverwriteKeepsTheOtherProgramsChangesToTheDefinition) {
  Open();
  DragTheEnemyTo(7, 3);
  Settle();
  const std::filesystem::path temporary = level_.Write(".theirs", Definition(3, 5, 3, 9));
  std::filesystem::rename(temporary, DefinitionPath());
  Type({"ctrl+s"});
  Answer("Changed on disk", "Escape");
  Settle();
  EXPECT_EQ(Slurp(DefinitionPath()), Definition(3, 5, 3, 9));
  EXPECT_TRUE(Marked());
  Type({"ctrl+s"});
  Answer("Changed on disk", "Return");
  WaitForFile(DefinitionPath(), Definition(7, 3, 3, 9));
  EXPECT_EQ(Slurp(MapPath()), kPacingFloor);
  WaitUntil("the caption loses its mark", [&] { return !Marked(); });
}

// A save that cannot write keeps the old file whole and the edits in the window; the next
// save that can write them does.
TEST_F(EditWindowTest, AFailedSaveKeepsTheOldFileAndTheEdits) {
  // map.txt a link to a file whose name leaves no room for the longer name of a new file
  // beside it: the save cannot make its new file, even for root.
  const std::filesystem::path longName = level_.Path() / std::string(250, 'm');
  std::filesystem::rename(MapPath(), longName);
  std::filesystem::create_symlink(longName.filename(), MapPath());
  Open();
  Click(2, 2);
  Type({"ctrl+s"});
  Settle();
  EXPECT_EQ(Slurp(MapPath()), kPacingFloor);
  EXPECT_TRUE(Marked());
  std::filesystem::rename(longName, MapPath());  // the map a file of its own again, as it was
  SaveAndExpectMap(FloorWith({{2, 2, 1}}));
}

// Another program's save since the level was read is not overwritten without asking: Cancel
// keeps it, Overwrite replaces it.
TEST_F(EditWindowTest, AFileChangedOnDiskIsNotOverwrittenSilently) {
  const std::string theirs = EditThenSaveOverAnotherProgramsSave();
  Answer("Changed on disk", "Escape");
  Settle();
  EXPECT_EQ(Slurp(MapPath()), theirs);
  EXPECT_TRUE(Marked());
  Type({"ctrl+s"});
  Answer("Changed on disk", "Return");
  WaitForFile(MapPath(), FloorWith({{2, 2, 1}}));
}

// Closing with unsaved edits asks: Cancel keeps the window, Save writes the edits and closes.
// Without edits the window closes at once.
TEST_F(EditWindowTest, ClosingWithUnsavedEditsAsks) {
  Open();
  Click(2, 2);
  Settle();
  x_->RequestClose(*window_);
  Answer("Unsaved edits", "Escape");
  Settle();
  EXPECT_TRUE(vantle_->Running());
  x_->RequestClose(*window_);
  Answer("Unsaved edits", "Return");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Slurp(MapPath()), FloorWith({{2, 2, 1}}));
}

// Reload drops the edits for the other program's file: the file stays theirs, nothing is
// left unsaved, and the run starts again on it.
TEST_F(EditWindowTest, ReloadTakesTheFileChangedOnDisk) {
  const std::string theirs = EditThenSaveOverAnotherProgramsSave();
  AnswerWithTheMiddleButton("Changed on disk");
  Settle();
  EXPECT_EQ(Slurp(MapPath()), theirs);
  EXPECT_FALSE(Marked());
  Type({"ctrl+s"});
  Settle();
  EXPECT_EQ(Slurp(MapPath()), theirs) << "a save with nothing edited writes the same level";
}

// Discard closes at once and leaves the files as they were on disk.
TEST_F(EditWindowTest, DiscardClosesWithoutSaving) {
  Open();
  Click(2, 2);
  Settle();
  x_->RequestClose(*window_);
  AnswerWithTheMiddleButton("Unsaved edits");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Slurp(MapPath()), kPacingFloor);
}

// While the level does not read there is nothing to edit: clicks and saves change no file,
// and once the designer mends the file, editing goes on.
TEST_F(EditWindowTest, EditingWaitsForALevelThatReads) {
  level_.Write("map.txt", "1,x\n");
  Start({"--edit"});
  WaitUntil("its window is shown", [&] {
    window_ = x_->FindWindow("Vantle", vantle_->Id());
    const std::optional<WindowArea> area = window_ ? x_->AreaOf(*window_) : std::nullopt;
    return area && area->Viewable;
  });
  Click(2, 2);
  Type({"ctrl+s"});
  Settle();
  EXPECT_EQ(Slurp(MapPath()), "1,x\n");
  const std::filesystem::path temporary = level_.Write(".mended", kPacingFloor);
  std::filesystem::rename(temporary, MapPath());
  WaitUntil("the run starts", [&] { return RowsSoFar(TracePath()) >= 1; });
  Click(2, 2);
  SaveAndExpectMap(FloorWith({{2, 2, 1}}));
}

// A definition that does not read leaves the map on the screen, dimmed under the message, and
// the map can still be painted and saved: map.txt alone is written. Mended, the level runs with
// the map as painted.
TEST_F(EditWindowTest, TheMapOfALevelWhoseDefinitionDoesNotReadIsShownAndPainted) {
  level_.Write("plonket.xml", "<plonket><properties XValue=\"4\"");
  Start({"--edit"});
  window_ = WaitForWindow(true);
  WaitUntil("the fault is told", [&] { return Err().find("plonket.xml:1:") != std::string::npos; });
  WaitUntil(
      "the floor's block is shown darker than the empty cell above it",
      [&] { return CellBrightness(3, 6) + 10 < CellBrightness(3, 4); },
      [&] {
        return std::to_string(CellBrightness(3, 6)) + " and " +
               std::to_string(CellBrightness(3, 4));
      });
  const double empty = CellBrightness(3, 4);
  EXPECT_LT(empty, 0.6 * 255);  // dimmed
  Click(3, 4);
  WaitUntil("the cell painted shows a block", [&] { return CellBrightness(3, 4) + 10 < empty; });
  EXPECT_TRUE(Marked());
  Type({"ctrl+s"});
  WaitForFile(MapPath(), FloorWith({{3, 4, 1}}));
  WaitUntil("the caption loses its mark", [&] { return !Marked(); });
  EXPECT_EQ(Slurp(DefinitionPath()), "<plonket><properties XValue=\"4\"");
  EXPECT_EQ(ErrLinesWith("plonket.xml:1:"), 1u) << Err();  // painting tells the fault no more

  // Painted again, then mended by another program: the run goes on the map as painted.
  Click(5, 4);
  SaveByRename("plonket.xml", Definition(3, 5));
  WaitUntil("the run starts", [&] { return RowsSoFar(TracePath()) >= 1; });
  EXPECT_TRUE(Marked());
  SaveAndExpectMap(FloorWith({{3, 4, 1}, {5, 4, 1}}));
}

// Another program's save while edits are unsaved is told at once, on the status line and
// standard error, once for each save; one while nothing is unsaved is simply taken up.
// The notice of another program's save goes once a save has answered it: after Overwrite
// nothing of it is left in the window (a key that takes a notice away changes no pixel), while
// after Cancel it stays (the key takes it away).
TEST_F(EditWindowTest, ASaveTakesAwayTheNoticeItAnswered) {
  const auto settled = [&] {
    std::vector<uint32_t> pixels = x_->Grab(*x_->AreaOf(*window_)).Pixels;
    for (int still = 0; still < 3;) {
      std::this_thread::sleep_for(100ms);
      std::vector<uint32_t> again = x_->Grab(*x_->AreaOf(*window_)).Pixels;
      still = again == pixels ? still + 1 : 0;
      pixels = std::move(again);
    }
    return pixels;
  };
  const auto noticeShown = [&] {
    const std::vector<uint32_t> before = settled();
    Type({"x", "h", "h"});
    return settled() != before;
  };
  Open();
  Type({"space"});
  Click(2, 2);
  SaveByRename("map.txt", FloorWith({{9, 9, 5}}));
  WaitUntil(
      "the save is told", [&] { return ErrLinesWith("changed on disk") == 1; },
      [&] { return Err(); });
  Type({"ctrl+s"});
  Answer("Changed on disk", "Escape");
  EXPECT_TRUE(noticeShown()) << "cancelled: the notice holds";
  SaveByRename("map.txt", FloorWith({{9, 9, 4}}));
  WaitUntil(
      "the next save is told", [&] { return ErrLinesWith("changed on disk") == 2; },
      [&] { return Err(); });
  Type({"ctrl+s"});
  Answer("Changed on disk", "Return");
  WaitUntil("the caption loses its mark", [&] { return !Marked(); });
  EXPECT_FALSE(noticeShown()) << "overwritten: the notice holds no more";
}

TEST_F(EditWindowTest, AnotherProgramsSaveWhileEditsAreUnsavedIsToldAtOnce) {
  Open();
  const std::string notice = "changed on disk while edits are unsaved";
  SaveByRename("plonket.xml", Definition(4, 5));
  WaitUntil("the run starts again at column 4",
            [&] { return Slurp(TracePath()).find("\n1,4,5,") != std::string::npos; });
  Click(2, 2);
  Settle();
  // Their definition, while only the map has edits: taken up at once, with nothing to ask
  // about; the run is that of the painted map with their definition.
  SaveByRename("plonket.xml", Definition(4, 5, 3, 9));
  TempDir theirs;
  theirs.Write("map.txt", FloorWith({{2, 2, 1}}));
  theirs.Write("plonket.xml", Definition(4, 5, 3, 9));
  const std::string expected =
      RunVantle("--dir " + ShellQuote(theirs.Path()) + " --headless --passes 60 --trace -").Out;
  WaitUntil(
      "the run is of their definition and the painted map",
      [&] {
        const std::string trace = Slurp(TracePath());
        return trace.size() >= expected.size() && trace.compare(0, expected.size(), expected) == 0;
      },
      [&] { return Slurp(TracePath()).substr(0, 400); });
  EXPECT_EQ(ErrLinesWith(notice), 0u) << Err();
  // Their map, which has edits: told at once.
  SaveByRename("map.txt", FloorWith({{9, 9, 5}}));
  WaitUntil(
      "the save is told", [&] { return ErrLinesWith(notice) == 1; }, [&] { return Err(); });
  EXPECT_EQ(ErrLinesWith("vantle: map.txt " + notice), 1u) << Err();
  EXPECT_TRUE(Marked());
}

// Ctrl+Q and Ctrl+W close the window as its close button does: with unsaved edits they ask
// first, and Cancel keeps the window.
TEST_F(EditWindowTest, CtrlQAndCtrlWCloseAsTheCloseButtonDoes) {
  Open();
  Click(2, 2);
  Settle();
  Type({"ctrl+q"});
  Answer("Unsaved edits", "Escape");
  Settle();
  EXPECT_TRUE(vantle_->Running());
  Type({"ctrl+w"});
  Answer("Unsaved edits", "Return");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Slurp(MapPath()), FloorWith({{2, 2, 1}}));
}

// A window on an empty directory says how to make a level there, and runs the level as soon as
// --new has made it.
TEST(EditWindowOnNothing, SaysHowToMakeALevelAndRunsItOnceMade) {
  struct Empty : VantleWindowTest {
    void TestBody() override {}
    void Go() {
      Start({"--edit"});
      const std::string hint = "holds no level yet: vantle --new " + level_.Path().string();
      WaitUntil("the window says how to make a level",
                [&] { return Err().find(hint) != std::string::npos; });
      const RunResult made = RunVantle("--new " + ShellQuote(level_.Path().string()));
      ASSERT_EQ(made.ExitStatus, 0) << made.Err;
      WaitUntil("the new level runs", [&] { return RowsSoFar(TracePath()) >= 1; });
    }
  } test;
  test.Go();
}

// Where another program puts the window before a question is asked, or where it opens.
struct QuestionPlace {
  const char* Name;
  std::optional<std::pair<int32_t, int32_t>> MovedTo;
};

void PrintTo(const QuestionPlace& place, std::ostream* out) {
  *out << place.Name;
}

class EditQuestionPlaceTest : public EditWindowTest,
                              public ::testing::WithParamInterface<QuestionPlace> {};

// Without a window manager (the tests' Xvfb has none) the question of a file changed on disk,
// wider than the window, is shown over the window's middle, and wholly on the screen wherever
// the window stands on it.
TEST_P(EditQuestionPlaceTest, TheQuestionIsOverTheWindowAndOnTheScreen) {
  constexpr int32_t ScreenWidth = 1024, ScreenHeight = 768;
  Open();
  if (GetParam().MovedTo) {
    const auto [x, y] = *GetParam().MovedTo;
    Xdotool(
        {"windowmove", "--sync", std::to_string(*window_), std::to_string(x), std::to_string(y)});
  }
  const std::optional<WindowArea> window = x_->AreaOf(*window_);
  ASSERT_TRUE(window);
  Click(2, 2);
  Settle();
  SaveByRename("map.txt", FloorWith({{9, 9, 5}}));
  Type({"ctrl+s"});
  std::optional<WindowArea> box;
  const auto text = [](const std::optional<WindowArea>& area) {
    return area ? std::to_string(area->Width) + " x " + std::to_string(area->Height) + " at (" +
                      std::to_string(area->X) + ", " + std::to_string(area->Y) + ")"
                : std::string("nothing");
  };
  WaitUntil(
      "the question is over the window and on the screen",
      [&] {
        const std::optional<XWindowId> shown = x_->FindWindow("Changed on disk", 0);
        box = shown ? x_->AreaOf(*shown) : std::nullopt;
        if (!box || !box->Viewable) return false;
        const int32_t middleX = box->X + box->Width / 2, middleY = box->Y + box->Height / 2;
        return box->X >= 0 && box->Y >= 0 && box->X + box->Width <= ScreenWidth &&
               box->Y + box->Height <= ScreenHeight && middleX >= window->X &&
               middleX < window->X + window->Width && middleY >= window->Y &&
               middleY < window->Y + window->Height;
      },
      [&] { return "the question " + text(box) + ", the window " + text(window); });
  Answer("Changed on disk", "Escape");
}

const QuestionPlace kQuestionPlaces[] = {
    {"WhereTheWindowOpens", std::nullopt},
    {"TopLeft", std::pair{0, 0}},
    {"BottomRight", std::pair{1024 - 646, 768 - 384}},
};

INSTANTIATE_TEST_SUITE_P(Places, EditQuestionPlaceTest, ::testing::ValuesIn(kQuestionPlaces),
                         [](const auto& info) { return std::string(info.param.Name); });

// The window of --edit, 646 x 384 at scale 1 with its panel and the timeline's numbers, on a
// screen that holds it at scale 3 but not at 4.
class ZoomWindowTest : public EditWindowTest {
 protected:
  ZoomWindowTest() : EditWindowTest("2000x1200x24") {}

  // Waits until the window is of the size, with every key before handled.
  void ExpectSize(int32_t width, int32_t height) {
    Settle();
    std::optional<WindowArea> area;
    WaitUntil(
        "the window is " + std::to_string(width) + " x " + std::to_string(height),
        [&] {
          area = x_->AreaOf(*window_);
          return area && area->Width == width && area->Height == height;
        },
        [&] {
          return area ? std::to_string(area->Width) + " x " + std::to_string(area->Height) : "";
        });
    EXPECT_LE(area->X + area->Width, 2000) << "the window is partly off the screen";
    EXPECT_LE(area->Y + area->Height, 1200) << "the window is partly off the screen";
  }

  // The pointer over the middle of a cell of the playfield drawn at the scale, its inside's
  // corner at (left, top) of the window; a click there.
  void MoveAt(int32_t scale, int32_t left, int32_t top, int column, int row) {
    Xdotool({"mousemove", "--window", std::to_string(*window_),
             std::to_string(left + (4 + 32 * (column - 1) + 16) * scale),
             std::to_string(top + (4 + 32 * (row - 1) + 16) * scale)});
  }
  void ClickAt(int32_t scale, int32_t left, int32_t top, int column, int row) {
    MoveAt(scale, left, top, column, row);
    Xdotool({"click", "1"});
  }

  // Whether the cell is framed in the breakpoint's red at the scale, on its left edge.
  bool FramedAt(int32_t scale, int column, int row) {
    const std::optional<WindowArea> area = x_->AreaOf(*window_);
    if (!area) return false;
    const Snapshot shot = x_->Grab(*area);
    return shot.At((4 + 32 * (column - 1)) * scale + scale / 2,
                   (4 + 32 * (row - 1) + 16) * scale) == 0xE02020;
  }

  // Whether the panel shows its text at the scale: its column of the window, from the inside's
  // right edge on, has pixels of the panel's dark background and of a light text.
  bool PanelDrawnAt(int32_t scale, int32_t left, int32_t top) {
    const std::optional<WindowArea> area = x_->AreaOf(*window_);
    if (!area) return false;
    const Snapshot shot = x_->Grab(*area);
    bool dark = false, light = false;
    for (int32_t y = top; y < top + 384 * scale && y < shot.Height; ++y) {
      for (int32_t x = left + 326 * scale; x < left + 646 * scale && x < shot.Width; ++x) {
        const uint32_t colour = shot.At(x, y);
        dark = dark || colour == 0x202428;
        light = light || ((colour >> 16) & 0xFF) > 0xC0;
      }
    }
    return dark && light;
  }
};

// Ctrl with the wheel, Ctrl+= and Ctrl+- zoom by whole scales as far as the screen holds the
// window, a size given by another program shows the largest scale that fits, centred, and
// Ctrl+0 goes back to the scale the window opened at. A click paints the cell under the
// pointer at every scale, and the panel is drawn at each.
TEST_F(ZoomWindowTest, ZoomsByWholeScalesAndClicksLandOnTheCellUnderThePointer) {
  Open({"--scale", "2"});
  ExpectSize(1292, 768);
  ClickAt(2, 0, 0, 2, 2);
  Xdotool({"windowfocus", "--sync", std::to_string(*window_)});
  Xdotool({"keydown", "ctrl", "click", "4", "keyup", "ctrl"});
  ExpectSize(1938, 1152);
  Type({"ctrl+equal"});  // scale 4 would not fit the screen
  ExpectSize(1938, 1152);
  ClickAt(3, 0, 0, 9, 3);
  MoveAt(3, 0, 0, 5, 5);  // on the enemy's way: the breakpoint holds there
  Type({"F9"});
  WaitUntil("F9 frames the cell under the pointer", [&] { return FramedAt(3, 5, 5); });
  WaitUntil("the panel is drawn at scale 3", [&] { return PanelDrawnAt(3, 0, 0); });
  Type({"ctrl+minus", "ctrl+minus"});
  ExpectSize(646, 384);
  ClickAt(1, 0, 0, 1, 1);
  // Larger than scale 2 needs, smaller than scale 3: scale 2, centred.
  Xdotool({"windowsize", "--sync", std::to_string(*window_), "1500", "1000"});
  ExpectSize(1500, 1000);
  ClickAt(2, (1500 - 1292) / 2, (1000 - 768) / 2, 4, 8);
  WaitUntil("the panel is drawn at scale 2, centred",
            [&] { return PanelDrawnAt(2, (1500 - 1292) / 2, (1000 - 768) / 2); });
  // Clicks in the margin right of the panel, all the way down (a line of its text is 26 pixels
  // high), turn none of its values.
  for (int32_t y = (1000 - 768) / 2; y < (1000 + 768) / 2; y += 20) {
    Xdotool({"mousemove", "--window", std::to_string(*window_), "1450", std::to_string(y), "click",
             "1"});
  }
  Type({"ctrl+0"});
  ExpectSize(1292, 768);
  ClickAt(2, 0, 0, 7, 9);
  SaveAndExpectMap(FloorWith({{2, 2, 1}, {9, 3, 1}, {1, 1, 1}, {4, 8, 1}, {7, 9, 1}}));
  EXPECT_EQ(Slurp(DefinitionPath()), Definition(3, 5));
  x_->RequestClose(*window_);
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Err(), "");
}

}  // namespace
