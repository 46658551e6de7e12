#include "platform/GifFilm.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/Fault.h"
#include "base/TextFile.h"
#include "platform/LineWriter.h"

namespace {

// A GIF's sides, positions and delays are 16-bit, and a colour table holds at most 256 colours.
constexpr int32_t kLargestSide = 65535;
constexpr int32_t kLargestDelay = 65535;
constexpr size_t kMostColors = 256;

// A GIF's last byte, which a film cut short gets after its last whole frame.
constexpr char kTrailer = 0x3B;

// giflib's way out to the file. After a failed write nothing more goes out, and giflib is
// told so.
int WriteOut(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* writer = static_cast<LineWriter*>(gif->UserData);
  if (writer->Failed()) return 0;
  writer->Add(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
  return length;
}

// giflib's colour table, freed by giflib.
struct FreeColorMap {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, FreeColorMap>;

// The colours of a GIF colour table and the index of each.
class ColorTable {
 public:
  // The colours in the order given, each once. The caller keeps to kMostColors.
  explicit ColorTable(const std::vector<uint32_t>& colors) {
    for (uint32_t color : colors) {
      if (index_.emplace(color, static_cast<GifByteType>(colors_.size())).second) {
        colors_.push_back(color);
      }
    }
  }

  bool Holds(uint32_t color) const { return index_.count(color) != 0; }

  // The index of a colour the table holds.
  GifByteType IndexOf(uint32_t color) {
    if (color != lastColor_ || !lastIndex_) lastIndex_ = index_.at(color);
    lastColor_ = color;
    return *lastIndex_;
  }

  // The table as giflib takes it: padded with black to a power of two of at least 2 entries.
  ColorMap MakeMap() const {
    int size = 2;
    while (static_cast<size_t>(size) < colors_.size()) size *= 2;
    ColorMap map(GifMakeMapObject(size, nullptr));
    if (!map) throw Fault("out of memory for a colour table of the film");
    for (int i = 0; i < size; ++i) {
      const uint32_t color = static_cast<size_t>(i) < colors_.size() ? colors_[i] : 0;
      map->Colors[i] =
          GifColorType{static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                       static_cast<GifByteType>(color)};
    }
    return map;
  }

 private:
  std::vector<uint32_t> colors_;
  std::unordered_map<uint32_t, GifByteType> index_;
  uint32_t lastColor_ = 0;  // a cache: neighbouring pixels mostly share their colour
  std::optional<GifByteType> lastIndex_;
};

// A rectangle of the picture, in picture pixels.
struct Patch {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// The smallest rectangle outside which now equals before, or nothing when they are equal.
std::optional<Patch> Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now,
                             int32_t width, int32_t height) {
  const auto row = [&](const std::vector<uint32_t>& pixels, int32_t y) {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  };
  const auto rowDiffers = [&](int32_t y) {
    return std::memcmp(row(before, y), row(now, y), sizeof(uint32_t) * width) != 0;
  };
  int32_t top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return std::nullopt;
  int32_t bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
  int32_t left = width;
  int32_t right = -1;
  for (int32_t y = top; y <= bottom; ++y) {
    const uint32_t* was = row(before, y);
    const uint32_t* is = row(now, y);
    for (int32_t x = 0; x < left; ++x) {
      if (was[x] != is[x]) left = x;
    }
    for (int32_t x = width - 1; x > right; --x) {
      if (was[x] != is[x]) right = x;
    }
  }
  return Patch{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

struct GifFilm::Impl {
  // The film's frames are written to a new file beside path, which takes its place once the
  // film is finished: an old film of that name stays whole until then.
  Impl(const std::filesystem::path& path, std::vector<uint32_t> palette)
      : writer(path, LineWriter::Landing::ReplacedAtEnd, "the film", std::string(1, kTrailer)),
        global(palette) {}

  std::string file;
  int32_t width = 0;
  int32_t height = 0;
  int32_t scale = 1;
  LineWriter writer;           // its whole units are the header and each frame
  GifFileType* gif = nullptr;  // null once the film is closed
  ColorTable global;
  std::vector<uint32_t> shown;  // what the film shows after its last frame, in picture pixels
  // The last frame is written when the next one comes, so that unchanged pictures after it
  // only lengthen its delay.
  std::optional<Patch> pending;
  std::optional<ColorTable> pendingTable;  // its own colours, when the global table lacks some
  int32_t pendingDelay = 0;
  std::vector<GifByteType> line;  // one row of the film

  ~Impl() { Abandon(); }

  // Lets go of the film: its new file goes, and an old film of its name stays.
  void Abandon() {
    if (gif) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    writer.Discard();
  }

  // Abandons the film and throws the fault of the failed write, the file's or giflib's.
  [[noreturn]] void WriteFailed(int gifError) {
    Abandon();
    if (writer.Failed()) writer.ThrowFailure();
    throw Fault(file + ": cannot write the film: " + GifErrorString(gifError));
  }

  void Check(int result) {
    if (result == GIF_ERROR) WriteFailed(gif->Error);
  }

  // The NETSCAPE2.0 extension: play the film again and again.
  void WriteLoop() {
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                               'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};  // sub-block 1, loop count 0: forever
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif, sizeof kApplication, kApplication));
    Check(EGifPutExtensionBlock(gif, sizeof kForever, kForever));
    Check(EGifPutExtensionTrailer(gif));
  }

  // Writes the pending frame: the patch of what is shown, left in place for the next frame.
  void WritePending() {
    if (!pending) return;
    const Patch patch = *std::exchange(pending, std::nullopt);
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, pendingDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    ColorTable& table = pendingTable ? *pendingTable : global;
    const ColorMap local = pendingTable ? pendingTable->MakeMap() : nullptr;
    // giflib 5.2 forgets, without freeing it, the last frame's own table when a frame comes
    // without one; it is freed here.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(std::exchange(gif->Image.ColorMap, nullptr));
    }
    Check(EGifPutImageDesc(gif, patch.Left * scale, patch.Top * scale, patch.Width * scale,
                           patch.Height * scale, false, local.get()));
    line.resize(static_cast<size_t>(patch.Width * scale));
    for (int32_t y = patch.Top; y < patch.Top + patch.Height; ++y) {
      const uint32_t* pixel = shown.data() + static_cast<size_t>(y) * width + patch.Left;
      for (size_t x = 0; x < line.size(); x += static_cast<size_t>(scale)) {
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(x), scale, table.IndexOf(*pixel++));
      }
      for (int32_t k = 0; k < scale; ++k) {
        Check(EGifPutLine(gif, line.data(), static_cast<int>(line.size())));
      }
    }
    pendingTable.reset();
  }

  // The patch's own colours when the global table lacks one of them. More colours than a
  // table holds is a fault.
  std::optional<ColorTable> OwnColors(const Picture& picture, const Patch& patch) const {
    const auto pixels = [&](const auto& visit) {
      for (int32_t y = patch.Top; y < patch.Top + patch.Height; ++y) {
        const uint32_t* pixel = picture.Pixels().data() + static_cast<size_t>(y) * width;
        for (int32_t x = patch.Left; x < patch.Left + patch.Width; ++x) {
          if (!visit(pixel[x])) return;
        }
      }
    };
    bool outside = false;
    std::optional<uint32_t> last;  // neighbouring pixels mostly share their colour
    pixels([&](uint32_t color) {
      if (color == last) return true;
      last = color;
      outside = !global.Holds(color);
      return !outside;
    });
    if (!outside) return std::nullopt;
    std::unordered_set<uint32_t> seen;
    pixels([&](uint32_t color) { return seen.insert(color), seen.size() <= kMostColors; });
    if (seen.size() > kMostColors) {
      throw Fault(file + ": a frame of the film holds more than 256 colours");
    }
    return ColorTable(std::vector<uint32_t>(seen.begin(), seen.end()));
  }
};

GifFilm::GifFilm(const std::filesystem::path& path, int32_t width, int32_t height, int32_t scale,
                 std::vector<uint32_t> palette) {
  const bool toStandardOutput = path == "-";
  const std::string file = toStandardOutput ? "standard output" : FileLabel(path);
  if (width < 1 || height < 1 || scale < 1 || width > kLargestSide / scale ||
      height > kLargestSide / scale) {
    throw Fault(file + ": a film of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels at scale " + std::to_string(scale) + " does not fit a GIF");
  }
  std::sort(palette.begin(), palette.end());
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  if (palette.size() > kMostColors) {
    throw Fault(file + ": the film's palette has " + std::to_string(palette.size()) +
                " colours; a GIF holds at most 256");
  }
  impl_ = std::make_unique<Impl>(path, std::move(palette));
  Impl& film = *impl_;
  film.file = file;
  film.width = width;
  film.height = height;
  film.scale = scale;
  int error = 0;
  film.gif = EGifOpen(&film.writer, WriteOut, &error);
  if (!film.gif) throw Fault(file + ": cannot write the film: " + GifErrorString(error));
  EGifSetGifVersion(film.gif, true);
  const ColorMap global = film.global.MakeMap();
  film.Check(EGifPutScreenDesc(film.gif, width * scale, height * scale, 8, 0, global.get()));
  film.WriteLoop();
  film.writer.EndUnit();
}

GifFilm::~GifFilm() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the film keeps what reached the file.
  }
}

void GifFilm::AddFrame(const Picture& picture, int32_t delayCentiseconds) {
  Impl& film = *impl_;
  if (!film.gif) throw Fault(film.file + ": the film is closed; no frame can be added");
  if (picture.Width() != film.width || picture.Height() != film.height) {
    throw Fault(film.file + ": a picture of " + std::to_string(picture.Width()) + " x " +
                std::to_string(picture.Height()) + " pixels in a film of " +
                std::to_string(film.width) + " x " + std::to_string(film.height));
  }
  if (delayCentiseconds < 0 || delayCentiseconds > kLargestDelay) {
    throw Fault(film.file + ": a frame's delay of " + std::to_string(delayCentiseconds) +
                " centiseconds is outside 0 to 65535");
  }
  const std::optional<Patch> changed =
      film.shown.empty() ? Patch{0, 0, film.width, film.height}
                         : Changed(film.shown, picture.Pixels(), film.width, film.height);
  if (!changed && film.pendingDelay + delayCentiseconds <= kLargestDelay) {
    film.pendingDelay += delayCentiseconds;
    return;
  }
  // An unchanged picture whose delay no longer fits the last frame's gets a frame of one pixel.
  const Patch patch = changed.value_or(Patch{0, 0, 1, 1});
  std::optional<ColorTable> table = film.OwnColors(picture, patch);
  film.WritePending();
  film.writer.EndUnit();
  if (film.writer.Failed()) film.WriteFailed(E_GIF_ERR_WRITE_FAILED);
  if (film.shown.empty()) {
    film.shown = picture.Pixels();
  } else {  // only the patch's rows can differ
    const auto rows =
        picture.Pixels().begin() + static_cast<std::ptrdiff_t>(patch.Top) * film.width;
    std::copy(rows, rows + static_cast<std::ptrdiff_t>(patch.Height) * film.width,
              film.shown.begin() + static_cast<std::ptrdiff_t>(patch.Top) * film.width);
  }
  film.pending = patch;
  film.pendingTable = std::move(table);
  film.pendingDelay = delayCentiseconds;
}

void GifFilm::Close() {
  Impl& film = *impl_;
  if (!film.gif) return;
  film.WritePending();
  int error = 0;
  if (EGifCloseFile(std::exchange(film.gif, nullptr), &error) == GIF_ERROR) film.WriteFailed(error);
  film.writer.EndLastUnit();
  film.writer.Finish();  // the new film takes the old one's place
}
