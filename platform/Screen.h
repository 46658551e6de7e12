#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Picture.h"

// The window as the frame loop sees it. A back end shows the playfield picture on the screen,
// or nowhere at all for runs without a display.
class Screen {
 public:
  // The Unload handler: called inside PumpEvents when the window is being closed. The close
  // goes ahead when the handler leaves the cancel flag as it came.
  using UnloadHandler = std::function<void(int16_t& Cancel)>;

  virtual ~Screen() = default;

  // Makes the window visible, modeless and without an owner, and returns at once.
  virtual void Show() = 0;

  // Handles every pending event: repaints picMain when it is marked for repainting or the
  // window was exposed, and runs onUnload for a close request. Returns at once.
  virtual void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) = 0;

  // Suspends the thread for the given number of milliseconds, handling no events.
  virtual void Sleep(int32_t milliseconds) = 0;

  // Tells the user about a fault, over the playfield as it was last drawn, and waits until
  // the user has read it. Back ends without a display do nothing.
  virtual void ShowFault(const std::string& message, Picture& picMain) = 0;
};

// The back end without a window: nothing is shown and nothing sleeps.
std::unique_ptr<Screen> MakeHeadlessScreen();

// Window options for the SDL back end.
struct WindowOptions {
  int32_t Scale = 1;  // whole-number magnification of the window, nearest-neighbour
};

// The back end with a real window. A failure to open the display is a fault.
std::unique_ptr<Screen> MakeWindowScreen(const WindowOptions& options);
