// The mipmap chain of a picture: every level half the size of the one
// above (floor, at least 1 pixel) down to 1 x 1, each made by a box filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/image_memory.h"
#include "engine/base/pixels.h"

struct MipChain {
    PictureBuffer storage;                    // levels 1 and below, packed
    std::vector<PixelLevel> levels;           // levels[0] is the picture itself
};

// floor(log2(max(width, height))) + 1; 0 for an empty picture.
std::uint32_t mipLevelCount(std::uint32_t width, std::uint32_t height);

// Size of the next level down: each side halved, at least 1.
std::uint32_t halfSide(std::uint32_t side);

// How the pixels under a pixel of the next level are averaged: the stored
// values (colour maps, single-channel maps), the colours in linear light
// (sRGB colour maps), or the colours as vectors renormalised to unit
// length (normal maps). Alpha is averaged alike in all three.
enum class Averaging : std::uint8_t { StoredValues, LinearLight, UnitVectors };

// What a chain is built by: the averaging and, for cut-outs drawn with an
// alpha test, the alpha value whose coverage every level keeps (0: none).
struct ChainRule {
    Averaging averaging = Averaging::StoredValues;
    std::uint8_t coverageCutoff = 0;
};

// Writes `target` (halfSide of each side of `source`), rows first to last
// of it, from the source by the box filter described in mip_chain.cpp.
void halveRows(const PixelLevel& source, std::uint8_t* target, std::uint32_t firstRow, std::uint32_t lastRow,
               Averaging averaging = Averaging::StoredValues);

// Builds every level below `top`, each from the one above, the rows of a
// level spread over both cores. The chain refers to `top`'s pixels, which
// must outlive it. False when the memory for the levels cannot be had.
bool buildMipChain(const PixelLevel& top, MipChain& chain, ChainRule rule = {});
