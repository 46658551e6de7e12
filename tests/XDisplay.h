#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Helpers for the window tests: programs started in the background, a private X server, and a
// connection to it that finds the program's window, reads its pixels and asks it to close.
// Every helper throws std::runtime_error when it cannot do its job, which fails the test.

// A program started with fork and exec. Standard input is /dev/null; standard output and error
// go to the files given, or to /dev/null. A program still running at the end is killed.
class ChildProcess {
 public:
  // Starts arguments[0] (a path) with the given environment, "NAME=value" entries; with no
  // environment given, the program gets the test's own.
  ChildProcess(const std::vector<std::string>& arguments,
               const std::optional<std::vector<std::string>>& environment,
               const std::filesystem::path& out = {}, const std::filesystem::path& err = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Id() const { return id_; }

  // True until the program has ended.
  bool Running();

  // Waits until the program ends, at most for the time given: the exit status, 128 + the
  // signal's number when a signal ended it, or nothing when it is still running.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);

  // Sends the signal and waits until the program has ended.
  void Kill(int signal);

  // Asks the program to end (SIGTERM) and kills it when it does not within a few seconds.
  void Stop();

 private:
  pid_t id_ = -1;
  std::optional<int> status_;
};

// Xvfb with one true-colour screen, 1024 x 768 unless told ("WIDTHxHEIGHTx24"), on a display
// number it picks itself, stopped when the object goes.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The display name, ":N".
  const std::string& Name() const { return name_; }

  // Ends the server at once, as a crash would.
  void Kill();

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string name_;
};

// xdotool started with the given arguments on the server's display.
std::unique_ptr<ChildProcess> StartXdotool(const XServer& server,
                                           const std::vector<std::string>& arguments);

// A window's identifier on the X server.
using XWindowId = unsigned long;

// Where a window's inside lies on the screen.
struct WindowArea {
  int32_t X = 0;  // of its top-left pixel, on the root window
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Viewable = false;  // mapped, with every ancestor mapped
};

// A rectangle of the screen, 0x00RRGGBB, row by row.
struct Snapshot {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;

  uint32_t At(int32_t x, int32_t y) const {
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
};

struct _XDisplay;

// A connection to an X server. X errors about windows that vanish meanwhile are ignored, and a
// server that goes away makes later calls throw instead of ending the test program.
class XDisplay {
 public:
  // Connects to the display, trying again until the server takes connections.
  explicit XDisplay(const std::string& name);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // A window anywhere below the root whose name (_NET_WM_NAME or WM_NAME) is title and whose
  // _NET_WM_PID is the owner's process id; an owner of 0 stands for any (the message boxes a
  // program opens need not name it).
  std::optional<XWindowId> FindWindow(const std::string& title, pid_t owner);

  // Where the window's inside is now; nothing when the window is gone.
  std::optional<WindowArea> AreaOf(XWindowId window);

  // The size the window asks the window manager to keep, as its smallest and largest size:
  // nothing unless both are given and equal.
  std::optional<std::pair<int32_t, int32_t>> FixedSizeOf(XWindowId window);

  // True when the window's size hints give its position, as the user's (USPosition) or the
  // program's (PPosition) choice, instead of leaving it to the window manager.
  bool AsksForPosition(XWindowId window);

  // The pixels on the screen inside the area, read from the root window.
  Snapshot Grab(const WindowArea& area);

  // Sends the close request a window manager sends when the user clicks the close button:
  // WM_PROTOCOLS with WM_DELETE_WINDOW.
  void RequestClose(XWindowId window);

 private:
  void ThrowIfLost() const;

  _XDisplay* display_ = nullptr;
  bool lost_ = false;  // set by Xlib when the connection breaks
};
