#include "engine/blocks/bc7_best.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "engine/blocks/bc7_encode_detail.h"
#include "engine/blocks/bc7_tables.h"
#include "engine/blocks/block_decode.h"

namespace {

using namespace bc7fit;

// The searches, with everything they call inlined, run their partition
// sums, scores and projections across vector registers: where the
// processor has 256-bit ones, a second copy of each search uses them,
// chosen when the program loads (a fifth fewer instructions). Both copies
// do the same arithmetic in the same order (no fused multiply-add), so a
// block's bytes do not depend on the processor. Sanitizer builds keep one
// copy: the loader picks a copy before their runtime has started.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define TOVREL_WIDE_VECTORS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define TOVREL_WIDE_VECTORS
#endif

// Partitions fitted, chosen by the line estimate: two-subset ones for
// modes 1 and 3 (7 with alpha), three-subset ones for modes 0 and 2. The
// estimate's first choice is right for about half the blocks; eight of
// the two-subset ones gain photographs a tenth of a dB over four.
constexpr int kTwoSubsetPartitions = 8;
constexpr int kThreeSubsetPartitions = 2;
constexpr int kAlphaPartitions = 6;
// The error (summed squares) of the closest candidate so far at or below
// which no three-subset partition is tried: a mean of about 4 per channel
// and pixel. Below it they won too seldom to move any picture tried by
// more than a hundredth of a dB, and skipping them saves 12 to 15 % of
// the time on photographs and wood.
constexpr int kThreeSubsetsWorthTrying = 200;
// Opaque candidates beyond the quick encoder's are ranked after a fit
// without least-squares rounds, which costs a third of one with them.
constexpr Effort kScreen{0, false};
// The closest candidates after those fits are polished: a fit's rank
// seldom moves by more than a few places, and a smooth block (the wood
// texture) often has its best polished result in the fourth. Each gets
// least-squares rounds; those then within half as much error again as the
// best get rounds of end point steps too.
constexpr int kPolished = 4;
constexpr Effort kRefine{3, true, 0};
constexpr Effort kStep{1, true, 4};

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
    // The error a candidate must stay under to be listed.
    int bound() const { return entry[kPolished - 1].error; }
};

inline constexpr PartitionMasks kSecondOfThreeMasks = makeSubsetMasks(3, 1);
inline constexpr PartitionMasks kThirdOfThreeMasks = makeSubsetMasks(3, 2);

// The three-subset partitions scored as the two-subset ones are: the
// spread of each subset off its line. The first subset's sums are the
// block's less the other two's, as exact as summing them: every sum is a
// whole number well inside a float's exact range.
template <int NC>
void scoreThreeSubsetPartitions(const Moments<NC>& m, float score[64]) {
    float axis[NC];
    blockAxis<NC>(m.total, axis);
    PartitionSums<NC> second, third;
    sumsOverSubsets<NC>(m, second, kSecondOfThreeMasks);
    sumsOverSubsets<NC>(m, third, kThirdOfThreeMasks);
    float secondScore[64] = {}, thirdScore[64] = {};
    addLineErrors<NC>(m, second, 1.0f, axis, secondScore);
    addLineErrors<NC>(m, third, 1.0f, axis, thirdScore);
    for (int p = 0; p < 64; ++p) {
        second.count[p] += third.count[p];
        for (int k = 0; k < Moments<NC>::kCount; ++k) second.sum[k][p] += third.sum[k][p];
    }
    // Added in the subsets' order, the order every other score sums in.
    addLineErrors<NC>(m, second, -1.0f, axis, score);
    for (int p = 0; p < 64; ++p) score[p] = score[p] + secondScore[p] + thirdScore[p];
}

// Where a line's polish left it: its error (-1 before the first), and
// whether least squares moved it no further. The steps go on from there
// instead of fitting the line again, to the same result.
struct LineState {
    int error = -1;
    bool settled = false;
};

// Refines one line from its stored end points: least-squares rounds on
// its indices, then rounds of stepping end points to their neighbours,
// each kept only when it lowers the error.
template <int NC, int First>
int improveLine(const Pixels px, const Subset& subset, const EndFormat& f, Effort effort, int code[2][4],
                std::uint8_t* index, LineState& state) {
    Line line;
    for (int end = 0; end < 2; ++end)
        for (int c = 0; c < NC; ++c) line.code[end][c] = code[end][First + c];
    if (state.error < 0) {
        assignIndices<NC, First>(px, subset, f, line);
    } else {
        line.error = state.error;
        for (int i = 0; i < subset.count; ++i) line.index[subset.pixel[i]] = index[subset.pixel[i]];
    }
    for (int step = 0; step < effort.refinements && line.error > 0 && !state.settled; ++step)
        state.settled = !refitByError<NC, First>(px, subset, f, line);
    for (int round = 0; round < effort.nudges && line.error > 0 && nudgeEnds<NC, First>(px, subset, f, line); ++round)
        refitByError<NC, First>(px, subset, f, line);
    for (int end = 0; end < 2; ++end)
        for (int c = 0; c < NC; ++c) code[end][First + c] = line.code[end][c];
    for (int i = 0; i < subset.count; ++i) index[subset.pixel[i]] = line.index[subset.pixel[i]];
    state.error = line.error;
    return line.error;
}

// `e` refined in place, every line from where its quick fit (or its last
// polish) left it, so the result is never worse than the candidate.
void polish(const Pixels source, bool opaque, Effort effort, Encoding& e, LineState state[3]) {
    const Bc7Mode& m = kBc7Modes[static_cast<std::size_t>(e.mode)];
    if (m.secondIndexBits) {
        Pixels px;
        std::memcpy(px, source, sizeof px);
        if (e.rotation)
            for (auto& pixel : px) std::swap(pixel[3], pixel[e.rotation - 1]);
        const EndFormat color{m.colorBits, PBit::none, false, e.selector ? m.secondIndexBits : m.indexBits};
        const EndFormat alpha{m.alphaBits, PBit::none, false, e.selector ? m.indexBits : m.secondIndexBits};
        const Subset all = wholeBlock();
        e.error = improveLine<3, 0>(px, all, color, effort, e.code[0], e.selector ? e.second : e.index, state[0]) +
                  improveLine<1, 3>(px, all, alpha, effort, e.code[0], e.selector ? e.index : e.second, state[1]);
        return;
    }
    const int pBits = m.sharedPBits | m.endpointPBits;
    const EndFormat f{m.colorBits + pBits, m.sharedPBits ? PBit::shared : pBits ? PBit::perEnd : PBit::none,
                      opaque && e.mode == 6, m.indexBits};
    Subset subsets[3];
    splitByPartition(m.subsets, e.partition, subsets);
    e.error = 0;
    for (int s = 0; s < m.subsets; ++s)
        e.error += opaque ? improveLine<3, 0>(source, subsets[s], f, effort, e.code[s], e.index, state[s])
                          : improveLine<4, 0>(source, subsets[s], f, effort, e.code[s], e.index, state[s]);
}

// Least-squares rounds for every candidate on the list, then end point
// steps for those whose error is still within reach of the best: the
// steps gain a few per cent, the costly part of the polish.
Encoding polished(const Pixels px, Shortlist list, bool opaque) {
    int least = list.entry[0].error;
    LineState state[kPolished][3];
    for (int k = 0; k < kPolished; ++k) {
        Encoding& e = list.entry[k];
        if (e.error == 0 || e.error >= (1 << 30)) continue;
        polish(px, opaque, kRefine, e, state[k]);
        least = std::min(least, e.error);
    }
    Encoding best = list.entry[0];
    for (int k = 0; k < kPolished; ++k) {
        Encoding& e = list.entry[k];
        if (e.error >= (1 << 30)) continue;
        if (e.error > 0 && e.error <= least + least / 2) polish(px, opaque, kStep, e, state[k]);
        if (e.error < best.error) best = e;
    }
    return best;
}

// Every candidate the quick encoder would try is among these, fitted with
// its effort, and polishing never loses, so the result is never behind
// the quick encoder's block.
TOVREL_WIDE_VECTORS Encoding searchOpaque(const Pixels px) {
    Shortlist list;
    const Moments<3> moments = momentsOf<3>(px);
    const SeparateChannel separate = separateChannel(moments);
    int two[kTwoSubsetPartitions];
    bestPartitions<3>(moments, two, kTwoSubsetPartitions);
    // Modes 1 and 3 fit the same two subsets, and modes 4 and 5 the same
    // rotated block: each set of pixels has its axis worked out once.
    SubsetAxes<3, 0> twoSubsets[kTwoSubsetPartitions];
    for (int k = 0; k < kTwoSubsetPartitions; ++k) twoSubsets[k] = partitionAxes<3>(2, two[k]);
    RotatedBlock rotated[4];
    for (int rotation = 1; rotation <= 3; ++rotation) rotated[rotation] = rotatedBlock(px, rotation);
    // The likeliest winners first, so that the list's bound is tight
    // before the long tail of candidates is fitted against it.
    list.offer(opaqueMode6(px, kOpaque));
    list.offer(partitionedOn<3>(px, 1, two[0], twoSubsets[0], kOpaque));
    list.offer(separateAlphaOn(rotated[separate.rotation], 4, separate.selector, kOpaque));
    list.offer(partitionedOn<3>(px, 3, two[0], twoSubsets[0], kScreen));
    // Alpha (255) goes into the colour line, where it stays exact.
    for (int rotation = 1; rotation <= 3; ++rotation) {
        list.offer(separateAlphaOn(rotated[rotation], 5, 0, kScreen, list.bound()));
        for (int selector = 0; selector < 2; ++selector)
            if (rotation != separate.rotation || selector != separate.selector)
                list.offer(separateAlphaOn(rotated[rotation], 4, selector, kScreen, list.bound()));
    }
    for (int k = 1; k < kTwoSubsetPartitions; ++k) {
        list.offer(partitionedOn<3>(px, 1, two[k], twoSubsets[k], kScreen, list.bound()));
        list.offer(partitionedOn<3>(px, 3, two[k], twoSubsets[k], kScreen, list.bound()));
    }
    // Three subsets pay only where the closest block so far is still well
    // off; the search for their partitions costs as much as the fits.
    if (list.entry[0].error <= kThreeSubsetsWorthTrying) return polished(px, list, true);
    float score[64] = {};
    scoreThreeSubsetPartitions<3>(moments, score);
    int three[kThreeSubsetPartitions];
    // Mode 0 numbers only the first 16 partitions.
    lowestScored(score, three, kThreeSubsetPartitions, 16);
    for (int partition : three) list.offer(partitioned<3>(px, 0, partition, kScreen, list.bound()));
    lowestScored(score, three, kThreeSubsetPartitions);
    for (int partition : three) list.offer(partitioned<3>(px, 2, partition, kScreen, list.bound()));
    return polished(px, list, true);
}

TOVREL_WIDE_VECTORS Encoding searchWithAlpha(const Pixels px) {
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
    const BlockPixels block = blockPixelsOf(rgba);
    if (block.flat) return storeBlock(flatEncoding(block.px), out);
    if (!block.opaque) return storeBlock(searchWithAlpha(block.px), out);
    const Encoding best = searchOpaque(block.px);
    storeBlock(best, out);
    // A colour line carrying alpha after a rotation holds 255 at both
    // ends; should a fit ever round it off, the quick encoder's block,
    // which keeps it, is stored instead. The other modes keep alpha 255
    // by their format.
    const bool alphaFitted = best.mode == 4 || best.mode == 5;
    if (alphaFitted && !decodesOpaque(out)) encodeBc7Block(rgba, out);
}
