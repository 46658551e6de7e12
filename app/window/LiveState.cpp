#include "app/window/LiveState.h"

#include "app/run/Narrator.h"
#include "app/run/PassMessages.h"

void LiveState::StartOver() {
  Pass = 0;
  HasPass = false;
  LastFall.reset();
  LastCheck.reset();
  LastDecision.clear();
  Trail.clear();
  Start.reset();
  Log.clear();
  LastEntry = 0;
  RunWarnings.clear();
  Fault.reset();
}

std::string StatusFacts(const LiveState& state) {
  // A notice that tells why the run is paused says it is, once.
  const bool toldPaused = state.Notice.rfind("paused", 0) == 0;
  const char* paused = state.Paused && !toldPaused ? "  paused" : "";
  if (!state.HasPass) return std::string("before pass 1  speed ") + state.Speed + paused;
  return "pass " + std::to_string(state.Pass) + "  " + PlaceWords(state.Cell, state.Offset) +
         "  offset " + std::to_string(state.Offset.X) + "," + std::to_string(state.Offset.Y) +
         "\n" + Walking(state.Direction.X) + "  frame " + std::to_string(state.Frame) + "  speed " +
         state.Speed + paused;
}
