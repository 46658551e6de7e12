/*
 * Writes the trace as CSV through out_, which points either at standard output or at the object's
 * own file.
 */
#include "app/TraceFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/Fault.h"

TraceFile::TraceFile(const std::string& name) : name_(name), out_(&std::cout) {
  if (name != "-") {
    // Cleared so that an older error is not blamed for a failed open; EIO stands in if the open
    // sets none.
    errno = 0;
    file_.open(name, std::ios::binary | std::ios::trunc);
    if (!file_)
      throw Fault(name + ": cannot write the trace: " + std::strerror(errno ? errno : EIO));
    out_ = &file_;
  }
  *out_ << "pass,cell_x,cell_y,offset_x,offset_y,direction_x,direction_y,x,y,frame\n";
}

void TraceFile::Row(const PassReport& pass) {
  const clsEnemy& e = pass.Enemy;
  *out_ << pass.Pass << ',' << e.Cell.X << ',' << e.Cell.Y << ',' << e.Offset.X << ',' << e.Offset.Y
        << ',' << e.Direction.X << ',' << e.Direction.Y << ',' << pass.Where.CoordX << ','
        << pass.Where.CoordY << ',' << pass.Where.Frame << '\n';
}

void TraceFile::Flush() {
  out_->flush();
  // Row checks nothing itself: a stream stays failed after a bad write, so it shows here.
  if (!*out_) throw Fault(name_ + ": cannot write the trace");
}
