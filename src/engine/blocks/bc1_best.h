// DXT1 (BC1) blocks and the colour half of DXT5 blocks of the Best
// quality: the colours of a block are ordered along their main direction,
// every split of that order into the palette's clusters gets its least
// squares end points, the closest splits get the 5-6-5 fields that suit
// their own indices, and the neighbouring end points of the closest few
// (and of the quick block) are tried, with refits, until none is closer. The quick block is
// one of the candidates, so a Best block is never further from the pixels
// than the quick one. Errors are measured on the colours a decoder shows
// (integer steps, as the DDS reader computes them). Deterministic, no
// allocation; both cores may call them at once.
#pragma once

#include <cstdint>

#include "engine/blocks/bc1_encode.h"

// The four-colour block of the colours alone, alpha ignored: DXT5's colour
// half at Best.
void encodeOpaqueColorBlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]);

// The block with three colours and transparent black for a block holding a
// transparent pixel (alpha below 128); only the opaque pixels are fitted.
void encodeTransparentBlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]);

// An opaque block's four-colour block at Best (`block`, as DXT5's colour
// half holds it) becomes its DXT1 block at Best: it is replaced by the
// three-colour block of its pixels, or by the quick DXT1 block, where
// either is closer. No opaque pixel is ever given the transparent index.
void finishOpaqueBlockBest(const std::uint8_t rgba[64], std::uint8_t block[kBc1BlockBytes]);

// DXT1 at Best: a block with a transparent pixel keeps the three-colour
// and transparent layout, an opaque one the closer of its four- and
// three-colour blocks.
void encodeBc1BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]);
