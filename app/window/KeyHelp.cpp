#include "app/window/KeyHelp.h"

#include <algorithm>

#include "enemy/Geometry.h"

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
      // Each line fits the help box beside the widest keys: 25 characters at most, 22 for the
      // editor's.
      {"Space", "pause / resume"},
      {"Right, ., F10", "one pass on, paused"},
      {"Left", "one pass back (pauses)"},
      {"Shift+Right/Left", std::to_string(kPassesOfACell) + " passes on / back"},
      {"Home / End", "start / furthest pass"},
      {"Backspace (held)", "rewind at the speed"},
      {"click timeline", "go there; drag, wheel"},
      {"F9", "breakpoint at the pointer"},
      {"F5 / Shift+F5", "next / last breakpoint"},
      {"+ / -", "twice / half as fast"},
      {"R, Ctrl+R", "restart from the files"},
      {"G", "grid, trail, looks, path"},
      {"O", "ghosts on trail and path"},
      {"F12", "save the window's picture"},
      {"H, F1", "this help on / off"},
      {"Ctrl+= / - / 0", "zoom in / out / back"},
      {"Ctrl+Q, Ctrl+W", "close the window"},
      {"left/right button", "paint / clear", true},
      {"middle button", "pick a cell's value", true},
      {"1-9", "the value to paint", true},
      {"Ctrl+Z / Y / S", "undo / redo / save", true},
      {"panel, Up / Down", "turn a value", true},
  };
  return keys;
}

std::string KeyHelp(const std::string& indent) {
  // Each part begins with a line end; the first is not wanted.
  const std::string text =
      Lines(false, indent) + "\n" + indent + "With --edit:" + Lines(true, indent + "  ");
  return text.substr(1);
}
