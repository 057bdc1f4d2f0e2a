// BC4 blocks of the Best quality, and the BC4-shaped halves of other
// formats (DXT5's alpha, each channel of BC5): both block modes, eight
// steps between the end points or six and the extremes 0 and 255, are
// searched over a range of end points around the values' extremes and their
// least squares fit, then single steps of either end point until none is
// closer. The quick block is one of the candidates, so a Best block is never
// further from the values than the quick one. Errors are measured on the
// values a decoder computes. Deterministic, no allocation; both cores may
// call them at once.
#pragma once

#include <cstdint>

#include "engine/blocks/bc4_encode.h"

// Replaces `block`, the quick block of the 16 values of one channel (row by
// row), by the closest block the search finds; never by a further one.
void improveBc4Block(const std::uint8_t values[16], std::uint8_t block[kBc4BlockBytes]);

// `rgba`: 16 pixels row by row, red, green, blue, alpha. BC4 keeps red,
// BC5 red and green.
void encodeBc4BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc4BlockBytes]);
void encodeBc5BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc5BlockBytes]);
