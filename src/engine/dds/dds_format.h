// The kinds of DDS file the writer makes, one table row each: how a level
// is cut into units (4 x 4 blocks, or single pixels), the bytes of a unit
// and the procedures that encode one block: the quick one and the one of
// the Best quality.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mips/mip_chain.h"
#include "settings/choices.h"

// Dxt1: BC1 with 1-bit alpha. Dxt5: BC3, an eight-step alpha block beside
// a four-colour block. Bc7: BPTC with the DX10 header. Bgra32: the pixels
// as they are, A8R8G8B8. Bc4: one channel (red), FourCC ATI1. Bc5: two
// channels (red, green), FourCC ATI2. Bc7Srgb: BC7 whose colours a reader
// takes as sRGB.
enum class DdsFormat : std::uint8_t { Dxt1, Dxt5, Bc7, Bgra32, Bc4, Bc5, Bc7Srgb };

// `rgba`: 16 pixels row by row, red, green, blue, alpha.
using BlockEncoder = void (*)(const std::uint8_t rgba[64], std::uint8_t* out);

struct DdsFormatRow {
    DdsFormat format;
    const char* name;          // for logs and tests
    std::uint32_t unitSide;    // 4 for blocks, 1 for single pixels
    std::uint32_t unitBytes;   // bytes of one block or pixel
    BlockEncoder encodeBlock;  // null for single pixels
    BlockEncoder encodeBest;   // the Best quality's search; null for single pixels
    const char* fourCC;        // null for pixels described by masks; "DX10" for a DXGI format
    std::uint32_t dxgiFormat;  // the DX10 header's format, 0 without that header
    DdsFormat srgbFormat;      // the format a colour map marked sRGB is written in
};

const DdsFormatRow& ddsFormatRow(DdsFormat format);

// Units across (or down) a side of `side` pixels.
std::uint32_t unitsAlong(DdsFormat format, std::uint32_t side);

// Bytes of one level of width x height pixels.
std::uint64_t levelBytes(DdsFormat format, std::uint32_t width, std::uint32_t height);

// The block encoder of `format` at `quality`; null for single pixels.
BlockEncoder blockEncoder(DdsFormat format, DdsQuality quality);

// Encodes row `unitRow` of units of `level` (edge blocks padded with the
// nearest pixel) into `out`: unitsAlong(level.width) units, each block by
// the encoder of `quality`.
void encodeUnitRow(DdsFormat format, const PixelLevel& level, std::uint32_t unitRow, std::uint8_t* out,
                   DdsQuality quality = DdsQuality::Normal);

// Copies the 4 x 4 block at block column `column` of block row `row` into
// `rgba` (red first), edge blocks padded with the nearest pixel.
void gatherBlock(const PixelLevel& level, std::uint32_t column, std::uint32_t row, std::uint8_t rgba[64]);

// True when some pixel's alpha is neither 0 nor 255.
bool hasSoftAlpha(const PixelLevel& level);

// The format a compression setting asks for; Auto gives Dxt5 when the
// final picture has soft alpha and Dxt1 otherwise (DXT1's one alpha bit
// holds a cut-out exactly). What Auto gives other kinds of texture is
// theirs to say (texture_kind.h).
DdsFormat formatFor(DdsCompression compression, bool softAlpha);

// The format of a colour map marked sRGB: BC7 gets its sRGB DXGI format,
// the others keep their headers.
DdsFormat srgbFormatOf(DdsFormat format);

// The stored setting as its named value; a value without a keyword (an
// edited configuration file) counts as Auto.
DdsCompression compressionOf(int stored);

// The stored DDS Quality as its named value; a value without a keyword
// counts as Normal.
DdsQuality qualityOf(int stored);

