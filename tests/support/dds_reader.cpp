/*
 * Parses a DDS byte string into header fields, then decodes each mip level whose data is complete
 * into RGBA. readDds runs the checks in order: header length, magic and size, a known pixel
 * format, sane dimensions, and a complete top level. It then walks the mip chain, using levelBytes
 * to step the offset into the data. decodeBlocks handles block-compressed formats through the
 * engine's block decoders, and decodeUncompressed handles 32-bit masked formats. chainBytes gives
 * the size the header promises, so callers can compare it with what is present.
 */
#include "dds_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/blocks/block_decode.h"
#include "test_support.h"

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kDx10ExtensionBytes = 20;
constexpr std::uint32_t kFourCCFlag = 0x4;
constexpr std::uint32_t kRgbFlag = 0x40;

// Assembles four bytes least significant first, so bytes 01 02 00 00 give 0x201. Callers check the
// length before reading.
std::uint32_t word(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

bool isBc7(const DdsHeader& h) {
    return h.fourCC == "DX10" && (h.dxgiFormat == kDxgiBc7Unorm || h.dxgiFormat == kDxgiBc7UnormSrgb);
}

// BC4 and BC5 as other writers name them: FourCCs ATI1, BC4U, ATI2, BC5U,
// or the DX10 header's unsigned formats.
bool isBc4(const DdsHeader& h) {
    return h.fourCC == "ATI1" || h.fourCC == "BC4U" || (h.fourCC == "DX10" && (h.dxgiFormat == 79 || h.dxgiFormat == 80));
}
bool isBc5(const DdsHeader& h) {
    return h.fourCC == "ATI2" || h.fourCC == "BC5U" || (h.fourCC == "DX10" && (h.dxgiFormat == 82 || h.dxgiFormat == 83));
}

// The 128 bytes cover the four-byte magic and the 124-byte header. DX10 files add their 20-byte
// extension.
std::size_t headerBytes(const DdsHeader& h) { return h.fourCC == "DX10" ? kHeaderBytes + kDx10ExtensionBytes : kHeaderBytes; }

// Block formats round each side up to whole 4x4 blocks. A 5x3 BC7 level is 2 x 1 blocks of 16
// bytes, 32 bytes in all.
std::uint64_t levelBytes(const DdsHeader& h, std::uint32_t width, std::uint32_t height) {
    if (!h.fourCC.empty()) {
        const std::uint64_t blockBytes = h.fourCC == "DXT1" || isBc4(h) ? 8 : 16;
        return std::uint64_t{(width + 3) / 4} * ((height + 3) / 4) * blockBytes;
    }
    return std::uint64_t{width} * height * (h.rgbBitCount / 8);
}

// A mipMapCount of 0 counts as one level. Each side halves but stays at least 1, so 32x8 gives
// 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1.
std::uint64_t chainBytes(const DdsHeader& h) {
    std::uint64_t total = 0;
    std::uint32_t w = h.width, hgt = h.height;
    const std::uint32_t levels = std::max<std::uint32_t>(h.mipMapCount, 1);
    for (std::uint32_t i = 0; i < levels; ++i) {
        total += levelBytes(h, w, hgt);
        w = std::max<std::uint32_t>(w / 2, 1);
        hgt = std::max<std::uint32_t>(hgt / 2, 1);
    }
    return total;
}

void decodeBlocks(const DdsHeader& h, std::uint32_t width, std::uint32_t height, const std::uint8_t* data,
                  std::vector<std::uint8_t>& rgba) {
    // Partial edge blocks still take a whole block. Width 5 gives 2 blocks across, and the loop
    // below keeps only column 4 of the second block.
    const std::uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    const bool dxt1 = h.fourCC == "DXT1";
    const std::size_t blockBytes = dxt1 || isBc4(h) ? 8 : 16;
    for (std::uint32_t by = 0; by < blocksHigh; ++by) {
        for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
            const std::uint8_t* block = data + (std::size_t{by} * blocksWide + bx) * blockBytes;
            std::uint8_t pixels[16][4];
            // DX10 BC4 and BC5 fall through past isBc7 to their own tests. Only DXT5 reaches the
            // last branch, because readDds passes no other format.
            const BlockDecoder decode = isBc7(h)               ? decodeBc7Block
                                        : isBc4(h)             ? decodeBc4Block
                                        : isBc5(h)             ? decodeBc5Block
                                        : dxt1                 ? decodeBc1Block
                                        : h.fourCC == "DXT3" ? decodeBc2Block
                                                               : decodeBc3Block;
            decode(block, &pixels[0][0]);
            for (int i = 0; i < 16; ++i) {
                const std::uint32_t x = bx * 4 + static_cast<std::uint32_t>(i % 4);
                const std::uint32_t y = by * 4 + static_cast<std::uint32_t>(i / 4);
                // Pixels of an edge block beyond the image are decoded but dropped.
                if (x < width && y < height) std::memcpy(&rgba[(std::size_t{y} * width + x) * 4], pixels[i], 4);
            }
        }
    }
}

// Counts the zero bits below the mask, so 0xFF00 gives 8. A zero mask stops at once and gives 0.
int shiftOf(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask, std::uint8_t missing) {
    // With mask 0xFF00 and pixel 0x12345678 this gives 0x56. A channel wider than 8 bits keeps
    // only its low byte. A zero mask yields the given default instead.
    return mask ? static_cast<std::uint8_t>((pixel & mask) >> shiftOf(mask)) : missing;
}

void decodeUncompressed(const DdsHeader& h, std::uint32_t width, std::uint32_t height, const std::uint8_t* data,
                        std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        // Each pixel is four little-endian bytes, matching the 32-bit check in readDds.
        const std::uint32_t pixel =
            static_cast<std::uint32_t>(data[i * 4] | data[i * 4 + 1] << 8 | data[i * 4 + 2] << 16) |
            static_cast<std::uint32_t>(data[i * 4 + 3]) << 24;
        rgba[i * 4] = channel(pixel, h.redMask, 0);
        rgba[i * 4 + 1] = channel(pixel, h.greenMask, 0);
        rgba[i * 4 + 2] = channel(pixel, h.blueMask, 0);
        // Files without an alpha mask decode as opaque.
        rgba[i * 4 + 3] = channel(pixel, h.alphaMask, 255);
    }
}

DdsHeader parseHeader(const std::string& b) {
    DdsHeader h;
    h.magic = b.substr(0, 4);
    h.size = word(b, 4);
    h.flags = word(b, 8);
    h.height = word(b, 12);
    h.width = word(b, 16);
    h.pitchOrLinearSize = word(b, 20);
    h.depth = word(b, 24);
    h.mipMapCount = word(b, 28);
    h.pixelFormatSize = word(b, 76);
    h.pixelFormatFlags = word(b, 80);
    // Without the FourCC flag, fourCC stays empty, which selects the uncompressed path everywhere
    // else.
    if (h.pixelFormatFlags & kFourCCFlag) h.fourCC = b.substr(84, 4);
    h.rgbBitCount = word(b, 88);
    h.redMask = word(b, 92);
    h.greenMask = word(b, 96);
    h.blueMask = word(b, 100);
    h.alphaMask = word(b, 104);
    h.caps = word(b, 108);
    h.caps2 = word(b, 112);
    // Extension fields stay zero when the bytes are missing. readDds then rejects the file.
    if (h.fourCC == "DX10" && b.size() >= kHeaderBytes + kDx10ExtensionBytes) {
        h.dxgiFormat = word(b, 128);
        h.resourceDimension = word(b, 132);
        h.miscFlag = word(b, 136);
        h.arraySize = word(b, 140);
        h.miscFlags2 = word(b, 144);
    }
    return h;
}

// The header parsed so far stays in the returned image beside the error.
DdsImage failed(DdsImage image, std::string why) {
    image.ok = false;
    image.error = std::move(why);
    return image;
}

}  // namespace

std::uint32_t fullMipCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t count = 1;
    // Counts halvings of the longer side down to 1. For 32x32 that is 32, 16, 8, 4, 2, giving 6
    // levels.
    for (std::uint32_t side = std::max(width, height); side > 1; side /= 2) ++count;
    return count;
}

DdsImage readDds(const std::string& bytes) {
    DdsImage image;
    // parseHeader reads up to byte 116, so the length must be checked first.
    if (bytes.size() < kHeaderBytes) return failed(image, "shorter than a DDS header");
    image.header = parseHeader(bytes);
    const DdsHeader& h = image.header;
    if (h.magic != "DDS " || h.size != 124) return failed(image, "not a DDS header");
    if (h.fourCC == "DX10" && bytes.size() < kHeaderBytes + kDx10ExtensionBytes)
        return failed(image, "shorter than a DDS header with its DX10 extension");
    const bool known = h.fourCC == "DXT1" || h.fourCC == "DXT3" || h.fourCC == "DXT5" || isBc7(h) || isBc4(h) || isBc5(h) ||
                       (h.fourCC.empty() && (h.pixelFormatFlags & kRgbFlag) && h.rgbBitCount == 32);
    if (!known)
        return failed(image, "pixel format not decoded here: '" + h.fourCC + "'" +
                                 (h.fourCC == "DX10" ? " DXGI format " + std::to_string(h.dxgiFormat) : ""));
    // The 65536 bound limits the RGBA buffer a level can ask for.
    if (h.width == 0 || h.height == 0 || h.width > 65536 || h.height > 65536) return failed(image, "bad size");
    image.dataSize = bytes.size() - headerBytes(h);
    image.expectedDataSize = chainBytes(h);
    // Only the top level must be complete. Lower levels may be short, and expectedDataSize against
    // dataSize shows how much is missing.
    if (image.dataSize < levelBytes(h, h.width, h.height)) return failed(image, "top level truncated");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + headerBytes(h));
    std::uint64_t offset = 0;
    std::uint32_t width = h.width, height = h.height;
    const std::uint32_t levels = std::max<std::uint32_t>(h.mipMapCount, 1);
    // The loop stops at the first incomplete level or after 32 levels, whatever mipMapCount says.
    for (std::uint32_t i = 0; i < levels && i < 32 && offset + levelBytes(h, width, height) <= image.dataSize; ++i) {
        DdsLevel level{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
        if (h.fourCC.empty()) decodeUncompressed(h, width, height, data + offset, level.rgba);
        else decodeBlocks(h, width, height, data + offset, level.rgba);
        offset += levelBytes(h, width, height);
        image.levels.push_back(std::move(level));
        width = std::max<std::uint32_t>(width / 2, 1);
        height = std::max<std::uint32_t>(height / 2, 1);
    }
    // levels holds at least the top level here, because of the truncation check above.
    image.rgba = image.levels.front().rgba;
    image.ok = true;
    return image;
}

DdsImage readDdsFile(const std::string& path) { return readDds(readFileBytes(path)); }
