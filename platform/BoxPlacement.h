#pragma once

#include <memory>

struct _XDisplay;

// Keeps the message boxes SDL opens for a window over that window and on the screen, for as
// long as it lives. SDL places a box by the window's position relative to its parent window,
// which is the window manager's frame where there is one; without a window manager the parent
// is the root, and SDL then counts the window's position twice and puts the box partly off
// the screen. So without a window manager this stands in for one while a box is shown, from a
// connection of its own: each request to map or move a window goes ahead as asked, but a box
// that names the window as its owner (WM_TRANSIENT_FOR) is mapped only once it is in place.
// With a window manager it does nothing: that places the box.
class BoxPlacement {
 public:
  // For the window on the display SDL opened, both as Xlib has them.
  BoxPlacement(_XDisplay* display, unsigned long window);
  ~BoxPlacement();
  BoxPlacement(const BoxPlacement&) = delete;
  BoxPlacement& operator=(const BoxPlacement&) = delete;

  // Whether the display refused a request of this watcher's own connection, which only means
  // that a box went away before it was moved.
  static bool Ours(const _XDisplay* display);

 private:
  struct Watcher;
  std::unique_ptr<Watcher> watcher_;
};
