#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/Picture.h"
#include "platform/WindowGeometry.h"

// The keys the window tells apart; every other key is Other.
enum class Key {
  Space,
  Right,
  Left,
  Home,
  End,
  Backspace,
  Period,
  Plus,
  Minus,
  R,
  G,
  H,
  O,
  F1,
  F5,
  F9,
  F10,
  F12,
  Digit,
  Z,
  Y,
  S,
  Up,
  Down,
  Other
};

// One key press, a held key's repeats included. Plus is the = key of the main row (shifted or
// not, as '+' is Shift and = on a US keyboard) and the keypad's +; Minus likewise; Period the
// main row's . and the keypad's. Of the releases only Backspace's is handed on, as Released:
// what it does lasts while it is held.
struct KeyPress {
  Key Pressed = Key::Other;
  bool Shift = false;
  bool Ctrl = false;
  bool Released = false;
  int32_t Digit = 0;  // 0 to 9 for Key::Digit, from the main row or the keypad
};

// A mouse button pressed or released, the pointer moved, or the wheel turned, over the window's
// inside; or the pointer left the window (Leave, at no place).
struct MouseEvent {
  enum class Kind { Press, Move, Release, Wheel, Leave };
  enum class Button { NoButton, Left, Middle, Right };
  Kind What = Kind::Move;
  Button Which = Button::NoButton;  // for a move
  int32_t X = 0;                    // window pixels from the inside's top-left corner
  int32_t Y = 0;
  int32_t Notches = 0;  // for a turn of the wheel: away from the user is +1 a notch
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

  // Handles every pending event, runs onUnload for a close request, and shows picMain as it is
  // now, with the layer and the panel as they are now. Returns at once.
  virtual void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) = 0;

  // Suspends the thread for the given number of milliseconds, handling no events.
  virtual void Sleep(int32_t milliseconds) = 0;

  // Work done in the time of each sleep from now on, before the rest of it is slept: the sleep
  // ends when it would have ended without it, later only when the work takes longer, and a
  // fault of the work comes from the next PumpEvents. A fault shown or a question asked does
  // the work first, as they wait on the user. Whether the back end takes it: one that never
  // sleeps does not, and the caller does its work at once. An empty one takes it back.
  using SleepWork = std::function<void()>;
  virtual bool DoInSleep(SleepWork work) = 0;

  // Tells the user about a fault, over the playfield as it was last drawn, and waits until
  // the user has read it. Back ends without a display do nothing.
  virtual void ShowFault(const std::string& message, Picture& picMain) = 0;

  // Hands every key pressed in the window to the handler, in order, from inside PumpEvents.
  // Modifier keys pressed alone are not handed on. Back ends without a display never call it.
  using KeyHandler = std::function<void(const KeyPress&)>;
  virtual void OnKey(KeyHandler handler) = 0;

  // Hands every mouse press, move and release over the window to the handler, from inside
  // PumpEvents. Back ends without a display never call it.
  using MouseHandler = std::function<void(const MouseEvent&)>;
  virtual void OnMouse(MouseHandler handler) = 0;

  // Hands the window's own troubles that do not stop the run to the handler, each once: a
  // size another program gave the window that cannot be drawn, which the window then does not
  // keep. Back ends without a display never call it.
  using WarningHandler = std::function<void(const std::string&)>;
  virtual void OnWarning(WarningHandler) {}

  // The window's title bar text. Back ends without a display ignore it.
  virtual void SetCaption(const std::string& caption) = 0;

  // Asks the user a question over the window and waits for the answer: the index of the
  // button chosen. The first button is the one Return chooses, the last the one Escape (and
  // closing the box) chooses. Back ends without a display have no one to ask: a fault.
  virtual size_t Ask(const std::string& title, const std::string& question,
                     const std::vector<std::string>& buttons) = 0;

  // Window pixels per playfield pixel: 1 without a display. The window's own: it follows the
  // window's size, the largest whole scale whose layout fits, and the zoom keys (Ctrl+= / - / 0,
  // Ctrl with the wheel), which ask for the size of another scale. The inside lies centred in a
  // window larger than its layout; the mouse's pixels are counted from the inside's corner.
  virtual int32_t Scale() const = 0;

  // Hands the new scale to the handler, from inside PumpEvents, each time it changes. The panel
  // shown then is shown no more: one at the new scale is to be given to ShowPanel. Back ends
  // without a display never call it.
  using RescaleHandler = std::function<void(int32_t scale)>;
  virtual void OnRescale(RescaleHandler) {}

  // What the window holds beside the plain window's inside, as it was opened: its inside's
  // size and whether it has room for a panel follow from it (WindowGeometry.h). Back ends
  // without a display hold nothing beside it.
  virtual WindowLayout Layout() const = 0;

  // Shows the layer over the whole inside of the window (WindowGeometry.h), from the next
  // PumpEvents on; nullptr shows none. The layer is the inside at scale 1, one pixel to each
  // playfield pixel, and the window magnifies it to its scale as it does the playfield. The
  // window keeps the pointer and blends the layer, as its pixels are then, over its picture at
  // every PumpEvents: whatever is drawn into it shows there, shown again or not. A layer of
  // another size is a fault. Back ends without a display ignore it.
  virtual void ShowLayer(const Layer* layer) = 0;

  // Shows the panel beside the playfield, to the right of the inside, at the window's scale
  // (WindowGeometry.h), opaque, from the next PumpEvents on; nullptr shows the window's
  // background there. The window keeps the pointer; calling it again tells it that the panel's
  // rows from top up to (not including) bottom changed, and only they are drawn again (all of
  // them when the panel is another one). Only a window opened with a panel has room for one; a
  // panel of another size is a fault. Back ends without a display ignore it.
  virtual void ShowPanel(const Layer* panel, int32_t top, int32_t bottom) = 0;

  // Writes what the window shows now, its whole inside at its size on the screen with the
  // layer, as a PNG file. A file that cannot be written is a fault, and so is a back end
  // without a display.
  virtual void SaveShown(const std::filesystem::path& png) = 0;
};

// The back end without a window: nothing is shown and nothing sleeps.
std::unique_ptr<Screen> MakeHeadlessScreen();

// Window options for the SDL back end.
struct WindowOptions {
  int32_t Scale = 1;         // nearest-neighbour magnification, kSmallestScale to kLargestScale
  bool Panel = false;        // the window is wider by a panel to the right of its inside
  bool PassNumbers = false;  // its strip is taller by a row for the timeline's pass numbers

  WindowLayout Layout() const { return WindowLayout{Panel, PassNumbers}; }
};

// The back end with a real window. A failure to open the display is a fault.
std::unique_ptr<Screen> MakeWindowScreen(const WindowOptions& options);
