#include "engine/blocks/bc4_best.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Fit {
    int first = 0;  // above the second: eight steps; otherwise six and 0, 255
    int second = 0;
    std::uint8_t index[16]{};
    int error = 1 << 30;  // sum of squared differences
};

// The palette a decoder computes for two end points.
void paletteOf(int first, int second, int palette[8]) {
    palette[0] = first;
    palette[1] = second;
    if (first > second) {
        for (int i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * first + i * second) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * first + i * second) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Index of the step `j` places up from the second end point in the
// eight-step mode.
constexpr std::uint8_t kEightStepIndex[8] = {1, 7, 6, 5, 4, 3, 2, 0};

// The eight-step mode's steps are even but for the decoder's rounding
// down: the nearest is the evenly spaced one or a neighbour.
Fit evaluateEightSteps(const std::uint8_t values[16], int first, int second) {
    Fit fit{first, second, {}, 0};
    const int range = first - second;
    int step[8] = {second, 0, 0, 0, 0, 0, 0, first};
    for (int j = 1; j <= 6; ++j) step[j] = ((7 - j) * second + j * first) / 7;
    const float scale = 7.0f / static_cast<float>(range);
    for (int i = 0; i < 16; ++i) {
        const int value = values[i];
        const int j = std::clamp(static_cast<int>(static_cast<float>(value - second) * scale + 0.5f), 0, 7);
        int best = j, error = std::abs(value - step[j]);
        if (j < 7 && std::abs(value - step[j + 1]) < error) best = j + 1, error = std::abs(value - step[j + 1]);
        if (j > 0 && std::abs(value - step[j - 1]) < error) best = j - 1, error = std::abs(value - step[j - 1]);
        fit.index[i] = kEightStepIndex[best];
        fit.error += error * error;
    }
    return fit;
}

// The end points with every value on its nearest palette entry.
Fit evaluate(const std::uint8_t values[16], int first, int second) {
    if (first > second) return evaluateEightSteps(values, first, second);
    Fit fit{first, second, {}, 0};
    int palette[8];
    paletteOf(first, second, palette);
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestError = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            const int d = std::abs(palette[k] - values[i]);
            if (d < bestError) best = k, bestError = d;
        }
        fit.index[i] = static_cast<std::uint8_t>(best);
        fit.error += bestError * bestError;
    }
    return fit;
}

void keepCloser(Fit& best, const Fit& next) {
    if (next.error < best.error) best = next;
}

// Weight of the first end point of each index, by mode; -1 for the fixed
// extremes of the six-step mode.
constexpr float kEightStepWeight[8] = {1, 0, 6 / 7.f, 5 / 7.f, 4 / 7.f, 3 / 7.f, 2 / 7.f, 1 / 7.f};
constexpr float kSixStepWeight[8] = {1, 0, 4 / 5.f, 3 / 5.f, 2 / 5.f, 1 / 5.f, -1, -1};

// The least squares end points of a fit's own indices, in its mode.
Fit refitted(const std::uint8_t values[16], const Fit& fit) {
    const bool eightSteps = fit.first > fit.second;
    const float* weights = eightSteps ? kEightStepWeight : kSixStepWeight;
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
    if (std::fabs(determinant) < 1e-4f) return fit;
    const int first = std::clamp(static_cast<int>(std::lround((ax * bb - bx * ab) / determinant)), 0, 255);
    const int second = std::clamp(static_cast<int>(std::lround((bx * aa - ax * ab) / determinant)), 0, 255);
    // The refit must keep its mode: eight steps need the first end point
    // above the second, six the first not above it.
    if ((first > second) != eightSteps) return fit;
    return evaluate(values, first, second);
}

// Half the width of the square of end point pairs tried around a mode's
// extremes.
constexpr int kReach = 4;

// Every pair within kReach of (`nearFirst`, `nearSecond`) in the order the
// mode needs.
Fit searchAround(const std::uint8_t values[16], int nearFirst, int nearSecond, bool eightSteps) {
    Fit best;
    for (int first = std::max(0, nearFirst - kReach); first <= std::min(255, nearFirst + kReach); ++first)
        for (int second = std::max(0, nearSecond - kReach); second <= std::min(255, nearSecond + kReach); ++second)
            if (eightSteps ? first > second : first <= second) keepCloser(best, evaluate(values, first, second));
    return best;
}

// Single steps of either end point, or both, until none is closer.
Fit refine(const std::uint8_t values[16], Fit best) {
    constexpr int kMaxRounds = 32;
    for (int round = 0; round < kMaxRounds && best.error > 0; ++round) {
        bool improved = false;
        for (int dFirst = -1; dFirst <= 1; ++dFirst)
            for (int dSecond = -1; dSecond <= 1; ++dSecond) {
                const int first = best.first + dFirst, second = best.second + dSecond;
                if ((dFirst == 0 && dSecond == 0) || first < 0 || first > 255 || second < 0 || second > 255) continue;
                const Fit next = evaluate(values, first, second);
                if (next.error < best.error) best = next, improved = true;
            }
        if (!improved) break;
    }
    return best;
}

void storeBlock(const Fit& fit, std::uint8_t out[kBc4BlockBytes]) {
    out[0] = static_cast<std::uint8_t>(fit.first);
    out[1] = static_cast<std::uint8_t>(fit.second);
    std::uint64_t bits = 0;
    for (int i = 15; i >= 0; --i) bits = bits << 3 | fit.index[i];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void improveChannel(const std::uint8_t rgba[64], int channel, std::uint8_t block[kBc4BlockBytes]) {
    std::uint8_t values[16];
    for (int i = 0; i < 16; ++i) values[i] = rgba[4 * i + channel];
    improveBc4Block(values, block);
}

}  // namespace

void improveBc4Block(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes]) {
    Fit best = evaluate(values, out[0], out[1]);
    if (best.error == 0) {
        storeBlock(best, out);
        return;
    }
    int low = 255, high = 0, innerLow = 255, innerHigh = 0;
    for (int i = 0; i < 16; ++i) {
        low = std::min<int>(low, values[i]), high = std::max<int>(high, values[i]);
        if (values[i] != 0 && values[i] != 255)
            innerLow = std::min<int>(innerLow, values[i]), innerHigh = std::max<int>(innerHigh, values[i]);
    }
    if (innerLow > innerHigh) innerLow = innerHigh = 0;  // only extremes: the six-step mode holds them
    Fit eight = searchAround(values, high, low, true);
    keepCloser(eight, refitted(values, eight));
    Fit six = searchAround(values, innerLow, innerHigh, false);
    keepCloser(six, refitted(values, six));
    keepCloser(best, eight);
    keepCloser(best, six);
    storeBlock(refine(values, best), out);
}

void encodeBc4BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc4BlockBytes]) {
    encodeBc4Block(rgba, out);
    improveChannel(rgba, 0, out);
}

void encodeBc5BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc5BlockBytes]) {
    encodeBc5Block(rgba, out);
    improveChannel(rgba, 0, out);
    improveChannel(rgba, 1, out + kBc4BlockBytes);
}
