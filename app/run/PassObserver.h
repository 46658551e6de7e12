#pragma once

#include <cstdint>
#include <string>

#include "enemy/clsEnemy.h"
#include "platform/Picture.h"
#include "playfield/Form1.h"

// What one completed pass of the frame loop did, for whoever watches the run.
struct PassReport {
  int64_t Pass;              // counted from 1
  const clsEnemy& Enemy;     // after the pass
  const Pose& Where;         // where the pass put the enemy and which frame it drew
  const Picture* Playfield;  // the picture the pass drew, or nullptr when it drew none
};

// Watches a run pass by pass: a trace, a comparison, a film, a log.
class PassObserver {
 public:
  virtual ~PassObserver() = default;

  // The start-up has read the level: the enemy stands on its start, before the first pass.
  virtual void StartedUp(const clsEnemy&) {}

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
