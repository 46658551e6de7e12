#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestFiles.h"

// The catalogue of bad inputs: every way a level can be wrong, each run through the real
// program on real files, with the one line it must print and its exit status.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What stands in the level directory where map.txt or plonket.xml should be.
struct LevelFile {
  enum class Kind { Text, Missing, Directory, Unreadable, SymlinkLoop, Fifo, Device, Capitals };
  Kind Is = Kind::Text;
  std::string Bytes;  // the content of a Text, Unreadable or Capitals file
};

LevelFile Text(std::string bytes) {
  return {LevelFile::Kind::Text, std::move(bytes)};
}
LevelFile Unreadable(std::string bytes) {
  return {LevelFile::Kind::Unreadable, std::move(bytes)};
}
const LevelFile kMissing{LevelFile::Kind::Missing, ""};
// Missing, but there under its name in capitals (MAP.TXT for map.txt).
LevelFile InCapitals(std::string bytes) {
  return {LevelFile::Kind::Capitals, std::move(bytes)};
}
const LevelFile kDirectory{LevelFile::Kind::Directory, ""};
const LevelFile kSymlinkLoop{LevelFile::Kind::SymlinkLoop, ""};
const LevelFile kFifo{LevelFile::Kind::Fifo, ""};      // a named pipe that nobody writes to
const LevelFile kDevice{LevelFile::Kind::Device, ""};  // a link to /dev/zero, endless zeros

// Text that must never reach the output: it lives only in files beside the level, which
// every case has and some definitions point at.
const std::string kSecret = "plonket-secret-4e71c9";

struct Case {
  const char* Name;
  LevelFile Map;
  LevelFile Definition;
  std::string Arguments;  // after --dir DIR
  int ExitStatus;
  // The message after "vantle: ", with {dir} for the level directory. When Phrase is set,
  // Message is only the start and Phrase must follow somewhere after it: the XML parser's own
  // wording, or ours around a path that a long directory name may shorten.
  std::string Message;
  std::string Phrase = "";
  bool Bounded = false;  // run under a cap on memory and time
};

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const std::string kEmptyRow = "0,0,0,0,0,0,0,0,0,0\n";
const std::string kFullRow = "1,1,1,1,1,1,1,1,1,1\n";

// Row 3 is a floor.
const std::string kFloor = kEmptyRow + kEmptyRow + kFullRow;

// A definition file: the children of the root element, one per line from line 2.
std::string Plonket(const std::string& children) {
  return "<plonket>\n" + children + "</plonket>\n";
}

// An enemy starting at column x, row y, setting off as direction says, with the given children
// of its nextBlock section.
std::string Enemy(int x, int y, const std::string& direction, const std::string& nextBlock,
                  const std::string& animation = R"(frames="3" delay="5")") {
  return Plonket("  <properties Gravity=\"True\" XValue=\"" + std::to_string(x) + "\" YValue=\"" +
                 std::to_string(y) + "\" Direction=\"" + direction + "\"/>\n  <animation " +
                 animation + "/>\n  <nextBlock>\n" + nextBlock + "  </nextBlock>\n");
}

// The usual script: turn around in front of a block.
const std::string kTurnAtBlocks =
    R"(    <if Item="nextBlock" Operand="NotEqual" Value="0">
      <setDirection XValue="Reverse" YValue="0"/>
    </if>
)";

const std::string kWalker = Enemy(3, 2, "Left", kTurnAtBlocks);

// An "if" whose check always holds around a floor (no cell holds 7), around the given commands.
std::string AlwaysIf(const std::string& commands) {
  return "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"7\">\n" + commands +
         "    </if>\n";
}

// Nested ten times ten entities: a thousand million "lol"s if a parser expanded them all.
std::string LaughingEntities() {
  std::string entities = "  <!ENTITY lol0 \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    entities += "  <!ENTITY lol" + std::to_string(level) + " \"" +
                Repeat("&lol" + std::to_string(level - 1) + ";", 10) + "\">\n";
  }
  return entities;
}

const std::string kBillionLaughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plonket [\n" +
                                   LaughingEntities() +
                                   "]>\n<plonket>\n"
                                   "  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" "
                                   "Direction=\"&lol9;\"/>\n</plonket>\n";

// One entity of 100,000 characters used 20,000 times: two thousand million characters.
const std::string kQuadraticBlowUp =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE plonket [\n  <!ENTITY big \"" + std::string(100000, 'x') +
    "\">\n]>\n<plonket>\n  <nextBlock>" + Repeat("&big;", 20000) + "</nextBlock>\n</plonket>\n";

// A "frames" value that would be quoted back in the fault, were the entity ever replaced.
const std::string kSecretFrames = R"(frames="&secret;" delay="5")";

// The faults found while reading the two files, before any pass.
const std::vector<Case> kStartUpCases = {
    // map.txt
    {"map missing", kMissing, Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot open: No such file or directory"},
    {"map is a directory", kDirectory, Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot read: it is a directory, not a file"},
    {"map unreadable", Unreadable(kFloor), Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot open: Permission denied"},
    {"map a symbolic link to itself", kSymlinkLoop, Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot open: Too many levels of symbolic links"},
    // A pipe nobody writes to would hold the program for ever: each case is bounded in time.
    {"map a named pipe", kFifo, Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot read: it is a named pipe (FIFO), not a regular file", "", true},
    {"map a named pipe, in a run", kFifo, Text(kWalker), "--headless --passes 1", 1,
     "{dir}/map.txt: cannot read: it is a named pipe (FIFO), not a regular file", "", true},
    {"map a device", kDevice, Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot read: it is a character device, not a regular file", "", true},
    {"map empty: no fault, every cell empty", Text(""), Text(kWalker), "--check", 0, ""},
    {"map binary garbage", Text(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), Text(kWalker),
     "--check", 1, R"({dir}/map.txt:1:1: "\x89PNG" is not a whole number)"},
    {"map not a whole number", Text("1, 2, 3\n4, 5x, 6\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:2:4: "5x" is not a whole number)"},
    {"map a fraction", Text("1 2.5\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:3: "2.5" is not a whole number)"},
    {"map above 16 bits", Text("0,0\n0,40000\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:2:3: "40000" is outside -32768..32767)"},
    {"map below 16 bits", Text("-40000\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:1: "-40000" is outside -32768..32767)"},
    {"map beyond 64 bits", Text("99999999999999999999999\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:1: "99999999999999999999999" is outside -32768..32767)"},
    {"map with 101 numbers", Text(Repeat(kFullRow, 10) + "7\n"), Text(kWalker), "--check", 1,
     "{dir}/map.txt:11:1: more than 100 numbers: a 101st begins here"},
    {"map with an empty field", Text("1,,2\n"), Text(kWalker), "--check", 1,
     "{dir}/map.txt:1:3: a comma where a number should be"},
    // Letters that look like digits, and a name in other letter case, say what was meant.
    {"map with O for 0", Text("0,O\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:3: "O" is not a whole number; did you mean 0?)"},
    {"map with l and o for 1 and 0", Text("0 lo\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:3: "lo" is not a whole number; did you mean 10?)"},
    {"map with a letter that looks like no digit", Text("0,Ox\n"), Text(kWalker), "--check", 1,
     R"({dir}/map.txt:1:3: "Ox" is not a whole number)"},
    {"map there in capitals", InCapitals(kFloor), Text(kWalker), "--check", 1,
     "{dir}/map.txt: cannot open: No such file or directory; there is \"MAP.TXT\", whose name "
     "differs only in letter case: rename it \"map.txt\""},
    {"definition there in capitals", Text(kFloor), InCapitals(kWalker), "--check", 1,
     "{dir}/plonket.xml: cannot open: No such file or directory; there is \"PLONKET.XML\", "
     "whose name differs only in letter case: rename it \"plonket.xml\""},

    // plonket.xml: the file itself
    {"definition missing", Text(kFloor), kMissing, "--check", 1,
     "{dir}/plonket.xml: cannot open: No such file or directory"},
    {"definition is a directory", Text(kFloor), kDirectory, "--check", 1,
     "{dir}/plonket.xml: cannot read: it is a directory, not a file"},
    {"definition unreadable", Text(kFloor), Unreadable(kWalker), "--check", 1,
     "{dir}/plonket.xml: cannot open: Permission denied"},
    {"definition a symbolic link to itself", Text(kFloor), kSymlinkLoop, "--check", 1,
     "{dir}/plonket.xml: cannot open: Too many levels of symbolic links"},
    {"definition a named pipe", Text(kFloor), kFifo, "--check", 1,
     "{dir}/plonket.xml: cannot read: it is a named pipe (FIFO), not a regular file", "", true},
    {"definition a named pipe, in a run", Text(kFloor), kFifo, "--headless --passes 1", 1,
     "{dir}/plonket.xml: cannot read: it is a named pipe (FIFO), not a regular file", "", true},
    {"definition a device", Text(kFloor), kDevice, "--dump", 1,
     "{dir}/plonket.xml: cannot read: it is a character device, not a regular file", "", true},
    {"definition empty", Text(kFloor), Text(""), "--check", 1,
     "{dir}/plonket.xml:1:1: ", "Document is empty"},

    // plonket.xml: not well-formed XML
    {"definition binary garbage", Text(kFloor),
     Text(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "--check", 1,
     "{dir}/plonket.xml:3:1: ", "the file holds a NUL character"},
    {"definition with a mismatched tag", Text(kFloor),
     Text("<plonket>\n  <nextBlock>\n  </nextblock>\n</plonket>\n"), "--check", 1,
     "{dir}/plonket.xml:3:15: ", "Opening and ending tag mismatch: nextBlock line 2 and nextblock"},
    {"definition with two root elements", Text(kFloor), Text("<plonket/>\n<plonket/>\n"), "--check",
     1, "{dir}/plonket.xml:2:1: ", "Extra content at the end of the document"},
    {"definition with a control character", Text(kFloor),
     Text("<plonket>\n  <nextBlock>\x01</nextBlock>\n</plonket>\n"), "--check", 1,
     "{dir}/plonket.xml:2:14: ", "PCDATA invalid Char value 1"},
    {"definition cut off after a line", Text(kFloor),
     Text("<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\" "
          "Direction=\"Left\"/>\n"),
     "--check", 1, "{dir}/plonket.xml:3:1: ", "Premature end of data in tag plonket line 1"},
    {"definition cut off inside a tag", Text(kFloor),
     Text("<plonket>\n  <properties Gravity=\"True\" XValue=\"3\""), "--check", 1,
     "{dir}/plonket.xml:2:40: ", "attributes construct error"},
    {"definition labelled UTF-16 but written in UTF-8", Text(kFloor),
     Text("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kWalker), "--check", 1,
     "{dir}/plonket.xml:1:31: ",
     "the declaration says the file is in UTF-16, but its first bytes show an encoding of one "
     "byte a character, such as UTF-8: name the encoding it is saved in, or none; the XML parser "
     "stopped at column 38: Document labelled UTF-16 but has UTF-8 content"},
    {"definition with bytes that are not UTF-8", Text(kFloor),
     Text(Enemy(3, 2, "Le\xC3\x28t", kTurnAtBlocks)), "--check", 1,
     "{dir}/plonket.xml:2:65: ", "the byte 0xC3 is not UTF-8"},
    {"definition in an unknown encoding", Text(kFloor),
     Text("<?xml version=\"1.0\" encoding=\"KLINGON\"?>\n" + kWalker), "--check", 1,
     "{dir}/plonket.xml:1:39: ", "Unsupported encoding KLINGON"},
    {"definition with a billion laughs", Text(kFloor), Text(kBillionLaughs), "--check", 1,
     "{dir}/plonket.xml:15:69: ", "Detected an entity reference loop", true},
    {"definition using one large entity many times", Text(kFloor), Text(kQuadraticBlowUp),
     "--check", 1, "{dir}/plonket.xml:2:1: ",
     "the DOCTYPE that begins here is longer than 65536 characters, the most it may be", true},

    // plonket.xml: nothing outside the file is read
    {"definition with an external entity", Text(kFloor),
     Text("<?xml version=\"1.0\"?>\n<!DOCTYPE plonket [\n  <!ENTITY secret SYSTEM "
          "\"secret.xml\">\n]>\n" +
          Enemy(3, 2, "Left", "    &secret;\n")),
     "--dump", 1, "{dir}/plonket.xml:9:13: the external entity \"",
     "\" is not read: a document is read from its own file only"},
    {"definition with an external DTD", Text(kFloor),
     Text("<?xml version=\"1.0\"?>\n<!DOCTYPE plonket SYSTEM \"secret.dtd\">\n" +
          Enemy(3, 2, "Left", kTurnAtBlocks, kSecretFrames)),
     "--dump", 1, "{dir}/plonket.xml:5:30: ", "Entity 'secret' not defined"},
    {"definition with an external parameter entity", Text(kFloor),
     Text("<?xml version=\"1.0\"?>\n<!DOCTYPE plonket [\n  <!ENTITY % outside SYSTEM "
          "\"secret.dtd\">\n  %outside;\n]>\n" +
          Enemy(3, 2, "Left", kTurnAtBlocks, kSecretFrames)),
     "--dump", 1, "{dir}/plonket.xml:4:12: the external entity \"",
     "\" is not read: a document is read from its own file only"},

    // plonket.xml: attributes the reader needs
    {"properties without Gravity", Text(kFloor),
     Text(Plonket("  <properties XValue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n")), "--check", 1,
     R"({dir}/plonket.xml:2:3: <properties> has no "Gravity" attribute)"},
    {"properties without YValue", Text(kFloor),
     Text(Plonket("  <properties Gravity=\"True\" XValue=\"3\" Direction=\"Left\"/>\n")), "--check",
     1, R"({dir}/plonket.xml:2:3: <properties> has no "YValue" attribute)"},
    {"properties without Direction", Text(kFloor),
     Text(Plonket("  <properties Gravity=\"True\" XValue=\"3\" YValue=\"2\"/>\n")), "--check", 1,
     R"({dir}/plonket.xml:2:3: <properties> has no "Direction" attribute)"},
    {"properties with xvalue in lower case", Text(kFloor),
     Text(Plonket("  <properties Gravity=\"1\" xvalue=\"3\" YValue=\"2\" Direction=\"Left\"/>\n")),
     "--check", 1,
     R"({dir}/plonket.xml:2:27: <properties> has no "XValue" attribute, but has "xvalue": did you mean "XValue"?)"},
    {"animation without delay", Text(kFloor), Text(Plonket("  <animation frames=\"3\"/>\n")),
     "--check", 1, R"({dir}/plonket.xml:2:3: <animation> has no "delay" attribute)"},
    {"if without Operand", Text(kFloor),
     Text(Enemy(3, 2, "Left", "    <if Item=\"nextBlock\" Value=\"0\"/>\n")), "--check", 1,
     R"({dir}/plonket.xml:5:5: <if> has no "Operand" attribute)"},
    {"setDirection in an if without YValue", Text(kFloor),
     Text(Enemy(3, 2, "Left", AlwaysIf("      <setDirection XValue=\"Reverse\"/>\n"))), "--check",
     1, R"({dir}/plonket.xml:6:7: <setDirection> has no "YValue" attribute)"},

    // plonket.xml: values
    {"Value of an if not a number", Text(kFloor),
     Text(Enemy(3, 2, "Left",
                "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"abc\">\n    </if>\n")),
     "--check", 1, R"({dir}/plonket.xml:5:5: "Value" of <if> is "abc", not a number)"},
    {"Value of an if with O for 0", Text(kFloor),
     Text(Enemy(3, 2, "Left",
                "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"O\">\n    </if>\n")),
     "--check", 1,
     R"({dir}/plonket.xml:5:5: "Value" of <if> is "O", not a number; did you mean 0?)"},
    {"start with l for 1", Text(kFloor),
     Text(Plonket(R"(  <properties Gravity="True" XValue="l.5" YValue="2" Direction="Left"/>)"
                  "\n")),
     "--check", 1,
     R"({dir}/plonket.xml:2:3: "XValue" of <properties> is "l.5", not a number; did you mean 1.5?)"},
    {"frames empty", Text(kFloor), Text(Enemy(3, 2, "Left", "", R"(frames="" delay="5")")),
     "--check", 1, R"({dir}/plonket.xml:3:3: "frames" of <animation> is "", not a number)"},
    {"frames beyond 16 bits", Text(kFloor),
     Text(Enemy(3, 2, "Left", "", R"(frames="32768" delay="5")")), "--check", 1,
     R"({dir}/plonket.xml:3:3: "frames" of <animation> is "32768", outside -32768..32767)"},
    {"delay rounded beyond 16 bits", Text(kFloor),
     Text(Enemy(3, 2, "Left", "", R"(frames="3" delay="32767.5")")), "--check", 1,
     R"({dir}/plonket.xml:3:3: "delay" of <animation> is "32767.5", outside -32768..32767)"},
    {"XValue beyond 32 bits", Text(kFloor),
     Text(
         Plonket(R"(  <properties Gravity="True" XValue="2147483648" YValue="2" Direction="Left"/>)"
                 "\n")),
     "--check", 1,
     R"({dir}/plonket.xml:2:3: "XValue" of <properties> is "2147483648", outside -2147483648..2147483647)"},
    {"YValue not a number", Text(kFloor),
     Text(Plonket(R"(  <properties Gravity="True" XValue="3" YValue="two" Direction="Left"/>)"
                  "\n")),
     "--check", 1, R"({dir}/plonket.xml:2:3: "YValue" of <properties> is "two", not a number)"},
    {"Gravity neither a word nor a number", Text(kFloor),
     Text(Plonket(R"(  <properties Gravity="yes" XValue="3" YValue="2" Direction="Left"/>)"
                  "\n")),
     "--check", 1,
     R"({dir}/plonket.xml:2:3: "Gravity" of <properties> is "yes", not True, False or a number)"},
};

// Rows 9 and 10 are floors, but row 9 leaves its first cell open, so an enemy walking right on
// row 8 sees nothing ahead in column 10 and walks out of the playfield.
const std::string kOpenRightEdge = Repeat(kEmptyRow, 8) + "0,1,1,1,1,1,1,1,1,1\n" + kFullRow;

// Row 2 is a floor.
const std::string kTopFloor = kEmptyRow + kFullRow;

// The faults found during the run, each naming its pass and the enemy's cell. "Up" is no
// direction the reader knows, so such an enemy stands still and only falls; "Right" sets off
// towards column 1 and crosses into the next cell in the first pass.
const std::vector<Case> kRunCases = {
    {"falling out of the bottom of the grid", Text(""), Text(Enemy(5, 1, "Up", "")),
     "--headless --passes 1000", 1,
     "pass 266: the falling rule looks at column 5, row 11, below the map (map index 105) (enemy "
     "at column 5, row 9)"},
    {"walking off the right edge of the grid", Text(kOpenRightEdge),
     Text(Enemy(9, 8, "Left", kTurnAtBlocks)), "--headless --passes 1000", 1,
     "pass 67: the falling rule looks at column 11, row 10, to the right of the map (map index "
     "101) (enemy at column 11, row 8)"},
    {"the script looking ahead of the top left corner", Text(kTopFloor),
     Text(Enemy(1, 1, "Right", kTurnAtBlocks)), "--headless --passes 1000", 1,
     R"(pass 1: script entry 1 "if": the script looks at column -1, row 1, to the left of the map (map index -1) (enemy at column 0, row 1))"},
    {"a frame index too big for the sprite sheet's columns", Text(kFloor),
     Text(Enemy(5, 2, "Up", "", R"(frames="2000" delay="1")")), "--headless --passes 1000", 1,
     "pass 993: 16-bit overflow: 993 * 33 (enemy at column 5, row 2)"},
    {"a command without a handler", Text(kFloor),
     Text(Enemy(5, 2, "Right", AlwaysIf("      <jump/>\n"))), "--headless --passes 10", 1,
     "pass 1: script entry 2 \"jump\": no such command: the commands are \"setDirection\" and "
     "\"EndIf\" (enemy at column 4, row 2)"},
    {"text among the commands", Text(kFloor), Text(Enemy(5, 2, "Right", AlwaysIf("turn\n"))),
     "--headless --passes 10", 1,
     "pass 1: script entry 2 \"#text\": no such command: the commands are \"setDirection\" and "
     "\"EndIf\" (enemy at column 4, row 2)"},
    {"SetDirection in another letter case", Text(kFloor),
     Text(
         Enemy(5, 2, "Right", AlwaysIf("      <SetDirection XValue=\"Reverse\" YValue=\"0\"/>\n"))),
     "--headless --passes 10", 1,
     "pass 1: script entry 2 \"SetDirection\": there is no parameter 1: the entry has none "
     "(enemy at column 4, row 2)"},
    {"an if inside an if, dispatched", Text(kFloor),
     Text(Enemy(5, 2, "Right", AlwaysIf(kTurnAtBlocks))), "--headless --passes 10", 1,
     "pass 1: script entry 2 \"if\": no such command: the commands are \"setDirection\" and "
     "\"EndIf\" (enemy at column 4, row 2)"},
    {"an if inside an if, walked over", Text(kFloor),
     Text(Enemy(5, 2, "Right",
                "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n" + kTurnAtBlocks +
                    "    </if>\n")),
     "--headless --passes 10", 1,
     "pass 1: script entry 2 \"if\": there is no parameter 1: the entry has none (enemy at "
     "column 4, row 2)"},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Puts one level file in place. Every file is readable by anyone but the unreadable one, so a
// run as another user meets exactly the fault the case is about.
void Place(const TempDir& dir, const std::string& name, const LevelFile& file) {
  const std::filesystem::path path = dir.Path() / name;
  switch (file.Is) {
    case LevelFile::Kind::Missing:
      break;
    case LevelFile::Kind::Directory:
      std::filesystem::create_directory(path);
      break;
    case LevelFile::Kind::SymlinkLoop:
      std::filesystem::create_symlink(name, path);
      break;
    case LevelFile::Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
      break;
    case LevelFile::Kind::Device:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case LevelFile::Kind::Text:
      chmod(dir.Write(name, file.Bytes).c_str(), 0644);
      break;
    case LevelFile::Kind::Unreadable:
      chmod(dir.Write(name, file.Bytes).c_str(), 0);
      break;
    case LevelFile::Kind::Capitals: {
      std::string capitals = name;
      for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      chmod(dir.Write(capitals, file.Bytes).c_str(), 0644);
      break;
    }
  }
}

// Root reads every file whatever its mode, so a case with an unreadable file runs as the
// unprivileged user 65534 when the tests run as root.
bool NeedsAnotherUser(const Case& c) {
  return geteuid() == 0 && (c.Map.Is == LevelFile::Kind::Unreadable ||
                            c.Definition.Is == LevelFile::Kind::Unreadable);
}

// The shell prefix that caps a bounded case at 512 MiB and 10 s. Address space is what ulimit
// caps, and AddressSanitizer reserves terabytes of it; under the sanitizer its own limit on
// resident memory does the same job.
std::string LimitsFor(const Case& c) {
  if (!c.Bounded) return "";
  return std::string(kAddressSanitizer
                         ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=512\" "
                         : "ulimit -v 524288 && ") +
         "timeout 10 ";
}

void Check(const Case& c) {
  SCOPED_TRACE(c.Name);
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  Place(dir, "map.txt", c.Map);
  Place(dir, "plonket.xml", c.Definition);
  Place(dir, "secret.xml", Text("<" + kSecret + "/>\n"));
  Place(dir, "secret.dtd", Text("<!ENTITY secret \"" + kSecret + "\">\n"));

  std::string prefix = LimitsFor(c);
  std::filesystem::path program = VANTLE_EXECUTABLE;
  if (NeedsAnotherUser(c)) {
    ASSERT_EQ(std::system("command -v setpriv >/dev/null"), 0)
        << "running as root, this case needs setpriv (util-linux) to read the level as user "
           "65534; as root the unreadable file would be read";
    // That user may not reach the build directory, but it can reach the level's.
    program = dir.Path() / "vantle";
    std::filesystem::copy_file(VANTLE_EXECUTABLE, program);
    prefix += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const auto start = std::chrono::steady_clock::now();
  RunResult result =
      RunVantle("--dir " + ShellQuote(dir.Path().string()) + " " + c.Arguments, prefix, program);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Warnings about the level may come first; they have tests of their own. The fault is what
  // is left.
  result.Err = WithoutWarnings(result.Err);

  EXPECT_EQ(result.ExitStatus, c.ExitStatus) << result.Err << "(ran " << took.count() << " s)";
  const std::string message = "vantle: " + Replaced(c.Message, "{dir}", dir.Path().string());
  if (c.ExitStatus == 0) {
    EXPECT_EQ(result.Err, "");
    // The forecast that follows has tests of its own.
    EXPECT_EQ(result.Out.substr(0, result.Out.find('\n') + 1), "ok\n");
  } else if (c.Phrase.empty()) {
    EXPECT_EQ(result.Err, message + "\n");
    EXPECT_EQ(result.Out, "");
  } else {
    EXPECT_EQ(result.Err.substr(0, message.size()), message) << result.Err;
    EXPECT_NE(result.Err.find(c.Phrase), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(result.Out.find(kSecret), std::string::npos) << result.Out;
  EXPECT_EQ(result.Err.find(kSecret), std::string::npos) << result.Err;
}

TEST(BadInput, EveryStartUpFaultStopsTheProgramWithOneLineNamingTheFile) {
  for (const Case& c : kStartUpCases) Check(c);
}

TEST(BadInput, EveryRunFaultStopsTheProgramWithOneLineNamingThePass) {
  for (const Case& c : kRunCases) Check(c);
}

}  // namespace
