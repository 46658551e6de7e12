#include "app/window/LiveState.h"

#include "app/run/Narrator.h"

void LiveState::StartOver() {
  Pass = 0;
  HasPass = false;
  LastFall.reset();
  LastCheck.reset();
  LastDecision.clear();
  Trail.clear();
  Fault.reset();
}

std::string StatusFacts(const LiveState& state) {
  if (!state.HasPass) {
    return std::string("before pass 1  speed ") + state.Speed + (state.Paused ? "  paused" : "");
  }
  return "pass " + std::to_string(state.Pass) + "  column " + std::to_string(state.Cell.X) +
         ", row " + std::to_string(state.Cell.Y) + "  offset " + std::to_string(state.Offset.X) +
         "," + std::to_string(state.Offset.Y) + "\n" + Walking(state.Direction.X) + "  frame " +
         std::to_string(state.Frame) + "  speed " + state.Speed + (state.Paused ? "  paused" : "");
}

const char* KeyHelp() {
  return "Space        pause / resume\n"
         "Right        one pass while paused\n"
         "Shift+Right  33 passes (one cell)\n"
         "+ / -        twice / half as fast\n"
         "R            restart, re-reading the files\n"
         "G            grid, looks, trail, forecast\n"
         "F12          save what the window shows\n"
         "H, F1        this help on / off\n"
         "With --edit:\n"
         "  left / right button  paint / clear\n"
         "  middle button        pick a cell's value\n"
         "  1-9                  the value to paint\n"
         "  Ctrl+Z, Ctrl+Y       undo, redo\n"
         "  Ctrl+S               save";
}
