#include "engine/blocks/bc7_encode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/blocks/bc7_encode_detail.h"
#include "engine/blocks/bc7_tables.h"

namespace {

using namespace bc7fit;

// Candidate partitions of a block with alpha (mode 7), each fitted fully.
constexpr int kAlphaPartitionsTried = 3;
// Mode 6 error (summed squares over the block) below which the block is
// kept without trying two subsets: a mean square error of about 8 a
// channel, where the second subset seldom pays for its time.
constexpr int kGoodEnough = 400;
// The same for mode 1 on an opaque block: half of it, where the second
// subset still pays on paintings (+0.2 dB) for a tenth more time.
constexpr int kTwoSubsetsWorthTrying = 200;

void keepBetter(Encoding& best, const Encoding& candidate) {
    if (candidate.error < best.error) best = candidate;
}

Encoding encodeOpaque(const Pixels px) {
    Encoding best = opaqueMode6(px);
    if (best.error <= kTwoSubsetsWorthTrying) return best;
    // Fitting more than the best-scored partition gains a few hundredths
    // of a dB on photographs at a third more time.
    const Moments<3> moments = momentsOf<3>(px);
    // Mode 4 with the most independent channel on its own indices: on
    // paintings, where hue varies apart from lightness, worth more than
    // the second subset.
    // Below kGoodEnough it seldom beats the second subset.
    if (best.error > kGoodEnough) {
        const SeparateChannel separate = separateChannel(moments);
        keepBetter(best, separateAlpha(px, 4, separate.rotation, separate.selector, kOpaque));
    }
    int partition = 0;
    bestPartitions<3>(moments, &partition, 1);
    keepBetter(best, partitioned<3>(px, 1, partition, kOpaque));
    return best;
}

Encoding encodeWithAlpha(const Pixels px) {
    Encoding best = alphaMode6(px);
    for (int rotation = 0; rotation < 4; ++rotation) {
        keepBetter(best, separateAlpha(px, 5, rotation, 0));
        keepBetter(best, separateAlpha(px, 4, rotation, 0));
        keepBetter(best, separateAlpha(px, 4, rotation, 1));
    }
    if (best.error <= kGoodEnough) return best;
    int partitions[kAlphaPartitionsTried];
    bestPartitions<4>(momentsOf<4>(px), partitions, kAlphaPartitionsTried);
    for (int partition : partitions) keepBetter(best, partitioned<4>(px, 7, partition, kFull));
    return best;
}

}  // namespace

void encodeBc7Block(const std::uint8_t rgba[64], std::uint8_t out[kBc7BlockBytes]) {
    const BlockPixels block = blockPixelsOf(rgba);
    if (block.flat) storeBlock(flatEncoding(block.px), out);
    else if (block.opaque) storeBlock(encodeOpaque(block.px), out);
    else storeBlock(encodeWithAlpha(block.px), out);
}
