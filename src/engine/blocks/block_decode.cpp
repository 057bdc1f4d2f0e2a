/*
 * Turns one compressed 4 x 4 block into 16 RGBA pixels for BC1 to BC5 and BC7. BC1 to BC3 share
 * decodeColorBlock for the colour half, then add alpha either from explicit 4-bit values or from
 * the eight-step block. The eight-step block also fills the single channels of BC4 and BC5. BC7
 * takes its mode from the lowest set bit of the first byte, then reads the 128 bits through one
 * BitReader in a fixed order: mode, partition, rotation, selector, end points, p-bits, index sets.
 * Each pixel is then interpolated between the two end points of its subset using bc7_tables.h.
 */
#include "engine/blocks/block_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/blocks/bc7_tables.h"

namespace {

std::uint16_t halfWord(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

std::uint32_t word(const std::uint8_t* bytes) {
    // bytes[3] is widened to 32 bits before the shift by 24, so a byte of 128 or more cannot shift
    // into the sign bit of an int.
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | std::uint32_t{bytes[3]} << 24;
}

struct Rgb {
    int r, g, b;
};

// Each channel widened by repeating its top bits below it.
Rgb from565(std::uint16_t c) {
    const int r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    // For example, r = 31 gives 248 | 7 = 255, and r = 16 gives 128 | 4 = 132, so 0 and the top
    // value map to 0 and 255.
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

Rgb mix(Rgb a, Rgb b, int wa, int wb, int total) {
    return {(a.r * wa + b.r * wb) / total, (a.g * wa + b.g * wb) / total, (a.b * wa + b.b * wb) / total};
}

// The colour half of a block. DXT3 and DXT5 always use four colours; only
// DXT1 switches to three and transparent black.
void decodeColorBlock(const std::uint8_t* block, bool mayBeTransparent, std::uint8_t rgba[64]) {
    const std::uint16_t c0 = halfWord(block), c1 = halfWord(block + 2);
    Rgb palette[4] = {from565(c0), from565(c1), {}, {}};
    // Equal end points also choose the three-colour palette.
    const bool threeColours = mayBeTransparent && c0 <= c1;
    if (threeColours) {
        palette[2] = mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = {0, 0, 0};
    } else {
        // Integer division truncates, so end points 255 and 0 give 170 and 85.
        palette[2] = mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = mix(palette[0], palette[1], 1, 2, 3);
    }
    const std::uint32_t indices = word(block + 4);
    for (int i = 0; i < 16; ++i) {
        const auto index = static_cast<std::size_t>(indices >> (2 * i) & 3);
        std::uint8_t* pixel = rgba + 4 * i;
        pixel[0] = static_cast<std::uint8_t>(palette[index].r);
        pixel[1] = static_cast<std::uint8_t>(palette[index].g);
        pixel[2] = static_cast<std::uint8_t>(palette[index].b);
        // Only index 3 of the three-colour palette is transparent; every other pixel is opaque.
        pixel[3] = threeColours && index == 3 ? 0 : 255;
    }
}

void decodeExplicitAlpha(const std::uint8_t* block, std::uint8_t rgba[64]) {
    // Two pixels share each byte, low nibble first; multiplying by 17 stretches 0..15 onto 0..255.
    for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = static_cast<std::uint8_t>((block[i / 2] >> (4 * (i % 2)) & 15) * 17);
}

// The eight-step block of DXT5's alpha, BC4 and each half of BC5, into
// one channel of the pixels.
void decodeInterpolated(const std::uint8_t* block, int channel, std::uint8_t rgba[64]) {
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // With a0 = 200 and a1 = 100, palette[2] is (6 * 200 + 100) / 7 = 185; a0 <= a1 instead gives
    // four steps plus fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    std::uint64_t bits = 0;
    // Bytes 2 to 7 hold sixteen 3-bit indices, least significant first; building from block[7]
    // down leaves block[2] in the low bits.
    for (int i = 7; i >= 2; --i) bits = bits << 8 | block[i];
    for (int i = 0; i < 16; ++i) rgba[4 * i + channel] = static_cast<std::uint8_t>(palette[bits >> (3 * i) & 7]);
}

// Reads fields of the 128-bit BC7 block from the lowest bit up.
struct BitReader {
    const std::uint8_t* bytes;
    int position = 0;
};

int readBits(BitReader& reader, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++reader.position)
        value |= (reader.bytes[reader.position / 8] >> (reader.position % 8) & 1) << i;
    return value;
}

// An end point channel of `bits` bits (p-bit included) widened to 8 bits
// by repeating its top bits below it.
int widen(int value, int bits) {
    // A 5-bit 31 shifts to 248, then 248 >> 5 adds 7 to give 255; an 8-bit value passes through
    // unchanged.
    value <<= 8 - bits;
    return value | value >> bits;
}

int bc7ModeOf(std::uint8_t first) {
    for (int mode = 0; mode < 8; ++mode)
        if (first >> mode & 1) return mode;
    // A zero first byte has no set bit and yields -1.
    return -1;
}

// Indices of one set: the anchor pixel of each subset has one bit less.
void readIndices(BitReader& reader, const Bc7Mode& m, int partition, int bits, int out[16]) {
    for (int pixel = 0; pixel < 16; ++pixel) {
        bool anchor = false;
        // An anchor's top index bit is implied zero, so one bit fewer is read there; pixel 0 is
        // always the anchor of subset 0.
        for (int subset = 0; subset < m.subsets; ++subset) anchor |= bc7Anchor(m.subsets, partition, subset) == pixel;
        out[pixel] = readBits(reader, anchor ? bits - 1 : bits);
    }
}

}  // namespace

void decodeBc1Block(const std::uint8_t in[8], std::uint8_t rgba[64]) { decodeColorBlock(in, true, rgba); }

void decodeBc2Block(const std::uint8_t in[16], std::uint8_t rgba[64]) {
    decodeColorBlock(in + 8, false, rgba);
    decodeExplicitAlpha(in, rgba);
}

void decodeBc3Block(const std::uint8_t in[16], std::uint8_t rgba[64]) {
    decodeColorBlock(in + 8, false, rgba);
    decodeInterpolated(in, 3, rgba);
}

void decodeBc4Block(const std::uint8_t in[8], std::uint8_t rgba[64]) {
    decodeInterpolated(in, 0, rgba);
    for (int i = 0; i < 16; ++i) {
        // The decoded red is copied into green and blue so the channel shows as grey.
        rgba[4 * i + 1] = rgba[4 * i + 2] = rgba[4 * i];
        rgba[4 * i + 3] = 255;
    }
}

void decodeBc5Block(const std::uint8_t in[16], std::uint8_t rgba[64]) {
    decodeInterpolated(in, 0, rgba);
    decodeInterpolated(in + 8, 1, rgba);
    for (int i = 0; i < 16; ++i) {
        std::uint8_t* pixel = rgba + 4 * i;
        // Maps 0..255 onto -1..1; after rounding, x and y can make x squared plus y squared exceed
        // 1, so the sum is clamped at zero before sqrt.
        const float x = pixel[0] / 127.5f - 1.0f, y = pixel[1] / 127.5f - 1.0f;
        const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
        pixel[2] = static_cast<std::uint8_t>(std::lround((z + 1.0f) * 127.5f));
        pixel[3] = 255;
    }
}

void decodeBc7Block(const std::uint8_t in[16], std::uint8_t rgba[64]) {
    const int mode = bc7ModeOf(in[0]);
    if (mode < 0) {
        std::memset(rgba, 0, 64);
        return;
    }
    const Bc7Mode& m = kBc7Modes[static_cast<std::size_t>(mode)];
    BitReader reader{in};
    // Skips the mode field itself: mode zero bits and then the set bit.
    readBits(reader, mode + 1);
    const int partition = readBits(reader, m.partitionBits);
    const int rotation = readBits(reader, m.rotationBits);
    const int selector = readBits(reader, m.selectorBits);

    // endpoint[subset * 2 + end][channel], stored bits first.
    int endpoint[6][4] = {};
    const int ends = 2 * m.subsets;
    // Fields are channel-major: every end point's red, then every green, then every blue.
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < ends; ++e) endpoint[e][c] = readBits(reader, m.colorBits);
    for (int e = 0; e < ends; ++e) endpoint[e][3] = m.alphaBits ? readBits(reader, m.alphaBits) : 255;

    int pBit[6] = {};
    if (m.endpointPBits)
        for (int e = 0; e < ends; ++e) pBit[e] = readBits(reader, 1);
    if (m.sharedPBits)
        for (int s = 0; s < m.subsets; ++s) pBit[2 * s] = pBit[2 * s + 1] = readBits(reader, 1);
    // No mode in kBc7Modes sets both kinds of p-bit, so extra is 0 or 1.
    const int extra = m.endpointPBits | m.sharedPBits;
    for (int e = 0; e < ends; ++e) {
        for (int c = 0; c < 3; ++c) endpoint[e][c] = widen(endpoint[e][c] << extra | pBit[e], m.colorBits + extra);
        if (m.alphaBits) endpoint[e][3] = widen(endpoint[e][3] << extra | pBit[e], m.alphaBits + extra);
    }

    int primary[16], secondary[16] = {};
    readIndices(reader, m, partition, m.indexBits, primary);
    if (m.secondIndexBits) readIndices(reader, m, partition, m.secondIndexBits, secondary);
    // Only mode 4 has a selector bit; a value of 1 makes colour use the second index set and alpha
    // the first.
    const bool swapSets = selector == 1;
    const int colorBits = swapSets ? m.secondIndexBits : m.indexBits;
    const int alphaBits = m.secondIndexBits && !swapSets ? m.secondIndexBits : m.indexBits;
    const int* colorIndex = swapSets ? secondary : primary;
    const int* alphaIndex = m.secondIndexBits && !swapSets ? secondary : primary;

    for (int pixel = 0; pixel < 16; ++pixel) {
        const int subset = bc7Subset(m.subsets, partition, pixel);
        const int* first = endpoint[2 * subset];
        const int* second = endpoint[2 * subset + 1];
        const int colorWeight = bc7Weights(colorBits)[colorIndex[pixel]];
        const int alphaWeight = bc7Weights(alphaBits)[alphaIndex[pixel]];
        int value[4];
        for (int c = 0; c < 3; ++c) value[c] = bc7Interpolate(first[c], second[c], colorWeight);
        value[3] = bc7Interpolate(first[3], second[3], alphaWeight);
        // Rotation 1 to 3 swaps the interpolated alpha with red, green or blue.
        if (rotation) std::swap(value[3], value[rotation - 1]);
        for (int c = 0; c < 4; ++c) rgba[4 * pixel + c] = static_cast<std::uint8_t>(value[c]);
    }
}
