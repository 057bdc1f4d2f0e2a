#include "engine/blocks/bc1_best.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/blocks/block_decode.h"

namespace {

// Four colours (first end point above the second) or three and
// transparent black (first not above the second).
enum class Mode : std::uint8_t { Four, Three };

// The pixels whose error counts: all 16 for a four-colour block, the
// opaque ones for a block with transparent pixels.
struct Colours {
    int count = 0;
    int rgb[16][3]{};
    int position[16]{};  // where each sits in the block
    bool counted[16]{};
};

Colours countedColours(const std::uint8_t rgba[64], bool opaqueOnly) {
    Colours colours;
    for (int i = 0; i < 16; ++i) {
        if (opaqueOnly && rgba[4 * i + 3] < kOpaqueFrom) continue;
        for (int c = 0; c < 3; ++c) colours.rgb[colours.count][c] = rgba[4 * i + c];
        colours.position[colours.count++] = i;
        colours.counted[i] = true;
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

// The field whose widened value is nearest to `value` (0 to 255).
int nearestField(float value, int bits) {
    const int top = (1 << bits) - 1;
    const int guess = std::clamp(static_cast<int>(value * static_cast<float>(top) / 255.0f), 0, top);
    int best = guess;
    float bestDistance = std::fabs(static_cast<float>(widen(guess, bits)) - value);
    for (int q = std::max(0, guess - 1); q <= std::min(top, guess + 1); ++q) {
        const float distance = std::fabs(static_cast<float>(widen(q, bits)) - value);
        if (distance < bestDistance) best = q, bestDistance = distance;
    }
    return best;
}

std::uint16_t nearest565(const float colour[3]) {
    int fields[3];
    for (int c = 0; c < 3; ++c) fields[c] = nearestField(colour[c], kBits[c]);
    return pack(fields);
}

// The palette a decoder shows for two end points: integer steps.
struct Palette {
    int colour[4][3]{};
    int entries = 4;
};

Palette paletteOf(std::uint16_t first, std::uint16_t second, Mode mode) {
    Palette palette;
    int a[3], b[3];
    unpack(first, a);
    unpack(second, b);
    for (int c = 0; c < 3; ++c) {
        const int ea = widen(a[c], kBits[c]), eb = widen(b[c], kBits[c]);
        palette.colour[0][c] = ea;
        palette.colour[1][c] = eb;
        if (mode == Mode::Four) {
            palette.colour[2][c] = (2 * ea + eb) / 3;
            palette.colour[3][c] = (ea + 2 * eb) / 3;
        } else {
            palette.colour[2][c] = (ea + eb) / 2;
        }
    }
    palette.entries = mode == Mode::Four ? 4 : 3;
    return palette;
}

struct Candidate {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    Mode mode = Mode::Four;
    int error = 1 << 30;
    std::uint8_t index[16]{};
};

// The end points with each counted pixel on its nearest palette entry;
// the others (transparent) take index 3.
Candidate evaluate(const Colours& colours, std::uint16_t first, std::uint16_t second, Mode mode) {
    Candidate candidate{first, second, mode, 0, {}};
    const Palette palette = paletteOf(first, second, mode);
    for (int i = 0; i < 16; ++i) candidate.index[i] = 3;
    for (int k = 0; k < colours.count; ++k) {
        const int* pixel = colours.rgb[k];
        int best = 0, bestError = 1 << 30;
        for (int e = 0; e < palette.entries; ++e) {
            int error = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = palette.colour[e][c] - pixel[c];
                error += d * d;
            }
            if (error < bestError) best = e, bestError = error;
        }
        candidate.index[colours.position[k]] = static_cast<std::uint8_t>(best);
        candidate.error += bestError;
    }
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

struct Split {
    float error = 1e30f;
    float first[3]{};
    float second[3]{};
    int end[4]{};  // the count of ordered colours up to each cluster's end
};

struct SplitSearch {
    const Clusters& clusters;
    float prefix[17][3]{};  // sums of the first m ordered colours
    float squares = 0;      // sum of every squared channel
    Split kept[kKeptSplits]{};
};

// Keeps a split's least squares end points when their error is among the
// smallest; `ax` and `bx` are the sums of each colour weighted by the first
// and the second end point's share, `aa`, `ab`, `bb` of the shares' products.
void keepSplit(SplitSearch& search, const int ends[4], float aa, float ab, float bb, const float ax[3],
               const float bx[3]) {
    const float determinant = aa * bb - ab * ab;
    if (determinant < 1e-5f) return;
    const float inverse = 1.0f / determinant;
    float a[3], b[3], error = search.squares;
    for (int c = 0; c < 3; ++c) {
        a[c] = (ax[c] * bb - bx[c] * ab) * inverse;
        b[c] = (bx[c] * aa - ax[c] * ab) * inverse;
        // At the least squares end points the error is the squares less
        // what the end points explain.
        error -= a[c] * ax[c] + b[c] * bx[c];
    }
    int at = kKeptSplits - 1;
    if (error >= search.kept[at].error) return;
    for (; at > 0 && search.kept[at - 1].error > error; --at) search.kept[at] = search.kept[at - 1];
    Split& split = search.kept[at];
    split.error = error;
    std::copy(ends, ends + 4, split.end);
    for (int c = 0; c < 3; ++c) {
        split.first[c] = std::clamp(a[c], 0.0f, 255.0f);
        split.second[c] = std::clamp(b[c], 0.0f, 255.0f);
    }
}

// Every split of the ordered colours into the clusters (some may be
// empty): the first `i` colours on the first end point, up to `j` on the
// next cluster and so on. With the weights 1, 2/3, 1/3, 0 the first end
// point's weighted sum is (P[i] + P[j] + P[k]) / 3 of the prefix sums P;
// with 1, 1/2, 0 it is (P[i] + P[j]) / 2.
void trySplits(SplitSearch& search, int count) {
    const float (*prefix)[3] = search.prefix;
    const float* total = prefix[count];
    float ax[3], bx[3];
    if (search.clusters.count == 3) {
        for (int i = 0; i <= count; ++i)
            for (int j = i; j <= count; ++j) {
                const auto middle = static_cast<float>(j - i);
                const float aa = static_cast<float>(i) + middle / 4, bb = static_cast<float>(count - j) + middle / 4;
                for (int c = 0; c < 3; ++c) ax[c] = (prefix[i][c] + prefix[j][c]) / 2, bx[c] = total[c] - ax[c];
                const int ends[4] = {i, j, count, count};
                keepSplit(search, ends, aa, middle / 4, bb, ax, bx);
            }
        return;
    }
    for (int i = 0; i <= count; ++i)
        for (int j = i; j <= count; ++j)
            for (int k = j; k <= count; ++k) {
                const auto near = static_cast<float>(j - i), far = static_cast<float>(k - j);
                const float aa = static_cast<float>(i) + (4 * near + far) / 9;
                const float bb = static_cast<float>(count - k) + (near + 4 * far) / 9;
                for (int c = 0; c < 3; ++c)
                    ax[c] = (prefix[i][c] + prefix[j][c] + prefix[k][c]) / 3, bx[c] = total[c] - ax[c];
                const int ends[4] = {i, j, k, count};
                keepSplit(search, ends, aa, 2 * (near + far) / 9, bb, ax, bx);
            }
}

int errorWithIndices(const Colours& colours, const Candidate& candidate);
Candidate searchChannels(const Colours& colours, Candidate best, int rounds);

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

// The closest kept splits of the colours in `order` once in 5-6-5.
Starts fitInOrder(const Colours& colours, Mode mode, const int order[16]) {
    const Clusters& clusters = mode == Mode::Four ? kFourClusters : kThreeClusters;
    SplitSearch search{clusters, {}, 0, {}};
    for (int k = 0; k < colours.count; ++k)
        for (int c = 0; c < 3; ++c) {
            const auto value = static_cast<float>(colours.rgb[order[k]][c]);
            search.prefix[k + 1][c] = search.prefix[k][c] + value;
            search.squares += value * value;
        }
    trySplits(search, colours.count);
    // Each kept split's end points rounded, then, with the split's own
    // indices, each channel's pair of fields searched around them: the
    // rounding that suits the split, which the nearest fields often miss
    // (most of all for colours close together).
    Starts starts;
    for (const Split& ends : search.kept) {
        if (ends.error >= 1e30f) break;
        // The splits come in order of their error before rounding, which
        // the rounded block seldom beats.
        if (full(starts) && ends.error > static_cast<float>(starts.candidate[kStarts - 1].error)) break;
        Candidate candidate{nearest565(ends.first), nearest565(ends.second), mode, 0, {}};
        std::fill(std::begin(candidate.index), std::end(candidate.index), std::uint8_t{3});  // transparent pixels
        int start = 0;
        for (int g = 0; g < clusters.count; ++g) {
            for (int k = start; k < ends.end[g]; ++k) candidate.index[colours.position[order[k]]] = clusters.index[g];
            start = ends.end[g];
        }
        candidate.error = errorWithIndices(colours, candidate);
        keepStart(starts, searchChannels(colours, candidate, 1));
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

// Tries the neighbouring end points of the best candidate until none is
// closer.
Candidate refine(const Colours& colours, Candidate best) {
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
                    const Candidate next = evaluate(colours, first, second, best.mode);
                    if (next.error < best.error) best = next, improved = true;
                }
        if (!improved) break;
    }
    return best;
}

// With the indices fixed the error is a sum over the channels, so each
// channel's pair of end point fields can be searched on its own: every pair
// within kChannelReach of the candidate's, then the indices chosen anew,
// while that gets closer.
constexpr int kChannelReach = 2;

// Per channel and index: how many counted pixels take it, the sum of their
// values and of their squares; the error of any pair of fields under fixed
// indices follows from them in four terms.
struct IndexSums {
    int count[4]{};
    int sum[3][4]{};
    int squares[3][4]{};
};

IndexSums indexSums(const Colours& colours, const Candidate& candidate) {
    IndexSums sums;
    for (int k = 0; k < colours.count; ++k) {
        const int index = candidate.index[colours.position[k]];
        ++sums.count[index];
        for (int c = 0; c < 3; ++c) {
            sums.sum[c][index] += colours.rgb[k][c];
            sums.squares[c][index] += colours.rgb[k][c] * colours.rgb[k][c];
        }
    }
    return sums;
}

int channelError(const IndexSums& sums, Mode mode, int channel, int a, int b) {
    const int bits = kBits[channel];
    const int ea = widen(a, bits), eb = widen(b, bits);
    const int shown[4] = {ea, eb, mode == Mode::Four ? (2 * ea + eb) / 3 : (ea + eb) / 2, (ea + 2 * eb) / 3};
    int error = 0;
    for (int index = 0; index < 4; ++index)
        error += sums.count[index] * shown[index] * shown[index] - 2 * shown[index] * sums.sum[channel][index] +
                 sums.squares[channel][index];
    return error;
}

// The error of a candidate's end points under its own indices.
int errorWithIndices(const Colours& colours, const Candidate& candidate) {
    const IndexSums sums = indexSums(colours, candidate);
    int first[3], second[3], error = 0;
    unpack(candidate.first, first);
    unpack(candidate.second, second);
    for (int channel = 0; channel < 3; ++channel)
        error += channelError(sums, candidate.mode, channel, first[channel], second[channel]);
    return error;
}

// The error of one index's pixels in a channel shown as `shown`, less
// their squares (the same for every pair of fields).
int indexError(const IndexSums& sums, int channel, int index, int shown) {
    return sums.count[index] * shown * shown - 2 * shown * sums.sum[channel][index];
}

// The closest pair of fields within kChannelReach of `a` and `b` in one
// channel under fixed indices; the end points' own terms are counted once
// per field rather than once per pair. Ties keep the pair found first.
void searchChannel(const IndexSums& sums, Mode mode, int channel, int& a, int& b) {
    const int bits = kBits[channel], top = (1 << bits) - 1;
    const int a0 = a, b0 = b;
    const int aFrom = std::max(0, a0 - kChannelReach), aTo = std::min(top, a0 + kChannelReach);
    const int bFrom = std::max(0, b0 - kChannelReach), bTo = std::min(top, b0 + kChannelReach);
    int wideA[2 * kChannelReach + 1], wideB[2 * kChannelReach + 1], errorA[2 * kChannelReach + 1],
        errorB[2 * kChannelReach + 1];
    for (int q = aFrom; q <= aTo; ++q)
        wideA[q - aFrom] = widen(q, bits), errorA[q - aFrom] = indexError(sums, channel, 0, wideA[q - aFrom]);
    for (int q = bFrom; q <= bTo; ++q)
        wideB[q - bFrom] = widen(q, bits), errorB[q - bFrom] = indexError(sums, channel, 1, wideB[q - bFrom]);
    const auto pairError = [&](int ia, int ib) {
        const int ea = wideA[ia], eb = wideB[ib];
        if (mode == Mode::Three) return errorA[ia] + errorB[ib] + indexError(sums, channel, 2, (ea + eb) / 2);
        return errorA[ia] + errorB[ib] + indexError(sums, channel, 2, (2 * ea + eb) / 3) +
               indexError(sums, channel, 3, (ea + 2 * eb) / 3);
    };
    int bestError = pairError(a0 - aFrom, b0 - bFrom);
    for (int ia = 0; ia <= aTo - aFrom; ++ia)
        for (int ib = 0; ib <= bTo - bFrom; ++ib) {
            const int error = pairError(ia, ib);
            if (error < bestError) bestError = error, a = aFrom + ia, b = bFrom + ib;
        }
}

// Each channel's best pair of fields within kChannelReach of the
// candidate's under its indices, then the indices chosen anew, while that
// gets closer (`rounds` at most).
Candidate searchChannels(const Colours& colours, Candidate best, int rounds = 8) {
    for (int round = 0; round < rounds && best.error > 0; ++round) {
        const IndexSums sums = indexSums(colours, best);
        int first[3], second[3];
        unpack(best.first, first);
        unpack(best.second, second);
        for (int channel = 0; channel < 3; ++channel) searchChannel(sums, best.mode, channel, first[channel], second[channel]);
        const Candidate next = evaluate(colours, pack(first), pack(second), best.mode);
        if (next.error >= best.error) break;
        best = next;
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
Candidate refined(const Colours& colours, Candidate best, int refineBelow) {
    best = refitted(colours, best);
    if (best.error >= refineBelow) return best;
    for (int round = 0; round < 4 && best.error > 0; ++round) {
        const Candidate next = refine(colours, searchChannels(colours, refitted(colours, refine(colours, best))));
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
    if (oneColour(colours)) {
        const Candidate fitted = singleColourFit(colours, mode, colours.rgb[0]);
        return refined(colours, fitted.error < quick.error ? fitted : quick, refineBelow);
    }
    const Starts starts = clusterFit(colours, mode);
    // The quick block is refined in place of the closest split when closer.
    Candidate best = refined(colours, quick.error < starts.candidate[0].error ? quick : starts.candidate[0], refineBelow);
    for (int k = quick.error < starts.candidate[0].error ? 0 : 1; k < starts.count; ++k) {
        const Candidate next = refined(colours, starts.candidate[k], refineBelow);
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
    const Colours colours = countedColours(rgba, false);
    const long fourError = dxt1Error(rgba, block);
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
