/*
 * Tests applyRotation and rotationFitsImageLimit. rotation builds settings for one angle, a
 * rotation type and a back colour given as hex digits; makeUniform and near let tests check plain
 * images within a per-channel tolerance. Type kSimple grows the canvas to hold the turned picture
 * and paints the new corners with the back colour, while kAdvanced turns about the centre and
 * keeps the size. Cases cover exact quarter turns, skipped angles, depths converted to 24 bits
 * before turning, 16-bit PNGs and an empty input.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/image_limits.h"
#include "engine/base/sample_depth.h"
#include "engine/stages/stages.h"
#include "image_support.h"

namespace {

// Values of ImageRotationType; type 2 is also tried, as a code that neither of these matches.
constexpr uint8 kSimple = 0, kAdvanced = 1;

// Defaults give a kSimple rotation over black.
ConversionSettings rotation(int32 angle, uint8 type = kSimple, const std::string& backColor = "000000") {
    ConversionSettings s;
    s.DoImageRotation = 1;
    s.TransformImageRotation = angle;
    s.ImageRotationType = type;
    s.ImageRotationBackColor = backColor;
    return s;
}

// A single colour everywhere, so any resampling inside the picture must reproduce it up to
// rounding.
ImagePtr makeUniform(int width, int height, int bpp, Rgba color) {
    ImagePtr image = makeImage(width, height, bpp);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) setPixel(image, x, y, color);
    return image;
}

// Alpha is compared too; the tests use a tolerance of 1 to absorb rounding in filtered rotations.
bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

}  // namespace

// A positive angle turns the picture counter-clockwise: the top-right
// corner comes to the top left.
TEST(StagesRotate, QuarterTurnSwapsSidesAndMovesEveryPixel) {
    // One depth without alpha and one with it; both must keep their depth.
    for (int bpp : {24, 32}) {
        ImagePtr source = makePattern(200, 100, bpp);
        std::vector<Rgba> before = pixelsOf(source);
        ImagePtr out = runStage(applyRotation, std::move(source), rotation(90));
        ASSERT_TRUE(out);
        ASSERT_EQ(imageWidth(out), 100);
        ASSERT_EQ(imageHeight(out), 200);
        EXPECT_EQ(imageBpp(out), bpp);
        std::vector<Rgba> after = pixelsOf(out);
        int mismatches = 0;
        // Source pixel (x, y) must land at row 199 - x, column y of the 100 x 200 result: the
        // source's top-right pixel (199, 0) goes to (0, 0).
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (after[static_cast<std::size_t>((199 - x) * 100 + y)] != before[static_cast<std::size_t>(y * 200 + x)])
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << bpp << " bits";
    }
}

TEST(StagesRotate, EnlargingRotationFillsCornersWithTransparentBackColour) {
    // At 32 bits the corners take the back colour with alpha 0; at 24 bits they are opaque. A back
    // colour string that is not six characters long gives black.
    struct Case { int bpp; const char* backColor; Rgba corner; } cases[] = {
        {32, "FF8000", {255, 128, 0, 0}},
        {32, "00ff7f", {0, 255, 127, 0}},
        {32, "F80", {0, 0, 0, 0}},  // not six characters: black
        {24, "3366CC", {0x33, 0x66, 0xCC, 255}},
    };
    const Rgba fill{10, 20, 30, 255};
    for (const auto& c : cases) {
        ImagePtr out = runStage(applyRotation, makeUniform(200, 100, c.bpp, fill), rotation(45, kSimple, c.backColor));
        ASSERT_TRUE(out);
        int w = imageWidth(out), h = imageHeight(out);
        EXPECT_GT(w, 200);
        EXPECT_GT(h, 100);
        EXPECT_LE(w, 214);  // the rotated rectangle's bounding box, 212.1 x 212.1
        EXPECT_LE(h, 214);
        EXPECT_EQ(imageBpp(out), c.bpp);
        // All four corners lie outside the turned rectangle, so only the back colour can show
        // there.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(pixelAt(out, x, y), c.corner) << c.backColor << " at " << x << "," << y;
        EXPECT_TRUE(near(pixelAt(out, w / 2, h / 2), fill, 1)) << pixelAt(out, w / 2, h / 2);
    }
}

TEST(StagesRotate, RotationAboutTheCentreKeepsSizeAndIgnoresBackColour) {
    for (int bpp : {24, 32}) {
        const Rgba fill{10, 20, 30, 255};
        // With FF00FF as back colour, any corner painted with it would fail the near check against
        // the fill.
        ImagePtr out = runStage(applyRotation, makeUniform(200, 100, bpp, fill), rotation(45, kAdvanced, "FF00FF"));
        ASSERT_TRUE(out);
        EXPECT_EQ(imageWidth(out), 200);
        EXPECT_EQ(imageHeight(out), 100);
        EXPECT_EQ(imageBpp(out), bpp);
        // The uncovered corners mirror the picture, so a plain picture stays plain.
        for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 99}, {199, 99}, {100, 50}})
            EXPECT_TRUE(near(pixelAt(out, x, y), fill, 1)) << x << "," << y << " " << pixelAt(out, x, y);
    }
}

// Only angles strictly between 0 and 360 rotate: 0, 360, -90 and 720 with kSimple, 400 with
// kAdvanced and a switched-off stage all leave the image alone.
TEST(StagesRotate, AnglesOutsideTheOpenRangeLeaveTheImageAlone) {
    struct Case { const char* name; ConversionSettings settings; } cases[] = {
        {"0", rotation(0)},     {"360", rotation(360)}, {"-90", rotation(-90)},
        {"720", rotation(720)}, {"400", rotation(400, kAdvanced)},
        {"off", [] { ConversionSettings s = rotation(90); s.DoImageRotation = 0; return s; }()},
    };
    for (const auto& c : cases) {
        ImagePtr image = makeImage(20, 10, 8);  // a palette image: any conversion would show in its depth
        setIndex(image, 3, 2, 200);
        // Getting this same pointer back proves neither a turn nor a depth conversion took place.
        FIBITMAP* before = image.get();
        ImagePtr out = runStage(applyRotation, std::move(image), c.settings);
        EXPECT_EQ(out.get(), before) << c.name;
        EXPECT_EQ(imageBpp(out), 8) << c.name;
        EXPECT_EQ(pixelAt(out, 3, 2), (Rgba{200, 200, 200, 255})) << c.name;
    }
}

// Each of these depths comes out at 24 bits, and 30 degrees widens the canvas beyond the source's
// 30 columns.
TEST(StagesRotate, LowAndHighDepthsAreRotatedAsTwentyFourBits) {
    struct Case { const char* name; ImagePtr image; } cases[] = {
        {"1-bit", makeImage(30, 20, 1)}, {"4-bit", makeImage(30, 20, 4)},
        {"8-bit palette", makeImage(30, 20, 8)}, {"16-bit 565", makeImage(30, 20, 16)},
    };
    for (auto& c : cases) {
        ImagePtr out = runStage(applyRotation, std::move(c.image), rotation(30));
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(imageBpp(out), 24) << c.name;
        EXPECT_GT(imageWidth(out), 30) << c.name;
    }
}

// Type 2 matches no rotation: the 8-bit image is still converted to 24 bits but keeps its size and
// pixel places, index 255 at (19, 0) reading white and the unset pixel at (0, 0) black.
TEST(StagesRotate, UnknownTypeKeepsTheDepthConversionOnly) {
    ImagePtr image = makeImage(20, 10, 8);
    setIndex(image, 19, 0, 255);
    ImagePtr out = runStage(applyRotation, std::move(image), rotation(90, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(imageBpp(out), 24);
    EXPECT_EQ(imageWidth(out), 20);
    EXPECT_EQ(imageHeight(out), 10);
    EXPECT_EQ(pixelAt(out, 19, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(out, 0, 0), (Rgba{0, 0, 0, 255}));
}

// 16-bit greyscale and 16-bit-per-channel colour PNGs come out as 24 bits,
// each channel the nearest 8-bit value of its 16-bit sample, and turned.
TEST(StagesRotate, SixteenBitPngsAreConvertedAndTurned) {
    struct Case { const char* file; bool grey; } cases[] = {{"basn0g16.png", true}, {"basn2c16.png", false}};
    for (const auto& c : cases) {
        ImagePtr source = loadPngSuite(c.file);
        ASSERT_TRUE(source) << c.file;
        // Cloned before the source is moved into the stage, to keep the original 16-bit samples
        // readable.
        ImagePtr reference(FreeImage_Clone(source.get()));
        int w = imageWidth(source), h = imageHeight(source);
        ImagePtr out = runStage(applyRotation, std::move(source), rotation(90));
        ASSERT_TRUE(out) << c.file;
        ASSERT_EQ(imageBpp(out), 24) << c.file;
        ASSERT_EQ(imageWidth(out), h);
        ASSERT_EQ(imageHeight(out), w);
        std::vector<Rgba> after = pixelsOf(out);
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Grey images repeat channel 0 in all three colour channels, colour images read
                // channels 0 to 2; alpha is 255 because a 24-bit result has none.
                Rgba expected{eightBitSample(sample16(reference, x, y, 0)), eightBitSample(sample16(reference, x, y, c.grey ? 0 : 1)),
                              eightBitSample(sample16(reference, x, y, c.grey ? 0 : 2)), 255};
                // The same mapping as the quarter-turn test: source (x, y) goes to row w - 1 - x,
                // column y of the h-wide result.
                if (after[static_cast<std::size_t>((w - 1 - x) * h + y)] != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << c.file;
    }
}

TEST(StagesRotate, NullImagePassesThrough) { EXPECT_FALSE(runStage(applyRotation, nullptr, rotation(90))); }

// The limit applies to the turned bounding box: quarter and half turns of a 16384 square fit, any
// other angle, even 1 degree, grows it past the limit, and 11000 at 45 degrees (about 15556 a
// side) fits. A strip 1 << 28 long fits at 270 degrees but not at 10, and a zero side never fits.
TEST(StagesRotate, LimitOfTheEnlargedImage) {
    struct Case { int width, height, angle; bool fits; } cases[] = {
        {16384, 16384, 90, true},  {16384, 16384, 180, true},  {16384, 16384, 45, false},
        {16384, 16384, 1, false},  {11000, 11000, 45, true},   {1 << 28, 1, 270, true},
        {1 << 28, 1, 10, false},   {200, 100, 45, true},       {0, 100, 90, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rotationFitsImageLimit(c.width, c.height, c.angle), c.fits)
            << c.width << "x" << c.height << " by " << c.angle;
}
