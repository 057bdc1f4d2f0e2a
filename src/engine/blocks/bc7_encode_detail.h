// The inside of the quick BC7 encoder (bc7_encode), shared with the best
// one (bc7_best): end point quantisation tables, one subset's line fit
// with its least-squares refinement, the partition estimate, the modes'
// fits and the writing of a block's bits. Everything is constant tables
// and functions of their arguments, so both cores may use it at once.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/blocks/bc7_encode.h"
#include "engine/blocks/bc7_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bc7fit {

// ---------------------------------------------------------------------------
// End point values. A stored end point channel of `bits` bits (its p-bit,
// where the mode has one, as the lowest) is widened to 8 bits by repeating
// its top bits below it.

constexpr int widen(int code, int bits) {
    const int high = code << (8 - bits);
    return high | high >> bits;
}

enum class PBit { none, perEnd, shared };

// For every 8-bit value the stored value of `bits` bits whose widening is
// nearest: without a p-bit (column 0) and with p-bit 0 or 1 (columns 1, 2).
struct QuantTables {
    std::uint8_t code[9][3][256];
};

constexpr QuantTables makeQuantTables() {
    QuantTables t{};
    for (int bits = 1; bits <= 8; ++bits)
        for (int column = 0; column < 3; ++column)
            for (int x = 0; x < 256; ++x) {
                const int p = column - 1;
                const int step = p < 0 ? 1 : 2;
                const int count = p < 0 ? 1 << bits : 1 << (bits - 1);
                const int guess = x * (count - 1) / 255;
                int best = 0, bestError = 1 << 30;
                for (int q = std::max(0, guess - 2); q <= std::min(count - 1, guess + 2); ++q) {
                    const int code = q * step + std::max(p, 0);
                    const int d = widen(code, bits) - x;
                    if (d * d < bestError) best = code, bestError = d * d;
                }
                t.code[bits][column][x] = static_cast<std::uint8_t>(best);
            }
    return t;
}

inline constexpr QuantTables kQuant = makeQuantTables();

// The nearest index to a weight 0..64, per index bits.
struct NearestTables {
    std::uint8_t index[5][65];
};

// std::abs is not constexpr before C++23; GCC takes it anyway, clang not.
constexpr int distance(int a, int b) { return a < b ? b - a : a - b; }

constexpr NearestTables makeNearestTables() {
    NearestTables t{};
    for (int bits = 2; bits <= 4; ++bits)
        for (int w = 0; w <= 64; ++w) {
            int best = 0;
            for (int k = 1; k < 1 << bits; ++k)
                if (distance(bc7Weights(bits)[k], w) < distance(bc7Weights(bits)[best], w)) best = k;
            t.index[bits][w] = static_cast<std::uint8_t>(best);
        }
    return t;
}

inline constexpr NearestTables kNearest = makeNearestTables();

// Mode 5's colour end points whose interpolation at index 1 is exactly
// each 8-bit value: one colour is stored without error.
struct FlatTables {
    std::uint8_t first[256], second[256];
};

constexpr FlatTables makeFlatTables() {
    FlatTables t{};
    for (int v = 0; v < 256; ++v) {
        int bestError = 1 << 30;
        for (int a = std::max(0, v / 2 - 4); a <= std::min(127, v / 2 + 4); ++a)
            for (int b = std::max(0, v / 2 - 4); b <= std::min(127, v / 2 + 4); ++b) {
                const int error = distance(bc7Interpolate(widen(a, 7), widen(b, 7), kBc7Weights2[1]), v);
                if (error < bestError) {
                    bestError = error;
                    t.first[v] = static_cast<std::uint8_t>(a);
                    t.second[v] = static_cast<std::uint8_t>(b);
                }
            }
    }
    return t;
}

inline constexpr FlatTables kFlat = makeFlatTables();

// ---------------------------------------------------------------------------
// One subset's end point line: NC channels from channel `First` of the
// pixels listed in a subset.

using Pixels = int[16][4];

struct Subset {
    std::uint8_t pixel[16];
    int count = 0;
};

struct EndFormat {
    int bits;         // stored bits per channel, p-bit included
    PBit pBit;
    bool pBitOne;     // only p-bit 1: alpha 255 stays exact in mode 6
    int indexBits;
};

struct Line {
    int code[2][4] = {};  // stored end points, p-bit lowest
    std::uint8_t index[16] = {};
    int error = 1 << 30;
};

template <int NC>
struct FloatEnds {
    float end[2][NC];
};

inline int clampByte(float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Indices for the end points in `line.code` and the exact error the
// decoder's interpolation leaves. A caller that keeps the line only below
// `bound` passes it: the sum stops as soon as it reaches it, most tried
// end points being worse than the kept ones long before the last pixel.
template <int NC, int First, int IndexBits>
inline void assignIndicesOf(const Pixels px, const Subset& subset, const EndFormat& f, Line& line, int bound) {
    constexpr int levels = 1 << IndexBits;
    const std::uint8_t* weights = bc7Weights(IndexBits);
    int a[NC], d[NC], dd = 0;
    int palette[16][NC];
    for (int c = 0; c < NC; ++c) {
        a[c] = widen(line.code[0][c], f.bits);
        const int b = widen(line.code[1][c], f.bits);
        d[c] = b - a[c];
        dd += d[c] * d[c];
        for (int k = 0; k < levels; ++k) palette[k][c] = bc7Interpolate(a[c], b, weights[k]);
    }
    const float scale = dd ? 64.0f / static_cast<float>(dd) : 0.0f;
    int total = 0;
    for (int i = 0; i < subset.count; ++i) {
        const int* p = px[subset.pixel[i]] + First;
        int dot = 0;
        for (int c = 0; c < NC; ++c) dot += (p[c] - a[c]) * d[c];
        const float t = std::clamp(static_cast<float>(dot) * scale, 0.0f, 64.0f);
        const int k = kNearest.index[IndexBits][static_cast<int>(t + 0.5f)];
        const int other = static_cast<float>(weights[k]) < t ? std::min(k + 1, levels - 1) : std::max(k - 1, 0);
        int errorK = 0, errorOther = 0;
        for (int c = 0; c < NC; ++c) {
            const int e = palette[k][c] - p[c], o = palette[other][c] - p[c];
            errorK += e * e;
            errorOther += o * o;
        }
        const bool takeOther = errorOther < errorK;
        line.index[subset.pixel[i]] = static_cast<std::uint8_t>(takeOther ? other : k);
        total += takeOther ? errorOther : errorK;
        if (total >= bound) break;
    }
    line.error = total;
}

#if defined(__SSE2__)
// The same choice four pixels at a time, to the same indices and error:
// every encoder spends most of its time here. A pixel's channels sit in
// 16-bit lanes, so one multiply-add gives two channels' products; the
// nearest index and its weight come from multiplications that the tables
// below check against the weight tables, the projection is the same float
// arithmetic as one pixel's, and the palette the decoder's interpolation.
template <int IndexBits>
struct IndexArithmetic {
    // Nearest index to a weight w: (w x (levels - 1) + kRound) >> 6.
    static constexpr int kRound = IndexBits == 4 ? 26 : 31;
    // Weight of index k: (k x kTimes + kAdd) >> kShift.
    static constexpr int kTimes = IndexBits == 2 ? 43 : IndexBits == 3 ? 37 : 17;
    static constexpr int kAdd = IndexBits == 4 ? 2 : 0;
    static constexpr int kShift = IndexBits == 2 ? 1 : 2;
    static constexpr bool matchesTables() {
        const int top = (1 << IndexBits) - 1;
        for (int k = 0; k <= top; ++k)
            if ((k * kTimes + kAdd) >> kShift != bc7Weights(IndexBits)[k]) return false;
        for (int w = 0; w <= 64; ++w)
            if ((w * top + kRound) >> 6 != kNearest.index[IndexBits][w]) return false;
        return true;
    }
};
static_assert(IndexArithmetic<2>::matchesTables() && IndexArithmetic<3>::matchesTables() &&
              IndexArithmetic<4>::matchesTables());

// -1 in the 32-bit lanes of a line's channels.
template <int NC, int First>
inline __m128i lineChannels() {
    auto in = [](int c) { return First <= c && c < First + NC ? -1 : 0; };
    return _mm_setr_epi32(in(0), in(1), in(2), in(3));
}

template <int IndexBits>
inline __m128i weightsOf(__m128i k) {
    using W = IndexArithmetic<IndexBits>;
    // k < 16: its 16-bit product stays in the low half of each lane.
    const __m128i product = _mm_mullo_epi16(k, _mm_set1_epi32(W::kTimes));
    return _mm_srli_epi32(_mm_add_epi32(product, _mm_set1_epi32(W::kAdd)), W::kShift);
}

// Four pixels' sums over their channel pairs: lanes 2i and 2i + 1 of the
// two multiply-adds are pixel i's.
inline __m128i sumPairs(__m128i firstTwo, __m128i lastTwo) {
    const __m128 a = _mm_castsi128_ps(firstTwo), b = _mm_castsi128_ps(lastTwo);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// The squared distance of four pixels (two 16-bit vectors of two pixels)
// from the palette colour of their weights `w`.
inline __m128i paletteErrors(__m128i w, __m128i low, __m128i delta, __m128i firstTwo, __m128i lastTwo) {
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    const __m128i rounding = _mm_set1_epi16(32);
    auto errorsOf = [&](__m128i weights, __m128i pixels) {
        const __m128i shown = _mm_add_epi16(low, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(weights, delta), rounding), 6));
        const __m128i e = _mm_sub_epi16(shown, pixels);
        return _mm_madd_epi16(e, e);
    };
    return sumPairs(errorsOf(_mm_unpacklo_epi32(pairs, pairs), firstTwo),
                    errorsOf(_mm_unpackhi_epi32(pairs, pairs), lastTwo));
}

inline __m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline int laneSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

template <int NC, int First, int IndexBits>
inline void assignIndicesInLanes(const Pixels px, const Subset& subset, const EndFormat& f, Line& line, int bound) {
    using W = IndexArithmetic<IndexBits>;
    constexpr int top = (1 << IndexBits) - 1;
    // Both end points widened, in the line's channels only, as two pixels'
    // worth of 16-bit lanes.
    const __m128i channels = _mm_packs_epi32(lineChannels<NC, First>(), lineChannels<NC, First>());
    const __m128i shift = _mm_cvtsi32_si128(8 - f.bits), back = _mm_cvtsi32_si128(f.bits);
    auto widened = [&](const int* code) {
        // A line's first channel is the pixels' channel `First`.
        const __m128i stored = _mm_slli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code)), 4 * First);
        const __m128i high = _mm_sll_epi32(stored, shift);
        const __m128i value = _mm_or_si128(high, _mm_srl_epi32(high, back));
        return _mm_and_si128(_mm_packs_epi32(value, value), channels);
    };
    const __m128i low = widened(line.code[0]);
    const __m128i delta = _mm_sub_epi16(widened(line.code[1]), low);
    const int lowDotDelta = _mm_cvtsi128_si32(sumPairs(_mm_madd_epi16(low, delta), _mm_setzero_si128()));
    const int dd = _mm_cvtsi128_si32(sumPairs(_mm_madd_epi16(delta, delta), _mm_setzero_si128()));
    const __m128 scale = _mm_set1_ps(dd ? 64.0f / static_cast<float>(dd) : 0.0f);
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2), zero = _mm_setzero_si128();
    const __m128i topIndex = _mm_set1_epi32(top);
    alignas(16) std::int32_t chosen[16];
    const int last = subset.count - 1;
    int total = 0;
    for (int first = 0; first < subset.count; first += 4) {
        auto pixelPair = [&](int i) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px[subset.pixel[std::min(i, last)]]));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px[subset.pixel[std::min(i + 1, last)]]));
            return _mm_and_si128(_mm_packs_epi32(a, b), channels);
        };
        const __m128i firstTwo = pixelPair(first), lastTwo = pixelPair(first + 2);
        const __m128i dot = _mm_sub_epi32(sumPairs(_mm_madd_epi16(firstTwo, delta), _mm_madd_epi16(lastTwo, delta)),
                                          _mm_set1_epi32(lowDotDelta));
        const __m128 t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_cvtepi32_ps(dot), scale), _mm_setzero_ps()),
                                    _mm_set1_ps(64.0f));
        const __m128i nearestWeight = _mm_cvttps_epi32(_mm_add_ps(t, _mm_set1_ps(0.5f)));
        const __m128i k = _mm_srai_epi32(
            _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(nearestWeight, IndexBits), nearestWeight), _mm_set1_epi32(W::kRound)), 6);
        const __m128i weightK = weightsOf<IndexBits>(k);
        // The neighbour on t's side, held within the index range.
        const __m128i up = _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(weightK), t));
        __m128i other = _mm_add_epi32(k, _mm_sub_epi32(_mm_and_si128(up, two), one));
        other = _mm_add_epi32(other, _mm_cmpgt_epi32(other, topIndex));
        other = _mm_sub_epi32(other, _mm_cmplt_epi32(other, zero));
        const __m128i errorK = paletteErrors(weightK, low, delta, firstTwo, lastTwo);
        const __m128i errorOther = paletteErrors(weightsOf<IndexBits>(other), low, delta, firstTwo, lastTwo);
        const __m128i takeOther = _mm_cmplt_epi32(errorOther, errorK);
        _mm_store_si128(reinterpret_cast<__m128i*>(chosen + first), choose(takeOther, other, k));
        const __m128i counted = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(subset.count - first));
        total += laneSum(_mm_and_si128(counted, choose(takeOther, errorOther, errorK)));
        if (total >= bound) break;
    }
    line.error = total;
    // A line at or above its bound is rejected, its indices never read.
    if (total >= bound) return;
    if (subset.count == 16) {
        // The whole block, its pixels in order.
        const __m128i* lanes = reinterpret_cast<const __m128i*>(chosen);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.index), bytes);
        return;
    }
    for (int i = 0; i < subset.count; ++i) line.index[subset.pixel[i]] = static_cast<std::uint8_t>(chosen[i]);
}
#endif

// The index count as a constant, so that the palette's loops unroll.
template <int NC, int First>
inline void assignIndices(const Pixels px, const Subset& subset, const EndFormat& f, Line& line,
                          int bound = 1 << 30) {
#if defined(__SSE2__)
    switch (f.indexBits) {
        case 2: return assignIndicesInLanes<NC, First, 2>(px, subset, f, line, bound);
        case 3: return assignIndicesInLanes<NC, First, 3>(px, subset, f, line, bound);
        default: return assignIndicesInLanes<NC, First, 4>(px, subset, f, line, bound);
    }
#else
    switch (f.indexBits) {
        case 2: return assignIndicesOf<NC, First, 2>(px, subset, f, line, bound);
        case 3: return assignIndicesOf<NC, First, 3>(px, subset, f, line, bound);
        default: return assignIndicesOf<NC, First, 4>(px, subset, f, line, bound);
    }
#endif
}

template <int NC>
inline void quantizeEnd(const float* end, int bits, int column, int* code) {
    for (int c = 0; c < NC; ++c) code[c] = kQuant.code[bits][column][clampByte(end[c])];
}

template <int NC>
inline float quantizationError(const float* end, int bits, int column) {
    float error = 0;
    for (int c = 0; c < NC; ++c) {
        const float d = static_cast<float>(widen(kQuant.code[bits][column][clampByte(end[c])], bits)) - end[c];
        error += d * d;
    }
    return error;
}

// The p-bit column (1 or 2) that moves an end point least.
template <int NC>
inline int nearerColumn(const float* end, int bits) {
    return quantizationError<NC>(end, bits, 2) < quantizationError<NC>(end, bits, 1) ? 2 : 1;
}

// Quantizes float end points under the format's p-bit rules. A thorough
// search keeps the p-bits that leave the smallest block error; a quick one
// takes those that move the end points least.
template <int NC, int First>
inline void quantizeAndAssign(const Pixels px, const Subset& subset, const EndFormat& f, const FloatEnds<NC>& ends,
                       bool thorough, Line& best) {
    Line candidate;
    auto tryColumns = [&](int column0, int column1) {
        quantizeEnd<NC>(ends.end[0], f.bits, column0, candidate.code[0]);
        quantizeEnd<NC>(ends.end[1], f.bits, column1, candidate.code[1]);
        assignIndices<NC, First>(px, subset, f, candidate, best.error);
        if (candidate.error < best.error) best = candidate;
    };
    switch (f.pBit) {
        case PBit::none:
            tryColumns(0, 0);
            break;
        case PBit::shared:
            if (thorough) {
                tryColumns(1, 1);
                tryColumns(2, 2);
            } else {
                const bool one = quantizationError<NC>(ends.end[0], f.bits, 2) + quantizationError<NC>(ends.end[1], f.bits, 2) <
                                 quantizationError<NC>(ends.end[0], f.bits, 1) + quantizationError<NC>(ends.end[1], f.bits, 1);
                tryColumns(one ? 2 : 1, one ? 2 : 1);
            }
            break;
        case PBit::perEnd:
            if (f.pBitOne) {
                tryColumns(2, 2);
                break;
            }
            if (!thorough) {
                tryColumns(nearerColumn<NC>(ends.end[0], f.bits), nearerColumn<NC>(ends.end[1], f.bits));
                break;
            }
            for (int p0 = 1; p0 <= 2; ++p0)
                for (int p1 = 1; p1 <= 2; ++p1) tryColumns(p0, p1);
            break;
    }
}

// Eight floats (eight partitions, or eight pixels) in one 256-bit register
// or two 128-bit ones.
using Lanes8 = float __attribute__((vector_size(32)));

// Through a reference: a function returning a 256-bit vector would
// differ in its calling convention between the two copies of a search.
inline void loadLanes(Lanes8& v, const float* from) { std::memcpy(&v, from, sizeof v); }

// End points from the principal axis: the extremes of the pixels'
// projections onto it through their mean. The projections run eight
// pixels at a time, each in the order one pixel's would.
template <int NC, int First>
FloatEnds<NC> axisEnds(const Pixels px, const Subset& subset) {
    // The subset's channels as floats, a row per channel, zero past its end.
    alignas(32) float row[NC][16] = {};
    for (int i = 0; i < subset.count; ++i)
        for (int c = 0; c < NC; ++c) row[c][i] = static_cast<float>(px[subset.pixel[i]][First + c]);
    float mean[NC] = {};
    for (int i = 0; i < subset.count; ++i)
        for (int c = 0; c < NC; ++c) mean[c] += row[c][i];
    for (float& m : mean) m /= static_cast<float>(subset.count);
    float cov[NC][NC] = {};
    for (int i = 0; i < subset.count; ++i) {
        float d[NC];
        for (int c = 0; c < NC; ++c) d[c] = row[c][i] - mean[c];
        for (int r = 0; r < NC; ++r)
            for (int c = 0; c < NC; ++c) cov[r][c] += d[r] * d[c];
    }
    // Power iteration from the row of the widest channel.
    int widest = 0;
    for (int c = 1; c < NC; ++c)
        if (cov[c][c] > cov[widest][widest]) widest = c;
    float axis[NC];
    for (int c = 0; c < NC; ++c) axis[c] = cov[widest][c];
    for (int step = 0; step < 4; ++step) {
        float next[NC] = {};
        for (int r = 0; r < NC; ++r)
            for (int c = 0; c < NC; ++c) next[r] += cov[r][c] * axis[c];
        float length = 0;
        for (float v : next) length = std::max(length, std::fabs(v));
        if (length == 0.0f) break;
        for (int c = 0; c < NC; ++c) axis[c] = next[c] / length;
    }
    float norm = 0;
    for (float v : axis) norm += v * v;
    float low = 0, high = 0;
    if (norm > 0.0f) {
        // Pixels past the subset's end project to 0, which moves neither
        // extreme: both start there.
        Lanes8 lowest = {}, highest = {}, value;
        for (int first = 0; first < subset.count; first += 8) {
            Lanes8 t = {};
            for (int c = 0; c < NC; ++c) {
                loadLanes(value, row[c] + first);
                t += (value - mean[c]) * axis[c];
            }
            t /= norm;
            for (int j = 0; j < 8; ++j)
                if (first + j >= subset.count) t[j] = 0.0f;
            lowest = t < lowest ? t : lowest;
            highest = t > highest ? t : highest;
        }
        for (int j = 0; j < 8; ++j) {
            low = std::min(low, lowest[j]);
            high = std::max(high, highest[j]);
        }
    }
    FloatEnds<NC> ends;
    for (int c = 0; c < NC; ++c) {
        ends.end[0][c] = mean[c] + low * axis[c];
        ends.end[1][c] = mean[c] + high * axis[c];
    }
    return ends;
}

// Sums over a subset of the weights its indices give each end point,
// alone and against the pixels: with the indices fixed, each channel's
// error is a quadratic in its two end values, aa A^2 + 2 ab A B + bb B^2
// - 2 ax A - 2 bx B plus a constant.
template <int NC>
struct WeightSums {
    float aa = 0, ab = 0, bb = 0, ax[NC] = {}, bx[NC] = {};
};

template <int NC, int First>
WeightSums<NC> weightSums(const Pixels px, const Subset& subset, const EndFormat& f, const Line& line) {
    const std::uint8_t* weights = bc7Weights(f.indexBits);
    WeightSums<NC> s;
    for (int i = 0; i < subset.count; ++i) {
        const int pixel = subset.pixel[i];
        const float w = static_cast<float>(weights[line.index[pixel]]) / 64.0f, v = 1.0f - w;
        s.aa += v * v;
        s.ab += v * w;
        s.bb += w * w;
        for (int c = 0; c < NC; ++c) {
            s.ax[c] += v * static_cast<float>(px[pixel][First + c]);
            s.bx[c] += w * static_cast<float>(px[pixel][First + c]);
        }
    }
    return s;
}

// Least-squares end points for those indices; false when every pixel has
// the same weight.
template <int NC>
inline bool leastSquaresEnds(const WeightSums<NC>& s, FloatEnds<NC>& ends) {
    const float determinant = s.aa * s.bb - s.ab * s.ab;
    if (determinant < 1e-4f) return false;
    for (int c = 0; c < NC; ++c) {
        ends.end[0][c] = (s.ax[c] * s.bb - s.bx[c] * s.ab) / determinant;
        ends.end[1][c] = (s.bx[c] * s.aa - s.ax[c] * s.ab) / determinant;
    }
    return true;
}

// The two stored values of a p-bit column either side of an end point.
inline int latticeNeighbours(float end, int bits, int column, int out[2]) {
    const int nearest = kQuant.code[bits][column][clampByte(end)];
    const int step = column ? 2 : 1, top = (1 << bits) - 1;
    const int other = static_cast<float>(widen(nearest, bits)) > end ? nearest - step : nearest + step;
    out[0] = nearest;
    if (other < 0 || other > top) return 1;
    out[1] = other;
    return 2;
}

// Rounds each channel's end pair to the neighbouring stored values whose
// widened values leave the least error under the fixed indices, rather
// than each end to its nearest: a low-precision end is often better a
// step off if its partner's rounding leans the other way. Returns that
// error less the constant the choice cannot change.
template <int NC>
inline float roundEndsByError(const WeightSums<NC>& s, const FloatEnds<NC>& ends, int bits, int column0, int column1,
                       int code[2][4]) {
    float total = 0;
    for (int c = 0; c < NC; ++c) {
        int first[2], second[2];
        const int firstCount = latticeNeighbours(ends.end[0][c], bits, column0, first);
        const int secondCount = latticeNeighbours(ends.end[1][c], bits, column1, second);
        float best = 3.4e38f;
        for (int i = 0; i < firstCount; ++i) {
            const float a = static_cast<float>(widen(first[i], bits));
            for (int j = 0; j < secondCount; ++j) {
                const float b = static_cast<float>(widen(second[j], bits));
                const float error = s.aa * a * a + 2 * s.ab * a * b + s.bb * b * b - 2 * s.ax[c] * a - 2 * s.bx[c] * b;
                if (error < best) {
                    best = error;
                    code[0][c] = first[i];
                    code[1][c] = second[j];
                }
            }
        }
        total += best;
    }
    return total;
}

// The least-squares ends for the indices of `best`, rounded under each
// allowed choice of p-bits by the error they leave, the choice with the
// least kept if its fresh indices beat `best`.
template <int NC, int First>
inline bool refitByError(const Pixels px, const Subset& subset, const EndFormat& f, Line& best) {
    const WeightSums<NC> sums = weightSums<NC, First>(px, subset, f, best);
    FloatEnds<NC> ends;
    if (!leastSquaresEnds<NC>(sums, ends)) return false;
    static constexpr int kNone[][2] = {{0, 0}}, kOne[][2] = {{2, 2}}, kShared[][2] = {{1, 1}, {2, 2}},
                         kPerEnd[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    const int(*columns)[2] = kNone;
    int choices = 1;
    if (f.pBit == PBit::shared) columns = kShared, choices = 2;
    else if (f.pBit == PBit::perEnd && f.pBitOne) columns = kOne;
    else if (f.pBit == PBit::perEnd) columns = kPerEnd, choices = 4;
    Line candidate;
    float leastError = 3.4e38f;
    for (int k = 0; k < choices; ++k) {
        int code[2][4] = {};
        const float error = roundEndsByError<NC>(sums, ends, f.bits, columns[k][0], columns[k][1], code);
        if (error < leastError) {
            leastError = error;
            std::memcpy(candidate.code, code, sizeof code);
        }
    }
    assignIndices<NC, First>(px, subset, f, candidate, best.error);
    if (candidate.error >= best.error) return false;
    best = candidate;
    return true;
}

// How hard a line is fitted: least-squares rounds after the axis,
// whether p-bits are chosen by the block error, and at most how many
// rounds of stepping stored end points to their neighbours follow.
struct Effort {
    int refinements;
    bool thorough;
    int nudges = 0;
};
inline constexpr Effort kFull{2, true};
// Opaque blocks, the bulk of the work: one least-squares round, p-bits by
// the nearest end points.
inline constexpr Effort kOpaque{1, false};

// One stored step of every end point channel each way, and for p-bits
// of their own the other p-bit of each end (a shared p-bit of both), each
// kept when its fresh indices lower the error; true when any was kept.
// Rounding each end on its own misses the pairs whose errors cancel.
template <int NC, int First>
bool nudgeEnds(const Pixels px, const Subset& subset, const EndFormat& f, Line& best) {
    const int step = f.pBit == PBit::none ? 1 : 2, top = (1 << f.bits) - 1;
    bool improved = false;
    Line candidate = best;
    auto tryCandidate = [&] {
        assignIndices<NC, First>(px, subset, f, candidate, best.error);
        if (candidate.error < best.error) {
            best = candidate;
            improved = true;
        } else {
            candidate = best;
        }
    };
    for (int end = 0; end < 2 && best.error > 0; ++end)
        for (int c = 0; c < NC; ++c)
            for (int direction = -1; direction <= 1; direction += 2) {
                const int code = best.code[end][c] + direction * step;
                if (code < 0 || code > top) continue;
                candidate.code[end][c] = code;
                tryCandidate();
            }
    if (f.pBit == PBit::none || f.pBitOne) return improved;
    for (int end = 0; end < 2 && best.error > 0; ++end) {
        for (int c = 0; c < NC; ++c) {
            candidate.code[end][c] ^= 1;
            if (f.pBit == PBit::shared) candidate.code[1 - end][c] ^= 1;
        }
        tryCandidate();
        if (f.pBit == PBit::shared) break;
    }
    return improved;
}

// A fit whose error would reach `bound` is of no use to the caller, who
// takes any result at or above it as rejected; only a fit without
// refinement rounds may stop there, since those could bring it lower.
template <int NC, int First>
Line fitLineFrom(const Pixels px, const Subset& subset, const FloatEnds<NC>& axis, const EndFormat& f, Effort effort,
                 int bound) {
    Line best;
    best.error = bound;
    quantizeAndAssign<NC, First>(px, subset, f, axis, effort.thorough, best);
    for (int step = 0; step < effort.refinements && best.error > 0; ++step) {
        if (!refitByError<NC, First>(px, subset, f, best)) break;
    }
    for (int round = 0; round < effort.nudges && nudgeEnds<NC, First>(px, subset, f, best); ++round)
        refitByError<NC, First>(px, subset, f, best);
    return best;
}

template <int NC, int First>
Line fitLine(const Pixels px, const Subset& subset, const EndFormat& f, Effort effort = kFull, int bound = 1 << 30) {
    return fitLineFrom<NC, First>(px, subset, axisEnds<NC, First>(px, subset), f, effort, bound);
}

// The subsets of one split of a block (the whole block, or a partition),
// each with its axis end points once they are asked for: every mode that
// fits the same pixels starts from the same axis, worked out once.
template <int NC, int First>
struct SubsetAxes {
    Subset subset[3];
    FloatEnds<NC> axis[3];
    bool known[3] = {};
};

template <int NC, int First>
const FloatEnds<NC>& axisOf(const Pixels px, SubsetAxes<NC, First>& axes, int s) {
    if (!axes.known[s]) {
        axes.axis[s] = axisEnds<NC, First>(px, axes.subset[s]);
        axes.known[s] = true;
    }
    return axes.axis[s];
}

// ---------------------------------------------------------------------------
// A whole block's choice and its bits.

struct Encoding {
    int mode = 6;
    int partition = 0, rotation = 0, selector = 0;
    int code[3][2][4] = {};       // [subset][end][channel]
    std::uint8_t index[16] = {};  // primary set
    std::uint8_t second[16] = {}; // secondary set (modes 4 and 5)
    int error = 1 << 30;
};

struct BitWriter {
    std::uint64_t word[2] = {};
    int position = 0;
};

inline void put(BitWriter& w, int value, int count) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << count) - 1);
    const int at = w.position & 63;
    w.word[w.position >> 6] |= bits << at;
    if (at + count > 64) w.word[(w.position >> 6) + 1] |= bits >> (64 - at);
    w.position += count;
}

// The anchor pixel of each subset has no top index bit: where its index
// has that bit, the subset's ends swap and its indices turn round.
inline void fixAnchors(Encoding& e, const Bc7Mode& m, std::uint8_t* index, int bits, int firstChannel, int lastChannel) {
    const int top = (1 << bits) - 1;
    for (int s = 0; s < m.subsets; ++s) {
        if (index[bc7Anchor(m.subsets, e.partition, s)] <= top / 2) continue;
        for (int pixel = 0; pixel < 16; ++pixel)
            if (bc7Subset(m.subsets, e.partition, pixel) == s) index[pixel] = static_cast<std::uint8_t>(top - index[pixel]);
        for (int c = firstChannel; c <= lastChannel; ++c) std::swap(e.code[s][0][c], e.code[s][1][c]);
    }
}

inline void putIndices(BitWriter& w, const Bc7Mode& m, int partition, const std::uint8_t* index, int bits) {
    for (int pixel = 0; pixel < 16; ++pixel) {
        bool anchor = false;
        for (int s = 0; s < m.subsets; ++s) anchor |= bc7Anchor(m.subsets, partition, s) == pixel;
        put(w, index[pixel], anchor ? bits - 1 : bits);
    }
}

inline void storeBlock(Encoding e, std::uint8_t out[kBc7BlockBytes]) {
    const Bc7Mode& m = kBc7Modes[static_cast<std::size_t>(e.mode)];
    if (m.secondIndexBits) {
        // The primary set drives colour unless the selector swaps the sets.
        const int primaryFirst = e.selector ? 3 : 0, primaryLast = e.selector ? 3 : 2;
        fixAnchors(e, m, e.index, m.indexBits, primaryFirst, primaryLast);
        fixAnchors(e, m, e.second, m.secondIndexBits, e.selector ? 0 : 3, e.selector ? 2 : 3);
    } else {
        fixAnchors(e, m, e.index, m.indexBits, 0, 3);
    }
    const int pShift = m.endpointPBits | m.sharedPBits;
    BitWriter w;
    put(w, 1 << e.mode, e.mode + 1);
    put(w, e.partition, m.partitionBits);
    put(w, e.rotation, m.rotationBits);
    put(w, e.selector, m.selectorBits);
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < m.subsets; ++s)
            for (int end = 0; end < 2; ++end) put(w, e.code[s][end][c] >> pShift, m.colorBits);
    for (int s = 0; s < m.subsets && m.alphaBits; ++s)
        for (int end = 0; end < 2; ++end) put(w, e.code[s][end][3] >> pShift, m.alphaBits);
    for (int s = 0; s < m.subsets && m.endpointPBits; ++s)
        for (int end = 0; end < 2; ++end) put(w, e.code[s][end][0] & 1, 1);
    for (int s = 0; s < m.subsets && m.sharedPBits; ++s) put(w, e.code[s][0][0] & 1, 1);
    putIndices(w, m, e.partition, e.index, m.indexBits);
    if (m.secondIndexBits) putIndices(w, m, e.partition, e.second, m.secondIndexBits);
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(w.word[i / 8] >> (8 * (i % 8)));
}

// ---------------------------------------------------------------------------
// Modes.

inline Subset wholeBlock() {
    Subset s;
    for (int i = 0; i < 16; ++i) s.pixel[i] = static_cast<std::uint8_t>(i);
    s.count = 16;
    return s;
}

inline void splitByPartition(int subsets, int partition, Subset out[3]) {
    for (int s = 0; s < subsets; ++s) out[s].count = 0;
    for (int pixel = 0; pixel < 16; ++pixel) {
        Subset& s = out[bc7Subset(subsets, partition, pixel)];
        s.pixel[s.count++] = static_cast<std::uint8_t>(pixel);
    }
}

inline void takeLine(Encoding& e, int subset, const Line& line, const Subset& pixels, int firstChannel, int channels,
              std::uint8_t* index) {
    for (int end = 0; end < 2; ++end)
        for (int c = 0; c < channels; ++c) e.code[subset][end][firstChannel + c] = line.code[end][c];
    for (int i = 0; i < pixels.count; ++i) index[pixels.pixel[i]] = line.index[pixels.pixel[i]];
}

// A block's pixels as the fits take them, and the two facts that choose
// how it is encoded: one colour throughout, alpha 255 throughout.
struct BlockPixels {
    Pixels px;
    bool flat = true;
    bool opaque = true;
};

inline BlockPixels blockPixelsOf(const std::uint8_t rgba[64]) {
    BlockPixels block;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) {
            block.px[i][c] = rgba[4 * i + c];
            block.flat &= block.px[i][c] == rgba[c];
        }
    for (int i = 0; i < 16; ++i) block.opaque &= block.px[i][3] == 255;
    return block;
}

// One colour: mode 5, every colour index 1 on the end points that give
// the value exactly, alpha stored as it is.
inline Encoding flatEncoding(const Pixels px) {
    Encoding e;
    e.mode = 5;
    for (int c = 0; c < 3; ++c) {
        e.code[0][0][c] = kFlat.first[px[0][c]];
        e.code[0][1][c] = kFlat.second[px[0][c]];
    }
    e.code[0][0][3] = e.code[0][1][3] = px[0][3];
    std::fill(std::begin(e.index), std::end(e.index), 1);
    e.error = 0;
    return e;
}

// Mode 6 for an opaque block: p-bits 1 keep alpha at 255.
inline Encoding opaqueMode6(const Pixels px, Effort effort = kOpaque) {
    static constexpr EndFormat kFormat{8, PBit::perEnd, true, 4};
    const Subset all = wholeBlock();
    const Line line = fitLine<3, 0>(px, all, kFormat, effort);
    Encoding e;
    e.mode = 6;
    takeLine(e, 0, line, all, 0, 3, e.index);
    e.code[0][0][3] = e.code[0][1][3] = 255;
    e.error = line.error;
    return e;
}

inline Encoding alphaMode6(const Pixels px, Effort effort = kFull) {
    static constexpr EndFormat kFormat{8, PBit::perEnd, false, 4};
    const Subset all = wholeBlock();
    const Line line = fitLine<4, 0>(px, all, kFormat, effort);
    Encoding e;
    e.mode = 6;
    takeLine(e, 0, line, all, 0, 4, e.index);
    e.error = line.error;
    return e;
}

// The block with alpha swapped with the channel `rotation` names (none
// for 0), and its colour and alpha lines' axes as modes 4 and 5 ask for
// them.
struct RotatedBlock {
    int rotation = 0;
    Pixels px;
    SubsetAxes<3, 0> colour;
    SubsetAxes<1, 3> alpha;
};

inline RotatedBlock rotatedBlock(const Pixels source, int rotation) {
    RotatedBlock block;
    block.rotation = rotation;
    std::memcpy(block.px, source, sizeof block.px);
    if (rotation)
        for (auto& pixel : block.px) std::swap(pixel[3], pixel[rotation - 1]);
    block.colour.subset[0] = block.alpha.subset[0] = wholeBlock();
    return block;
}

// Modes 4 and 5: colour and alpha on separate lines of a rotated block.
inline Encoding separateAlphaOn(RotatedBlock& block, int mode, int selector, Effort effort = kFull,
                                int bound = 1 << 30) {
    const Bc7Mode& m = kBc7Modes[static_cast<std::size_t>(mode)];
    const int colorIndexBits = selector ? m.secondIndexBits : m.indexBits;
    const int alphaIndexBits = selector ? m.indexBits : m.secondIndexBits;
    const EndFormat color{m.colorBits, PBit::none, false, colorIndexBits};
    const EndFormat alpha{m.alphaBits, PBit::none, false, alphaIndexBits};
    const Subset& all = block.colour.subset[0];
    Encoding e;
    const Line colorLine = fitLineFrom<3, 0>(block.px, all, axisOf(block.px, block.colour, 0), color, effort, bound);
    if (colorLine.error >= bound) return e;
    const Line alphaLine =
        fitLineFrom<1, 3>(block.px, all, axisOf(block.px, block.alpha, 0), alpha, effort, bound - colorLine.error);
    if (alphaLine.error >= bound - colorLine.error) return e;
    e.mode = mode;
    e.rotation = block.rotation;
    e.selector = selector;
    takeLine(e, 0, colorLine, all, 0, 3, selector ? e.second : e.index);
    takeLine(e, 0, alphaLine, all, 3, 1, selector ? e.index : e.second);
    e.error = colorLine.error + alphaLine.error;
    return e;
}

inline Encoding separateAlpha(const Pixels source, int mode, int rotation, int selector, Effort effort = kFull,
                              int bound = 1 << 30) {
    RotatedBlock block = rotatedBlock(source, rotation);
    return separateAlphaOn(block, mode, selector, effort, bound);
}

// A partition's subsets, for the modes of its subset count.
template <int NC>
inline SubsetAxes<NC, 0> partitionAxes(int subsets, int partition) {
    SubsetAxes<NC, 0> axes;
    splitByPartition(subsets, partition, axes.subset);
    return axes;
}

// Two or three subsets under `partition` (whose subsets `axes` holds):
// modes 0 to 3 (opaque) or mode 7 (with alpha).
template <int NC>
inline Encoding partitionedOn(const Pixels px, int mode, int partition, SubsetAxes<NC, 0>& axes, Effort effort,
                              int bound = 1 << 30) {
    const Bc7Mode& m = kBc7Modes[static_cast<std::size_t>(mode)];
    const int pBits = m.sharedPBits | m.endpointPBits;
    const EndFormat f{m.colorBits + pBits, m.sharedPBits ? PBit::shared : pBits ? PBit::perEnd : PBit::none, false,
                      m.indexBits};
    Encoding e;
    e.mode = mode;
    e.partition = partition;
    e.error = 0;
    for (int s = 0; s < m.subsets; ++s) {
        const Subset& subset = axes.subset[s];
        const Line line = fitLineFrom<NC, 0>(px, subset, axisOf(px, axes, s), f, effort, bound - e.error);
        if (line.error >= bound - e.error) {
            e.error = 1 << 30;
            return e;
        }
        takeLine(e, s, line, subset, 0, NC, e.index);
        e.error += line.error;
    }
    if (NC == 3)
        for (auto& subset : e.code)
            for (auto& end : subset) end[3] = 255;
    return e;
}

template <int NC>
inline Encoding partitioned(const Pixels px, int mode, int partition, Effort effort, int bound = 1 << 30) {
    SubsetAxes<NC, 0> axes = partitionAxes<NC>(kBc7Modes[static_cast<std::size_t>(mode)].subsets, partition);
    return partitionedOn<NC>(px, mode, partition, axes, effort, bound);
}

// ---------------------------------------------------------------------------
// Partition choice: every two-subset partition scored by the error of a
// line through each subset (its spread off the line found by one and a
// half power steps from the block's own axis), the best few encoded.

// Sums of the channels and of their pairwise products, kept per pixel by
// quantity so that a subset's sums are dot products with its 0/1 mask,
// which the compiler turns into vector code without branches.
template <int NC>
struct Moments {
    static constexpr int kCount = NC + NC * (NC + 1) / 2;
    float pixel[kCount][16];
    float total[kCount];
};

template <int NC>
Moments<NC> momentsOf(const Pixels px) {
    Moments<NC> m;
    for (int i = 0; i < 16; ++i) {
        int k = NC;
        for (int c = 0; c < NC; ++c) m.pixel[c][i] = static_cast<float>(px[i][c]);
        for (int r = 0; r < NC; ++r)
            for (int c = r; c < NC; ++c) m.pixel[k++][i] = static_cast<float>(px[i][r] * px[i][c]);
    }
    for (int k = 0; k < Moments<NC>::kCount; ++k) {
        float sum = 0;
        for (int i = 0; i < 16; ++i) sum += m.pixel[k][i];
        m.total[k] = sum;
    }
    return m;
}

template <int NC>
inline void covarianceOf(const float* sum, float count, float cov[NC][NC]) {
    int k = NC;
    for (int r = 0; r < NC; ++r)
        for (int c = r; c < NC; ++c) {
            cov[r][c] = cov[c][r] = sum[k] - sum[r] * sum[c] / count;
            ++k;
        }
}

template <int NC>
inline void blockAxis(const float* total, float* axis) {
    float cov[NC][NC];
    covarianceOf<NC>(total, 16.0f, cov);
    for (int c = 0; c < NC; ++c) axis[c] = 1.0f;
    for (int step = 0; step < 3; ++step) {
        float next[NC] = {}, length = 0;
        for (int r = 0; r < NC; ++r) {
            for (int c = 0; c < NC; ++c) next[r] += cov[r][c] * axis[c];
            length = std::max(length, std::fabs(next[r]));
        }
        if (length == 0.0f) break;
        for (int c = 0; c < NC; ++c) axis[c] = next[c] / length;
    }
}

// 1 where pixel i lies in subset `subset` of partition p (of `subsets`),
// pixel by pixel, so that a pixel's masks over all partitions are
// neighbours in memory.
using PartitionMasks = std::array<std::array<float, 64>, 16>;

constexpr PartitionMasks makeSubsetMasks(int subsets, int subset) {
    PartitionMasks masks{};
    for (int p = 0; p < 64; ++p)
        for (int i = 0; i < 16; ++i)
            masks[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)] = bc7Subset(subsets, p, i) == subset ? 1.0f : 0.0f;
    return masks;
}

inline constexpr PartitionMasks kSecondSubsetMasks = makeSubsetMasks(2, 1);

// For all 64 partitions at once, position p of each array being partition
// p, so that the loops run across partitions in vector registers: the
// sums over one subset (the second, unless other masks are given).
template <int NC>
struct PartitionSums {
    float sum[Moments<NC>::kCount][64];
    float count[64];
};

template <int NC>
inline void sumsOverSubsets(const Moments<NC>& m, PartitionSums<NC>& out,
                            const PartitionMasks& masks = kSecondSubsetMasks) {
    // One quantity at a time, its 64 sums held in eight vectors while the
    // 16 pixels go by. Every product is a whole number well inside a
    // float's exact range, so the sums do not depend on their order.
    auto sumOver = [&masks](const float* value, float* to) {
        Lanes8 sum[8] = {}, mask;
        for (int i = 0; i < 16; ++i) {
            const float v = value ? value[i] : 1.0f;
            for (int j = 0; j < 8; ++j) {
                loadLanes(mask, masks[static_cast<std::size_t>(i)].data() + 8 * j);
                sum[j] += v * mask;
            }
        }
        std::memcpy(to, sum, sizeof sum);
    };
    sumOver(nullptr, out.count);
    for (int k = 0; k < Moments<NC>::kCount; ++k) sumOver(m.pixel[k], out.sum[k]);
}

// Adds to `score` each subset's spread off the line through its mean
// along the block axis after one power step; `sign` -1 takes the first
// subset (the block's totals less the second's). Eight partitions at a
// time, every step a loop across them, so that the steps run in vector
// registers; each partition's arithmetic is in the same order as alone.
template <int NC>
inline void addLineErrors(const Moments<NC>& m, const PartitionSums<NC>& sums, float sign, const float* axis, float* score) {
    constexpr int kCount = Moments<NC>::kCount;
    const Lanes8 one = Lanes8{} + 1.0f, all = Lanes8{} + 16.0f;
    for (int first = 0; first < 64; first += 8) {
        Lanes8 sum[kCount], second, s, scoreSoFar;
        loadLanes(second, sums.count + first);
        const Lanes8 n = sign > 0 ? second : all - second;
        const Lanes8 inverse = one / (n < one ? one : n);
        for (int k = 0; k < kCount; ++k) {
            loadLanes(s, sums.sum[k] + first);
            sum[k] = sign > 0 ? s : m.total[k] - s;
        }
        Lanes8 cov[NC][NC];
        int k = NC;
        for (int r = 0; r < NC; ++r)
            for (int c = r; c < NC; ++c, ++k) cov[r][c] = cov[c][r] = sum[k] - sum[r] * sum[c] * inverse;
        Lanes8 trace = {}, v[NC] = {};
        for (int r = 0; r < NC; ++r) {
            trace += cov[r][r];
            for (int c = 0; c < NC; ++c) v[r] += cov[r][c] * axis[c];
        }
        Lanes8 vv = {}, vcv = {};
        for (int r = 0; r < NC; ++r) {
            Lanes8 row = {};
            for (int c = 0; c < NC; ++c) row += cov[r][c] * v[c];
            vv += v[r] * v[r];
            vcv += v[r] * row;
        }
        const Lanes8 spread = vv > 1e-3f ? trace - vcv / vv : trace;
        loadLanes(scoreSoFar, score + first);
        const Lanes8 total = scoreSoFar + spread;
        std::memcpy(score + first, &total, sizeof total);
    }
}

// The `count` partitions of least score among the first `available`
// (mode 0 has only 16), best first; ties go to the lower number, so the
// order never depends on the search. A partition enters the list only
// below its last entry, so few of the 64 move anything.
inline void lowestScored(const float score[64], int* best, int count, int available = 64) {
    int listed = 0;
    for (int p = 0; p < available; ++p) {
        if (listed == count && !(score[p] < score[best[count - 1]])) continue;
        int at = listed < count ? listed++ : count - 1;
        for (; at > 0 && score[p] < score[best[at - 1]]; --at) best[at] = best[at - 1];
        best[at] = p;
    }
}

// The `count` two-subset partitions with the smallest estimated error,
// best first.
template <int NC>
inline void bestPartitions(const Moments<NC>& m, int* best, int count) {
    float axis[NC];
    blockAxis<NC>(m.total, axis);
    PartitionSums<NC> sums;
    sumsOverSubsets<NC>(m, sums);
    float score[64] = {};
    addLineErrors<NC>(m, sums, 1.0f, axis, score);
    addLineErrors<NC>(m, sums, -1.0f, axis, score);
    lowestScored(score, best, count);
}

// Mode 4 for an opaque block: the colour channel whose removal leaves the
// other two nearest a line (the smaller eigenvalue of their covariance is
// the spread off it) goes on indices of its own, and the 3-bit indices go
// to whichever of that channel and the line spreads wider.
struct SeparateChannel {
    int rotation;
    int selector;
};

inline SeparateChannel separateChannel(const Moments<3>& m) {
    float cov[3][3];
    covarianceOf<3>(m.total, 16.0f, cov);
    SeparateChannel best{1, 0};
    float bestSpread = 0, lineSpread = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int u = channel == 0 ? 1 : 0, v = channel == 2 ? 1 : 2;
        const float a = cov[u][u], d = cov[v][v], b = cov[u][v];
        const float root = std::sqrt((a - d) * (a - d) / 4 + b * b);
        const float spread = (a + d) / 2 - root;
        if (channel == 0 || spread < bestSpread) {
            best.rotation = channel + 1;
            bestSpread = spread;
            lineSpread = (a + d) / 2 + root;
        }
    }
    best.selector = lineSpread > cov[best.rotation - 1][best.rotation - 1] ? 1 : 0;
    return best;
}

}  // namespace bc7fit
