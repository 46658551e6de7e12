#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh directory for one test's files, removed again when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes content (bytes as given) to name inside the directory and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// The whole of a file's bytes, or nothing when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// The names of the files in a directory, sorted.
std::vector<std::string> Listing(const std::filesystem::path& dir);

// The new files a save or a film makes beside file (.NAME.vantle-XXXXXX) that are there now.
std::vector<std::string> NewFilesBeside(const std::filesystem::path& file);

// The result of running the real program.
struct RunResult {
  int ExitStatus = -1;
  std::string Out;
  std::string Err;
};

// Runs the vantle executable (or a copy of it at program) with the given arguments, already
// shell-quoted, behind an optional shell prefix such as "ulimit -v 1000; " or "timeout 5 ",
// and collects its exit status, standard output and standard error.
RunResult RunVantle(const std::string& arguments, const std::string& prefix = "",
                    const std::filesystem::path& program = VANTLE_EXECUTABLE);

// Puts text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// A floor on row 6 with a wall at each end, ten lines of ten: an enemy that starts on row 5
// paces on it for ever.
inline constexpr const char* kPacingFloor =
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0\n";

// Row 3 is a floor; the cell at column 5, row 2 holds a block.
inline constexpr const char* kFloorWithBlock =
    "0,0,0,0,0,0,0,0,0,0\n"
    "0,0,0,0,1,0,0,0,0,0\n"
    "1,1,1,1,1,1,1,1,1,1\n";

// On kFloorWithBlock: entry 2 does nothing, entry 5 turns, so the first command of the pass is
// no turn.
inline constexpr const char* kKeepThenTurn =
    R"(<e><properties Gravity="1" XValue="3" YValue="2" Direction="Left"/>
  <nextBlock>
    <if Item="nextBlock" Operand="NotEqual" Value="0"><setDirection XValue="Keep" YValue=""/></if>
    <if Item="same" Operand="Equal" Value="1"><setDirection XValue="Reverse" YValue=""/></if>
  </nextBlock></e>)";

// Over an empty map: nothing below, the enemy falls out of the bottom of the grid at pass 35,
// and the run faults.
inline constexpr const char* kFallsOut =
    R"(<e><properties Gravity="1" XValue="1" YValue="8" Direction=""/></e>)";

// The usual enemy definition: it starts in the given cell, walks towards growing X, animates
// frames 0 and 1 every 5 passes, and turns around in front of any block.
std::string UsualPlonket(int32_t column = 3, int32_t row = 2);

// The message of the fault that run throws, or "no fault".
std::string FaultOf(const std::function<void()>& run);

// The lines of a program's standard error without its warnings ("...: warning: ...").
std::string WithoutWarnings(const std::string& err);

// What a run that was ended from outside (a lost display, a signal) left in its trace and its
// decision log: Passes, the trace's rows, numbered 1, 2, 3 ... in whole lines; and Fault,
// empty when the log is whole lines and holds the very log of a run of those passes on the
// level, then at most lines of the pass under way at the end.
struct CompletedPasses {
  int64_t Passes = 0;
  std::string Fault;
};
CompletedPasses EveryCompletedPass(const std::filesystem::path& level,
                                   const std::filesystem::path& trace,
                                   const std::filesystem::path& log);

// One row of a headless run's trace of a level: the enemy's cell and its box's corner on the
// playfield (the trace's x and y are GetCoords', a cell to the right of and below it), and its
// frame.
struct Traced {
  int32_t Column, Row, X, Y, Frame;
};

// The rows of a headless run of the level for that many passes, indexed by pass (row 0 stands
// before the first pass).
std::vector<Traced> TraceOf(const std::filesystem::path& level, int64_t passes);

// The passes at which the trace first has the enemy in the cell, in order.
std::vector<int64_t> Entries(const std::vector<Traced>& trace, int32_t column, int32_t row);
