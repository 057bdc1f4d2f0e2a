// The end points of a four-colour block rounded together. A block's end
// points are fitted to its pixels in full precision and then stored in
// 5-6-5; rounding each channel of each end point to its nearest field on
// its own misses the pair whose blend is closest, because the two end
// points' errors add up in the interpolated colours.
#pragma once

#include <cstdint>

// Rewrites the end points of `block` (a four-colour block: first end point
// above the second; other blocks are left alone) with, per channel, the
// pair of fields around the least squares end points of its indices that
// is closest to the pixels, keeping the indices. The block is changed only
// when that brings it closer to `rgba` (16 pixels, RGBA, row by row).
void roundEndPointsTogether(const std::uint8_t rgba[64], std::uint8_t block[8]);
