#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
// Xlib has a Screen of its own; ours is the class. Its KeyPress is an event type; ours the
// struct.
#define Screen XlibScreen
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Screen
#undef KeyPress

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Fault.h"
#include "platform/AbruptEnd.h"
#include "platform/BoxPlacement.h"
#include "platform/DirtyTiles.h"
#include "platform/InsideDrawing.h"
#include "platform/Screen.h"
#include "platform/SdlOverlay.h"
#include "platform/WindowGeometry.h"

namespace {

// The bytes of a pixel of the window's surface at most: true colour, 32 bits.
constexpr int64_t kBytesPerPixel = 4;

// The side of the tiles in which the window tells where its picture differs from the one it
// sent last, in pixels at scale 1: a digit of the status line in a few, a few passes of the
// trail in one or two.
constexpr int32_t kChangeTile = 4;

// What a request to the display costs, as the window's pixels that could be sent in its time:
// the enemy's box, changed here and there inside, goes as one area at the small scales; at the
// large ones, where each pixel at scale 1 is many, fewer areas are joined.
constexpr int64_t kRequestPixels = 128 * 128;

// The window's own background around the playfield, the classic light grey of a dialog.
constexpr uint8_t BackRed = 0xD4;
constexpr uint8_t BackGreen = 0xD0;
constexpr uint8_t BackBlue = 0xC8;
constexpr uint32_t kBackground = uint32_t{BackRed} << 16 | BackGreen << 8 | BackBlue;

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Our window on the X server, once it exists: errors about it mean another program destroyed it.
Window watchedWindow = None;
// Xlib's own wording of an error code, from the library SDL loaded.
decltype(&XGetErrorText) getErrorText = nullptr;

// Xlib ends the process from inside whatever call finds the connection to the X server
// broken, saying only "XIO: fatal IO error". It may be any of SDL's connections and any call,
// so no fault can travel back from there: we say what happened in our words and end the run,
// without the clean-up of a normal end that would only talk to the lost display again. The
// files being written keep every whole line and frame.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "vantle: lost the connection to the display %s\n", DisplayString(display));
  std::fflush(nullptr);
  EndAbruptly(1);
}

// Xlib's default handler of a refused request prints a many-line report and ends the process.
// SDL goes on drawing into a window that another program destroyed (xdotool windowclose does
// it), and every request about it then fails: we say so in one line. Any
// other refused request is a fault of this program or of SDL, named in one line just the same.
// As with a lost connection, no fault can travel back through Xlib, so the run ends here.
int OnRequestRefused(Display* display, XErrorEvent* error) {
  // A box that went away before it was moved into place.
  if (BoxPlacement::Ours(display)) return 0;
  const bool ours = error->resourceid == watchedWindow && watchedWindow != None;
  if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    std::fprintf(stderr, "vantle: the window was destroyed by another program\n");
  } else {
    char name[128] = "unknown error";
    if (getErrorText != nullptr) getErrorText(display, error->error_code, name, sizeof name);
    std::fprintf(stderr,
                 "vantle: the display refused a request: %s (request %u.%u, resource 0x%lx)\n",
                 name, error->request_code, error->minor_code, error->resourceid);
  }
  std::fflush(nullptr);
  EndAbruptly(1);
}

// Looks a function up in the Xlib that SDL loaded.
template <typename Function>
Function* FindInXlib(void* xlib, const char* name) {
  return reinterpret_cast<Function*>(dlsym(xlib, name));
}

// SDL brings Xlib for its X11 driver; we ask the library it brought for its handlers of a broken
// connection and of a refused request, so that the program itself need not link against Xlib.
// Nothing happens while Xlib is not loaded.
void WatchXConnections() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  if (auto* set = FindInXlib<decltype(XSetIOErrorHandler)>(xlib, "XSetIOErrorHandler")) {
    set(&OnDisplayLost);
  }
  getErrorText = FindInXlib<decltype(XGetErrorText)>(xlib, "XGetErrorText");
  if (auto* set = FindInXlib<decltype(XSetErrorHandler)>(xlib, "XSetErrorHandler")) {
    set(&OnRequestRefused);
  }
  dlclose(xlib);
}

// A request written to an X server that has just gone away would end the process by SIGPIPE,
// silently, with none of the files written out: the connection breaks between Xlib's wait
// for room to write and its write. With SIGPIPE ignored that write fails instead, and Xlib
// hands the broken connection to OnDisplayLost as it does when a read finds it closed. A
// file written to a pipe whose reader left then fails as a file that cannot be written.
void SurviveBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// The window's X11 side, or nothing when SDL drives another kind of display.
std::optional<SDL_SysWMinfo> X11Side(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return info;
}

// SDL tells the window manager that the user chose the window's position, and chooses the
// centre of the screen for it. The window manager knows better where a new window goes, so the
// window asks for its size only and leaves the position to it.
void LeavePositionToWindowManager(const SDL_SysWMinfo& x11) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto* get = FindInXlib<decltype(XGetWMNormalHints)>(xlib, "XGetWMNormalHints");
  auto* set = FindInXlib<decltype(XSetWMNormalHints)>(xlib, "XSetWMNormalHints");
  XSizeHints hints{};
  long supplied = 0;
  if (get != nullptr && set != nullptr &&
      get(x11.info.x11.display, x11.info.x11.window, &hints, &supplied) != 0) {
    hints.flags &= ~(USPosition | PPosition);
    set(x11.info.x11.display, x11.info.x11.window, &hints);
  }
  dlclose(xlib);
}

// The driver that draws on the text console through the kernel, without a display server.
constexpr const char* kConsoleDriver = "KMSDRM";

// SDL's list of video drivers, limited to the displays the environment names: a driver tried
// without its display may print a complaint of its own (libwayland does) before ours.
std::string VideoDrivers() {
  auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  std::string drivers;
  if (named("DISPLAY")) drivers += "x11,";
  if (named("WAYLAND_DISPLAY")) drivers += "wayland,";
  return drivers + kConsoleDriver;
}

// The key as the window tells keys apart. The key's meaning on the keyboard's layout counts,
// not its place: '+' is wherever the layout has it.
Key KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return Key::Period;
    case SDLK_F5:
      return Key::F5;
    case SDLK_F9:
      return Key::F9;
    case SDLK_F10:
      return Key::F10;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_r:
      return Key::R;
    case SDLK_g:
      return Key::G;
    case SDLK_h:
      return Key::H;
    case SDLK_o:
      return Key::O;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F12:
      return Key::F12;
    case SDLK_z:
      return Key::Z;
    case SDLK_y:
      return Key::Y;
    case SDLK_s:
      return Key::S;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return Key::Other;
  }
}

// The digit a key stands for, on the main row or the keypad; -1 for any other key.
int32_t DigitOf(SDL_Keycode key) {
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int32_t>(key - SDLK_0);
  if (key == SDLK_KP_0) return 0;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int32_t>(key - SDLK_KP_1) + 1;
  return -1;
}

MouseEvent::Button ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseEvent::Button::Left;
    case SDL_BUTTON_MIDDLE:
      return MouseEvent::Button::Middle;
    case SDL_BUTTON_RIGHT:
      return MouseEvent::Button::Right;
    default:
      return MouseEvent::Button::NoButton;
  }
}

// Shift, Ctrl, Alt and the like, and the lock keys: they change other keys, and pressed alone
// they mean nothing to the window.
bool IsModifier(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_MODE ||
         key == SDL_SCANCODE_CAPSLOCK || key == SDL_SCANCODE_NUMLOCKCLEAR ||
         key == SDL_SCANCODE_SCROLLLOCK;
}

// Ctrl+Q and Ctrl+W ask the window to close, as its close button does, as in every editor.
bool IsCloseKey(const SDL_Keysym& key) {
  return (key.mod & KMOD_CTRL) != 0 && (key.sym == SDLK_q || key.sym == SDLK_w);
}

// What a zoom key asks of the window's scale, as in every editor: Ctrl+= (or Ctrl++) one
// larger, Ctrl+- one smaller, Ctrl+0 back to the scale the window opened at.
enum class Zoom { Stay, In, Out, Back };
Zoom ZoomOf(const SDL_Keysym& key) {
  if ((key.mod & KMOD_CTRL) == 0) return Zoom::Stay;
  switch (key.sym) {
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return Zoom::In;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Zoom::Out;
    case SDLK_0:
    case SDLK_KP_0:
      return Zoom::Back;
    default:
      return Zoom::Stay;
  }
}

// The window's size at a scale, as its layout has it: the inside, and the panel if shown.
int LayoutWidthAt(int32_t scale, const WindowLayout& layout) {
  return LayoutWidth(layout) * scale;
}
int LayoutHeightAt(int32_t scale, const WindowLayout& layout) {
  return InsideHeight(layout) * scale;
}

// The largest scale, up to most, whose layout fits in width x height; 1 when none does.
int32_t LargestScaleIn(int width, int height, const WindowLayout& layout, int32_t most) {
  for (int32_t scale = most; scale > kSmallestScale; --scale) {
    if (LayoutWidthAt(scale, layout) <= width && LayoutHeightAt(scale, layout) <= height) {
      return scale;
    }
  }
  return kSmallestScale;
}

// The part of the screen a window may take (without the desktop's panels), or nothing when
// the display does not say.
std::optional<SDL_Rect> UsableScreen(int display) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    return std::nullopt;
  }
  return usable;
}

[[noreturn]] void ThrowOpenFault() {
  throw Fault(std::string("cannot open the window: ") + SDL_GetError());
}

// Holds SDL's video subsystem for as long as the window lives.
class SdlVideo {
 public:
  SdlVideo() {
    // Only a real display will do: without one, SDL would fall back to drawing off screen.
    // SDL_VIDEODRIVER in the environment still overrides the list.
    const std::string drivers = VideoDrivers();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // A 320 x 320 picture needs no graphics card. Drawing in software also keeps OpenGL out of
    // the process: Mesa's GLX crashes when the X server goes away while it sets itself up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Xlib comes either with SDL itself or, in some builds, only once SDL_Init loads it. Ours
    // replace SDL's own handler of refused requests, which only puts back screen modes that
    // this program never changes.
    WatchXConnections();
    SurviveBrokenPipes();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::string error = SDL_GetError();
      SDL_Quit();
      if (drivers == kConsoleDriver && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set), and " + error;
      }
      throw Fault("cannot open the window: " + error);
    }
    WatchXConnections();
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The window "Vantle" with the playfield in it, drawn straight into SDL's window surface.
class SdlScreen final : public Screen {
 public:
  SdlScreen(int32_t scale, const WindowLayout& layout) : scale_(scale), layout_(layout) {
    // A window keeps the pace of its passes: the thread's sleeps end when asked, not up to
    // 50 us later as the kernel may otherwise let them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // A window larger than the screen would open partly off it: it opens at the largest scale
    // that fits, and says so once its warnings have somewhere to go.
    if (const std::optional<SDL_Rect> usable = UsableScreen(0)) {
      scale_ = LargestScaleIn(usable->w, usable->h, layout_, scale);
      if (scale_ != scale) {
        pendingWarning_ = "--scale " + std::to_string(scale) + " does not fit the screen (" +
                          std::to_string(usable->w) + " x " + std::to_string(usable->h) +
                          "): the window opens at scale " + std::to_string(scale_);
      }
    }
    startScale_ = scale_;
    window_.reset(SDL_CreateWindow("Vantle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   LayoutWidth(), LayoutHeight(),
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    if (!window_) ThrowOpenFault();
    if (const std::optional<SDL_SysWMinfo> x11 = X11Side(window_.get())) {
      watchedWindow = x11->info.x11.window;
      LeavePositionToWindowManager(*x11);
    }
    if (SDL_GetWindowSurface(window_.get()) == nullptr) ThrowOpenFault();
  }
  ~SdlScreen() override { watchedWindow = None; }
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  void Show() override {
    if (!closed_) SDL_ShowWindow(window_.get());
  }

  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    if (sleepFault_) std::rethrow_exception(std::exchange(sleepFault_, nullptr));
    bool closeRequested = false;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) closeRequested = true;
      if (event.type == SDL_KEYDOWN && IsCloseKey(event.key.keysym)) {
        closeRequested = true;
        continue;
      }
      // The zoom keys and Ctrl with the wheel are the window's own, not the run's. A zoom or a
      // new size counts at once: the mouse's events after it are at the new scale.
      if (event.type == SDL_KEYDOWN && ZoomOf(event.key.keysym) != Zoom::Stay) {
        const Zoom zoom = ZoomOf(event.key.keysym);
        if (!closed_) {
          ZoomTo(zoom == Zoom::Back ? startScale_ : scale_ + (zoom == Zoom::In ? 1 : -1));
          exposed = Refit() || exposed;
        }
        continue;
      }
      if (event.type == SDL_MOUSEWHEEL && (SDL_GetModState() & KMOD_CTRL) != 0) {
        const int32_t notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (!closed_ && notches != 0) {
          ZoomTo(scale_ + notches);
          exposed = Refit() || exposed;
        }
        continue;
      }
      if (event.type == SDL_KEYDOWN) HandOn(event.key.keysym, false);
      if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_BACKSPACE) {
        HandOn(event.key.keysym, true);
      }
      HandOnMouse(event);
      if (event.type != SDL_WINDOWEVENT) continue;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          exposed = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          exposed = true;
          if (!closed_) Refit();
          break;
        default:
          break;
      }
    }
    // One click on the close button arrives as a window close and then a quit: one Unload.
    if (closeRequested && !closed_) Unload(onUnload);
    if (!closed_) Repaint(picMain, exposed);
  }

  // The sleep as asked, to the tenth of a millisecond: the kernel's usual timer slack of 50 us
  // (and SDL_Delay's own rounding) would otherwise lengthen every pass. Its time goes first to
  // the work waiting for it, and to the panel the work drew: the pass is as long as without.
  void Sleep(int32_t milliseconds) override {
    if (milliseconds <= 0) return;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_nsec -= 1000000000L;
      ++until.tv_sec;
    }
    // The sleep tells nothing: a fault of its work is told by the next event pump, where the
    // window's faults are.
    try {
      DoSleepWork();
    } catch (const Fault&) {
      sleepFault_ = std::current_exception();
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }

  bool DoInSleep(SleepWork work) override {
    sleepWork_ = std::move(work);
    return true;
  }

  void ShowFault(const std::string& message, Picture& picMain) override {
    // The fault is told whatever else fails: a window that cannot be drawn still shows the box.
    try {
      DoSleepWork();
      if (!closed_) Repaint(picMain, true);
    } catch (const Fault&) {
    }
    const std::unique_ptr<BoxPlacement> placed = PlaceBoxes();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantle", message.c_str(),
                             closed_ ? nullptr : window_.get());
  }

  void OnKey(KeyHandler handler) override { keyHandler_ = std::move(handler); }

  void OnMouse(MouseHandler handler) override { mouseHandler_ = std::move(handler); }

  void OnWarning(WarningHandler handler) override {
    warningHandler_ = std::move(handler);
    if (warningHandler_ && !pendingWarning_.empty()) {
      warningHandler_(std::exchange(pendingWarning_, std::string()));
    }
  }

  void OnRescale(RescaleHandler handler) override { rescaleHandler_ = std::move(handler); }

  void SetCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_.get(), caption.c_str());
  }

  size_t Ask(const std::string& title, const std::string& question,
             const std::vector<std::string>& buttons) override {
    if (buttons.empty()) throw Fault("a question needs at least one answer");
    DoSleepWork();
    // SDL lays the buttons out in the order given; Return and Escape pick the ends.
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      Uint32 flags = 0;
      if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), buttons[i].c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING,
                                 closed_ ? nullptr : window_.get(),
                                 title.c_str(),
                                 question.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int chosen = -1;
    const std::unique_ptr<BoxPlacement> placed = PlaceBoxes();
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
      throw Fault(std::string("cannot ask: ") + SDL_GetError());
    }
    // A box closed without a button answers as Escape does.
    if (chosen < 0 || static_cast<size_t>(chosen) >= buttons.size()) return buttons.size() - 1;
    return static_cast<size_t>(chosen);
  }

  int32_t Scale() const override { return scale_; }

  WindowLayout Layout() const override { return layout_; }

  void ShowLayer(const Layer* layer) override {
    overlay_.Show(layer, kWindowInsideWidth, InsideHeight(layout_));
  }

  void ShowPanel(const Layer* panel, int32_t top, int32_t bottom) override {
    if (panel && (!layout_.Panel || panel->Width != kPanelWidth * scale_ ||
                  panel->Height != PanelHeight())) {
      throw Fault("the panel must be " + std::to_string(kPanelWidth * scale_) + " x " +
                  std::to_string(PanelHeight()) + " pixels, in a window opened with one");
    }
    if (panel != panel_) {
      top = 0;
      bottom = PanelHeight();
    }
    panel_ = panel;
    top = std::max(top, 0);
    bottom = std::min(bottom, PanelHeight());
    if (top >= bottom) return;
    panelChangedTop_ = std::min(panelChangedTop_, top);
    panelChangedBottom_ = std::max(panelChangedBottom_, bottom);
  }

  void SaveShown(const std::filesystem::path& png) override { SaveSurface(Surface(), png); }

 private:
  // Hands a key press to the key handler, unless it is a modifier key on its own.
  void HandOn(const SDL_Keysym& key, bool released) {
    if (!keyHandler_ || IsModifier(key.scancode)) return;
    KeyPress press{KeyOf(key.sym), (key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0,
                   released};
    if (const int32_t digit = DigitOf(key.sym); digit >= 0) {
      press.Pressed = Key::Digit;
      press.Digit = digit;
    }
    keyHandler_(press);
  }

  // Hands a mouse event of the window to the mouse handler.
  void HandOnMouse(const SDL_Event& event) {
    if (!mouseHandler_ || closed_) return;
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        mouseHandler_(MouseEvent{
            event.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::Kind::Press : MouseEvent::Kind::Release,
            ButtonOf(event.button.button), event.button.x - insideX_, event.button.y - insideY_});
        break;
      case SDL_MOUSEMOTION:
        mouseHandler_(MouseEvent{MouseEvent::Kind::Move, MouseEvent::Button::NoButton,
                                 event.motion.x - insideX_, event.motion.y - insideY_});
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
          mouseHandler_(MouseEvent{MouseEvent::Kind::Leave});
        }
        break;
      case SDL_MOUSEWHEEL: {
        // The wheel's event tells no place: the pointer is where it turned.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const int32_t notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) {
          mouseHandler_(MouseEvent{MouseEvent::Kind::Wheel, MouseEvent::Button::NoButton,
                                   x - insideX_, y - insideY_, notches});
        }
        break;
      }
      default:
        break;
    }
  }

  // What keeps the boxes shown over the window over it, and on the screen, while it lives.
  std::unique_ptr<BoxPlacement> PlaceBoxes() {
    if (closed_) return nullptr;
    const std::optional<SDL_SysWMinfo> x11 = X11Side(window_.get());
    if (!x11) return nullptr;
    return std::make_unique<BoxPlacement>(x11->info.x11.display, x11->info.x11.window);
  }

  // Asks for the window's size at the scale, as near as the screen allows; the scale itself
  // follows from the size the window gets (Refit). A window made larger stays on the screen.
  void ZoomTo(int32_t wanted) {
    int32_t scale = std::clamp(wanted, kSmallestScale, kLargestScale);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    const std::optional<SDL_Rect> usable = UsableScreen(display);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;
    }
    if (usable) {
      scale = LargestScaleIn(usable->w - left - right, usable->h - top - bottom, layout_, scale);
    }
    const int width = LayoutWidthAt(scale, layout_), height = LayoutHeightAt(scale, layout_);
    SDL_SetWindowSize(window_.get(), width, height);
    if (!usable) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    const int keptX = std::clamp(x, usable->x + left,
                                 std::max(usable->x + left, usable->x + usable->w - right - width));
    const int keptY = std::clamp(
        y, usable->y + top, std::max(usable->y + top, usable->y + usable->h - bottom - height));
    if (keptX != x || keptY != y) SDL_SetWindowPosition(window_.get(), keptX, keptY);
  }

  // Fits the layout to the window's size as it is now: the largest whole scale whose layout
  // fits, or 1, centred; a window smaller than the layout at scale 1 shows its top-left part.
  // Whether the scale or the place of the inside changed, and the window is to be drawn whole.
  bool Refit() {
    const SDL_Surface* surface = Surface();
    const int32_t scale = LargestScaleIn(surface->w, surface->h, layout_, kLargestScale);
    const int32_t x = std::max(0, (surface->w - LayoutWidthAt(scale, layout_)) / 2);
    const int32_t y = std::max(0, (surface->h - LayoutHeightAt(scale, layout_)) / 2);
    const bool moved = x != insideX_ || y != insideY_;
    insideX_ = x;
    insideY_ = y;
    if (scale == scale_) return moved;
    scale_ = scale;
    // The panel is drawn at the window's scale: the old one is shown no more, and the program
    // is asked for one at the new scale.
    panel_ = nullptr;
    panelChangedTop_ = 0;
    panelChangedBottom_ = PanelHeight();
    if (rescaleHandler_) rescaleHandler_(scale_);
    return true;
  }

  // Runs the Unload handler; the window closes unless the handler set the cancel flag.
  void Unload(const UnloadHandler& onUnload) {
    int16_t cancel = 0;
    onUnload(cancel);
    if (cancel != 0) return;
    SDL_HideWindow(window_.get());
    closed_ = true;
  }

  // Puts the playfield's persistent image on the screen, with the layer over it. The inside is
  // composed at scale 1 from what it shows now (its background, the playfield, the layer blended
  // over both; ComposeInside), and each of its pixels copied to its square, nearest neighbour, so
  // the layer costs what it costs at scale 1 at every scale. The whole window is drawn and sent to
  // the display when the display may have lost it: the first time, when the window was exposed,
  // and at a new scale. Otherwise only the tiles whose pixels differ from the inside last sent
  // are: the rest is on the screen already, and a record kept by pixels cannot go stale.
  void Repaint(Picture& picMain, bool exposed) {
    // SDL makes the surface anew when the window's size changed, with nothing drawn in it; it
    // may then lie where the old one lay. Its size is the window's as it is now, which another
    // program may have made smaller or larger than the layout: what lies outside is not drawn.
    SDL_Surface* surface = Surface();
    const bool whole = exposed || IsNew(surface) || sent_.Pixels.empty();
    drawnSurface_ = surface;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    // What fails to be composed or to reach the display leaves the display showing what it
    // showed: the next repaint draws the window whole.
    try {
      ComposeInside(InsideSources{picMain, overlay_, kBackground, InsideHeight(layout_)}, sent_,
                    differing_);
      std::vector<Rect> areas =
          JoinedWhereCheaper(differing_.Take(), kRequestPixels / (int64_t{scale_} * scale_));
      if (whole) areas.assign(1, Rect{0, 0, kWindowInsideWidth, InsideHeight(layout_)});
      Send(surface, areas, whole);
    } catch (const Fault&) {
      sent_ = ComposedInside{};
      differing_.Take();
      throw;
    }
  }

  // Draws the areas of the inside last composed, and the panel's rows that changed, into the
  // window's surface and sends them to the display; the whole window when whole.
  void Send(SDL_Surface* surface, const std::vector<Rect>& areas, bool whole) {
    if (whole && SDL_FillRect(surface, nullptr,
                              SDL_MapRGB(surface->format, BackRed, BackGreen, BackBlue)) != 0) {
      ThrowDrawFault();
    }
    // The display refuses an update that reaches beyond the window.
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    const SurfaceHandle view = InsideView(surface);
    std::vector<SDL_Rect> sent;
    for (const Rect& area : areas) {
      const SDL_Rect from{area.X, area.Y, area.Width, area.Height};
      DrawInside(view ? view.get() : surface, from, scale_, sent_.Pixels);
      const SDL_Rect to{insideX_ + from.x * scale_, insideY_ + from.y * scale_, from.w * scale_,
                        from.h * scale_};
      SDL_Rect shown;
      if (SDL_IntersectRect(&to, &bounds, &shown) == SDL_TRUE) sent.push_back(shown);
    }
    // The panel beside the inside is drawn at the window's scale, apart from the inside.
    const SDL_Rect panelArea = RepaintPanel(surface, whole);
    SDL_Rect panelShown;
    if (SDL_IntersectRect(&panelArea, &bounds, &panelShown) == SDL_TRUE) sent.push_back(panelShown);
    if (whole) {
      if (SDL_UpdateWindowSurface(window_.get()) != 0) ThrowDrawFault();
      return;
    }
    if (!sent.empty() && SDL_UpdateWindowSurfaceRects(window_.get(), sent.data(),
                                                      static_cast<int>(sent.size())) != 0) {
      ThrowDrawFault();
    }
  }

  // The part of the window's surface from the inside's top-left corner on, sharing its pixels,
  // when the inside is not at the window's corner; nothing when it is.
  SurfaceHandle InsideView(SDL_Surface* surface) const {
    if (insideX_ == 0 && insideY_ == 0) return nullptr;
    const int bytes = surface->format->BytesPerPixel;
    SurfaceHandle view(SDL_CreateRGBSurfaceWithFormatFrom(
        static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(insideY_) * surface->pitch +
            static_cast<ptrdiff_t>(insideX_) * bytes,
        std::max(0, surface->w - insideX_), std::max(0, surface->h - insideY_),
        surface->format->BitsPerPixel, surface->pitch, surface->format->format));
    if (!view) ThrowDrawFault();
    return view;
  }

  // The window's surface, at the window's size. Another program may give the window a size
  // whose surface cannot be had (32767 x 32767 would take 4 GiB): the window then goes back to
  // the last size it was drawn at, or its layout's before the first repaint, and says so once.
  // Only a surface that cannot be had even there is a fault.
  SDL_Surface* Surface() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    // SDL counts a surface's bytes in an int: one of more is not asked for, where SDL's own
    // count would go wrong before it could refuse.
    const bool tooLarge = int64_t{width} * height * kBytesPerPixel > INT32_MAX;
    if (!tooLarge) {
      if (SDL_Surface* surface = SDL_GetWindowSurface(window_.get())) return surface;
    }
    const std::string why = tooLarge ? "more than 2 GiB of pixels" : SDL_GetError();
    const int keptWidth = drawnWidth_ > 0 ? drawnWidth_ : LayoutWidth();
    const int keptHeight = drawnHeight_ > 0 ? drawnHeight_ : LayoutHeight();
    if (width == keptWidth && height == keptHeight) ThrowDrawFault();
    SDL_SetWindowSize(window_.get(), keptWidth, keptHeight);
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr) ThrowDrawFault();
    if (warningHandler_) {
      warningHandler_("the window cannot be drawn at " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels (" + why + "): it stays at " +
                      std::to_string(keptWidth) + " x " + std::to_string(keptHeight));
    }
    return surface;
  }

  // The window's width and height as its layout has it, at its scale; the panel's height.
  int LayoutWidth() const { return LayoutWidthAt(scale_, layout_); }
  int LayoutHeight() const { return LayoutHeightAt(scale_, layout_); }
  int32_t PanelHeight() const { return InsideHeight(layout_) * scale_; }

  // Whether the window's surface is another than the last repaint drew in, or of another size.
  bool IsNew(const SDL_Surface* surface) const {
    return surface != drawnSurface_ || surface->w != drawnWidth_ || surface->h != drawnHeight_;
  }

  // The work lent the sleep's time, and then the panel's rows it changed, sent to the display
  // apart from the playfield: that goes at the next repaint, as the pass drew it. A window
  // whose surface is new waits for that repaint, which draws it whole.
  void DoSleepWork() {
    if (closed_) return;
    if (sleepWork_) sleepWork_();
    if (panelChangedTop_ >= panelChangedBottom_) return;
    SDL_Surface* surface = Surface();
    if (IsNew(surface)) return;
    const SDL_Rect area = RepaintPanel(surface, false);
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    SDL_Rect shown;
    if (SDL_IntersectRect(&area, &bounds, &shown) == SDL_TRUE &&
        SDL_UpdateWindowSurfaceRects(window_.get(), &shown, 1) != 0) {
      ThrowDrawFault();
    }
  }

  // Draws the panel's rows that changed, or all of them for the whole window, or the window's
  // background where it goes, beside the inside; that area.
  SDL_Rect RepaintPanel(SDL_Surface* surface, bool whole) {
    if (whole) {
      panelChangedTop_ = 0;
      panelChangedBottom_ = PanelHeight();
    }
    const int32_t top = std::exchange(panelChangedTop_, PanelHeight());
    const int32_t bottom = std::exchange(panelChangedBottom_, 0);
    if (!layout_.Panel || top >= bottom) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect area{insideX_ + kWindowInsideWidth * scale_, insideY_ + top, kPanelWidth * scale_,
                  bottom - top};
    if (!panel_) {
      if (SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, BackRed, BackGreen, BackBlue)) !=
          0) {
        ThrowDrawFault();
      }
      return area;
    }
    // SDL only reads the panel's pixels through this surface. They are opaque, so they are read
    // as the window's own pixel format is laid out, and copied as they are.
    const SurfaceHandle pixels(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(panel_->Pixels.data()), panel_->Width, panel_->Height, 32,
        panel_->Width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888));
    if (!pixels || SDL_SetSurfaceBlendMode(pixels.get(), SDL_BLENDMODE_NONE) != 0) {
      ThrowDrawFault();
    }
    SDL_Rect from{0, top, area.w, area.h};
    SDL_Rect to = area;
    if (SDL_BlitSurface(pixels.get(), &from, surface, &to) != 0) ThrowDrawFault();
    return area;
  }

  [[noreturn]] static void ThrowDrawFault() {
    throw Fault(std::string("cannot draw the window: ") + SDL_GetError());
  }

  int32_t scale_;       // as the window's size allows now
  int32_t startScale_;  // the window opened at, which Ctrl+0 goes back to
  // Where the inside's top-left corner lies in the window: centred in a window larger than the
  // layout.
  int32_t insideX_ = 0;
  int32_t insideY_ = 0;
  SdlVideo video_;  // first in, last out: SDL outlives the window
  WindowHandle window_;
  SDL_Surface* drawnSurface_ = nullptr;  // the window surface the background was filled in
  int drawnWidth_ = 0;                   // and its size then
  int drawnHeight_ = 0;
  bool closed_ = false;
  KeyHandler keyHandler_;
  MouseHandler mouseHandler_;
  WarningHandler warningHandler_;
  std::string pendingWarning_;  // said once the warnings have a handler
  RescaleHandler rescaleHandler_;
  SleepWork sleepWork_;
  std::exception_ptr sleepFault_;  // what the work of the last sleep faulted with
  SdlOverlay overlay_;
  WindowLayout layout_;           // the window's room for a panel and for the pass numbers
  const Layer* panel_ = nullptr;  // the panel shown there, if any
  // The panel's rows to be drawn again, from the top one up to the bottom one (none when top
  // is not above bottom).
  int32_t panelChangedTop_ = 0;
  int32_t panelChangedBottom_ = 0;
  // The inside at scale 1 as last sent to the display (empty before the first repaint), and the
  // tiles where the one composed at a repaint differs from it.
  ComposedInside sent_;
  DirtyTiles differing_{kWindowInsideWidth, InsideHeight(layout_), kChangeTile};
};
}  // namespace

std::unique_ptr<Screen> MakeWindowScreen(const WindowOptions& options) {
  if (options.Scale < kSmallestScale || options.Scale > kLargestScale) {
    throw Fault("the window scale must be a whole number from " + std::to_string(kSmallestScale) +
                " to " + std::to_string(kLargestScale) + ", not " + std::to_string(options.Scale));
  }
  return std::make_unique<SdlScreen>(options.Scale, options.Layout());
}
