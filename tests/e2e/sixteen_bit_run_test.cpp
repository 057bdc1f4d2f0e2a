// 16-bit PNGs through the real binary: every sample becomes its nearest
// 8-bit value and alpha is kept, on the direct way and on the general way
// (a vertical flip sends a run there), checked against Pillow's own 8-bit
// decode of the suite's deep pictures and against the rounded samples of
// made pictures; soft 16-bit alpha chooses DXT5 as 8-bit alpha does.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <random>

#include "console_run_support.h"
#include "pillow_decode.h"

namespace {

// Pillow reads 16-bit grey as 32-bit integers, which its RGBA conversion
// would clip at 255 (its transparent grey included): those are brought to
// 8 bits sample by sample. Colour and alpha it brings to their high byte,
// which lies within 1 of the nearest 8-bit value.
constexpr const char* kPillowEightBit = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
if im.mode.startswith("I"):
    clear = im.info.get("transparency")
    out = bytearray()
    for v in im.getdata():
        g = round(v / 257)
        out += bytes((g, g, g, 0 if v == clear else 255))
else:
    out = im.convert("RGBA").tobytes()
open(sys.argv[2], "wb").write(out)
)";

std::string pillowEightBitRgba(const std::string& python, const std::string& path, const std::string& rawPath) {
    const std::string script = rawPath + ".py";
    writeFileBytes(script, kPillowEightBit);
    const std::string command = python + " '" + script + "' '" + path + "' '" + rawPath + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return readFileBytes(rawPath);
}

// The top level of a DDS file written without compression, rows flipped
// back when the run flipped them.
std::vector<std::uint8_t> topLevelAsRead(const DdsImage& dds, bool flipped) {
    if (!flipped) return dds.rgba;
    std::vector<std::uint8_t> rows(dds.rgba.size());
    const std::size_t stride = std::size_t(dds.header.width) * 4;
    for (std::size_t y = 0; y < dds.header.height; ++y)
        std::copy_n(&dds.rgba[y * stride], stride, &rows[(dds.header.height - 1 - y) * stride]);
    return rows;
}

int largestDifference(const std::vector<std::uint8_t>& got, const std::string& want) {
    int worst = 0;
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(static_cast<std::uint8_t>(want[i]))));
    return worst;
}

const char* const kSuiteDeepPictures[] = {
    "basn0g16.png",  "basn2c16.png",  "basn4a16.png",   "basn6a16.png",   "ftbbn2c16.png",  "ftbgn2c16.png",
    "ftbwn0g16.png", "ibasn0g16.png", "ibasn6a16.png",  "iftbbn2c16.png", "iftbwn0g16.png",
};

// The PNG without its gAMA chunk. The reader corrects a file's gamma as
// it brings it to 8 bits (the suite's pictures say gamma 1.0); Pillow
// ignores the chunk, so it would compare another picture.
std::string withoutGamma(const std::string& png) {
    std::string kept = png.substr(0, 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<std::uint8_t>(png[at + i])); };
        const std::size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (png.compare(at + 4, 4, "gAMA") != 0) kept += png.substr(at, length + 12);
        at += length + 12;
    }
    return kept;
}

// A made 16-bit picture: its colour type and samples (random, low bytes
// included), big-endian as PNG stores them.
struct DeepPicture {
    const char* name;
    std::uint8_t colorType;
    int channels;
};

const DeepPicture kDeepPictures[] = {
    {"grey", PNG_COLOR_TYPE_GRAY, 1},
    {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2},
    {"colour", PNG_COLOR_TYPE_RGB, 3},
    {"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 4},
};

constexpr std::uint32_t kSide = 13;

std::vector<std::uint16_t> randomSamples(const DeepPicture& kind, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint16_t> samples(std::size_t(kSide) * kSide * std::size_t(kind.channels));
    for (std::uint16_t& sample : samples) sample = static_cast<std::uint16_t>(random());
    return samples;
}

std::string deepPng(const DeepPicture& kind, const std::vector<std::uint16_t>& samples) {
    std::string scanlines;
    const std::size_t perRow = std::size_t(kSide) * std::size_t(kind.channels);
    for (std::size_t y = 0; y < kSide; ++y) {
        scanlines += '\0';
        for (std::size_t i = 0; i < perRow; ++i) {
            scanlines += char(samples[y * perRow + i] >> 8);
            scanlines += char(samples[y * perRow + i] & 0xff);
        }
    }
    return buildPng(kSide, kSide, 16, kind.colorType, scanlines);
}

// What the written pixels must be: each sample rounded to 8 bits, grey in
// all three colours, alpha 255 where the picture has none.
std::string roundedRgba(const DeepPicture& kind, const std::vector<std::uint16_t>& samples) {
    auto rounded = [](std::uint16_t v) { return char((unsigned(v) * 255 + 32767) / 65535); };
    std::string rgba;
    for (std::size_t p = 0; p < std::size_t(kSide) * kSide; ++p) {
        const std::uint16_t* s = &samples[p * std::size_t(kind.channels)];
        const bool grey = kind.channels <= 2;
        rgba += rounded(s[0]);
        rgba += rounded(grey ? s[0] : s[1]);
        rgba += rounded(grey ? s[0] : s[2]);
        rgba += kind.channels % 2 == 0 ? rounded(s[kind.channels - 1]) : char(255);
    }
    return rgba;
}

// Converts `png` (as deep.png in `work`) with `options`, the general way
// when asked, and reads the file back.
DdsImage convertDeep(const WorkFolder& work, const std::string& png, bool generalWay, const Lines& options) {
    writeFileBytes(work.path + "deep.png", png);
    Lines args = Lines{"-i", work.path + "deep.png", "-o", work.path} + options;
    if (generalWay) args.push_back("--flip-vertical");
    const RunResult run = work.run(args);
    EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
    return readDdsFile(work.path + "deep.dds");
}

std::string wayOf(bool generalWay) { return generalWay ? " (general way)" : " (direct way)"; }

}  // namespace

TEST(SixteenBitRun, SuitePicturesMatchPillowsEightBitDecodeOnBothWays) {
    const std::string python = pythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    for (const char* name : kSuiteDeepPictures)
        for (const bool generalWay : {false, true}) {
            SCOPED_TRACE(name + wayOf(generalWay));
            WorkFolder work;
            const DdsImage dds = convertDeep(work, withoutGamma(readFileBytes(pngSuitePath(name))), generalWay,
                                             {"--dds-compression=none"});
            ASSERT_TRUE(dds.ok) << dds.error;
            const std::string pillow = pillowEightBitRgba(python, work.path + "deep.png", work.path + "pixels.raw");
            ASSERT_EQ(pillow.size(), dds.rgba.size());
            EXPECT_LE(largestDifference(topLevelAsRead(dds, generalWay), pillow), 1);
        }
}

TEST(SixteenBitRun, MadePicturesAreTheirRoundedSamplesWithAndWithoutAStage) {
    unsigned seed = 16;
    for (const DeepPicture& kind : kDeepPictures)
        for (const bool generalWay : {false, true}) {
            SCOPED_TRACE(kind.name + wayOf(generalWay));
            WorkFolder work;
            const std::vector<std::uint16_t> samples = randomSamples(kind, ++seed);
            const DdsImage dds = convertDeep(work, deepPng(kind, samples), generalWay, {"--dds-compression=none"});
            ASSERT_TRUE(dds.ok) << dds.error;
            EXPECT_EQ(dds.header.mipMapCount, fullMipCount(kSide, kSide));
            // Written as pixels, nothing strays: truncating would be 1 off.
            EXPECT_EQ(largestDifference(topLevelAsRead(dds, generalWay), roundedRgba(kind, samples)), 0);
        }
}

TEST(SixteenBitRun, SoftSixteenBitAlphaChoosesDxt5AtAuto) {
    for (const char* name : {"basn4a16.png", "basn6a16.png"})
        for (const bool generalWay : {false, true}) {
            SCOPED_TRACE(name + wayOf(generalWay));
            WorkFolder work;
            const DdsImage dds = convertDeep(work, readFileBytes(pngSuitePath(name)), generalWay, {});
            ASSERT_TRUE(dds.ok) << dds.error;
            EXPECT_EQ(dds.header.fourCC, "DXT5");
        }
}
