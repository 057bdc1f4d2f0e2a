#include "engine/mips/texture_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<float, 256> kComponents = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f * 2.0f - 1.0f;
    return table;
}();

// Shorter than this a vector is no more than rounding around zero in every
// channel (128, 128, 128 is 0.0068 long).
constexpr float kShortest = 1.0f / 127.0f;

// How far the squared length of a unit vector stored in 8 bits strays
// from 1: each component by up to 1/255.
constexpr float kUnitRounding = 0.012f;

std::uint8_t storedComponent(float component) {
    return static_cast<std::uint8_t>(std::clamp((component + 1.0f) * 127.5f + 0.5f, 0.0f, 255.0f));
}

}  // namespace

std::uint8_t greyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>(0.2126f * red + 0.7152f * green + 0.0722f * blue + 0.5f);
}

void makeGreyRow(std::uint8_t* bgra, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4) {
        const std::uint8_t grey = greyOf(bgra[2], bgra[1], bgra[0]);
        bgra[0] = bgra[1] = bgra[2] = grey;
        bgra[3] = 255;
    }
}

float componentOf(std::uint8_t stored) { return kComponents[stored]; }

void storeUnitVector(float x, float y, float z, std::uint8_t* bgra) {
    const float squared = x * x + y * y + z * z;
    if (squared < kShortest * kShortest) {
        x = y = 0.0f;
        z = 1.0f;
    } else {
        const float scale = 1.0f / std::sqrt(squared);
        x *= scale, y *= scale, z *= scale;
    }
    bgra[2] = storedComponent(x);
    bgra[1] = storedComponent(y);
    bgra[0] = storedComponent(z);
}

void makeUnitVectorRow(std::uint8_t* bgra, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4) {
        const float vx = kComponents[bgra[2]], vy = kComponents[bgra[1]], vz = kComponents[bgra[0]];
        // A vector already unit length within its 8-bit rounding keeps its
        // bytes: normalising it again would only move it by that rounding.
        const float squared = vx * vx + vy * vy + vz * vz;
        if (std::fabs(squared - 1.0f) > kUnitRounding) storeUnitVector(vx, vy, vz, bgra);
        bgra[3] = 255;
    }
}
