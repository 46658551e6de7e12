#pragma once

#include <cstdint>
#include <string>
#include <variant>

// What the frame loop's passes do until the window asks for something else: one value with its
// data, so that no two flags can disagree. It changes only at the top of a pass.
namespace run_mode {

// The passes go on at the pace; BatchLeft of them still run before the next sleep (0: a new
// batch begins at the next pass).
struct Running {
  int32_t BatchLeft = 0;
};

// Held between passes: the window answers and sleeps, the enemy does not move.
struct Paused {};

// A held run steps: Left passes still run, without sleeping, the last one drawn; Next are the
// passes asked for while these run, stepped once they are done.
struct Stepping {
  int32_t Left = 0;
  int32_t Next = 0;
};

// The run is brought to the end of pass To by the rules, its passes before To unseen. Held: the
// window counts the run as held while it goes (a seek from the window always is; a start again
// of a running run at the pass it showed is not); the run is held on To when it gets there if it
// is held then or HoldsAfter. Rewinds: a held Backspace, which seeks back again from To.
// StepsAfter: passes asked for during the seek, stepped from To.
struct Seeking {
  int64_t To = 0;
  bool Held = true;
  bool HoldsAfter = true;
  bool Rewinds = false;
  int32_t StepsAfter = 0;
};

// A held Backspace between two of its seeks back: at the next pass's top it seeks back as many
// passes as the pace runs forward in a sleep, or holds at the start.
struct Rewinding {};

// A live run holds on a fault until it starts again; Paused is whether it is held or running
// underneath, as it goes on after the start again.
struct Halted {
  std::string Fault;
  bool Paused = false;
};

}  // namespace run_mode

using RunMode = std::variant<run_mode::Running, run_mode::Paused, run_mode::Stepping,
                             run_mode::Seeking, run_mode::Rewinding, run_mode::Halted>;

// Whether the window counts the run as held (the status says "paused").
inline bool IsHeld(const RunMode& mode) {
  if (const auto* seeking = std::get_if<run_mode::Seeking>(&mode)) return seeking->Held;
  if (const auto* halted = std::get_if<run_mode::Halted>(&mode)) return halted->Paused;
  return !std::holds_alternative<run_mode::Running>(mode);
}

// What the window asks of the run, queued and carried out at the top of the next pass in the
// order asked. Value is the passes of Step and the pass of StartAgainAt and SeekTo, whether a
// Rewind is on (1) or off (0), and the pass a seek has reached for Landed; Fault is a Halt's.
struct RunRequest {
  enum class Kind : uint8_t {
    TogglePause,
    Step,
    Faster,
    Slower,
    Restart,
    StartAgainAt,
    SeekTo,
    Rewind,
    Landed,  // the run's own: the pass a seek brings it to has ended
    Halt,    // the run's own: a live run's fault holds it
  };
  Kind What;
  int64_t Value = 0;
  std::string Fault{};
};
