#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/run/PassObserver.h"
#include "platform/GifFilm.h"

// --gif: a film of the playfield, one frame for every K-th pass, each shown as long as its
// passes take (10 ms a pass). Only the passes it films need their picture drawn.
class FilmRecorder final : public PassObserver {
 public:
  // Starts the film at path; palette holds the colours of the artwork and the background. A
  // path that cannot be written is a fault.
  FilmRecorder(const std::filesystem::path& path, int32_t scale, int32_t every,
               std::vector<uint32_t> palette);

  bool WantsPicture(int64_t pass) const override { return (pass - 1) % every_ == 0; }
  void PassEnded(const PassReport& pass) override;
  void RunEnded(const std::string*) override { film_->Close(); }
  void Restart() override;

 private:
  std::unique_ptr<GifFilm> Start() const;

  std::filesystem::path path_;
  int32_t scale_;
  int32_t every_;
  std::vector<uint32_t> palette_;
  std::unique_ptr<GifFilm> film_;
};

// Every colour of the pictures a pass draws from, and the playfield's background.
std::vector<uint32_t> PaletteOf(const Picture& background, const Picture& block,
                                const Picture& sprites);
