#pragma once

#include <cstdint>
#include <string>

#include "enemy/clsEnemy.h"
#include "platform/Picture.h"
#include "playfield/Form1.h"
#include "playfield/StartUpReport.h"

// What one completed pass of the frame loop did, for whoever watches the run.
struct PassReport {
  int64_t Pass;              // counted from 1
  const clsEnemy& Enemy;     // after the pass
  const Pose& Where;         // where the pass put the enemy and which frame it drew
  const Picture* Playfield;  // the picture the pass drew, or nullptr when it drew none
};

// Watches a run pass by pass: a trace, a comparison, a film, a log; or a view of the run.
// When the run goes back, a file hears each pass only once; a view sees them again.
class PassObserver {
 public:
  virtual ~PassObserver() = default;

  // Whether this is a view of the run, which sees every pass again when the run goes back.
  virtual bool SeesEveryPass() const { return false; }

  // How many passes before the one the run goes back to a view shows (a trail of them): at
  // least that many are run again before it, so that it is seen as a fresh run shows it.
  virtual int64_t PassesRemembered() const { return 0; }

  // A view: the run goes back to the end of the pass given (0: the start), and is told again
  // from the start-up there, its passes after it following.
  virtual void GoesBackTo(int64_t) { Restart(); }

  // A view that shows only where the run stands skips the passes a seek runs through unseen:
  // SkipsAhead tells it they begin (after that pass), SkipsTo where the run stands once they end,
  // as after a go back. A view that records every pass (the breakpoints hit) sees them all.
  virtual bool SkipsPassesUnseen() const { return false; }
  virtual void SkipsAhead(int64_t /*after*/, const clsEnemy&) {}
  virtual void SkipsTo(int64_t pass, const StartUpReport& where) {
    GoesBackTo(pass);
    StartedUp(where);
  }

  // A start-up has ended, told once to every observer that hears it (a file hears a go back to
  // the start no more than its passes): the level read and the enemy on its start before the
  // first pass, or a level that did not read (no enemy), whose fault RunEnded then tells.
  virtual void StartedUp(const StartUpReport&) {}

  // A pass begins.
  virtual void PassBegins(int64_t) {}

  // Whether the picture of this pass is needed; a pass nobody looks at is not drawn.
  virtual bool WantsPicture(int64_t) const { return false; }

  // A pass has completed.
  virtual void PassEnded(const PassReport& pass) = 0;

  // The run stops here and the observer is to stop with it: an answer a compare gives.
  virtual bool StopsRun() const { return false; }

  // The run has ended: by a close, the pass limit, or the fault given.
  virtual void RunEnded(const std::string*) {}

  // Everything written so far is to reach the file, so it can be read while the run waits.
  virtual void Flush() {}

  // The run starts again from its first pass; a file being written starts again with it.
  virtual void Restart() {}
};
