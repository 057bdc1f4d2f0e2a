// Speed and quality of Best's DXT1 and DXT5 colour searches on the top
// level of one PNG, on one core, as the DDS writer calls them: every block
// gets DXT5's colour half (of its own colours: DXT5 proper first gives
// pixels of alpha 0 the colour of the others), then a DXT1 block from it
// (or the transparent search for a block with a transparent pixel).
// Prints, for each, the
// processor seconds of the search, the PSNR over the colour of pixels
// opaque in both (four decimals, so small losses show) and a checksum of
// the blocks, which shows whether a change kept the bytes.
// Speed is over the thread's processor time, so other programs sharing the
// cores do not count; run it under callgrind for instruction counts.
//   bc1_best_bench <picture.png>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/blocks/bc1_best.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/block_decode.h"
#include "reference_image.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Block (bx, by) row by row, edge pixels repeated.
void blockAt(const ReferenceImage& p, unsigned bx, unsigned by, std::uint8_t out[64]) {
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const unsigned sx = std::min(bx * 4 + x, p.width - 1), sy = std::min(by * 4 + y, p.height - 1);
            std::memcpy(out + (y * 4 + x) * 4, &p.rgba[(std::size_t{sy} * p.width + sx) * 4], 4);
        }
}

struct Score {
    double seconds = 0;
    double squared = 0;
    std::size_t samples = 0;
    std::uint64_t checksum = 14695981039346656037ull;
};

// Adds a block's error over the pixels of the picture (not the repeated
// edge) that are opaque in both, and its bytes to the checksum.
void score(Score& s, const ReferenceImage& p, unsigned bx, unsigned by, const std::uint8_t rgba[64],
           const std::uint8_t block[kBc1BlockBytes], bool dxt1) {
    std::uint8_t shown[64];
    decodeBc1Block(block, shown);
    for (unsigned i = 0; i < 16; ++i) {
        if (bx * 4 + i % 4 >= p.width || by * 4 + i / 4 >= p.height) continue;
        if (rgba[4 * i + 3] < kOpaqueFrom || (dxt1 && shown[4 * i + 3] != 255)) continue;
        for (int c = 0; c < 3; ++c) {
            const double d = shown[4 * i + c] - rgba[4 * i + c];
            s.squared += d * d;
        }
        s.samples += 3;
    }
    for (std::size_t b = 0; b < kBc1BlockBytes; ++b) s.checksum = (s.checksum ^ block[b]) * 1099511628211ull;
}

void print(const char* name, const Score& s) {
    const double mse = s.squared / static_cast<double>(s.samples);
    std::printf("%-5s %8.2f s  %8.4f dB  %016llx\n", name, s.seconds, mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.99,
                static_cast<unsigned long long>(s.checksum));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bc1_best_bench <picture.png>\n");
        return 2;
    }
    const ReferenceImage p = referenceOf(argv[1]);
    if (p.rgba.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Score dxt5, dxt1;
    for (unsigned by = 0; by < (p.height + 3) / 4; ++by)
        for (unsigned bx = 0; bx < (p.width + 3) / 4; ++bx) {
            std::uint8_t rgba[64], half[kBc1BlockBytes], block[kBc1BlockBytes];
            blockAt(p, bx, by, rgba);
            double start = threadSeconds();
            encodeOpaqueColorBlockBest(rgba, half);
            dxt5.seconds += threadSeconds() - start;
            score(dxt5, p, bx, by, rgba, half, false);
            start = threadSeconds();
            if (hasTransparentPixel(rgba)) {
                encodeTransparentBlockBest(rgba, block);
            } else {
                std::memcpy(block, half, kBc1BlockBytes);
                finishOpaqueBlockBest(rgba, block);
            }
            dxt1.seconds += threadSeconds() - start;
            score(dxt1, p, bx, by, rgba, block, true);
        }
    print("DXT5", dxt5);
    print("DXT1", dxt1);
    std::printf("(DXT1's seconds are those after DXT5's colour half, which it starts from)\n");
    return 0;
}
