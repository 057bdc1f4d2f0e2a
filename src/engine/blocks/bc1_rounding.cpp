#include "engine/blocks/bc1_rounding.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// What an index contributes to the least squares fit: the first end
// point's weight w in thirds (index 0: 3, 1: 0, 2: 2, 3: 1), and w^2,
// (3 - w)^2, w (3 - w) and, for the blends, w again, packed a byte each
// (16 pixels stay below 256).
struct IndexTerms {
    std::uint32_t weight;
    std::uint32_t products;
};
constexpr IndexTerms kIndexTerms[4] = {
    {3, 9}, {0, 9u << 8}, {2, 4 | 1u << 8 | 2u << 16 | 2u << 24}, {1, 1 | 4u << 8 | 2u << 16 | 1u << 24}};

// The sums the fit needs: every pixel's channels, and each weighted by the
// first end point's share. Laid out as plain loops over the pixels'
// channels, which the compiler turns into vector adds.
struct FitSums {
    int total[4]{};
    int firstShare[4]{};
    std::uint32_t products = 0;
};

FitSums fitSums(const std::uint8_t rgba[64], std::uint32_t indices) {
    FitSums sums;
    int weight[16];
    for (int i = 0; i < 16; ++i) {
        const IndexTerms terms = kIndexTerms[indices >> (2 * i) & 3];
        weight[i] = static_cast<int>(terms.weight);
        sums.products += terms.products;
    }
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) {
            sums.total[c] += rgba[4 * i + c];
            sums.firstShare[c] += weight[i] * rgba[4 * i + c];
        }
    return sums;
}

constexpr int kBits[3] = {5, 6, 5};
constexpr int kShift[3] = {11, 5, 0};

int field(int packed, int channel) { return packed >> kShift[channel] & ((1 << kBits[channel]) - 1); }

// A field as a decoder widens it to 8 bits: its top bits repeated below.
int widen(int value, int bits) { return value << (8 - bits) | value >> (2 * bits - 8); }

int pack(const int fields[3]) { return fields[0] << 11 | fields[1] << 5 | fields[2]; }

// The squared error of one channel of the pixels under fixed indices
// against the blends of two fields, as a decoder shows them.
int channelErrorUnderIndices(const std::uint8_t rgba[64], int channel, int a, int b, std::uint32_t indices) {
    const int first = widen(a, kBits[channel]), second = widen(b, kBits[channel]);
    const int shown[4] = {first, second, (2 * first + second) / 3, (first + 2 * second) / 3};
    int error = 0;
    for (int i = 0; i < 16; ++i, indices >>= 2) {
        const int d = shown[indices & 3] - rgba[4 * i + channel];
        error += d * d;
    }
    return error;
}

}  // namespace

void roundEndPointsTogether(const std::uint8_t rgba[64], std::uint8_t block[8]) {
    const int first = block[0] | block[1] << 8, second = block[2] | block[3] << 8;
    if (first <= second) return;
    std::uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | std::uint32_t{block[7]} << 24;
    const FitSums sums = fitSums(rgba, indices);
    // The normal equations of the fit, in thirds.
    const int aa = static_cast<int>(sums.products & 0xff), bb = static_cast<int>(sums.products >> 8 & 0xff);
    const int ab = static_cast<int>(sums.products >> 16 & 0xff);
    const int determinant = aa * bb - ab * ab;
    if (determinant == 0) return;
    const float inverse = 1.0f / static_cast<float>(determinant);
    // A decoder rounds the blends down, a third of a level on average, so
    // the fit aims a third above the pixels that take them: in thirds, one
    // more for each such pixel, shared by the end points as their weights.
    const int liftFirst = static_cast<int>(sums.products >> 24), liftSecond = 3 * ab / 2 - liftFirst;
    int fields[2][3];
    for (int c = 0; c < 3; ++c) {
        // Unrounded end points, then the four pairs of fields around them
        // compared by the fit's quadratic error: the error of a pair grows
        // with aa da^2 + 2 ab da db + bb db^2 of its distances from them.
        const int ax = 3 * sums.firstShare[c] + liftFirst, bx = 3 * (3 * sums.total[c] - sums.firstShare[c]) + liftSecond;
        const float a = static_cast<float>(ax * bb - bx * ab) * inverse;
        const float b = static_cast<float>(bx * aa - ax * ab) * inverse;
        const int top = (1 << kBits[c]) - 1;
        const float scale = static_cast<float>(top) / 255.0f;
        const int lowA = std::clamp(static_cast<int>(a * scale), 0, top - 1);
        const int lowB = std::clamp(static_cast<int>(b * scale), 0, top - 1);
        const float da[2] = {static_cast<float>(widen(lowA, kBits[c])) - a, static_cast<float>(widen(lowA + 1, kBits[c])) - a};
        const float db[2] = {static_cast<float>(widen(lowB, kBits[c])) - b, static_cast<float>(widen(lowB + 1, kBits[c])) - b};
        float best = 1e30f;
        int a0 = lowA, b0 = lowB;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const float cost = static_cast<float>(aa) * da[i] * da[i] + static_cast<float>(2 * ab) * da[i] * db[j] +
                                   static_cast<float>(bb) * db[j] * db[j];
                if (cost < best) best = cost, a0 = lowA + i, b0 = lowB + j;
            }
        // The quadratic leaves out the decoder's rounding of the blends, so
        // a new pair must prove itself on the pixels.
        fields[0][c] = field(first, c), fields[1][c] = field(second, c);
        if ((a0 != fields[0][c] || b0 != fields[1][c]) &&
            channelErrorUnderIndices(rgba, c, a0, b0, indices) <
                channelErrorUnderIndices(rgba, c, fields[0][c], fields[1][c], indices))
            fields[0][c] = a0, fields[1][c] = b0;
    }
    int newFirst = pack(fields[0]), newSecond = pack(fields[1]);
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
