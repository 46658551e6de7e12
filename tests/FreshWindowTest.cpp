// Whatever gestures brought the editor's window where it is, it shows what a fresh window shows
// when opened on the files the window has read, with its unsaved edits made again and stepped
// to the same pass: random sequences of real clicks, drags, wheel notches and keys (steps in
// time among them, so that edits are made at later passes too), another program's saves and
// the answers to the question they bring, each followed by the whole window's pixels (the
// panel's rows, the playfield and the status line) and the caption's mark compared with a
// fresh one's.

#include <array>
#include <random>
#include <sstream>

#include "app/window/PanelPainter.h"
#include "app/window/PanelRows.h"
#include "app/window/TimelineScale.h"
#include "enemy/Geometry.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "playfield/Level.h"
#include "playfield/MapFile.h"
#include "playfield/MapText.h"
#include "tests/VantleWindowTest.h"

namespace {

// The inside of the editor's window, whose panel is as high: it shows the status line, so its
// strip has the row of pass numbers.
constexpr int32_t kEditInsideHeight = InsideHeight(WindowLayout{true, true});

using namespace window_test;

// What the designer changes of the level: the blocks, the start and one value of the
// definition.
struct Design {
  TileMap Map;
  Coord Start;
  int32_t Delay = 5;
  // Five frames, past the sprite sheet's three: a warning the panel lists whatever is edited.
  int32_t Frames = 5;
  // Sections the definition holds whose names are one slip from a section's: a warning each,
  // nothing more.
  int32_t Ignored = 0;
  bool SameDefinition(const Design& other) const {
    return Start == other.Start && Delay == other.Delay && Frames == other.Frames &&
           Ignored == other.Ignored;
  }
  friend bool operator==(const Design&, const Design&) = default;
};

std::string MapTextOf(const Design& design) {
  return UsualMapText(design.Map);
}

std::string DefinitionOf(const Design& design) {
  std::string text = UsualPlonket(design.Start.X, design.Start.Y);
  text.replace(text.find("frames=\"3\""), 10, "frames=\"" + std::to_string(design.Frames) + "\"");
  text.replace(text.find("delay=\"5\""), 9, "delay=\"" + std::to_string(design.Delay) + "\"");
  for (int32_t i = 0; i < design.Ignored; ++i)
    text.insert(text.rfind("</plonket>"), "  <animatio/>\n");
  return text;
}

// The level as the windows read it, their files named as "--dir ." names them.
Level LevelOf(const Design& design) {
  return ReadLevel(
      LevelFiles{"./map.txt", MapTextOf(design), "./plonket.xml", DefinitionOf(design)});
}

// The editor as the designer knows it: what it read (or saved), what is on disk, and the
// states undo and redo go through.
struct Model {
  Design Disk;
  Design Read;
  std::vector<Design> History;
  size_t At = 0;
  int64_t Pass = 0;  // the pass the window shows
  // Of each file, another program's save the window told of last: the same again is not told.
  std::optional<Design> MapNoticed, DefinitionNoticed;

  const Design& Now() const { return History[At]; }
  bool Unsaved() const { return Now() != Read; }
  bool MapEdited() const { return Now().Map != Read.Map; }
  bool DefinitionEdited() const { return !Now().SameDefinition(Read); }
  void Arrive(const Design& state) {
    if (state == Now()) return;
    History.resize(At + 1);
    History.push_back(state);
    ++At;
  }
  // A start-up that is no edit's: a file without edits is read as it is on disk.
  void StartUp() {
    Design now = Now();
    if (!MapEdited()) now.Map = Read.Map = Disk.Map;
    if (!DefinitionEdited()) {
      now.Start = Read.Start = Disk.Start;
      now.Delay = Read.Delay = Disk.Delay;
      now.Frames = Read.Frames = Disk.Frames;
      now.Ignored = Read.Ignored = Disk.Ignored;
    }
    Arrive(now);
  }
  // Both files read again as they are on disk.
  void Reread() {
    Read = Disk;
    Arrive(Disk);
  }
};

// One window of the program on an X server of its own.
struct Shown {
  XServer& Server;
  XDisplay& X;
  ChildProcess& Program;
  XWindowId Window;
  int32_t Scale;  // the window's --scale

  void Xdotool(const std::vector<std::string>& arguments) const {
    if (StartXdotool(Server, arguments)->WaitForExit(ExitLimit) != 0) {
      throw std::runtime_error("xdotool failed");
    }
  }
  void Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments{"windowfocus", "--sync",  std::to_string(Window),
                                       "key",         "--delay", "30"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdotool(arguments);
  }
  void MoveTo(int32_t x, int32_t y) const {
    Xdotool(
        {"mousemove", "--window", std::to_string(Window), std::to_string(x), std::to_string(y)});
  }
  int32_t CellX(int32_t column) const { return WindowX(kCellSize * (column - 1) + 16, Scale); }
  int32_t CellY(int32_t row) const { return WindowY(kCellSize * (row - 1) + 16, Scale); }

  // The enemy's box on the playfield at the end of a pass, or on its start before the first:
  // where a headless run of the level has it.
  static std::pair<int32_t, int32_t> BoxOf(const Design& design, int64_t pass) {
    if (pass == 0) {
      const clsEnemy& enemy = LevelOf(design).Enemy;
      return {kCellSize * enemy.Cell.X + enemy.Offset.X - kCoordsShift,
              kCellSize * enemy.Cell.Y + enemy.Offset.Y - kCoordsShift};
    }
    TempDir dir;
    dir.Write("map.txt", MapTextOf(design));
    dir.Write("plonket.xml", DefinitionOf(design));
    const std::string trace =
        RunVantle("--dir " + ShellQuote(dir.Path()) + " --headless --passes " +
                  std::to_string(pass) + " --trace -")
            .Out;
    // pass, cell_x, cell_y, offset_x, offset_y, direction_x, direction_y, x, y, frame: x and y
    // are a cell to the right of and below the box's corner.
    const std::string last = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
    std::vector<int32_t> fields;
    std::istringstream cells(last);
    for (std::string field; std::getline(cells, field, ',');) fields.push_back(std::stoi(field));
    return {fields.at(7) - kCoordsShift, fields.at(8) - kCoordsShift};
  }
  static bool NearTheEnemy(const Design& design, int64_t pass, int32_t column, int32_t row) {
    const auto [x, y] = BoxOf(design, pass);
    const int32_t left = kCellSize * (column - 1), top = kCellSize * (row - 1);
    return left < x + kBoxWidth + 2 && left + kCellSize > x - 2 && top < y + kBoxHeight + 2 &&
           top + kCellSize > y - 2;
  }

  // Paints (value 1) or clears a cell. A paint begins on a block far from the enemy, which it
  // leaves as it is, and is dragged over the cell: a press on the enemy would drag it instead.
  void Set(const Design& shown, int64_t pass, int32_t column, int32_t row, bool block) const {
    const std::string button = block ? "1" : "3";
    std::optional<std::pair<int32_t, int32_t>> from;
    for (int32_t r = 1; r <= kRows && block && !from; ++r) {
      for (int32_t c = 1; c <= kColumns && !from; ++c) {
        if (shown.Map(MapIndex(c, r)) == 1 && !NearTheEnemy(shown, pass, c, r)) from = {c, r};
      }
    }
    if (block && !from) throw std::runtime_error("no block to begin the paint on");
    if (from) {
      MoveTo(CellX(from->first), CellY(from->second));
    } else {
      MoveTo(CellX(column), CellY(row));
    }
    Xdotool({"mousedown", button});
    MoveTo(CellX(column), CellY(row));
    Xdotool({"mouseup", button});
  }

  // Drags the enemy by its box to a cell.
  void DragStart(const Design& shown, int64_t pass, const Coord& to) const {
    const auto [x, y] = BoxOf(shown, pass);
    MoveTo(WindowX(x + 16, Scale), WindowY(y + 19, Scale));
    Xdotool({"mousedown", "1"});
    MoveTo(CellX(to.X), CellY(to.Y));
    Xdotool({"mouseup", "1"});
  }

  // Turns delay by wheel notches over its row, where the panel of the level shows it, its
  // content scrolled up by scroll pixels.
  void TurnDelay(const Design& shown, int32_t notches, int32_t scroll = 0) const {
    // Where the panel shows it: the rows above it laid out as the window's panel lays them out.
    const PanelPainter painter(Scale);
    const Level level = LevelOf(shown);
    const std::vector<PanelRow> rows = PanelRows(LiveState{}, &level, true, "");
    const std::vector<PanelBox> boxes = painter.Layout(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Value != ValueAddress{2, "delay"}) continue;
      MoveTo((kWindowInsideWidth + kPanelWidth / 3) * Scale,
             boxes[i].Top - scroll + painter.LineHeight() / 2);
      Xdotool({"click", "--delay", "40", "--repeat", std::to_string(std::abs(notches)),
               notches > 0 ? "4" : "5"});
      return;
    }
    throw std::runtime_error("the panel shows no delay");
  }

  // The window's pixels, without the timeline's rows, its numbers too: how far it reaches
  // depends on how far the run went before it was held, which is no state of the level.
  std::vector<uint32_t> Pixels() const {
    const std::optional<WindowArea> area = X.AreaOf(Window);
    if (!area) throw std::runtime_error("the window is gone");
    Snapshot shot = X.Grab(*area);
    const TimelineScale across(Scale, 1, true);
    for (int32_t y = 0; y < shot.Height; ++y) {
      if (!across.OnRows(y)) continue;
      for (int32_t x = 0; x < kWindowInsideWidth * Scale && x < shot.Width; ++x) {
        shot.Pixels[static_cast<size_t>(y * shot.Width + x)] = 0;
      }
    }
    return shot.Pixels;
  }
  bool Marked() const { return X.FindWindow("Vantle *", Program.Id()).has_value(); }

  // A notch of the wheel down over the panel's first line, which names no value at the top
  // (a warning or a heading): the content scrolls up by three lines. How far that is.
  int32_t ScrollPanel() const {
    const PanelPainter painter(Scale);
    MoveTo((kWindowInsideWidth + kPanelWidth / 3) * Scale, 4 * Scale + painter.LineHeight() / 2);
    Xdotool({"click", "5"});
    return 3 * painter.LineHeight();
  }

  // The window's own words cleared: the editor's last word (a digit), the notice (any key but
  // those that change only what is shown, then H twice to show it so).
  void Quiet() const { Keys({"1", "x", "h", "h"}); }
};

// Where two pictures of the same size differ: the first pixel and the box around all.
std::string WhereTheyDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            int32_t width) {
  if (a.size() != b.size()) return "sizes differ";
  int32_t left = width, right = -1, top = -1, bottom = -1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto x = static_cast<int32_t>(i) % width, y = static_cast<int32_t>(i) / width;
    left = std::min(left, x);
    right = std::max(right, x);
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return "the same";
  return "pixels differ from (" + std::to_string(left) + ", " + std::to_string(top) + ") to (" +
         std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

// Room for the window at scale 2, on both X servers.
constexpr const char* kScreen = "1400x800x24";

class FreshWindowTest : public VantleWindowTest {
 protected:
  FreshWindowTest() : VantleWindowTest(kScreen) {
    ReadMapText(kPacingFloor, "map.txt", start_.Map);
    start_.Start = Coord{3, 5};
  }

  Shown Gestured() { return Shown{server_, *x_, *vantle_, *window_, scale_}; }

  // Opens the editor's window on a level, held before its first pass.
  XWindowId OpenHeld(XServer& server, XDisplay& x, std::unique_ptr<ChildProcess>& program,
                     const std::filesystem::path& dir) const {
    std::vector<std::string> environment = PassedOnEnvironment();
    environment.push_back("DISPLAY=" + server.Name());
    // Run from the level's directory as "--dir .": the messages in the panel name the files
    // alike in both windows.
    program = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "cd " + ShellQuote(dir) + " && exec " +
                                     ShellQuote(VANTLE_EXECUTABLE) + " --dir . --edit --scale " +
                                     std::to_string(scale_)},
        environment, std::filesystem::path{}, dir / "err.txt");
    const Clock::time_point deadline = Clock::now() + WindowLimit;
    std::optional<XWindowId> window;
    while (true) {
      window = x.FindWindow("Vantle", program->Id());
      const std::optional<WindowArea> area = window ? x.AreaOf(*window) : std::nullopt;
      if (area && area->Viewable) break;
      if (!program->Running() || Clock::now() > deadline) {
        throw std::runtime_error("no window: " + Slurp(dir / "err.txt"));
      }
      std::this_thread::sleep_for(1ms);
    }
    Shown{server, x, *program, *window, scale_}.Keys({"space", "Home"});
    return *window;
  }

  // A fresh window on the files the model says the window read, with its unsaved edits made
  // again; its pixels once they have stopped changing, and its mark.
  std::pair<std::vector<uint32_t>, bool> Fresh(const Model& model) {
    const Design& now = model.Now();
    // A turned delay is turned down from one above it, not as the window turned it: a turn
    // that went to another row in both windows would otherwise go unseen.
    Design read = model.Read;
    if (now.Delay != read.Delay) read.Delay = now.Delay + 1;
    TempDir dir;
    dir.Write("map.txt", MapTextOf(read));
    dir.Write("plonket.xml", DefinitionOf(read));
    std::unique_ptr<ChildProcess> program;
    const XWindowId window = OpenHeld(freshServer_, freshX_, program, dir.Path());
    const Shown fresh{freshServer_, freshX_, *program, window, scale_};
    Design shown = read;
    if (now.Start != shown.Start) {
      fresh.DragStart(shown, 0, now.Start);
      shown.Start = now.Start;
    }
    for (int32_t row = 1; row <= kRows; ++row) {
      for (int32_t column = 1; column <= kColumns; ++column) {
        const int16_t value = now.Map(MapIndex(column, row));
        if (value == shown.Map(MapIndex(column, row))) continue;
        fresh.Set(shown, 0, column, row, value != 0);
        shown.Map.Set(MapIndex(column, row), value);
      }
    }
    if (now.Delay != shown.Delay) fresh.TurnDelay(shown, now.Delay - shown.Delay);
    // On to the pass shown, a cell's passes at a time, as the window stepped there.
    std::vector<std::string> steps{"Home"};
    for (int64_t pass = 0; pass < model.Pass; pass += kPassesOfACell)
      steps.push_back("shift+Right");
    fresh.Keys(steps);
    // Scrolled last, on the state the window came to.
    if (scrolled_) fresh.ScrollPanel();
    fresh.Quiet();
    std::vector<uint32_t> pixels = fresh.Pixels();
    for (int still = 0; still < 3;) {
      std::this_thread::sleep_for(100ms);
      std::vector<uint32_t> again = fresh.Pixels();
      still = again == pixels ? still + 1 : 0;
      pixels = std::move(again);
    }
    const bool marked = fresh.Marked();
    program->Kill(SIGKILL);
    return {pixels, marked};
  }

  // The window after the gesture equals the fresh one, in time.
  void ExpectAsFresh(const Model& model, const std::string& gestures) {
    const Shown gestured = Gestured();
    gestured.Quiet();
    const auto [expected, marked] = Fresh(model);
    ASSERT_EQ(marked, model.Unsaved()) << "the fresh window's mark, after " << gestures;
    const int32_t width = x_->AreaOf(*window_)->Width;
    std::vector<uint32_t> seen;
    const Clock::time_point deadline = Clock::now() + 5s;
    while ((seen = gestured.Pixels()) != expected || gestured.Marked() != marked) {
      if (Clock::now() > deadline) {
        FAIL() << "after " << gestures << ": " << WhereTheyDiffer(seen, expected, width)
               << (gestured.Marked() != marked ? "; the caption's mark differs" : "")
               << "; stderr: " << Err();
      }
      std::this_thread::sleep_for(20ms);
    }
  }

  // Runs gestures random gestures from seed, comparing after each.
  void RunGestures(uint32_t seed, int32_t gestures) {
    std::mt19937 random(seed);
    const auto below = [&random](int32_t n) {
      return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, n - 1)(random));
    };
    level_.Write("map.txt", MapTextOf(start_));
    level_.Write("plonket.xml", DefinitionOf(start_));
    Model model{start_, start_, {start_}, 0, 0, std::nullopt, std::nullopt};
    window_ = OpenHeld(server_, *x_, vantle_, level_.Path());
    const Shown window = Gestured();
    std::string done = "seed " + std::to_string(seed) + ":";
    for (int32_t g = 0; g < gestures; ++g) {
      const Design now = model.Now();
      Design next = now;
      switch (below(12)) {
        case 0:
        case 1: {  // paint or clear a cell away from the enemy
          // Above the floor the enemy walks on, or below it: the run never falls out of sight.
          const int32_t column = 1 + below(kColumns), row = std::array{2, 3, 4, 7, 8, 9}[below(6)];
          if (Shown::NearTheEnemy(now, model.Pass, column, row)) continue;
          const bool block = now.Map(MapIndex(column, row)) == 0;
          window.Set(now, model.Pass, column, row, block);
          next.Map.Set(MapIndex(column, row), block ? 1 : 0);
          model.Arrive(next);
          done += block ? " paint" : " clear";
          break;
        }
        case 2: {  // drag the start
          const Coord to{2 + below(kColumns - 2), 2 + below(4)};
          if (to == now.Start || now.Map(MapIndex(to.X, to.Y)) != 0) continue;
          window.DragStart(now, model.Pass, to);
          next.Start = to;
          model.Arrive(next);
          done += " drag";
          break;
        }
        case 3: {  // turn delay, one notch or two
          const int32_t notches = below(2) == 0 ? 1 : -1;
          if (now.Delay + notches < 2 || now.Delay + notches > 9) continue;
          window.TurnDelay(now, notches);
          next.Delay += notches;
          model.Arrive(next);
          done += " turn";
          break;
        }
        case 4:
          window.Keys({"ctrl+z"});
          if (model.At > 0) --model.At;
          done += " undo";
          break;
        case 5:
          window.Keys({"ctrl+y"});
          if (model.At + 1 < model.History.size()) ++model.At;
          done += " redo";
          break;
        case 6:
          Save(model, window, below(3), done);
          break;
        case 7: {  // another program saves the map, the definition, or both
          const int32_t which = below(3);
          Design theirs = model.Disk;
          if (which != 1) {
            const int32_t index = MapIndex(1 + below(kColumns), 8 + below(2));
            theirs.Map.Set(index, theirs.Map(index) == 0 ? 1 : 0);
          }
          if (which != 0) theirs.Delay = theirs.Delay == 9 ? 2 : theirs.Delay + 1;
          // A save of a file with edits is told: once it has been, the notice is the window's
          // to take away, before the comparison.
          bool told = false;
          if (which != 1 && model.MapEdited() && theirs.Map != model.Read.Map &&
              (!model.MapNoticed || model.MapNoticed->Map != theirs.Map)) {
            model.MapNoticed = theirs;
            told = true;
          }
          if (which != 0 && model.DefinitionEdited() && !theirs.SameDefinition(model.Read) &&
              (!model.DefinitionNoticed || !model.DefinitionNoticed->SameDefinition(theirs))) {
            model.DefinitionNoticed = theirs;
            told = true;
          }
          const size_t toldBefore = Told();
          if (which != 1) SaveByRename("map.txt", MapTextOf(theirs));
          if (which != 0) SaveByRename("plonket.xml", DefinitionOf(theirs));
          if (told) WaitUntil("their save is told", [&] { return Told() > toldBefore; });
          // Both files: the watcher may find them one after the other, each told apart.
          if (told && which == 2) std::this_thread::sleep_for(300ms);
          model.Disk = theirs;
          model.StartUp();
          model.Pass = 0;  // the run starts again on the files
          done += " theirs";
          break;
        }
        case 8:
          window.Keys({"r"});
          model.StartUp();
          model.Pass = 0;
          done += " R";
          break;
        case 9:
          window.Keys({"Home"});
          model.Pass = 0;
          done += " Home";
          break;
        case 10:
          window.Keys({"End", "Home"});
          model.Pass = 0;
          done += " End-Home";
          break;
        case 11:  // a cell's passes on, up to three cells
          if (model.Pass >= 3 * kPassesOfACell) continue;
          window.Keys({"shift+Right"});
          model.Pass += kPassesOfACell;
          done += " step";
          break;
      }
      ExpectAsFresh(model, done);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }

  // The window's pixels once they have stopped changing.
  static std::vector<uint32_t> Settled(const Shown& window) {
    std::vector<uint32_t> pixels = window.Pixels();
    for (int still = 0; still < 3;) {
      std::this_thread::sleep_for(100ms);
      std::vector<uint32_t> again = window.Pixels();
      still = again == pixels ? still + 1 : 0;
      pixels = std::move(again);
    }
    return pixels;
  }

  // The window's pixels once they show the state asked for and have stopped changing.
  std::vector<uint32_t> Shows(const Shown& window, const std::string& what,
                              const std::function<bool(const std::vector<uint32_t>&)>& state) {
    WaitUntil(what, [&] { return state(window.Pixels()); });
    return Settled(window);
  }

  // Wheel notches down over the panel's last line, which shows no value below the values: the
  // content scrolled to its end. The window's pixels then.
  std::vector<uint32_t> ScrollToFoot(const Shown& window) {
    const PanelPainter painter(scale_);
    window.MoveTo((kWindowInsideWidth + kPanelWidth / 3) * scale_,
                  kEditInsideHeight * scale_ - painter.LineHeight() / 2);
    window.Xdotool({"click", "--delay", "40", "--repeat", "12", "5"});
    // At the end, and only there, the mark of more below is gone (a notch moves three lines):
    // whole, none of it is left.
    std::vector<uint32_t> pixels =
        Shows(window, "the content is scrolled to its end",
              [this](const std::vector<uint32_t>& shown) { return MarkBelow(shown) != true; });
    EXPECT_EQ(MarkBelow(pixels), false) << "a part of the mark of more below, at the end";
    return pixels;
  }

  // Whether the panel's mark of more below stands at its foot on the right, whole: nothing when
  // only some of it does, or ink of it lies beside it.
  std::optional<bool> MarkBelow(const std::vector<uint32_t>& pixels) const {
    constexpr uint32_t kMoreInk = 0x8898A8;
    const int32_t width = (kWindowInsideWidth + kPanelWidth) * scale_;
    const int32_t right = width - scale_, foot = kEditInsideHeight * scale_ - scale_;
    const int32_t side = 4 * scale_;
    int32_t inside = 0, beside = 0;
    // The corner around the mark, a pixel of the scale wider each way.
    for (int32_t y = foot - side - scale_; y < foot + scale_; ++y) {
      for (int32_t x = right - side - scale_; x < width; ++x) {
        if (pixels.at(static_cast<size_t>(y * width + x)) != kMoreInk) continue;
        const bool in = x >= right - side && x < right && y >= foot - side && y < foot;
        ++(in ? inside : beside);
      }
    }
    if (beside == 0 && inside == 0) return false;
    if (beside == 0 && inside == side * side) return true;
    return std::nullopt;
  }

  // How many saves of another program the window has told of on standard error.
  size_t Told() const {
    const std::string err = Err();
    size_t count = 0;
    for (size_t at = err.find("changed on disk"); at != std::string::npos;
         at = err.find("changed on disk", at + 1)) {
      ++count;
    }
    return count;
  }

  // Ctrl+S, and the answer to the question it may ask: Overwrite, Reload or Cancel.
  void Save(Model& model, const Shown& window, int32_t answer, std::string& done) {
    window.Keys({"ctrl+s"});
    const bool mapTheirs = model.Disk.Map != model.Read.Map;
    const bool definitionTheirs = !model.Disk.SameDefinition(model.Read);
    const bool asks =
        (mapTheirs && model.MapEdited()) || (definitionTheirs && model.DefinitionEdited());
    done += " save";
    if (asks) {
      std::optional<XWindowId> box;
      WaitUntil("the question is asked", [&] {
        box = x_->FindWindow("Changed on disk", 0);
        const std::optional<WindowArea> area = box ? x_->AreaOf(*box) : std::nullopt;
        return area && area->Viewable;
      });
      if (answer == 1) {
        const std::optional<WindowArea> area = x_->AreaOf(*box);
        window.Xdotool({"mousemove", "--sync", std::to_string(area->X + area->Width / 2),
                        std::to_string(area->Y + area->Height - 20), "click", "1"});
      } else {
        window.Xdotool({"windowfocus", "--sync", std::to_string(*box), "key",
                        answer == 0 ? "Return" : "Escape"});
      }
      WaitUntil("the question is answered", [&] { return !x_->FindWindow("Changed on disk", 0); });
      done += answer == 0 ? "-Overwrite" : answer == 1 ? "-Reload" : "-Cancel";
      if (answer == 2) return;
      if (answer == 1) {
        model.Pass = 0;  // the run starts again on the files
        return model.Reread();
      }
    }
    const Design now = model.Now();
    const bool mapKept = mapTheirs && !model.MapEdited();
    if (!mapKept) model.Disk.Map = model.Read.Map = now.Map;
    // A value turned in an element another program changed too (their delay beside ours in
    // the <animation>) is not saved into it, nor is the start then: the definition's edits stay
    // unsaved, the map is saved.
    if (model.DefinitionEdited() && now.Delay != model.Read.Delay &&
        model.Disk.Delay != model.Read.Delay) {
      return;
    }
    if (model.DefinitionEdited()) {
      if (now.Start != model.Read.Start) model.Disk.Start = now.Start;
      if (now.Delay != model.Read.Delay) model.Disk.Delay = now.Delay;
      model.Read.Start = now.Start;
      model.Read.Delay = now.Delay;
      // Their other changes kept: the run goes on with the definition as saved.
      if (definitionTheirs) {
        model.Pass = 0;
        return model.Reread();
      }
    }
    if (mapKept || definitionTheirs) {
      model.Pass = 0;
      model.Reread();
    }
  }

  int32_t scale_ = 1;
  bool scrolled_ = false;  // whether the window's panel was scrolled a notch down
  XServer freshServer_{kScreen};
  XDisplay freshX_{freshServer_.Name()};
  Design start_;
};

// Seeded sequences of gestures, each compared with a fresh window after every gesture: among
// them edits at later passes, undo and redo, and a save answered with Overwrite.
TEST_F(FreshWindowTest, AfterEveryGestureTheWindowIsAFreshOnesOfTheSameState) {
  for (const uint32_t seed : {1u, 7u, 10u}) {
    RunGestures(seed, 8);
    if (HasFailure()) return;
    vantle_->Kill(SIGKILL);
  }
}

// The panel's tests at both scales: the text wraps at each scale's own widths.
class ScaledFreshWindowTest : public FreshWindowTest,
                              public ::testing::WithParamInterface<int32_t> {
 protected:
  ScaledFreshWindowTest() { scale_ = GetParam(); }
};

// A panel scrolled a notch down shows the rows that change where they stand as a fresh window
// scrolled alike shows them: the forecast's words, the script's entry that ran and the log's
// lines of the passes stepped to, and delay turned by the wheel where the scrolled panel shows it.
TEST_P(ScaledFreshWindowTest, AScrolledPanelShowsTheRowsThatChangeInPlace) {
  level_.Write("map.txt", MapTextOf(start_));
  level_.Write("plonket.xml", DefinitionOf(start_));
  Model model{start_, start_, {start_}, 0, 0, std::nullopt, std::nullopt};
  window_ = OpenHeld(server_, *x_, vantle_, level_.Path());
  const Shown window = Gestured();
  const int32_t scroll = window.ScrollPanel();
  scrolled_ = true;
  ExpectAsFresh(model, "a notch down");
  std::string done = "a notch down:";
  for (int32_t step = 0; step < 2 && !HasFailure(); ++step) {
    window.Keys({"shift+Right"});
    model.Pass += kPassesOfACell;
    ExpectAsFresh(model, done += " step");
  }
  for (const int32_t notches : {1, -1, -1}) {
    if (HasFailure()) return;
    Design next = model.Now();
    window.TurnDelay(next, notches, scroll);
    next.Delay += notches;
    model.Arrive(next);
    ExpectAsFresh(model, done += " turn");
  }
}

// A panel scrolled to its foot, its content's end a line above it and no mark of more below,
// whose content grows by another program's saves of warnings: the mark shows, whole, and goes
// when they go; with one warning the window shows what a window that came to the same state
// by the shortest way shows.
TEST_P(ScaledFreshWindowTest, APanelGrownToItsFootShowsItsMoreBelowMarkWhole) {
  start_.Frames = 3;  // no warning but those added
  const auto open = [&](XServer& server, XDisplay& x, std::unique_ptr<ChildProcess>& program,
                        TempDir& dir, int32_t ignored) {
    Design design = start_;
    design.Ignored = ignored;
    dir.Write("map.txt", MapTextOf(design));
    dir.Write("plonket.xml", DefinitionOf(design));
    const XWindowId window = OpenHeld(server, x, program, dir.Path());
    const Shown shown{server, x, *program, window, scale_};
    shown.Quiet();
    return shown;
  };
  const auto save = [&](TempDir& dir, int32_t ignored) {
    Design design = start_;
    design.Ignored = ignored;
    const std::filesystem::path temporary = dir.Write(".plonket.xml.swp", DefinitionOf(design));
    std::filesystem::rename(temporary, dir.Path() / "plonket.xml");
  };
  // Once something of the mark shows: the warnings are in the panel.
  const auto marked = [this](const std::vector<uint32_t>& pixels) {
    return MarkBelow(pixels) != false;
  };
  const Shown window = open(server_, *x_, vantle_, level_, 0);
  window_ = window.Window;
  const int32_t width = x_->AreaOf(*window_)->Width;
  const std::vector<uint32_t> atTheEnd = ScrollToFoot(window);
  save(level_, 2);
  EXPECT_EQ(MarkBelow(Shows(window, "two warnings are added", marked)), true)
      << "the mark of more below, after two warnings were added";
  save(level_, 0);
  std::vector<uint32_t> seen;
  const Clock::time_point deadline = Clock::now() + 5s;
  while ((seen = window.Pixels()) != atTheEnd && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(seen, atTheEnd) << "the warnings taken away again: "
                            << WhereTheyDiffer(seen, atTheEnd, width);
  save(level_, 1);
  EXPECT_EQ(MarkBelow(Shows(window, "a warning is added", marked)), true)
      << "the mark of more below, after a warning was added";

  TempDir freshDir;
  std::unique_ptr<ChildProcess> freshProgram;
  const Shown fresh = open(freshServer_, freshX_, freshProgram, freshDir, 0);
  ScrollToFoot(fresh);
  save(freshDir, 1);
  const std::vector<uint32_t> expected = Shows(fresh, "a warning is added", marked);
  const Clock::time_point until = Clock::now() + 5s;
  while ((seen = window.Pixels()) != expected && Clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(seen, expected) << "as a fresh window of the state: "
                            << WhereTheyDiffer(seen, expected, width);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFreshWindowTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// The same at scale 2, where the panel's text wraps at its own widths: one sequence.
TEST_F(FreshWindowTest, AfterEveryGestureTheWindowAtScaleTwoIsAFreshOnes) {
  scale_ = 2;
  RunGestures(7, 8);
}

}  // namespace

namespace {

// A window zoomed from scale 1 to 2 lays its panel out afresh: the wheel over delay's row, where
// a window opened at scale 2 shows it, turns delay, and the window is then a fresh one's opened
// at scale 2 with the edit.
TEST_F(FreshWindowTest, APanelRowAfterAZoomIsTurnedWhereTheZoomedPanelShowsIt) {
  level_.Write("map.txt", MapTextOf(start_));
  level_.Write("plonket.xml", DefinitionOf(start_));
  Model model{start_, start_, {start_}, 0, 0, std::nullopt, std::nullopt};
  window_ = OpenHeld(server_, *x_, vantle_, level_.Path());
  Gestured().Keys({"ctrl+equal"});
  const int32_t width = 2 * (kWindowInsideWidth + kPanelWidth), height = 2 * kEditInsideHeight;
  std::optional<WindowArea> area;
  WaitUntil(
      "the window is zoomed to scale 2",
      [&] {
        area = x_->AreaOf(*window_);
        return area && area->Width == width && area->Height == height;
      },
      [&] {
        return area ? std::to_string(area->Width) + " x " + std::to_string(area->Height) : "";
      });
  scale_ = 2;
  Design next = model.Now();
  Gestured().TurnDelay(next, 2);
  next.Delay += 2;
  model.Arrive(next);
  ExpectAsFresh(model, "a zoom to scale 2, then delay turned twice");
}

}  // namespace
