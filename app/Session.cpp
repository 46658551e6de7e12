#include "app/Session.h"

#include <string>

#include "base/Fault.h"

namespace {

// Whether the enemy's box lies wholly outside the playfield, where nothing of it is drawn.
bool OutOfSight(const Pose& pose) {
  constexpr int64_t kBoxWidth = 33, kBoxHeight = 38, kPlayfield = 320;
  return int64_t{pose.X} + kBoxWidth <= 0 || pose.X >= kPlayfield ||
         int64_t{pose.Y} + kBoxHeight <= 0 || pose.Y >= kPlayfield;
}

}  // namespace

Session::Session(Form1& form, std::optional<int64_t> passLimit, bool drawEveryPass)
    : form_(form), passLimit_(passLimit), drawEveryPass_(drawEveryPass) {}

void Session::Observe(PassObserver& observer) {
  observers_.push_back(&observer);
}

void Session::Run() {
  try {
    RunLoop();
  } catch (const Fault& fault) {
    // Every observer hears of the fault; one that cannot finish its file then has nothing
    // to add to the fault itself.
    const std::string message = fault.what();
    for (PassObserver* observer : observers_) {
      try {
        observer->RunEnded(&message);
      } catch (const Fault&) {
      }
    }
    throw;
  }
  for (PassObserver* observer : observers_) observer->RunEnded(nullptr);
}

void Session::RunLoop() {
  try {
    form_.Form_Load(*this);
  } catch (const Fault& fault) {
    if (pass_ == completed_) throw;  // the start-up, or an observer after its pass
    const clsEnemy& enemy = form_.Enemy();
    throw Fault("pass " + std::to_string(pass_) + ": " + fault.what() + " (enemy at column " +
                std::to_string(enemy.Cell.X) + ", row " + std::to_string(enemy.Cell.Y) + ")");
  }
}

void Session::ReportWarnings(std::function<void(const Warning&)> report, bool strict) {
  reportWarning_ = std::move(report);
  strict_ = strict;
}

void Session::StartedUp(Form1& form) {
  for (const Warning& warning : form.Warnings()) Warn(warning);
  if (strict_ && warned_) {
    int16_t cancel = 0;
    form.Form_Unload(cancel);
  }
}

void Session::Warn(const Warning& warning) {
  warned_ = true;
  if (reportWarning_) reportWarning_(warning);
}

void Session::PassBegins(Form1& form) {
  ++pass_;
  // The last pass runs as if the window had been closed during its event pump.
  if (passLimit_ && pass_ >= *passLimit_) {
    int16_t cancel = 0;
    form.Form_Unload(cancel);
  }
  drawsPass_ = drawEveryPass_;
  for (PassObserver* observer : observers_) observer->PassBegins(pass_);
  for (const PassObserver* observer : observers_)
    drawsPass_ = drawsPass_ || observer->WantsPicture(pass_);
}

void Session::PassEnded(Form1& form, const Pose& pose) {
  completed_ = pass_;
  lastPose_ = pose;
  if (!outOfSight_ && OutOfSight(pose)) {
    outOfSight_ = true;
    const Coord& cell = form.Enemy().Cell;
    Warn(Warning{"", 0, 0,
                 "pass " + std::to_string(pass_) + ": the enemy walked out of sight at column " +
                     std::to_string(cell.X) + ", row " + std::to_string(cell.Y)});
  }
  lastDrawn_ = drawsPass_;
  const PassReport report{pass_, form.Enemy(), pose, drawsPass_ ? &form.picMain : nullptr};
  bool stop = false;
  for (PassObserver* observer : observers_) {
    observer->PassEnded(report);
    stop = stop || observer->StopsRun();
  }
  if (stop) {
    int16_t cancel = 0;
    form.Form_Unload(cancel);
  }
}

const Picture& Session::LastPicture() {
  if (lastPose_ && !lastDrawn_) {
    form_.DrawPlayfield(*lastPose_);
    lastDrawn_ = true;
  }
  return form_.picMain;
}
