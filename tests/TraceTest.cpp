/*
 * Checks the CSV trace of a run: the writer TraceFile, the reader TraceReader, and the texts that
 * tell how a run differs from a trace. Generated rows go through the writer into a real file,
 * whose bytes are compared with a text built here on its own and then read back as rows, so a
 * mistake shared by writer and reader still shows. Rows may wait in the writer's buffer, so the
 * tests flush or close it before they compare whole contents. Faults are compared word for word
 * through FaultOf, and one test runs the whole program, once with a limit on file size.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/record/TraceCompare.h"
#include "app/record/TraceFile.h"
#include "app/record/TraceReader.h"
#include "base/Fault.h"
#include "tests/TestFiles.h"

namespace {

// Written out here, not taken from the program, so a renamed or moved column fails the tests. Its
// length of 70 characters is what the column numbers in the header faults rest on.
const std::string kHeader =
    "pass,cell_x,cell_y,offset_x,offset_y,direction_x,direction_y,x,y,frame";

// A comma at the very end adds no empty field, because getline finds nothing after it: "1,2,"
// gives two fields.
std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// Every row a reader gives, to its end.
std::vector<TraceRow> ReadAll(TraceReader& reader) {
  // A fault from Next leaves this function and takes the rows gathered so far with it; a test that
  // needs the rows before a fault has to call Next itself.
  std::vector<TraceRow> rows;
  while (std::optional<TraceRow> row = reader.Next()) rows.push_back(*row);
  return rows;
}

// Rows numbered 1 to count whose fields run through both ends of the 32-bit range, -1, 0, 1
// and values of every length, each field differently, so a field written to the wrong column
// or cut short shows.
std::vector<TraceRow> ManyRows(int64_t count) {
  const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -1000000,      -33,      -1, 0, 1, 32,
                           33,        99999,         INT32_MAX - 1, INT32_MAX};
  std::vector<TraceRow> rows;
  // The fixed start makes each call give the same sequence, so failures repeat, and a shorter list
  // equals the beginning of a longer one: ManyRows(2) is the first two rows of ManyRows(4).
  uint64_t state = 12345;
  auto next = [&](size_t field) {
    // Unsigned arithmetic wraps at 64 bits by definition, which this generator relies on. The
    // upper half is used below because the low bits of such a sequence repeat after short periods.
    state = state * 6364136223846793005u + 1442695040888963407u;
    const uint32_t bits = static_cast<uint32_t>(state >> 32);
    // About a third of the values come from edges. Adding field shifts which draws are taken, and
    // the shift by 8 picks the edge from other bits than the lowest ones.
    if ((bits + field) % 3 == 0) return edges[(bits >> 8) % std::size(edges)];
    return static_cast<int32_t>(bits);
  };
  for (int64_t pass = 1; pass <= count; ++pass) {
    // Braces evaluate their values from left to right, so the order of the calls to next is fixed;
    // as arguments of an ordinary function call it would not be.
    rows.push_back(TraceRow{pass, next(1), next(2), next(3), next(4), next(5), next(6), next(7),
                            next(8), next(9)});
  }
  return rows;
}

std::string Text(const std::vector<TraceRow>& rows, const std::string& lineEnd = "\n") {
  std::string text = kHeader + lineEnd;
  for (const TraceRow& r : rows) {
    for (const int64_t value : TraceValues(r)) text += std::to_string(value) + ",";
    // Each value was followed by a comma, and the last comma becomes the line feed: "9,10," turns
    // into "9,10" and a line end.
    text.back() = '\n';
    // Puts the CR before that line feed. Any lineEnd other than "\n" gets CRLF rows, so "\n" and
    // "\r\n" are the two values that give header and rows the same ends.
    if (lineEnd != "\n") text.insert(text.size() - 1, "\r");
  }
  return text;
}

TEST(TraceFile, EveryValueStandsUnderItsColumnName) {
  TempDir dir;
  const auto path = dir.Path() / "trace.csv";
  {
    TraceFile trace(path.string());
    // Ten different values with changing signs, so two swapped columns or a lost minus cannot go
    // unnoticed.
    trace.Row(TraceRow{7, 11, -22, 33, -44, 55, -66, 77, -88, 99});
    trace.Flush();
  }
  std::istringstream text(Slurp(path));
  std::string header, row, rest;
  std::getline(text, header);
  std::getline(text, row);
  EXPECT_EQ(header, kHeader);
  // Reading a third line has to fail, which shows that one row gives one line and that nothing
  // follows its line end.
  EXPECT_FALSE(std::getline(text, rest)) << "a line after the row: " << rest;

  const std::vector<std::string> names = SplitCommas(header), values = SplitCommas(row);
  // The loop below takes its bound from names and also indexes values, so a difference in length
  // has to stop the test here.
  ASSERT_EQ(names.size(), values.size());
  std::map<std::string, std::string> byName;
  for (size_t i = 0; i < names.size(); ++i) byName[names[i]] = values[i];
  const std::map<std::string, std::string> expected = {
      {"pass", "7"},       {"cell_x", "11"},      {"cell_y", "-22"},      {"offset_x", "33"},
      {"offset_y", "-44"}, {"direction_x", "55"}, {"direction_y", "-66"}, {"x", "77"},
      {"y", "-88"},        {"frame", "99"}};
  EXPECT_EQ(byName, expected);
}

TEST(TraceFile, RowsReadBackAsWritten) {
  // Enough rows for many chunks of the writer and several reads of the reader.
  const std::vector<TraceRow> rows = ManyRows(20000);
  TempDir dir;
  const auto path = dir.Path() / "trace.csv";
  {
    TraceFile trace(path.string());
    for (const TraceRow& row : rows) trace.Row(row);
    trace.Flush();
  }
  // Makes sure the rows really cross several chunk borders; with a larger chunk size and the same
  // row count the test would otherwise pass without trying them.
  ASSERT_GT(std::filesystem::file_size(path), 4 * kWriteChunkBytes);
  EXPECT_EQ(Slurp(path), Text(rows));
  TraceReader reader(path);
  EXPECT_EQ(ReadAll(reader), rows);
  // A reader at its end keeps answering with no row, and CountRows still gives the whole number
  // from there.
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_EQ(reader.CountRows(), 20000);
}

TEST(TraceFile, RowsStillBufferedReachTheFileWhenTheTraceCloses) {
  TempDir dir;
  const auto path = dir.Path() / "trace.csv";
  const std::vector<TraceRow> rows = ManyRows(3);
  {
    TraceFile trace(path.string());
    // There is no Flush on purpose: the three rows reach the file only through the end of the
    // scope.
    for (const TraceRow& row : rows) trace.Row(row);
  }
  EXPECT_EQ(Slurp(path), Text(rows));
}

TEST(TraceFile, RestartEmptiesTheFileAndBeginsWithTheHeader) {
  TempDir dir;
  const auto path = dir.Path() / "trace.csv";
  const std::vector<TraceRow> before = ManyRows(2000), after = ManyRows(2);
  TraceFile trace(path.string());
  for (const TraceRow& row : before) trace.Row(row);
  // The trace is still open and was not flushed, so these bytes left the buffer by themselves.
  // That gives Restart both written and possibly waiting rows to discard.
  ASSERT_GT(std::filesystem::file_size(path), kWriteChunkBytes / 2) << "rows were written out";
  trace.Restart();
  // The header is in the file without a Flush, and rows of the old run must not follow it later.
  // Numbering begins again at pass 1 with the rows of after.
  EXPECT_EQ(Slurp(path), kHeader + "\n");
  for (const TraceRow& row : after) trace.Row(row);
  trace.Flush();
  EXPECT_EQ(Slurp(path), Text(after));
}

TEST(TraceFile, AFileThatCannotBeWrittenIsAFaultAtOnce) {
  TempDir dir;
  const std::string missing = (dir.Path() / "no" / "trace.csv").string();
  EXPECT_EQ(FaultOf([&] { TraceFile trace(missing); }),
            missing + ": cannot write the trace: No such file or directory");
  EXPECT_EQ(FaultOf([&] { TraceFile trace(dir.Path().string()); }),
            dir.Path().string() + ": cannot write the trace: Is a directory");
  // This Linux device opens normally and refuses each write for lack of space. No row is written
  // here, so the fault can only show if the header is sent out without waiting for rows.
  EXPECT_EQ(FaultOf([] { TraceFile trace("/dev/full"); }),
            "/dev/full: cannot write the trace: No space left on device");
}

// The program writes the same trace to a file and to standard output, and a trace the file
// system stops short keeps its whole lines only: the run is told the fault at its end.
TEST(TraceFile, TheProgramsTraceReadsBack) {
  TempDir dir;
  const std::string room = ShellQuote(std::string(VANTLE_SOURCE_DIR) + "/levels/room");
  const auto path = dir.Path() / "trace.csv";
  const RunResult toFile =
      RunVantle("--dir " + room + " --headless --passes 3000 --trace " + ShellQuote(path.string()));
  ASSERT_EQ(toFile.ExitStatus, 0) << toFile.Err;
  const RunResult toOut = RunVantle("--dir " + room + " --headless --passes 3000 --trace -");
  ASSERT_EQ(toOut.ExitStatus, 0) << toOut.Err;
  // The comparison and the count have to come before the limited run, which writes to the same
  // path.
  EXPECT_EQ(toOut.Out, Slurp(path));
  TraceReader reader(path);
  EXPECT_EQ(reader.CountRows(), 3000);

  // ulimit -f counts blocks of 512 or 1024 bytes, as the shell has it; with SIGXFSZ ignored,
  // the write past the limit fails.
  const RunResult cut =
      RunVantle("--dir " + room + " --headless --passes 3000 --trace " + ShellQuote(path.string()),
                "ulimit -f 4; trap '' XFSZ; ");
  EXPECT_EQ(cut.ExitStatus, 1);
  EXPECT_EQ(cut.Err, "vantle: " + path.string() + ": cannot write the trace: File too large\n");
  const std::string kept = Slurp(path);
  // Four blocks are 2048 or 4096 bytes, so the larger size is the bound that holds in either
  // shell.
  EXPECT_LE(kept.size(), 4096u);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), '\n');
  TraceReader cutReader(path);
  const std::vector<TraceRow> rows = ReadAll(cutReader);
  EXPECT_GT(rows.size(), 10u);
  EXPECT_LT(rows.size(), 3000u);
  // The kept rows have to be the beginning of the full trace: both are walked in step from pass 1,
  // so a row lost or changed in the middle fails as well.
  TraceReader full = TraceReader::FromBytes(toOut.Out, "full");
  for (const TraceRow& row : rows) EXPECT_EQ(full.Next(), row);
}

TEST(TraceReader, LineEndsMayBeCrlfAndTheLastMayBeMissing) {
  const std::vector<TraceRow> rows = ManyRows(5);
  std::string noLastEnd = Text(rows);
  noLastEnd.pop_back();
  std::string crlfNoLastEnd = Text(rows, "\r\n");
  // Takes off CR and LF together; removing only the last character would leave a lone CR at the
  // end of the text.
  crlfNoLastEnd.resize(crlfNoLastEnd.size() - 2);
  const struct {
    const char* what;
    std::string text;
    std::vector<TraceRow> rows;
  } cases[] = {
      {"LF", Text(rows), rows},
      {"CRLF", Text(rows, "\r\n"), rows},
      {"no last line end", noLastEnd, rows},
      {"CRLF, no last line end", crlfNoLastEnd, rows},
      {"the header alone", kHeader + "\n", {}},
      {"the header alone, no line end", kHeader, {}},
  };
  // A header with no rows is a valid trace of length 0, unlike an empty file, which is a fault.
  // Each text is read from a file and from memory, and both ways have to give the same rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TraceReader fromFile(dir.Write("trace.csv", c.text));
    EXPECT_EQ(ReadAll(fromFile), c.rows);
    TraceReader fromBytes = TraceReader::FromBytes(c.text, "trace.csv");
    EXPECT_EQ(ReadAll(fromBytes), c.rows);
    EXPECT_EQ(fromBytes.CountRows(), static_cast<int64_t>(c.rows.size()));
  }
}

TEST(TraceReader, FaultsNameLineAndColumn) {
  const std::string h = kHeader + "\n";
  const std::string row1 = "1,2,3,4,5,6,7,8,9,10\n";
  const struct {
    const char* what;
    std::string text;
    std::string message;  // after the file's name
  } cases[] = {
      {"an empty file", "", ": the file is empty; a trace begins with the header " + kHeader},
      {"another program's header", "time,x,y\n1,2,3\n",
       ":1:1: the header has \"time\" where a trace's has pass; a trace's header is " + kHeader},
      {"a header without frame", kHeader.substr(0, kHeader.size() - 6) + "\n",
       ":1:65: the header ends before frame; a trace's header is " + kHeader},
      {"a header with one more column", kHeader + ",z\n",
       ":1:72: the header goes on after frame; a trace's header is " + kHeader},
      {"a header with a misspelt column", "pass,cell_x,cell_y,offset_x,offsety\n",
       ":1:29: the header has \"offsety\" where a trace's has offset_y; a trace's header is " +
           kHeader},
      {"a byte order mark", "\xEF\xBB\xBF" + h,
       ":1:1: the header has \"\\xEF\\xBB\\xBFpass\" where a trace's has pass; a trace's header "
       "is " +
           kHeader},
      {"a missing field", h + "1,2,3,4,5,6,7,8,9\n",
       ":2:18: frame is missing: the row has 9 of 10 fields"},
      {"a row of one field", h + "1\n", ":2:2: cell_x is missing: the row has 1 of 10 fields"},
      {"an extra field", h + "1,2,3,4,5,6,7,8,9,10,11\n",
       ":2:22: a field after frame: a row has 10 fields"},
      {"a comma at the end", h + "1,2,3,4,5,6,7,8,9,10,\n",
       ":2:22: a field after frame: a row has 10 fields"},
      {"an empty field", h + "1,,3,4,5,6,7,8,9,10\n", ":2:3: cell_x is empty"},
      {"a letter", h + row1 + "2,2,3,4,5,6,7,y,9,10\n", ":3:15: x: \"y\" is not a whole number"},
      {"a letter, CRLF line ends", kHeader + "\r\n" + "1,2,3,4,5,6,7,y,9,10\r\n",
       ":2:15: x: \"y\" is not a whole number"},
      {"a fraction", h + "1,2,3,4,5,6,7,8,9,1.5\n", ":2:19: frame: \"1.5\" is not a whole number"},
      {"a plus sign", h + "1,+2,3,4,5,6,7,8,9,10\n", ":2:3: cell_x: \"+2\" is not a whole number"},
      {"a blank before a number", h + "1,2, 3,4,5,6,7,8,9,10\n",
       ":2:5: cell_y: \" 3\" is not a whole number"},
      {"a CR inside a line", h + "1,2,3\r,4,5,6,7,8,9,10\n",
       ":2:5: cell_y: \"3\\x0D\" is not a whole number"},
      {"one above the 32-bit range", h + "1,2,3,4,5,6,7,2147483648,9,10\n",
       ":2:15: x: \"2147483648\" is outside -2147483648..2147483647"},
      {"one below the 32-bit range", h + "1,2,3,4,5,6,7,8,9,-2147483649\n",
       ":2:19: frame: \"-2147483649\" is outside -2147483648..2147483647"},
      {"a pass beyond 64 bits", h + "99999999999999999999,2,3,4,5,6,7,8,9,10\n",
       ":2:1: pass: \"99999999999999999999\" is outside "
       "-9223372036854775808..9223372036854775807"},
      {"a first pass of 0", h + "0,2,3,4,5,6,7,8,9,10\n",
       ":2:1: pass 0 where pass 1 should come: passes count 1, 2, 3 ..."},
      {"a pass left out", h + row1 + "3,2,3,4,5,6,7,8,9,10\n",
       ":3:1: pass 3 where pass 2 should come: passes count 1, 2, 3 ..."},
      {"a pass twice", h + row1 + row1,
       ":3:1: pass 1 where pass 2 should come: passes count 1, 2, 3 ..."},
      {"an empty line between rows", h + row1 + "\n2,2,3,4,5,6,7,8,9,10\n",
       ":3:1: an empty line where a row should be"},
      {"an empty line at the end", h + row1 + "\r\n", ":3:1: an empty line where a row should be"},
      {"a line that never ends", h + std::string(5000, '7'),
       ":2:1025: the line goes on past 1024 bytes; no trace row is that long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto path = dir.Write("trace.csv", c.text);
    // Construction and reading stand in one call, so it makes no difference to the test which of
    // the two raises the fault.
    EXPECT_EQ(FaultOf([&] {
                TraceReader reader(path);
                ReadAll(reader);
              }),
              path.string() + c.message);
    EXPECT_EQ(FaultOf([&] {
                TraceReader reader = TraceReader::FromBytes(c.text, "given");
                ReadAll(reader);
              }),
              "given" + c.message);
  }
}

TEST(TraceReader, RowsBeforeAFaultAreGiven) {
  TraceReader reader =
      TraceReader::FromBytes(kHeader + "\n1,2,3,4,5,6,7,8,9,10\n2,2,3,4,5,6,7,8,9\n", "t");
  // The sound first row is handed out before the short second one is noticed. CountRows then
  // reports the same fault instead of a count of 1.
  EXPECT_EQ(reader.Next(), (TraceRow{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(FaultOf([&] { reader.Next(); }),
            "t:3:18: frame is missing: the row has 9 of 10 fields");
  EXPECT_EQ(FaultOf([&] { reader.CountRows(); }),
            "t:3:18: frame is missing: the row has 9 of 10 fields");
}

TEST(TraceReader, AFileThatCannotBeReadIsAFault) {
  TempDir dir;
  const auto missing = dir.Path() / "trace.csv";
  // Only the constructor runs, so the fault has to come before the first row is asked for.
  EXPECT_EQ(FaultOf([&] { TraceReader reader(missing); }),
            missing.string() + ": cannot open: No such file or directory");
  EXPECT_EQ(FaultOf([&] { TraceReader reader(dir.Path()); }),
            dir.Path().string() + ": cannot read: it is a directory, not a file");
}

TEST(TraceReader, CountRowsCountsTheWholeFileAndLeavesNextInPlace) {
  TempDir dir;
  const std::vector<TraceRow> rows = ManyRows(4);
  const auto path = dir.Write("trace.csv", Text({rows[0], rows[1]}));
  TraceReader reader(path);
  EXPECT_EQ(reader.Next(), rows[0]);
  // The longer content begins with the same bytes as the shorter one, so the row after rows[0] is
  // rows[1] in both. A count of 4 shows that CountRows looks at the file as it is now, not at a
  // number kept from opening.
  dir.Write("trace.csv", Text(rows));
  EXPECT_EQ(reader.CountRows(), 4);
  EXPECT_EQ(reader.Next(), rows[1]);
}

TEST(TraceCompare, EveryDifferingColumnInColumnOrder) {
  const TraceRow row{412, 4, 2, 10, 0, 1, 0, 130, 64, 1};
  // Changes a copy, so each case differs from the same base row only in the columns its lambda
  // sets.
  auto with = [&](auto change) {
    TraceRow changed = row;
    change(changed);
    return changed;
  };
  const struct {
    const char* what;
    TraceRow expected;
    std::optional<std::string> difference;
  } cases[] = {
      {"the same row", row, std::nullopt},
      {"cell_x and x", with([](TraceRow& r) { r.CellX = 5, r.X = 162; }),
       "pass 412 differs: cell_x 4, expected 5; x 130, expected 162"},
      {"the last column", with([](TraceRow& r) { r.Frame = 0; }),
       "pass 412 differs: frame 1, expected 0"},
      {"each column set apart", with([](TraceRow& r) {
         // Sets the six columns the other cases leave alone, so that together the cases cover all
         // ten.
         r.CellY = 3, r.OffsetX = 11, r.OffsetY = -1, r.DirectionX = -1, r.DirectionY = 1, r.Y = 65;
       }),
       "pass 412 differs: cell_y 2, expected 3; offset_x 10, expected 11; offset_y 0, expected -1; "
       "direction_x 1, expected -1; direction_y 0, expected 1; y 64, expected 65"},
      {"the ends of the range", with([](TraceRow& r) { r.X = INT32_MIN, r.Y = INT32_MAX; }),
       "pass 412 differs: x 130, expected -2147483648; y 64, expected 2147483647"},
      {"the pass itself", with([](TraceRow& r) { r.Pass = 413; }),
       "pass 412 differs: pass 412, expected 413"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first argument is the run's row and gives the pass number at the front and the value
    // before "expected"; the second is the row it should equal. Equal rows give no text at all.
    EXPECT_EQ(TraceDifference(row, c.expected), c.difference);
  }
}

// The first number is the pass where the two part, the second the last pass of the shorter side. A
// second number of 0 means that side has no pass, which gets its own words instead of "pass 0".
TEST(TraceCompare, ARunLongerOrShorterThanTheTrace) {
  EXPECT_EQ(RunLongerThanTrace(2001, 2000),
            "pass 2001 differs: the run has this pass, the trace ends at pass 2000");
  EXPECT_EQ(RunLongerThanTrace(1, 0),
            "pass 1 differs: the run has this pass, the trace has no rows");
  EXPECT_EQ(RunShorterThanTrace(1999, 1998),
            "pass 1999 differs: the trace has this pass, the run ended at pass 1998");
  EXPECT_EQ(RunShorterThanTrace(1, 0),
            "pass 1 differs: the trace has this pass, the run ended before its first pass");
}

}  // namespace
