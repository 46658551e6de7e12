// Saving an edited level: the start cell written into the definition without touching any other
// byte, the map in its usual layout, and a write that never leaves a broken file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/edit/LevelEditor.h"
#include "app/run/WarningsToldOnce.h"
#include "base/Fault.h"
#include "base/TextFile.h"
#include "enemy/StartCellRewrite.h"
#include "enemy/clsEnemy.h"
#include "platform/SafeWrite.h"
#include "platform/XmlDocument.h"
#include "platform/XmlStartTags.h"
#include "playfield/Level.h"
#include "playfield/MapFile.h"
#include "playfield/MapText.h"
#include "tests/TestFiles.h"

namespace {

// ASCII text as UTF-16 of either byte order, with a byte-order mark when asked.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string out;
  if (mark) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

// A definition whose start is written where {X} and {Y} stand, with everything around it that a
// rewrite must keep: another properties element before it, a commented-out one after it,
// single quotes, spaces round '=', attributes after the values, line ends of both kinds.
std::string Definition(const std::string& prolog, const std::string& x, const std::string& y) {
  return prolog +
         "<plonket>\r\n"
         "  <properties Gravity=\"False\" XValue=\"9\" YValue=\"9\" Direction=\"Right\"/>\n"
         "  <properties Gravity = 'True'  YValue = '" +
         y + "'\tXValue=\"" + x +
         "\" Direction=\"Left\"/>\r\n"
         "  <!-- <properties Gravity=\"True\" XValue=\"7\" YValue=\"7\" Direction=\"Left\"/> -->\n"
         "  <animation frames=\"3\" delay=\"5\"/>\n"
         "  <nextBlock><if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">"
         "<setDirection XValue=\"Reverse\" YValue=\"0\"/></if></nextBlock>\n"
         "</plonket>\n";
}

struct RewriteCase {
  const char* Name;
  std::string Prolog;
  enum { Utf8, Utf16Le, Utf16Be } Encoding;
  bool Mark;  // a byte-order mark
};

std::string Encoded(const RewriteCase& c, const std::string& text) {
  switch (c.Encoding) {
    case RewriteCase::Utf16Le:
      return Utf16(text, false, c.Mark);
    case RewriteCase::Utf16Be:
      return Utf16(text, true, c.Mark);
    case RewriteCase::Utf8:
      break;
  }
  return (c.Mark ? "\xEF\xBB\xBF" : "") + text;
}

// The new start replaces exactly the two values of the last properties element, in every
// encoding, with and without a declaration and a byte-order mark.
TEST(StartCellRewriteTest, ChangesOnlyTheTwoValues) {
  const std::string comment = "<!-- the enemy of the room -->\n";
  const std::vector<RewriteCase> cases{
      {"UTF-8, no declaration", comment, RewriteCase::Utf8, false},
      {"UTF-8, declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + comment,
       RewriteCase::Utf8, false},
      {"UTF-8 with mark", comment, RewriteCase::Utf8, true},
      // A comment's end is looked for past its opening: "<!-->" opens one and ends none.
      {"a comment opened by <!-->",
       "<!--> <plonket><properties Gravity=\"True\" XValue=\"1\" YValue=\"1\" "
       "Direction=\"Left\"/></plonket> -->\n",
       RewriteCase::Utf8, false},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?>\n", RewriteCase::Utf8, false},
      {"UTF-16 LE, declaration", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + comment,
       RewriteCase::Utf16Le, true},
      {"UTF-16 BE, no declaration", comment, RewriteCase::Utf16Be, true},
      {"UTF-16 LE without mark", "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\n",
       RewriteCase::Utf16Le, false},
      // In the internal subset the quotes and brackets of a comment or a processing
      // instruction open nothing; those of a declaration's value hide a '>' and a ']'.
      {"DOCTYPE with quotes and brackets in its subset",
       "<!DOCTYPE plonket [\n  <?note it's mine ?>\n  <!-- don't [ -->\n"
       "  <?note \"] ?>\n  <!ENTITY close \"]>\">\n  <!ENTITY tick '\"'>\n]>\n",
       RewriteCase::Utf8, false},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = Encoded(c, Definition(c.Prolog, "3", "5"));
    const StartCellRewrite rewrite = RewriteStartCell(before, "plonket.xml", Coord{10, -2});
    ASSERT_TRUE(rewrite.Bytes) << rewrite.WhyNot;
    EXPECT_EQ(*rewrite.Bytes, Encoded(c, Definition(c.Prolog, "10", "-2")));
  }
}

// A start that is not written out plainly in the last properties element is not saved, and
// the reason says so.
TEST(StartCellRewriteTest, RefusesWhatCannotBeRewrittenExactly) {
  const std::string usual = UsualPlonket(3, 5);
  struct Refusal {
    const char* Name;
    std::string Bytes;
    const char* Why;
  };
  const std::vector<Refusal> cases{
      {"a character reference",
       "<plonket><properties Gravity=\"True\" XValue=\"&#51;\" YValue=\"5\" Direction=\"Left\"/>"
       "<animation frames=\"3\" delay=\"5\"/></plonket>",
       "comes from a reference"},
      {"an entity",
       "<!DOCTYPE plonket [<!ENTITY x \"3\">]><plonket><properties Gravity=\"True\" "
       "XValue=\"&x;\" YValue=\"5\" Direction=\"Left\"/><animation frames=\"3\" delay=\"5\"/>"
       "</plonket>",
       "comes from a reference"},
      {"a default of the DTD",
       "<!DOCTYPE plonket [<!ATTLIST properties XValue CDATA \"3\">]><plonket><properties "
       "Gravity=\"True\" YValue=\"5\" Direction=\"Left\"/><animation frames=\"3\" delay=\"5\"/>"
       "</plonket>",
       "has no XValue written"},
      {"a later element from an entity",
       "<!DOCTYPE plonket [<!ENTITY p '<properties Gravity=\"True\" XValue=\"4\" YValue=\"4\" "
       "Direction=\"Left\"/>'>]><plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" "
       "Direction=\"Left\"/>&p;<animation frames=\"3\" delay=\"5\"/></plonket>",
       "cannot be rewritten"},
      {"no properties at all", "<plonket><animation frames=\"3\" delay=\"5\"/></plonket>",
       "no <properties>"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.Name);
    const StartCellRewrite rewrite = RewriteStartCell(c.Bytes, "plonket.xml", Coord{6, 7});
    EXPECT_FALSE(rewrite.Bytes);
    EXPECT_NE(rewrite.WhyNot.find(c.Why), std::string::npos) << rewrite.WhyNot;
  }
}

// What a new start must keep: every field a definition gives but the start cell, the walk
// the enemy sets off on included. Any one field changed is another definition.
TEST(StartCellRewriteTest, SameButStartTellsEveryOtherFieldApart) {
  XmlDocument document;
  document.LoadBytes(UsualPlonket(3, 5), "plonket.xml");
  clsEnemy read;
  read.LoadEnemy(document, "plonket.xml");
  ASSERT_GE(read.Script.size(), 3u);
  struct Change {
    const char* Name;
    std::function<void(clsEnemy&)> Make;
    bool Same;
  };
  const std::vector<Change> changes{
      {"the start cell",
       [](clsEnemy& e) {
         e.StartCell = e.Cell = Coord{9, 1};
       },
       true},
      {"the walk", [](clsEnemy& e) { e.Direction.X = -e.Direction.X - 1; }, false},
      {"the start's walk", [](clsEnemy& e) { e.StartDirection.X = -e.StartDirection.X - 1; },
       false},
      {"the offset", [](clsEnemy& e) { e.Offset.X = 5; }, false},
      {"the frames", [](clsEnemy& e) { ++e.FrameCount; }, false},
      {"the delay", [](clsEnemy& e) { ++e.FrameDelay; }, false},
      {"the frame shown", [](clsEnemy& e) { ++e.CurrentFrame; }, false},
      {"the frame's ticks", [](clsEnemy& e) { ++e.FrameTick; }, false},
      {"Gravity", [](clsEnemy& e) { e.Gravity = !e.Gravity; }, false},
      {"an entry's name", [](clsEnemy& e) { e.Script[1].Name += "x"; }, false},
      {"an entry's tag", [](clsEnemy& e) { ++e.Script[1].Tag; }, false},
      {"an entry's value", [](clsEnemy& e) { (*e.Script[1].Params)[3] = int32_t{77}; }, false},
      {"an entry's values gone", [](clsEnemy& e) { e.Script[1].Params.reset(); }, false},
      {"one entry more",
       [](clsEnemy& e) {
         e.Script.push_back(ScriptEntry{"EndIf", {}, -1});
       },
       false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.Name);
    clsEnemy changed = read;
    change.Make(changed);
    EXPECT_EQ(SameButStart(read, changed), change.Same);
    EXPECT_EQ(SameButStart(changed, read), change.Same);
  }
}

// A NUL ends what the parser reads, so tags after one are read by nobody but the rewrite's own
// pass over the bytes: neither the start nor any other value is written there, nor in a file
// whose reading the parser would end as silently. The second file
// is the input a long fuzzing run of the rewrite stopped on (two bytes of start, then the file).
TEST(StartCellRewriteTest, RewritesNothingPastWhatTheParserReads) {
  const std::string hidden =
      "<plonket><properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>"
      "<animation frames=\"3\" delay=\"5\"/></plonket>\n" +
      std::string(1, '\0') +
      "<x><properties Gravity=\"True\" XValue=\"1\" YValue=\"1\" Direction=\"Left\"/></x>";
  std::ifstream found(VANTLE_SOURCE_DIR "/fuzz/corpus/startcell/nul-after-root.bin",
                      std::ios::binary);
  std::stringstream finding;
  finding << found.rdbuf();
  ASSERT_GT(finding.str().size(), 2u);
  // A byte beyond US-ASCII in a file that declares it stops the parser's reading as silently.
  std::string ascii = "<?xml version='1.0' encoding='US-ASCII'?>" + hidden;
  ascii[ascii.find('\0')] = '\xE9';
  const struct {
    std::string Bytes;
    int32_t Element;  // a tag past what the parser reads, or (the finding) before it
    const char* Why;
  } files[] = {{hidden, 4, "a NUL character"},
               {finding.str().substr(2), 0, "a NUL character"},
               {ascii, 4, "the byte 0xE9 is not US-ASCII"}};
  for (const auto& file : files) {
    const StartCellRewrite start = RewriteStartCell(file.Bytes, "plonket.xml", Coord{6, 7});
    EXPECT_FALSE(start.Bytes);
    EXPECT_NE(start.WhyNot.find(file.Why), std::string::npos) << start.WhyNot;
    const StartCellRewrite value =
        RewriteValues(file.Bytes, "plonket.xml", {{file.Element, "XValue", "2"}});
    EXPECT_FALSE(value.Bytes);
    EXPECT_NE(value.WhyNot.find(file.Why), std::string::npos) << value.WhyNot;
  }
}

TEST(MapTextTest, WritesTheUsualLayoutAndKnowsIt) {
  TileMap map;
  map.Set(1, 1);
  map.Set(10, -32768);
  map.Set(100, 32767);
  const std::string text = UsualMapText(map);
  EXPECT_EQ(text.substr(0, text.find('\n')), "1,0,0,0,0,0,0,0,0,-32768");
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "0,0,0,0,0,0,0,0,0,32767\n");
  TileMap back;
  ReadMapText(text, "map.txt", back);
  EXPECT_EQ(back, map);
  EXPECT_TRUE(InUsualLayout(text, "map.txt"));
  EXPECT_FALSE(InUsualLayout("1 0 0", "map.txt"));
  EXPECT_FALSE(InUsualLayout(text.substr(0, text.size() - 1), "map.txt"));  // no last line end
}

// Holds the size of the files this process writes at a few bytes while it lives, so that a
// write past it fails with EFBIG; SIGXFSZ, which would end the process, is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*signal_)(int) = SIG_DFL;
};

// A save replaces the file whole, keeping its permissions, and leaves nothing beside it.
TEST(SafeWriteTest, ReplacesTheFileKeepingItsPermissions) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("map.txt", "old");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  SafeWrite(file, "new");
  EXPECT_EQ(Slurp(file), "new");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"map.txt"});

  // A file saved for the first time can be read by others, as the user's file mode mask has it.
  SafeWrite(dir.Path() / "new.txt", "made");
  EXPECT_EQ(Slurp(dir.Path() / "new.txt"), "made");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(dir.Path() / "new.txt").permissions() &
                                std::filesystem::perms::all),
            0644 & ~mask);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"map.txt", "new.txt"}));
}

// A save that cannot make its new file, or cannot write it whole, is a fault naming the file;
// the old file stays as it was and no new file is left behind. Both fail even for root.
TEST(SafeWriteTest, AFailedSaveLeavesTheOldFileAndNothingElse) {
  const struct {
    const char* What;
    std::string Name;
    rlim_t Limit;
  } cases[] = {
      // No room in the directory entry for the new file's longer name beside it.
      {"name too long for a new file", std::string(250, 'm'), RLIM_INFINITY},
      // The new file is made and written in part.
      {"disk full midway", "map.txt", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    const std::filesystem::path file = dir.Write(c.Name, "old");
    std::string fault;
    {
      const FileSizeLimit limit(c.Limit);
      fault = FaultOf([&] { SafeWrite(file, "newer"); });
    }
    EXPECT_EQ(fault.rfind("cannot save " + file.string() + ": ", 0), 0u) << fault;
    EXPECT_EQ(Slurp(file), "old");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{c.Name});
  }
}

// A new file written by name to replace another is found nowhere unless it replaced it: a new
// file dropped leaves the directory as it was, one put in place holds its bytes with the old
// file's permissions, and one that cannot be put in place is a fault naming the file, the old
// file staying as it was.
TEST(SafeWriteTest, ANewFileBesideIsLeftNowhereUnlessItReplacesTheFile) {
  const struct {
    const char* What;
    std::string Name;
    bool Replaced;
    bool Fails;
    const char* Left;  // what the file holds after
  } cases[] = {
      {"dropped", "expected.csv", false, false, "old"},
      {"put in place", "expected.csv", true, false, "newer"},
      // No room in the directory entry for a name beside it, which the rename needs.
      {"no name beside it", std::string(250, 'e'), true, true, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    const std::filesystem::path file = dir.Write(c.Name, "old");
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(file, mode);
    // Made and written by name, as a writer opens it; without a name beside the file, it may
    // not be made at all.
    const std::string fault = FaultOf([&] {
      NewFileBeside fresh(file);
      std::ofstream(fresh.Path(), std::ios::binary) << "newer";
      EXPECT_EQ(Slurp(fresh.Path()), "newer");
      if (c.Replaced) fresh.Replace();
    });
    if (c.Fails) {
      EXPECT_EQ(fault.rfind("cannot save " + file.string() + ": ", 0), 0u) << fault;
    } else {
      EXPECT_EQ(fault, "no fault");
    }
    EXPECT_EQ(Slurp(file), c.Left);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, mode);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{c.Name});
  }
}

// Two files are compared a part at a time, to their last byte, whatever their size.
TEST(SameBytesTest, ComparesToTheLastByte) {
  const std::string big(size_t{3} << 16, 'x');
  const struct {
    const char* What;
    std::string A, B;
    bool Same;
  } cases[] = {
      {"both empty", "", "", true},
      {"alike past a part", big + "y", big + "y", true},
      {"one byte apart past a part", big + "y", big + "z", false},
      {"one the start of the other", big, big + "\n", false},
      {"the other the start of one", big + "\n", big, false},
      {"one empty", "", "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    EXPECT_EQ(SameBytes(dir.Write("a", c.A), dir.Write("b", c.B)), c.Same);
  }
}

// A symbolic link that another user plants beside the file, at any name a save might choose
// (the fixed one vantle once used among them), takes none of the bytes: the file it names
// stays as it was, or unmade, and the save lands in the file itself.
TEST(SafeWriteTest, LinksPlantedBesideTheFileTakeNothing) {
  TempDir dir;
  TempDir elsewhere;
  const std::filesystem::path victim = elsewhere.Write("victim.txt", "theirs");
  const std::filesystem::path unmade = elsewhere.Path() / "unmade.txt";
  const std::filesystem::path file = dir.Write("map.txt", "old");
  const char* const planted[] = {".map.txt.vantle-new", ".map.txt.vantle-XXXXXX",
                                 ".map.txt.tmp",        "map.txt.tmp",
                                 "map.txt.new",         "map.txt~",
                                 ".map.txt.swp",        ".map.txt.new"};
  bool dangling = false;
  for (const char* name : planted) {
    std::filesystem::create_symlink(dangling ? unmade : victim, dir.Path() / name);
    dangling = !dangling;
  }
  const std::vector<std::string> before = Listing(dir.Path());

  SafeWrite(file, "new");
  SafeWrite(file, "newer");
  EXPECT_EQ(Slurp(file), "newer");
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(Slurp(victim), "theirs");
  EXPECT_FALSE(std::filesystem::exists(unmade));
  EXPECT_EQ(Listing(dir.Path()), before) << "every link stays, and nothing else is left";
  for (const char* name : planted) EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / name));
}

// A save reaches the disk before it takes the old file's place: the real program's writes,
// flushes and renames, written down by a library loaded into it, show the new file written
// whole and flushed, then renamed over the old one, then the directory that holds the rename
// flushed.
TEST(SafeWriteTest, FlushesTheNewFileBeforeTheRenameAndTheDirectoryAfter) {
  TempDir level;
  level.Write("map.txt", kPacingFloor);
  level.Write("plonket.xml", UsualPlonket(3, 5));
  TempDir out;
  const std::filesystem::path under = std::filesystem::canonical(out.Path());
  const std::filesystem::path picture = out.Write("playfield.png", "old");
  const std::filesystem::path log = level.Path() / "calls.txt";
  const RunResult run = RunVantle(
      "--dir " + ShellQuote(level.Path()) + " --headless --passes 1 --png " + ShellQuote(picture),
      "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" +
          ShellQuote(VANTLE_DISK_CALLS_SHIM) + " VANTLE_DISK_CALLS=" + ShellQuote(log) +
          " VANTLE_DISK_CALLS_UNDER=" + ShellQuote(under) + " ");
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  ASSERT_NE(Slurp(picture), "old");

  // The new file's name is its own each time: it is called NEW here, and a run of writes one.
  const std::string made = (under / ".playfield.png.vantle-").string();
  std::vector<std::string> calls;
  std::istringstream lines(Slurp(log));
  for (std::string line; std::getline(lines, line);) {
    for (size_t at = line.find(made); at != std::string::npos; at = line.find(made)) {
      line.replace(at, made.size() + 6, "NEW");
    }
    if (calls.empty() || calls.back() != line) calls.push_back(line);
  }
  const std::string saved = (under / "playfield.png").string();
  EXPECT_EQ(calls, (std::vector<std::string>{"write NEW", "fsync NEW", "rename NEW " + saved,
                                             "fsync " + under.string()}));
}

// A link stays a link to the saved file, and a device (--png /dev/null) is written, never
// replaced by a file of that name.
TEST(SafeWriteTest, FollowsLinksAndLeavesDevicesInPlace) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("picture.png", "old");
  const std::filesystem::path link = dir.Path() / "latest.png";
  std::filesystem::create_symlink(file, link);
  SafeWrite(link, "new");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Slurp(file), "new");

  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"latest.png", "picture.png"}));

  SafeWrite("/dev/null", "nothing");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// The level of a directory in the editor, as the window holds it.
struct EditedDirectory {
  EditedDirectory(const std::string& map, const std::string& definition) {
    dir.Write("map.txt", map);
    dir.Write("plonket.xml", definition);
  }
  // Makes an edit, as one click does.
  void Edit(const std::function<void(LevelEdit&)>& change) {
    LevelEdit edit = editor.Current();
    change(edit);
    editor.Change(edit);
    editor.EndStroke();
  }

  TempDir dir;
  LevelEditor editor{dir.Path(), [] {}};
};

// What the level's warnings are about: each one's message up to its first colon, a line each.
std::string Messages(const Level& level) {
  std::string text;
  for (const Warning& warning : level.Warnings) {
    text += warning.Message.substr(0, warning.Message.find(':')) + "\n";
  }
  return text;
}

// An edit, an undo and a redo run copies of the level as it was read: the files changing on
// disk since, even to ones that do not read, change nothing of them.
TEST(LevelEditorTest, AnEditReadsNoFile) {
  EditedDirectory level(kPacingFloor, UsualPlonket(3, 5));
  const Level read = level.editor.TakeLevel();
  level.dir.Write("map.txt", "not a map");
  level.dir.Write("plonket.xml", UsualPlonket(6, 5));

  level.Edit([](LevelEdit& edit) {
    edit.Map.Set(MapIndex(2, 2), 1);
    edit.Start = Coord{4, 5};
  });
  const Level edited = level.editor.TakeLevel();
  EXPECT_EQ(edited.Map(MapIndex(2, 2)), 1);
  EXPECT_EQ(edited.Enemy.StartCell, (Coord{4, 5}));
  EXPECT_EQ(edited.Enemy.Cell, (Coord{4, 5}));
  ASSERT_TRUE(level.editor.Undo());
  const Level undone = level.editor.TakeLevel();
  EXPECT_EQ(undone.Map, read.Map);
  EXPECT_EQ(undone.Enemy.StartCell, (Coord{3, 5}));
  ASSERT_TRUE(level.editor.Redo());
  EXPECT_EQ(level.editor.TakeLevel().Enemy.StartCell, (Coord{4, 5}));
}

// Each start-up hands over only the warnings the one before did not: a warning is told again
// once it has gone and come back, or once a level that did not read is mended.
TEST(LevelEditorTest, WarningsAreHandedOverWhenTheyChange) {
  const std::string fiveFrames = R"(frames="5")";
  std::string definition = UsualPlonket(3, 5);
  definition.replace(definition.find(R"(frames="3")"), fiveFrames.size(), fiveFrames);
  EditedDirectory level(kPacingFloor, definition);
  // Every start-up's level holds all its warnings (the panel lists them); standard error,
  // through the reporter the window gives the run, hears each once, and again only after a
  // start-up went without it.
  std::string told;
  WarningsToldOnce toldOnce([&told](const Warning& warning) {
    told += warning.Message.substr(0, warning.Message.find(':')) + "\n";
  });
  const auto startUp = [&](const std::string& all, const std::string& newlyTold) {
    told.clear();
    toldOnce.StartUp();
    const Level read = level.editor.TakeLevel();
    for (const Warning& warning : read.Warnings) toldOnce.Heard(warning);
    EXPECT_EQ(Messages(read), all);
    EXPECT_EQ(told, newlyTold);
  };
  const std::string frames = "frames is 5\n";
  const std::string row9 = "the start cell, column 3, row 9, is on row 9\n";
  startUp(frames, frames);
  level.Edit([](LevelEdit& edit) { edit.Map.Set(MapIndex(2, 2), 1); });
  startUp(frames, "");
  level.Edit([](LevelEdit& edit) { edit.Start = Coord{3, 9}; });
  startUp(row9 + frames, row9);
  level.editor.Undo();
  startUp(frames, "");
  level.editor.Redo();
  startUp(row9 + frames, row9);

  level.editor.Undo();
  level.editor.Undo();
  startUp(frames, "");
  // With nothing unsaved a start-up that is not an edit reads the files again; one that does
  // not read has no warnings, so the next tells all its own again.
  level.dir.Write("plonket.xml", "<plonket>");
  toldOnce.StartUp();
  EXPECT_NE(FaultOf([&] { level.editor.TakeLevel(); }), "no fault");
  level.dir.Write("plonket.xml", definition);
  startUp(frames, frames);
}

// After Overwrite has kept another program's change to the definition, the run and every
// later edit go on with the definition as saved.
// The start as the definition's text shows it (its XValue and YValue as written), in the level
// a start-up gets: the start as it is now, moved and unsaved, and saved.
std::string StartWritten(const Level& level) {
  for (const XmlStartTag& tag : level.EnemyTags) {
    if (tag.Name != "properties") continue;
    std::string text;
    for (const XmlAttributeText& attribute : tag.Attributes) {
      if (attribute.Name == "XValue" || attribute.Name == "YValue") text += attribute.Value + ",";
    }
    return text;
  }
  return "none";
}

TEST(LevelEditorTest, TheDefinitionsTextHoldsTheStartAsItIsNow) {
  EditedDirectory level(kPacingFloor, UsualPlonket(3, 5));
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "3,5,");
  level.Edit([](LevelEdit& edit) { edit.Start = Coord{5, 7}; });
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "5,7,") << "moved, unsaved";
  ASSERT_TRUE(level.editor.Turn({2, "delay"}, 1).empty());
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "5,7,") << "and a value turned";
  EXPECT_EQ(level.editor.Save([](const std::string&) { return LevelEditor::Conflict::Cancel; }),
            "saved");
  // The start-up after the save reads the files as saved: a state of its own.
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "5,7,") << "saved";
  level.editor.Undo();
  level.editor.Undo();
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "5,7,") << "the turn undone";
  level.editor.Undo();
  EXPECT_EQ(StartWritten(level.editor.TakeLevel()), "3,5,") << "the move undone";
}

// A save that wrote the map and then could not write the definition says which was saved and
// which not; the definition's edits stay unsaved, the map's are saved.
TEST(LevelEditorTest, AHalfDoneSaveSaysWhichFileItWrote) {
  EditedDirectory level(kPacingFloor, UsualPlonket(3, 5));
  level.editor.TakeLevel();
  level.Edit([](LevelEdit& edit) {
    edit.Map.Set(MapIndex(2, 2), 1);
    edit.Start = Coord{7, 3};
  });
  // plonket.xml a link to a file whose name leaves no room for the longer name of a new file
  // beside it: its save cannot make its new file, even for root.
  const std::filesystem::path longName = level.dir.Path() / std::string(250, 'p');
  std::filesystem::rename(level.dir.Path() / "plonket.xml", longName);
  std::filesystem::create_symlink(longName.filename(), level.dir.Path() / "plonket.xml");
  const std::string words =
      level.editor.Save([](const std::string&) { return LevelEditor::Conflict::Cancel; });
  EXPECT_EQ(words.rfind("saved map.txt; plonket.xml not saved: ", 0), 0u) << words;
  EXPECT_FALSE(level.editor.MapEdited());
  EXPECT_TRUE(level.editor.DefinitionEdited());
  EXPECT_EQ(Slurp(level.dir.Path() / "map.txt").substr(0, 20), "0,0,0,0,0,0,0,0,0,0\n");
  EXPECT_EQ(Slurp(level.dir.Path() / "map.txt").substr(20, 4), "0,1,");
  EXPECT_EQ(Slurp(longName), UsualPlonket(3, 5));
}

TEST(LevelEditorTest, OverwriteGoesOnWithTheDefinitionSaved) {
  EditedDirectory level(kPacingFloor, UsualPlonket(3, 5));
  level.editor.TakeLevel();
  level.Edit([](LevelEdit& edit) { edit.Start = Coord{7, 3}; });
  level.editor.TakeLevel();
  std::string theirs = UsualPlonket(3, 5);
  theirs.replace(theirs.find(R"(delay="5")"), 9, R"(delay="9")");
  level.dir.Write("plonket.xml", theirs);
  std::string asked;
  const std::string words = level.editor.Save([&](const std::string& files) {
    asked = files;
    return LevelEditor::Conflict::Overwrite;
  });
  EXPECT_EQ(words, "saved");
  EXPECT_EQ(asked, "plonket.xml");
  theirs.replace(theirs.find(R"(XValue="3")"), 10, R"(XValue="7")");
  theirs.replace(theirs.find(R"(YValue="5")"), 10, R"(YValue="3")");
  EXPECT_EQ(Slurp(level.dir.Path() / "plonket.xml"), theirs);

  EXPECT_TRUE(level.editor.RereadWanted());
  EXPECT_EQ(level.editor.TakeLevel().Enemy.FrameDelay, 9);
  level.Edit([](LevelEdit& edit) { edit.Map.Set(MapIndex(2, 2), 1); });
  const Level edited = level.editor.TakeLevel();
  EXPECT_EQ(edited.Enemy.FrameDelay, 9);
  EXPECT_EQ(edited.Enemy.StartCell, (Coord{7, 3}));
}

}  // namespace
