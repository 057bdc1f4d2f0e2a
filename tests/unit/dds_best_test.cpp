// The Best quality's block searches (DXT1, DXT5, BC4, BC5) on a table of
// hard blocks: every Best block decodes, by the program's own block
// decoders, within its format's bounds and never further from the pixels
// than the quick block; the search gives the same bytes every time; the
// quality picks the table's column.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/blocks/bc1_best.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc4_best.h"
#include "engine/blocks/bc4_encode.h"
#include "engine/blocks/block_decode.h"
#include "engine/blocks/dxt5_encode.h"
#include "engine/dds/dds_file.h"
#include "engine/dds/dds_format.h"

namespace {

using Block = std::array<std::uint8_t, 64>;  // 16 pixels, red, green, blue, alpha

struct HardBlock {
    std::string name;
    Block rgba;
};

Block filled(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    Block block{};
    for (int i = 0; i < 16; ++i) block[4 * i] = r, block[4 * i + 1] = g, block[4 * i + 2] = b, block[4 * i + 3] = a;
    return block;
}

template <typename PixelAt>
Block made(PixelAt pixelAt) {
    Block block{};
    for (int i = 0; i < 16; ++i) {
        const std::array<int, 4> p = pixelAt(i % 4, i / 4);
        for (int c = 0; c < 4; ++c) block[4 * i + c] = static_cast<std::uint8_t>(p[c]);
    }
    return block;
}

// Blocks that quick encoders get wrong: hard edges between two colours,
// gradients across and along, noise, single colours (those between the
// 5-6-5 steps most), alpha ramps and cut-outs, and random blocks from a
// fixed seed.
std::vector<HardBlock> hardBlocks() {
    std::vector<HardBlock> blocks{
        {"black", filled(0, 0, 0)},
        {"white", filled(255, 255, 255)},
        {"grey between steps", filled(129, 130, 131)},
        {"orange", filled(255, 128, 7)},
        {"dark teal", filled(3, 61, 59)},
        {"two-colour vertical edge", made([](int x, int) {
             return x < 2 ? std::array<int, 4>{200, 30, 40, 255} : std::array<int, 4>{20, 90, 230, 255};
         })},
        {"two-colour diagonal edge", made([](int x, int y) {
             return x > y ? std::array<int, 4>{250, 250, 250, 255} : std::array<int, 4>{10, 10, 10, 255};
         })},
        {"exact 5-6-5 two colours", made([](int x, int y) {
             return (x + y) % 2 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 255, 0, 255};
         })},
        {"three colours", made([](int x, int) {
             return x == 0 ? std::array<int, 4>{255, 0, 0, 255}
                           : x == 1 ? std::array<int, 4>{0, 255, 0, 255} : std::array<int, 4>{0, 0, 255, 255};
         })},
        {"horizontal gradient", made([](int x, int) { return std::array<int, 4>{x * 60, 100 + x * 20, 250 - x * 70, 255}; })},
        {"diagonal gradient", made([](int x, int y) { return std::array<int, 4>{(x + y) * 40, (x + y) * 12, 30, 255}; })},
        {"soft gradient", made([](int x, int y) { return std::array<int, 4>{120 + x, 121 + y, 119 + x + y, 255}; })},
        {"noise", made([](int x, int y) {
             const int h = (x * 73 + y * 151) * 2654435761u % 256;
             return std::array<int, 4>{h, (h * 7) % 256, (h * 13) % 256, 255};
         })},
        {"alpha ramp", made([](int x, int y) { return std::array<int, 4>{200, 100, 50, (y * 4 + x) * 17}; })},
        {"alpha ramp with grey", made([](int x, int y) { return std::array<int, 4>{x * 80, x * 80, x * 80, 255 - y * 60}; })},
        {"cut-out", made([](int x, int y) {
             return x + y < 3 ? std::array<int, 4>{0, 0, 0, 0} : std::array<int, 4>{40 + x * 50, 200, 90 + y * 30, 255};
         })},
        {"cut-out with soft alpha", made([](int x, int y) {
             return std::array<int, 4>{250, 200 - y * 40, 20 + x * 50, x == 0 ? 0 : x == 1 ? 100 : x == 2 ? 180 : 255};
         })},
        {"alpha extremes and middles", made([](int x, int) { return std::array<int, 4>{90, 90, 90, x == 0 ? 0 : x == 3 ? 255 : 100 + x * 20}; })},
        {"all transparent", filled(30, 60, 90, 0)},
    };
    std::mt19937 random(20261212);
    for (int n = 0; n < 40; ++n) {
        Block block{};
        for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random() & 255);
        // Half the random blocks are opaque, half keep random alpha.
        if (n % 2 == 0)
            for (int i = 0; i < 16; ++i) block[4 * i + 3] = 255;
        blocks.push_back({"random " + std::to_string(n), block});
    }
    return blocks;
}

// Squared error of the decoded channels `first` to `last` against the
// block's (alpha counted where `alphaToo`).
long squaredError(const Block& want, const std::uint8_t shown[64], int first, int last) {
    long error = 0;
    for (int i = 0; i < 16; ++i)
        for (int c = first; c <= last; ++c) {
            const long d = long{shown[4 * i + c]} - want[static_cast<std::size_t>(4 * i + c)];
            error += d * d;
        }
    return error;
}

// DXT1 counts the colour of opaque pixels; a pixel whose opaque or
// transparent state is wrong is an error of its own.
struct Dxt1Shown {
    long colourError = 0;
    int wrongAlpha = 0;
};

Dxt1Shown dxt1Shown(const Block& want, const std::uint8_t block[8]) {
    std::uint8_t shown[64];
    decodeBc1Block(block, shown);
    Dxt1Shown result;
    for (int i = 0; i < 16; ++i) {
        const bool opaque = want[static_cast<std::size_t>(4 * i + 3)] >= kOpaqueFrom;
        result.wrongAlpha += (shown[4 * i + 3] == 255) != opaque;
        if (!opaque) continue;
        for (int c = 0; c < 3; ++c) {
            const long d = long{shown[4 * i + c]} - want[static_cast<std::size_t>(4 * i + c)];
            result.colourError += d * d;
        }
    }
    return result;
}

bool oneColour(const Block& block) {
    for (int i = 1; i < 16; ++i)
        if (std::memcmp(&block[static_cast<std::size_t>(4 * i)], &block[0], 3) != 0) return false;
    return true;
}

// The largest difference of one channel between a block and what a
// decoder shows.
int worstDifference(const Block& want, const std::uint8_t shown[64], int channels) {
    int worst = 0;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < channels; ++c)
            worst = std::max(worst, std::abs(shown[4 * i + c] - want[static_cast<std::size_t>(4 * i + c)]));
    return worst;
}

// The squared error of a BC4 block from the values' own extremes as end
// points (eight steps): what any search that starts there must beat.
long extremesError(const Block& want, int channel) {
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i)
        low = std::min<int>(low, want[static_cast<std::size_t>(4 * i + channel)]),
        high = std::max<int>(high, want[static_cast<std::size_t>(4 * i + channel)]);
    if (low == high) return 0;
    int palette[8] = {high, low};
    for (int i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * high + i * low) / 7;
    long error = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 1 << 20;
        for (int p : palette) best = std::min(best, std::abs(p - want[static_cast<std::size_t>(4 * i + channel)]));
        error += long{best} * best;
    }
    return error;
}

}  // namespace

TEST(BestBlocks, Dxt1NeverFurtherThanTheQuickBlockAndAlphaExact) {
    long quickTotal = 0, bestTotal = 0;
    for (const HardBlock& hard : hardBlocks()) {
        SCOPED_TRACE(hard.name);
        std::uint8_t quick[8], best[8];
        encodeBc1Block(hard.rgba.data(), quick);
        encodeBc1BlockBest(hard.rgba.data(), best);
        const Dxt1Shown q = dxt1Shown(hard.rgba, quick), b = dxt1Shown(hard.rgba, best);
        EXPECT_EQ(b.wrongAlpha, 0) << "an opaque pixel shown transparent or the other way round";
        EXPECT_LE(b.colourError, q.colourError);
        if (!hard.name.starts_with("random")) quickTotal += q.colourError, bestTotal += b.colourError;
        std::uint8_t shown[64];
        decodeBc1Block(best, shown);
        // A single opaque colour is shown within two steps of every channel
        // (a blend of two 5-bit end points lands within 2 of any value).
        if (oneColour(hard.rgba) && hard.rgba[3] == 255) {
            EXPECT_LE(worstDifference(hard.rgba, shown, 3), 2);
        }
        if (hard.name == "exact 5-6-5 two colours") {
            EXPECT_EQ(b.colourError, 0);
        }
    }
    // Over the blocks with a structure the search is well ahead, not merely
    // level (random noise leaves any encoder little to gain).
    EXPECT_LT(bestTotal * 10, quickTotal * 9) << bestTotal << " against " << quickTotal;
}

TEST(BestBlocks, Dxt5ColourAndAlphaNeverFurtherThanTheQuickBlock) {
    long quickColour = 0, bestColour = 0;
    for (const HardBlock& hard : hardBlocks()) {
        SCOPED_TRACE(hard.name);
        std::uint8_t quick[16], best[16], quickShown[64], bestShown[64];
        encodeDxt5Block(hard.rgba.data(), quick);
        encodeDxt5BlockBest(hard.rgba.data(), best);
        decodeBc3Block(quick, quickShown);
        decodeBc3Block(best, bestShown);
        EXPECT_LE(squaredError(hard.rgba, bestShown, 3, 3), squaredError(hard.rgba, quickShown, 3, 3));
        EXPECT_LE(squaredError(hard.rgba, bestShown, 3, 3), extremesError(hard.rgba, 3));
        // Pixels nobody sees (alpha 0) take the seen colour before either
        // encoder: compare the colour of blocks without them.
        bool unseen = false;
        for (int i = 0; i < 16; ++i) unseen |= hard.rgba[static_cast<std::size_t>(4 * i + 3)] == 0;
        if (!unseen && !hard.name.starts_with("random")) {
            EXPECT_LE(squaredError(hard.rgba, bestShown, 0, 2), squaredError(hard.rgba, quickShown, 0, 2));
            quickColour += squaredError(hard.rgba, quickShown, 0, 2);
            bestColour += squaredError(hard.rgba, bestShown, 0, 2);
        }
        // The colour half has four colours: its first end point is above
        // the second, or both are equal with every index 0.
        const int first = best[8] | best[9] << 8, second = best[10] | best[11] << 8;
        const std::uint32_t indices = std::uint32_t(best[12] | best[13] << 8 | best[14] << 16) | std::uint32_t(best[15]) << 24;
        EXPECT_TRUE(first > second || indices == 0) << first << " " << second;
    }
    EXPECT_LT(bestColour * 10, quickColour * 9) << bestColour << " against " << quickColour;
}

TEST(BestBlocks, Bc4AndBc5NeverFurtherThanTheQuickBlockNorTheExtremes) {
    for (const HardBlock& hard : hardBlocks()) {
        SCOPED_TRACE(hard.name);
        std::uint8_t quick4[8], best4[8], quick5[16], best5[16], quickShown[64], bestShown[64];
        encodeBc4Block(hard.rgba.data(), quick4);
        encodeBc4BlockBest(hard.rgba.data(), best4);
        decodeBc4Block(quick4, quickShown);
        decodeBc4Block(best4, bestShown);
        EXPECT_LE(squaredError(hard.rgba, bestShown, 0, 0), squaredError(hard.rgba, quickShown, 0, 0));
        EXPECT_LE(squaredError(hard.rgba, bestShown, 0, 0), extremesError(hard.rgba, 0));
        encodeBc5Block(hard.rgba.data(), quick5);
        encodeBc5BlockBest(hard.rgba.data(), best5);
        decodeBc5Block(quick5, quickShown);
        decodeBc5Block(best5, bestShown);
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_LE(squaredError(hard.rgba, bestShown, channel, channel),
                      squaredError(hard.rgba, quickShown, channel, channel));
            EXPECT_LE(squaredError(hard.rgba, bestShown, channel, channel), extremesError(hard.rgba, channel));
        }
        if (oneColour(hard.rgba)) {
            EXPECT_EQ(worstDifference(hard.rgba, bestShown, 2), 0);
        }
    }
}

// Values that only the six-step mode holds well (0, 255 and a cluster
// between) and a narrow ramp that only the eight steps do.
TEST(BestBlocks, Bc4ChoosesTheModeThatFits) {
    std::uint8_t extremes[16] = {0, 0, 255, 255, 120, 121, 122, 123, 124, 125, 126, 127, 0, 255, 128, 129};
    std::uint8_t ramp[16];
    for (int i = 0; i < 16; ++i) ramp[i] = static_cast<std::uint8_t>(100 + i);
    for (const std::uint8_t* values : {extremes, ramp}) {
        std::uint8_t block[8];
        encodeBc4Values(values, block);
        improveBc4Block(values, block);
        Block want{};
        for (int i = 0; i < 16; ++i) want[static_cast<std::size_t>(4 * i)] = values[i];
        std::uint8_t shown[64];
        decodeBc4Block(block, shown);
        const bool sixSteps = block[0] <= block[1];
        EXPECT_EQ(sixSteps, values == extremes);
        EXPECT_LE(squaredError(want, shown, 0, 0), 16);
    }
}

TEST(BestBlocks, SameBytesEveryTime) {
    for (const HardBlock& hard : hardBlocks()) {
        SCOPED_TRACE(hard.name);
        std::uint8_t first[16], second[16];
        encodeBc1BlockBest(hard.rgba.data(), first);
        encodeBc1BlockBest(hard.rgba.data(), second);
        EXPECT_EQ(std::memcmp(first, second, 8), 0);
        encodeDxt5BlockBest(hard.rgba.data(), first);
        encodeDxt5BlockBest(hard.rgba.data(), second);
        EXPECT_EQ(std::memcmp(first, second, 16), 0);
        encodeBc5BlockBest(hard.rgba.data(), first);
        encodeBc5BlockBest(hard.rgba.data(), second);
        EXPECT_EQ(std::memcmp(first, second, 16), 0);
    }
}

// The quality picks the format row's column: Normal the quick encoder,
// Best the search (BC7's Best column is its own encoder for now); the
// whole file follows, on both cores, the same bytes every time.
TEST(BestBlocks, QualityPicksTheColumnAndTheFileFollows) {
    EXPECT_EQ(blockEncoder(DdsFormat::Dxt1, DdsQuality::Normal), &encodeBc1Block);
    EXPECT_EQ(blockEncoder(DdsFormat::Dxt1, DdsQuality::Best), &encodeBc1BlockBest);
    EXPECT_EQ(blockEncoder(DdsFormat::Dxt5, DdsQuality::Best), &encodeDxt5BlockBest);
    EXPECT_EQ(blockEncoder(DdsFormat::Bc4, DdsQuality::Best), &encodeBc4BlockBest);
    EXPECT_EQ(blockEncoder(DdsFormat::Bc5, DdsQuality::Best), &encodeBc5BlockBest);
    EXPECT_NE(blockEncoder(DdsFormat::Bc7, DdsQuality::Best), nullptr);
    EXPECT_EQ(blockEncoder(DdsFormat::Bc7, DdsQuality::Best), blockEncoder(DdsFormat::Bc7Srgb, DdsQuality::Best));
    EXPECT_EQ(blockEncoder(DdsFormat::Bgra32, DdsQuality::Best), nullptr);
    EXPECT_EQ(qualityOf(0), DdsQuality::Normal);
    EXPECT_EQ(qualityOf(1), DdsQuality::Best);
    EXPECT_EQ(qualityOf(2), DdsQuality::Normal);
    EXPECT_EQ(qualityOf(-1), DdsQuality::Normal);

    constexpr std::uint32_t kSide = 36;
    std::vector<std::uint8_t> bgra(kSide * kSide * 4);
    std::mt19937 random(7);
    for (std::size_t p = 0; p < bgra.size(); p += 4) {
        const auto x = static_cast<int>(p / 4 % kSide), y = static_cast<int>(p / 4 / kSide);
        bgra[p] = static_cast<std::uint8_t>(x * 7 + (random() & 15));
        bgra[p + 1] = static_cast<std::uint8_t>(y * 7);
        bgra[p + 2] = static_cast<std::uint8_t>((x * y) & 255);
        bgra[p + 3] = static_cast<std::uint8_t>(x < 4 ? 0 : 255);
    }
    const PixelLevel top{bgra.data(), kSide * 4, kSide, kSide};
    for (DdsFormat format : {DdsFormat::Dxt1, DdsFormat::Dxt5, DdsFormat::Bc4, DdsFormat::Bc5}) {
        SCOPED_TRACE(ddsFormatRow(format).name);
        const DdsFileBytes normal = encodeDdsFile(top, format);
        const DdsFileBytes best = encodeDdsFile(top, format, {}, DdsQuality::Best);
        const DdsFileBytes again = encodeDdsFile(top, format, {}, DdsQuality::Best);
        ASSERT_TRUE(normal.bytes && best.bytes && again.bytes);
        ASSERT_EQ(best.size, normal.size);
        EXPECT_EQ(std::memcmp(best.bytes.get(), normal.bytes.get(), best.dataOffset), 0) << "the same header";
        EXPECT_NE(std::memcmp(best.bytes.get(), normal.bytes.get(), best.size), 0) << "other blocks";
        EXPECT_EQ(std::memcmp(best.bytes.get(), again.bytes.get(), best.size), 0);
        // Each block of the top level is the Best encoder's block of it.
        const std::uint32_t unitBytes = ddsFormatRow(format).unitBytes;
        std::uint8_t rgba[64], expected[16];
        for (std::uint32_t row = 0; row < kSide / 4; ++row)
            for (std::uint32_t column = 0; column < kSide / 4; ++column) {
                gatherBlock(top, column, row, rgba);
                blockEncoder(format, DdsQuality::Best)(rgba, expected);
                ASSERT_EQ(std::memcmp(best.bytes.get() + best.dataOffset + (row * (kSide / 4) + column) * unitBytes,
                                      expected, unitBytes),
                          0)
                    << column << ", " << row;
            }
    }
}

// A DXT1 top level made beside DXT5 (the direct way of an automatic run)
// is, at Best, the very file DXT1 at Best writes.
TEST(BestBlocks, Dxt1FromDxt5AtBestIsDxt1AtBest) {
    constexpr std::uint32_t kSide = 24;
    std::vector<std::uint8_t> bgra(kSide * kSide * 4);
    for (std::size_t p = 0; p < bgra.size(); p += 4) {
        const auto x = static_cast<int>(p / 4 % kSide), y = static_cast<int>(p / 4 / kSide);
        bgra[p] = static_cast<std::uint8_t>(x * 10);
        bgra[p + 1] = static_cast<std::uint8_t>(255 - y * 9);
        bgra[p + 2] = static_cast<std::uint8_t>((x ^ y) * 9);
        bgra[p + 3] = static_cast<std::uint8_t>((x + y) % 7 == 0 ? 0 : 255);
    }
    const PixelLevel top{bgra.data(), kSide * 4, kSide, kSide};
    const DdsFileBytes dxt5 = encodeDdsFile(top, DdsFormat::Dxt5, {}, DdsQuality::Best);
    const DdsFileBytes dxt1 = encodeDdsFile(top, DdsFormat::Dxt1, {}, DdsQuality::Best);
    DdsFileBytes made = newDdsFile(DdsFormat::Dxt1, kSide, kSide);
    ASSERT_TRUE(dxt5.bytes && dxt1.bytes && made.bytes);
    topLevelDxt1FromDxt5(top, dxt5, made, DdsQuality::Best);
    const std::size_t topBytes = levelBytes(DdsFormat::Dxt1, kSide, kSide);
    EXPECT_EQ(std::memcmp(made.bytes.get() + made.dataOffset, dxt1.bytes.get() + dxt1.dataOffset, topBytes), 0);
}

namespace {

// The error of the counted pixels (all, or the opaque ones), each on its
// nearest colour of the palette the program's DXT1 or DXT5 decoder shows
// for two end points, four colours, or three where `threeColours` (the
// block written as a decoder reads three).
long nearestError(const Block& want, std::uint16_t first, std::uint16_t second, bool threeColours) {
    // Indices 0 to 3 in turn, so pixels 0 to 3 show the palette.
    std::uint8_t block[16] = {255, 255};
    const std::uint16_t low = std::min(first, second), high = std::max(first, second);
    const std::uint16_t c0 = threeColours ? low : high, c1 = threeColours ? high : low;
    const std::uint8_t colour[8] = {static_cast<std::uint8_t>(c0), static_cast<std::uint8_t>(c0 >> 8),
                                    static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(c1 >> 8),
                                    0xe4, 0xe4, 0xe4, 0xe4};
    std::uint8_t shown[64];
    if (threeColours) {
        decodeBc1Block(colour, shown);
    } else {
        std::memcpy(block + 8, colour, 8);
        decodeBc3Block(block, shown);
    }
    long error = 0;
    for (int i = 0; i < 16; ++i) {
        if (threeColours && want[static_cast<std::size_t>(4 * i + 3)] < kOpaqueFrom) continue;
        long nearest = 1L << 40;
        for (int entry = 0; entry < (threeColours ? 3 : 4); ++entry) {
            long d = 0;
            for (int c = 0; c < 3; ++c) {
                const long step = long{shown[4 * entry + c]} - want[static_cast<std::size_t>(4 * i + c)];
                d += step * step;
            }
            nearest = std::min(nearest, d);
        }
        error += nearest;
    }
    return error;
}

}  // namespace

// The search ends where no neighbouring pair of end points is closer as the
// program's decoder shows it (each pixel on its nearest colour): neither
// one field of one end point a step up or down, nor that field of both end
// points, the same way or apart. That holds where the search runs to the
// end: DXT5's colour half (four colours) and DXT1's blocks with a
// transparent pixel (three colours, the opaque pixels counted). A search
// whose arithmetic strayed from the decoder's would stop elsewhere.
TEST(BestBlocks, NoNeighbouringEndPointsAreCloser) {
    std::vector<HardBlock> blocks = hardBlocks();
    std::mt19937 random(1312);
    const auto below = [&random](int top) { return static_cast<int>(random() % static_cast<unsigned>(top)); };
    for (int n = 0; n < 300; ++n) {
        // Gradients with noise, where rounding decides: opaque, or with
        // from 1 to 15 opaque pixels.
        Block block{};
        const int opaque = n % 3 == 0 ? 16 : 1 + below(15);
        const int base[3] = {below(200), below(200), below(200)}, slope[3] = {below(9), below(9), below(9)};
        for (int i = 0; i < 16; ++i) {
            for (int c = 0; c < 3; ++c)
                block[static_cast<std::size_t>(4 * i + c)] =
                    static_cast<std::uint8_t>(std::min(255, base[c] + slope[c] * i + below(5)));
            block[static_cast<std::size_t>(4 * i + 3)] = static_cast<std::uint8_t>(i < opaque ? 255 : below(kOpaqueFrom));
        }
        blocks.push_back({"gradient " + std::to_string(n), block});
    }
    int searched = 0;
    for (const HardBlock& hard : blocks) {
        SCOPED_TRACE(hard.name);
        for (const bool threeColours : {false, true}) {
            std::uint8_t out[8];
            if (threeColours) {
                bool opaque = false;
                for (int i = 0; i < 16; ++i) opaque |= hard.rgba[static_cast<std::size_t>(4 * i + 3)] >= kOpaqueFrom;
                if (!hasTransparentPixel(hard.rgba.data()) || !opaque) continue;
                encodeTransparentBlockBest(hard.rgba.data(), out);
            } else {
                encodeOpaqueColorBlockBest(hard.rgba.data(), out);
            }
            ++searched;
            const auto first = static_cast<std::uint16_t>(out[0] | out[1] << 8);
            const auto second = static_cast<std::uint16_t>(out[2] | out[3] << 8);
            const long error = nearestError(hard.rgba, first, second, threeColours);
            constexpr int kShift[3] = {11, 5, 0}, kTop[3] = {31, 63, 31};
            for (int channel = 0; channel < 3; ++channel)
                for (int delta : {-1, 1})
                    for (const std::array<int, 2> moves : {std::array<int, 2>{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
                        const int a = (first >> kShift[channel] & kTop[channel]) + moves[0] * delta;
                        const int b = (second >> kShift[channel] & kTop[channel]) + moves[1] * delta;
                        if (a < 0 || a > kTop[channel] || b < 0 || b > kTop[channel]) continue;
                        const int mask = ~(kTop[channel] << kShift[channel]);
                        const auto nearFirst = static_cast<std::uint16_t>((first & mask) | a << kShift[channel]);
                        const auto nearSecond = static_cast<std::uint16_t>((second & mask) | b << kShift[channel]);
                        EXPECT_LE(error, nearestError(hard.rgba, nearFirst, nearSecond, threeColours))
                            << (threeColours ? "three" : "four") << " colours, channel " << channel << " step "
                            << delta << " of " << moves[0] << ", " << moves[1];
                    }
        }
    }
    EXPECT_GT(searched, 300);
}
