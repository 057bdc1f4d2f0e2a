// Speed and quality of the BC7 block encoders (the quick one and the best
// one) beside the DXT1 one, on one PNG: every 4 x 4 block of the picture
// and of its 2 x 2 box-filtered half, each encoder on one core. Prints
// blocks per second and the RGB PSNR of the decoded blocks (over mid grey
// where the picture has alpha), and a checksum of the quick encoder's
// blocks, which shows that a change left its bytes alone. The last line is
// the processor time of the best encoder over the whole chain (every level
// down to 1 x 1), the work a conversion with mipmaps gives it.
// Speed is over the thread's processor time, so other programs sharing the
// cores do not count; the best of `repeats` runs. --write=<folder> stores
// the top level of each BC7 encoder there (normal.dds, best.dds) for
// dds_quality; --top measures the top level alone, without the chain.
//   bc7_bench <picture.png> [repeats] [--top] [--write=<folder>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <fstream>
#include <vector>

#include "dds_blocks.h"
#include "dds_reader.h"
#include "engine/blocks/bc1_encode.h"
#include "engine/blocks/bc7_best.h"
#include "engine/blocks/bc7_encode.h"
#include "reference_image.h"

namespace {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

Picture halved(const Picture& above) {
    Picture p{std::max<std::uint32_t>(above.width / 2, 1), std::max<std::uint32_t>(above.height / 2, 1), {}};
    p.rgba.resize(std::size_t{p.width} * p.height * 4);
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy)
                    for (std::uint32_t dx = 0; dx < 2; ++dx) {
                        const std::uint32_t sx = std::min(2 * x + dx, above.width - 1);
                        const std::uint32_t sy = std::min(2 * y + dy, above.height - 1);
                        sum += above.rgba[(std::size_t{sy} * above.width + sx) * 4 + static_cast<std::size_t>(c)];
                    }
                p.rgba[(std::size_t{y} * p.width + x) * 4 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return p;
}

// Block (bx, by) row by row, edge pixels repeated.
void blockAt(const Picture& p, std::uint32_t bx, std::uint32_t by, std::uint8_t out[64]) {
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::uint32_t sx = std::min(bx * 4 + x, p.width - 1), sy = std::min(by * 4 + y, p.height - 1);
            std::copy_n(&p.rgba[(std::size_t{sy} * p.width + sx) * 4], 4, out + (y * 4 + x) * 4);
        }
}

bool hasAlpha(const Picture& p) {
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        if (p.rgba[i] != 255) return true;
    return false;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double over(int colour, int alpha) { return (colour * alpha + 128.0 * (255 - alpha)) / 255.0; }

double psnr(const Picture& expected, const std::vector<std::uint8_t>& actual, bool composite) {
    double squared = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) {
            const double e = composite ? over(expected.rgba[i + c], expected.rgba[i + 3]) : expected.rgba[i + c];
            const double a = composite ? over(actual[i + c], actual[i + 3]) : actual[i + c];
            squared += (e - a) * (e - a);
        }
    const double mse = squared / static_cast<double>(expected.rgba.size() / 4 * 3);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.99;
}

struct Result {
    double blocksPerSecond = 0;
    double psnr = 0;
    double seconds = 0;
    std::uint64_t checksum = 0;
    std::size_t modeCount[9] = {};  // BC7 blocks by mode (8: none)
    std::string dds;
};

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

template <typename Encode>
Result measure(const Picture& p, BlockFormat format, std::size_t blockBytes, Encode encode, int repeats) {
    const std::uint32_t across = (p.width + 3) / 4, down = (p.height + 3) / 4;
    std::vector<std::uint8_t> pixels(std::size_t{across} * down * 64);
    for (std::uint32_t by = 0; by < down; ++by)
        for (std::uint32_t bx = 0; bx < across; ++bx) blockAt(p, bx, by, &pixels[(std::size_t{by} * across + bx) * 64]);
    const std::size_t count = std::size_t{across} * down;
    std::vector<std::uint8_t> blocks(count * blockBytes);
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const double start = threadSeconds();
        for (std::size_t i = 0; i < count; ++i) encode(&pixels[i * 64], &blocks[i * blockBytes]);
        best = std::min(best, threadSeconds() - start);
    }
    std::string file = ddsFileOfBlocks(p.width, p.height, format, blocks);
    const DdsImage dds = readDds(file);
    if (!dds.ok) {
        std::fprintf(stderr, "decode failed: %s\n", dds.error.c_str());
        std::exit(1);
    }
    Result result{static_cast<double>(count) / best, psnr(p, dds.rgba, hasAlpha(p)), best, fnv1a(blocks), {}, std::move(file)};
    for (std::size_t i = 0; i < blocks.size(); i += blockBytes) {
        int mode = 0;
        while (mode < 8 && !(blocks[i] >> mode & 1)) ++mode;
        ++result.modeCount[mode];
    }
    return result;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void report(const char* name, const Picture& p, int repeats, const std::string& folder = {}) {
    const Result dxt1 = measure(p, BlockFormat::dxt1, kBc1BlockBytes, encodeBc1Block, repeats);
    const Result bc7 = measure(p, BlockFormat::bc7, kBc7BlockBytes, encodeBc7Block, repeats);
    const Result best = measure(p, BlockFormat::bc7, kBc7BlockBytes, encodeBc7BlockBest, repeats);
    std::printf("%-6s %5u x %-5u  DXT1 %6.2f dB %9.0f blocks/s   BC7 %6.2f dB %9.0f blocks/s   BC7 - DXT1 %+.2f dB\n",
                name, p.width, p.height, dxt1.psnr, dxt1.blocksPerSecond, bc7.psnr, bc7.blocksPerSecond,
                bc7.psnr - dxt1.psnr);
    std::printf("%-6s %5u x %-5u  BC7 best %6.2f dB %9.0f blocks/s   best - BC7 %+.2f dB   BC7 checksum %016llx\n",
                name, p.width, p.height, best.psnr, best.blocksPerSecond, best.psnr - bc7.psnr,
                static_cast<unsigned long long>(bc7.checksum));
    if (!folder.empty()) {
        writeFile(folder + "/normal.dds", bc7.dds);
        writeFile(folder + "/best.dds", best.dds);
    }
    for (const Result* r : {&bc7, &best}) {
        std::printf("%-6s %s modes:", name, r == &bc7 ? "BC7     " : "BC7 best");
        for (int mode = 0; mode < 8; ++mode) std::printf(" %d:%zu", mode, r->modeCount[mode]);
        std::printf("\n");
    }
}

// Processor seconds of the best BC7 encoder over every level of the chain.
void reportChain(const Picture& top) {
    double seconds = 0;
    Picture level = top;
    for (;;) {
        seconds += measure(level, BlockFormat::bc7, kBc7BlockBytes, encodeBc7BlockBest, 1).seconds;
        if (level.width == 1 && level.height == 1) break;
        level = halved(level);
    }
    std::printf("chain  %5u x %-5u  BC7 best, every level: %.2f s of one core\n", top.width, top.height, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bc7_bench <picture.png> [repeats] [--top] [--write=<folder>]\n");
        return 2;
    }
    int repeats = 1;
    bool topOnly = false;
    std::string folder;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--top") topOnly = true;
        else if (argument.rfind("--write=", 0) == 0) folder = argument.substr(8);
        else repeats = std::max(1, std::atoi(argument.c_str()));
    }
    const ReferenceImage ref = referenceOf(argv[1]);
    if (ref.rgba.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const Picture top{ref.width, ref.height, ref.rgba};
    report("top", top, repeats, folder);
    if (topOnly) return 0;
    report("half", halved(top), repeats);
    reportChain(top);
    return 0;
}
