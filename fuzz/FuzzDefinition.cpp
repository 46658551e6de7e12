// Feeds any bytes to a new enemy's LoadEnemy as plonket.xml. Loading either completes or is a
// Fault; a completed load leaves the enemy on its start cell with its start step, the
// animation at its start, and entry 0 of the script unused. A document that parses has every
// start tag the program's own pass finds read by the parser. Beside the definition lie two
// files that an external entity or DTD could name; neither may ever be opened.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "fuzz/FuzzFiles.h"
#include "platform/XmlDocument.h"
#include "platform/XmlStartTags.h"

namespace {

// Notices every opening of outside.txt and outside.dtd. The files are watched rather than
// their content looked for in the enemy, which the fuzzer could learn and simply write.
class OutsideFiles {
 public:
  OutsideFiles() : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    Expect(watch_ >= 0, "inotify is available");
    Plant("outside.txt", "outside");
    Plant("outside.dtd", "<!ENTITY m \"outside\">");
  }
  ~OutsideFiles() { close(watch_); }
  OutsideFiles(const OutsideFiles&) = delete;
  OutsideFiles& operator=(const OutsideFiles&) = delete;

  // True when either file has been opened since the last call.
  bool Opened() const {
    char events[4096];
    bool opened = false;
    while (read(watch_, events, sizeof events) > 0) opened = true;
    return opened;
  }

 private:
  void Plant(const char* name, const std::string& text) {
    const std::filesystem::path path = FuzzDirectory() / name;
    WriteFuzzFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Expect(inotify_add_watch(watch_, path.c_str(), IN_OPEN) >= 0, "the outside files are watched");
  }

  int watch_;
};

// The elements of the tree under node, itself included.
size_t ElementsUnder(const XmlNode& node) {
  size_t count = 1;
  for (const XmlNode& child : node.ChildNodes()) {
    if (child.IsElement()) count += ElementsUnder(child);
  }
  return count;
}

// Every start tag the program's own pass finds in a document that parses is an element the
// parser read: an entity's text may add elements, but nothing may leave a tag unread (as the
// parser leaves what follows a NUL after the root, or a byte beyond a declared US-ASCII).
void ExpectEveryTagRead(const std::string& bytes) {
  XmlDocument document;
  try {
    document.LoadBytes(bytes, "plonket.xml");
  } catch (const Fault&) {
    return;
  }
  Expect(FindStartTags(bytes).size() <= ElementsUnder(document.FirstChild()),
         "every start tag of a document that parses is read by the parser");
}

bool Same(const Coord& a, const Coord& b) {
  return a.X == b.X && a.Y == b.Y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = FuzzDirectory() / "plonket.xml";
  static const OutsideFiles outside;
  WriteFuzzFile(path, data, size);
  clsEnemy enemy;
  bool loaded = true;
  try {
    enemy.LoadEnemy(path.string());
  } catch (const Fault&) {
    loaded = false;
  }
  Expect(!outside.Opened(), "nothing outside the definition file is read");
  ExpectEveryTagRead(std::string(reinterpret_cast<const char*>(data), size));
  if (!loaded) return 0;
  Expect(Same(enemy.Cell, enemy.StartCell), "a loaded enemy stands on its start cell");
  Expect(Same(enemy.Direction, enemy.StartDirection), "a loaded enemy takes its start step");
  Expect(enemy.CurrentFrame == 0 && enemy.FrameTick == 0, "a loaded enemy's animation is reset");
  Expect(enemy.Script.empty() || (enemy.Script[0].Name.empty() && !enemy.Script[0].Params),
         "script entry 0 is never filled");
  return 0;
}
