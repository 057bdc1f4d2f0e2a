// The --DDS-COMPRESSION option through the real binary: each keyword writes
// its kind of file with the full chain, read back within the format's
// tolerance, and a keyword the program does not know falls back to the
// automatic choice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "console_run_support.h"

namespace {

// A soft alpha ramp over a colour field: Auto picks DXT5 for it.
RgbaPixel rampPixel(int x, int y) {
    return {std::uint8_t(x * 4), std::uint8_t(200 - y * 3), std::uint8_t(x < 30 ? 60 : 230),
            std::uint8_t(std::min(255, 40 + x * 3 + y))};
}

std::string kindOf(const DdsImage& dds) {
    if (dds.header.fourCC == "DX10") return dds.header.dxgiFormat == kDxgiBc7Unorm ? "BC7" : "DX10";
    return dds.header.fourCC.empty() ? "A8R8G8B8" : dds.header.fourCC;
}

struct TopError {
    int colour = 0;  // largest, over pixels whose alpha is 128 or more
    int alpha = 0;   // largest alpha difference, or 255 for an opaque/transparent flip under DXT1
};

TopError topError(const DdsImage& dds, int width, int height, bool alphaAsBit) {
    TopError error;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RgbaPixel expected = rampPixel(x, y);
            const std::uint8_t* actual = &dds.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            const int alpha = alphaAsBit ? ((expected[3] >= 128) != (actual[3] >= 128)) * 255
                                         : std::abs(expected[3] - actual[3]);
            error.alpha = std::max(error.alpha, alpha);
            if (expected[3] < 128) continue;
            for (int c = 0; c < 3; ++c) error.colour = std::max(error.colour, std::abs(expected[std::size_t(c)] - actual[c]));
        }
    return error;
}

}  // namespace

TEST(CompressionRun, EachKeywordWritesItsKindWithinItsTolerance) {
    struct Case {
        const char* option;
        const char* kind;
        bool alphaAsBit;
        int maxColour, maxAlpha;
        std::uint32_t pitchOrLinearSize;  // 61 x 35: 16 x 9 blocks, or rows of 61 pixels
    } cases[] = {
        {"--dds-compression=auto", "DXT5", false, 20, 12, 16 * 9 * 16},
        {"--DDS-COMPRESSION=DXT1", "DXT1", true, 28, 0, 16 * 9 * 8},
        {"--dds-compression=Dxt5", "DXT5", false, 20, 12, 16 * 9 * 16},
        {"--dds-compression=bc7", "BC7", false, 10, 8, 16 * 9 * 16},
        {"--dds-compression=none", "A8R8G8B8", false, 0, 0, 61 * 4},
        // Unknown keywords give the first entry, Auto.
        {"--dds-compression=best", "DXT5", false, 20, 12, 16 * 9 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        WorkFolder work;
        writeRgbaPng(work.path + "ramp.png", 61, 35, rampPixel);
        const RunResult run = work.run({"-i", work.path + "ramp.png", "-o", work.path, c.option});
        EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
        const DdsImage dds = readDdsFile(work.path + "ramp.dds");
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(kindOf(dds), c.kind);
        EXPECT_EQ(dds.header.width, 61u);
        EXPECT_EQ(dds.header.height, 35u);
        EXPECT_EQ(dds.header.mipMapCount, 6u);
        EXPECT_EQ(dds.dataSize, dds.expectedDataSize);
        ASSERT_EQ(dds.levels.size(), 6u);
        const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{61, 35}, {30, 17}, {15, 8}, {7, 4}, {3, 2}, {1, 1}};
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(std::make_pair(dds.levels[i].width, dds.levels[i].height), sizes[i]) << "level " << i;
        EXPECT_EQ(dds.header.pitchOrLinearSize, c.pitchOrLinearSize);
        const TopError error = topError(dds, 61, 35, c.alphaAsBit);
        EXPECT_LE(error.colour, c.maxColour);
        EXPECT_LE(error.alpha, c.maxAlpha);
    }
}

namespace {

// Squared error of level 0 against the ramp (flipped top to bottom when
// `flipped`): colour over pixels whose alpha is 128 or more, and alpha as
// DXT1 shows it (a bit) or as a channel.
long topSquaredError(const DdsImage& dds, int width, int height, bool alphaAsBit, bool flipped) {
    long error = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RgbaPixel expected = rampPixel(x, flipped ? height - 1 - y : y);
            const std::uint8_t* actual = &dds.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            const long alpha = alphaAsBit ? ((expected[3] >= 128) != (actual[3] >= 128)) * 255L : expected[3] - actual[3];
            error += alpha * alpha;
            if (expected[3] < 128) continue;
            for (int c = 0; c < 3; ++c) {
                const long d = expected[std::size_t(c)] - actual[c];
                error += d * d;
            }
        }
    return error;
}

}  // namespace

// --DDS-QUALITY=BEST writes the same kind of file with the same chain as
// the default, each level read back closer to the picture, on the direct
// way and the general one (a flip); the default is Normal.
TEST(CompressionRun, BestQualityWritesTheSameKindCloser) {
    struct Case {
        const char* compression;
        const char* kind;
        bool alphaAsBit;
        bool flip;
        int maxColour;
    } cases[] = {
        {"--dds-compression=dxt1", "DXT1", true, false, 28},
        {"--dds-compression=dxt1", "DXT1", true, true, 28},
        {"--dds-compression=dxt5", "DXT5", false, false, 20},
        {"--dds-compression=auto", "DXT5", false, true, 20},
        {"--dds-compression=bc5", "ATI2", false, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compression) + (c.flip ? " flipped" : ""));
        DdsImage files[2];
        const char* qualities[2] = {"--dds-quality=normal", "--DDS-QUALITY=Best"};
        for (int q = 0; q < 2; ++q) {
            WorkFolder work;
            writeRgbaPng(work.path + "ramp.png", 61, 35, rampPixel);
            Lines args{"-i", work.path + "ramp.png", "-o", work.path, c.compression, qualities[q]};
            if (c.flip) args.push_back("--flip-vertical");
            EXPECT_EQ(work.run(args).output, consoleText(kBanner + kStatusLines));
            files[q] = readDdsFile(work.path + "ramp.dds");
            ASSERT_TRUE(files[q].ok) << files[q].error;
        }
        const DdsImage& normal = files[0];
        const DdsImage& best = files[1];
        EXPECT_EQ(kindOf(best), c.kind);
        EXPECT_EQ(kindOf(normal), c.kind);
        EXPECT_EQ(best.header.mipMapCount, 6u);
        EXPECT_EQ(best.dataSize, best.expectedDataSize);
        ASSERT_EQ(best.levels.size(), normal.levels.size());
        if (std::string(c.kind) == "ATI2") {
            // Red and green only: compare those against Normal's.
            long normalError = 0, bestError = 0;
            for (int y = 0; y < 35; ++y)
                for (int x = 0; x < 61; ++x) {
                    const RgbaPixel want = rampPixel(x, y);
                    const std::size_t at = (std::size_t(y) * 61 + std::size_t(x)) * 4;
                    for (int ch = 0; ch < 2; ++ch) {
                        const long dn = want[std::size_t(ch)] - normal.rgba[at + std::size_t(ch)];
                        const long db = want[std::size_t(ch)] - best.rgba[at + std::size_t(ch)];
                        normalError += dn * dn, bestError += db * db;
                        EXPECT_LE(std::abs(db), c.maxColour);
                    }
                }
            EXPECT_LE(bestError, normalError);
            continue;
        }
        EXPECT_LT(topSquaredError(best, 61, 35, c.alphaAsBit, c.flip),
                  topSquaredError(normal, 61, 35, c.alphaAsBit, c.flip));
        if (!c.flip) {
            const TopError error = topError(best, 61, 35, c.alphaAsBit);
            EXPECT_LE(error.colour, c.maxColour);
            EXPECT_LE(error.alpha, c.alphaAsBit ? 0 : 12);
        }
    }
}
