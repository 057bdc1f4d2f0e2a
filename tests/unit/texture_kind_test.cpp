// The texture kinds in the engine: the grey value is the greyscale stage's,
// BC4 blocks come back within their steps and no worse than stb_dxt's,
// the chain of a normal map stays unit length, the sRGB chain averages in
// linear light, kept coverage matches the top level's share, and each
// kind's plan picks its format.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc4_encode.h"
#include "engine/blocks/block_decode.h"
#include "engine/dds/texture_kind.h"
#include "engine/mips/alpha_coverage.h"
#include "engine/mips/mip_chain.h"
#include "engine/mips/texture_pixels.h"
#include "settings/settings.h"

namespace {

struct Picture {
    std::uint32_t width, height;
    std::vector<std::uint8_t> bgra;
    PixelLevel view() const { return {bgra.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height}; }
};

int blockError(const std::uint8_t values[16], const std::uint8_t block[8]) {
    std::uint8_t rgba[64];
    decodeBc4Block(block, rgba);
    int error = 0;
    for (int i = 0; i < 16; ++i) error += (rgba[4 * i] - values[i]) * (rgba[4 * i] - values[i]);
    return error;
}

int stbBlockError(const std::uint8_t values[16]) {
    // DXT5's alpha half is stb_dxt's BC4 block of the alpha channel.
    std::uint8_t rgba[64] = {};
    for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = values[i];
    std::uint8_t block[8];
    encodeAlphaBlock(rgba, block);
    return blockError(values, block);
}

}  // namespace

TEST(TextureKind, GreyIsTheGreyscaleStagesValue) {
    std::mt19937 random(7);
    FIBITMAP* bitmap = FreeImage_Allocate(256, 4, 24);
    ASSERT_NE(bitmap, nullptr);
    std::vector<std::array<std::uint8_t, 3>> colours;
    for (int i = 0; i < 1024; ++i) {
        const auto r = static_cast<std::uint8_t>(random()), g = static_cast<std::uint8_t>(random());
        // Every fourth colour is grey: its own value.
        colours.push_back(i % 4 ? std::array<std::uint8_t, 3>{r, g, static_cast<std::uint8_t>(random())}
                                : std::array<std::uint8_t, 3>{r, r, r});
    }
    for (int i = 0; i < 1024; ++i) {
        BYTE* pixel = FreeImage_GetScanLine(bitmap, i / 256) + (i % 256) * 3;
        pixel[FI_RGBA_RED] = colours[std::size_t(i)][0];
        pixel[FI_RGBA_GREEN] = colours[std::size_t(i)][1];
        pixel[FI_RGBA_BLUE] = colours[std::size_t(i)][2];
    }
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(bitmap);
    ASSERT_NE(grey, nullptr);
    for (int i = 0; i < 1024; ++i) {
        const auto& c = colours[std::size_t(i)];
        ASSERT_EQ(greyOf(c[0], c[1], c[2]), FreeImage_GetScanLine(grey, i / 256)[i % 256]) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
        if (c[0] == c[1] && c[1] == c[2]) {
            ASSERT_EQ(greyOf(c[0], c[1], c[2]), c[0]);
        }
    }
    FreeImage_Unload(grey);
    FreeImage_Unload(bitmap);
}

TEST(TextureKind, Bc4BlocksComeBackWithinTheirStepsAndNoWorseThanStb) {
    std::mt19937 random(11);
    long own = 0, stb = 0;
    struct Shape {
        const char* name;
        int (*value)(int pixel, std::mt19937& random);
        int worstMean;  // largest mean squared error a block of the shape may keep
    } shapes[] = {
        {"flat", [](int, std::mt19937&) { return 77; }, 0},
        {"two values", [](int i, std::mt19937&) { return i % 3 ? 20 : 230; }, 0},
        {"ramp", [](int i, std::mt19937&) { return 40 + i * 9; }, 25},
        {"noise", [](int, std::mt19937& r) { return int(r() % 256); }, 400},
        {"narrow noise", [](int, std::mt19937& r) { return 120 + int(r() % 6); }, 0},
        {"ramp with black and white", [](int i, std::mt19937&) { return i == 0 ? 0 : i == 15 ? 255 : 90 + i * 5; }, 16},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (int round = 0; round < 200; ++round) {
            std::uint8_t values[16];
            for (int i = 0; i < 16; ++i) values[i] = static_cast<std::uint8_t>(shape.value(i, random));
            std::uint8_t block[kBc4BlockBytes];
            encodeBc4Values(values, block);
            const int error = blockError(values, block);
            ASSERT_LE(error, shape.worstMean * 16);
            own += error;
            stb += stbBlockError(values);
        }
    }
    EXPECT_LT(own, stb);
}

TEST(TextureKind, Bc5KeepsRedAndGreenAndRebuildsZ) {
    std::uint8_t rgba[64];
    for (int i = 0; i < 16; ++i) {
        // Unit vectors leaning along x by up to 0.6.
        const float x = (i - 8) * 0.075f, z = std::sqrt(1 - x * x);
        rgba[4 * i] = static_cast<std::uint8_t>(std::lround((x + 1) * 127.5f));
        rgba[4 * i + 1] = 128;
        rgba[4 * i + 2] = static_cast<std::uint8_t>(std::lround((z + 1) * 127.5f));
        rgba[4 * i + 3] = 9;
    }
    std::uint8_t block[kBc5BlockBytes], back[64];
    encodeBc5Block(rgba, block);
    decodeBc5Block(block, back);
    for (int i = 0; i < 16; ++i) {
        // Sixteen values 9 apart on eight steps: within half a step.
        EXPECT_NEAR(back[4 * i], rgba[4 * i], 6) << i;
        EXPECT_NEAR(back[4 * i + 1], 128, 1) << i;
        EXPECT_NEAR(back[4 * i + 2], rgba[4 * i + 2], 4) << i;
        EXPECT_EQ(back[4 * i + 3], 255);
    }
}

TEST(TextureKind, NormalChainsAreUnitLengthOnEveryLevel) {
    // Vectors that point apart: their plain mean is far shorter than 1.
    Picture p{37, 22, {}};
    p.bgra.resize(std::size_t(p.width) * p.height * 4);
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            std::uint8_t* px = &p.bgra[(std::size_t(y) * p.width + x) * 4];
            const float a = float(x * 0.9 + y * 1.7);
            px[2] = static_cast<std::uint8_t>(std::lround((std::cos(a) * 0.8f + 1) * 127.5f));
            px[1] = static_cast<std::uint8_t>(std::lround((std::sin(a) * 0.8f + 1) * 127.5f));
            px[0] = static_cast<std::uint8_t>(std::lround((0.6f + 1) * 127.5f));
            px[3] = 255;
        }
    for (std::uint32_t y = 0; y < p.height; ++y) makeUnitVectorRow(&p.bgra[std::size_t(y) * p.width * 4], p.width);
    MipChain chain;
    ASSERT_TRUE(buildMipChain(p.view(), chain, {Averaging::UnitVectors, 0}));
    ASSERT_EQ(chain.levels.size(), 6u);
    for (const PixelLevel& level : chain.levels)
        for (std::uint32_t y = 0; y < level.height; ++y)
            for (std::uint32_t x = 0; x < level.width; ++x) {
                const std::uint8_t* px = pixelRow(level, y) + x * 4;
                const float length = std::hypot(componentOf(px[0]), componentOf(px[1]), componentOf(px[2]));
                ASSERT_NEAR(length, 1.0f, 0.01f) << level.width << " x " << level.height << " at " << x << ", " << y;
            }
    // The same chain averaged as colours shrinks the vectors.
    MipChain colours;
    ASSERT_TRUE(buildMipChain(p.view(), colours));
    const std::uint8_t* px = pixelRow(colours.levels[2], 0);
    EXPECT_LT(std::hypot(componentOf(px[0]), componentOf(px[1]), componentOf(px[2])), 0.9f);
}

TEST(TextureKind, SrgbChainsAverageInLinearLight) {
    struct Case {
        std::uint8_t first, second;
        Averaging averaging;
        int expected;
    } cases[] = {
        {0, 255, Averaging::StoredValues, 128},
        {0, 255, Averaging::LinearLight, 188},
        {100, 100, Averaging::LinearLight, 100},
        {255, 255, Averaging::LinearLight, 255},
        {0, 0, Averaging::LinearLight, 0},
        {50, 200, Averaging::LinearLight, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
        Picture p{2, 2, {c.first, c.first, c.first, 255, c.second, c.second, c.second, 255,
                         c.first, c.first, c.first, 255, c.second, c.second, c.second, 255}};
        MipChain chain;
        ASSERT_TRUE(buildMipChain(p.view(), chain, {c.averaging, 0}));
        const std::uint8_t* px = pixelRow(chain.levels[1], 0);
        for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(px[channel], c.expected);
        EXPECT_EQ(px[3], 255);
    }
}

TEST(TextureKind, KeptCoverageMatchesTheTopLevelsShare) {
    // Scattered dots, a quarter of the pixels opaque and as many soft:
    // averaged, they fade below the cut-off within two levels.
    Picture p{128, 128, {}};
    p.bgra.resize(128 * 128 * 4);
    for (std::uint64_t i = 0; i < 128 * 128; ++i) {
        const std::uint64_t hash = ((i % 128) * 73856093u ^ (i / 128) * 19349663u) % 1000;
        p.bgra[i * 4 + 3] = hash < 250 ? 255 : hash < 500 ? static_cast<std::uint8_t>(hash * 37 % 128) : 0;
    }
    const double top = alphaCoverage(p.view(), 128);
    EXPECT_NEAR(top, 0.25, 0.02);
    for (std::uint8_t cutoff : {std::uint8_t(0), std::uint8_t(128)}) {
        MipChain chain;
        ASSERT_TRUE(buildMipChain(p.view(), chain, {Averaging::StoredValues, cutoff}));
        for (std::size_t level = 1; level <= 5; ++level) {
            const double share = alphaCoverage(chain.levels[level], 128);
            if (cutoff) {
                EXPECT_NEAR(share, top, 0.15 * top) << "level " << level;
            } else if (level >= 2) {
                EXPECT_LT(share, top * 0.5) << "level " << level;
            }
        }
    }
}

TEST(TextureKind, EachKindsPlanPicksItsFormatAndChain) {
    struct Case {
        int type, compression;
        bool srgb, softAlpha;
        int coverage;
        DdsFormat format;
        Averaging averaging;
        bool channels;
        std::uint8_t cutoff;
    } cases[] = {
        {0, 0, false, false, 0, DdsFormat::Dxt1, Averaging::StoredValues, false, 0},
        {0, 0, false, true, 0, DdsFormat::Dxt5, Averaging::StoredValues, false, 0},
        {0, 0, true, true, 128, DdsFormat::Dxt5, Averaging::LinearLight, false, 128},
        {0, 3, true, false, 0, DdsFormat::Bc7Srgb, Averaging::LinearLight, false, 0},
        {0, 3, false, false, 0, DdsFormat::Bc7, Averaging::StoredValues, false, 0},
        {0, 5, false, false, 0, DdsFormat::Bc4, Averaging::StoredValues, false, 0},
        {0, 6, false, false, 0, DdsFormat::Bc5, Averaging::StoredValues, false, 0},
        {1, 0, true, true, 128, DdsFormat::Bc5, Averaging::UnitVectors, true, 0},
        {1, 1, false, false, 0, DdsFormat::Dxt1, Averaging::UnitVectors, true, 0},
        {1, 3, true, false, 0, DdsFormat::Bc7, Averaging::UnitVectors, true, 0},
        {2, 0, false, true, 0, DdsFormat::Bc4, Averaging::StoredValues, true, 0},
        {2, 4, true, false, 0, DdsFormat::Bgra32, Averaging::StoredValues, true, 0},
        // Numbers without a keyword: a colour map, automatic compression.
        {7, 9, false, false, 0, DdsFormat::Dxt1, Averaging::StoredValues, false, 0},
        {0, 0, false, false, 300, DdsFormat::Dxt1, Averaging::StoredValues, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.compression));
        ConversionSettings settings;
        settings.TextureType = c.type;
        settings.DDSCompression = c.compression;
        settings.SRGBTexture = c.srgb;
        settings.KeepCoverage = c.coverage;
        const TexturePlan plan = texturePlan(settings, c.softAlpha);
        EXPECT_EQ(plan.format, c.format);
        EXPECT_EQ(plan.chain.averaging, c.averaging);
        EXPECT_EQ(plan.channels != nullptr, c.channels);
        EXPECT_EQ(plan.chain.coverageCutoff, c.cutoff);
    }
}
