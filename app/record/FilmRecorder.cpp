#include "app/record/FilmRecorder.h"

#include <algorithm>

#include "platform/WindowGeometry.h"

namespace {

// The length of a pass on the screen, in the film's hundredths of a second.
constexpr int32_t kPassCentiseconds = 1;

}  // namespace

FilmRecorder::FilmRecorder(const std::filesystem::path& path, int32_t scale, int32_t every,
                           std::vector<uint32_t> palette)
    : path_(path), scale_(scale), every_(every), palette_(std::move(palette)), film_(Start()) {}

std::unique_ptr<GifFilm> FilmRecorder::Start() const {
  return std::make_unique<GifFilm>(path_, kPlayfieldSide, kPlayfieldSide, scale_, palette_);
}

void FilmRecorder::PassEnded(const PassReport& pass) {
  if (pass.Playfield && WantsPicture(pass.Pass)) {
    film_->AddFrame(*pass.Playfield, every_ * kPassCentiseconds);
  }
}

void FilmRecorder::Restart() {
  film_.reset();  // the old film is closed before its file is written anew
  film_ = Start();
}

std::vector<uint32_t> PaletteOf(const Picture& background, const Picture& block,
                                const Picture& sprites) {
  std::vector<uint32_t> colors{background.BackColor()};
  for (const Picture* picture : {&block, &sprites}) {
    colors.insert(colors.end(), picture->Pixels().begin(), picture->Pixels().end());
  }
  std::sort(colors.begin(), colors.end());
  colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
  return colors;
}
