// The two pixel-format stages this engine owns: 16-bit samples brought to
// 8 bits (floating point tone mapped) and the final bit depth.
#include <gtest/gtest.h>

#include <random>

#include "engine/base/sample_depth.h"
#include "engine/stages/stages.h"
#include "settings/batch_job.h"
#include "image_support.h"

namespace {
BatchJob ddsJob(int source, bool automatic, int target) {
    BatchJob job;
    job.outputExtension = "dds";
    job.sourceBitDepth = source;
    job.autoBitDepth = automatic;
    job.targetBitDepth = target;
    return job;
}

// The 8-bit value k stands for the 16-bit value 257 k: the nearest one is
// at most half a step (128.5) away.
bool isNearestEightBit(int sixteen, int eight) { return std::abs(eight * 257 - sixteen) <= 128; }

struct SixteenBitKind {
    const char* name;
    FREE_IMAGE_TYPE type;
    int channels;
    int eightBitBpp;
};

const SixteenBitKind kSixteenBitKinds[] = {
    {"grey", FIT_UINT16, 1, 8},
    {"colour", FIT_RGB16, 3, 24},
    {"colour with alpha", FIT_RGBA16, 4, 32},
};

// Random samples, low bytes included; channel 0 is grey or red.
ImagePtr sixteenBitPicture(const SixteenBitKind& kind, int width, int height, unsigned seed) {
    ImagePtr image(FreeImage_AllocateT(kind.type, width, height, 16 * kind.channels));
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(image.get(), y));
        for (int i = 0; i < width * kind.channels; ++i) line[i] = static_cast<WORD>(random());
    }
    return image;
}

// Every sample of the 16-bit picture against the 8-bit one read back as
// RGBA: the nearest 8-bit value, grey in all three colours, alpha kept
// where there is one. The count of samples that are not.
int samplesNotNearest(const SixteenBitKind& kind, const ImagePtr& sixteen, const ImagePtr& eight) {
    int wrong = 0;
    for (int y = 0; y < imageHeight(sixteen); ++y)
        for (int x = 0; x < imageWidth(sixteen); ++x) {
            const Rgba pixel = pixelAt(eight, x, y);
            const int colour[] = {pixel.red, pixel.green, pixel.blue};
            for (int c = 0; c < 3; ++c)
                wrong += !isNearestEightBit(sample16(sixteen, x, y, kind.channels == 1 ? 0 : c), colour[c]);
            if (kind.channels == 4) wrong += !isNearestEightBit(sample16(sixteen, x, y, 3), pixel.alpha);
            else wrong += pixel.alpha != 255;
        }
    return wrong;
}

}  // namespace

// Rounded, not cut to the high byte (which gives 0 for 129 and 254 for
// 65407) nor stretched.
TEST(EightBitSamples, EverySixteenBitValueBecomesTheNearestEightBitOne) {
    const std::pair<std::uint16_t, int> edges[] = {{0, 0},       {128, 0},     {129, 1},     {385, 1},     {386, 2},
                                                   {32767, 127}, {32768, 128}, {65406, 254}, {65407, 255}, {65535, 255}};
    for (const auto& [sixteen, eight] : edges) EXPECT_EQ(eightBitSample(sixteen), eight) << sixteen;
    int wrong = 0;
    for (int value = 0; value <= 65535; ++value) wrong += !isNearestEightBit(value, eightBitSample(static_cast<std::uint16_t>(value)));
    EXPECT_EQ(wrong, 0);
}

TEST(EightBitSamples, EachSixteenBitKindKeepsItsChannelsAndAlpha) {
    for (const SixteenBitKind& kind : kSixteenBitKinds) {
        SCOPED_TRACE(kind.name);
        ImagePtr sixteen = sixteenBitPicture(kind, 29, 17, 5);
        ImagePtr eight = runStage(applyEightBitSamples, copyOf(sixteen));
        ASSERT_TRUE(eight);
        EXPECT_EQ(FreeImage_GetImageType(eight.get()), FIT_BITMAP);
        EXPECT_EQ(imageBpp(eight), kind.eightBitBpp);
        EXPECT_EQ(imageWidth(eight), 29);
        EXPECT_EQ(imageHeight(eight), 17);
        EXPECT_EQ(samplesNotNearest(kind, sixteen, eight), 0);
    }
}

// The PngSuite pictures with soft alpha keep it: no longer opaque 24 bits.
TEST(EightBitSamples, SixteenBitPngsWithAlphaStayThirtyTwoBitsWithTheirAlpha) {
    for (const char* name : {"basn4a16.png", "basn6a16.png", "ftbbn2c16.png", "ftbwn0g16.png"}) {
        SCOPED_TRACE(name);
        ImagePtr sixteen = loadPngSuite(name);
        ASSERT_EQ(FreeImage_GetImageType(sixteen.get()), FIT_RGBA16);
        ImagePtr eight = runStage(applyEightBitSamples, copyOf(sixteen));
        ASSERT_TRUE(eight);
        EXPECT_EQ(imageBpp(eight), 32);
        EXPECT_EQ(samplesNotNearest(kSixteenBitKinds[2], sixteen, eight), 0);
    }
}

// Floating-point pictures, of unbounded range, are still tone mapped;
// 8-bit ones and a missing image pass through.
TEST(EightBitSamples, OnlyFloatingPointIsToneMapped) {
    ImagePtr bright(FreeImage_AllocateT(FIT_RGBF, 8, 8));
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(bright.get(), y));
        for (int x = 0; x < 8; ++x) line[x] = {0.05f + static_cast<float>(x) * 0.1f, static_cast<float>(y) / 8, 0.5f};
    }
    ImagePtr mapped = runStage(applyEightBitSamples, std::move(bright));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(FreeImage_GetImageType(mapped.get()), FIT_BITMAP);
    EXPECT_EQ(imageBpp(mapped), 24);
    EXPECT_LT(pixelAt(mapped, 1, 0).red, pixelAt(mapped, 7, 0).red);  // brighter stays brighter
    for (const char* name : {"basn6a08.png", "basn2c08.png", "basn0g08.png", "basn3p04.png"}) {
        ImagePtr image = loadPngSuite(name);
        FIBITMAP* same = image.get();
        EXPECT_EQ(runStage(applyEightBitSamples, std::move(image)).get(), same) << name;
    }
    EXPECT_EQ(runStage(applyEightBitSamples, nullptr), nullptr);
}

TEST(BitDepth, DdsAlwaysEndsAt32Bits) {
    struct Case { const char* image; bool automatic; int target; } cases[] = {
        {"basn3p08.png", true, 0},   // palette
        {"basn0g01.png", true, 0},   // 1 bit
        {"basn2c08.png", true, 0},   // 24 bits
        {"basn0g16.png", true, 0},   // 16-bit grey, which FreeImage cannot convert itself
        {"basn2c16.png", true, 0},   // 48 bits: no listed depth holds it, the last one is taken
        {"basn2c08.png", false, 32},
        {"basn2c08.png", false, 24},  // not a DDS depth: normalised to 32
        {"basn2c08.png", false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " target " + std::to_string(c.target));
        ImagePtr image = loadPngSuite(c.image);
        BatchJob job = ddsJob(imageBpp(image), c.automatic, c.target);
        ImagePtr result = applyBitDepth(std::move(image), ConversionSettings{}, job);
        ASSERT_TRUE(result);
        EXPECT_EQ(imageBpp(result), 32);
        EXPECT_EQ(FreeImage_GetImageType(result.get()), FIT_BITMAP);
        EXPECT_EQ(job.targetBitDepth, 32);
    }
}

// The bit depth stage scales a picture of 16-bit samples that reaches it
// as the stage before the colour stages does.
TEST(BitDepth, SixteenBitSamplesAreRoundedAndKeepTheirAlpha) {
    for (const SixteenBitKind& kind : kSixteenBitKinds) {
        SCOPED_TRACE(kind.name);
        ImagePtr sixteen = sixteenBitPicture(kind, 13, 7, 11);
        BatchJob job = ddsJob(16 * kind.channels, true, 0);
        ImagePtr result = applyBitDepth(copyOf(sixteen), ConversionSettings{}, job);
        ASSERT_TRUE(result);
        EXPECT_EQ(imageBpp(result), 32);
        EXPECT_EQ(FreeImage_GetImageType(result.get()), FIT_BITMAP);
        EXPECT_EQ(samplesNotNearest(kind, sixteen, result), 0);
    }
}

TEST(BitDepth, ThirtyTwoBitImagePassesUnchanged) {
    ImagePtr image = loadPngSuite("basn6a08.png");
    FIBITMAP* same = image.get();
    BatchJob job = ddsJob(32, true, 0);
    EXPECT_EQ(applyBitDepth(std::move(image), ConversionSettings{}, job).get(), same);
    EXPECT_EQ(applyBitDepth(nullptr, ConversionSettings{}, job), nullptr);
}

// Formats without a depth list take the target as given, through the
// conversion table.
TEST(BitDepth, ConversionTableForOtherTargets) {
    struct Case { int target; const char* extension; int bpp; } cases[] = {
        {24, "bmp", 24}, {16, "bmp", 16}, {16, "tga", 16}, {8, "bmp", 8}, {8, "jpg", 8}, {4, "bmp", 4}, {1, "bmp", 1}, {48, "bmp", 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " " + c.extension);
        BatchJob job = ddsJob(32, false, c.target);
        job.outputExtension = c.extension;
        ImagePtr result = applyBitDepth(loadPngSuite("basn6a08.png"), ConversionSettings{}, job);
        ASSERT_TRUE(result);
        EXPECT_EQ(imageBpp(result), c.bpp);
    }
    BatchJob unknownTarget = ddsJob(32, false, 12);
    unknownTarget.outputExtension = "bmp";
    EXPECT_EQ(applyBitDepth(loadPngSuite("basn2c08.png"), ConversionSettings{}, unknownTarget), nullptr);
}
