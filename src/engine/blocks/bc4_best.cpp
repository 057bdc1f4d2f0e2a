#include "engine/blocks/bc4_best.h"

#include <algorithm>

#include "engine/blocks/bc4_encode_detail.h"

namespace {

using namespace bc4fit;

// The error of no fit at all: any fit is closer.
constexpr int kNoFit = 1 << 30;

void keepCloser(Bc4Fit& best, const Bc4Fit& next) {
    if (next.error < best.error) best = next;
}

// The least squares end points of a fit's own indices, in its mode.
Bc4Fit refitted(const std::uint8_t values[16], const Bc4Fit& fit) {
    const bool eightSteps = fit.first > fit.second;
    int first = 0, second = 0;
    if (!refittedEnds(values, fit, eightSteps ? kEightStepWeight : kSixStepWeight, first, second)) return fit;
    // The refit must keep its mode: eight steps need the first end point
    // above the second, six the first not above it.
    if ((first > second) != eightSteps) return fit;
    return fitBc4(values, first, second);
}

// Half the width of the square of end point pairs tried around a mode's
// extremes.
constexpr int kReach = 4;

// Every pair within kReach of (`nearFirst`, `nearSecond`) in the order the
// mode needs.
Bc4Fit searchAround(const std::uint8_t values[16], int nearFirst, int nearSecond, bool eightSteps) {
    Bc4Fit best;
    best.error = kNoFit;
    for (int first = std::max(0, nearFirst - kReach); first <= std::min(255, nearFirst + kReach); ++first)
        for (int second = std::max(0, nearSecond - kReach); second <= std::min(255, nearSecond + kReach); ++second)
            if (eightSteps ? first > second : first <= second) keepCloser(best, fitBc4(values, first, second));
    return best;
}

// Single steps of either end point, or both, until none is closer.
Bc4Fit refine(const std::uint8_t values[16], Bc4Fit best) {
    constexpr int kMaxRounds = 32;
    for (int round = 0; round < kMaxRounds && best.error > 0; ++round) {
        bool improved = false;
        for (int dFirst = -1; dFirst <= 1; ++dFirst)
            for (int dSecond = -1; dSecond <= 1; ++dSecond) {
                const int first = best.first + dFirst, second = best.second + dSecond;
                if ((dFirst == 0 && dSecond == 0) || first < 0 || first > 255 || second < 0 || second > 255) continue;
                const Bc4Fit next = fitBc4(values, first, second);
                if (next.error < best.error) best = next, improved = true;
            }
        if (!improved) break;
    }
    return best;
}

void improveChannel(const std::uint8_t rgba[64], int channel, std::uint8_t block[kBc4BlockBytes]) {
    std::uint8_t values[16];
    for (int i = 0; i < 16; ++i) values[i] = rgba[4 * i + channel];
    improveBc4Block(values, block);
}

}  // namespace

void improveBc4Block(const std::uint8_t values[16], std::uint8_t out[kBc4BlockBytes]) {
    Bc4Fit best = fitBc4(values, out[0], out[1]);
    if (best.error == 0) {
        storeBc4Block(best, out);
        return;
    }
    int low = 255, high = 0, innerLow = 255, innerHigh = 0;
    for (int i = 0; i < 16; ++i) {
        low = std::min<int>(low, values[i]), high = std::max<int>(high, values[i]);
        if (values[i] != 0 && values[i] != 255)
            innerLow = std::min<int>(innerLow, values[i]), innerHigh = std::max<int>(innerHigh, values[i]);
    }
    if (innerLow > innerHigh) innerLow = innerHigh = 0;  // only extremes: the six-step mode holds them
    Bc4Fit eight = searchAround(values, high, low, true);
    keepCloser(eight, refitted(values, eight));
    Bc4Fit six = searchAround(values, innerLow, innerHigh, false);
    keepCloser(six, refitted(values, six));
    keepCloser(best, eight);
    keepCloser(best, six);
    storeBc4Block(refine(values, best), out);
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
