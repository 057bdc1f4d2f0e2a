// Pictures of 16 bits per sample (PNG's 16-bit kinds as FreeImage loads
// them) brought to the 8 bits per sample the stages and the writer work on.
// They hold the same picture as an 8-bit file, only finer, so each sample
// is scaled to the nearest 8-bit value, and alpha stays alpha.
#pragma once

#include <cstdint>

#include "engine/base/image.h"

// A 16-bit sample as the nearest 8-bit one: v * 255 / 65535, rounded.
constexpr std::uint8_t eightBitSample(std::uint16_t sample) {
    return static_cast<std::uint8_t>((std::uint32_t{sample} * 255u + 32767u) / 65535u);
}

// 16-bit grey (FIT_UINT16), colour (FIT_RGB16) or colour with alpha
// (FIT_RGBA16).
bool hasSixteenBitSamples(FIBITMAP* bitmap);

// The picture with every sample scaled by eightBitSample: 16-bit grey
// becomes an 8-bit grey bitmap, colour 24 bits, colour with alpha 32 bits.
// Null for any other kind of bitmap and when the copy cannot be allocated.
ImagePtr toEightBitSamples(FIBITMAP* bitmap);
