// The end points start at the block's extremes, are refitted by least
// squares to the indices they gave (twice at most), and a block still far
// off tries each neighbouring pair of end points; a
// block holding 0 or 255 also tries the six-step mode, whose extremes are
// free. Indices are always chosen against the values a decoder computes
// (integer division, as the DDS reader does), so the error measured is
// the error seen.
#include "engine/blocks/bc4_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Bc4Fit {
    int first = 0;   // end point 0: above the second for eight steps
    int second = 0;
    std::uint8_t index[16]{};
    int error = 0;  // sum of squared differences
};

// Index of the step `j` places up from the second end point, in the
// eight-step mode (index 0 is the first end point, 1 the second, 2 to 7
// the steps from the first down).
constexpr std::uint8_t kEightStepIndex[8] = {1, 7, 6, 5, 4, 3, 2, 0};

// Weight of the first end point of each index.
constexpr float kEightStepWeight[8] = {1, 0, 6 / 7.f, 5 / 7.f, 4 / 7.f, 3 / 7.f, 2 / 7.f, 1 / 7.f};
constexpr float kSixStepWeight[8] = {1, 0, 4 / 5.f, 3 / 5.f, 2 / 5.f, 1 / 5.f, -1, -1};  // 6, 7: fixed 0 and 255

// Squared error of a block above which neighbouring end points are tried:
// below it the refitted pair is nearly as good as any near it. A BC5 block
// (two channels, a normal map's x and y) searches only past a mean error
// of 4 per value: it has twice the work, and its error counts as an angle,
// where the search gains little (0.550 against 0.556 degrees on a wood
// normal map, for a third of the time).
constexpr int kSearchFrom = 64;
constexpr int kTwoChannelSearchFrom = 256;

Bc4Fit fitEightSteps(const std::uint8_t values[16], int first, int second) {
    Bc4Fit fit{first, second, {}, 0};
    const int range = first - second;
    int step[9];
    for (int j = 0; j < 8; ++j) step[j] = second + j * range / 7;
    step[8] = 1 << 20;
    const float scale = 7.0f / static_cast<float>(range);
    for (int i = 0; i < 16; ++i) {
        const int value = values[i];
        // The nearest evenly spaced step, then its neighbours, since the
        // decoder's steps are rounded down.
        const int j = std::clamp(static_cast<int>(static_cast<float>(value - second) * scale + 0.5f), 0, 7);
        int best = j, error = std::abs(value - step[j]);
        if (j < 7 && std::abs(value - step[j + 1]) < error) best = j + 1, error = std::abs(value - step[j + 1]);
        if (j > 0 && std::abs(value - step[j - 1]) < error) best = j - 1, error = std::abs(value - step[j - 1]);
        fit.index[i] = kEightStepIndex[best];
        fit.error += error * error;
    }
    return fit;
}

Bc4Fit fitSixSteps(const std::uint8_t values[16], int first, int second) {
    Bc4Fit fit{first, second, {}, 0};
    int palette[8] = {first, second};
    for (int i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * first + i * second) / 5;
    palette[6] = 0;
    palette[7] = 255;
    for (int i = 0; i < 16; ++i) {
        int best = 0, error = 1 << 20;
        for (int k = 0; k < 8; ++k) {
            const int d = std::abs(palette[k] - values[i]);
            if (d < error) best = k, error = d;
        }
        fit.index[i] = static_cast<std::uint8_t>(best);
        fit.error += error * error;
    }
    return fit;
}

// End points that leave the least squared error under the indices of
// `fit`; false when the indices do not fix them.
bool refittedEnds(const std::uint8_t values[16], const Bc4Fit& fit, const float weights[8], int& first, int& second) {
    float aa = 0, ab = 0, bb = 0, ax = 0, bx = 0;
    for (int i = 0; i < 16; ++i) {
        const float w = weights[fit.index[i]];
        if (w < 0) continue;
        aa += w * w;
        ab += w * (1 - w);
        bb += (1 - w) * (1 - w);
        ax += w * values[i];
        bx += (1 - w) * values[i];
    }
    const float determinant = aa * bb - ab * ab;
    if (std::fabs(determinant) < 1e-4f) return false;
    first = std::clamp(static_cast<int>(std::lround((ax * bb - bx * ab) / determinant)), 0, 255);
    second = std::clamp(static_cast<int>(std::lround((bx * aa - ax * ab) / determinant)), 0, 255);
    return true;
}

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

void storeBlock(const Bc4Fit& fit, std::uint8_t out[kBc4BlockBytes]) {
    out[0] = static_cast<std::uint8_t>(fit.first);
    out[1] = static_cast<std::uint8_t>(fit.second);
    std::uint64_t bits = 0;
    for (int i = 15; i >= 0; --i) bits = bits << 3 | fit.index[i];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void encodeValues(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes], int searchFrom) {
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i) low = std::min<int>(low, values[i]), high = std::max<int>(high, values[i]);
    if (low == high) {
        // One value: both end points on it, every index 0.
        storeBlock({high, low, {}, 0}, out);
        return;
    }
    Bc4Fit best = bestEightSteps(values, low, high, searchFrom);
    if (best.error > 0 && (low == 0 || high == 255)) {
        const Bc4Fit six = bestSixSteps(values);
        if (six.error < best.error) best = six;
    }
    storeBlock(best, out);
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
