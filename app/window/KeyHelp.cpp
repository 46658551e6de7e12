#include "app/window/KeyHelp.h"

#include <algorithm>

#include "playfield/Geometry.h"

namespace {

// The lines of the list for the editor (or not), with the keys in a column wide enough for
// the longest and two blanks after it.
std::string Lines(bool editing, const std::string& indent) {
  size_t width = 0;
  for (const KeyHelpLine& key : WindowKeys()) {
    if (key.Editing == editing) width = std::max(width, key.Keys.size() + 2);
  }
  std::string text;
  for (const KeyHelpLine& key : WindowKeys()) {
    if (key.Editing != editing) continue;
    std::string keys = key.Keys;
    keys.resize(width, ' ');
    text += "\n" + indent + keys + key.Does;
  }
  return text;
}

}  // namespace

const std::vector<KeyHelpLine>& WindowKeys() {
  static const std::vector<KeyHelpLine> keys = {
      {"Space", "pause / resume"},
      {"Right, ., F10", "one pass while paused"},
      {"Shift+Right", std::to_string(kPassesOfACell) + " passes (one cell)"},
      {"Left", "one pass back (pauses)"},
      {"Shift+Left", std::to_string(kPassesOfACell) + " passes back"},
      {"Home / End", "the start / the furthest pass"},
      {"timeline click/drag", "go there; wheel: step"},
      {"Backspace (held)", "rewind at the speed"},
      {"F9", "breakpoint under the pointer"},
      {"F5", "run on to the next breakpoint"},
      {"Shift+F5", "back to the last breakpoint"},
      {"+ / -", "twice / half as fast"},
      {"R, Ctrl+R", "restart, re-reading the files"},
      {"G", "grid, looks, trail, forecast"},
      {"O", "ghosts on trail and forecast"},
      {"F12", "save what the window shows"},
      {"H, F1", "this help on / off"},
      {"left / right button", "paint / clear", true},
      {"middle button", "pick a cell's value", true},
      {"1-9", "the value to paint", true},
      {"Ctrl+Z, Ctrl+Y", "undo, redo", true},
      {"Ctrl+S", "save", true},
  };
  return keys;
}

std::string KeyHelp(const std::string& indent) {
  // Each part begins with a line end; the first is not wanted.
  const std::string text =
      Lines(false, indent) + "\n" + indent + "With --edit:" + Lines(true, indent + "  ");
  return text.substr(1);
}
