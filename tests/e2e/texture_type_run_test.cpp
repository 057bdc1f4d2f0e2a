// The texture kinds through the real binary: each Texture Type with each
// DDS Compression keyword writes its kind of file with the full chain,
// decoded within the format's tolerance by the program's reader and by
// Pillow; normal maps stay unit length down the chain, --srgb averages in
// linear light, --keep-coverage keeps a cut-out's coverage, and bad values
// end the run as other numeric options do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "console_run_support.h"
#include "pillow_decode.h"

namespace {

constexpr int kWidth = 45, kHeight = 30;  // 12 x 8 blocks; levels 45 x 30 down to 1 x 1

// A normal map: a dome of slopes in x and a ripple in y, symmetric top to
// bottom (so a vertical flip, which sends a run the general way, leaves it
// as it is), with alpha that must be ignored.
RgbaPixel normalPixel(int x, int y) {
    const double yy = std::abs(y - (kHeight - 1) / 2.0);
    double v[3] = {(x - kWidth / 2.0) / kWidth * 1.2, std::sin(yy * 0.4) * 0.5, 1.0};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    RgbaPixel p{};
    for (int c = 0; c < 3; ++c) p[std::size_t(c)] = std::uint8_t(std::lround((v[c] / length + 1) * 127.5));
    p[3] = std::uint8_t(x * 5);
    return p;
}

// Colour from which a single-channel map takes its grey value.
RgbaPixel colourPixel(int x, int y) {
    const double yy = std::abs(y - (kHeight - 1) / 2.0);
    return {std::uint8_t(x * 5), std::uint8_t(40 + yy * 6), std::uint8_t(200 - x * 3), std::uint8_t(100 + x)};
}

std::uint8_t greyOf(const RgbaPixel& p) { return std::uint8_t(0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2] + 0.5f); }

std::string kindOf(const DdsImage& dds) {
    if (dds.header.fourCC == "DX10") return "DX10 " + std::to_string(dds.header.dxgiFormat);
    return dds.header.fourCC.empty() ? "A8R8G8B8" : dds.header.fourCC;
}

double lengthOf(const std::uint8_t* rgb) {
    double sum = 0;
    for (int c = 0; c < 3; ++c) sum += (rgb[c] / 127.5 - 1) * (rgb[c] / 127.5 - 1);
    return std::sqrt(sum);
}

struct Case {
    const char* type;
    const char* compression;
    bool generalPath;    // a vertical flip sends the run the general way
    const char* kind;    // FourCC, "DX10 <format>" or "A8R8G8B8"
    int channels;        // channels compared: 1 (red), 2 (red, green) or 3
    int tolerance;       // largest difference on level 0
};

const Case kCases[] = {
    {"normal", "auto", false, "ATI2", 2, 6},
    {"normal", "auto", true, "ATI2", 2, 6},
    {"normal", "bc5", false, "ATI2", 2, 6},
    {"normal", "dxt1", false, "DXT1", 3, 24},
    {"normal", "dxt5", true, "DXT5", 3, 24},
    {"normal", "bc7", false, "DX10 98", 3, 10},
    {"normal", "none", false, "A8R8G8B8", 3, 1},
    {"normal", "bc4", false, "ATI1", 1, 6},
    {"single", "auto", false, "ATI1", 1, 4},
    {"single", "auto", true, "ATI1", 1, 4},
    {"single", "bc4", false, "ATI1", 1, 4},
    {"single", "dxt1", false, "DXT1", 3, 16},
    {"single", "bc7", true, "DX10 98", 3, 8},
    {"single", "none", false, "A8R8G8B8", 3, 0},
    {"color", "bc4", false, "ATI1", 1, 4},
    {"color", "bc5", false, "ATI2", 2, 4},
};

// What level 0 should hold in the compared channels.
RgbaPixel expectedPixel(const Case& c, int x, int y) {
    if (std::string(c.type) == "single") {
        const std::uint8_t grey = greyOf(colourPixel(x, y));
        return {grey, grey, grey, 255};
    }
    return std::string(c.type) == "normal" ? normalPixel(x, y) : colourPixel(x, y);
}

}  // namespace

TEST(TextureTypeRun, EachTypeAndKeywordWritesItsKindWithinItsTolerance) {
    const std::string python = pythonWithPillow();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.compression + (c.generalPath ? " (general way)" : ""));
        WorkFolder work;
        const bool normal = std::string(c.type) == "normal";
        writeRgbaPng(work.path + "map.png", kWidth, kHeight, normal ? normalPixel : colourPixel);
        Lines args{"-i", work.path + "map.png", "-o", work.path, std::string("--texture-type=") + c.type,
                   std::string("--dds-compression=") + c.compression};
        if (c.generalPath) args.push_back("--flip-vertical");
        const RunResult run = work.run(args);
        EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
        const DdsImage dds = readDdsFile(work.path + "map.dds");
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(kindOf(dds), c.kind);
        EXPECT_EQ(dds.header.mipMapCount, 6u);
        EXPECT_EQ(dds.dataSize, dds.expectedDataSize);
        ASSERT_EQ(dds.levels.size(), 6u);
        EXPECT_EQ(std::make_pair(dds.levels[5].width, dds.levels[5].height), std::make_pair(1u, 1u));
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const RgbaPixel want = expectedPixel(c, x, y);
                const std::uint8_t* got = &dds.rgba[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
                for (int ch = 0; ch < c.channels; ++ch) worst = std::max(worst, std::abs(want[std::size_t(ch)] - got[ch]));
                // Alpha is no part of a normal or single-channel map.
                if (std::string(c.type) != "color") {
                    EXPECT_EQ(got[3], 255);
                }
            }
        EXPECT_LE(worst, c.tolerance);
        // Normal maps written as pixels keep unit length on every level.
        if (normal && c.channels == 3 && std::string(c.kind) == "A8R8G8B8") {
            for (const DdsLevel& level : dds.levels)
                for (std::size_t p = 0; p < std::size_t(level.width) * level.height; ++p) {
                    ASSERT_NEAR(lengthOf(&level.rgba[p * 4]), 1.0, 0.01) << level.width << " x " << level.height;
                }
        }
        if (python.empty()) continue;
        const std::string pillow = pillowRgba(python, work.path + "map.dds", work.path + "pixels.raw");
        ASSERT_EQ(pillow.size(), dds.rgba.size()) << "Pillow did not decode the file";
        // Pillow leaves blue 0 in a BC5 file; a reader rebuilds it from red and green.
        const int compared = std::string(c.kind) == "ATI2" ? 2 : 4;
        for (std::size_t p = 0; p < dds.rgba.size(); ++p)
            if (int(p % 4) < compared) {
                ASSERT_EQ(static_cast<std::uint8_t>(pillow[p]), dds.rgba[p]) << "byte " << p;
            }
    }
}

TEST(TextureTypeRun, SrgbAveragesInLinearLightAndMarksBc7) {
    struct Case {
        std::vector<std::string> options;
        std::string kind;
        int low, high;  // level 1 of one-pixel black and white stripes
    } cases[] = {
        {{"--dds-compression=none"}, "A8R8G8B8", 127, 128},
        {{"--dds-compression=none", "--srgb"}, "A8R8G8B8", 186, 190},
        {{"--dds-compression=bc7", "--srgb"}, "DX10 99", 184, 192},
        {{"--dds-compression=bc7"}, "DX10 98", 125, 130},
        {{"--srgb"}, "DXT1", 184, 192},
        // Only colour maps are sRGB: a single-channel map keeps its values.
        {{"--srgb", "--texture-type=single", "--dds-compression=bc7"}, "DX10 98", 125, 130},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& option : c.options) name += option + " ";
        SCOPED_TRACE(name);
        WorkFolder work;
        writeRgbaPng(work.path + "stripes.png", 64, 64, [](int x, int) {
            const std::uint8_t v = x % 2 ? 255 : 0;
            return RgbaPixel{v, v, v, 255};
        });
        Lines args{"-i", work.path + "stripes.png", "-o", work.path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(work.run(args).output, consoleText(kBanner + kStatusLines));
        const DdsImage dds = readDdsFile(work.path + "stripes.dds");
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(kindOf(dds), c.kind);
        ASSERT_GE(dds.levels.size(), 2u);
        for (std::size_t p = 0; p < dds.levels[1].rgba.size(); ++p) {
            if (p % 4 == 3) continue;
            ASSERT_GE(dds.levels[1].rgba[p], c.low) << "byte " << p;
            ASSERT_LE(dds.levels[1].rgba[p], c.high) << "byte " << p;
        }
    }
}

namespace {

// A sieve: scattered dots, a quarter of the pixels opaque and as many
// soft, on a transparent ground. Averaged, the dots fade below half alpha
// within two levels.
RgbaPixel sievePixel(int x, int y) {
    const std::uint64_t hash = (std::uint64_t(x) * 73856093u ^ std::uint64_t(y) * 19349663u) % 1000;
    return {90, 160, 40, std::uint8_t(hash < 250 ? 255 : hash < 500 ? hash * 37 % 128 : 0)};
}

double coverageOf(const DdsLevel& level, int cutoff) {
    std::size_t passing = 0;
    for (std::size_t p = 0; p < std::size_t(level.width) * level.height; ++p) passing += level.rgba[p * 4 + 3] >= cutoff;
    return double(passing) / (double(level.width) * level.height);
}

}  // namespace

TEST(TextureTypeRun, KeepCoverageKeepsTheTopLevelsShareOnEveryLevel) {
    struct Case {
        std::vector<std::string> options;
        bool kept;
    } cases[] = {
        {{"--keep-coverage=128", "--dds-compression=none"}, true},
        {{"--keep-coverage=128", "--dds-compression=dxt5"}, true},
        {{"--keep-coverage=128", "--dds-compression=none", "--flip-vertical"}, true},
        {{"--dds-compression=none"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options.back());
        WorkFolder work;
        writeRgbaPng(work.path + "sieve.png", 256, 256, sievePixel);
        Lines args{"-i", work.path + "sieve.png", "-o", work.path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(work.run(args).output, consoleText(kBanner + kStatusLines));
        const DdsImage dds = readDdsFile(work.path + "sieve.dds");
        ASSERT_TRUE(dds.ok) << dds.error;
        ASSERT_EQ(dds.levels.size(), 9u);
        const double top = coverageOf(dds.levels[0], 128);
        EXPECT_NEAR(top, 0.25, 0.01);
        // Down to 16 x 16; an 8 x 8 level has too few alpha values to split finely.
        for (std::size_t level = 1; level <= 4; ++level) {
            const double share = coverageOf(dds.levels[level], 128);
            if (c.kept) {
                EXPECT_NEAR(share, top, 0.15 * top) << "level " << level;
            } else if (level >= 2) {
                EXPECT_LT(share, 0.85 * top) << "level " << level;  // the fault the option mends
            }
        }
    }
}

TEST(TextureTypeRun, BadValuesEndTheRunAsOtherNumericOptionsDo) {
    struct Case {
        const char* option;
        Lines lines;
    } cases[] = {
        {"--keep-coverage=300", {"Error: Invalid keep-coverage value"}},
        {"--keep-coverage=-5", {"Error: Invalid keep-coverage value"}},
        {"--keep-coverage=256", {"Error: Invalid keep-coverage value"}},
        // Text reads as 0, as for every number option: coverage is off.
        {"--keep-coverage=lots", kStatusLines},
        {"--keep-coverage=255", kStatusLines},
        // An unknown keyword is the first one, a colour map.
        {"--texture-type=bump", kStatusLines},
        {"--keep-coverage", {"Error: Incorrect number of parameters"}},
        {"--texture-type", {"Error: Incorrect number of parameters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        WorkFolder work;
        const RunResult run = work.run({"-i", work.input, "-o", work.path, c.option});
        const bool parseError = c.lines.front() == "Error: Incorrect number of parameters";
        const bool checkError = !parseError && c.lines.front().starts_with("Error: ");
        EXPECT_EQ(run.output, consoleText(parseError ? c.lines : checkError ? kBanner + Lines{"Preparing..."} + c.lines
                                                                            : kBanner + c.lines));
    }
}
