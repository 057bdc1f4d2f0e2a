// The best BC7 block encoder through the tests' decoder, held to the quick
// encoder block for block: never a larger error on hard blocks (edges,
// gradients, noise, flat colours, alpha ramps, random blocks), opaque
// blocks kept opaque, the same bytes on any thread, and more of the
// format's modes put to use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bc7_cases.h"
#include "bc7_decode.h"
#include "engine/blocks/bc7_best.h"
#include "engine/blocks/bc7_encode.h"

namespace {

using namespace bc7cases;

// Starts from a zeroed block and returns it by value, so whole blocks can be compared with == and
// stored in vectors.
Block encodeBest(const Pixels& p) {
    Block b{};
    encodeBc7BlockBest(p.data(), b.data());
    return b;
}

// Same wrapper for the quick encoder, so both encoders get identical input and an identical zeroed
// output buffer.
Block encodeNormal(const Pixels& p) {
    Block b{};
    encodeBc7Block(p.data(), b.data());
    return b;
}

// Summed squares over all four channels.
long squaredError(const Pixels& a, const Pixels& b) {
    // An exact match gives 0. The largest possible value, every one of the 64 entries off by 255,
    // is 64 × 65025 = 4,161,600.
    long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

int clampByte(int v) { return std::clamp(v, 0, 255); }

// A named maker of 4×4 blocks drawn from the shared engine. Captureless lambdas convert to the
// plain function pointer `make`.
struct Family {
    const char* name;
    Pixels (*make)(std::mt19937& random);
};

std::array<int, 4> randomColour(std::mt19937& random, bool alpha) {
    // Each call draws three or four values, so the alpha flag changes how far the engine advances
    // for every later draw. Opaque colours get alpha 255.
    return {static_cast<int>(random() & 255), static_cast<int>(random() & 255), static_cast<int>(random() & 255),
            alpha ? static_cast<int>(random() & 255) : 255};
}

// Kinds of block that separate a thorough search from a quick one, each
// drawn many times from a fixed seed.
const std::vector<Family>& families() {
    // Built once on the first call and shared by every test, each of which brings its own seeded
    // engine.
    static const std::vector<Family> kFamilies = {
        {"two-colour edge", [](std::mt19937& r) {
             const auto a = randomColour(r, false), b = randomColour(r, false);
             // dx and dy in −1..1 set the edge direction, and at in −2..2 shifts it. 2x−3 maps
             // columns 0..3 to −3, −1, 1, 3. Example: dx 1, dy 0, at 0 gives a in columns 2 and 3
             // and b in columns 0 and 1. With dx = dy = 0 the block is all a when at < 0,
             // otherwise all b.
             const int dx = static_cast<int>(r() % 3) - 1, dy = static_cast<int>(r() % 3) - 1, at = static_cast<int>(r() % 5) - 2;
             return fill([&](int x, int y) { return dx * (2 * x - 3) + dy * (2 * y - 3) > at ? a : b; });
         }},
        {"gradient", [](std::mt19937& r) {
             const auto a = randomColour(r, false), b = randomColour(r, false);
             const int dx = static_cast<int>(r() % 4), dy = static_cast<int>(r() % 4);
             return fill([&](int x, int y) {
                 // t runs from 0 to 3(dx+dy), so pixel (3,3) lands exactly on b. span is floored
                 // at 1, so dx = dy = 0 gives a flat block of a rather than a division by zero.
                 const int t = dx * x + dy * y, span = std::max(3 * (dx + dy), 1);
                 std::array<int, 4> v{};
                 for (std::size_t c = 0; c < 4; ++c) v[c] = a[c] + (b[c] - a[c]) * t / span;
                 return v;
             });
         }},
        {"noise around a colour", [](std::mt19937& r) {
             const auto a = randomColour(r, false);
             // spread is 1..40. Each colour channel gets its own offset in −spread..spread,
             // clamped to a byte, while alpha stays 255.
             const int spread = 1 + static_cast<int>(r() % 40);
             return fill([&](int, int) {
                 std::array<int, 4> v = a;
                 for (std::size_t c = 0; c < 3; ++c) v[c] = clampByte(a[c] + static_cast<int>(r() % (2 * spread + 1)) - spread);
                 return v;
             });
         }},
        {"single colour", [](std::mt19937& r) {
             // A coin flip decides whether the one colour also has a random alpha.
             const auto a = randomColour(r, r() % 2 == 0);
             return fill([&](int, int) { return a; });
         }},
        {"alpha ramp", [](std::mt19937& r) {
             const auto a = randomColour(r, false), b = randomColour(r, false);
             // low is 0..127 and high is 128..255, so the ramp always rises. x+4y runs 0..15,
             // taking alpha from low at (0,0) to high at (3,3).
             const int low = static_cast<int>(r() % 128), high = 128 + static_cast<int>(r() % 128);
             return fill([&](int x, int y) {
                 std::array<int, 4> v = (x + y) % 3 ? a : b;
                 v[3] = low + (high - low) * (x + 4 * y) / 15;
                 return v;
             });
         }},
        {"three regions", [](std::mt19937& r) {
             const auto a = randomColour(r, false), b = randomColour(r, false), c = randomColour(r, false);
             // a takes the six pixels with x+y < 3, b the four others with x > y, and c the
             // remaining six.
             return fill([&](int x, int y) { return x + y < 3 ? a : x > y ? b : c; });
         }},
        {"random", [](std::mt19937& r) {
             // One alpha choice per block, so an opaque random block stays opaque in every pixel.
             const bool alpha = r() % 2 == 0;
             return fill([&](int, int) { return randomColour(r, alpha); });
         }},
    };
    return kFamilies;
}

// Seven families, so each test that uses this count draws 420 blocks.
constexpr int kBlocksPerFamily = 60;

// For each fixed case, the worst single-byte difference is tracked separately for alpha (index 3
// of each pixel) and colour. Each is held to the case's own bound, and the mode is printed when
// one misses.
TEST(Bc7Best, EveryKindOfBlockComesBackWithinItsBound) {
    for (const Case& c : cases()) {
        const Block block = encodeBest(c.pixels);
        const Pixels back = decode(block);
        int colorError = 0, alphaError = 0;
        for (std::size_t i = 0; i < 64; ++i) {
            const int d = std::abs(back[i] - c.pixels[i]);
            int& error = i % 4 == 3 ? alphaError : colorError;
            error = std::max(error, d);
        }
        EXPECT_LE(colorError, c.maxColorError) << c.name << " (mode " << modeOf(block) << ")";
        EXPECT_LE(alphaError, c.maxAlphaError) << c.name << " (mode " << modeOf(block) << ")";
    }
}

TEST(Bc7Best, NeverWorseThanTheQuickEncoderAndOftenBetter) {
    // A fixed seed makes the drawn blocks, and so the totals, the same on every run.
    std::mt19937 random(2026);
    for (const Family& family : families()) {
        long bestTotal = 0, normalTotal = 0;
        for (int k = 0; k < kBlocksPerFamily; ++k) {
            const Pixels p = family.make(random);
            const Block best = encodeBest(p), normal = encodeNormal(p);
            const long bestError = squaredError(decode(best), p), normalError = squaredError(decode(normal), p);
            // Ties are allowed block by block; the strict gain is asked only of the family totals
            // below.
            EXPECT_LE(bestError, normalError) << family.name << " block " << k << " (modes " << modeOf(best) << ", "
                                              << modeOf(normal) << ")";
            bestTotal += bestError;
            normalTotal += normalError;
        }
        // Flat colours are exact either way; everything else leaves the
        // quick encoder something to gain.
        if (normalTotal > 0) {
            EXPECT_LT(bestTotal, normalTotal) << family.name;
        }
    }
    // The fixed cases must also be no worse, but need not be strictly better.
    for (const Case& c : cases()) {
        EXPECT_LE(squaredError(decode(encodeBest(c.pixels)), c.pixels), squaredError(decode(encodeNormal(c.pixels)), c.pixels))
            << c.name;
    }
}

TEST(Bc7Best, FlatBlocksOfEveryValueAreExact) {
    for (int v = 0; v < 256; ++v) {
        // The channels move with v in different ways. Alpha is 255 for odd v and 128..255 for even
        // v, since * binds tighter than &. Decoding must return p byte for byte.
        const int colour[4] = {v, 255 - v, (v * 7) & 255, v % 2 ? 255 : 255 - (v * 3 & 127)};
        const Pixels p = fill([&](int, int) { return std::array{colour[0], colour[1], colour[2], colour[3]}; });
        EXPECT_EQ(decode(encodeBest(p)), p) << "value " << v;
    }
}

TEST(Bc7Best, OpaqueBlocksDecodeWithAlpha255) {
    std::mt19937 random(77);
    for (const Family& family : families())
        for (int k = 0; k < kBlocksPerFamily; ++k) {
            Pixels p = family.make(random);
            // Alpha is forced to 255 even for families that draw it, so the first decoded alpha
            // below 255 stops the test, naming the pixel and the mode.
            for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 255;
            const Block block = encodeBest(p);
            const Pixels back = decode(block);
            for (std::size_t i = 3; i < back.size(); i += 4)
                ASSERT_EQ(back[i], 255) << family.name << " block " << k << " pixel " << i / 4 << " (mode " << modeOf(block) << ")";
        }
}

TEST(Bc7Best, SameBytesForTheSamePixelsOnAnyThread) {
    std::vector<Pixels> inputs;
    std::mt19937 random(5);
    for (const Family& family : families())
        for (int k = 0; k < 10; ++k) inputs.push_back(family.make(random));
    // first is filled serially before the thread starts. second and third are pre-sized, so the
    // two concurrent loops only assign into separate vectors. Matching all three catches state one
    // call leaves for another.
    std::vector<Block> first, second(inputs.size()), third(inputs.size());
    for (const Pixels& p : inputs) first.push_back(encodeBest(p));
    std::thread other([&] {
        for (std::size_t i = 0; i < inputs.size(); ++i) second[i] = encodeBest(inputs[i]);
    });
    for (std::size_t i = 0; i < inputs.size(); ++i) third[i] = encodeBest(inputs[i]);
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
}

TEST(Bc7Best, UsesEveryModeWhereTheQuickEncoderUsesFive) {
    std::set<int> best, normal;
    std::mt19937 random(11);
    for (const Family& family : families())
        for (int k = 0; k < kBlocksPerFamily; ++k) {
            const Pixels p = family.make(random);
            best.insert(modeOf(encodeBest(p)));
            normal.insert(modeOf(encodeNormal(p)));
        }
    // All eight modes must show up over the 420 blocks, and the quick encoder must use strictly
    // fewer distinct modes.
    EXPECT_EQ(best, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_LT(normal.size(), best.size());
}

}  // namespace
