// The one writer of the files a run writes: whole units in, whole units in the file, whatever
// their size and however the writing ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/LineWriter.h"
#include "tests/TestFiles.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A unit of the given size whose bytes tell where in it they are.
std::string Unit(size_t size, char mark) {
  std::string unit(size, mark);
  for (size_t i = 0; i < size; i += 97) unit[i] = static_cast<char>('0' + i % 10);
  return unit;
}

// Units from one byte to several buffers long reach the file as given, one after another; a
// unit never ended is not in the file, even when its beginning had to go ahead of it.
TEST(LineWriter, UnitsOfEverySizeReachTheFileWhole) {
  const std::vector<size_t> sizes = {
      1,          kRoomBytes, kWriteChunkBytes - 1, 3, 5 * kWriteChunkBytes, kWriteChunkBytes + 1,
      kRoomBytes, 2};
  for (const bool lastEnds : {true, false}) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "units";
    std::string expected;
    {
      LineWriter out(path, LineWriter::Landing::Streamed, "the units");
      char mark = 'a';
      for (const size_t size : sizes) {
        const std::string unit = Unit(size, mark++);
        out.Add(unit.substr(0, size / 2));
        out.Add(unit.substr(size / 2));
        out.EndUnit();
        expected += unit;
      }
      out.Add(Unit(4 * kWriteChunkBytes, 'z'));  // more than the buffer holds
      if (lastEnds) {
        out.EndUnit();
        expected += Unit(4 * kWriteChunkBytes, 'z');
      }
      out.Finish();
    }
    EXPECT_TRUE(Read(path) == expected) << (lastEnds ? "ended" : "unfinished") << ": "
                                        << Read(path).size() << " bytes, not " << expected.size();
  }
}

// A file replaced at the end: the old file stays as it was until the new one is finished, then
// the new one takes its place, through a symbolic link to the file the link names. Given up,
// the new file goes and the old one stays. Nothing is left beside them.
TEST(LineWriter, AReplacedFileTakesTheOldOnesPlaceOnlyWhenFinished) {
  TempDir dir;
  const std::filesystem::path target = dir.Write("film", "old");
  const std::filesystem::path link = dir.Path() / "link";
  std::filesystem::create_symlink(target, link);
  {
    LineWriter out(link, LineWriter::Landing::ReplacedAtEnd, "the film");
    out.Line(std::string(3 * kWriteChunkBytes, 'n'));
    out.Flush();
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Listing(dir.Path()).size(), 3u);
    EXPECT_EQ(NewFilesBeside(target).size(), 1u);
    out.Finish();
  }
  EXPECT_EQ(Read(target), std::string(3 * kWriteChunkBytes, 'n') + "\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"film", "link"}));

  LineWriter givenUp(target, LineWriter::Landing::ReplacedAtEnd, "the film");
  givenUp.Line("new");
  givenUp.Discard();
  EXPECT_EQ(Read(target), std::string(3 * kWriteChunkBytes, 'n') + "\n");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"film", "link"}));
}

// A device cannot be replaced and is written as it stands; a file that cannot be opened is a
// fault naming it.
TEST(LineWriter, ADeviceIsWrittenInPlaceAndAMissingDirectoryIsAFault) {
  LineWriter out("/dev/null", LineWriter::Landing::ReplacedAtEnd, "the film");
  out.Line("nothing");
  EXPECT_EQ(FaultOf([&] { out.Finish(); }), "no fault");
  TempDir dir;
  const std::filesystem::path missing = dir.Path() / "no" / "film";
  EXPECT_EQ(FaultOf([&] { LineWriter(missing, LineWriter::Landing::ReplacedAtEnd, "the film"); }),
            missing.string() + ": cannot write the film: No such file or directory");
}

// The disk takes no more (a file size limit stands for it): the file ends after its last whole
// unit, the failure is a fault at the next flush and at the finish, and later units are dropped.
TEST(LineWriter, AFailedWriteCutsTheFileBackToItsLastWholeUnit) {
  struct Case {
    size_t Unit;
    rlim_t Limit;
    size_t Kept;
  };
  const Case cases[] = {
      {700, 10000, 9800},                                                  // within a chunk
      {3 * kWriteChunkBytes, 4 * kWriteChunkBytes, 3 * kWriteChunkBytes},  // a long one cut
  };
  struct rlimit before {};
  getrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "units";
    LineWriter out(path, LineWriter::Landing::Streamed, "the units");
    const struct rlimit limit { c.Limit, before.rlim_max };
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int i = 0; i < 20; ++i) {
      out.Add(Unit(c.Unit, 'u'));
      out.EndUnit();
    }
    const std::string fault = FaultOf([&] { out.Flush(); });
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(fault, path.string() + ": cannot write the units: File too large");
    EXPECT_EQ(std::filesystem::file_size(path), c.Kept) << "units of " << c.Unit;
    out.Line("later");
    EXPECT_EQ(FaultOf([&] { out.Finish(); }), fault);
    EXPECT_EQ(std::filesystem::file_size(path), c.Kept) << "units of " << c.Unit;
  }
  // A file to be replaced that fails as it finishes leaves the old file, and nothing beside it.
  TempDir dir;
  const std::filesystem::path path = dir.Write("film", "old");
  LineWriter film(path, LineWriter::Landing::ReplacedAtEnd, "the film");
  film.Line("new");
  const struct rlimit limit { 2, before.rlim_max };
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string fault = FaultOf([&] { film.Finish(); });
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(fault, path.string() + ": cannot write the film: File too large");
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"film"});
}

}  // namespace
