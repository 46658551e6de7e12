#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Layer.h"
#include "platform/Picture.h"

// The keys the window tells apart; every other key is Other.
enum class Key { Space, Right, Plus, Minus, R, G, H, F1, F12, Other };

// One key press, a held key's repeats included. Plus is the = key of the main row (shifted or
// not, as '+' is Shift and = on a US keyboard) and the keypad's +; Minus likewise.
struct KeyPress {
  Key Pressed = Key::Other;
  bool Shift = false;
  bool Ctrl = false;
};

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

  // Hands every key pressed in the window to the handler, in order, from inside PumpEvents.
  // Modifier keys pressed alone are not handed on. Back ends without a display never call it.
  using KeyHandler = std::function<void(const KeyPress&)>;
  virtual void OnKey(KeyHandler handler) = 0;

  // Window pixels per playfield pixel: 1 without a display.
  virtual int32_t Scale() const = 0;

  // Shows the layer over the whole inside of the window, (326 x Scale) by (373 x Scale)
  // pixels, from the next PumpEvents on; nullptr shows none. The window keeps the pointer
  // and blends the layer over its picture at every repaint; calling ShowLayer again, with the
  // same layer or another, tells it the pixels changed. A layer of another size is a fault.
  // Back ends without a display ignore it.
  virtual void ShowLayer(const Layer* layer) = 0;

  // Writes what the window shows now, its whole inside at its size on the screen with the
  // layer, as a PNG file. A file that cannot be written is a fault, and so is a back end
  // without a display.
  virtual void SaveShown(const std::filesystem::path& png) = 0;
};

// The window's layout at scale 1: its inside, which a layer covers at the window's scale, and
// the top-left pixel of the playfield in it. Below the playfield lies a strip of the window's
// own background, 49 pixels high.
constexpr int32_t kWindowInsideWidth = 326;
constexpr int32_t kWindowInsideHeight = 373;
constexpr int32_t kPlayfieldLeft = 4;
constexpr int32_t kPlayfieldTop = 4;

// The back end without a window: nothing is shown and nothing sleeps.
std::unique_ptr<Screen> MakeHeadlessScreen();

// Window options for the SDL back end.
struct WindowOptions {
  int32_t Scale = 1;  // whole-number magnification of the window, nearest-neighbour
};

// The back end with a real window. A failure to open the display is a fault.
std::unique_ptr<Screen> MakeWindowScreen(const WindowOptions& options);
