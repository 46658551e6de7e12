#include "app/record/TraceRecorder.h"

#include "app/record/TraceCompare.h"

TraceRow TraceRowOf(const PassReport& pass) {
  const clsEnemy& e = pass.Enemy;
  return TraceRow{pass.Pass,         e.Cell.X,        e.Cell.Y,      e.Offset.X,
                  e.Offset.Y,        e.Direction.X,   e.Direction.Y, pass.Where.CoordX,
                  pass.Where.CoordY, pass.Where.Frame};
}
