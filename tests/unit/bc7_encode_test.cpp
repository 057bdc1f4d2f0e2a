// The BC7 block encoder through the tests' decoder (held to Pillow's):
// how close each kind of block comes back, that the bytes do not depend
// on the call or the thread, and that every mode it writes is exercised.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bc7_cases.h"
#include "bc7_decode.h"
#include "dds_blocks.h"
#include "dds_reader.h"
#include "pillow_decode.h"
#include "engine/blocks/bc7_encode.h"
#include "test_support.h"

namespace {

using namespace bc7cases;

// Zeroed block returned by value, so blocks from separate calls and threads compare with ==.
Block encode(const Pixels& p) {
    Block b{};
    encodeBc7Block(p.data(), b.data());
    return b;
}

double psnr(const Pixels& a, const Pixels& b) {
    double squared = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squared += (a[i] - b[i]) * (a[i] - b[i]);
    // Peak 255 over all 64 entries; an exact match returns 99 instead of infinity. Example: every
    // entry off by 1 gives a total of 64, so 10·log10(65025) ≈ 48.1 dB.
    return squared ? 10 * std::log10(255.0 * 255.0 * 64 / squared) : 99;
}

TEST(Bc7Encode, EveryKindOfBlockComesBackWithinItsBound) {
    for (const Case& c : cases()) {
        const Block block = encode(c.pixels);
        const Pixels back = decode(block);
        int colorError = 0, alphaError = 0;
        for (std::size_t i = 0; i < 64; ++i) {
            // The conditional expression picks which of the two maxima this byte updates; index 3
            // of each pixel is alpha.
            const int d = std::abs(back[i] - c.pixels[i]);
            (i % 4 == 3 ? alphaError : colorError) = std::max(i % 4 == 3 ? alphaError : colorError, d);
        }
        EXPECT_LE(colorError, c.maxColorError) << c.name << " (mode " << modeOf(block) << ")";
        EXPECT_LE(alphaError, c.maxAlphaError) << c.name << " (mode " << modeOf(block) << ")";
        // Beyond the worst single byte, the case's minimum PSNR bounds the error over the whole
        // block.
        EXPECT_GE(psnr(c.pixels, back), c.minPsnr) << c.name << " (mode " << modeOf(block) << ")";
    }
}

TEST(Bc7Encode, FlatBlocksOfEveryValueAreExact) {
    for (int v = 0; v < 256; ++v) {
        // Unlike the best encoder's test, alpha here never leaves 128..255 and is 255 only when
        // v·3 & 127 is zero, for example v = 0.
        const int rotated[4] = {v, 255 - v, (v * 7) & 255, 255 - (v * 3 & 127)};
        const Pixels p = fill([&](int, int) { return std::array{rotated[0], rotated[1], rotated[2], rotated[3]}; });
        EXPECT_EQ(decode(encode(p)), p) << "value " << v;
    }
}

TEST(Bc7Encode, SameBytesForTheSamePixelsOnAnyThread) {
    std::vector<Pixels> inputs;
    for (const Case& c : cases()) inputs.push_back(c.pixels);
    // Thirty noise blocks, seeds 10..39, alternate the second argument of noise by seed parity.
    for (unsigned seed = 10; seed < 40; ++seed) inputs.push_back(noise(seed, seed % 2 == 0));
    std::vector<Block> first, second(inputs.size()), third(inputs.size());
    for (const Pixels& p : inputs) first.push_back(encode(p));
    std::thread other([&] {
        for (std::size_t i = 0; i < inputs.size(); ++i) second[i] = encode(inputs[i]);
    });
    for (std::size_t i = 0; i < inputs.size(); ++i) third[i] = encode(inputs[i]);
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
}

TEST(Bc7Encode, WritesEachOfItsModesForSomeBlock) {
    std::set<int> modes;
    for (const Case& c : cases()) modes.insert(modeOf(encode(c.pixels)));
    // Seeds 100..139 draw different noise from the threading test. The set must equal {1, 4, 5, 6,
    // 7} exactly, so an extra mode fails as surely as a missing one.
    for (unsigned seed = 100; seed < 140; ++seed) modes.insert(modeOf(encode(noise(seed, seed % 2 == 0))));
    EXPECT_EQ(modes, (std::set<int>{1, 4, 5, 6, 7}));
}

TEST(Bc7Decode, BlockWithoutAModeIsAllZero) {
    Block block{};
    // Byte 0 stays zero, so no mode bit is set; byte 5 shows other bits do not matter. Prefilling
    // with 7 proves the decoder overwrites every byte with zero.
    block[5] = 0xff;
    Pixels p;
    p.fill(7);
    decodeBc7Block(block.data(), p.data());
    EXPECT_EQ(p, Pixels{});
}

// A block of `mode` with every other bit random.
Block randomBlockOfMode(int mode, std::mt19937& random) {
    Block b{};
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random() & 255);
    // The mode is the lowest set bit of byte 0. The mask clears bits 0..mode, then bit mode is
    // set. Example: mode 3 clears the low four bits and sets bit 3, keeping bits 4..7 random.
    b[0] = static_cast<std::uint8_t>((b[0] & ~((2 << mode) - 1)) | 1 << mode);
    return b;
}

TEST(Bc7Decode, AgreesWithPillowOnEveryModeAndOnTheEncodersBlocks) {
    const std::string python = pythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    // A 64×64 image holds 16 × 16 = 256 blocks.
    constexpr std::uint32_t kSide = 64, kAcross = kSide / 4;
    std::vector<Block> blocks;
    for (const Case& c : cases()) blocks.push_back(encode(c.pixels));
    std::mt19937 random(7);
    while (blocks.size() < kAcross * kAcross) blocks.push_back(randomBlockOfMode(static_cast<int>(blocks.size() % 8), random));
    std::vector<std::uint8_t> bytes;
    for (const Block& b : blocks) bytes.insert(bytes.end(), b.begin(), b.end());

    TempFolder folder;
    writeFileBytes(folder.path + "blocks.dds", ddsFileOfBlocks(kSide, kSide, BlockFormat::bc7, bytes));
    const std::string pillow = pillowRgba(python, folder.path + "blocks.dds", folder.path + "blocks.raw");
    // Pillow's output must be exactly one RGBA image of 64 × 64 × 4 bytes.
    ASSERT_EQ(pillow.size(), std::size_t{kSide} * kSide * 4) << "Pillow did not decode the file";

    // The project's reader takes the same file through the DX10 header.
    const DdsImage dds = readDdsFile(folder.path + "blocks.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    EXPECT_EQ(dds.header.dxgiFormat, kDxgiBc7Unorm);
    ASSERT_EQ(dds.rgba.size(), pillow.size());

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Pixels ours = decode(blocks[i]);
        // Blocks are laid row by row: block i sits at column i % 16 and row i / 16.
        const std::size_t bx = i % kAcross, by = i / kAcross;
        int differing = 0;
        for (std::size_t pixel = 0; pixel < 16; ++pixel)
            for (std::size_t c = 0; c < 4; ++c) {
                // Example: block 17 is bx 1, by 1, and pixel 5 is at row 1, column 1 inside it.
                // That is image pixel (5,5), at byte (5·64+5)·4 = 1300 plus c.
                const std::size_t at = ((by * 4 + pixel / 4) * kSide + bx * 4 + pixel % 4) * 4 + c;
                // Both Pillow and the project's reader are compared with this decoder, so any byte
                // where either differs counts.
                differing += static_cast<std::uint8_t>(pillow[at]) != ours[pixel * 4 + c];
                differing += dds.rgba[at] != ours[pixel * 4 + c];
            }
        EXPECT_EQ(differing, 0) << "block " << i << " mode " << modeOf(blocks[i]);
    }
}

}  // namespace
