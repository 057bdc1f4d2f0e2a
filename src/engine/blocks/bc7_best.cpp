#include "engine/blocks/bc7_best.h"

#include <algorithm>
#include <array>

#include "engine/blocks/bc7_fit.h"
#include "engine/blocks/bc7_tables.h"
#include "engine/blocks/block_decode.h"

namespace {

using namespace bc7fit;

// Partitions fully fitted, chosen by the line estimate: two-subset ones
// for modes 1 and 3 (7 with alpha), three-subset ones for modes 0 and 2.
constexpr int kTwoSubsetPartitions = 4;
constexpr int kThreeSubsetPartitions = 2;
constexpr int kAlphaPartitions = 6;
// Candidates refitted with the polishing effort: the closest few after
// the quick fits, since a quick fit's rank seldom moves by more.
constexpr int kPolished = 2;
constexpr Effort kPolish{3, true, true};

// The `kPolished` encodings of least error so far, least first; ties keep
// the earlier one, so the result does not depend on anything but the order
// of the search.
struct Shortlist {
    Encoding entry[kPolished];
    void offer(const Encoding& e) {
        int at = kPolished;
        while (at > 0 && e.error < entry[at - 1].error) --at;
        if (at == kPolished) return;
        for (int k = kPolished - 1; k > at; --k) entry[k] = entry[k - 1];
        entry[at] = e;
    }
};

inline constexpr std::array<PartitionMasks, 3> kThreeSubsetMasks = {
    makeSubsetMasks(3, 0), makeSubsetMasks(3, 1), makeSubsetMasks(3, 2)};

// The three-subset partitions scored as the two-subset ones are: the
// spread of each subset off its line.
template <int NC>
void bestThreeSubsetPartitions(const Moments<NC>& m, int* best, int count) {
    float axis[NC];
    blockAxis<NC>(m.total, axis);
    float score[64] = {};
    PartitionSums<NC> sums;
    for (const PartitionMasks& masks : kThreeSubsetMasks) {
        sumsOverSubsets<NC>(m, sums, masks);
        addLineErrors<NC>(m, sums, 1.0f, axis, score);
    }
    lowestScored(score, best, count);
}

// The same mode, partition, rotation and selector as `e`, fitted again
// with `effort`.
Encoding refit(const Pixels px, const Encoding& e, bool opaque, Effort effort) {
    switch (e.mode) {
        case 6: return opaque ? opaqueMode6(px, effort) : alphaMode6(px, effort);
        case 4:
        case 5: return separateAlpha(px, e.mode, e.rotation, e.selector, effort);
        case 7: return partitioned<4>(px, 7, e.partition, effort);
        default: return partitioned<3>(px, e.mode, e.partition, effort);
    }
}

Encoding polished(const Pixels px, const Shortlist& list, bool opaque) {
    Encoding best = list.entry[0];
    for (const Encoding& e : list.entry) {
        if (e.error == 0 || e.error >= (1 << 30)) continue;
        const Encoding again = refit(px, e, opaque, kPolish);
        if (again.error < best.error) best = again;
    }
    return best;
}

// Every candidate the quick encoder would try is among these, fitted with
// its effort, so the shortlist's best is never behind its block.
Encoding searchOpaque(const Pixels px) {
    Shortlist list;
    list.offer(opaqueMode6(px, kOpaque));
    // Alpha (255) goes into the colour line, where it stays exact.
    for (int rotation = 1; rotation <= 3; ++rotation) {
        list.offer(separateAlpha(px, 5, rotation, 0, kOpaque));
        list.offer(separateAlpha(px, 4, rotation, 0, kOpaque));
        list.offer(separateAlpha(px, 4, rotation, 1, kOpaque));
    }
    const Moments<3> moments = momentsOf<3>(px);
    int two[kTwoSubsetPartitions];
    bestPartitions<3>(moments, two, kTwoSubsetPartitions);
    for (int partition : two) {
        list.offer(partitioned<3>(px, 1, partition, kOpaque));
        list.offer(partitioned<3>(px, 3, partition, kOpaque));
    }
    int three[kThreeSubsetPartitions];
    bestThreeSubsetPartitions<3>(moments, three, kThreeSubsetPartitions);
    for (int partition : three) {
        list.offer(partitioned<3>(px, 0, partition, kOpaque));
        list.offer(partitioned<3>(px, 2, partition, kOpaque));
    }
    return polished(px, list, true);
}

Encoding searchWithAlpha(const Pixels px) {
    Shortlist list;
    list.offer(alphaMode6(px, kFull));
    for (int rotation = 0; rotation < 4; ++rotation) {
        list.offer(separateAlpha(px, 5, rotation, 0, kFull));
        list.offer(separateAlpha(px, 4, rotation, 0, kFull));
        list.offer(separateAlpha(px, 4, rotation, 1, kFull));
    }
    int two[kAlphaPartitions];
    bestPartitions<4>(momentsOf<4>(px), two, kAlphaPartitions);
    for (int partition : two) list.offer(partitioned<4>(px, 7, partition, kFull));
    return polished(px, list, false);
}

bool decodesOpaque(const std::uint8_t block[kBc7BlockBytes]) {
    std::uint8_t rgba[64];
    decodeBc7Block(block, rgba);
    for (int i = 3; i < 64; i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

}  // namespace

void encodeBc7BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc7BlockBytes]) {
    Pixels px;
    bool flat = true, opaque = true;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) {
            px[i][c] = rgba[4 * i + c];
            flat &= px[i][c] == rgba[c];
        }
    for (int i = 0; i < 16; ++i) opaque &= px[i][3] == 255;
    if (flat) return storeBlock(flatEncoding(px), out);
    if (!opaque) return storeBlock(searchWithAlpha(px), out);
    storeBlock(searchOpaque(px), out);
    // A colour line carrying alpha after a rotation holds 255 at both
    // ends; should a fit ever round it off, the quick encoder's block,
    // which keeps it, is stored instead.
    if (!decodesOpaque(out)) encodeBc7Block(rgba, out);
}
