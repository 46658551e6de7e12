#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Picture.h"

// An animated GIF of a run, written frame by frame as it goes, so that a long run takes no
// more memory than a short one: the pictures enlarged scale times, in exactly their colours,
// looping for ever. The frames go to a new file beside path, which takes its place at Close, or
// up to its last whole frame when the program ends abruptly: an old film of that name stays
// whole until then, and for good when the new one cannot be written (a full disk).
class GifFilm {
 public:
  // Starts the film at path for pictures of width x height. palette lists the colours the
  // pictures are expected to hold (0x00RRGGBB, repeats allowed, at most 256 different); a frame
  // may still show others. A path of "-" is standard output. A path that cannot be written is a
  // fault.
  GifFilm(const std::filesystem::path& path, int32_t width, int32_t height, int32_t scale,
          std::vector<uint32_t> palette);

  // Closes the film quietly if Close was not called, putting it in place; a fault here is
  // dropped.
  ~GifFilm();

  GifFilm(const GifFilm&) = delete;
  GifFilm& operator=(const GifFilm&) = delete;

  // Adds the picture, shown for delayCentiseconds (0 to 65535). A picture of another size, a
  // frame of more than 256 colours, a write error, or a film already closed is a fault.
  void AddFrame(const Picture& picture, int32_t delayCentiseconds);

  // Writes what is left, ends the file and puts it in place; a write error is a fault, and the
  // new file then goes. Closing twice does nothing.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
