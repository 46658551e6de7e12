// Each start-up of an edited level is told once, and the same, to everything that watches the
// run: the panel, the editor's grab, standard error's reporter and any other observer. The
// window's parts are wired as the program wires them, on the headless back end, with real
// files renamed over as editors save them, a real file watcher, and real mouse and key events
// handed to the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/edit/EditController.h"
#include "app/edit/LevelEditor.h"
#include "app/run/PassObserver.h"
#include "app/run/Session.h"
#include "app/run/WarningsToldOnce.h"
#include "app/window/LiveView.h"
#include "app/window/PanelRows.h"
#include "enemy/Geometry.h"
#include "platform/FileWatcher.h"
#include "platform/Layer.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"
#include "playfield/Level.h"
#include "tests/TestFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headless back end, with the test's own gestures made at each event pump (where a window
// hands on its keys and clicks) and the layer over the playfield kept for a look.
class GestureScreen final : public Screen {
 public:
  void Show() override { inner_->Show(); }
  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    inner_->PumpEvents(picMain, onUnload);
    if (Clock::now() > deadline_) ADD_FAILURE() << "gave up waiting for the next start-up";
    if ((OnPump && !OnPump()) || Clock::now() > deadline_) {
      int16_t cancel = 0;
      onUnload(cancel);
    }
  }
  // A held run's passes sleep: a little, so that the file watcher's settling time goes by.
  void Sleep(int32_t milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool DoInSleep(SleepWork work) override { return inner_->DoInSleep(std::move(work)); }
  void ShowFault(const std::string& words, Picture& picMain) override {
    inner_->ShowFault(words, picMain);
  }
  void OnKey(KeyHandler) override {}
  void OnMouse(MouseHandler) override {}
  void SetCaption(const std::string& caption) override { inner_->SetCaption(caption); }
  size_t Ask(const std::string& title, const std::string& text,
             const std::vector<std::string>& buttons) override {
    return inner_->Ask(title, text, buttons);
  }
  int32_t Scale() const override { return 1; }
  // Opened with room for the panel, as --panel opens it.
  WindowLayout Layout() const override { return WindowLayout{true, false}; }
  void ShowLayer(const Layer* layer) override {
    Shown = layer;
    inner_->ShowLayer(layer);
  }
  void ShowPanel(const Layer* panel, int32_t top, int32_t bottom) override {
    inner_->ShowPanel(panel, top, bottom);
  }
  void SaveShown(const std::filesystem::path& path) override { inner_->SaveShown(path); }

  // Called at every pump; the window closes once it returns false.
  std::function<bool()> OnPump;
  const Layer* Shown = nullptr;

 private:
  std::unique_ptr<Screen> inner_ = MakeHeadlessScreen();
  Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(20);
};

// What one start-up told an observer of the files (one that does not see a go back).
struct Told {
  std::vector<Warning> Warnings;
  bool HasEnemy = false;
  std::string Fault;
  bool MapShown = false;
  EnemyBox Box;
};

class StartUpRecord final : public PassObserver {
 public:
  void StartedUp(const StartUpReport& start) override {
    Starts.push_back(Told{start.Warnings(), start.Enemy != nullptr, start.Fault,
                          start.MapShown != nullptr, start.Box});
  }
  void PassEnded(const PassReport&) override {}
  std::vector<Told> Starts;
};

// The level's window as the program wires it for --edit --panel --watch.
class EditedWindow {
 public:
  explicit EditedWindow(const std::filesystem::path& dir)
      : form_(screen, dir),
        session(form_, std::nullopt, true),
        view(screen, session, dir, false),
        watcher_(dir, std::vector<std::string>{kMapFileName, kEnemyFileName}),
        editor_(dir, [this] { watcher_.Forget(); }),
        editing(screen, session, view, editor_),
        toldOnce_([this](const Warning& warning) { Err += FormatWarning(warning) + "\n"; }) {
    session.ObserveWarnings(
        [this](const std::vector<Warning>& warnings) { toldOnce_.StartedUp(warnings); },
        [this](const Warning& warning) { toldOnce_.Heard(warning); }, false);
    session.Observe(record);
    view.TakeSprites(form_.picPlonket);
    view.OpenPanel();
    session.Observe(view);
    session.Observe(editing);
    form_.TakeLevelFrom([this] { return editing.TakeLevel(); });
    form_.TakeMapOfABrokenLevelFrom([this] { return editing.MapShown(); });
    editing.RedrawMapWith([this] { form_.DrawMapOfABrokenLevel(); });
    form_.ObserveEnemy(&view);
    session.Follow(
        [this] {
          const bool changed = watcher_.Changed();
          if (changed) editing.FilesChanged();  // another program's save over unsaved edits
          return changed;
        },
        [](const std::string&) {});
    session.TogglePause();  // held before the first pass: the start stands in the window
  }

  // The warnings the panel lists, as it words them.
  std::vector<std::string> PanelWarnings() {
    std::vector<std::string> listed;
    for (const PanelRow& row : view.Panel()->Rows()) {
      if (row.What == PanelRow::Kind::Warning) listed.push_back(row.Text);
    }
    return listed;
  }

  // Whether a row of the panel holds the words.
  bool PanelSays(const std::string& words) {
    for (const PanelRow& row : view.Panel()->Rows()) {
      if (row.Text.find(words) != std::string::npos) return true;
    }
    return false;
  }

  // A left press over a pixel of the playfield, and its release over another (or, with none,
  // off the playfield, where it edits nothing).
  void Press(int32_t x, int32_t y) {
    editing.Mouse(MouseEvent{MouseEvent::Kind::Press, MouseEvent::Button::Left, WindowX(x, 1),
                             WindowY(y, 1)});
  }
  void Release(std::optional<Coord> cell = std::nullopt) {
    const int32_t x = cell ? CellEdge(cell->X) + kCellSize / 2 : -100;
    const int32_t y = cell ? CellEdge(cell->Y) + kCellSize / 2 : -100;
    editing.Mouse(MouseEvent{MouseEvent::Kind::Release, MouseEvent::Button::Left, WindowX(x, 1),
                             WindowY(y, 1)});
  }
  void Ctrl(Key key) { editing.Pressed(KeyPress{key, false, true}); }

  const Picture& Sheet() const { return form_.picPlonket; }

  // The window's parts, in the order they are made.
  GestureScreen screen;
  StartUpRecord record;
  std::string Err;  // what standard error was told of the warnings

 private:
  Form1 form_;

 public:
  Session session;
  LiveView view;

 private:
  FileWatcher watcher_;
  LevelEditor editor_;

 public:
  EditController editing;

 private:
  WarningsToldOnce toldOnce_;
};

std::string WithFrames(int32_t frames, int32_t row = 5) {
  std::string text = UsualPlonket(3, row);
  return text.replace(text.find("frames=\"3\""), 10, "frames=\"" + std::to_string(frames) + "\"");
}

// Saves a file of the level as most editors do: a new file renamed over the old one.
void SaveByRename(TempDir& dir, const std::string& name, const std::string& content) {
  std::filesystem::rename(dir.Write("." + name + ".swp", content), dir.Path() / name);
}

// After a start, an edit that brings a warning, an undo, a redo, a reload of a file another
// program saved and a failed read, every start-up is told once: the panel lists the very
// warnings the start-up told, standard error has told each of them, a warning it told already
// only after a start-up went without it, and a level that did not read is told with its fault
// and the map it still shows.
TEST(StartUpTest, EveryObserverHearsTheSameStartUp) {
  TempDir dir;
  dir.Write("map.txt", kPacingFloor);
  dir.Write("plonket.xml", WithFrames(5));
  EditedWindow window(dir.Path());
  const std::string frames5 = "frames is 5";
  const std::string row9 = "the start cell, column 3, row 9, is on row 9";
  const std::string frames6 = "frames is 6";
  struct Step {
    const char* After;
    std::function<void()> Gesture;    // what brings the start-up of the step
    std::vector<std::string> Warned;  // how each warning it tells begins, in order
    std::vector<std::string> NewlyOnStandardError;
    bool Reads = true;
  };
  const std::vector<Step> steps{
      {"the start", nullptr, {frames5}, {frames5}},
      {"the start dragged to row 9",
       [&] {
         const EnemyBox box = window.record.Starts.back().Box;
         window.Press(box.X + kBoxWidth / 2, box.Y + kBoxHeight / 2);
         window.Release(Coord{3, 9});
       },
       {row9, frames5},
       {row9}},
      {"an undo", [&] { window.Ctrl(Key::Z); }, {frames5}, {}},
      {"a redo", [&] { window.Ctrl(Key::Y); }, {row9, frames5}, {row9}},
      {"an undo again", [&] { window.Ctrl(Key::Z); }, {frames5}, {}},
      {"another program's save",
       [&] { SaveByRename(dir, "plonket.xml", WithFrames(6)); },
       {frames6},
       {frames6}},
      {"a save that does not read",
       [&] { SaveByRename(dir, "plonket.xml", "<plonket><animation frames=\"6\"/>"); },
       {},
       {},
       false},
      {"the file mended",
       [&] { SaveByRename(dir, "plonket.xml", WithFrames(6)); },
       {frames6},
       {frames6}},
  };
  const auto begins = [](const std::string& words, const std::string& start) {
    return words.rfind(start, 0) == 0;
  };
  size_t checked = 0;
  std::string errBefore;
  window.screen.OnPump = [&] {
    if (window.record.Starts.size() <= checked) return true;  // its start-up has not come yet
    const Step& step = steps[checked];
    SCOPED_TRACE("after " + std::string(step.After));
    // Once per start-up.
    EXPECT_EQ(window.record.Starts.size(), checked + 1);
    const Told& told = window.record.Starts.back();
    EXPECT_EQ(told.HasEnemy, step.Reads);
    EXPECT_EQ(told.Fault.empty(), step.Reads) << told.Fault;
    EXPECT_TRUE(told.MapShown);
    std::vector<std::string> warned;
    for (size_t i = 0; i < told.Warnings.size(); ++i) {
      warned.push_back(FormatWarning(told.Warnings[i]));
      EXPECT_TRUE(i < step.Warned.size() && begins(told.Warnings[i].Message, step.Warned[i]))
          << warned.back();
    }
    EXPECT_EQ(warned.size(), step.Warned.size());
    // The panel lists the level's warnings first, then those of its future and its run.
    const std::vector<std::string> listed = window.PanelWarnings();
    EXPECT_GE(listed.size(), warned.size());
    if (listed.size() >= warned.size()) {
      EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + warned.size()), warned);
    }
    // A level that did not read leaves the panel with the last that did, said to be so.
    EXPECT_EQ(window.PanelSays("the files last read"), !step.Reads);
    // Standard error has told every one of them, and those it had not told yet, once.
    for (const std::string& warning : warned) {
      EXPECT_NE(window.Err.find(warning + "\n"), std::string::npos) << window.Err;
    }
    std::vector<std::string> newly;
    std::istringstream lines(window.Err.substr(errBefore.size()));
    for (std::string line; std::getline(lines, line);) newly.push_back(line);
    EXPECT_EQ(newly.size(), step.NewlyOnStandardError.size());
    for (size_t i = 0; i < newly.size() && i < step.NewlyOnStandardError.size(); ++i) {
      EXPECT_NE(newly[i].find("warning: " + step.NewlyOnStandardError[i]), std::string::npos)
          << newly[i];
    }
    if (++checked == steps.size()) return false;
    errBefore = window.Err;
    steps[checked].Gesture();
    return true;
  };
  window.session.Run();
  EXPECT_EQ(checked, steps.size());
  EXPECT_EQ(window.record.Starts.size(), steps.size());
}

// The start the overlay draws before the first pass is where the mouse grabs the enemy: every
// pixel of the enemy drawn there starts a drag of it, and its box, no pixel more, grabs it, at
// the playfield's corners and edges too, where the box runs off the playfield, and where it
// reaches into the row below its cell. The map is all blocks, so that a press beside the enemy
// paints a block over a block and changes nothing.
TEST(StartUpTest, TheStartDrawnIsTheStartGrabbed) {
  const std::vector<Coord> starts{{1, 1}, {10, 1}, {1, 10}, {10, 10}, {5, 1}, {1, 6}, {4, 7}};
  std::string full;
  for (int32_t row = 0; row < kRows; ++row) full += "1,1,1,1,1,1,1,1,1,1\n";
  for (const Coord& start : starts) {
    SCOPED_TRACE("start at column " + std::to_string(start.X) + ", row " + std::to_string(start.Y));
    TempDir dir;
    dir.Write("map.txt", full);
    dir.Write("plonket.xml", UsualPlonket(start.X, start.Y));
    EditedWindow window(dir.Path());
    bool looked = false;
    window.screen.OnPump = [&] {
      looked = true;
      if (!window.screen.Shown) return false;
      const Layer& layer = *window.screen.Shown;
      const auto drawnAt = [&](int32_t x, int32_t y) {
        return (layer.At(WindowX(x, 1), WindowY(y, 1)) >> 24) != 0;
      };
      const auto grabs = [&](int32_t x, int32_t y) {
        window.Press(x, y);
        const bool grab = window.view.State().Dragged.has_value();
        window.Release();
        return grab;
      };
      // The pixels the overlay draws over the playfield: the enemy standing on its start alone.
      std::vector<Coord> drawn;
      int32_t left = kPlayfieldSide, top = kPlayfieldSide, right = -1, bottom = -1;
      for (int32_t y = 0; y < kPlayfieldSide; ++y) {
        for (int32_t x = 0; x < kPlayfieldSide; ++x) {
          if (!drawnAt(x, y)) continue;
          drawn.push_back(Coord{x, y});
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      EXPECT_FALSE(drawn.empty());
      if (drawn.empty()) return false;
      // Every pixel of the enemy drawn grabs it.
      int64_t notGrabbed = 0;
      for (const Coord& pixel : drawn) notGrabbed += !grabs(pixel.X, pixel.Y);
      EXPECT_EQ(notGrabbed, 0) << "of " << drawn.size() << " pixels drawn";
      // Across and down through the middle of the figure, what grabs is the box from its
      // start's corner, cut to the playfield, and nothing beside it.
      const auto grabbedAlong = [&](bool across, int32_t at) {
        std::pair<int32_t, int32_t> span{kPlayfieldSide, -1};
        for (int32_t i = 0; i < kPlayfieldSide; ++i) {
          if (!(across ? grabs(i, at) : grabs(at, i))) continue;
          span.first = std::min(span.first, i);
          span.second = std::max(span.second, i);
        }
        return span;
      };
      const int32_t boxRight = std::min(kPlayfieldSide, CellEdge(start.X) + kBoxWidth) - 1;
      const int32_t boxBottom = std::min(kPlayfieldSide, CellEdge(start.Y) + kBoxHeight) - 1;
      EXPECT_EQ(grabbedAlong(true, (top + bottom) / 2),
                std::make_pair(CellEdge(start.X), boxRight));
      EXPECT_EQ(grabbedAlong(false, (left + right) / 2),
                std::make_pair(CellEdge(start.Y), boxBottom));
      // Its corners grab it, the pixels beyond them do not.
      for (const auto& [x, y, inside] : std::vector<std::tuple<int32_t, int32_t, bool>>{
               {CellEdge(start.X), CellEdge(start.Y), true},
               {boxRight, boxBottom, true},
               {CellEdge(start.X) - 1, CellEdge(start.Y) - 1, false},
               {boxRight + 1, boxBottom + 1, false},
               {boxRight + 1, CellEdge(start.Y), false},
               {CellEdge(start.X), boxBottom + 1, false}}) {
        if (x < 0 || y < 0 || x >= kPlayfieldSide || y >= kPlayfieldSide) continue;
        EXPECT_EQ(grabs(x, y), inside) << x << ", " << y;
      }
      // What is drawn is the figure of the sprite sheet's first frame (where its mask is not
      // white), its box's corner at the start cell's, cut to the playfield.
      const Picture& sheet = window.Sheet();
      std::vector<Coord> figure;
      for (int32_t y = 0; y < kBoxHeight; ++y) {
        for (int32_t x = 0; x < kBoxWidth; ++x) {
          const Coord at{CellEdge(start.X) + x, CellEdge(start.Y) + y};
          const bool masked = (sheet.Pixel(x, kBoxHeight + y) & 0xFFFFFF) != 0xFFFFFF;
          if (masked && at.X < kPlayfieldSide && at.Y < kPlayfieldSide) figure.push_back(at);
        }
      }
      const auto byRows = [](const Coord& a, const Coord& b) {
        return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
      };
      std::sort(figure.begin(), figure.end(), byRows);
      EXPECT_TRUE(figure == drawn)
          << figure.size() << " pixels of the figure, " << drawn.size() << " drawn";
      // Nothing was edited by the presses: no start-up after the first.
      EXPECT_EQ(window.record.Starts.size(), 1u);
      return false;
    };
    window.session.Run();
    EXPECT_TRUE(looked);
  }
}

}  // namespace

namespace {

// The run's walk out of sight is one record, told in the same words wherever it is shown: the
// panel lists it from the pass it happened in on, not before it when the run goes back, and
// again when the run comes back to it; standard error tells it once.
TEST(RunOutOfSightTest, ThePanelShowsTheRunsOwnRecordOfIt) {
  TempDir dir;
  // Floors under rows 2 and 3; nothing turns the enemy, which walks off at the right edge.
  dir.Write("map.txt",
            "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
            "1,1,1,1,1,1,1,1,1,1\n1,1,1,1,1,1,1,1,1,1\n");
  dir.Write("plonket.xml",
            R"(<e><properties Gravity="False" XValue="2" YValue="3" Direction="Left"/></e>)");
  EditedWindow window(dir.Path());
  const std::string words = "pass 296: the enemy walked out of sight at column 10, row 3";
  const auto listed = [&] {
    const std::vector<std::string> warnings = window.PanelWarnings();
    return std::count(warnings.begin(), warnings.end(), FormatWarning(Warning{"", 0, 0, words}));
  };
  struct Look {
    int64_t Pass;
    std::ptrdiff_t Listed;
  };
  const std::vector<Look> looks{{300, 1}, {100, 0}, {295, 0}, {296, 1}, {310, 1}, {0, 0}, {296, 1}};
  size_t next = 0;
  window.session.SeekTo(looks[0].Pass);
  window.screen.OnPump = [&] {
    if (window.session.Seeking() || window.session.PassesRun() != looks[next].Pass) return true;
    SCOPED_TRACE("at pass " + std::to_string(looks[next].Pass));
    EXPECT_EQ(listed(), looks[next].Listed);
    if (++next == looks.size()) return false;
    window.session.SeekTo(looks[next].Pass);
    return true;
  };
  window.session.Run();
  EXPECT_EQ(next, looks.size());
  // Once on standard error, in the same words.
  const std::string told = FormatWarning(Warning{"", 0, 0, words}) + "\n";
  EXPECT_NE(window.Err.find(told), std::string::npos) << window.Err;
  EXPECT_EQ(window.Err.find(told), window.Err.rfind(told)) << window.Err;
}

}  // namespace
