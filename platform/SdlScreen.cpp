#include <SDL.h>
#include <dlfcn.h>
// Xlib has a Screen of its own; ours is the class.
#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/Fault.h"
#include "platform/Screen.h"

namespace {

// The window's layout in pixels at scale 1: the inside of the window and the playfield in it.
constexpr int32_t InsideWidth = 326;
constexpr int32_t InsideHeight = 373;
constexpr int32_t PlayfieldLeft = 4;
constexpr int32_t PlayfieldTop = 4;
constexpr int32_t PlayfieldWidth = 320;
constexpr int32_t PlayfieldHeight = 320;
constexpr int32_t LargestScale = 8;

// The window's own background around the playfield, the classic light grey of a dialog.
constexpr uint8_t BackRed = 0xD4;
constexpr uint8_t BackGreen = 0xD0;
constexpr uint8_t BackBlue = 0xC8;

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Xlib ends the process from inside whatever call finds the connection to the X server
// broken, saying only "XIO: fatal IO error". It may be any of SDL's connections and any call,
// so no fault can travel back from there: we say what happened in our words and end the run,
// without the clean-up of a normal end that would only talk to the lost display again.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "vantle: lost the connection to the display %s\n", DisplayString(display));
  std::fflush(nullptr);
  std::_Exit(1);
}

// SDL brings Xlib for its X11 driver; we ask the library it brought for its handler of a broken
// connection, so that the program itself need not link against Xlib. Nothing happens while
// Xlib is not loaded.
void WatchXConnections() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetIoErrorHandler = decltype(&XSetIOErrorHandler);
  if (auto* set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
    set(&OnDisplayLost);
  }
  dlclose(xlib);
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
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
    // A 320 x 320 picture needs no graphics card. Drawing in software also keeps OpenGL out of
    // the process: Mesa's GLX crashes when the X server goes away while it sets itself up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Xlib comes either with SDL itself or, in some builds, only once SDL_Init loads it.
    WatchXConnections();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const std::string error = SDL_GetError();
      SDL_Quit();
      throw Fault("cannot open the window: " + error);
    }
    WatchXConnections();
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The window "Vantle" with the playfield in it, drawn by SDL's renderer.
class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(int32_t scale) : scale_(scale) {
    window_.reset(SDL_CreateWindow("Vantle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   InsideWidth * scale, InsideHeight * scale, SDL_WINDOW_HIDDEN));
    if (!window_) ThrowOpenFault();
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) ThrowOpenFault();
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, PlayfieldWidth, PlayfieldHeight));
    if (!texture_) ThrowOpenFault();
  }

  void Show() override {
    if (!closed_) SDL_ShowWindow(window_.get());
  }

  void PumpEvents(Picture& picMain, const UnloadHandler& onUnload) override {
    bool closeRequested = false;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) closeRequested = true;
      if (event.type != SDL_WINDOWEVENT) continue;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          exposed = true;
          break;
        default:
          break;
      }
    }
    // One click on the close button arrives as a window close and then a quit: one Unload.
    if (closeRequested && !closed_) Unload(onUnload);
    const bool marked = picMain.TakeRepaintMark();
    if ((marked || exposed) && !closed_) Repaint(picMain);
  }

  void Sleep(int32_t milliseconds) override {
    if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
  }

  void ShowFault(const std::string& message, Picture& picMain) override {
    if (!closed_) Repaint(picMain);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantle", message.c_str(),
                             closed_ ? nullptr : window_.get());
  }

 private:
  // Runs the Unload handler; the window closes unless the handler set the cancel flag.
  void Unload(const UnloadHandler& onUnload) {
    int16_t cancel = 0;
    onUnload(cancel);
    if (cancel != 0) return;
    SDL_HideWindow(window_.get());
    closed_ = true;
  }

  // Puts the playfield's persistent image on the screen, framed by the window's background.
  void Repaint(const Picture& picMain) {
    if (picMain.Width() != PlayfieldWidth || picMain.Height() != PlayfieldHeight) {
      throw Fault("the playfield must be 320 x 320 pixels to be shown");
    }
    SDL_Renderer* renderer = renderer_.get();
    const SDL_Rect playfield{PlayfieldLeft * scale_, PlayfieldTop * scale_, PlayfieldWidth * scale_,
                             PlayfieldHeight * scale_};
    if (SDL_UpdateTexture(texture_.get(), nullptr, picMain.Pixels().data(),
                          PlayfieldWidth * static_cast<int>(sizeof(uint32_t))) != 0 ||
        SDL_SetRenderDrawColor(renderer, BackRed, BackGreen, BackBlue, SDL_ALPHA_OPAQUE) != 0 ||
        SDL_RenderClear(renderer) != 0 ||
        SDL_RenderCopy(renderer, texture_.get(), nullptr, &playfield) != 0) {
      throw Fault(std::string("cannot draw the window: ") + SDL_GetError());
    }
    SDL_RenderPresent(renderer);
  }

  int32_t scale_;
  SdlVideo video_;  // first in, last out: SDL outlives the window and its renderer
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle texture_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Screen> MakeWindowScreen(const WindowOptions& options) {
  if (options.Scale < 1 || options.Scale > LargestScale) {
    throw Fault("the window scale must be a whole number from 1 to " +
                std::to_string(LargestScale) + ", not " + std::to_string(options.Scale));
  }
  return std::make_unique<SdlScreen>(options.Scale);
}
