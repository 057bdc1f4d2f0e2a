// BC7 index assignment four pixels at a time against the plain one pixel
// at a time: both encoders rest on it, and their blocks stay what they
// were only while the two agree on every index and every error.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/blocks/bc7_encode_detail.h"

#if defined(__SSE2__)

namespace {

using namespace bc7fit;

struct Case {
    std::string name;
    int bits;  // stored end point bits
    int indexBits;
    int subsets, partition, subset;
};

// Pixels drawn near a random line (or anywhere, every fourth block), so
// that both the nearest index and its neighbour are often close calls.
void randomBlock(std::mt19937& random, Pixels px) {
    std::uniform_int_distribution<int> byte(0, 255), noise(-12, 12), coin(0, 3);
    int from[4], to[4];
    for (int c = 0; c < 4; ++c) from[c] = byte(random), to[c] = byte(random);
    const bool scattered = coin(random) == 0;
    for (int i = 0; i < 16; ++i) {
        const int t = byte(random);
        for (int c = 0; c < 4; ++c) {
            const int onLine = from[c] + (to[c] - from[c]) * t / 255 + noise(random);
            px[i][c] = scattered ? byte(random) : std::clamp(onLine, 0, 255);
        }
    }
}

template <int NC, int First>
void expectSameAssignment(const Case& c, std::mt19937& random) {
    const EndFormat f{c.bits, PBit::none, false, c.indexBits};
    Subset subsets[3];
    splitByPartition(c.subsets, c.partition, subsets);
    const Subset& subset = subsets[c.subset];
    std::uniform_int_distribution<int> code(0, (1 << c.bits) - 1), boundAt(0, 3);
    for (int round = 0; round < 400; ++round) {
        Pixels px;
        randomBlock(random, px);
        Line line;
        for (auto& end : line.code)
            for (int& value : end) value = code(random);
        // Every fourth round the end points are equal: no line at all.
        if (round % 4 == 3)
            for (int ch = 0; ch < 4; ++ch) line.code[1][ch] = line.code[0][ch];
        Line lanes = line, plain = line;
        switch (c.indexBits) {
            case 2:
                assignIndicesInLanes<NC, First, 2>(px, subset, f, lanes, 1 << 30);
                assignIndicesOf<NC, First, 2>(px, subset, f, plain, 1 << 30);
                break;
            case 3:
                assignIndicesInLanes<NC, First, 3>(px, subset, f, lanes, 1 << 30);
                assignIndicesOf<NC, First, 3>(px, subset, f, plain, 1 << 30);
                break;
            default:
                assignIndicesInLanes<NC, First, 4>(px, subset, f, lanes, 1 << 30);
                assignIndicesOf<NC, First, 4>(px, subset, f, plain, 1 << 30);
        }
        ASSERT_EQ(lanes.error, plain.error) << c.name << " round " << round;
        for (int i = 0; i < subset.count; ++i)
            ASSERT_EQ(lanes.index[subset.pixel[i]], plain.index[subset.pixel[i]])
                << c.name << " round " << round << " pixel " << int(subset.pixel[i]);
        // A bound stops the sum early; whatever it stopped at, it is not
        // below the bound exactly when the whole error is not.
        const int bound = boundAt(random) == 0 ? plain.error : plain.error / (1 + boundAt(random));
        Line bounded = line;
        switch (c.indexBits) {
            case 2: assignIndicesInLanes<NC, First, 2>(px, subset, f, bounded, bound); break;
            case 3: assignIndicesInLanes<NC, First, 3>(px, subset, f, bounded, bound); break;
            default: assignIndicesInLanes<NC, First, 4>(px, subset, f, bounded, bound);
        }
        EXPECT_EQ(bounded.error < bound, plain.error < bound) << c.name << " round " << round;
    }
}

const Case kCases[] = {
    {"mode 6 colour, whole block", 8, 4, 1, 0, 0},
    {"mode 5 colour, 7 bits", 7, 2, 1, 0, 0},
    {"mode 4 colour, 3-bit indices", 5, 3, 1, 0, 0},
    {"mode 1, second of two subsets", 7, 3, 2, 13, 1},
    {"mode 3, first of two subsets", 8, 2, 2, 40, 0},
    {"mode 0, third of three subsets (few pixels)", 5, 3, 3, 9, 2},
    {"mode 2, second of three subsets", 5, 2, 3, 63, 1},
};

TEST(Bc7IndexLanes, ColourLinesAgreeWithOnePixelAtATime) {
    std::mt19937 random(7);
    for (const Case& c : kCases) expectSameAssignment<3, 0>(c, random);
}

TEST(Bc7IndexLanes, LinesWithAlphaAgreeWithOnePixelAtATime) {
    std::mt19937 random(11);
    for (const Case& c : kCases) expectSameAssignment<4, 0>(c, random);
}

TEST(Bc7IndexLanes, AlphaAloneAgreesWithOnePixelAtATime) {
    std::mt19937 random(13);
    for (const Case& c : kCases) expectSameAssignment<1, 3>(c, random);
}

}  // namespace

#endif
