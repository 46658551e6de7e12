// What a resize costs the real window with the panel (as --panel opens it), on the Xvfb of the
// window benchmarks. Another program resizes the window (xdotool windowsize, as a window
// manager does for the user's drag) back and forth, and the event pumps that handle it are
// timed. The yardstick is a resize that keeps the scale, 8 pixels either way: the window fills
// and draws itself whole, as it always did on a new size. The measured one takes one pixel row
// off the layout's height, so the window shows the scale below, centred: the panel is laid out
// and drawn afresh at that scale on top of the whole drawing. Read rescale_ratio: a rescaling
// resize over a resize that keeps the scale, of windows of the same size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/run/Session.h"
#include "app/window/LiveView.h"
#include "bench/BenchRuns.h"
#include "bench/WindowTiming.h"
#include "platform/Screen.h"
#include "platform/WindowGeometry.h"
#include "playfield/Form1.h"

namespace {

using Clock = std::chrono::steady_clock;

// The seconds the window's pumps take to handle the resize to width x height: the event comes
// over the X server, so the window pumps a few times, a millisecond apart, each pump timed.
double TimedResize(XWindowId window, Screen& screen, Picture& picMain, int width, int height) {
  StartXdotool(Server(), {"windowsize", std::to_string(window), std::to_string(width),
                          std::to_string(height)})
      ->WaitForExit(std::chrono::seconds(5));
  double seconds = 0;
  for (int pump = 0; pump < 10; ++pump) {
    const Clock::time_point start = Clock::now();
    screen.PumpEvents(picMain, [](int16_t&) {});
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return seconds;
}

void ResizeAtScale(benchmark::State& state) {
  Server();
  const auto scale = static_cast<int32_t>(state.range(0));
  const std::unique_ptr<Screen> screen = MakeWindowScreen(WindowOptions{scale, true});
  Form1 form(*screen, SampleLevel(0));
  Session session(form, 1, true);
  LiveView view(*screen, session, SampleLevel(0), false);
  view.OpenPanel();
  screen->OnRescale([&view](int32_t) { view.Rescaled(); });
  session.Run();
  XDisplay finder(Server().Name());
  const std::optional<XWindowId> window = finder.FindWindow("Vantle", getpid());
  if (!window) {
    state.SkipWithError("no window to resize");
    return;
  }
  const int width = (kWindowInsideWidth + kPanelWidth) * scale;
  const int height = kPlainInsideHeight * scale;
  double kept = 0, rescaled = 0;
  int64_t resizes = 0;
  for (auto _ : state) {
    kept += TimedResize(*window, *screen, form.picMain, width + 8, height + 8);
    kept += TimedResize(*window, *screen, form.picMain, width, height);
    rescaled += TimedResize(*window, *screen, form.picMain, width, height - 1);
    rescaled += TimedResize(*window, *screen, form.picMain, width, height);
    resizes += 2;
  }
  state.counters["kept_ms"] = kept / static_cast<double>(resizes) * 1e3;
  state.counters["rescaled_ms"] = rescaled / static_cast<double>(resizes) * 1e3;
  state.counters["rescale_ratio"] = rescaled / kept;
}
BENCHMARK(ResizeAtScale)->DenseRange(2, 4)->Arg(8)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
