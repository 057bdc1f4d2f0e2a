// Four-colour blocks whose end points are rounded together: each channel's
// pair of fields is the closest pair for the block's indices, the block
// never moves away from its pixels, and it always reads back as four
// opaque colours. Blocks are judged through the tests' DDS reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dds_blocks.h"
#include "dds_reader.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc1_rounding.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#pragma GCC diagnostic pop

namespace {

using Block = std::array<std::uint8_t, 8>;
using Pixels = std::array<std::uint8_t, 64>;

std::vector<std::uint8_t> decoded(const Block& block) {
    const DdsImage dds = readDds(ddsFileOfBlocks(4, 4, BlockFormat::dxt1, {block.begin(), block.end()}));
    EXPECT_TRUE(dds.ok) << dds.error;
    return dds.rgba;
}

long squaredError(const Pixels& pixels, const Block& block) {
    const std::vector<std::uint8_t> shown = decoded(block);
    long error = 0;
    for (int i = 0; i < 64; ++i)
        if (i % 4 != 3) error += (shown[i] - pixels[i]) * (shown[i] - pixels[i]);
    return error;
}

int endPoint(const Block& block, int which) { return block[2 * which] | block[2 * which + 1] << 8; }
std::uint32_t indices(const Block& block) {
    return block[4] | block[5] << 8 | block[6] << 16 | std::uint32_t{block[7]} << 24;
}

constexpr int kBits[3] = {5, 6, 5};
constexpr int kShift[3] = {11, 5, 0};

int widened(int field, int bits) { return field << (8 - bits) | field >> (2 * bits - 8); }

// The error of one channel for a pair of fields under fixed indices, as the
// format defines the four colours: both end points and the blends at one
// and two thirds.
long channelError(const Pixels& pixels, std::uint32_t indices, int channel, int a, int b) {
    const int ea = widened(a, kBits[channel]), eb = widened(b, kBits[channel]);
    const int shown[4] = {ea, eb, (2 * ea + eb) / 3, (ea + 2 * eb) / 3};
    long error = 0;
    for (int i = 0; i < 16; ++i) {
        const int d = shown[indices >> (2 * i) & 3] - pixels[4 * i + channel];
        error += d * d;
    }
    return error;
}

// Every pair of fields of a channel tried: the least error it can have
// under the indices.
long closestChannelError(const Pixels& pixels, std::uint32_t indices, int channel) {
    long best = -1;
    const int top = (1 << kBits[channel]) - 1;
    for (int a = 0; a <= top; ++a)
        for (int b = 0; b <= top; ++b) {
            const long error = channelError(pixels, indices, channel, a, b);
            if (best < 0 || error < best) best = error;
        }
    return best;
}

enum class Kind { ramp, noise, twoColours, nearlyFlat };
// `closestShare`: the least share (in %) of changed channels that end at
// their closest pair when blocks start from end points anywhere (the
// fit's quadratic leaves out the decoder's rounding of the blends, so not
// all do; a fit that went wrong would leave hardly any). `errorLeft`: the
// most error (in per mille) left of stb_dxt's on the same blocks.
struct BlockCase {
    const char* name;
    Kind kind;
    int closestShare;
    int errorLeft;
};
constexpr BlockCase kBlockCases[] = {{"ramp", Kind::ramp, 75, 995},
                                     {"noise", Kind::noise, 65, 1000},
                                     {"two colours", Kind::twoColours, 55, 1000},
                                     {"nearly flat", Kind::nearlyFlat, 75, 970}};

Pixels pixelsOf(Kind kind, std::mt19937& random) {
    Pixels pixels{};
    std::uniform_int_distribution<int> byte(0, 255), small(-3, 3);
    const int from[3] = {byte(random), byte(random), byte(random)}, to[3] = {byte(random), byte(random), byte(random)};
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            int value = 0;
            switch (kind) {
                case Kind::ramp: value = from[c] + (to[c] - from[c]) * (i % 4 + i / 4) / 6 + small(random); break;
                case Kind::noise: value = byte(random); break;
                case Kind::twoColours: value = (i * 7 % 3 == 0 ? from : to)[c]; break;
                case Kind::nearlyFlat: value = from[c] + small(random); break;
            }
            pixels[4 * i + c] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        }
        pixels[4 * i + 3] = 255;
    }
    return pixels;
}

// A four-colour block with end points anywhere (first above second) and
// each pixel on its nearest colour of them.
Block startingBlock(const Pixels& pixels, std::mt19937& random) {
    std::uniform_int_distribution<int> packed(1, 0xffff);
    int first = packed(random), second = packed(random) % first;
    Block block{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(second),
                static_cast<std::uint8_t>(second >> 8), 0, 0, 0, 0};
    std::uint32_t bits = 0;
    for (int i = 15; i >= 0; --i) {
        int best = 0;
        long bestError = -1;
        for (std::uint32_t index = 0; index < 4; ++index) {
            long error = 0;
            for (int c = 0; c < 3; ++c) {
                const int a = widened(first >> kShift[c] & ((1 << kBits[c]) - 1), kBits[c]);
                const int b = widened(second >> kShift[c] & ((1 << kBits[c]) - 1), kBits[c]);
                const int shown[4] = {a, b, (2 * a + b) / 3, (a + 2 * b) / 3};
                error += (shown[index] - pixels[4 * i + c]) * (shown[index] - pixels[4 * i + c]);
            }
            if (bestError < 0 || error < bestError) best = static_cast<int>(index), bestError = error;
        }
        bits = bits << 2 | static_cast<std::uint32_t>(best);
    }
    for (int k = 0; k < 4; ++k) block[4 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    return block;
}

}  // namespace

// Whatever end points a block starts with, rounding moves most channels to
// their closest pair of fields for the block's indices, never moves the
// block further from its pixels, and leaves it reading as four opaque
// colours with its first end point above the second.
TEST(Bc1Rounding, ChannelsReachTheirClosestFieldsAndNeverMoveAway) {
    std::mt19937 random(11);
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.name);
        int channels = 0, closest = 0;
        for (int round = 0; round < 300; ++round) {
            const Pixels pixels = pixelsOf(c.kind, random);
            const Block before = startingBlock(pixels, random);
            Block after = before;
            roundEndPointsTogether(pixels.data(), after.data());
            ASSERT_LE(squaredError(pixels, after), squaredError(pixels, before)) << "round " << round;
            for (std::size_t i = 3; i < 64; i += 4) ASSERT_EQ(decoded(after)[i], 255) << "round " << round;
            if (endPoint(after, 0) == endPoint(after, 1)) continue;  // one colour: nothing left to choose
            ASSERT_GT(endPoint(after, 0), endPoint(after, 1)) << "round " << round;
            if (after == before) continue;
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t bits = indices(after);
                const int a = endPoint(after, 0) >> kShift[channel] & ((1 << kBits[channel]) - 1);
                const int b = endPoint(after, 1) >> kShift[channel] & ((1 << kBits[channel]) - 1);
                ++channels;
                closest += channelError(pixels, bits, channel, a, b) == closestChannelError(pixels, bits, channel);
            }
        }
        EXPECT_GE(closest * 100, channels * c.closestShare) << closest << " of " << channels << " channels at their closest pair";
    }
}

// A block that reads as three colours (first end point not above the
// second) is left as it is: its fourth index means transparent.
TEST(Bc1Rounding, ThreeColourBlocksAreLeftAlone) {
    std::mt19937 random(5);
    const Pixels pixels = pixelsOf(Kind::ramp, random);
    for (const Block block : {Block{0x10, 0x20, 0x10, 0x20, 0x1b, 0xe4, 0x55, 0xaa},
                              Block{0x00, 0x10, 0xff, 0xff, 0xe4, 0x1b, 0x00, 0xff}}) {
        Block after = block;
        roundEndPointsTogether(pixels.data(), after.data());
        EXPECT_EQ(after, block);
    }
}

// The encoder's opaque blocks against stb_dxt's own, which rounds each
// channel of each end point to its nearest field: never further from the
// pixels block for block, and smooth blocks (where rounding decides)
// closer overall; an encoded block rounded again stays as it is.
TEST(Bc1Rounding, OpaqueBlocksComeCloserThanRoundingApart) {
    std::mt19937 random(3);
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.name);
        long apart = 0, together = 0;
        for (int round = 0; round < 400; ++round) {
            const Pixels pixels = pixelsOf(c.kind, random);
            Block encoded{}, stb{};
            encodeOpaqueColorBlock(pixels.data(), encoded.data());
            Pixels copy = pixels;
            stb_compress_dxt_block(stb.data(), copy.data(), 0, STB_DXT_HIGHQUAL);
            const long encodedError = squaredError(pixels, encoded), stbError = squaredError(pixels, stb);
            ASSERT_LE(encodedError, stbError) << "round " << round;
            apart += stbError, together += encodedError;
            Block again = encoded;
            roundEndPointsTogether(pixels.data(), again.data());
            EXPECT_EQ(again, encoded) << "round " << round;
        }
        EXPECT_LE(together * 1000, apart * c.errorLeft) << apart << " -> " << together;
    }
}
