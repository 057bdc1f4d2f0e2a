// What the top level of a normal map or a single-channel map holds before
// its chain is built and written: the channels a texture kind writes,
// made from the final picture one row at a time.
#pragma once

#include <cstdint>

// Rewrites one row of `width` pixels (blue, green, red, alpha) in place.
using PixelRowRule = void (*)(std::uint8_t* bgra, std::uint32_t width);

// The grey value of a colour, as the greyscale stage computes it (ITU-R
// BT.709 weights, rounded); a grey colour is its own value.
std::uint8_t greyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Each pixel's grey value in every colour channel; alpha opaque.
void makeGreyRow(std::uint8_t* bgra, std::uint32_t width);

// Each pixel's colour read as a vector (v = rgb / 255 x 2 - 1) and stored at
// unit length (one that is, within its rounding, stays as it is); a vector
// too short to have a direction points straight up (0, 0, 1). Alpha opaque.
void makeUnitVectorRow(std::uint8_t* bgra, std::uint32_t width);

// A stored channel as a vector component, -1 to 1.
float componentOf(std::uint8_t stored);

// Writes (x, y, z) at unit length into a pixel's red, green and blue (the
// first three bytes at `bgra`); a vector too short to have a direction as
// (0, 0, 1).
void storeUnitVector(float x, float y, float z, std::uint8_t* bgra);
