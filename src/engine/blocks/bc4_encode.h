// BC4 (one channel, ATI1) and BC5 (two channels, ATI2) blocks: per channel
// two 8-bit end points and a 3-bit index per pixel, eight steps between the
// end points, or six and the two extremes 0 and 255. A single-channel map
// is one BC4 block, a normal map's x and y one BC5 block.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kBc4BlockBytes = 8;
constexpr std::size_t kBc5BlockBytes = 16;

// The block of 16 values of one channel, row by row. The one place a BC4
// block is chosen (BC5's halves too, with a search that stops earlier): a
// better search belongs here.
void encodeBc4Values(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes]);

// `rgba`: 16 pixels row by row, red, green, blue, alpha. BC4 keeps red,
// BC5 red and green.
void encodeBc4Block(const std::uint8_t rgba[64], std::uint8_t out[kBc4BlockBytes]);
void encodeBc5Block(const std::uint8_t rgba[64], std::uint8_t out[kBc5BlockBytes]);
