#include "platform/TextPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "base/Fault.h"
#include "platform/LayerDrawing.h"

// The font file, built into the program.
extern const unsigned char kAsset_DejaVuSansMono[];
extern const std::size_t kAsset_DejaVuSansMono_size;

namespace {

[[noreturn]] void ThrowFontFault() {
  throw Fault(std::string("cannot open the built-in font: ") + TTF_GetError());
}

// The length of the UTF-8 sequence that begins with this byte; a stray byte counts as one.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The text split at every line end.
std::vector<std::string> Paragraphs(const std::string& text) {
  // Split by hand: a string stream costs more to make than the status line's wrap as a whole.
  std::vector<std::string> paragraphs;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    paragraphs.emplace_back(text, begin, end - begin);
    begin = end + 1;
  }
  return paragraphs;
}

// The text split at every space; two spaces in a row leave an empty word between them.
std::vector<std::string> Words(const std::string& paragraph) {
  std::vector<std::string> words(1);
  for (char c : paragraph) {
    if (c == ' ') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

// The code point of the UTF-8 sequence at the byte given, and the sequence's length; a stray
// byte stands for itself.
char32_t PointAt(const std::string& utf8, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  length = std::min(SequenceLength(lead), utf8.size() - at);
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    point = point << 6 | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
  }
  return point;
}

using CoverageHandle = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Coverage from which a pixel reads as ink, or as the ring of a letter.
constexpr uint8_t kInk = 160;

// Texts drawn once are drawn again from their coverage: labels and the lines of the status
// line come back pass after pass. The cache forgets everything when it is full.
constexpr size_t kCachedTexts = 512;

// Texts wrapped once, kept with their lines; forgotten all at once when full.
constexpr size_t kCachedWraps = 64;

// Lines of text drawn over a background of one colour are kept as drawn, up to so many bytes of
// pixels in all: the status line's lines come back showing after showing. The cache forgets
// everything when it is full.
constexpr size_t kCachedRunBytes = size_t{4} << 20;
// A line is kept from the second time it is drawn, and only a small one: a line that changes
// at every showing, or a long line at a large scale, is drawn character by character as ever.
constexpr size_t kSeenRuns = 512;
constexpr int64_t kLargestKeptRun = int64_t{1} << 15;  // pixels

// The text and its colour, as the key of a line kept as drawn.
std::string RunKey(const std::string& utf8, uint32_t argb) {
  std::string key = utf8;
  key.push_back('\0');
  for (int shift = 0; shift < 32; shift += 8) key.push_back(static_cast<char>(argb >> shift));
  return key;
}

// A box of the layer cut to it, in 64 bits for boxes far outside it: columns and rows from the
// first up to (not including) the end.
struct Cut {
  int32_t FirstColumn, EndColumn, FirstRow, EndRow;
  bool Empty() const { return FirstColumn >= EndColumn || FirstRow >= EndRow; }
};
Cut CutToLayer(const Layer& layer, int64_t x, int64_t y, int32_t width, int32_t height) {
  return Cut{static_cast<int32_t>(std::clamp<int64_t>(x, 0, layer.Width)),
             static_cast<int32_t>(std::clamp<int64_t>(x + width, 0, layer.Width)),
             static_cast<int32_t>(std::clamp<int64_t>(y, 0, layer.Height)),
             static_cast<int32_t>(std::clamp<int64_t>(y + height, 0, layer.Height))};
}

// Whether every pixel of the part of the layer is the colour given.
bool AllOf(const Layer& layer, const Cut& cut, uint32_t argb) {
  for (int32_t row = cut.FirstRow; row < cut.EndRow; ++row) {
    const uint32_t* pixels = layer.Pixels.data() + layer.Index(0, row);
    if (!std::all_of(pixels + cut.FirstColumn, pixels + cut.EndColumn,
                     [argb](uint32_t pixel) { return pixel == argb; })) {
      return false;
    }
  }
  return true;
}

}  // namespace

// How much of each pixel of a text's box its letters cover, from 0 to 255, row by row: what
// drawing the text white gives as its alpha.
struct TextPainter::Coverage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Covered;
};

// SDL_ttf counts its own starts and ends, so every painter may start it and end it.
struct TextPainter::Font {
  explicit Font(int32_t pixelHeight) {
    if (pixelHeight < 1) throw Fault("a font must be at least 1 pixel high");
    if (TTF_Init() != 0) ThrowFontFault();
    SDL_RWops* bytes =
        SDL_RWFromConstMem(kAsset_DejaVuSansMono, static_cast<int>(kAsset_DejaVuSansMono_size));
    Handle = bytes != nullptr ? TTF_OpenFontRW(bytes, 1, pixelHeight) : nullptr;
    if (Handle == nullptr) {
      TTF_Quit();
      ThrowFontFault();
    }
    FixedWidth = TTF_FontFaceIsFixedWidth(Handle) != 0;
  }
  ~Font() {
    TTF_CloseFont(Handle);
    TTF_Quit();
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Where one character's ink lies from its pen position, and how far it moves the pen.
  struct Metrics {
    int Left = 0;
    int Right = 0;
    int Advance = 0;
  };

  const Metrics& MetricsOf(char32_t point) {
    // Nearly every character drawn is plain ASCII: those are looked up without hashing.
    if (point < ascii.size()) {
      if (!asciiKnown[point]) {
        ascii[point] = Measured(point);
        asciiKnown[point] = true;
      }
      return ascii[point];
    }
    auto found = metrics.find(point);
    if (found == metrics.end()) found = metrics.emplace(point, Measured(point)).first;
    return found->second;
  }

  Metrics Measured(char32_t point) const {
    Metrics m;
    int top = 0, bottom = 0;
    if (TTF_GlyphMetrics32(Handle, point, &m.Left, &m.Right, &bottom, &top, &m.Advance) != 0) {
      m = Metrics{};
    }
    return m;
  }

  // The text drawn white by SDL_ttf, as its coverage.
  Coverage Rendered(const std::string& utf8) const {
    const CoverageHandle white(
        TTF_RenderUTF8_Blended(Handle, utf8.c_str(), SDL_Color{255, 255, 255, 255}),
        &SDL_FreeSurface);
    if (!white) throw Fault(std::string("cannot draw text: ") + TTF_GetError());
    const SDL_PixelFormat* format = white->format;
    Coverage coverage{white->w, white->h, {}};
    coverage.Covered.reserve(static_cast<size_t>(white->w) * static_cast<size_t>(white->h));
    for (int32_t row = 0; row < white->h; ++row) {
      const auto* pixels = reinterpret_cast<const Uint32*>(
          static_cast<const uint8_t*>(white->pixels) + static_cast<ptrdiff_t>(row) * white->pitch);
      for (int32_t column = 0; column < white->w; ++column) {
        coverage.Covered.push_back(
            static_cast<uint8_t>((pixels[column] & format->Amask) >> format->Ashift));
      }
    }
    return coverage;
  }

  // A plain ASCII character, drawn once: the status line is made of them, and they are found
  // by their byte, without a string or a hash.
  const Coverage& AsciiCoverage(unsigned char character) {
    std::unique_ptr<Coverage>& known = asciiCoverage[character];
    if (!known) {
      known = std::make_unique<Coverage>(Rendered(std::string(1, static_cast<char>(character))));
      if (character == '0') MarkTheZero(*known);
    }
    return *known;
  }

  // The font's zero has a dot inside, which sets it apart from the letter O; at the small sizes
  // of the status line and the panel at scale 1 it is drawn as a pixel or two of grey that the
  // eye misses. There the zero gets a slash across its inside, from the bottom left to the top
  // right, in full ink, as the zeros of terminal fonts have.
  static void MarkTheZero(Coverage& zero) {
    const auto at = [&zero](int32_t x, int32_t y) -> uint8_t& {
      return zero.Covered[static_cast<size_t>(y) * static_cast<size_t>(zero.Width) +
                          static_cast<size_t>(x)];
    };
    // The rows of the ring, and in each the columns of its sides.
    int32_t top = -1, bottom = -1;
    std::vector<std::pair<int32_t, int32_t>> sides(static_cast<size_t>(zero.Height), {-1, -1});
    for (int32_t y = 0; y < zero.Height; ++y) {
      for (int32_t x = 0; x < zero.Width; ++x) {
        if (at(x, y) < kInk) continue;
        if (top < 0) top = y;
        bottom = y;
        auto& [left, right] = sides[static_cast<size_t>(y)];
        if (left < 0) left = x;
        right = x;
      }
    }
    // The inside, between the ring's top and bottom rows.
    const int32_t first = top + 1, last = bottom - 1;
    if (top < 0 || last < first) return;
    int32_t strong = 0;
    for (int32_t y = first; y <= last; ++y) {
      const auto [left, right] = sides[static_cast<size_t>(y)];
      for (int32_t x = left + 1; x < right; ++x) strong += at(x, y) >= kInk ? 1 : 0;
    }
    if (strong >= 3) return;  // the dot is seen as it is
    for (int32_t y = first; y <= last; ++y) {
      const auto [left, right] = sides[static_cast<size_t>(y)];
      if (right - left < 2) continue;
      // From the inside's left column at the last row to its right column at the first.
      const int32_t span = right - left - 2, rows = std::max(1, last - first);
      at(left + 1 + (span * (last - y) + rows / 2) / rows, y) = 255;
    }
  }

  // A line of text as drawn over an opaque background of one colour: its box, from Left
  // pixels right of where the text is drawn, and its pixels.
  struct Run {
    uint32_t Background = 0;
    int32_t Left = 0;
    Layer Drawn;
  };

  // Keeps the run; when the cache is full it forgets the others first.
  const Run& Keep(const std::string& key, Run run) {
    const size_t bytes = run.Drawn.Pixels.size() * sizeof(uint32_t);
    const auto known = runs.find(key);
    if (known != runs.end()) {
      runBytes -= known->second.Drawn.Pixels.size() * sizeof(uint32_t);
      runs.erase(known);
    }
    if (runBytes + bytes > kCachedRunBytes) {
      runs.clear();
      runBytes = 0;
    }
    runBytes += bytes;
    return runs.emplace(key, std::move(run)).first->second;
  }

  TTF_Font* Handle = nullptr;
  bool FixedWidth = false;  // as the face says; asked once, since every text asks it
  std::array<Metrics, 128> ascii{};
  std::array<bool, 128> asciiKnown{};
  std::array<std::unique_ptr<Coverage>, 128> asciiCoverage{};
  std::unordered_map<char32_t, Metrics> metrics;
  std::unordered_map<std::string, Coverage> coverage;
  std::unordered_map<std::string, std::vector<std::string>> wrapped;  // by text and width
  std::unordered_set<std::string> seenRuns;                           // lines drawn once, by RunKey
  std::unordered_map<std::string, Run> runs;                          // by RunKey
  size_t runBytes = 0;                                                // the pixels of all runs
};

TextPainter::TextPainter(int32_t pixelHeight) : font_(std::make_unique<Font>(pixelHeight)) {}

TextPainter::~TextPainter() = default;

int32_t TextPainter::LineHeight() const {
  return TTF_FontLineSkip(font_->Handle);
}

int32_t TextPainter::Width(const std::string& utf8) const {
  if (utf8.empty()) return 0;
  // In a font of one width the pens move alike, and the box from the first ink (or pen) to the
  // last is what SDL_ttf would measure, without shaping the text anew every time.
  if (font_->FixedWidth) {
    int pen = 0, left = 0, right = 0;
    for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
      const Font::Metrics& m = font_->MetricsOf(PointAt(utf8, at, length));
      left = std::min(left, pen + m.Left);
      right = std::max(right, pen + m.Right);
      pen += m.Advance;
      right = std::max(right, pen);
    }
    return right - left;
  }
  int width = 0;
  if (TTF_SizeUTF8(font_->Handle, utf8.c_str(), &width, nullptr) != 0) return 0;
  return width;
}

namespace {

// Blends white text's coverage into the layer in the colour given, its top-left corner at
// (x, y), cut to the layer.
void BlendCoverage(Layer& layer, int64_t x, int64_t y, const TextPainter::Coverage& coverage,
                   uint32_t argb) {
  const uint32_t colour = argb & 0xFFFFFF;
  const uint32_t inkAlpha = AlphaOf(argb);
  // The part of the text's box inside the layer, in 64 bits for boxes far outside it.
  const auto firstRow = static_cast<int32_t>(std::clamp<int64_t>(-y, 0, coverage.Height));
  const auto endRow =
      static_cast<int32_t>(std::clamp<int64_t>(layer.Height - y, 0, coverage.Height));
  const auto firstColumn = static_cast<int32_t>(std::clamp<int64_t>(-x, 0, coverage.Width));
  const auto endColumn =
      static_cast<int32_t>(std::clamp<int64_t>(layer.Width - x, 0, coverage.Width));
  for (int32_t row = firstRow; row < endRow; ++row) {
    const uint8_t* covers =
        coverage.Covered.data() + static_cast<size_t>(row) * static_cast<size_t>(coverage.Width);
    uint32_t* into = layer.Pixels.data() + layer.Index(0, static_cast<int32_t>(y + row));
    for (int32_t column = firstColumn; column < endColumn; ++column) {
      const uint32_t covered = covers[column];
      if (covered == 0) continue;
      const uint32_t alpha = (covered * inkAlpha + 127) / 255;
      uint32_t& pixel = into[x + column];
      // What BlendOver gives, without its call for the two common pixels of text over the
      // status line's opaque strip: fully covered in an opaque ink, and edges over the strip.
      if (alpha == 255) {
        pixel = colour | 0xFF000000;
      } else if (alpha != 0 && AlphaOf(pixel) == 255) {
        pixel = 0xFF000000 | BlendOverOpaque(alpha << 24 | colour, pixel);
      } else {
        pixel = BlendOver(alpha << 24 | colour, pixel);
      }
    }
  }
}

}  // namespace

const TextPainter::Coverage& TextPainter::CoverageOf(const std::string& utf8) const {
  auto cached = font_->coverage.find(utf8);
  if (cached == font_->coverage.end()) {
    Coverage rendered = font_->Rendered(utf8);
    if (font_->coverage.size() >= kCachedTexts) font_->coverage.clear();
    cached = font_->coverage.emplace(utf8, std::move(rendered)).first;
  }
  return cached->second;
}

const TextPainter::Coverage& TextPainter::CharacterAt(const std::string& utf8, size_t at,
                                                      size_t length) const {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  return lead < 0x80 ? font_->AsciiCoverage(lead) : CoverageOf(utf8.substr(at, length));
}

int TextPainter::FirstInk(const std::string& utf8) const {
  int left = 0;
  int pen = 0;
  for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
    const Font::Metrics& m = font_->MetricsOf(PointAt(utf8, at, length));
    left = std::min(left, pen + m.Left);
    pen += m.Advance;
  }
  return left;
}

std::vector<TextPainter::Placed> TextPainter::PlaceCharacters(const std::string& utf8) const {
  // In a font of one width every character stands at its pen position whatever its
  // neighbours, as SDL_ttf would place it: the text is put together from characters drawn
  // once, so a line that changes pass after pass costs no new rendering.
  std::vector<Placed> placed;
  const int left = FirstInk(utf8);
  int pen = 0;
  for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
    const char32_t point = PointAt(utf8, at, length);
    const Font::Metrics& m = font_->MetricsOf(point);
    Placed character{point, at, length, pen - left + std::min(0, m.Left), 0, 0};
    character.Right = character.Left;
    if (utf8[at] != ' ') {
      const Coverage& drawn = CharacterAt(utf8, at, length);
      character.Right = character.Left + drawn.Width;
      character.Height = drawn.Height;
    }
    placed.push_back(character);
    pen += m.Advance;
  }
  return placed;
}

void TextPainter::DrawCharacters(Layer& layer, int64_t x, int64_t y, const std::string& utf8,
                                 uint32_t argb) const {
  for (const Placed& character : PlaceCharacters(utf8)) {
    if (!character.Inked()) continue;
    BlendCoverage(layer, x + character.Left, y, CharacterAt(utf8, character.At, character.Length),
                  argb);
  }
}

void TextPainter::Draw(Layer& layer, int32_t x, int32_t y, const std::string& utf8,
                       uint32_t argb) const {
  if (utf8.empty() || AlphaOf(argb) == 0) return;
  if (!font_->FixedWidth) {
    BlendCoverage(layer, x, y, CoverageOf(utf8), argb);
    return;
  }
  // Over a background of one opaque colour, the text's box comes out the same wherever it is
  // drawn: a line drawn there before is copied as it was drawn, after its box is checked to
  // hold only that colour still.
  const std::string key = RunKey(utf8, argb);
  const auto paste = [&](const Font::Run& run) {
    const Cut cut = CutToLayer(layer, int64_t{x} + run.Left, y, run.Drawn.Width, run.Drawn.Height);
    if (!AllOf(layer, cut, run.Background)) return false;
    for (int32_t row = cut.FirstRow; row < cut.EndRow; ++row) {
      const uint32_t* from = run.Drawn.Pixels.data() +
                             run.Drawn.Index(static_cast<int32_t>(cut.FirstColumn - x - run.Left),
                                             static_cast<int32_t>(row - y));
      std::copy(from, from + (cut.EndColumn - cut.FirstColumn),
                layer.Pixels.data() + layer.Index(cut.FirstColumn, row));
    }
    return true;
  };
  if (const auto known = font_->runs.find(key);
      known != font_->runs.end() && paste(known->second)) {
    return;
  }
  if (font_->seenRuns.count(key) == 0) {
    if (font_->seenRuns.size() >= kSeenRuns) font_->seenRuns.clear();
    font_->seenRuns.insert(key);
    DrawCharacters(layer, x, y, utf8, argb);
    return;
  }
  // The box of the characters drawn, from the first column of ink (or pen) on.
  int boxLeft = 0, boxRight = 0, boxHeight = 0;
  bool inked = false;
  for (const Placed& character : PlaceCharacters(utf8)) {
    if (!character.Inked()) continue;
    boxLeft = inked ? std::min(boxLeft, character.Left) : character.Left;
    boxRight = inked ? std::max(boxRight, character.Right) : character.Right;
    boxHeight = std::max(boxHeight, character.Height);
    inked = true;
  }
  if (!inked) return;
  if (int64_t{boxRight - boxLeft} * boxHeight > kLargestKeptRun) {
    DrawCharacters(layer, x, y, utf8, argb);
    return;
  }
  const Cut cut = CutToLayer(layer, int64_t{x} + boxLeft, y, boxRight - boxLeft, boxHeight);
  if (cut.Empty()) return;
  const uint32_t under = layer.At(cut.FirstColumn, cut.FirstRow);
  if (AlphaOf(under) != 255 || !AllOf(layer, cut, under)) {
    DrawCharacters(layer, x, y, utf8, argb);
    return;
  }
  Font::Run run{under, boxLeft, Layer{boxRight - boxLeft, boxHeight, {}}};
  run.Drawn.Pixels.assign(static_cast<size_t>(run.Drawn.Width) * static_cast<size_t>(boxHeight),
                          under);
  DrawCharacters(run.Drawn, -boxLeft, 0, utf8, argb);
  paste(font_->Keep(key, std::move(run)));
}

std::vector<std::string> TextPainter::Wrap(const std::string& utf8, int32_t width) const {
  // The status line wraps the same words showing after showing: they are wrapped once.
  std::string key = utf8;
  key.push_back('\0');
  key += std::to_string(width);
  if (const auto known = font_->wrapped.find(key); known != font_->wrapped.end()) {
    return known->second;
  }
  std::vector<std::string> lines = WrapAfresh(utf8, width);
  if (font_->wrapped.size() >= kCachedWraps) font_->wrapped.clear();
  font_->wrapped.emplace(std::move(key), lines);
  return lines;
}

std::vector<std::string> TextPainter::WrapAfresh(const std::string& utf8, int32_t width) const {
  std::vector<std::string> lines;
  const auto fits = [&](const std::string& text) { return Width(text) <= width; };
  for (const std::string& paragraph : Paragraphs(utf8)) {
    // Most lines fit whole, as the words would have filled the line: measured once.
    if (fits(paragraph)) {
      lines.push_back(paragraph);
      continue;
    }
    std::string line;
    bool first = true;
    for (const std::string& word : Words(paragraph)) {
      if (first || fits(line + ' ' + word)) {
        line += (first ? "" : " ") + word;
        first = false;
        if (fits(line)) continue;
      } else {
        lines.push_back(line);
        line = word;
        if (fits(line)) continue;
      }
      // The line ends in a word too wide for any line: it goes character by character, and
      // what is left of it begins the next line.
      std::string head;
      for (size_t at = 0; at < line.size();) {
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
        const std::string character = line.substr(at, length);
        if (!head.empty() && !fits(head + character)) {
          lines.push_back(head);
          head.clear();
        }
        head += character;
        at += length;
      }
      line = head;
    }
    lines.push_back(line);
  }
  return lines;
}
