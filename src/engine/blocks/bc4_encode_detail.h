// The pieces of a BC4 block that the quick search (bc4_encode.cpp) and the
// Best search (bc4_best.cpp) share: the fit of 16 values to a pair of end
// points in either mode, the least squares end points of a fit's indices,
// and the stored block. Indices are chosen against the values a decoder
// computes (integer division, as the DDS reader does), so the error
// measured is the error seen.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/blocks/bc4_encode.h"

namespace bc4fit {

struct Bc4Fit {
    int first = 0;   // end point 0: above the second for eight steps
    int second = 0;
    std::uint8_t index[16]{};
    int error = 0;  // sum of squared differences
};

// Index of the step `j` places up from the second end point, in the
// eight-step mode (index 0 is the first end point, 1 the second, 2 to 7
// the steps from the first down).
inline constexpr std::uint8_t kEightStepIndex[8] = {1, 7, 6, 5, 4, 3, 2, 0};

// Weight of the first end point of each index.
inline constexpr float kEightStepWeight[8] = {1, 0, 6 / 7.f, 5 / 7.f, 4 / 7.f, 3 / 7.f, 2 / 7.f, 1 / 7.f};
inline constexpr float kSixStepWeight[8] = {1, 0, 4 / 5.f, 3 / 5.f, 2 / 5.f, 1 / 5.f, -1, -1};  // 6, 7: fixed 0 and 255

inline Bc4Fit fitEightSteps(const std::uint8_t values[16], int first, int second) {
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

inline Bc4Fit fitSixSteps(const std::uint8_t values[16], int first, int second) {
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

// The fit of either mode: eight steps when the first end point is above
// the second, otherwise six and the extremes 0 and 255.
inline Bc4Fit fitBc4(const std::uint8_t values[16], int first, int second) {
    return first > second ? fitEightSteps(values, first, second) : fitSixSteps(values, first, second);
}

// End points that leave the least squared error under the indices of
// `fit`; false when the indices do not fix them.
inline bool refittedEnds(const std::uint8_t values[16], const Bc4Fit& fit, const float weights[8], int& first, int& second) {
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

inline void storeBc4Block(const Bc4Fit& fit, std::uint8_t out[kBc4BlockBytes]) {
    out[0] = static_cast<std::uint8_t>(fit.first);
    out[1] = static_cast<std::uint8_t>(fit.second);
    std::uint64_t bits = 0;
    for (int i = 15; i >= 0; --i) bits = bits << 3 | fit.index[i];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace bc4fit
