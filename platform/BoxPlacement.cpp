#include "platform/BoxPlacement.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

// The connection of the watcher alive now, if any: the display's refusals on it are no fault.
std::atomic<const Display*> watching{nullptr};

// The Xlib calls the watcher makes, from the library SDL loaded: the program itself does not
// link against Xlib.
struct Xlib {
  decltype(&XOpenDisplay) OpenDisplay = nullptr;
  decltype(&XCloseDisplay) CloseDisplay = nullptr;
  decltype(&XDisplayString) NameOf = nullptr;
  decltype(&XConnectionNumber) Connection = nullptr;
  decltype(&XQueryTree) QueryTree = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XSelectInput) SelectInput = nullptr;
  decltype(&XSync) Sync = nullptr;
  decltype(&XPending) Pending = nullptr;
  decltype(&XNextEvent) NextEvent = nullptr;
  decltype(&XGetTransientForHint) GetTransientForHint = nullptr;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&XMoveWindow) MoveWindow = nullptr;
  decltype(&XMapWindow) MapWindow = nullptr;
  decltype(&XConfigureWindow) ConfigureWindow = nullptr;
  decltype(&XFlush) Flush = nullptr;

  // All of them, or nothing when Xlib is not loaded.
  static bool Find(Xlib& x) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    bool all = true;
    const auto find = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      all = all && function != nullptr;
    };
    find(x.OpenDisplay, "XOpenDisplay");
    find(x.CloseDisplay, "XCloseDisplay");
    find(x.NameOf, "XDisplayString");
    find(x.Connection, "XConnectionNumber");
    find(x.QueryTree, "XQueryTree");
    find(x.Free, "XFree");
    find(x.SelectInput, "XSelectInput");
    find(x.Sync, "XSync");
    find(x.Pending, "XPending");
    find(x.NextEvent, "XNextEvent");
    find(x.GetTransientForHint, "XGetTransientForHint");
    find(x.GetWindowAttributes, "XGetWindowAttributes");
    find(x.MoveWindow, "XMoveWindow");
    find(x.MapWindow, "XMapWindow");
    find(x.ConfigureWindow, "XConfigureWindow");
    find(x.Flush, "XFlush");
    // SDL keeps the library loaded as long as the window lives, and so the watcher.
    dlclose(library);
    return all;
  }
};

// Where a box of width x height goes along one side of the screen: at the place given, but
// wholly on the screen where it fits, and from its start where it does not.
int OnScreen(int place, int box, int screen) {
  return std::max(0, std::min(place, screen - box));
}

}  // namespace

struct BoxPlacement::Watcher {
  Xlib X;
  Display* Own = nullptr;
  Window Owner = None;
  int Stop[2] = {-1, -1};
  int Ready[2] = {-1, -1};
  std::thread Thread;

  ~Watcher() {
    if (Thread.joinable()) {
      const char stop = 1;
      while (write(Stop[1], &stop, 1) < 0 && errno == EINTR) {
      }
      Thread.join();
    }
    for (const int end : {Stop[0], Stop[1], Ready[0], Ready[1]}) {
      if (end >= 0) close(end);
    }
    if (Own != nullptr) {
      watching = nullptr;
      X.CloseDisplay(Own);
    }
  }

  // Does what a window manager does with the requests to map or move a window on the root,
  // until told to stop: each goes ahead as asked, but for the owner's boxes, which are mapped
  // only once they stand where they belong.
  void Watch() {
    bool told = false;
    for (;;) {
      while (X.Pending(Own) > 0) {
        XEvent event;
        X.NextEvent(Own, &event);
        if (event.type == MapRequest) {
          const Window window = event.xmaprequest.window;
          if (IsBox(window)) Place(window);
          X.MapWindow(Own, window);
        } else if (event.type == ConfigureRequest) {
          Configure(event.xconfigurerequest);
        }
        X.Flush(Own);
      }
      // Only a wait for the display is left before the box: ready for SDL to fork the process
      // that shows it, which it may do only while this thread holds no lock of the process.
      if (!std::exchange(told, true)) {
        const char ready = 1;
        while (write(Ready[1], &ready, 1) < 0 && errno == EINTR) {
        }
      }
      pollfd ready[2] = {{X.Connection(Own), POLLIN, 0}, {Stop[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
      if (ready[1].revents != 0) return;
    }
  }

  // Whether the window is a box of the owner's.
  bool IsBox(Window window) {
    Window owner = None;
    return X.GetTransientForHint(Own, window, &owner) != 0 && owner == Owner;
  }

  // A change of a window's place, size or stacking goes ahead as asked; a box of the owner's
  // keeps its place, and is placed again should its size change.
  void Configure(const XConfigureRequestEvent& request) {
    XWindowChanges changes{
        request.x,     request.y,     request.width, request.height, request.border_width,
        request.above, request.detail};
    const bool box = IsBox(request.window);
    unsigned int asked = static_cast<unsigned int>(request.value_mask);
    if (box) asked &= ~static_cast<unsigned int>(CWX | CWY);
    X.ConfigureWindow(Own, request.window, asked, &changes);
    if (box && (asked & (CWWidth | CWHeight | CWBorderWidth)) != 0) Place(request.window);
  }

  // Moves the box to the middle of the owner, a third of the way down as SDL means to place it.
  void Place(Window box) {
    XWindowAttributes boxArea, ownerArea;
    if (X.GetWindowAttributes(Own, box, &boxArea) == 0 ||
        X.GetWindowAttributes(Own, Owner, &ownerArea) == 0) {
      return;
    }
    const int width = boxArea.width + 2 * boxArea.border_width;
    const int height = boxArea.height + 2 * boxArea.border_width;
    // Without a window manager the owner's parent is the root: its place is on the screen.
    const int x = OnScreen(ownerArea.x + (ownerArea.width - width) / 2, width,
                           WidthOfScreen(ownerArea.screen));
    const int y = OnScreen(ownerArea.y + (ownerArea.height - height) / 3, height,
                           HeightOfScreen(ownerArea.screen));
    if (x != boxArea.x || y != boxArea.y) X.MoveWindow(Own, box, x, y);
  }
};

BoxPlacement::BoxPlacement(_XDisplay* display, unsigned long window) {
  auto watcher = std::make_unique<Watcher>();
  Xlib& x = watcher->X;
  if (!Xlib::Find(x)) return;
  // A window manager that framed the window places its boxes itself.
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (x.QueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  if (children != nullptr) x.Free(children);
  if (parent != root) return;
  watcher->Own = x.OpenDisplay(x.NameOf(display));
  if (watcher->Own == nullptr) return;
  watching = watcher->Own;
  watcher->Owner = window;
  // Every window to be mapped on the root from here on waits for the watcher: the box's too,
  // however soon. A window manager that has come since takes these requests itself, and the
  // display refuses them here.
  x.SelectInput(watcher->Own, root, SubstructureRedirectMask);
  x.Sync(watcher->Own, False);
  if (pipe(watcher->Stop) != 0 || pipe(watcher->Ready) != 0) return;
  watcher->Thread = std::thread([w = watcher.get()] { w->Watch(); });
  char ready = 0;
  while (read(watcher->Ready[0], &ready, 1) < 0 && errno == EINTR) {
  }
  watcher_ = std::move(watcher);
}

BoxPlacement::~BoxPlacement() = default;

bool BoxPlacement::Ours(const _XDisplay* display) {
  return display != nullptr && display == watching.load();
}
