#include "engine/mips/alpha_coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

using Histogram = std::array<std::uint64_t, 256>;

Histogram alphaHistogram(const PixelLevel& level) {
    Histogram counts{};
    for (std::uint32_t y = 0; y < level.height; ++y) {
        const std::uint8_t* pixel = pixelRow(level, y) + 3;
        for (std::uint32_t x = 0; x < level.width; ++x, pixel += 4) ++counts[*pixel];
    }
    return counts;
}

// The alpha threshold (1 to 256) at and above which the share of pixels
// comes nearest `share`; of equally near ones the one nearest `cutoff`,
// so a level that already keeps its coverage is left as it is.
unsigned thresholdFor(const Histogram& counts, std::uint64_t total, std::uint8_t cutoff, double share) {
    unsigned best = cutoff;
    double bestMiss = 2.0;
    std::uint64_t atOrAbove = 0;  // pixels with alpha >= threshold
    for (unsigned threshold = 256; threshold >= 1; --threshold) {
        if (threshold < 256) atOrAbove += counts[threshold];
        const double miss = std::fabs(static_cast<double>(atOrAbove) / static_cast<double>(total) - share);
        const bool nearer = miss < bestMiss - 1e-12;
        const bool asNearCloser = std::fabs(miss - bestMiss) <= 1e-12 &&
                                  std::abs(static_cast<int>(threshold) - cutoff) < std::abs(static_cast<int>(best) - cutoff);
        if (nearer || asNearCloser) {
            best = threshold;
            bestMiss = miss;
        }
    }
    return best;
}

}  // namespace

double alphaCoverage(const PixelLevel& level, std::uint8_t cutoff) {
    const std::uint64_t total = std::uint64_t{level.width} * level.height;
    if (total == 0) return 0.0;
    const Histogram counts = alphaHistogram(level);
    std::uint64_t passing = 0;
    for (unsigned alpha = cutoff; alpha < 256; ++alpha) passing += counts[alpha];
    return static_cast<double>(passing) / static_cast<double>(total);
}

void scaleAlphaToCoverage(std::uint8_t* writable, const PixelLevel& level, std::uint8_t cutoff, double share) {
    const std::uint64_t total = std::uint64_t{level.width} * level.height;
    if (total == 0 || cutoff == 0) return;
    const unsigned threshold = thresholdFor(alphaHistogram(level), total, cutoff, share);
    if (threshold == cutoff) return;
    // alpha x cutoff / threshold, rounded down, reaches the cut-off exactly
    // when alpha reaches the threshold.
    std::array<std::uint8_t, 256> scaled{};
    for (unsigned alpha = 0; alpha < 256; ++alpha)
        scaled[alpha] = static_cast<std::uint8_t>(std::min<unsigned>(255, alpha * cutoff / threshold));
    for (std::uint32_t y = 0; y < level.height; ++y) {
        std::uint8_t* pixel = writable + static_cast<std::ptrdiff_t>(y) * level.rowStride + 3;
        for (std::uint32_t x = 0; x < level.width; ++x, pixel += 4) *pixel = scaled[*pixel];
    }
}
