// What O adds to a repaint of the window's layer: the overlay of the sample room at pass 232
// drawn afresh with and without its ghosts (the trail's and one round ahead), at scales 1, 3
// and 8.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "playfield/Form1.h"

namespace {

// What a window of the room shows at pass 232 with the overlay, and the ghosts if asked, with
// the forecast kept beside it.
struct Shown {
  LiveState State;
  ForecastPath Ahead;
};

std::unique_ptr<Shown> RoomAt232(bool ghosts) {
  std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(0));
  Session session(form, 232, false);
  LiveView view(*screen, session, SampleLevel(0), false);
  view.Pressed(KeyPress{Key::G});
  if (ghosts) view.Pressed(KeyPress{Key::O});
  form.ObserveEnemy(&view);
  session.Observe(view);
  session.Run();
  auto shown = std::make_unique<Shown>(Shown{view.State(), *view.State().Forecast});
  shown->State.Forecast = &shown->Ahead;
  return shown;
}

void Paint(benchmark::State& state, bool ghosts) {
  const int32_t scale = static_cast<int32_t>(state.range(0));
  std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  const Form1 form(*screen, SampleLevel(0));
  const std::unique_ptr<Shown> shown = RoomAt232(ghosts);
  OverlayPainter painter(scale);
  painter.TakeSprites(form.picPlonket);
  Layer layer = painter.MakeWindowLayer(WindowLayout{});
  for (auto _ : state) {
    painter.Paint(layer, shown->State);
    benchmark::DoNotOptimize(layer.Pixels.data());
  }
}

void OverlayAlone(benchmark::State& state) {
  Paint(state, false);
}
BENCHMARK(OverlayAlone)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

void OverlayWithGhosts(benchmark::State& state) {
  Paint(state, true);
}
BENCHMARK(OverlayWithGhosts)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
