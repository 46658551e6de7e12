#include "platform/Layer.h"

Layer MakeLayer(int32_t width, int32_t height) {
  return Layer{width, height,
               std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
}

uint32_t BlendOver(uint32_t front, uint32_t back) {
  const uint32_t frontAlpha = AlphaOf(front);
  if (frontAlpha == 255) return front;
  if (frontAlpha == 0) return back;
  // Over an opaque back the result is opaque, and the window's own blend gives its colour.
  if (AlphaOf(back) == 255) return 0xFF000000 | BlendOverOpaque(front, back);
  // In units of 1/(255 * 255): the front's share and what shows of the back.
  const uint32_t frontShare = frontAlpha * 255;
  const uint32_t backShare = AlphaOf(back) * (255 - frontAlpha);
  const uint32_t total = frontShare + backShare;
  uint32_t result = ((total + 127) / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t f = (front >> shift) & 0xFF;
    const uint32_t b = (back >> shift) & 0xFF;
    result |= ((f * frontShare + b * backShare + total / 2) / total) << shift;
  }
  return result;
}
