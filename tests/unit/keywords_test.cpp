/*
 * Checks the keyword tables that turn setting text into numbers and back. Text is matched in any
 * letter case but with no spaces trimmed. Unknown text, or a table id outside the range, gives
 * zero. Turning a number back gives an empty string past a table's last value, and for compression
 * it depends on the named format. Each keyword must read back as its own value, and the listed
 * keywords must agree with both lookups.
 */
#include <gtest/gtest.h>

#include "settings/keywords.h"

namespace {
// The highest table id; the ids past it name no table.
constexpr int kLastTable = kDdsQuality;
}  // namespace

TEST(Keywords, TextToValue) {
    // Zero is both the first keyword's value and the answer for any miss, as " BICUBIC" with its
    // leading space, "best" and "DXT3" show. Compression text is read without a format, so "RLE"
    // and "ZLIB1" both give 1.
    struct Case { int table; const char* text; int expected; } cases[] = {
        {kResamplingFilter, "bicubic", 3}, {kResamplingFilter, "Bicubic", 3}, {kResamplingFilter, "BICUBIC", 3},
        {kResamplingFilter, " BICUBIC", 0}, {kResamplingFilter, "best", 0}, {kResamplingFilter, "lanczos", 5},
        {kRawDepth, "48", 5}, {kRawDepth, "48HS", 4}, {kRawDepth, "8", 1},
        {kSizeMode, "FIXED", 0}, {kSizeMode, "SCALED", 0},
        {kCompression, "RLE", 1}, {kCompression, "ZLIB1", 1}, {kCompression, "logluv", 8}, {kCompression, "B44", 4},
        {kFontEffect, "STRIKETHROUGHT", 2}, {kFontEffect, "STRIKETHROUGH", 0},
        {kPosition, "bottomright", 8}, {kTimestampSource, "custom", 2},
        {kDdsCompression, "AUTO", 0}, {kDdsCompression, "dxt1", 1}, {kDdsCompression, "Dxt5", 2},
        {kDdsCompression, "bc7", 3}, {kDdsCompression, "NONE", 4}, {kDdsCompression, "DXT3", 0},
        {kDdsCompression, "BC1", 0}, {kDdsCompression, "", 0}, {kCompression, "DXT1", 0},
        {kDdsCompression, "bc4", 5}, {kDdsCompression, "BC5", 6}, {kDdsCompression, "ATI2", 0},
        {kTextureType, "color", 0}, {kTextureType, "Normal", 1}, {kTextureType, "SINGLE", 2},
        {kTextureType, "colour", 0}, {kTextureType, "roughness", 0},
        {kDdsQuality, "normal", 0}, {kDdsQuality, "Best", 1}, {kDdsQuality, "BEST", 1}, {kDdsQuality, "better", 0},
        {kDdsQuality, "1", 0}, {kDdsQuality, "best ", 0},
        {kLastTable + 1, "ANY", 0}, {kLastTable + 1, "NONE", 0}, {-1, "ANY", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KeywordToValue(c.table, c.text), c.expected) << c.table << " " << c.text;
}

TEST(Keywords, ValueToLowerCaseKeyword) {
    // Compression values read by format: 4 is deflate for tiff and b44 for exr, and 1 is rle for
    // both bmp and tga; a value the table lacks gives an empty string.
    struct Case { int table; int value; const char* format; const char* expected; } cases[] = {
        {kResamplingFilter, 3, "", "bicubic"}, {kPosition, 9, "", ""}, {kPosition, 0, "", "topleft"},
        {kCompression, 4, "tiff", "deflate"}, {kCompression, 4, "exr", "b44"}, {kCompression, 0, "png", "none"},
        {kCompression, 1, "bmp", "rle"}, {kCompression, 1, "tga", "rle"}, {kCompression, 3, "png", "zlib9"},
        {kCompression, 5, "png", ""}, {kWatermarkKind, 2, "", "image"}, {kFontEffect, 2, "", "strikethrought"},
        {kDdsCompression, 0, "", "auto"}, {kDdsCompression, 3, "", "bc7"}, {kDdsCompression, 4, "dds", "none"},
        {kDdsCompression, 5, "", "bc4"}, {kDdsCompression, 6, "", "bc5"}, {kDdsCompression, 7, "", ""},
        {kDdsCompression, -1, "", ""}, {kTextureType, 1, "", "normal"}, {kTextureType, 3, "", ""},
        {kDdsQuality, 0, "", "normal"}, {kDdsQuality, 1, "dds", "best"}, {kDdsQuality, 2, "", ""},
        {kLastTable + 1, 0, "", ""}, {40, 0, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToKeyword(c.table, c.value, c.format), c.expected) << c.table << " " << c.value;
}

TEST(Keywords, EveryKeywordRoundTrips) {
    // Walks each table from value 0 up to the first empty keyword; compression is left out because
    // its keywords need a format.
    for (int table = 0; table <= kLastTable; ++table) {
        if (table == kCompression) continue;
        for (int value = 0;; ++value) {
            std::string keyword = ValueToKeyword(table, value);
            if (keyword.empty()) break;
            EXPECT_EQ(KeywordToValue(table, keyword), value) << table << " " << keyword;
        }
    }
}

TEST(Keywords, CompressionKeywordsRoundTripWithinTheirFormat) {
    for (const char* format : {"bmp", "tga", "exr", "png", "tiff"}) {
        int count = 0;
        // Empty keywords are skipped rather than ending the walk, and the count of the ones found
        // is checked per format below.
        for (int value = 0; value < 16; ++value) {
            std::string keyword = ValueToKeyword(kCompression, value, format);
            if (keyword.empty()) continue;
            ++count;
            EXPECT_EQ(KeywordToValue(kCompression, keyword), value) << format << " " << keyword;
        }
        // Expected keyword counts are 9 for tiff, 5 for exr, 4 for png, and 2 each for bmp and
        // tga.
        int expected = std::string(format) == "tiff" ? 9 : std::string(format) == "exr" ? 5
                     : std::string(format) == "png" ? 4 : 2;
        EXPECT_EQ(count, expected) << format;
    }
    // Without a format no compression keyword comes back, and the format name is matched in any
    // letter case.
    EXPECT_EQ(ValueToKeyword(kCompression, 1, ""), "");
    EXPECT_EQ(ValueToKeyword(kCompression, 6, "TIFF"), "lzw");
}

TEST(Keywords, ListsWhatAUserMayWrite) {
    using List = std::vector<std::string>;
    // Lists come in value order; compression lists only the named format's keywords, dds has just
    // "none", and with no format the list has one entry.
    EXPECT_EQ(keywordList(kSizeUnit), (List{"pixels", "percent"}));
    EXPECT_EQ(keywordList(kCompression, "tga"), (List{"none", "rle"}));
    EXPECT_EQ(keywordList(kCompression, "PNG"), (List{"none", "zlib1", "zlib6", "zlib9"}));
    EXPECT_EQ(keywordList(kCompression, "exr"), (List{"none", "zip", "piz", "pxr24", "b44"}));
    EXPECT_EQ(keywordList(kCompression, "dds"), (List{"none"}));
    EXPECT_EQ(keywordList(kCompression).size(), 1u);
    EXPECT_EQ(keywordList(kDdsCompression), (List{"auto", "dxt1", "dxt5", "bc7", "none", "bc4", "bc5"}));
    EXPECT_EQ(keywordList(kTextureType), (List{"color", "normal", "single"}));
    EXPECT_EQ(keywordList(kDdsQuality), (List{"normal", "best"}));
    // The DDS compression list is the same whatever format is passed.
    EXPECT_EQ(keywordList(kDdsCompression, "dds"), keywordList(kDdsCompression));
    // Table ids outside the range give an empty list.
    EXPECT_TRUE(keywordList(kLastTable + 1).empty());
    EXPECT_TRUE(keywordList(-1).empty());
    // Every listed keyword reads back as its own position in the list.
    for (int table = 0; table <= kLastTable; ++table) {
        if (table == kCompression) continue;
        const List list = keywordList(table);
        // Every table but compression must list at least one keyword.
        ASSERT_FALSE(list.empty()) << table;
        for (std::size_t value = 0; value < list.size(); ++value)
            EXPECT_EQ(KeywordToValue(table, list[value]), static_cast<int>(value)) << table << " " << list[value];
    }
}
