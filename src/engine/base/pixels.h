// The two shapes a picture's pixels take between the engine's rooms: a
// level of the writer's chain (FreeImage's byte order, any row stride) and a
// decoded picture (red, green, blue, alpha rows top-down), so block codecs,
// PNG files and DDS files can pass pixels without knowing one another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One level's pixels: four bytes per pixel in blue, green, red, alpha order
// (FreeImage's 32-bit layout), `rowStride` bytes from one row to the next
// one down (negative for a bottom-up bitmap viewed top-down).
struct PixelLevel {
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t rowStride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

inline const std::uint8_t* pixelRow(const PixelLevel& level, std::uint32_t y) {
    return level.top + static_cast<std::ptrdiff_t>(y) * level.rowStride;
}

// One decoded level: rows top-down, four bytes per pixel, red, green, blue,
// alpha.
struct RgbaPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
