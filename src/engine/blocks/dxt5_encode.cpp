#include "engine/blocks/dxt5_encode.h"

#include <cstring>

#include "engine/blocks/bc1_best.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc4_best.h"

namespace {

// Pixels nobody sees (alpha 0) beside pixels that are seen take the
// alpha-weighted mean colour of the seen ones: their own colour would pull
// the block's two end colours away from what shows, and a renderer's
// filter would blend it into the visible edge as a fringe. DXT1 already
// gives up the colour of its transparent pixels. A block nobody sees
// keeps its colours.
bool hasUnseenPixel(const std::uint8_t rgba[64]) {
    unsigned unseen = 0;  // without branches: most blocks have none
    for (int i = 0; i < 16; ++i) unseen |= static_cast<unsigned>(rgba[4 * i + 3] == 0);
    return unseen != 0;
}

void giveUnseenPixelsTheSeenColour(std::uint8_t rgba[64]) {
    if (!hasUnseenPixel(rgba)) return;
    std::uint32_t sum[3] = {0, 0, 0}, weight = 0;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t alpha = rgba[4 * i + 3];
        weight += alpha;
        for (int c = 0; c < 3; ++c) sum[c] += rgba[4 * i + c] * alpha;
    }
    if (weight == 0) return;
    std::uint8_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>((sum[c] + weight / 2) / weight);
    for (int i = 0; i < 16; ++i)
        if (rgba[4 * i + 3] == 0) std::memcpy(rgba + 4 * i, mean, 3);
}

void improveAlphaBlock(const std::uint8_t rgba[64], std::uint8_t block[kBc4BlockBytes]) {
    std::uint8_t alpha[16];
    for (int i = 0; i < 16; ++i) alpha[i] = rgba[4 * i + 3];
    improveBc4Block(alpha, block);
}

}  // namespace

void encodeDxt5Block(const std::uint8_t rgba[64], std::uint8_t out[kDxt5BlockBytes]) {
    encodeAlphaBlock(rgba, out);
    std::uint8_t seen[64];
    std::memcpy(seen, rgba, sizeof seen);
    giveUnseenPixelsTheSeenColour(seen);
    encodeOpaqueColorBlock(seen, out + kBc1BlockBytes);
}

void encodeDxt5BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kDxt5BlockBytes]) {
    encodeAlphaBlock(rgba, out);
    improveAlphaBlock(rgba, out);
    std::uint8_t seen[64];
    std::memcpy(seen, rgba, sizeof seen);
    giveUnseenPixelsTheSeenColour(seen);
    encodeOpaqueColorBlockBest(seen, out + kBc1BlockBytes);
}

const std::uint8_t* dxt5ColorHalf(const std::uint8_t* block) { return block + kBc1BlockBytes; }
