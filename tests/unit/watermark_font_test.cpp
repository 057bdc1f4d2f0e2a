/*
 * Checks how createWatermarkFont turns the face, size, style and effect of ConversionSettings into
 * a WatermarkFont, and that renderTextWatermark draws those choices. fontSettings builds
 * text-watermark settings with an opaque box. renderWith creates the font and renders with it, and
 * returns null when creation fails so each test's own ASSERT reports it. The font-only tests read
 * the resolved family, the pixel size, the Pango description and the underline and strike-out
 * flags. The drawing test compares the sizes and rows of the rendered images.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/overlay/watermark.h"
#include "engine/overlay/watermark_font.h"
#include "engine/overlay/watermark_font_detail.h"
#include "image_support.h"

namespace {

ConversionSettings fontSettings(const std::string& face, int size = 14, int style = 0, int effect = 0) {
    ConversionSettings s;
    s.DoWatermark = 1;
    s.Font = face;
    s.FontSize = size;
    s.FontStyle = static_cast<uint8>(style);
    s.FontEffect = static_cast<uint8>(effect);
    s.BackOpacity = 255;
    return s;
}

// EXPECT rather than ASSERT, since a fatal assertion cannot return a value; the null result lets
// the caller's ASSERT_TRUE stop the test.
ImagePtr renderWith(const ConversionSettings& s, const std::string& text) {
    WatermarkFontPtr font = createWatermarkFont(s);
    EXPECT_TRUE(font);
    return font ? renderTextWatermark(text, *font, s) : nullptr;
}

}  // namespace

// Face names match in any letter case, and Arial and Times New Roman resolve to the Liberation
// families, which the family field reports instead of the requested name.
TEST(WatermarkFont, InstalledFacesAndTheirStrongSubstitutesAreAccepted) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Liberation Sans", "Liberation Sans"},
        {"LIBERATION SERIF", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"},
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        WatermarkFontPtr font = createWatermarkFont(fontSettings(c.face));
        ASSERT_TRUE(font) << c.face;
        EXPECT_EQ(font->family, c.family) << c.face;
    }
}

// Empty and blank names, and names whose only match is the fallback face, give a null font rather
// than text drawn in some other family.
TEST(WatermarkFont, FacesThatOnlyReachTheFallbackAreRefused) {
    for (const char* face : {"No Such Face 4711", "", " ", "Arial Nonexistent Bold"})
        EXPECT_FALSE(createWatermarkFont(fontSettings(face))) << '"' << face << '"';
}

// Pixels are points x 96 / 72 rounded to nearest: 14 gives 18.67 and so 19, 10 gives 13.33 and so
// 13, 1 gives 1.33 and so 1, and 24575 gives 32766.67 and so 32767.
TEST(WatermarkFont, PointsBecomePixelsAtNinetySixDpi) {
    const std::pair<long long, long long> cases[] = {{14, 19}, {12, 16}, {10, 13}, {11, 15}, {9, 12},
                                                     {1, 1},   {3, 4},   {72, 96}, {24575, 32767}};
    for (auto [points, pixels] : cases) EXPECT_EQ(fontPixelSize(points), pixels) << points;
    WatermarkFontPtr font = createWatermarkFont(fontSettings("Arial", 14));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pixelSize, 19);
    // The description holds the pixel size in Pango units and marks it absolute, that is in device
    // units rather than points.
    EXPECT_EQ(pango_font_description_get_size(font->description.get()), 19 * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(font->description.get()));
}

// Accepted sizes are 1 to kMaxFontPoints inclusive; zero, negatives and anything above the limit
// give no font.
TEST(WatermarkFont, SizesOutsideTheDrawableRangeAreRefused) {
    for (int size : {0, -1, -14, INT_MIN, kMaxFontPoints + 1, INT_MAX})
        EXPECT_FALSE(createWatermarkFont(fontSettings("Arial", size))) << size;
    EXPECT_TRUE(createWatermarkFont(fontSettings("Arial", 1)));
    EXPECT_TRUE(createWatermarkFont(fontSettings("Arial", kMaxFontPoints)));
}

// Style 1 is bold, 2 italic and 3 both; effect 1 underlines and 2 strikes out. Values outside
// these, such as style 7 and effect 9, set nothing rather than being read bit by bit.
TEST(WatermarkFont, StyleAndEffectSettings) {
    struct Case {
        int style, effect;
        PangoWeight weight;
        PangoStyle slant;
        bool underline, strikeOut;
    } cases[] = {
        {0, 0, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, false, false},
        {1, 0, PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL, false, false},
        {2, 1, PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC, true, false},
        {3, 2, PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC, false, true},
        {7, 9, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, false, false},
    };
    for (const auto& c : cases) {
        WatermarkFontPtr font = createWatermarkFont(fontSettings("Arial", 14, c.style, c.effect));
        ASSERT_TRUE(font);
        EXPECT_EQ(pango_font_description_get_weight(font->description.get()), c.weight) << c.style;
        EXPECT_EQ(pango_font_description_get_style(font->description.get()), c.slant) << c.style;
        EXPECT_EQ(font->underline, c.underline) << c.effect;
        EXPECT_EQ(font->strikeOut, c.strikeOut) << c.effect;
    }
}

TEST(WatermarkFont, StylesAndEffectsChangeTheDrawnText) {
    const std::string text = "Watermark";
    ImagePtr regular = renderWith(fontSettings("Arial", 20), text);
    ImagePtr bold = renderWith(fontSettings("Arial", 20, 1), text);
    ImagePtr italic = renderWith(fontSettings("Arial", 20, 2), text);
    ImagePtr underline = renderWith(fontSettings("Arial", 20, 0, 1), text);
    ImagePtr strike = renderWith(fontSettings("Arial", 20, 0, 2), text);
    ImagePtr larger = renderWith(fontSettings("Arial", 40), text);
    ASSERT_TRUE(regular && bold && italic && underline && strike && larger);
    EXPECT_GT(imageWidth(bold), imageWidth(regular));
    // Doubling the size from 20 to 40 points must grow both sides by more than half, so the box
    // follows the font size.
    EXPECT_GT(imageWidth(larger), imageWidth(regular) * 3 / 2);
    EXPECT_GT(imageHeight(larger), imageHeight(regular) * 3 / 2);
    EXPECT_FALSE(sameImage(italic.get(), regular.get()));
    // Underline and strike-out draw a line across the whole text: a row of
    // text colour over nine tenths of the box or more; the underline lies
    // below the strike-out line.
    auto fullLineRow = [](FIBITMAP* bitmap) {
        const Rgba white{255, 255, 255, 255};
        const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
        // Scanning from the last row upward returns the largest y that holds a full row, or -1
        // when no row qualifies.
        for (int y = static_cast<int>(FreeImage_GetHeight(bitmap)) - 1; y >= 0; --y) {
            int count = 0;
            for (int x = 0; x < width; ++x) count += pixelAt(bitmap, x, y) == white;
            // Integer form of count / width >= 0.9: a box 100 pixels wide needs 90 white pixels in
            // the row.
            if (count * 10 >= width * 9) return y;
        }
        return -1;
    };
    // Plain text has no such row, so a row found in the other two comes from the line effect.
    EXPECT_EQ(fullLineRow(regular.get()), -1);
    const int underlineRow = fullLineRow(underline.get()), strikeRow = fullLineRow(strike.get());
    EXPECT_GT(strikeRow, imageHeight(strike) / 4);
    EXPECT_GT(underlineRow, strikeRow);
}
