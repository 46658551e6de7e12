#include "platform/TextPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>
#include <unordered_map>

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
  std::vector<std::string> paragraphs;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) paragraphs.push_back(line);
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

// The code points of UTF-8 text; a stray byte stands for itself.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string points;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const size_t length = std::min(SequenceLength(lead), utf8.size() - at);
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      point = point << 6 | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
    }
    points += point;
    at += length;
  }
  return points;
}

using CoverageHandle = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Texts drawn once are drawn again from their coverage: labels and the lines of the status
// line come back pass after pass. The cache forgets everything when it is full.
constexpr size_t kCachedTexts = 512;

}  // namespace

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

  TTF_Font* Handle = nullptr;
  std::array<Metrics, 128> ascii{};
  std::array<bool, 128> asciiKnown{};
  std::unordered_map<char32_t, Metrics> metrics;
  std::unordered_map<std::string, CoverageHandle> coverage;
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
  if (TTF_FontFaceIsFixedWidth(font_->Handle)) {
    int pen = 0, left = 0, right = 0;
    for (const char32_t point : CodePoints(utf8)) {
      const Font::Metrics& m = font_->MetricsOf(point);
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

// Blends white text's coverage (its alpha: how much of each pixel the letters cover) into the
// layer in the colour given, its top-left corner at (x, y), cut to the layer.
void BlendCoverage(Layer& layer, int64_t x, int64_t y, const SDL_Surface* coverage, uint32_t argb) {
  const SDL_PixelFormat* format = coverage->format;
  const uint32_t colour = argb & 0xFFFFFF;
  // The part of the text's box inside the layer, in 64 bits for boxes far outside it.
  const auto firstRow = static_cast<int32_t>(std::clamp<int64_t>(-y, 0, coverage->h));
  const auto endRow = static_cast<int32_t>(std::clamp<int64_t>(layer.Height - y, 0, coverage->h));
  const auto firstColumn = static_cast<int32_t>(std::clamp<int64_t>(-x, 0, coverage->w));
  const auto endColumn = static_cast<int32_t>(std::clamp<int64_t>(layer.Width - x, 0, coverage->w));
  for (int32_t row = firstRow; row < endRow; ++row) {
    const auto* pixels =
        reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(coverage->pixels) +
                                        static_cast<ptrdiff_t>(row) * coverage->pitch);
    uint32_t* into = layer.Pixels.data() + layer.Index(0, static_cast<int32_t>(y + row));
    for (int32_t column = firstColumn; column < endColumn; ++column) {
      const uint32_t covered = (pixels[column] & format->Amask) >> format->Ashift;
      if (covered == 0) continue;
      const uint32_t alpha = (covered * AlphaOf(argb) + 127) / 255;
      uint32_t& pixel = into[x + column];
      pixel = BlendOver(alpha << 24 | colour, pixel);
    }
  }
}

}  // namespace

const SDL_Surface* TextPainter::CoverageOf(const std::string& utf8) const {
  auto cached = font_->coverage.find(utf8);
  if (cached == font_->coverage.end()) {
    CoverageHandle rendered(
        TTF_RenderUTF8_Blended(font_->Handle, utf8.c_str(), SDL_Color{255, 255, 255, 255}),
        &SDL_FreeSurface);
    if (!rendered) throw Fault(std::string("cannot draw text: ") + TTF_GetError());
    if (font_->coverage.size() >= kCachedTexts) font_->coverage.clear();
    cached = font_->coverage.emplace(utf8, std::move(rendered)).first;
  }
  return cached->second.get();
}

void TextPainter::Draw(Layer& layer, int32_t x, int32_t y, const std::string& utf8,
                       uint32_t argb) const {
  if (utf8.empty() || AlphaOf(argb) == 0) return;
  if (!TTF_FontFaceIsFixedWidth(font_->Handle)) {
    BlendCoverage(layer, x, y, CoverageOf(utf8), argb);
    return;
  }
  // In a font of one width every character stands at its pen position whatever its
  // neighbours: the text is put together from characters drawn once, as SDL_ttf would place
  // them, so a line that changes pass after pass costs no new rendering.
  int left = 0;
  int pen = 0;
  for (const char32_t point : CodePoints(utf8)) {
    const Font::Metrics& m = font_->MetricsOf(point);
    left = std::min(left, pen + m.Left);
    pen += m.Advance;
  }
  pen = 0;
  for (size_t at = 0; at < utf8.size();) {
    const size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    const std::string character = utf8.substr(at, length);
    const Font::Metrics& m = font_->MetricsOf(CodePoints(character)[0]);
    if (character != " ") {
      BlendCoverage(layer, int64_t{x} + pen - left + std::min(0, m.Left), y, CoverageOf(character),
                    argb);
    }
    pen += m.Advance;
    at += length;
  }
}

std::vector<std::string> TextPainter::Wrap(const std::string& utf8, int32_t width) const {
  std::vector<std::string> lines;
  const auto fits = [&](const std::string& text) { return Width(text) <= width; };
  for (const std::string& paragraph : Paragraphs(utf8)) {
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
