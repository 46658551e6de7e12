/*
 * Starts programs in the background, a private X server among them, and looks at the windows on
 * that server through Xlib. An XServer owns its Xvfb as a ChildProcess and learns the display name
 * from a pipe; an XDisplay connects to that name, and StartXdotool passes it on in the
 * environment. ChildProcess stores the exit status when it reaps the child, since a process can be
 * waited for once. XDisplay shares the flag lost_ with an Xlib handler and turns a broken
 * connection into an exception.
 */
#include "tests/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Spent twice at most: once waiting for Xvfb to report its number, and once more connecting to it.
constexpr std::chrono::seconds ServerStartLimit{20};
constexpr std::chrono::seconds StopLimit{5};

// Opens a file for the child's standard stream; only async-signal-safe calls after fork.
void Redirect(int stream, const char* path, int flags) {
  // A failure ends the child with _exit, which flushes none of the stdio buffers copied from the
  // parent. Status 126 tells it from a failed exec, 127.
  const int fd = open(path, flags, 0644);
  if (fd < 0) _exit(126);
  dup2(fd, stream);
  close(fd);
}

// The pointers lead into the strings, so the vector given must outlive the result and stay
// unchanged. The null at the end is how exec finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Windows come and go while the tests look at them: an error about one only makes the call
// that caused it fail.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}
int QuietIoError(Display*) {
  return 0;
}
void MarkLost(Display*, void* lost) {
  *static_cast<bool*>(lost) = true;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::optional<std::vector<std::string>>& environment,
                           const std::filesystem::path& out, const std::filesystem::path& err) {
  // Everything the child needs is made before fork.
  std::vector<std::string> argumentCopy = arguments;
  std::vector<std::string> environmentCopy = environment.value_or(std::vector<std::string>{});
  const std::vector<char*> argv = CStrings(argumentCopy);
  const std::vector<char*> envp = CStrings(environmentCopy);
  const std::string outPath = out.empty() ? "/dev/null" : out.string();
  const std::string errPath = err.empty() ? "/dev/null" : err.string();

  id_ = fork();
  if (id_ < 0) throw std::runtime_error("cannot start " + arguments.at(0) + ": fork failed");
  if (id_ == 0) {
    Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
    Redirect(STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    Redirect(STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (environment) {
      // The program is looked up on the test's own PATH, not on the one in envp, which takes
      // effect with the new program.
      execvpe(argv[0], argv.data(), envp.data());
    } else {
      execvp(argv[0], argv.data());
    }
    // Reached when exec failed. The parent sees a program that ended with status 127, not an
    // exception from the constructor.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (Running()) Kill(SIGKILL);
}

bool ChildProcess::Running() {
  // Once the child is reaped its id may go to another process, so a stored status keeps waitpid
  // and kill from using id_ again.
  if (status_) return false;
  int status = 0;
  const pid_t ended = waitpid(id_, &status, WNOHANG);
  if (ended == 0) return true;
  if (ended != id_) {
    status_ = -1;  // not our child any more: nothing left to wait for
    return false;
  }
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (Running() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

void ChildProcess::Stop() {
  if (!Running()) return;
  kill(id_, SIGTERM);
  // This tests whether there is a status, not its value: a program that ended with 0 needs no
  // SIGKILL.
  if (!WaitForExit(StopLimit)) Kill(SIGKILL);
}

void ChildProcess::Kill(int signal) {
  if (!Running()) return;
  kill(id_, signal);
  int status = 0;
  waitpid(id_, &status, 0);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

XServer::XServer(const std::string& screen) {
  // Xvfb picks a free display number and writes it to this pipe once it takes connections.
  // -noreset: the server stays up as it is when its last client leaves, so that a window opened
  // just after another closed does not find it in the middle of starting again.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                               screen, "-nolisten", "tcp", "-noreset"},
      std::nullopt);
  // With the parent's copy of the write end closed, Xvfb's is the one that counts: if Xvfb ends
  // early, read returns 0 and the loop stops before the deadline.
  close(pipeEnds[1]);

  std::string number;
  const Clock::time_point deadline = Clock::now() + ServerStartLimit;
  pollfd ready{pipeEnds[0], POLLIN, 0};
  // The number may come in pieces, so reading goes on until its newline. Poll waits at most 100
  // ms, so that the deadline is looked at even when nothing arrives.
  while (number.find('\n') == std::string::npos && Clock::now() < deadline &&
         poll(&ready, 1, 100) >= 0) {
    char buffer[16];
    if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
    const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    number.append(buffer, static_cast<size_t>(count));
  }
  close(pipeEnds[0]);
  // Throwing here skips ~XServer, but process_ is already built and its destructor kills the
  // server.
  if (number.find('\n') == std::string::npos) {
    throw std::runtime_error("Xvfb did not start: is it installed (package xvfb) and on PATH?");
  }
  name_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  // A gentle stop lets the server remove its lock file and socket.
  process_->Stop();
}

void XServer::Kill() {
  // The lock file and socket stay behind; the next server on that number finds them stale.
  // Removing them here could remove those of a server that has just taken the number.
  process_->Kill(SIGKILL);
}

XDisplay::XDisplay(const std::string& name) {
  // Both handlers hold for the whole process, not for this connection alone; set first, they also
  // cover XOpenDisplay.
  XSetErrorHandler(&IgnoreXError);
  XSetIOErrorHandler(&QuietIoError);
  const Clock::time_point deadline = Clock::now() + ServerStartLimit;
  while ((display_ = XOpenDisplay(name.c_str())) == nullptr && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (display_ == nullptr) throw std::runtime_error("cannot connect to the X server " + name);
  // This handler belongs to the connection and keeps the address of lost_, so the object must stay
  // where it is.
  XSetIOErrorExitHandler(display_, &MarkLost, &lost_);
}

XDisplay::~XDisplay() {
  XCloseDisplay(display_);
}

void XDisplay::ThrowIfLost() const {
  if (lost_) throw std::runtime_error("the connection to the X server broke");
}

namespace {

std::string NameOf(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length is in 32-bit units: 1024 allows names of up to 4096 bytes.
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == utf8 && format == 8) name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (!name.empty()) return name;
  char* fetched = nullptr;
  if (XFetchName(display, window, &fetched) != 0 && fetched != nullptr) {
    name = fetched;
    XFree(fetched);
  }
  return name;
}

std::optional<long> ProcessOf(Display* display, Window window) {
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<long> process;
  if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands out 32-bit properties as longs.
    if (type == XA_CARDINAL && format == 32 && count == 1) process = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return process;
}

// Searches depth first: the window itself, then its children in stacking order from the bottom,
// until the first match. A zero owner leaves the process id unread.
std::optional<Window> FindBelow(Display* display, Window window, const std::string& title,
                                pid_t owner) {
  if (NameOf(display, window) == title && (owner == 0 || ProcessOf(display, window) == owner)) {
    return window;
  }
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = FindBelow(display, children[i], title, owner);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

std::optional<XWindowId> XDisplay::FindWindow(const std::string& title, pid_t owner) {
  ThrowIfLost();
  const std::optional<Window> found =
      FindBelow(display_, DefaultRootWindow(display_), title, owner);
  // On a broken connection the queries fail like those for a missing window. This second check
  // keeps that from being reported as not found.
  ThrowIfLost();
  return found;
}

std::optional<WindowArea> XDisplay::AreaOf(XWindowId window) {
  ThrowIfLost();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = None;
  // The attributes give x and y relative to the parent, which may be a window manager's frame. A
  // window at 4,24 in a frame at 100,80 gives 104,104 here.
  if (!XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  ThrowIfLost();
  return WindowArea{x, y, attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::optional<std::pair<int32_t, int32_t>> XDisplay::FixedSizeOf(XWindowId window) {
  ThrowIfLost();
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return std::nullopt;
  // Without this check, sizes left at zero would compare equal and pass for a fixed size of 0 x 0.
  if ((hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0) return std::nullopt;
  if (hints.min_width != hints.max_width || hints.min_height != hints.max_height) {
    return std::nullopt;
  }
  return std::pair<int32_t, int32_t>{hints.min_width, hints.min_height};
}

bool XDisplay::AsksForPosition(XWindowId window) {
  ThrowIfLost();
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return false;
  return (hints.flags & (USPosition | PPosition)) != 0;
}

Snapshot XDisplay::Grab(const WindowArea& area) {
  ThrowIfLost();
  const Window root = DefaultRootWindow(display_);
  // The deleter frees the image on the throws below too, and is not called for a null image, which
  // XGetImage returns when the area leaves the screen.
  std::unique_ptr<XImage, int (*)(XImage*)> image(
      XGetImage(display_, root, area.X, area.Y, static_cast<unsigned>(area.Width),
                static_cast<unsigned>(area.Height), AllPlanes, ZPixmap),
      [](XImage* doomed) { return XDestroyImage(doomed); });
  ThrowIfLost();
  if (!image) throw std::runtime_error("cannot read the screen's pixels (is the area on screen?)");
  // With these masks a pixel is already 0x00RRGGBB and needs no shifting; the AND below clears
  // whatever a fourth byte holds.
  if (image->red_mask != 0xFF0000 || image->green_mask != 0x00FF00 ||
      image->blue_mask != 0x0000FF) {
    throw std::runtime_error("the screen is not 24-bit RGB");
  }
  Snapshot snapshot{area.Width, area.Height, {}};
  snapshot.Pixels.reserve(static_cast<size_t>(area.Width) * static_cast<size_t>(area.Height));
  for (int32_t y = 0; y < area.Height; ++y) {
    for (int32_t x = 0; x < area.Width; ++x) {
      // Rows go in order, as Snapshot::At expects: with a width of 10, the pixel at 3,2 is entry
      // 23.
      snapshot.Pixels.push_back(static_cast<uint32_t>(XGetPixel(image.get(), x, y) & 0xFFFFFF));
    }
  }
  return snapshot;
}

void XDisplay::RequestClose(XWindowId window) {
  ThrowIfLost();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // XSendEvent only queues the request. XSync sends it and waits for the server, so a break shows
  // in the check after it.
  XSync(display_, False);
  ThrowIfLost();
}

// The environment replaces the test's own, so xdotool gets PATH and DISPLAY alone. It may still be
// running when this returns, and dropping the pointer kills it.
std::unique_ptr<ChildProcess> StartXdotool(const XServer& server,
                                           const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const char* path = std::getenv("PATH");
  return std::make_unique<ChildProcess>(
      command, std::vector<std::string>{"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                                        "DISPLAY=" + server.Name()});
}
