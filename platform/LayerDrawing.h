#pragma once

#include <cstdint>

#include "platform/Layer.h"

// Drawing into a layer. Every shape is blended over what the layer holds already (see
// BlendOver), each of its pixels once, and whatever falls outside the layer is cut off.

// Makes the whole layer transparent, or only its rows from top up to (not including) bottom.
void Clear(Layer& layer);
void ClearRows(Layer& layer, int32_t top, int32_t bottom);

// Blends one pixel; outside the layer nothing happens.
void BlendPixel(Layer& layer, int32_t x, int32_t y, uint32_t argb);

// A filled rectangle with its top-left pixel at (x, y); an empty one draws nothing.
void FillRect(Layer& layer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);

// A line one pixel wide from (x0, y0) to (x1, y1), both ends included (Bresenham).
void Line(Layer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb);

// The edge of a rectangle, thickness pixels wide on the inside of its bounds. A thickness of
// half the rectangle's size or more fills it.
void RectOutline(Layer& layer, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t thickness, uint32_t argb);
