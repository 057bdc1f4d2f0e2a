// The geometry and colour stages run one after another in conversion order,
// each taking the image the previous one returned.
#include <gtest/gtest.h>

#include <set>

#include "engine/stages/stages.h"
#include "image_support.h"

namespace {

// The pipeline's own stage list up to the frame: the geometry and colour
// stages.
std::span<const StageRow> stagesBeforeFrame() {
    std::size_t count = 0;
    while (count < kStageOrder.size() && kStageOrder[count].name != std::string_view("frame")) ++count;
    EXPECT_LT(count, kStageOrder.size());
    return std::span<const StageRow>(kStageOrder).first(count);
}

ImagePtr runStagesInOrder(ImagePtr image, const ConversionSettings& settings) {
    BatchJob job;
    return runStages(std::move(image), stagesBeforeFrame(), settings, job);
}

}  // namespace

TEST(StagesPipeline, AllStagesOffReturnTheDecodedImage) {
    ImagePtr image = makePattern(30, 20, 32);
    std::vector<Rgba> before = pixelsOf(image);
    FIBITMAP* handle = image.get();
    ImagePtr out = runStagesInOrder(std::move(image), ConversionSettings{});
    EXPECT_EQ(out.get(), handle);
    EXPECT_EQ(pixelsOf(out), before);
}

// Left half white, right half black. A quarter turn puts white at the
// bottom, the two flips put it back on top, inverting makes it black.
TEST(StagesPipeline, TurnedResizedFlippedInvertedAndGrey) {
    ImagePtr image = makeImage(301, 200, 32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 301; ++x) setPixel(image, x, y, x < 150 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255});
    ConversionSettings s;
    s.DoImageRotation = 1;
    s.TransformImageRotation = 90;
    s.DoImageResize = 1;
    s.ImageWidth = 50;
    s.ImageWidthUnit = 1;
    s.ImageHeight = 50;
    s.ImageHeightUnit = 1;
    s.KeepAspectRatio = 1;
    s.DoImageFlipHorizontal = 1;
    s.DoImageFlipVertical = 1;
    s.DoImageColorCorrection = 1;
    s.ImageInvert = 1;
    s.DoImageGreyscale = 1;
    ImagePtr out = runStagesInOrder(std::move(image), s);
    ASSERT_TRUE(out);
    // 200 x 301 after the turn; portrait, so the height is halved (150.5 to
    // even: 150) and the width follows: round(150 / 1.505) = 100.
    EXPECT_EQ(imageWidth(out), 100);
    EXPECT_EQ(imageHeight(out), 150);
    EXPECT_EQ(imageBpp(out), 8);
    EXPECT_EQ(pixelAt(out, 50, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 50, 140), (Rgba{255, 255, 255, 255}));
}

TEST(StagesPipeline, SixteenBitGreyPngThroughRotationAndCorrection) {
    ImagePtr source = loadPngSuite("basn0g16.png");
    ASSERT_TRUE(source);
    ImagePtr reference = copyOf(source);
    ConversionSettings s;
    s.DoImageRotation = 1;
    s.TransformImageRotation = 180;
    s.DoImageColorCorrection = 1;
    s.ImageInvert = 1;
    ImagePtr out = runStagesInOrder(std::move(source), s);
    ASSERT_TRUE(out);
    EXPECT_EQ(imageBpp(out), 24);
    int w = imageWidth(out), h = imageHeight(out);
    // Each sample scaled to the nearest 8-bit value (v / 257 rounded), then inverted.
    EXPECT_EQ(pixelAt(out, 0, 0).red, 255 - (sample16(reference, w - 1, h - 1, 0) * 2 + 257) / 514);
    EXPECT_EQ(pixelAt(out, 3, 20).green, 255 - (sample16(reference, w - 4, h - 21, 0) * 2 + 257) / 514);
}

// Rotation and resizing keep the soft alpha of 16-bit colour with alpha:
// the rotation scales the samples to 8 bits first, the resize works on the
// 16-bit picture and the next stage scales it.
TEST(StagesPipeline, SixteenBitColourWithAlphaKeepsItsAlphaThroughTheGeometry) {
    ConversionSettings turn;
    turn.DoImageRotation = 1;
    turn.TransformImageRotation = 90;
    ConversionSettings shrink;
    shrink.DoImageResize = 1;
    shrink.ImageWidth = 16;
    shrink.ImageWidthUnit = 1;
    shrink.ImageHeight = 16;
    shrink.ImageHeightUnit = 1;
    for (const ConversionSettings& s : {turn, shrink}) {
        ImagePtr out = runStagesInOrder(loadPngSuite("basn6a16.png"), s);
        ASSERT_TRUE(out);
        EXPECT_EQ(imageBpp(out), 32);
        std::set<int> alphas;
        for (const Rgba& pixel : pixelsOf(out)) alphas.insert(pixel.alpha);
        EXPECT_GT(alphas.size(), 4u) << "soft alpha kept";
        EXPECT_LT(*alphas.rbegin(), 255) << "no pixel of basn6a16 is opaque";
    }
    // A quarter turn counter-clockwise: the source's right column is the top
    // row; every sample scaled to the nearest 8-bit value.
    ImagePtr turned = runStagesInOrder(loadPngSuite("basn6a16.png"), turn);
    ImagePtr source = loadPngSuite("basn6a16.png");
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgba pixel = pixelAt(turned, x, y);
            const int samples[] = {pixel.red, pixel.green, pixel.blue, pixel.alpha};
            for (int c = 0; c < 4; ++c) wrong += samples[c] != (sample16(source, 31 - y, x, c) * 2 + 257) / 514;
        }
    EXPECT_EQ(wrong, 0);
}

// A 48-bit PNG without rotation reaches the 8-bit stage as 48 bits and the
// colour stages as 24; threshold then dither leave black and white.
TEST(StagesPipeline, SixteenBitColourPngToBlackAndWhite) {
    ImagePtr source = loadPngSuite("basn2c16.png");
    ASSERT_TRUE(source);
    ConversionSettings s;
    s.DoImageResize = 1;
    s.ImageWidth = 64;
    s.ImageHeight = 64;
    s.DoImageThreshold = 1;
    s.ImageThreshold = 128;
    s.DoImageDither = 1;
    s.ImageDitherAlgorithm = 2;
    ImagePtr out = runStagesInOrder(std::move(source), s);
    ASSERT_TRUE(out);
    EXPECT_EQ(imageWidth(out), 64);
    EXPECT_EQ(imageHeight(out), 64);
    EXPECT_EQ(imageBpp(out), 1);
    EXPECT_TRUE(onlyBlackAndWhite(out));
}

TEST(StagesPipeline, AnOversizedResizeEndsWithNoImage) {
    ConversionSettings s;
    s.DoImageResize = 1;
    s.ImageWidth = 100000;
    s.ImageWidthUnit = 1;
    s.ImageHeight = 100000;
    s.ImageHeightUnit = 1;
    s.DoImageFlipHorizontal = 1;
    s.DoImageColorCorrection = 1;
    s.ImageInvert = 1;
    s.DoImageGreyscale = 1;
    s.DoImageThreshold = 1;
    s.DoImageDither = 1;
    EXPECT_FALSE(runStagesInOrder(makePattern(640, 480, 24), s));
}

// Whatever a stage is asked to do, a missing image (an earlier stage gave
// up) stays missing, so the save step writes nothing.
TEST(StagesPipeline, EveryStagePassesAMissingImageOn) {
    ConversionSettings s;
    s.DoImageRotation = s.DoImageResize = s.DoImageFlipHorizontal = s.DoImageColorCorrection = 1;
    s.DoImageGreyscale = s.DoImageThreshold = s.DoImageDither = s.DoFrame = s.DoWatermark = 1;
    s.TransformImageRotation = 30;
    s.ImageWidth = s.ImageHeight = 10;
    for (const StageRow& stage : kStageOrder) {
        BatchJob job;
        job.outputExtension = "dds";
        EXPECT_EQ(stage.apply(nullptr, s, job), nullptr) << stage.name;
    }
}
