#include "engine/blocks/bc1_best.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/blocks/bc1_lanes.h"
#include "engine/blocks/block_decode.h"

namespace {

using bc1lanes::Floats4;
using bc1lanes::Ints4;

// Four colours (first end point above the second) or three and
// transparent black (first not above the second).
enum class Mode : std::uint8_t { Four, Three };

// The pixels whose error counts: all 16 for a four-colour block, the
// opaque ones for a block with transparent pixels.
struct Colours {
    int count = 0;
    int rgb[16][3]{};
    int position[16]{};  // where each sits in the block
    // The same colours four to a vector, channel by channel (lanes past
    // `count` hold 0), for the search of each one's nearest palette entry,
    // and the lanes that hold one.
    Floats4 lanes[3][4]{};
    Ints4 counted[4]{};
    Floats4 pixel[16]{};  // each colour in the red, green and blue lanes of one vector
    int squares = 0;  // the sum of every squared channel
};

Colours countedColours(const std::uint8_t rgba[64], bool opaqueOnly) {
    Colours colours;
    for (int i = 0; i < 16; ++i) {
        if (opaqueOnly && rgba[4 * i + 3] < kOpaqueFrom) continue;
        for (int c = 0; c < 3; ++c) {
            colours.rgb[colours.count][c] = rgba[4 * i + c];
            colours.lanes[c][colours.count / 4][colours.count % 4] = static_cast<float>(rgba[4 * i + c]);
            colours.pixel[colours.count][c] = static_cast<float>(rgba[4 * i + c]);
            colours.squares += rgba[4 * i + c] * rgba[4 * i + c];
        }
        colours.counted[colours.count / 4][colours.count % 4] = -1;
        colours.position[colours.count++] = i;
    }
    return colours;
}

constexpr int kBits[3] = {5, 6, 5};
constexpr int kShift[3] = {11, 5, 0};

// A channel of `bits` bits as a decoder widens it: its top bits repeated
// below it.
int widen(int value, int bits) { return value << (8 - bits) | value >> (2 * bits - 8); }

std::uint16_t pack(const int fields[3]) {
    return static_cast<std::uint16_t>(fields[0] << 11 | fields[1] << 5 | fields[2]);
}

void unpack(std::uint16_t packed, int fields[3]) {
    for (int c = 0; c < 3; ++c) fields[c] = packed >> kShift[c] & ((1 << kBits[c]) - 1);
}

// Per channel, the field whose widened value is nearest to the colour's
// (0 to 255): the one below the colour's share of the top field, unless the
// one below or above it is nearer (a tie keeps the lower).
std::uint16_t nearest565(const float colour[3]) {
    using bc1lanes::truncated;
    constexpr Floats4 kTop = bc1lanes::kTopField;
    const Floats4 value = {colour[0], colour[1], colour[2], 0};
    const Floats4 guessed = truncated(value * kTop / 255.0f);
    const Floats4 guess = guessed < 0 ? Floats4{} : guessed > kTop ? kTop : guessed;
    const auto distance = [&](Floats4 field) {
        const Floats4 d = truncated(field * bc1lanes::kWiden) - value;
        return d < 0 ? -d : d;
    };
    Floats4 best = guess, bestDistance = distance(guess);
    const Floats4 below = guess - 1, above = guess + 1;
    const Ints4 belowCloser = (below >= 0) & (distance(below) < bestDistance);
    best = bc1lanes::picked(belowCloser, below, best);
    bestDistance = bc1lanes::picked(belowCloser, distance(below), bestDistance);
    best = bc1lanes::picked((above <= kTop) & (distance(above) < bestDistance), above, best);
    return static_cast<std::uint16_t>(bc1lanes::packedOf(best));
}

struct Candidate {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    Mode mode = Mode::Four;
    int error = 1 << 30;
    std::uint8_t index[16]{};
};

// The palette a decoder shows for two end points (integer steps), each
// channel of each entry in all four lanes of a vector.
struct Palette {
    int entries;
    Floats4 colour[4][3];
};

Palette paletteOf(std::uint16_t first, std::uint16_t second, Mode mode) {
    using bc1lanes::kThird;
    using bc1lanes::truncated;
    const Floats4 a = truncated(bc1lanes::fieldsOf(first) * bc1lanes::kWiden);
    const Floats4 b = truncated(bc1lanes::fieldsOf(second) * bc1lanes::kWiden);
    const Floats4 shown[4] = {a, b, mode == Mode::Four ? truncated((2 * a + b) * kThird) : truncated((a + b) * 0.5f),
                              truncated((a + 2 * b) * kThird)};
    Palette palette{mode == Mode::Four ? 4 : 3, {}};
    for (int e = 0; e < palette.entries; ++e) {
        palette.colour[e][0] = __builtin_shufflevector(shown[e], shown[e], 0, 0, 0, 0);
        palette.colour[e][1] = __builtin_shufflevector(shown[e], shown[e], 1, 1, 1, 1);
        palette.colour[e][2] = __builtin_shufflevector(shown[e], shown[e], 2, 2, 2, 2);
    }
    return palette;
}

// The squared distances of colours 4g to 4g + 3 from entry `e`.
Floats4 distances(const Colours& colours, int g, const Palette& palette, int e) {
    Floats4 sum = {};
    for (int c = 0; c < 3; ++c) {
        const Floats4 d = colours.lanes[c][g] - palette.colour[e][c];
        sum += d * d;
    }
    return sum;
}

// The sum of the errors of the counted colours, each on its nearest
// palette entry.
int nearestError(const Colours& colours, const Palette& palette) {
    Floats4 total = {};
    for (int g = 0; 4 * g < colours.count; ++g) {
        Floats4 best = distances(colours, g, palette, 0);
        for (int e = 1; e < palette.entries; ++e) {
            const Floats4 d = distances(colours, g, palette, e);
            best = d < best ? d : best;
        }
        total += bc1lanes::picked(colours.counted[g], best, Floats4{});
    }
    return static_cast<int>(total[0] + total[1] + total[2] + total[3]);
}

// The candidate of the end points with each counted pixel on its nearest
// palette entry (the first of equally near ones), four at a time; the
// pixels not counted (transparent) take index 3.
Candidate evaluate(const Colours& colours, std::uint16_t first, std::uint16_t second, Mode mode) {
    const Palette palette = paletteOf(first, second, mode);
    Candidate candidate{first, second, mode, 0, {}};
    for (std::uint8_t& i : candidate.index) i = 3;
    Floats4 total = {};
    for (int g = 0; 4 * g < colours.count; ++g) {
        Floats4 best = distances(colours, g, palette, 0);
        Ints4 bestIndex = {};
        for (int e = 1; e < palette.entries; ++e) {
            const Floats4 d = distances(colours, g, palette, e);
            const Ints4 closer = d < best;
            best = bc1lanes::picked(closer, d, best);
            bestIndex = (closer & e) | (bestIndex & ~closer);
        }
        total += bc1lanes::picked(colours.counted[g], best, Floats4{});
        for (int lane = 0; lane < 4 && 4 * g + lane < colours.count; ++lane)
            candidate.index[colours.position[4 * g + lane]] = static_cast<std::uint8_t>(bestIndex[lane]);
    }
    candidate.error = static_cast<int>(total[0] + total[1] + total[2] + total[3]);
    return candidate;
}

// Writes a candidate in the order its mode needs: four colours with the
// first end point above the second (equal end points: one colour, index 0,
// which both readings of such a block show alike), three with the first
// not above the second.
void store(Candidate candidate, std::uint8_t out[kBc1BlockBytes]) {
    if (candidate.mode == Mode::Four && candidate.first < candidate.second) {
        std::swap(candidate.first, candidate.second);
        for (std::uint8_t& index : candidate.index) index ^= 1;  // 0 and 1, 2 and 3 trade places
    } else if (candidate.mode == Mode::Four && candidate.first == candidate.second) {
        for (std::uint8_t& index : candidate.index) index = 0;
    } else if (candidate.mode == Mode::Three && candidate.first > candidate.second) {
        std::swap(candidate.first, candidate.second);
        for (std::uint8_t& index : candidate.index)
            if (index < 2) index ^= 1;
    }
    std::uint32_t bits = 0;
    for (int i = 15; i >= 0; --i) bits = bits << 2 | candidate.index[i];
    const std::uint8_t bytes[kBc1BlockBytes] = {
        static_cast<std::uint8_t>(candidate.first),  static_cast<std::uint8_t>(candidate.first >> 8),
        static_cast<std::uint8_t>(candidate.second), static_cast<std::uint8_t>(candidate.second >> 8),
        static_cast<std::uint8_t>(bits),             static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16),       static_cast<std::uint8_t>(bits >> 24)};
    std::memcpy(out, bytes, kBc1BlockBytes);
}

std::uint16_t endPoint(const std::uint8_t block[kBc1BlockBytes], int which) {
    return static_cast<std::uint16_t>(block[2 * which] | block[2 * which + 1] << 8);
}

// The palette's clusters, from the first end point to the second: the
// first end point's weight in each and the index that names it.
struct Clusters {
    int count;
    float weight[4];
    std::uint8_t index[4];
};
constexpr Clusters kFourClusters{4, {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f}, {0, 2, 3, 1}};
constexpr Clusters kThreeClusters{3, {1.0f, 0.5f, 0.0f}, {0, 2, 1}};

// The counted colours in the order of their projections on the main axis
// of their spread (power iteration on the covariance).
void orderBy(const Colours& colours, const float axis[3], int order[16]) {
    float projection[16];
    for (int k = 0; k < colours.count; ++k) {
        projection[k] = 0;
        for (int c = 0; c < 3; ++c) projection[k] += static_cast<float>(colours.rgb[k][c]) * axis[c];
        order[k] = k;
    }
    // Insertion sort: stable, so equal projections keep the block's order.
    for (int k = 1; k < colours.count; ++k)
        for (int j = k; j > 0 && projection[order[j - 1]] > projection[order[j]]; --j) std::swap(order[j - 1], order[j]);
}

void orderAlongAxis(const Colours& colours, int order[16]) {
    float mean[3] = {0, 0, 0};
    for (int k = 0; k < colours.count; ++k)
        for (int c = 0; c < 3; ++c) mean[c] += static_cast<float>(colours.rgb[k][c]);
    for (float& m : mean) m /= static_cast<float>(colours.count);
    float cov[3][3] = {};
    for (int k = 0; k < colours.count; ++k) {
        float d[3];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<float>(colours.rgb[k][c]) - mean[c];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) cov[a][b] += d[a] * d[b];
    }
    // Start from the channel of the widest spread, so the axis never starts
    // at right angles to the one sought.
    float axis[3] = {0, 0, 0};
    axis[cov[1][1] >= cov[0][0] && cov[1][1] >= cov[2][2] ? 1 : cov[0][0] >= cov[2][2] ? 0 : 2] = 1;
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) next[a] += cov[a][b] * axis[b];
        const float length = std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
        if (length == 0.0f) break;
        for (int c = 0; c < 3; ++c) axis[c] = next[c] / length;
    }
    orderBy(colours, axis, order);
}

// With the indices fixed the error is a sum over the channels, so each
// channel's pair of end point fields can be searched on its own: every pair
// within kChannelReach of the candidate's, then the indices chosen anew,
// while that gets closer.
constexpr int kChannelReach = 2;
constexpr int kReachWidth = 2 * kChannelReach + 1;

// Per index: how many counted pixels take it (in every lane) and twice the
// sum of their values (red, green and blue lanes); whole numbers, exact in
// floats. With the sum of the pixels' squares, the error of any pair of
// fields under fixed indices follows from them.
struct IndexSums {
    Floats4 count[4]{};
    Floats4 twiceSum[4]{};
};

IndexSums indexSums(const Colours& colours, const Candidate& candidate) {
    IndexSums sums;
    for (int k = 0; k < colours.count; ++k) {
        const int index = candidate.index[colours.position[k]];
        sums.count[index] += 1;
        sums.twiceSum[index] += 2 * colours.pixel[k];
    }
    return sums;
}

struct EndPoints {
    std::uint16_t first;
    std::uint16_t second;
};

// The closest pair of fields within kChannelReach of the candidate's own,
// each channel on its own, under the indices of `sums`; `ownError` becomes
// the error of the candidate's end points under those indices. A pair's
// error in a channel, less the pixels' squares (the same for every pair),
// is the sum over the indices of v (n v - 2 S) for the colour v each
// shows. The search meets the pairs with the first field rising, then the
// second; ties keep the channel's own pair, else the pair met first. The
// three channels are searched side by side in vector lanes (exact: see
// bc1_lanes.h). Fields past either end are measured as the end field,
// which changes no choice: the first copy met stands where the end field
// itself would be.
EndPoints channelsSearched(const Colours& colours, const Candidate& candidate, const IndexSums& sums, int& ownError) {
    using bc1lanes::truncated;
    constexpr Floats4 kTop = bc1lanes::kTopField;
    const auto widened = [&](Floats4 field, int offset) {
        const Floats4 moved = field + static_cast<float>(offset);
        return truncated((moved < 0 ? Floats4{} : moved > kTop ? kTop : moved) * bc1lanes::kWiden);
    };
    const auto shownError = [&](int index, Floats4 v) { return v * (sums.count[index] * v - sums.twiceSum[index]); };
    // The blend next to the first end point: (2a + b) / 3 of four colours,
    // (a + b) / 2 of three; the other blend, (a + 2b) / 3, is index 3's, which
    // three colours leave to transparent pixels (which do not count).
    const float firstWeight = candidate.mode == Mode::Four ? 2.0f : 1.0f;
    const float share = candidate.mode == Mode::Four ? bc1lanes::kThird : 0.5f;
    const Floats4 a = bc1lanes::fieldsOf(candidate.first), b = bc1lanes::fieldsOf(candidate.second);
    Floats4 eb[kReachWidth], twiceEb[kReachWidth], errorB[kReachWidth];
    for (int column = 0; column < kReachWidth; ++column) {
        eb[column] = widened(b, column - kChannelReach);
        twiceEb[column] = 2 * eb[column];
        errorB[column] = shownError(1, eb[column]);
    }
    Floats4 error[kReachWidth * kReachWidth], least = Floats4{} + 1e30f;
    for (int row = 0; row < kReachWidth; ++row) {
        const Floats4 ea = widened(a, row - kChannelReach), weightedA = firstWeight * ea, errorA = shownError(0, ea);
        for (int column = 0; column < kReachWidth; ++column) {
            const Floats4 nearA = truncated((weightedA + eb[column]) * share);
            const Floats4 nearB = truncated((ea + twiceEb[column]) * bc1lanes::kThird);
            const Floats4 e = (errorA + errorB[column]) + shownError(2, nearA) + shownError(3, nearB);
            error[kReachWidth * row + column] = e;
            least = e < least ? e : least;
        }
    }
    constexpr int kOwn = kReachWidth * kChannelReach + kChannelReach;
    const Floats4 own = error[kOwn];
    ownError = colours.squares + static_cast<int>(own[0] + own[1] + own[2]);
    // Where a channel has a closer pair than its own: the first met.
    Floats4 bestPair = Floats4{} + static_cast<float>(kOwn);
    const Ints4 closer = least < own;
    if (closer[0] | closer[1] | closer[2]) {
        Floats4 first = {};
        for (int pair = kReachWidth * kReachWidth - 1; pair >= 0; --pair)
            first = bc1lanes::picked(error[pair] == least, Floats4{} + static_cast<float>(pair), first);
        bestPair = bc1lanes::picked(closer, first, bestPair);
    }
    int first[3], second[3];
    unpack(candidate.first, first);
    unpack(candidate.second, second);
    for (int c = 0; c < 3; ++c) {
        const int pair = static_cast<int>(bestPair[c]), top = (1 << kBits[c]) - 1;
        first[c] = std::clamp(first[c] + pair / kReachWidth - kChannelReach, 0, top);
        second[c] = std::clamp(second[c] + pair % kReachWidth - kChannelReach, 0, top);
    }
    return {pack(first), pack(second)};
}

// channelsSearched, then the indices chosen anew, while that gets closer
// (`rounds` at most).
Candidate searchChannels(const Colours& colours, Candidate best, int rounds = 8) {
    for (int round = 0; round < rounds && best.error > 0; ++round) {
        int ownError;
        const EndPoints ends = channelsSearched(colours, best, indexSums(colours, best), ownError);
        const Candidate next = evaluate(colours, ends.first, ends.second, best.mode);
        if (next.error >= best.error) break;
        best = next;
    }
    return best;
}

// The splits whose least squares end points leave the smallest error
// before rounding; each is then rounded its own best way. Fewer lose
// quality on smooth blocks, where rounding decides (32 against 16: 0.03 dB
// on a wood texture; 128 against 32, with the closest four refined, 0.05 dB
// on wood and 0.015 on photographs); splits left past the four closest
// rounded ones cost little, as rounding rarely brings a split below its
// least squares error.
constexpr int kKeptSplits = 128;

// The rounded splits whose neighbourhoods are searched: the closest one's
// neighbourhood is often a worse place to start than the next few's.
constexpr int kStarts = 4;

// Every split of 16 colours into four clusters, some perhaps empty.
constexpr int kMostSplits = 17 * 18 * 19 / 6;

// The ordered colours' running sums (whole numbers, exact in floats): per
// channel for the least squares end points of four splits at a time (a
// vector load may read three past the last), and red, green and blue in
// the lanes of one vector for the sums of each split's clusters.
struct SplitSearch {
    const Clusters& clusters;
    int count = 0;
    float prefix[3][20]{};      // per channel, the sum of the first m ordered colours
    Floats4 prefixLanes[17]{};  // the same, the channels side by side
    float squares = 0;          // sum of every squared channel
};

// The least squares end points of a split and the error they leave before
// rounding; `ax` and `bx` are the sums of each colour weighted by the first
// and the second end point's share, `aa`, `ab`, `bb` of the shares'
// products. The same steps serve one split (F = float) and four
// (F = Floats4), so a kept split's end points come out bit for bit as its
// error was measured. Fits whose determinant is below kFlat are left out.
constexpr float kFlat = 1e-5f;

template <typename F>
struct SplitFit {
    F determinant;
    F error;
    F first[3];
    F second[3];
};

template <typename F>
SplitFit<F> leastSquares(float squares, F aa, F ab, F bb, const F ax[3], const F bx[3]) {
    SplitFit<F> fit;
    fit.determinant = aa * bb - ab * ab;
    const F inverse = 1.0f / fit.determinant;
    // At the least squares end points the error is the squares less what
    // the end points explain.
    fit.error = F{} + squares;
    for (int c = 0; c < 3; ++c) {
        fit.first[c] = (ax[c] * bb - bx[c] * ab) * inverse;
        fit.second[c] = (bx[c] * aa - ax[c] * ab) * inverse;
        fit.error -= fit.first[c] * ax[c] + fit.second[c] * bx[c];
    }
    return fit;
}

// The split of the ordered colours with the first `i` on the first end
// point, up to `j` on the next cluster, up to `k` on the next and the rest
// on the second end point; `prefixK` holds the prefix sums at `k`. With the
// weights 1, 2/3, 1/3, 0 the first end point's weighted sum is
// (P[i] + P[j] + P[k]) / 3 of the prefix sums P.
template <typename F>
SplitFit<F> fourClusterFit(const SplitSearch& search, int i, int j, F k, const F prefixK[3]) {
    const F near = F{} + static_cast<float>(j - i), far = k - static_cast<float>(j);
    const F aa = static_cast<float>(i) + (4 * near + far) / 9;
    const F bb = (static_cast<float>(search.count) - k) + (near + 4 * far) / 9;
    F ax[3], bx[3];
    for (int c = 0; c < 3; ++c) {
        ax[c] = (search.prefix[c][i] + search.prefix[c][j] + prefixK[c]) / 3;
        bx[c] = search.prefix[c][search.count] - ax[c];
    }
    return leastSquares(search.squares, aa, 2 * (near + far) / 9, bb, ax, bx);
}

// Three clusters, the first `i` colours on the first end point, up to `j`
// on the middle one: with the weights 1, 1/2, 0 the first end point's
// weighted sum is (P[i] + P[j]) / 2.
template <typename F>
SplitFit<F> threeClusterFit(const SplitSearch& search, int i, F j, const F prefixJ[3]) {
    const F middle = j - static_cast<float>(i);
    const F aa = static_cast<float>(i) + middle / 4, bb = (static_cast<float>(search.count) - j) + middle / 4;
    F ax[3], bx[3];
    for (int c = 0; c < 3; ++c) {
        ax[c] = (search.prefix[c][i] + prefixJ[c]) / 2;
        bx[c] = search.prefix[c][search.count] - ax[c];
    }
    return leastSquares(search.squares, aa, middle / 4, bb, ax, bx);
}

// A split's error as bits that order as the errors do, above its ends
// (i << 16 | j << 8 | k), so that keys order splits by error and, among
// equal errors, in the order the splits are met.
std::uint64_t splitKey(float error, int ends) {
    const auto bits = std::bit_cast<std::uint32_t>(error + 0.0f);  // -0 as +0
    return std::uint64_t{bits >> 31 ? ~bits : bits | 0x80000000u} << 32 | static_cast<std::uint32_t>(ends);
}

float errorOfKey(std::uint64_t key) {
    const auto bits = static_cast<std::uint32_t>(key >> 32);
    return std::bit_cast<float>(bits >> 31 ? bits & 0x7fffffffu : ~bits);
}

// Keys of the lanes of `fit` that hold a split: a lane's ends are `ends`
// plus `step` times the lane (the last end rises across the lanes).
int keepLanes(const SplitFit<Floats4>& fit, Ints4 inside, int ends, int step, std::uint64_t* key) {
    const Ints4 kept = inside & (fit.determinant >= kFlat) & (fit.error < 1e30f);
    int count = 0;
    for (int lane = 0; lane < 4; ++lane)
        if (kept[lane]) key[count++] = splitKey(fit.error[lane], ends + step * lane);
    return count;
}

// Every split of the ordered colours into the clusters (some may be
// empty), four at a time (the last end rising across the lanes); gives
// the count of keys written.
int splitKeys(const SplitSearch& search, std::uint64_t key[kMostSplits]) {
    constexpr Floats4 kLane = {0, 1, 2, 3};
    const int count = search.count;
    const auto prefixAt = [&](int m, Floats4 at[3]) {
        for (int c = 0; c < 3; ++c) std::memcpy(&at[c], &search.prefix[c][m], sizeof at[c]);
    };
    int keys = 0;
    Floats4 prefixM[3];
    if (search.clusters.count == 3) {
        for (int i = 0; i <= count; ++i)
            for (int j = i; j <= count; j += 4) {
                const Floats4 lanes = static_cast<float>(j) + kLane;
                prefixAt(j, prefixM);
                keys += keepLanes(threeClusterFit(search, i, lanes, prefixM), lanes <= static_cast<float>(count),
                                  i << 16 | j << 8, 1 << 8, key + keys);
            }
        return keys;
    }
    for (int i = 0; i <= count; ++i)
        for (int j = i; j <= count; ++j)
            for (int k = j; k <= count; k += 4) {
                const Floats4 lanes = static_cast<float>(k) + kLane;
                prefixAt(k, prefixM);
                keys += keepLanes(fourClusterFit(search, i, j, lanes, prefixM), lanes <= static_cast<float>(count),
                                  i << 16 | j << 8 | k, 1, key + keys);
            }
    return keys;
}

// The least squares end points of the split of `key`, each channel within
// 0 to 255, and where each cluster ends.
void splitEnds(const SplitSearch& search, std::uint64_t key, float first[3], float second[3], int end[4]) {
    const int i = static_cast<int>(key >> 16 & 255), j = static_cast<int>(key >> 8 & 255), k = static_cast<int>(key & 255);
    SplitFit<float> fit;
    if (search.clusters.count == 3) {
        const float prefixJ[3] = {search.prefix[0][j], search.prefix[1][j], search.prefix[2][j]};
        fit = threeClusterFit(search, i, static_cast<float>(j), prefixJ);
        end[0] = i, end[1] = j, end[2] = end[3] = search.count;
    } else {
        const float prefixK[3] = {search.prefix[0][k], search.prefix[1][k], search.prefix[2][k]};
        fit = fourClusterFit(search, i, j, static_cast<float>(k), prefixK);
        end[0] = i, end[1] = j, end[2] = k, end[3] = search.count;
    }
    for (int c = 0; c < 3; ++c) {
        first[c] = std::clamp(fit.first[c], 0.0f, 255.0f);
        second[c] = std::clamp(fit.second[c], 0.0f, 255.0f);
    }
}

// The closest distinct candidates so far, closest first.
struct Starts {
    int count = 0;
    Candidate candidate[kStarts];
};

bool full(const Starts& starts) { return starts.count == kStarts; }

void keepStart(Starts& starts, const Candidate& candidate) {
    for (int k = 0; k < starts.count; ++k)
        if (starts.candidate[k].first == candidate.first && starts.candidate[k].second == candidate.second) return;
    if (full(starts) && candidate.error >= starts.candidate[kStarts - 1].error) return;
    int at = full(starts) ? kStarts - 1 : starts.count++;
    for (; at > 0 && starts.candidate[at - 1].error > candidate.error; --at) starts.candidate[at] = starts.candidate[at - 1];
    starts.candidate[at] = candidate;
}

// The candidates of one search's end points as they are evaluated: the
// splits of one block mostly round to a few pairs.
constexpr int kRemembered = 32;
struct Evaluated {
    int count = 0;
    Candidate candidate[kRemembered];
    Candidate spare;  // the last one met after the memory was full
};

const Candidate& evaluated(Evaluated& memory, const Colours& colours, EndPoints ends, Mode mode) {
    for (int k = 0; k < memory.count; ++k)
        if (memory.candidate[k].first == ends.first && memory.candidate[k].second == ends.second) return memory.candidate[k];
    Candidate& place = memory.count < kRemembered ? memory.candidate[memory.count++] : memory.spare;
    place = evaluate(colours, ends.first, ends.second, mode);
    return place;
}

// The closest kept splits of the colours in `order` once in 5-6-5.
Starts fitInOrder(const Colours& colours, Mode mode, const int order[16]) {
    const Clusters& clusters = mode == Mode::Four ? kFourClusters : kThreeClusters;
    SplitSearch search{clusters, colours.count};
    for (int k = 0; k < colours.count; ++k)
        for (int c = 0; c < 3; ++c) {
            const int value = colours.rgb[order[k]][c];
            search.prefix[c][k + 1] = search.prefix[c][k] + static_cast<float>(value);
            search.squares += static_cast<float>(value) * static_cast<float>(value);
        }
    for (int k = 0; k < colours.count; ++k) search.prefixLanes[k + 1] = search.prefixLanes[k] + colours.pixel[order[k]];
    std::uint64_t key[kMostSplits];
    const int keys = splitKeys(search, key);
    const int kept = std::min(keys, kKeptSplits);
    std::nth_element(key, key + kept, key + keys);
    std::sort(key, key + kept);
    // Each kept split's end points rounded, then, with the split's own
    // indices, each channel's pair of fields searched around them: the
    // rounding that suits the split, which the nearest fields often miss
    // (most of all for colours close together).
    Starts starts;
    Evaluated memory;
    for (int n = 0; n < kept; ++n) {
        // The splits come in order of their error before rounding, which
        // the rounded block seldom beats.
        if (full(starts) && errorOfKey(key[n]) > static_cast<float>(starts.candidate[kStarts - 1].error)) break;
        float first[3], second[3];
        int end[4];
        splitEnds(search, key[n], first, second, end);
        Candidate candidate{nearest565(first), nearest565(second), mode, 0, {}};
        IndexSums sums;
        for (int g = 0, start = 0; g < clusters.count; start = end[g++]) {
            const int index = clusters.index[g];
            sums.count[index] += static_cast<float>(end[g] - start);
            sums.twiceSum[index] += 2 * (search.prefixLanes[end[g]] - search.prefixLanes[start]);
        }
        // The channels searched once; the split's own indices only where
        // that is not closer.
        const EndPoints ends = channelsSearched(colours, candidate, sums, candidate.error);
        if (candidate.error > 0) {
            const Candidate& next = evaluated(memory, colours, ends, mode);
            if (next.error < candidate.error) {
                keepStart(starts, next);
                continue;
            }
        }
        std::fill(std::begin(candidate.index), std::end(candidate.index), std::uint8_t{3});  // transparent pixels
        for (int g = 0, start = 0; g < clusters.count; start = end[g++])
            for (int k = start; k < end[g]; ++k) candidate.index[colours.position[order[k]]] = clusters.index[g];
        keepStart(starts, candidate);
    }
    return starts;
}

// The splits along the main axis of the colours.
Starts clusterFit(const Colours& colours, Mode mode) {
    int order[16];
    orderAlongAxis(colours, order);
    return fitInOrder(colours, mode, order);
}

// End point pairs whose blend shows one 8-bit value most nearly, per field
// size: what a block of a single colour is best written with.
struct SingleColourEnds {
    std::uint8_t first[256];
    std::uint8_t second[256];
};

SingleColourEnds singleColourEnds(int bits, Mode mode) {
    SingleColourEnds table{};
    const int top = (1 << bits) - 1;
    for (int value = 0; value < 256; ++value) {
        int bestError = 1 << 30;
        for (int a = 0; a <= top; ++a)
            for (int b = 0; b <= top; ++b) {
                const int ea = widen(a, bits), eb = widen(b, bits);
                const int shown = mode == Mode::Four ? (2 * ea + eb) / 3 : (ea + eb) / 2;
                const int error = std::abs(shown - value);
                if (error < bestError) {
                    bestError = error;
                    table.first[value] = static_cast<std::uint8_t>(a);
                    table.second[value] = static_cast<std::uint8_t>(b);
                }
            }
    }
    return table;
}

// The block whose palette's blended entry shows `colour` most nearly: the
// block of a single colour.
Candidate singleColourFit(const Colours& colours, Mode mode, const int colour[3]) {
    static const SingleColourEnds kTables[2][3] = {
        {singleColourEnds(5, Mode::Four), singleColourEnds(6, Mode::Four), singleColourEnds(5, Mode::Four)},
        {singleColourEnds(5, Mode::Three), singleColourEnds(6, Mode::Three), singleColourEnds(5, Mode::Three)},
    };
    const SingleColourEnds* tables = kTables[mode == Mode::Four ? 0 : 1];
    int first[3], second[3];
    for (int c = 0; c < 3; ++c) {
        first[c] = tables[c].first[colour[c]];
        second[c] = tables[c].second[colour[c]];
    }
    return evaluate(colours, pack(first), pack(second), mode);
}

bool oneColour(const Colours& colours) {
    for (int k = 1; k < colours.count; ++k)
        if (!std::equal(colours.rgb[k], colours.rgb[k] + 3, colours.rgb[0])) return false;
    return true;
}

bool moved(std::uint16_t packed, int channel, int delta, std::uint16_t& result) {
    int fields[3];
    unpack(packed, fields);
    fields[channel] += delta;
    if (fields[channel] < 0 || fields[channel] > (1 << kBits[channel]) - 1) return false;
    result = pack(fields);
    return true;
}

// The errors (nearestError) of the end points one block's search has
// measured: the neighbourhoods of its starts overlap, most of all once
// they meet at the same closest pair. A table of end points by their hash,
// which gives up on a crowded stretch.
constexpr int kMemorySlots = 256;
struct ErrorMemory {
    std::uint32_t ends[kMemorySlots];
    int error[kMemorySlots];  // below 0: an empty slot
};

void clear(ErrorMemory& memory) { std::fill(std::begin(memory.error), std::end(memory.error), -1); }

int rememberedError(ErrorMemory& memory, const Colours& colours, std::uint16_t first, std::uint16_t second, Mode mode) {
    const std::uint32_t ends = std::uint32_t{first} << 16 | second;
    for (std::uint32_t slot = ends * 2654435769u >> 24, probe = 0; probe < 8; ++probe, slot = (slot + 1) % kMemorySlots) {
        if (memory.error[slot] < 0) {
            memory.ends[slot] = ends;
            return memory.error[slot] = nearestError(colours, paletteOf(first, second, mode));
        }
        if (memory.ends[slot] == ends) return memory.error[slot];
    }
    return nearestError(colours, paletteOf(first, second, mode));
}

// Tries the neighbouring end points of the best candidate until none is
// closer.
Candidate refine(const Colours& colours, Candidate best, ErrorMemory& memory) {
    constexpr int kMaxRounds = 24;
    for (int round = 0; round < kMaxRounds && best.error > 0; ++round) {
        bool improved = false;
        // The first end point, the second, both the same way, both apart.
        for (int endPoint = 0; endPoint < 4; ++endPoint)
            for (int channel = 0; channel < 3; ++channel)
                for (int delta : {-1, 1}) {
                    std::uint16_t first = best.first, second = best.second;
                    const int secondDelta = endPoint == 3 ? -delta : delta;
                    if (endPoint != 1 && !moved(best.first, channel, delta, first)) continue;
                    if (endPoint != 0 && !moved(best.second, channel, secondDelta, second)) continue;
                    if (rememberedError(memory, colours, first, second, best.mode) < best.error)
                        best = evaluate(colours, first, second, best.mode), improved = true;
                }
        if (!improved) break;
    }
    return best;
}

// The least squares end points of a candidate's own indices, rounded.
Candidate refitted(const Colours& colours, const Candidate& candidate) {
    const Clusters& clusters = candidate.mode == Mode::Four ? kFourClusters : kThreeClusters;
    float aa = 0, ab = 0, bb = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
    for (int k = 0; k < colours.count; ++k) {
        const int index = candidate.index[colours.position[k]];
        float w = 0;
        for (int g = 0; g < clusters.count; ++g)
            if (clusters.index[g] == index) w = clusters.weight[g];
        aa += w * w;
        ab += w * (1 - w);
        bb += (1 - w) * (1 - w);
        for (int c = 0; c < 3; ++c) {
            ax[c] += w * static_cast<float>(colours.rgb[k][c]);
            bx[c] += (1 - w) * static_cast<float>(colours.rgb[k][c]);
        }
    }
    const float determinant = aa * bb - ab * ab;
    if (determinant < 1e-5f) return candidate;
    float first[3], second[3];
    for (int c = 0; c < 3; ++c) {
        first[c] = std::clamp((ax[c] * bb - bx[c] * ab) / determinant, 0.0f, 255.0f);
        second[c] = std::clamp((bx[c] * aa - ax[c] * ab) / determinant, 0.0f, 255.0f);
    }
    const Candidate next = evaluate(colours, nearest565(first), nearest565(second), candidate.mode);
    return next.error < candidate.error ? next : candidate;
}

// A start refitted, then its neighbours searched while that gets closer
// (only while below `refineBelow`: one far behind another block rarely
// catches up). A refit from the refined indices can open a new
// neighbourhood.
Candidate refined(const Colours& colours, Candidate best, int refineBelow, ErrorMemory& memory) {
    best = refitted(colours, best);
    if (best.error >= refineBelow) return best;
    for (int round = 0; round < 4 && best.error > 0; ++round) {
        const Candidate next =
            refine(colours, searchChannels(colours, refitted(colours, refine(colours, best, memory))), memory);
        if (next.error >= best.error) break;
        best = next;
    }
    return best;
}

// The closest block of `mode` for the counted colours: the quick block's
// end points and the closest splits, each refined.
Candidate searchBlock(const Colours& colours, Mode mode, std::uint16_t quickFirst, std::uint16_t quickSecond,
                      int refineBelow = 1 << 30) {
    const Candidate quick = evaluate(colours, quickFirst, quickSecond, mode);
    if (quick.error == 0 || colours.count == 0) return quick;
    ErrorMemory memory;
    clear(memory);
    if (oneColour(colours)) {
        const Candidate fitted = singleColourFit(colours, mode, colours.rgb[0]);
        return refined(colours, fitted.error < quick.error ? fitted : quick, refineBelow, memory);
    }
    const Starts starts = clusterFit(colours, mode);
    // The quick block is refined in place of the closest split when closer.
    Candidate best =
        refined(colours, quick.error < starts.candidate[0].error ? quick : starts.candidate[0], refineBelow, memory);
    for (int k = quick.error < starts.candidate[0].error ? 0 : 1; k < starts.count; ++k) {
        const Candidate next = refined(colours, starts.candidate[k], refineBelow, memory);
        if (next.error < best.error) best = next;
    }
    return best;
}

// The error of a DXT1 block as the DXT1 reader shows it, over the opaque
// pixels (a transparent pixel must come out transparent, an opaque one
// opaque: either way round counts as far off).
long dxt1Error(const std::uint8_t rgba[64], const std::uint8_t block[kBc1BlockBytes]) {
    std::uint8_t shown[64];
    decodeBc1Block(block, shown);
    long error = 0;
    for (int i = 0; i < 16; ++i) {
        const bool opaque = rgba[4 * i + 3] >= kOpaqueFrom;
        if ((shown[4 * i + 3] == 255) != opaque) error += 1L << 24;
        if (!opaque) continue;
        for (int c = 0; c < 3; ++c) {
            const long d = shown[4 * i + c] - rgba[4 * i + c];
            error += d * d;
        }
    }
    return error;
}

}  // namespace

void encodeOpaqueColorBlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]) {
    std::uint8_t quick[kBc1BlockBytes];
    encodeOpaqueColorBlock(rgba, quick);
    const Colours colours = countedColours(rgba, false);
    // DXT5's colour half always has four colours, whatever the order of its
    // end points.
    store(searchBlock(colours, Mode::Four, endPoint(quick, 0), endPoint(quick, 1)), out);
}

void encodeTransparentBlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]) {
    encodeTransparentBlock(rgba, out);
    const Colours colours = countedColours(rgba, true);
    if (colours.count == 0) return;
    store(searchBlock(colours, Mode::Three, endPoint(out, 0), endPoint(out, 1)), out);
}

void finishOpaqueBlockBest(const std::uint8_t rgba[64], std::uint8_t block[kBc1BlockBytes]) {
    const long fourError = dxt1Error(rgba, block);
    if (fourError == 0) return;  // nothing is closer
    const Colours colours = countedColours(rgba, false);
    // Three colours win only on blocks of few colours, where the fit comes
    // close at once: a fit a quarter behind the four colours is left.
    const int refineBelow = static_cast<int>(std::min<long>(fourError + fourError / 4, 1 << 30));
    const Candidate three = searchBlock(colours, Mode::Three, endPoint(block, 0), endPoint(block, 1), refineBelow);
    std::uint8_t candidate[kBc1BlockBytes];
    store(three, candidate);
    if (dxt1Error(rgba, candidate) < fourError) std::memcpy(block, candidate, kBc1BlockBytes);
    // The quick block as DXT1 reads it (its end points may ask for three
    // colours), should it still be closer.
    encodeBc1Block(rgba, candidate);
    if (dxt1Error(rgba, candidate) < dxt1Error(rgba, block)) std::memcpy(block, candidate, kBc1BlockBytes);
}

void encodeBc1BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc1BlockBytes]) {
    if (hasTransparentPixel(rgba)) {
        encodeTransparentBlockBest(rgba, out);
        return;
    }
    encodeOpaqueColorBlockBest(rgba, out);
    finishOpaqueBlockBest(rgba, out);
}
