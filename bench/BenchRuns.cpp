#include "bench/BenchRuns.h"

#include <memory>

#include "app/run/Session.h"
#include "platform/Screen.h"
#include "playfield/Form1.h"

std::filesystem::path SampleLevel(int64_t argument) {
  return std::filesystem::path(VANTLE_SOURCE_DIR) / "levels" / (argument == 0 ? "room" : "pit");
}

void RunHeadless(int64_t argument, int64_t passes, PassObserver* observer) {
  const std::unique_ptr<Screen> screen = MakeHeadlessScreen();
  Form1 form(*screen, SampleLevel(argument));
  Session session(form, passes, false);
  if (observer) session.Observe(*observer);
  session.Run();
}

std::vector<Pose> PosesOf(int64_t argument, size_t count) {
  PassWatcher watcher;
  watcher.KeepsPoses = true;
  RunHeadless(argument, static_cast<int64_t>(count), &watcher);
  return watcher.Poses;
}
