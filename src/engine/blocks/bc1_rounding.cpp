#include "engine/blocks/bc1_rounding.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "engine/blocks/bc1_lanes.h"

// Every opaque DXT1 block and every DXT5 colour half passes here, so the
// work is laid out for vector registers (GCC's vector extensions, which
// compile on any target): the sums run over two pixels at a time, and the
// three channels are fitted and rounded side by side in one vector.
namespace {

using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));  // two pixels, red green blue alpha each
using bc1lanes::fieldsOf;
using bc1lanes::Floats4;  // red, green, blue, unused
using bc1lanes::Ints4;
using bc1lanes::packedOf;
using bc1lanes::kThird;
using bc1lanes::kWiden;
using bc1lanes::truncated;

// The indices of a pair of pixels (four bits of the block's index word),
// each repeated over its pixel's four channels.
std::array<Words8, 16> pairIndexTable() {
    std::array<Words8, 16> table{};
    for (int pair = 0; pair < 16; ++pair)
        for (int lane = 0; lane < 8; ++lane) table[pair][lane] = static_cast<std::uint16_t>(pair >> (lane < 4 ? 0 : 2) & 3);
    return table;
}
const std::array<Words8, 16> kPairIndex = pairIndexTable();

// Per index: the sum of the channels of the pixels that take it, with
// their count in the fourth lane.
struct IndexSums {
    Floats4 sum[4];
};

// The two pixels' lanes added, as floats.
Floats4 pairTotal(Words8 twoPixels) {
    const Words8 folded = twoPixels + __builtin_shufflevector(twoPixels, twoPixels, 4, 5, 6, 7, 0, 1, 2, 3);
    return __builtin_convertvector(__builtin_shufflevector(folded, folded, 0, 1, 2, 3), Floats4);
}

IndexSums indexSums(const std::uint8_t rgba[64], std::uint32_t indices) {
    // Alpha does not count; its lane counts the pixels instead. A lane adds
    // up 8 pixels: 8 x 255 stays within 16 bits.
    constexpr Words8 kColour = {0xffff, 0xffff, 0xffff, 0, 0xffff, 0xffff, 0xffff, 0};
    constexpr Words8 kOne = {0, 0, 0, 1, 0, 0, 0, 1};
    Words8 total = {}, sums[3] = {};
    for (int pair = 0; pair < 8; ++pair, indices >>= 4) {
        Bytes8 bytes;
        std::memcpy(&bytes, rgba + 8 * pair, 8);
        const Words8 pixels = (__builtin_convertvector(bytes, Words8) & kColour) | kOne;
        const Words8 index = kPairIndex[indices & 15];
        total += pixels;
        for (std::uint16_t k = 0; k < 3; ++k) sums[k] += pixels & std::bit_cast<Words8>(index == k);
    }
    return {{pairTotal(sums[0]), pairTotal(sums[1]), pairTotal(sums[2]), pairTotal(total - sums[0] - sums[1] - sums[2])}};
}

// The exact error of each channel's pair of fields (less the sum of the
// pixels' squares, the same for every pair) under the block's indices:
// the sum over the indices of v (n v - 2 S) for the colour v each shows.
Floats4 pairError(const IndexSums& sums, Floats4 firstField, Floats4 secondField) {
    const Floats4 first = truncated(firstField * kWiden), second = truncated(secondField * kWiden);
    const Floats4 shown[4] = {first, second, truncated((2 * first + second) * kThird),
                              truncated((first + 2 * second) * kThird)};
    Floats4 error = {};
    for (int k = 0; k < 4; ++k) error += shown[k] * (sums.sum[k][3] * shown[k] - 2 * sums.sum[k]);
    return error;
}

// Per lane, the pair `first`, `second` takes the best pair's place where
// its `error` is below `bestError`; a tie keeps the pair already held.
void keepCloser(Floats4 error, Floats4 first, Floats4 second, Floats4& bestError, Floats4& bestFirst,
                Floats4& bestSecond) {
    const Ints4 closer = error < bestError;
    bestError = bc1lanes::picked(closer, error, bestError);
    bestFirst = bc1lanes::picked(closer, first, bestFirst);
    bestSecond = bc1lanes::picked(closer, second, bestSecond);
}

}  // namespace

void roundEndPointsTogether(const std::uint8_t rgba[64], std::uint8_t block[8]) {
    const int first = block[0] | block[1] << 8, second = block[2] | block[3] << 8;
    if (first <= second) return;
    std::uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | std::uint32_t{block[7]} << 24;
    const IndexSums sums = indexSums(rgba, indices);
    const Floats4* s = sums.sum;
    const float n[4] = {s[0][3], s[1][3], s[2][3], s[3][3]};
    // The normal equations of the least squares end points, in thirds: the
    // first end point's weight is 3, 0, 2, 1 for indices 0 to 3.
    const float aa = 9 * n[0] + 4 * n[2] + n[3], bb = 9 * n[1] + n[2] + 4 * n[3], ab = 2 * (n[2] + n[3]);
    const float determinant = aa * bb - ab * ab;
    if (determinant == 0) return;
    // A decoder rounds the blends down, a third of a level on average, so
    // the fit aims a third above the pixels that take them.
    const Floats4 ax = 3 * (3 * s[0] + 2 * s[2] + s[3]) + (2 * n[2] + n[3]);
    const Floats4 bx = 3 * (3 * s[1] + s[2] + 2 * s[3]) + (n[2] + 2 * n[3]);
    const Floats4 a = (ax * bb - bx * ab) / determinant, b = (bx * aa - ax * ab) / determinant;
    // The four pairs of fields around the unrounded end points, and the
    // block's own pair, each judged by its exact error.
    auto lowField = [](Floats4 v) {
        const Floats4 field = v * (bc1lanes::kTopField / 255.0f);
        const Floats4 zero = {}, highest = bc1lanes::kTopField - 1;
        return truncated(field < zero ? zero : field > highest ? highest : field);
    };
    const Floats4 lowA = lowField(a), lowB = lowField(b);
    Floats4 bestFirst = fieldsOf(first), bestSecond = fieldsOf(second);
    Floats4 bestError = pairError(sums, bestFirst, bestSecond);
    for (float i : {0.0f, 1.0f})
        for (float j : {0.0f, 1.0f})
            keepCloser(pairError(sums, lowA + i, lowB + j), lowA + i, lowB + j, bestError, bestFirst, bestSecond);
    int newFirst = packedOf(bestFirst), newSecond = packedOf(bestSecond);
    if (newFirst == first && newSecond == second) return;
    if (newFirst < newSecond) {
        std::swap(newFirst, newSecond);
        indices ^= 0x55555555u;  // 0 and 1, 2 and 3 trade places
    } else if (newFirst == newSecond) {
        indices = 0;  // one colour; equal end points read as three colours, whose index 3 is transparent
    }
    const std::uint8_t bytes[8] = {static_cast<std::uint8_t>(newFirst),  static_cast<std::uint8_t>(newFirst >> 8),
                                   static_cast<std::uint8_t>(newSecond), static_cast<std::uint8_t>(newSecond >> 8),
                                   static_cast<std::uint8_t>(indices),   static_cast<std::uint8_t>(indices >> 8),
                                   static_cast<std::uint8_t>(indices >> 16), static_cast<std::uint8_t>(indices >> 24)};
    std::memcpy(block, bytes, 8);
}
