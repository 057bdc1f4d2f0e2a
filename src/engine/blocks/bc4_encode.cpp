// The end points start at the block's extremes, are refitted by least
// squares to the indices they gave (twice at most), and a block still far
// off tries each neighbouring pair of end points; a
// block holding 0 or 255 also tries the six-step mode, whose extremes are
// free. Indices are always chosen against the values a decoder computes
// (integer division, as the DDS reader does), so the error measured is
// the error seen.
#include "engine/blocks/bc4_encode.h"

#include <algorithm>

#include "engine/blocks/bc4_encode_detail.h"

namespace {

using namespace bc4fit;

// Squared error of a block above which neighbouring end points are tried:
// below it the refitted pair is nearly as good as any near it. A BC5 block
// (two channels, a normal map's x and y) searches only past a mean error
// of 4 per value: it has twice the work, and its error counts as an angle,
// where the search gains little (0.550 against 0.556 degrees on a wood
// normal map, for a third of the time).
constexpr int kSearchFrom = 64;
constexpr int kTwoChannelSearchFrom = 256;

Bc4Fit bestEightSteps(const std::uint8_t values[16], int low, int high, int searchFrom) {
    Bc4Fit best = fitEightSteps(values, high, low);
    // Up to seven apart every value between the extremes is a step.
    if (high - low <= 7) return best;
    for (int round = 0; round < 2 && best.error > 0; ++round) {
        int first = 0, second = 0;
        if (!refittedEnds(values, best, kEightStepWeight, first, second) || first <= second) break;
        const Bc4Fit next = fitEightSteps(values, first, second);
        if (next.error >= best.error) break;
        best = next;
    }
    if (best.error <= searchFrom) return best;
    const int first = best.first, second = best.second;
    for (int dFirst = -1; dFirst <= 1; ++dFirst)
        for (int dSecond = -1; dSecond <= 1; ++dSecond) {
            const int a = first + dFirst, b = second + dSecond;
            if ((dFirst == 0 && dSecond == 0) || a > 255 || b < 0 || a <= b) continue;
            const Bc4Fit next = fitEightSteps(values, a, b);
            if (next.error < best.error) best = next;
        }
    return best;
}

// The six-step mode for a block with values at 0 or 255: the steps span
// the values between, the extremes come free.
Bc4Fit bestSixSteps(const std::uint8_t values[16]) {
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i)
        if (values[i] != 0 && values[i] != 255) low = std::min<int>(low, values[i]), high = std::max<int>(high, values[i]);
    if (low > high) low = high = 0;  // only extremes: any end points do
    Bc4Fit best = fitSixSteps(values, low, high);
    int first = 0, second = 0;
    if (best.error > 0 && refittedEnds(values, best, kSixStepWeight, first, second) && first <= second) {
        const Bc4Fit next = fitSixSteps(values, first, second);
        if (next.error < best.error) best = next;
    }
    return best;
}

void encodeValues(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes], int searchFrom) {
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i) low = std::min<int>(low, values[i]), high = std::max<int>(high, values[i]);
    if (low == high) {
        // One value: both end points on it, every index 0.
        storeBc4Block({high, low, {}, 0}, out);
        return;
    }
    Bc4Fit best = bestEightSteps(values, low, high, searchFrom);
    if (best.error > 0 && (low == 0 || high == 255)) {
        const Bc4Fit six = bestSixSteps(values);
        if (six.error < best.error) best = six;
    }
    storeBc4Block(best, out);
}

void encodeChannel(const std::uint8_t rgba[64], int channel, std::uint8_t out[kBc4BlockBytes], int searchFrom) {
    std::uint8_t values[16];
    for (int i = 0; i < 16; ++i) values[i] = rgba[4 * i + channel];
    encodeValues(values, out, searchFrom);
}

}  // namespace

void encodeBc4Values(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes]) {
    encodeValues(values, out, kSearchFrom);
}

void encodeBc4Block(const std::uint8_t rgba[64], std::uint8_t out[kBc4BlockBytes]) {
    encodeChannel(rgba, 0, out, kSearchFrom);
}

void encodeBc5Block(const std::uint8_t rgba[64], std::uint8_t out[kBc5BlockBytes]) {
    encodeChannel(rgba, 0, out, kTwoChannelSearchFrom);
    encodeChannel(rgba, 1, out + kBc4BlockBytes, kTwoChannelSearchFrom);
}
