// Blocks that BC7 encoders are judged on, with the error bounds a sound
// encoder meets: flat colours, gradients, edges, several regions, noise
// and kinds of alpha. The tests of the quick and the best encoder share
// them, with the decode and the mode of a block.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "bc7_decode.h"
#include "engine/blocks/bc7_encode.h"

namespace bc7cases {

// 16 pixels row by row, red, green, blue, alpha.
using Pixels = std::array<std::uint8_t, 64>;

inline Pixels fill(const std::function<std::array<int, 4>(int x, int y)>& pixel) {
    Pixels p{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto v = pixel(x, y);
            for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>((y * 4 + x) * 4 + c)] = static_cast<std::uint8_t>(v[static_cast<std::size_t>(c)]);
        }
    return p;
}

inline Pixels noise(unsigned seed, bool alpha) {
    std::mt19937 random(seed);
    Pixels p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(alpha || i % 4 != 3 ? random() & 255 : 255);
    return p;
}

struct Case {
    const char* name;
    Pixels pixels;
    int maxColorError;  // largest difference of a red, green or blue sample
    int maxAlphaError;
    double minPsnr;     // over all four channels
};

// Bounds a sound encoder meets with some room; the mistakes they are set
// against (a wrong table entry, a swapped end point, a lost p-bit, a
// partition never searched) cost far more.
inline std::vector<Case> cases() {
    return {
        {"black", fill([](int, int) { return std::array{0, 0, 0, 255}; }), 0, 0, 99},
        {"white", fill([](int, int) { return std::array{255, 255, 255, 255}; }), 0, 0, 99},
        {"flat odd colour", fill([](int, int) { return std::array{17, 130, 201, 255}; }), 0, 0, 99},
        {"flat with alpha", fill([](int, int) { return std::array{254, 1, 77, 93}; }), 0, 0, 99},
        {"fully transparent", fill([](int x, int y) { return std::array{x * 60, y * 60, 30, 0}; }), 8, 0, 40},
        {"gradient across", fill([](int x, int) { return std::array{20 + 60 * x, 100 + 20 * x, 200 - 50 * x, 255}; }),
         3, 0, 45},
        {"gradient diagonal", fill([](int x, int y) { return std::array{30 + 13 * (x + y), 90 + 7 * x, 60 + 9 * y, 255}; }),
         6, 0, 38},
        {"edge vertical", fill([](int x, int) { return x < 2 ? std::array{200, 30, 40, 255} : std::array{20, 70, 220, 255}; }),
         3, 0, 45},
        {"edge horizontal", fill([](int, int y) { return y < 3 ? std::array{0, 0, 0, 255} : std::array{255, 255, 255, 255}; }),
         3, 0, 45},
        {"edge diagonal", fill([](int x, int y) { return x > y ? std::array{250, 200, 10, 255} : std::array{10, 90, 140, 255}; }),
         3, 0, 45},
        {"three regions", fill([](int x, int y) {
             return x < 2 ? std::array{220, 20, 20, 255} : y < 2 ? std::array{20, 220, 20, 255} : std::array{20, 20, 220, 255};
         }),
         6, 0, 38},
        {"gradient beside a flat region", fill([](int x, int y) {
             return x < 2 ? std::array{240, 240, 30, 255} : std::array{10 + 30 * y, 20, 200 - 40 * y, 255};
         }),
         8, 0, 40},
        // No line nor two subsets hold it; blue on indices of its own does.
        {"red and green across, blue down", fill([](int x, int y) { return std::array{40 + 50 * x, 200 - 45 * x, 30 + 60 * y, 255}; }),
         10, 0, 34},
        {"noise", noise(1, false), 255, 0, 15},
        {"noise with alpha", noise(2, true), 255, 255, 14},
        {"soft alpha gradient", fill([](int x, int y) { return std::array{180, 120, 60, 16 * (x + 4 * y)}; }), 1, 3, 45},
        {"soft alpha over a gradient", fill([](int x, int y) { return std::array{40 + 50 * y, 200 - 30 * y, 90, 30 + 60 * x}; }),
         6, 4, 38},
        {"binary alpha", fill([](int x, int y) {
             return x + y < 4 ? std::array{30 + 20 * x, 60, 90 + 10 * y, 255} : std::array{0, 0, 0, 0};
         }),
         16, 0, 36},
        {"binary alpha, two colours", fill([](int x, int y) {
             return y < 2 ? std::array{230, 40, 40, x < 2 ? 255 : 0} : std::array{40, 40, 230, x < 2 ? 0 : 255};
         }),
         8, 0, 38},
        {"alpha 128 constant", fill([](int x, int y) { return std::array{10 + 60 * x, 250 - 60 * y, 128, 128}; }), 8, 1, 38},
    };
}

using Block = std::array<std::uint8_t, kBc7BlockBytes>;

inline Pixels decode(const Block& b) {
    Pixels p{};
    decodeBc7Block(b.data(), p.data());
    return p;
}

// The mode of a block: its lowest set bit; 8 for a block of no mode.
inline int modeOf(const Block& b) {
    for (int mode = 0; mode < 8; ++mode)
        if (b[0] >> mode & 1) return mode;
    return 8;
}

}  // namespace bc7cases
