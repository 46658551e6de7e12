#pragma once

#include <SDL.h>

#include <string>

#include "base/Fault.h"

// Holds a surface's pixels in place while they are read or written.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface) : surface_(surface) {
    if (SDL_LockSurface(surface_) != 0) {
      throw Fault(std::string("cannot draw the window: ") + SDL_GetError());
    }
  }
  ~SurfaceLock() { SDL_UnlockSurface(surface_); }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
};
