// Text in the built-in font: its measures, its lines and the ink it leaves in a layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/LayerDrawing.h"
#include "platform/TextPainter.h"

namespace {

constexpr int32_t kPixelHeight = 13;

// The text with its spaces and line ends left out: what wrapping must keep.
std::string Letters(const std::string& text) {
  std::string letters;
  for (char c : text) {
    if (c != ' ' && c != '\n') letters += c;
  }
  return letters;
}

// True when no UTF-8 sequence is cut at either end of the text.
bool WholeCharacters(const std::string& text) {
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  if (!text.empty() && continuation(text.front())) return false;
  size_t at = text.size();
  while (at > 0 && continuation(text[at - 1])) --at;
  if (at == 0) return true;
  const auto lead = static_cast<unsigned char>(text[at - 1]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.size() - (at - 1) == length;
}

class TextPainterTest : public ::testing::Test {
 protected:
  // The width of so many characters of the monospaced font.
  int32_t Characters(int32_t count) const { return painter_.Width(std::string(count, 'M')); }

  TextPainter painter_{kPixelHeight};
};

TEST_F(TextPainterTest, WidthGrowsWithTheTextAndLinesAreTallerThanTheFont) {
  EXPECT_EQ(painter_.Width(""), 0);
  int32_t last = 0;
  for (const std::string text : {"a", "ab", "abc", "abc d", "abc de/f.xml:3:3"}) {
    const int32_t width = painter_.Width(text);
    EXPECT_GT(width, last) << text;
    last = width;
  }
  EXPECT_EQ(painter_.Width("iii"), painter_.Width("MMM")) << "the font is monospaced";
  EXPECT_EQ(painter_.Width("é"), painter_.Width("e")) << "one character, however many bytes";
  EXPECT_GE(painter_.LineHeight(), kPixelHeight);
  EXPECT_LT(painter_.LineHeight(), 2 * kPixelHeight);
}

TEST_F(TextPainterTest, WrapFitsEveryLineAndKeepsEveryCharacter) {
  struct Case {
    std::string Text;
    int32_t Width;  // in characters
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"short", 40, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 6, {"one", "two", "three"}},
      {"a  b", 10, {"a  b"}},
      {"first\nsecond line\n\nlast", 40, {"first", "second line", "", "last"}},
      {"\nends a line\n", 40, {"", "ends a line"}},
      {"levels/x/plonket.xml:3:3: the attribute is missing",
       20,
       {"levels/x/plonket.xml", ":3:3: the attribute", "is missing"}},
      {"see levels/x/plonket.xml:3:3", 12, {"see", "levels/x/plo", "nket.xml:3:3"}},
      {"abcdefghij", 3, {"abc", "def", "ghi", "j"}},
      {"héllo wörld ünïcodé", 5, {"héllo", "wörld", "ünïco", "dé"}},
      {"€€€€€", 2, {"€€", "€€", "€"}},
      {"wide", 0, {"w", "i", "d", "e"}},
  };
  for (const Case& c : cases) {
    const int32_t width = Characters(c.Width);
    const std::vector<std::string> lines = painter_.Wrap(c.Text, width);
    EXPECT_EQ(lines, c.Expected) << '"' << c.Text << "\" in " << c.Width << " characters";
    std::string kept;
    for (const std::string& line : lines) {
      if (line.size() > 1 || c.Width > 0) {
        EXPECT_LE(painter_.Width(line), width) << '"' << line << "\" of \"" << c.Text << '"';
      }
      EXPECT_TRUE(WholeCharacters(line)) << '"' << line << "\" of \"" << c.Text << '"';
      kept += line;
    }
    EXPECT_EQ(Letters(kept), Letters(c.Text)) << '"' << c.Text << '"';
  }
}

// The ink of the text, blended over a transparent layer, has the text's colour and lies
// inside the box of its width and one line's height.
TEST_F(TextPainterTest, DrawInksOnlyTheTextsBoxInItsColour) {
  struct Case {
    const char* Text;
    uint32_t Colour;
  };
  const Case cases[] = {
      {"Hello, plonket!", 0xFF20C040},
      {"levels/x/plonket.xml:3:3 ÄÖÜ gjpqy", 0xFFFFFFFF},
      {"half", 0x80FF0000},
  };
  constexpr int32_t kLeft = 7;
  constexpr int32_t kTop = 5;
  for (const Case& c : cases) {
    Layer layer = MakeLayer(400, 40);
    painter_.Draw(layer, kLeft, kTop, c.Text, c.Colour);
    const int32_t right = kLeft + painter_.Width(c.Text);
    const int32_t bottom = kTop + painter_.LineHeight();
    uint32_t strongest = 0;
    for (int32_t y = 0; y < layer.Height; ++y) {
      for (int32_t x = 0; x < layer.Width; ++x) {
        const uint32_t pixel = layer.At(x, y);
        if (pixel == 0) continue;
        EXPECT_TRUE(x >= kLeft && x < right && y >= kTop && y < bottom)
            << c.Text << ": ink at (" << x << ", " << y << ")";
        EXPECT_EQ(pixel & 0xFFFFFF, c.Colour & 0xFFFFFF) << c.Text;
        strongest = std::max(strongest, AlphaOf(pixel));
      }
    }
    EXPECT_EQ(strongest, AlphaOf(c.Colour)) << c.Text << ": the letters' stems are covered fully";
  }
}

// Text reaching past the layer's edges keeps exactly the part inside.
TEST_F(TextPainterTest, DrawClipsToTheLayer) {
  const std::string text = "clipped text";
  Layer whole = MakeLayer(painter_.Width(text), painter_.LineHeight());
  painter_.Draw(whole, 0, 0, text, 0xFFFFFFFF);
  struct Case {
    int32_t X, Y;
  };
  for (const Case c : {Case{-9, -4}, Case{15, 6}, Case{-200, 0}, Case{3, 40}}) {
    Layer part = MakeLayer(30, 12);
    painter_.Draw(part, c.X, c.Y, text, 0xFFFFFFFF);
    for (int32_t y = 0; y < part.Height; ++y) {
      for (int32_t x = 0; x < part.Width; ++x) {
        const int32_t wx = x - c.X;
        const int32_t wy = y - c.Y;
        const bool inText = wx >= 0 && wy >= 0 && wx < whole.Width && wy < whole.Height;
        EXPECT_EQ(part.At(x, y), inText ? whole.At(wx, wy) : 0u)
            << "drawn at (" << c.X << ", " << c.Y << "), pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(TextPainterTest, DrawBlendsOverWhatIsThere) {
  Layer layer = MakeLayer(60, 20);
  FillRect(layer, 0, 0, 60, 20, 0xFF0000FF);
  painter_.Draw(layer, 2, 2, "over", 0xFFFFFF00);
  bool inked = false;
  for (const uint32_t pixel : layer.Pixels) {
    EXPECT_EQ(AlphaOf(pixel), 0xFFu) << "an opaque layer stays opaque";
    inked = inked || pixel != 0xFF0000FF;
  }
  EXPECT_TRUE(inked);
}

}  // namespace

// The letters the designer must not mistake for one another, at the sizes the panel (11) and
// the status strip (10) use at scale 1: O and the digit 0, l and the digit 1. Each pair differs
// in pixels that one of the two inks and the other leaves blank, enough to see.
TEST(TextPainterLookAlikes, OAndZeroAndLAndOneAreToldApartAtScale1) {
  // How much of each pixel of the character's box is ink, 0 to 255.
  const auto coverage = [](const TextPainter& text, const std::string& character) {
    Layer layer;
    layer.Width = text.Width("M") + 4;
    layer.Height = text.LineHeight();
    layer.Pixels.assign(size_t(layer.Width * layer.Height), 0);
    text.Draw(layer, 2, 0, character, 0xFFFFFFFF);
    return layer;
  };
  const auto picture = [](const Layer& layer) {
    std::string rows;
    for (int32_t y = 0; y < layer.Height; ++y) {
      for (int32_t x = 0; x < layer.Width; ++x) {
        const uint32_t ink = layer.Pixels[size_t(y * layer.Width + x)] >> 24;
        rows += ink >= 160 ? '#' : ink >= 64 ? '+' : '.';
      }
      rows += '\n';
    }
    return rows;
  };
  for (const int32_t size : {10, 11}) {
    const TextPainter text(size);
    for (const auto& [a, b] : {std::pair{"O", "0"}, std::pair{"l", "1"}}) {
      const Layer first = coverage(text, a), second = coverage(text, b);
      int32_t apart = 0;
      for (size_t i = 0; i < first.Pixels.size(); ++i) {
        const uint32_t one = first.Pixels[i] >> 24, other = second.Pixels[i] >> 24;
        if ((one >= 160 && other < 64) || (other >= 160 && one < 64)) ++apart;
      }
      EXPECT_GE(apart, 4) << a << " and " << b << " at " << size << " pixels look alike:\n"
                          << picture(first) << "\n"
                          << picture(second);
    }
  }
}
