// The box filter works on the stored 8-bit values by default, not on
// linear light: a colour file that is not marked sRGB is blended between
// these levels (trilinear filtering) on the stored values too, and a chain
// averaged in linear light would step in brightness at every level
// boundary against that blend. It also keeps flat areas exactly flat. A
// colour map written as sRGB (--srgb) is averaged in linear light, as its
// reader blends it; a normal map averages its vectors and renormalises
// them (ChainRule, mip_chain.h).
//
// Colour is averaged weighted by alpha, so the colour hidden under
// transparent pixels does not bleed into the opaque pixels of the next
// level (a dark fringe around every cut-out otherwise); alpha itself is
// the plain average, rounded half up, which the writer then splits at 128
// into opaque and transparent as on the full-size picture.
//
// A target pixel covers the 2 x 2 source pixels under it. Where a source
// side is odd, the last target column (row) also takes the last source
// column (row), so no source pixel is dropped.
#include "engine/mips/mip_chain.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/two_cores.h"
#include "engine/mips/alpha_coverage.h"
#include "engine/mips/texture_pixels.h"

namespace {

struct Taps {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

Taps tapsFor(std::uint32_t target, std::uint32_t targetSide, std::uint32_t sourceSide) {
    const std::uint32_t first = std::min(2 * target, sourceSide - 1);
    const std::uint32_t end = target + 1 == targetSide ? sourceSide : first + 2;
    return {first, end - first};
}

// Alpha: the plain mean, rounded half up.
std::uint8_t plainAlphaMean(std::uint32_t alpha, std::uint32_t count) {
    return static_cast<std::uint8_t>((2 * alpha + count) / (2 * count));
}

void averagePixels(const PixelLevel& source, Taps columns, Taps rows, std::uint8_t* out) {
    std::uint32_t plain[3] = {0, 0, 0}, weighted[3] = {0, 0, 0}, alpha = 0;
    std::uint8_t lowestAlpha = 255, highestAlpha = 0;
    for (std::uint32_t y = rows.first; y < rows.first + rows.count; ++y) {
        const std::uint8_t* pixel = pixelRow(source, y) + std::size_t{columns.first} * 4;
        for (std::uint32_t x = 0; x < columns.count; ++x, pixel += 4) {
            for (int c = 0; c < 3; ++c) {
                plain[c] += pixel[c];
                weighted[c] += std::uint32_t{pixel[c]} * pixel[3];
            }
            alpha += pixel[3];
            lowestAlpha = std::min(lowestAlpha, pixel[3]);
            highestAlpha = std::max(highestAlpha, pixel[3]);
        }
    }
    const std::uint32_t count = columns.count * rows.count;
    // Equal alphas weigh alike: the plain average is the weighted one.
    const bool evenAlpha = lowestAlpha == highestAlpha;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(evenAlpha ? (plain[c] + count / 2) / count
                                                     : (weighted[c] + alpha / 2) / alpha);
    out[3] = plainAlphaMean(alpha, count);
}

// sRGB: the stored value of each level of light, and the light halfway
// between neighbouring stored values, where the rounding turns.
struct SrgbTables {
    std::array<float, 256> linear{};
    std::array<float, 255> turns{};
};

float srgbToLinear(float stored) {
    return stored <= 0.04045f ? stored / 12.92f : std::pow((stored + 0.055f) / 1.055f, 2.4f);
}

const SrgbTables& srgbTables() {
    static const SrgbTables tables = [] {
        SrgbTables t;
        for (int i = 0; i < 256; ++i) t.linear[static_cast<std::size_t>(i)] = srgbToLinear(static_cast<float>(i) / 255.0f);
        for (int i = 0; i < 255; ++i) t.turns[static_cast<std::size_t>(i)] = srgbToLinear((static_cast<float>(i) + 0.5f) / 255.0f);
        return t;
    }();
    return tables;
}

std::uint8_t storedSrgb(float light) {
    const auto& turns = srgbTables().turns;
    return static_cast<std::uint8_t>(std::upper_bound(turns.begin(), turns.end(), light) - turns.begin());
}

// The colours in linear light, weighted by alpha as averagePixels weighs them.
void averageLinearLight(const PixelLevel& source, Taps columns, Taps rows, std::uint8_t* out) {
    const auto& linear = srgbTables().linear;
    float plain[3] = {0, 0, 0}, weighted[3] = {0, 0, 0};
    std::uint32_t alpha = 0;
    std::uint8_t lowestAlpha = 255, highestAlpha = 0;
    for (std::uint32_t y = rows.first; y < rows.first + rows.count; ++y) {
        const std::uint8_t* pixel = pixelRow(source, y) + std::size_t{columns.first} * 4;
        for (std::uint32_t x = 0; x < columns.count; ++x, pixel += 4) {
            for (int c = 0; c < 3; ++c) {
                plain[c] += linear[pixel[c]];
                weighted[c] += linear[pixel[c]] * static_cast<float>(pixel[3]);
            }
            alpha += pixel[3];
            lowestAlpha = std::min(lowestAlpha, pixel[3]);
            highestAlpha = std::max(highestAlpha, pixel[3]);
        }
    }
    const std::uint32_t count = columns.count * rows.count;
    const bool evenAlpha = lowestAlpha == highestAlpha;
    for (int c = 0; c < 3; ++c)
        out[c] = storedSrgb(evenAlpha ? plain[c] / static_cast<float>(count) : weighted[c] / static_cast<float>(alpha));
    out[3] = plainAlphaMean(alpha, count);
}

// The colours as vectors (v = rgb / 255 x 2 - 1): their mean, renormalised.
void averageUnitVectors(const PixelLevel& source, Taps columns, Taps rows, std::uint8_t* out) {
    float sum[3] = {0, 0, 0};
    std::uint32_t alpha = 0;
    for (std::uint32_t y = rows.first; y < rows.first + rows.count; ++y) {
        const std::uint8_t* pixel = pixelRow(source, y) + std::size_t{columns.first} * 4;
        for (std::uint32_t x = 0; x < columns.count; ++x, pixel += 4) {
            for (int c = 0; c < 3; ++c) sum[c] += componentOf(pixel[c]);
            alpha += pixel[3];
        }
    }
    storeUnitVector(sum[2], sum[1], sum[0], out);  // stored blue, green, red: z, y, x
    out[3] = plainAlphaMean(alpha, columns.count * rows.count);
}

// The common case: a 2 x 2 footprint whose four alphas agree, where the
// weighted mean is the plain one. Other footprints go the general way.
bool averageEvenFour(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out) {
    const std::uint8_t alpha = upper[3];
    if (upper[7] != alpha || lower[3] != alpha || lower[7] != alpha) return false;
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<std::uint8_t>((upper[c] + upper[c + 4] + lower[c] + lower[c + 4] + 2) >> 2);
    return true;
}

using PixelAverage = void (*)(const PixelLevel&, Taps, Taps, std::uint8_t*);

PixelAverage averageFor(Averaging averaging) {
    switch (averaging) {
        case Averaging::LinearLight: return averageLinearLight;
        case Averaging::UnitVectors: return averageUnitVectors;
        case Averaging::StoredValues: break;
    }
    return averagePixels;
}

// Every level below the top scaled to the top level's coverage, each
// measured on the level as averaged (before any level is scaled).
void keepCoverage(MipChain& chain, std::uint8_t cutoff) {
    const double share = alphaCoverage(chain.levels.front(), cutoff);
    std::uint8_t* level = chain.storage.get();
    for (std::size_t index = 1; index < chain.levels.size(); ++index) {
        const PixelLevel& each = chain.levels[index];
        scaleAlphaToCoverage(level, each, cutoff, share);
        level += std::size_t{each.width} * each.height * 4;
    }
}

}  // namespace

std::uint32_t mipLevelCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t count = 0;
    for (std::uint32_t side = std::max(width, height); side > 0; side /= 2) ++count;
    return width && height ? count : 0;
}

std::uint32_t halfSide(std::uint32_t side) { return std::max<std::uint32_t>(side / 2, 1); }

void halveRows(const PixelLevel& source, std::uint8_t* target, std::uint32_t firstRow, std::uint32_t lastRow,
               Averaging averaging) {
    const std::uint32_t width = halfSide(source.width), height = halfSide(source.height);
    const PixelAverage average = averageFor(averaging);
    for (std::uint32_t y = firstRow; y <= lastRow; ++y) {
        const Taps rows = tapsFor(y, height, source.height);
        std::uint8_t* out = target + std::size_t{y} * width * 4;
        const std::uint8_t* upper = pixelRow(source, rows.first);
        const std::uint8_t* lower = rows.count == 2 ? pixelRow(source, rows.first + 1) : nullptr;
        const bool evenFourFirst = averaging == Averaging::StoredValues && lower;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const Taps columns = tapsFor(x, width, source.width);
            const std::size_t at = std::size_t{columns.first} * 4;
            if (!evenFourFirst || columns.count != 2 || !averageEvenFour(upper + at, lower + at, out))
                average(source, columns, rows, out);
        }
    }
}

bool buildMipChain(const PixelLevel& top, MipChain& chain, ChainRule rule) {
    chain.levels.assign(1, top);
    const std::uint32_t count = mipLevelCount(top.width, top.height);
    std::size_t bytes = 0;
    for (std::uint32_t level = 1, w = top.width, h = top.height; level < count; ++level) {
        w = halfSide(w);
        h = halfSide(h);
        bytes += std::size_t{w} * h * 4;
    }
    chain.storage = newPictureBuffer(bytes);
    if (bytes && !chain.storage) return false;
    std::uint8_t* next = chain.storage.get();
    for (std::uint32_t level = 1; level < count; ++level) {
        const PixelLevel source = chain.levels.back();
        const PixelLevel target{next, static_cast<std::ptrdiff_t>(halfSide(source.width)) * 4, halfSide(source.width),
                                halfSide(source.height)};
        runOnTwoCores(target.height, [&](std::size_t row) {
            const auto y = static_cast<std::uint32_t>(row);
            halveRows(source, next, y, y, rule.averaging);
        });
        next += std::size_t{target.width} * target.height * 4;
        chain.levels.push_back(target);
    }
    if (rule.coverageCutoff) keepCoverage(chain, rule.coverageCutoff);
    return true;
}
