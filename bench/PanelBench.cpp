// What the inspector panel costs a live window. Each time the window shows its layer (25 times
// a second while it runs) the panel works out its rows and compares them with those shown; only
// rows that changed are laid out and drawn again, at the window's scale, which happens when the
// decision log gains a line (at each cell crossing) or the forecast's words change.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/window/InspectorPanel.h"
#include "app/window/PanelRows.h"
#include "base/TextFile.h"
#include "platform/Screen.h"
#include "playfield/Level.h"

namespace {

Level SampleLevel() {
  const std::string room = std::string(VANTLE_SOURCE_DIR) + "/examples/beyond/";
  return ReadLevel(LevelFiles{"map.txt", ReadWholeFile(room + "map.txt"), "plonket.xml",
                              ReadWholeFile(room + "plonket.xml")});
}

// A run's state as the panel sees it in the middle of a run, the decision log full.
LiveState RunState(int64_t pass) {
  LiveState state;
  state.HasPass = true;
  state.Pass = pass;
  state.LastEntry = 1;
  for (int64_t i = 0; i < static_cast<int64_t>(LiveState::kLogLength); ++i) {
    state.Log.push_back(LogLine{pass - 6 + i,
                                "if 1 looks at the cell ahead, cell 24 (column 4, "
                                "row 3): holds 2, NotEqual 1: true"});
  }
  return state;
}

// The panel shown again with what it shows already: the rows worked out and compared.
void PanelUnchanged(benchmark::State& state) {
  const Level level = SampleLevel();
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  InspectorPanel panel(*screen);
  const LiveState run = RunState(300);
  panel.Show(PanelRows(run, &level, true, "never stops: repeats every 68 passes"), "plonket.xml");
  for (auto _ : state) {
    panel.Show(PanelRows(run, &level, true, "never stops: repeats every 68 passes"), "plonket.xml");
  }
}
BENCHMARK(PanelUnchanged);

// The panel drawn anew at the scale: a new line of the log each time.
void PanelChanged(benchmark::State& state) {
  const Level level = SampleLevel();
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  // A headless screen has scale 1: the panel's painter is made at the scale asked for here.
  const auto scale = static_cast<int32_t>(state.range(0));
  PanelPainter painter(scale);
  Layer layer = painter.MakePanelLayer(WindowLayout{true});
  int64_t pass = 300;
  for (auto _ : state) {
    const std::vector<PanelRow> rows =
        PanelRows(RunState(++pass), &level, true, "never stops: repeats every 68 passes");
    painter.Paint(layer, rows, painter.Layout(rows), 0, std::nullopt);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(PanelChanged)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// What the panel does when a row changes in place, as the forecast's countdown does 25 times a
// second while a fault lies ahead: the rows worked out and laid out, the one row drawn again.
void PanelOneRowChanged(benchmark::State& state) {
  const Level level = SampleLevel();
  const auto scale = static_cast<int32_t>(state.range(0));
  PanelPainter painter(scale);
  Layer layer = painter.MakePanelLayer(WindowLayout{true});
  const LiveState run = RunState(300);
  std::vector<PanelRow> rows = PanelRows(run, &level, true, "stops at pass 900 (in 6.0 s)");
  painter.Paint(layer, rows, painter.Layout(rows), 0, std::nullopt);
  int32_t tenths = 60;
  for (auto _ : state) {
    const std::string words = "stops at pass 900 (in " + std::to_string(tenths / 10) + "." +
                              std::to_string(tenths % 10) + " s)";
    tenths = tenths == 0 ? 60 : tenths - 1;
    rows = PanelRows(run, &level, true, words);
    const std::vector<PanelBox> boxes = painter.Layout(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Text == words) painter.PaintRow(layer, rows[i], boxes[i], 0, std::nullopt);
    }
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(PanelOneRowChanged)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// What the panel does when the decision log gains a line and grows, at a cell the enemy enters:
// the rows from the log down (the log and the legend it moves) drawn again. Once the log is as
// high as it gets, the legend stays put and only the log's band is drawn.
void PanelLogLineAdded(benchmark::State& state) {
  const Level level = SampleLevel();
  const auto scale = static_cast<int32_t>(state.range(0));
  PanelPainter painter(scale);
  Layer layer = painter.MakePanelLayer(WindowLayout{true});
  int64_t pass = 300;
  for (auto _ : state) {
    const std::vector<PanelRow> rows =
        PanelRows(RunState(++pass), &level, true, "never stops: repeats every 68 passes");
    const std::vector<PanelBox> boxes = painter.Layout(rows);
    size_t first = 0;
    while (first < rows.size() && rows[first].What != PanelRow::Kind::Log) ++first;
    // From the bottom of the log's heading down.
    const int32_t top = first > 0 ? boxes[first - 1].Top + boxes[first - 1].Height : 0;
    painter.PaintBand(layer, rows, boxes, top, layer.Height, 0, std::nullopt);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}
BENCHMARK(PanelLogLineAdded)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
