/*
 * Holds one row per DdsFormat in a table indexed by the enum's value, and answers every per-format
 * question from it: unit counts and level sizes, which block encoder a quality picks, and the sRGB
 * variant of a format. Encoding a unit row gathers each 4 x 4 block from the stored blue-first
 * pixels into red-first order, clamping edge blocks to the last pixel, and hands it to the row's
 * encoder. A format without an encoder copies the pixel row as it stands. Setting values map
 * through a second table to formats, with Auto settled by whether the picture has soft alpha.
 */
#include "engine/dds/dds_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/blocks/bc1_best.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc4_best.h"
#include "engine/blocks/bc4_encode.h"
#include "engine/blocks/bc7_best.h"
#include "engine/blocks/bc7_encode.h"
#include "engine/blocks/dxt5_encode.h"

namespace {

// Rows must stay in the enum's order, because ddsFormatRow indexes the table by the enum value;
// the check below enforces this at compile time. The two BC7 rows share encoders and differ only
// in their DXGI format, and both name Bc7Srgb as their sRGB format.
constexpr std::array<DdsFormatRow, 7> kDdsFormats{{
    {DdsFormat::Dxt1, "DXT1", 4, 8, encodeBc1Block, encodeBc1BlockBest, "DXT1", 0, DdsFormat::Dxt1},
    {DdsFormat::Dxt5, "DXT5", 4, 16, encodeDxt5Block, encodeDxt5BlockBest, "DXT5", 0, DdsFormat::Dxt5},
    {DdsFormat::Bc7, "BC7", 4, 16, encodeBc7Block, encodeBc7BlockBest, "DX10", 98, DdsFormat::Bc7Srgb},  // DXGI_FORMAT_BC7_UNORM
    {DdsFormat::Bgra32, "A8R8G8B8", 1, 4, nullptr, nullptr, nullptr, 0, DdsFormat::Bgra32},
    {DdsFormat::Bc4, "BC4", 4, 8, encodeBc4Block, encodeBc4BlockBest, "ATI1", 0, DdsFormat::Bc4},
    {DdsFormat::Bc5, "BC5", 4, 16, encodeBc5Block, encodeBc5BlockBest, "ATI2", 0, DdsFormat::Bc5},
    {DdsFormat::Bc7Srgb, "BC7 sRGB", 4, 16, encodeBc7Block, encodeBc7BlockBest, "DX10", 99, DdsFormat::Bc7Srgb},  // _UNORM_SRGB
}};

// Fails the build if any row sits at an index other than its format's value, so reordering the
// enum or the table cannot hand one format another's encoders.
static_assert([] {
    for (std::size_t i = 0; i < kDdsFormats.size(); ++i)
        if (static_cast<std::size_t>(kDdsFormats[i].format) != i) return false;
    return true;
}());

// What each setting asks for; Auto is decided by the picture.
constexpr std::array<DdsFormat, 7> kSettingFormats{DdsFormat::Dxt1,   DdsFormat::Dxt1, DdsFormat::Dxt5,
                                                   DdsFormat::Bc7,    DdsFormat::Bgra32, DdsFormat::Bc4,
                                                   DdsFormat::Bc5};
// Every setting keyword needs one entry here; compressionOf treats a stored value as named exactly
// when it indexes this table.
static_assert(kSettingFormats.size() == kDdsCompressionKeywords.size());

}  // namespace

// The format must be one of the enum's values, since the index is used without a range check.
const DdsFormatRow& ddsFormatRow(DdsFormat format) { return kDdsFormats[static_cast<std::size_t>(format)]; }

// Rounds up, so a partial block at the edge counts as a whole unit: a 10-pixel side in 4-pixel
// blocks gives 2 + 1 = 3 units, while single-pixel formats give the side itself.
std::uint32_t unitsAlong(DdsFormat format, std::uint32_t side) {
    const std::uint32_t unit = ddsFormatRow(format).unitSide;
    return side / unit + (side % unit != 0);
}

// Widened to 64 bits before multiplying so that large sides cannot wrap: a 10 x 6 DXT1 level is 3
// x 2 blocks of 8 bytes, which is 48 bytes.
std::uint64_t levelBytes(DdsFormat format, std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{unitsAlong(format, width)} * unitsAlong(format, height) * ddsFormatRow(format).unitBytes;
}

namespace {

// A pixel as a word in memory order, with its first and third bytes
// traded.
std::uint32_t swapRedAndBlue(std::uint32_t word) {
    // On little-endian machines the first byte in memory is bits 0-7 and the third is bits 16-23.
    // On big-endian machines they are bits 24-31 and 8-15, hence the other masks; green and alpha
    // stay put in both.
    if constexpr (std::endian::native == std::endian::little)
        return (word & 0xff00ff00u) | (word >> 16 & 0xffu) | (word & 0xffu) << 16;
    return (word & 0x00ff00ffu) | (word >> 16 & 0xff00u) | (word & 0xff00u) << 16;
}

}  // namespace

void gatherBlock(const PixelLevel& level, std::uint32_t column, std::uint32_t row, std::uint8_t rgba[64]) {
    // Inside the level no edge pixel is repeated: each row of the block is
    // four whole pixels in a row, turned from blue first to red first a
    // word at a time.
    if (column * 4 + 4 <= level.width && row * 4 + 4 <= level.height) {
        for (std::uint32_t y = 0; y < 4; ++y) {
            std::uint32_t words[4];
            // A block column is four 4-byte pixels, hence column * 16. The row is copied into a
            // word array so that the swap can work on whole words.
            std::memcpy(words, pixelRow(level, row * 4 + y) + std::size_t{column} * 16, 16);
            for (std::uint32_t& word : words) word = swapRedAndBlue(word);
            std::memcpy(rgba + y * 16, words, 16);
        }
        return;
    }
    // An edge block clamps each coordinate to the last row or column, so a level 2 pixels wide
    // repeats its right-hand pixel into the block's last two columns.
    for (std::uint32_t y = 0; y < 4; ++y) {
        const std::uint8_t* line = pixelRow(level, std::min(row * 4 + y, level.height - 1));
        for (std::uint32_t x = 0; x < 4; ++x) {
            // Stored blue, green, red, alpha; the encoders take red first.
            const std::uint8_t* pixel = line + std::size_t{std::min(column * 4 + x, level.width - 1)} * 4;
            std::uint8_t* target = rgba + (y * 4 + x) * 4;
            target[0] = pixel[2];
            target[1] = pixel[1];
            target[2] = pixel[0];
            target[3] = pixel[3];
        }
    }
}

// Best picks the row's slower search and any other quality picks the quick encoder. Both are null
// for Bgra32, and encodeUnitRow takes that null as the cue to copy pixels instead.
BlockEncoder blockEncoder(DdsFormat format, DdsQuality quality) {
    const DdsFormatRow& row = ddsFormatRow(format);
    return quality == DdsQuality::Best ? row.encodeBest : row.encodeBlock;
}

void encodeUnitRow(DdsFormat format, const PixelLevel& level, std::uint32_t unitRow, std::uint8_t* out,
                   DdsQuality quality) {
    const DdsFormatRow& row = ddsFormatRow(format);
    const BlockEncoder encode = blockEncoder(format, quality);
    // Without an encoder the unit is one pixel and the unit row is one pixel row, so the whole row
    // is copied at four bytes a pixel.
    if (!encode) {
        // A8R8G8B8 stored little-endian is the picture's own blue, green,
        // red, alpha.
        std::memcpy(out, pixelRow(level, unitRow), std::size_t{level.width} * 4);
        return;
    }
    alignas(4) std::uint8_t block[64];
    const std::uint32_t across = unitsAlong(format, level.width);
    // `out` advances by one block's bytes at a time, so the blocks are laid out column by column,
    // in the order the file stores them.
    for (std::uint32_t column = 0; column < across; ++column, out += row.unitBytes) {
        gatherBlock(level, column, unitRow, block);
        encode(block, out);
    }
}

bool hasSoftAlpha(const PixelLevel& level) {
    for (std::uint32_t y = 0; y < level.height; ++y) {
        const std::uint8_t* pixel = pixelRow(level, y) + 3;
        // Branch-free over a row, so the scan runs at memory speed.
        unsigned soft = 0;
        for (std::uint32_t x = 0; x < level.width; ++x, pixel += 4)
            soft |= static_cast<unsigned>(static_cast<std::uint8_t>(*pixel + 1) > 1);
        // Returns at the first row that holds a soft pixel; a picture with only hard alpha is
        // scanned to its end.
        if (soft) return true;
    }
    return false;
}

DdsCompression compressionOf(int stored) {
    // Negative values and values past the table are not named, so they fall back to Auto.
    const bool named = stored >= 0 && static_cast<std::size_t>(stored) < kSettingFormats.size();
    return named ? choiceOf<DdsCompression>(stored) : DdsCompression::Auto;
}

DdsQuality qualityOf(int stored) {
    const bool named = stored >= 0 && static_cast<std::size_t>(stored) < kDdsQualityKeywords.size();
    return named ? choiceOf<DdsQuality>(stored) : DdsQuality::Normal;
}

DdsFormat formatFor(DdsCompression compression, bool softAlpha) {
    const auto index = static_cast<std::size_t>(compression);
    // The range check covers a value cast into the enum from outside the keywords; such values,
    // like Auto, choose by alpha.
    if (compression == DdsCompression::Auto || index >= kSettingFormats.size())
        return softAlpha ? DdsFormat::Dxt5 : DdsFormat::Dxt1;
    return kSettingFormats[index];
}

// Formats without an sRGB variant name themselves in the table, so they come back unchanged.
DdsFormat srgbFormatOf(DdsFormat format) { return ddsFormatRow(format).srgbFormat; }
