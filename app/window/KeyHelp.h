#pragma once

#include <string>
#include <vector>

// One line of the live window's key help: the keys or mouse buttons as the user presses them,
// and what they do.
struct KeyHelpLine {
  std::string Keys;
  std::string Does;
  bool Editing = false;  // only in the editor, with --edit
};

// Every key and mouse button of the live window, in the order the help lists them. The
// window's help and --help are laid out from it, and the README's table of keys follows it.
const std::vector<KeyHelpLine>& WindowKeys();

// The list as the window's help shows it, one key to a line: the keys in a column, then what
// they do; the editor's after a line "With --edit:", one step further in. Every line begins
// with indent, and no line end follows the last.
std::string KeyHelp(const std::string& indent = "");
