/*
 * Reads DDS files. The header is checked and turned into a DdsFileInfo that names the pixel kind,
 * the size and the byte place of each mip level the file really holds. Two paths decode levels:
 * decodeDdsLevel works on a file already in memory, while openDdsFile keeps a shared descriptor
 * from which readDdsLevel and readDdsLevelShrunk pread one unit row at a time, in bounded chunks,
 * spreading the rows over two cores. WalkState carries the first failure or a stop request between
 * those tasks. Each level's place is checked against its kind's unit size before any decoder runs.
 */
#include "engine/dds/dds_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "engine/blocks/block_decode.h"
#include "engine/mips/box_shrink.h"
#include "engine/base/image_limits.h"
#include "engine/base/two_cores.h"
#include "settings/checked_size.h"

namespace {

// Level data starts after the header, and a DX10 file's first level starts after the longer
// header.
constexpr std::size_t kHeaderBytes = 128;       // "DDS " and the 124-byte header
constexpr std::size_t kDx10HeaderBytes = 148;   // and the 20-byte DX10 extension
// The header's own size field must hold this value; any other value is refused as damaged.
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kDepthFlag = 0x800000;
constexpr std::uint32_t kAlphaPixelsFlag = 0x1;
constexpr std::uint32_t kFourCCFlag = 0x4;
constexpr std::uint32_t kRgbFlag = 0x40;
// Cube maps and volumes are recognised by these caps2 bits and refused by shapeError.
constexpr std::uint32_t kCubeMapCaps2 = 0x200;
constexpr std::uint32_t kVolumeCaps2 = 0x200000;
constexpr std::uint32_t kTexture2D = 3;
constexpr std::uint32_t kTextureCubeMisc = 0x4;

// Offsets into the file.
constexpr std::size_t kHeaderSizeAt = 4, kFlagsAt = 8, kHeightAt = 12, kWidthAt = 16, kDepthAt = 24,
                      kMipCountAt = 28, kPixelFlagsAt = 80, kFourCCAt = 84, kBitCountAt = 88, kMasksAt = 92,
                      kCaps2At = 112, kDxgiFormatAt = 128, kDimensionAt = 132, kMiscFlagAt = 136, kArraySizeAt = 140;

// Reads a little-endian 32-bit word whatever the machine's byte order. The top byte is widened on
// its own, because shifting an int-promoted byte left by 24 could overflow a signed int. The
// caller must ensure that `at + 3` lies within the span.
std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           std::uint32_t{bytes[at + 3]} << 24;
}

// The reader's own table of decodable kinds. It includes Dxt3 and 24-bit pixels, which the
// writer's DdsFormat does not have.
struct KindRow {
    DdsKind kind;
    std::uint32_t unitSide;   // 4 for blocks, 1 for pixels
    std::uint32_t unitBytes;  // of a block or a pixel
    BlockDecoder decode;      // null for pixels
};

constexpr std::array<KindRow, 8> kKinds = {{
    {DdsKind::Dxt1, 4, 8, decodeBc1Block},
    {DdsKind::Dxt3, 4, 16, decodeBc2Block},
    {DdsKind::Dxt5, 4, 16, decodeBc3Block},
    {DdsKind::Bc7, 4, 16, decodeBc7Block},
    {DdsKind::Rgb32, 1, 4, nullptr},
    {DdsKind::Rgb24, 1, 3, nullptr},
    {DdsKind::Bc4, 4, 8, decodeBc4Block},
    {DdsKind::Bc5, 4, 16, decodeBc5Block},
}};

// Every kind an info carries must have a row here, because the row found is used without a check;
// every kind this file's tables produce has one.
const KindRow& kindRow(DdsKind kind) {
    return *std::find_if(kKinds.begin(), kKinds.end(), [kind](const KindRow& row) { return row.kind == kind; });
}

// The pixel format as far as the header names it.
struct PixelFormat {
    DdsKind kind = DdsKind::Dxt1;
    std::string name;
    DdsPixelMasks masks;
};

struct FourCCRow {
    const char* fourCC;
    DdsKind kind;
    const char* name;
};
// BC4 and BC5 each have two FourCCs, so the display name comes from the kind rather than the code
// read.
constexpr std::array<FourCCRow, 7> kFourCCs = {{
    {"DXT1", DdsKind::Dxt1, "DXT1"},
    {"DXT3", DdsKind::Dxt3, "DXT3"},
    {"DXT5", DdsKind::Dxt5, "DXT5"},
    {"ATI1", DdsKind::Bc4, "BC4"},
    {"BC4U", DdsKind::Bc4, "BC4"},
    {"ATI2", DdsKind::Bc5, "BC5"},
    {"BC5U", DdsKind::Bc5, "BC5"},
}};

// The DX10 formats of the kinds read here.
struct DxgiRow {
    std::uint32_t dxgi;
    DdsKind kind;
    const char* name;
    DdsPixelMasks masks;
};
// Masks are listed as red, green, blue, alpha, each as bits of the little-endian pixel word: in
// RGBA order red is the lowest byte, and in BGRA order blue is.
constexpr DdsPixelMasks kRgbaMasks{0xFF, 0xFF00, 0xFF0000, 0xFF000000};
constexpr DdsPixelMasks kBgraMasks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr DdsPixelMasks kBgrxMasks{0xFF0000, 0xFF00, 0xFF, 0};
// Each sRGB entry decodes exactly like its plain twin; only the name records the difference.
constexpr std::array<DxgiRow, 17> kDxgiFormats = {{
    {28, DdsKind::Rgb32, "A8B8G8R8", kRgbaMasks},
    {29, DdsKind::Rgb32, "A8B8G8R8 sRGB", kRgbaMasks},
    {71, DdsKind::Dxt1, "DXT1", {}},
    {72, DdsKind::Dxt1, "DXT1 sRGB", {}},
    {74, DdsKind::Dxt3, "DXT3", {}},
    {75, DdsKind::Dxt3, "DXT3 sRGB", {}},
    {77, DdsKind::Dxt5, "DXT5", {}},
    {78, DdsKind::Dxt5, "DXT5 sRGB", {}},
    {79, DdsKind::Bc4, "BC4", {}},
    {80, DdsKind::Bc4, "BC4", {}},
    {82, DdsKind::Bc5, "BC5", {}},
    {83, DdsKind::Bc5, "BC5", {}},
    {87, DdsKind::Rgb32, "A8R8G8B8", kBgraMasks},
    {88, DdsKind::Rgb32, "X8R8G8B8", kBgrxMasks},
    {91, DdsKind::Rgb32, "A8R8G8B8 sRGB", kBgraMasks},
    {98, DdsKind::Bc7, "BC7", {}},
    {99, DdsKind::Bc7, "BC7 sRGB", {}},
}};

// The usual names of uncompressed layouts; others are named by their size.
struct MaskName {
    std::uint32_t bits;
    DdsPixelMasks masks;
    const char* name;
};
// A usual name is given only when the bit count and all four masks match a row exactly; otherwise
// maskFormat builds a generic name.
constexpr std::array<MaskName, 6> kMaskNames = {{
    {32, kBgraMasks, "A8R8G8B8"},
    {32, kBgrxMasks, "X8R8G8B8"},
    {32, kRgbaMasks, "A8B8G8R8"},
    {32, {0xFF, 0xFF00, 0xFF0000, 0}, "X8B8G8R8"},
    {24, kBgrxMasks, "R8G8B8"},
    {24, {0xFF, 0xFF00, 0xFF0000, 0}, "B8G8R8"},
}};

bool sameMasks(const DdsPixelMasks& a, const DdsPixelMasks& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A mask must be one run of bits within the pixel.
bool usableMask(std::uint32_t mask, std::uint32_t bits) {
    // A mask with bits above the pixel's size is refused. The guard skips the test at 32 bits,
    // where shifting by 32 would be undefined.
    if (bits < 32 && mask >> bits) return false;
    if (!mask) return true;
    // Shifting out the trailing zeros leaves the run at the bottom, and a run of ones plus one
    // shares no bit with it: 0x0F00 gives 0xF, and 0xF & 0x10 is 0. By contrast 0x0500 gives 0x5,
    // and 0x5 & 0x6 is 4, so that mask is refused.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

std::string printableFourCC(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t c = bytes[kFourCCAt + i];
        // Unprintable bytes become '?', so the error text never carries control bytes from the
        // file.
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

std::optional<PixelFormat> dx10Format(std::span<const std::uint8_t> bytes, std::string& error) {
    // The length is checked first because the DX10 fields lie past the 128 bytes the caller has
    // already checked.
    if (bytes.size() < kDx10HeaderBytes) {
        error = "The file ends inside its header";
        return std::nullopt;
    }
    // Anything but exactly one element is refused, including an array size of 0.
    if (wordAt(bytes, kArraySizeAt) != 1) {
        error = "Texture arrays are not supported";
        return std::nullopt;
    }
    if (wordAt(bytes, kMiscFlagAt) & kTextureCubeMisc) {
        error = "Cube maps are not supported";
        return std::nullopt;
    }
    if (wordAt(bytes, kDimensionAt) != kTexture2D) {
        error = "Only two-dimensional textures are supported";
        return std::nullopt;
    }
    const std::uint32_t dxgi = wordAt(bytes, kDxgiFormatAt);
    for (const DxgiRow& row : kDxgiFormats)
        if (row.dxgi == dxgi) return PixelFormat{row.kind, row.name, row.masks};
    // An unknown DXGI format has no row and therefore no name, so it is reported by its number.
    error = "The DXGI format " + std::to_string(dxgi) + " is not supported";
    return std::nullopt;
}

std::optional<PixelFormat> fourCCFormat(std::span<const std::uint8_t> bytes, std::string& error) {
    // The four bytes are compared as they stand, so the FourCC match is case-sensitive.
    const std::string fourCC(reinterpret_cast<const char*>(bytes.data() + kFourCCAt), 4);
    if (fourCC == "DX10") return dx10Format(bytes, error);
    for (const FourCCRow& row : kFourCCs)
        if (fourCC == row.fourCC) return PixelFormat{row.kind, row.name, {}};
    error = "The pixel format \"" + printableFourCC(bytes) + "\" is not supported";
    return std::nullopt;
}

std::optional<PixelFormat> maskFormat(std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint32_t bits = wordAt(bytes, kBitCountAt);
    if (bits != 32 && bits != 24) {
        error = "Uncompressed pixels of " + std::to_string(bits) + " bits are not supported";
        return std::nullopt;
    }
    // The alpha mask counts only when the alpha-pixels flag is set. Without the flag the mask is
    // 0, and channelOf later gives alpha 255 whatever the mask field holds.
    const bool alpha = wordAt(bytes, kPixelFlagsAt) & kAlphaPixelsFlag;
    const DdsPixelMasks masks{wordAt(bytes, kMasksAt), wordAt(bytes, kMasksAt + 4), wordAt(bytes, kMasksAt + 8),
                              alpha ? wordAt(bytes, kMasksAt + 12) : 0};
    for (std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha})
        if (!usableMask(mask, bits)) {
            error = "The pixel masks of the file are not supported";
            return std::nullopt;
        }
    PixelFormat format{bits == 32 ? DdsKind::Rgb32 : DdsKind::Rgb24, {}, masks};
    for (const MaskName& row : kMaskNames)
        if (row.bits == bits && sameMasks(row.masks, masks)) format.name = row.name;
    // For example, 32 bits with an alpha mask that matches no row are named "RGBA 32-bit".
    if (format.name.empty()) format.name = std::string(masks.alpha ? "RGBA " : "RGB ") + std::to_string(bits) + "-bit";
    return format;
}

std::optional<PixelFormat> pixelFormatOf(std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint32_t flags = wordAt(bytes, kPixelFlagsAt);
    // The FourCC flag is tested before the RGB flag, so a header that sets both is read as a
    // FourCC format.
    if (flags & kFourCCFlag) return fourCCFormat(bytes, error);
    if (flags & kRgbFlag) return maskFormat(bytes, error);
    error = "The pixel format of the file is not supported";
    return std::nullopt;
}

// The refusals the header alone decides, in the order a reader meets them.
std::string shapeError(std::span<const std::uint8_t> bytes) {
    // Returns an empty string when the shape is acceptable; the caller tests for emptiness.
    const std::uint32_t caps2 = wordAt(bytes, kCaps2At);
    if (caps2 & kCubeMapCaps2) return "Cube maps are not supported";
    // A depth counts only when the depth flag marks the field as valid, and a depth of 1 is an
    // ordinary two-dimensional picture.
    const bool deep = (wordAt(bytes, kFlagsAt) & kDepthFlag) && wordAt(bytes, kDepthAt) > 1;
    if ((caps2 & kVolumeCaps2) || deep) return "Volume textures are not supported";
    if (wordAt(bytes, kWidthAt) == 0 || wordAt(bytes, kHeightAt) == 0) return "The picture has no pixels";
    return {};
}

// Each mip level halves a side, rounding down, but never goes below 1: 5 becomes 2, and 1 stays 1.
std::uint32_t halfSideOf(std::uint32_t side) { return std::max<std::uint32_t>(side / 2, 1); }

std::uint32_t fullChainLength(std::uint32_t width, std::uint32_t height) {
    // The bit width of the longer side is the number of halvings needed to reach 1, plus one: 256
    // gives 9 levels (256 down to 1), and 300 also gives 9 (300, 150, 75, 37, 18, 9, 4, 2, 1).
    return static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
}

// Places the levels whose bytes the file holds, from `offset` on; the
// sizes are compared with what is left before they are multiplied out, so
// no header value can overflow them.
std::vector<DdsLevelPlace> placeLevels(const KindRow& row, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t count, std::size_t offset, std::size_t fileBytes) {
    std::vector<DdsLevelPlace> levels;
    for (std::uint32_t level = 0; level < count; ++level) {
        // Rounds up to whole units: a 5 x 3 DXT1 level is 2 x 1 blocks of 8 bytes, which is 16
        // bytes.
        const std::int64_t across = (std::int64_t{width} + row.unitSide - 1) / row.unitSide;
        const std::int64_t down = (std::int64_t{height} + row.unitSide - 1) / row.unitSide;
        const auto bytes = checkedSize(across, down, row.unitBytes, fileBytes - offset);
        // When checkedSize gives no size, the loop stops and keeps the levels placed so far, so a
        // file cut short still opens with the levels that fit.
        if (!bytes) break;
        levels.push_back({width, height, offset, static_cast<std::size_t>(*bytes)});
        offset += static_cast<std::size_t>(*bytes);
        width = halfSideOf(width);
        height = halfSideOf(height);
    }
    return levels;
}

// Clears the levels as well, so a refused info carries no places that anything could decode.
DdsFileInfo refused(DdsFileInfo info, std::string error) {
    info.ok = false;
    info.error = std::move(error);
    info.levels.clear();
    return info;
}

// The channel under `mask` of a pixel, widened or narrowed to 8 bits.
std::uint8_t channelOf(std::uint32_t pixel, std::uint32_t mask, std::uint8_t missing) {
    // A channel without a mask takes `missing`, which is 0 for colour and 255 for alpha, so a file
    // without alpha reads as opaque.
    if (!mask) return missing;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> shift;
    // A channel of eight bits or more keeps its top eight bits.
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    // A narrower channel is scaled to 0..255 with rounding: the 5-bit value 31 gives
    // (31*255+15)/31 = 255, and 16 gives (4080+15)/31 = 132.
    return static_cast<std::uint8_t>((value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

// Rows are decoded in bands, the bands shared by both cores.
constexpr std::uint32_t kPixelRowsPerBand = 32;
// Eight block rows are 32 pixel rows, the same height as a band of pixel rows.
constexpr std::uint32_t kBlockRowsPerBand = 8;

std::size_t bandCount(std::uint32_t rows, std::uint32_t perBand) { return (std::size_t{rows} + perBand - 1) / perBand; }

void decodePixelRows(const DdsLevelPlace& place, std::uint32_t pixelBytes, const DdsPixelMasks& masks,
                     const std::uint8_t* data, std::uint8_t* rgba) {
    for (std::uint32_t x = 0; x < place.width; ++x, data += pixelBytes, rgba += 4) {
        std::uint32_t pixel = 0;
        // Builds the pixel from its bytes, low byte first, so a 24-bit pixel fills the word's low
        // three bytes, which is where its masks point.
        for (std::uint32_t b = 0; b < pixelBytes; ++b) pixel |= std::uint32_t{data[b]} << (8 * b);
        rgba[0] = channelOf(pixel, masks.red, 0);
        rgba[1] = channelOf(pixel, masks.green, 0);
        rgba[2] = channelOf(pixel, masks.blue, 0);
        rgba[3] = channelOf(pixel, masks.alpha, 255);
    }
}

void decodePixels(const DdsLevelPlace& place, std::uint32_t pixelBytes, const DdsPixelMasks& masks,
                  const std::uint8_t* data, std::uint8_t* rgba) {
    const std::size_t inStride = std::size_t{place.width} * pixelBytes, outStride = std::size_t{place.width} * 4;
    // Each band writes only its own output rows, so the two cores never write the same bytes.
    runOnTwoCores(bandCount(place.height, kPixelRowsPerBand), [&](std::size_t band) {
        const std::size_t first = band * kPixelRowsPerBand;
        const std::size_t end = std::min<std::size_t>(first + kPixelRowsPerBand, place.height);
        for (std::size_t y = first; y < end; ++y)
            decodePixelRows(place, pixelBytes, masks, data + y * inStride, rgba + y * outStride);
    });
}

void decodeBlockRow(const DdsLevelPlace& place, const KindRow& row, std::uint32_t by, const std::uint8_t* data,
                    std::uint8_t* rgba) {
    const std::uint32_t across = (place.width + 3) / 4;
    const std::size_t stride = std::size_t{place.width} * 4;
    // Edge blocks are cropped: only the block's rows and columns that lie inside the level are
    // copied, so a level 6 pixels wide copies 4 columns and then 2.
    const std::uint32_t rows = std::min<std::uint32_t>(4, place.height - by * 4);
    std::uint8_t block[64];
    for (std::uint32_t bx = 0; bx < across; ++bx, data += row.unitBytes) {
        row.decode(data, block);
        const std::uint32_t columns = std::min<std::uint32_t>(4, place.width - bx * 4);
        std::uint8_t* to = rgba + (std::size_t{by} * 4) * stride + std::size_t{bx} * 16;
        for (std::uint32_t y = 0; y < rows; ++y) std::memcpy(to + y * stride, block + y * 16, columns * 4);
    }
}

void decodeBlocks(const DdsLevelPlace& place, const KindRow& row, const std::uint8_t* data, std::uint8_t* rgba) {
    const std::uint32_t down = (place.height + 3) / 4;
    // The bytes of one block row in the file; block row `by` starts `by` times this many bytes
    // into the level.
    const std::size_t rowBytes = std::size_t{(place.width + 3) / 4} * row.unitBytes;
    runOnTwoCores(bandCount(down, kBlockRowsPerBand), [&](std::size_t band) {
        const auto first = static_cast<std::uint32_t>(band * kBlockRowsPerBand);
        const std::uint32_t end = std::min(first + kBlockRowsPerBand, down);
        for (std::uint32_t by = first; by < end; ++by) decodeBlockRow(place, row, by, data + by * rowBytes, rgba);
    });
}

std::string openError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "The file does not exist";
    case EACCES:
    case EPERM:
        return "The file cannot be read (permission denied)";
    case ELOOP:
        return "The file name is a loop of symbolic links";
    default:
        return std::string("The file cannot be opened (") + std::strerror(error) + ")";
    }
}

std::string typeError(mode_t mode) {
    if (S_ISDIR(mode)) return "This is a folder, not a file";
    if (S_ISFIFO(mode)) return "This is a pipe (FIFO), not a file";
    return "This is not a regular file";
}

// The place must be the one this kind's units need: a record edited by
// hand could otherwise send the decoder past its bytes.
bool placeFitsKind(const DdsLevelPlace& place, const KindRow& row) {
    const auto units = [&](std::uint32_t side) { return (std::int64_t{side} + row.unitSide - 1) / row.unitSide; };
    return checkedSize(units(place.width), units(place.height), row.unitBytes) == place.bytes;
}

// Reads exactly `size` bytes at `offset`; false when the file ends first
// or the read fails.
bool readAt(int fd, std::uint8_t* to, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(offset));
        // An interrupted read is retried. A return of 0 means the file ended early, and it fails
        // just as an error does. Since pread keeps no file position, both cores can read the
        // shared descriptor at the same time.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The header in `bytes` (the start of a file of `fileBytes` bytes) checked
// and the levels the file holds placed.
DdsFileInfo infoOfHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileBytes) {
    DdsFileInfo info;
    info.fileBytes = fileBytes;
    // Each refusal comes before the fields it relies on: first the magic, then the full header
    // length, so later wordAt calls stay in bounds. dx10Format checks its own longer length again.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "DDS ", 4) != 0) return refused(info, "Not a DDS file");
    if (bytes.size() < kHeaderBytes) return refused(info, "The file ends inside its header");
    if (wordAt(bytes, kHeaderSizeAt) != kHeaderSize) return refused(info, "The DDS header is damaged");
    if (std::string shape = shapeError(bytes); !shape.empty()) return refused(info, shape);
    std::string error;
    const std::optional<PixelFormat> format = pixelFormatOf(bytes, error);
    if (!format) return refused(info, error);

    info.kind = format->kind;
    info.kindName = format->name;
    info.masks = format->masks;
    info.width = wordAt(bytes, kWidthAt);
    info.height = wordAt(bytes, kHeightAt);
    if (!fitsImageLimit(info.width, info.height))
        return refused(info, "The picture has more than " + std::to_string(kMaxImagePixels) + " pixels");
    // "DX10" moves the data past the extension only when the FourCC flag is also set, the same
    // condition under which pixelFormatOf read the extension.
    const bool dx10 = std::memcmp(bytes.data() + kFourCCAt, "DX10", 4) == 0 && (wordAt(bytes, kPixelFlagsAt) & kFourCCFlag);
    const std::size_t dataOffset = dx10 ? kDx10HeaderBytes : kHeaderBytes;
    // Writers leave the count 0 for a single level; a count beyond the full
    // chain cannot hold more levels than the chain has.
    const std::uint32_t count =
        std::clamp<std::uint32_t>(wordAt(bytes, kMipCountAt), 1, fullChainLength(info.width, info.height));
    info.levels = placeLevels(kindRow(info.kind), info.width, info.height, count, dataOffset,
                              static_cast<std::size_t>(fileBytes));
    // Even a one-level file must hold its whole top level to be accepted.
    if (info.levels.empty()) return refused(info, "The file ends before the first level's data");
    info.ok = true;
    return info;
}

}  // namespace

// The span is taken as the whole file, so levels are placed against its length.
DdsFileInfo readDdsInfo(std::span<const std::uint8_t> bytes) { return infoOfHeader(bytes, bytes.size()); }

DdsFile openDdsFile(const std::string& path) {
    DdsFile file;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check below then
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.info = refused({}, openError(errno));
        return file;
    }
    // The descriptor is closed once the last DdsFile copy sharing it is gone, so copies of the
    // file handed to other tasks keep it open.
    file.descriptor = std::shared_ptr<const int>(new int(fd), [](const int* held) {
        ::close(*held);
        delete held;
    });
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        file.info = refused({}, openError(errno));
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.info = refused({}, typeError(status.st_mode));
        return file;
    }
    // The modification time recorded here, together with the size stored in the info, is what
    // ddsFileChanged compares against later.
    file.modified = status.st_mtim;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::array<std::uint8_t, kDx10HeaderBytes> header{};
    // Only as much header as the file holds is read, up to the DX10 length; infoOfHeader's length
    // checks refuse a file that is too short.
    const std::size_t headerBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, header.size()));
    // Failing to read bytes that fstat reported as present means the file shrank in between.
    if (!readAt(fd, header.data(), headerBytes, 0)) {
        file.info = refused({}, "The file changed while it was read");
        return file;
    }
    file.info = infoOfHeader({header.data(), headerBytes}, size);
    return file;
}

RgbaPicture decodeDdsLevel(std::span<const std::uint8_t> bytes, const DdsFileInfo& info, std::size_t level) {
    RgbaPicture picture;
    if (!info.ok || level >= info.levels.size()) return picture;
    const DdsLevelPlace& place = info.levels[level];
    // Written so that it cannot overflow: the offset is compared with the size before the
    // subtraction.
    if (place.offset > bytes.size() || place.bytes > bytes.size() - place.offset) return picture;
    const KindRow& row = kindRow(info.kind);
    // The info may come from elsewhere, so its place is checked against the kind again before any
    // decoder runs.
    if (!placeFitsKind(place, row)) return picture;
    picture.width = place.width;
    picture.height = place.height;
    picture.rgba.resize(std::size_t{place.width} * place.height * 4);
    const std::uint8_t* data = bytes.data() + place.offset;
    // Block kinds are decoded by block rows and pixel kinds by pixel rows; for pixel kinds
    // unitBytes is the pixel's size, 3 or 4.
    if (row.decode)
        decodeBlocks(place, row, data, picture.rgba.data());
    else
        decodePixels(place, row.unitBytes, info.masks, data, picture.rgba.data());
    return picture;
}

// ---- reading a level from the open file ------------------------------------

namespace {

// Units (blocks or pixels) read and decoded at once: small buffers on
// every path, however wide the level.
constexpr std::uint32_t kUnitsPerChunk = 4096;

// A box of a shrunk read more unit rows tall than this is stood for by
// this many of them, spread evenly over it: a 16384-row level shrunk to 256
// reads a quarter of its rows, and the mean of a 64-row box differs from
// the mean of 16 of its rows by less than the eye sees in a view or a
// thumbnail.
constexpr std::uint32_t kMostUnitRowsPerBox = 4;

// Decodes `count` units of unit row `unitRow`, from unit column `firstUnit`
// on, into the pixels at `to` (the pixel of the first unit's top-left
// corner in rows `stride` bytes apart).
void decodeUnits(const DdsLevelPlace& place, const KindRow& row, const DdsPixelMasks& masks, std::uint32_t unitRow,
                 std::uint32_t firstUnit, std::uint32_t count, const std::uint8_t* data, std::uint8_t* to,
                 std::size_t stride) {
    if (!row.decode) {
        // For pixel kinds a chunk is a strip one pixel row tall, decoded as though it were a level
        // `count` pixels wide.
        DdsLevelPlace strip = place;
        strip.width = count;
        decodePixelRows(strip, row.unitBytes, masks, data, to);
        return;
    }
    // Only the block rows that lie inside the level are written, so in a level 6 pixels tall the
    // last block row writes 2 rows.
    const std::uint32_t rows = std::min<std::uint32_t>(4, place.height - unitRow * 4);
    std::uint8_t block[64];
    for (std::uint32_t u = 0; u < count; ++u, data += row.unitBytes, to += 16) {
        row.decode(data, block);
        const std::uint32_t columns = std::min<std::uint32_t>(4, place.width - (firstUnit + u) * 4);
        for (std::uint32_t y = 0; y < rows; ++y) std::memcpy(to + y * stride, block + y * 16, columns * 4);
    }
}

// How a walk over a level's units ended, shared by the tasks of both cores.
struct WalkState {
    // Holds Done until something fails; compare_exchange lets only the first failure in, so the
    // result is the first reason seen.
    std::atomic<int> outcome{static_cast<int>(DdsRead::Done)};
    const std::atomic<bool>* stop = nullptr;
    // Polled before each task and before each chunk, so a failure or a stop request ends the walk
    // at the next check.
    bool goOn() const {
        return outcome.load(std::memory_order_relaxed) == static_cast<int>(DdsRead::Done) &&
               !(stop && stop->load(std::memory_order_relaxed));
    }
    void fail(DdsRead why) {
        int expected = static_cast<int>(DdsRead::Done);
        outcome.compare_exchange_strong(expected, static_cast<int>(why));
    }
    DdsRead result() const {
        const auto why = static_cast<DdsRead>(outcome.load());
        // A stop is reported as Stopped only when nothing failed first; a failure keeps its own
        // reason even if a stop was also requested.
        return why == DdsRead::Done && stop && stop->load() ? DdsRead::Stopped : why;
    }
};

// Reads unit row `unitRow` chunk by chunk and hands each decoded strip
// (unitSide pixel rows, stride bytes apart) to `take` with the pixel
// column of its first pixel and its width in pixels.
template <typename Take>
void walkUnitRow(const DdsFile& file, const DdsLevelPlace& place, const KindRow& row, std::uint32_t unitRow,
                 WalkState& walk, Take&& take) {
    const std::uint32_t across = (place.width + row.unitSide - 1) / row.unitSide;
    const std::size_t stride = std::size_t{std::min(across, kUnitsPerChunk)} * row.unitSide * 4;
    // The buffers hold at most kUnitsPerChunk units, so a 65536-pixel-wide DXT1 row of 16384
    // blocks is read in four chunks with small buffers.
    std::vector<std::uint8_t> bytes(std::size_t{std::min(across, kUnitsPerChunk)} * row.unitBytes);
    std::vector<std::uint8_t> strip(stride * row.unitSide);
    // The file position is computed in 64 bits, because the start of a unit row in a large level
    // can pass 32 bits.
    const std::uint64_t rowStart = place.offset + std::uint64_t{unitRow} * across * row.unitBytes;
    for (std::uint32_t first = 0; first < across && walk.goOn(); first += kUnitsPerChunk) {
        const std::uint32_t count = std::min(kUnitsPerChunk, across - first);
        if (!readAt(*file.descriptor, bytes.data(), std::size_t{count} * row.unitBytes,
                    rowStart + std::uint64_t{first} * row.unitBytes)) {
            walk.fail(DdsRead::FileChanged);
            return;
        }
        decodeUnits(place, row, file.info.masks, unitRow, first, count, bytes.data(), strip.data(), stride);
        const std::uint32_t x = first * row.unitSide;
        // The last chunk can cover fewer pixels than its units span: for a width of 10, 3 blocks
        // span 12 pixels but only 10 are handed on.
        take(strip.data(), stride, x, std::min(count * row.unitSide, place.width - x));
    }
}

// Runs `task` on both cores, turning a failed allocation inside it into
// NoMemory instead of the end of the process.
template <typename Task>
void runGuarded(std::size_t count, WalkState& walk, Task&& task) {
    runOnTwoCores(count, [&](std::size_t index) {
        // Once a failure or stop is recorded, the remaining tasks return at once instead of
        // reading.
        if (!walk.goOn()) return;
        try {
            task(index);
        } catch (const std::bad_alloc&) {
            // Only bad_alloc is caught here; any other exception leaves the task unhandled.
            walk.fail(DdsRead::NoMemory);
        }
    });
}

const DdsLevelPlace* usablePlace(const DdsFile& file, std::size_t level) {
    // Returns null for a file that never opened, a refused info, a level past those placed, or a
    // place that does not fit its kind; the readers report all of these as FileChanged.
    if (!file.descriptor || !file.info.ok || level >= file.info.levels.size()) return nullptr;
    const DdsLevelPlace& place = file.info.levels[level];
    return placeFitsKind(place, kindRow(file.info.kind)) ? &place : nullptr;
}

}  // namespace

bool ddsFileChanged(const DdsFile& file) {
    struct stat now {};
    if (!file.descriptor || ::fstat(*file.descriptor, &now) != 0) return true;
    // The file counts as changed when fstat fails, when it has no links left (it was unlinked), or
    // when its size or modification time differs from what was recorded at open.
    return now.st_nlink == 0 || static_cast<std::uint64_t>(now.st_size) != file.info.fileBytes ||
           now.st_mtim.tv_sec != file.modified.tv_sec || now.st_mtim.tv_nsec != file.modified.tv_nsec;
}

DdsRead readDdsLevel(const DdsFile& file, std::size_t level, RgbaPicture& out, const std::atomic<bool>* stop) {
    const DdsLevelPlace* place = usablePlace(file, level);
    if (!place) return DdsRead::FileChanged;
    const KindRow& row = kindRow(file.info.kind);
    RgbaPicture picture;
    try {
        // The whole picture is allocated before any read, so a lack of memory is reported up
        // front. `out` is assigned only on Done and is left untouched after a failure or a stop.
        picture.rgba.resize(std::size_t{place->width} * place->height * 4);
    } catch (const std::bad_alloc&) {
        return DdsRead::NoMemory;
    }
    picture.width = place->width;
    picture.height = place->height;
    const std::uint32_t down = (place->height + row.unitSide - 1) / row.unitSide;
    const std::size_t outStride = std::size_t{place->width} * 4;
    WalkState walk;
    walk.stop = stop;
    // There is one task per unit row, and each writes only its own pixel rows, so the two cores
    // never share output bytes.
    runGuarded(down, walk, [&](std::size_t unitRow) {
        const auto by = static_cast<std::uint32_t>(unitRow);
        // The bottom unit row may cover fewer pixel rows than unitSide when the height is not a
        // multiple of it.
        const std::uint32_t rows = std::min(row.unitSide, place->height - by * row.unitSide);
        std::uint8_t* target = picture.rgba.data() + std::size_t{by} * row.unitSide * outStride;
        walkUnitRow(file, *place, row, by, walk,
                    [&](const std::uint8_t* strip, std::size_t stride, std::uint32_t x, std::uint32_t width) {
                        for (std::uint32_t y = 0; y < rows; ++y)
                            std::memcpy(target + y * outStride + std::size_t{x} * 4, strip + y * stride,
                                        std::size_t{width} * 4);
                    });
    });
    const DdsRead result = walk.result();
    if (result == DdsRead::Done) out = std::move(picture);
    return result;
}

DdsRead readDdsLevelShrunk(const DdsFile& file, std::size_t level, std::uint32_t width, std::uint32_t height,
                           bool keepAlpha, RgbaPicture& out, const std::atomic<bool>* stop) {
    const DdsLevelPlace* place = usablePlace(file, level);
    if (!place) return DdsRead::FileChanged;
    const KindRow& row = kindRow(file.info.kind);
    // The target is clamped to between 1 and the level's size, so the read never enlarges the
    // picture and a request of 0 gives 1.
    width = std::clamp<std::uint32_t>(width, 1, place->width);
    height = std::clamp<std::uint32_t>(height, 1, place->height);
    RgbaPicture picture;
    try {
        picture.rgba.resize(std::size_t{width} * height * 4);
    } catch (const std::bad_alloc&) {
        return DdsRead::NoMemory;
    }
    picture.width = width;
    picture.height = height;
    WalkState walk;
    walk.stop = stop;
    // One task per target row: it reads the unit rows under its box (a
    // unit row on a boundary is read by both neighbours; a tall box is
    // stood for by some of its rows) and adds only its own pixel rows.
    runGuarded(height, walk, [&](std::size_t target) {
        const auto [firstRow, endRow] = boxSpan(static_cast<std::uint32_t>(target), height, place->height);
        BoxRow sums = newBoxRow(width, place->width, keepAlpha);
        const std::uint32_t firstUnit = firstRow / row.unitSide;
        // Counts the unit rows touched by pixel rows [firstRow, endRow): rows 6 to 14 in 4-row
        // blocks touch unit rows 1 to 3, which is three units.
        const std::uint32_t units = (endRow + row.unitSide - 1) / row.unitSide - firstUnit;
        const std::uint32_t taken = std::min(units, kMostUnitRowsPerBox);
        for (std::uint32_t i = 0; i < taken && walk.goOn(); ++i) {
            // Picks `taken` unit rows spread evenly over the box, each from the middle of its
            // share: with 16 units and 4 taken it picks offsets 2, 6, 10 and 14. When taken equals
            // units, every row is picked.
            const std::uint32_t by =
                firstUnit + static_cast<std::uint32_t>((std::uint64_t{i} * units + units / 2) / taken);
            const std::uint32_t top = by * row.unitSide;
            // from and to crop the unit row to the box's pixel rows and to the level's last row:
            // for a box of rows 6..14, the unit row starting at 4 uses its rows 2..3, and the one
            // starting at 8 uses all four.
            const std::uint32_t from = std::max(firstRow, top) - top;
            const std::uint32_t to = std::min({endRow, top + row.unitSide, place->height}) - top;
            walkUnitRow(file, *place, row, by, walk,
                        [&](const std::uint8_t* strip, std::size_t stride, std::uint32_t x, std::uint32_t columns) {
                            for (std::uint32_t y = from; y < to; ++y) addToBoxRow(sums, strip + y * stride, x, columns);
                        });
        }
        // The target row is stored only after all its chosen unit rows have been added to its
        // sums.
        storeBoxRow(sums, picture.rgba.data() + target * width * 4);
    });
    const DdsRead result = walk.result();
    if (result == DdsRead::Done) out = std::move(picture);
    return result;
}
