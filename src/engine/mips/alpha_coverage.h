// Alpha coverage kept down the chain, for cut-outs drawn with an alpha
// test (foliage, fences): averaging softens alpha, so at a cut-off value
// the share of pixels that pass shrinks level by level and thin shapes
// vanish in the distance. Each level's alpha is scaled so that the share
// of its pixels at or above the cut-off is the top level's share.
#pragma once

#include <cstdint>

#include "engine/base/pixels.h"

// The share of `level`'s pixels whose alpha is `cutoff` or more.
double alphaCoverage(const PixelLevel& level, std::uint8_t cutoff);

// Scales the alpha of `level` (whose pixels `writable` points at, the
// level's own rows) so that `share` of its pixels reach `cutoff`, as near as
// its alpha values allow; a pixel passes afterwards exactly when its alpha
// was at or above the threshold chosen.
void scaleAlphaToCoverage(std::uint8_t* writable, const PixelLevel& level, std::uint8_t cutoff, double share);
