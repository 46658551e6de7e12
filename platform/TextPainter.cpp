#include "platform/TextPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <sstream>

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

  TTF_Font* Handle = nullptr;
};

TextPainter::TextPainter(int32_t pixelHeight) : font_(std::make_unique<Font>(pixelHeight)) {}

TextPainter::~TextPainter() = default;

int32_t TextPainter::LineHeight() const {
  return TTF_FontLineSkip(font_->Handle);
}

int32_t TextPainter::Width(const std::string& utf8) const {
  int width = 0;
  if (utf8.empty() || TTF_SizeUTF8(font_->Handle, utf8.c_str(), &width, nullptr) != 0) return 0;
  return width;
}

void TextPainter::Draw(Layer& layer, int32_t x, int32_t y, const std::string& utf8,
                       uint32_t argb) const {
  if (utf8.empty() || AlphaOf(argb) == 0) return;
  // White text whose alpha is how much of each pixel the letters cover.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> coverage(
      TTF_RenderUTF8_Blended(font_->Handle, utf8.c_str(), SDL_Color{255, 255, 255, 255}),
      &SDL_FreeSurface);
  if (!coverage) throw Fault(std::string("cannot draw text: ") + TTF_GetError());
  const SDL_PixelFormat* format = coverage->format;
  const uint32_t colour = argb & 0xFFFFFF;
  for (int32_t row = 0; row < coverage->h; ++row) {
    const auto* pixels =
        reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(coverage->pixels) +
                                        static_cast<ptrdiff_t>(row) * coverage->pitch);
    for (int32_t column = 0; column < coverage->w; ++column) {
      const uint32_t covered = (pixels[column] & format->Amask) >> format->Ashift;
      if (covered == 0) continue;
      const uint32_t alpha = (covered * AlphaOf(argb) + 127) / 255;
      BlendPixel(layer, x + column, y + row, alpha << 24 | colour);
    }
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
