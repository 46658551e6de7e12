#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/Picture.h"

// Writes text into a layer in DejaVu Sans Mono, which is built into the program, so that no
// font needs to be installed where it runs. Text is UTF-8.
class TextPainter {
 public:
  // The font at the given size in pixels (its em). A font that cannot be opened is a fault.
  explicit TextPainter(int32_t pixelHeight);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // How far apart lines of text are, and how high the box of one line that Draw fills is.
  int32_t LineHeight() const;

  // How wide the text is drawn, in pixels: 0 for no text.
  int32_t Width(const std::string& utf8) const;

  // Draws the text smoothed and blended over the layer, the top-left corner of its box at
  // (x, y), in the colour (0xAARRGGBB) given; whatever falls outside the layer is cut off.
  void Draw(Layer& layer, int32_t x, int32_t y, const std::string& utf8, uint32_t argb) const;

  // The text in lines no wider than width. Lines break at a space, which is dropped, and at
  // every line end in the text; a word wider than width breaks between two characters. A
  // character wider than width gets a line of its own. No text gives no lines.
  std::vector<std::string> Wrap(const std::string& utf8, int32_t width) const;

  // How much of each pixel of a text's box the letters cover.
  struct Coverage;

 private:
  struct Font;

  // The text's coverage, drawn once and kept; that of the character at the byte given, of the
  // sequence's length.
  const Coverage& CoverageOf(const std::string& utf8) const;
  const Coverage& CharacterAt(const std::string& utf8, size_t at, size_t length) const;

  // In a font of one width: where the text's first ink lies left of its first pen position
  // (0 or less), each character's place, and the text drawn character by character.
  int FirstInk(const std::string& utf8) const;
  struct Placed {
    char32_t Point = 0;
    size_t At = 0;  // the character's bytes in the text
    size_t Length = 0;
    int32_t Left = 0;  // the columns of its box, from the text's x; none for a space
    int32_t Right = 0;
    int32_t Height = 0;

    bool Inked() const { return Left < Right; }
  };
  std::vector<Placed> PlaceCharacters(const std::string& utf8) const;
  void DrawCharacters(Layer& layer, int64_t x, int64_t y, const std::string& utf8,
                      uint32_t argb) const;

  // The text in lines, as Wrap gives them, worked out without the wraps kept.
  std::vector<std::string> WrapAfresh(const std::string& utf8, int32_t width) const;

  std::unique_ptr<Font> font_;
};
