#include "engine/mips/box_shrink.h"

#include <algorithm>

std::pair<std::uint32_t, std::uint32_t> boxSpan(std::uint32_t i, std::uint32_t n, std::uint32_t side) {
    const auto first = static_cast<std::uint32_t>(std::uint64_t{i} * side / n);
    const auto last = static_cast<std::uint32_t>(std::uint64_t{i + 1} * side / n);
    return {first, std::max(last, first + 1)};
}

BoxRow newBoxRow(std::uint32_t width, std::uint32_t sourceWidth, bool keepAlpha) {
    return {std::vector<BoxSum>(width), sourceWidth, keepAlpha};
}

void addToBoxRow(BoxRow& row, const std::uint8_t* pixels, std::uint32_t firstColumn, std::uint32_t count) {
    const auto width = static_cast<std::uint32_t>(row.sums.size());
    if (width == 0 || count == 0) return;
    // The box of the first pixel: estimated, then stepped to the one
    // whose span holds it.
    auto target = static_cast<std::uint32_t>(std::uint64_t{firstColumn} * width / row.sourceWidth);
    while (target > 0 && boxSpan(target, width, row.sourceWidth).first > firstColumn) --target;
    std::uint32_t end = boxSpan(target, width, row.sourceWidth).second;
    for (std::uint32_t x = firstColumn; x < firstColumn + count; ++x, pixels += 4) {
        while (x >= end && target + 1 < width) end = boxSpan(++target, width, row.sourceWidth).second;
        BoxSum& sum = row.sums[target];
        const std::uint32_t weight = row.keepAlpha ? pixels[3] : 1;
        for (int c = 0; c < 3; ++c) sum.colour[c] += std::uint64_t{pixels[c]} * weight;
        sum.alpha += weight;
        ++sum.pixels;
    }
}

void storeBoxRow(const BoxRow& row, std::uint8_t* out) {
    for (const BoxSum& sum : row.sums) {
        // Weighted by alpha the divisor is the alpha sum; a box with no
        // alpha at all shows black, which is invisible under alpha 0.
        const std::uint64_t divisor = std::max<std::uint64_t>(sum.alpha, 1);
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum.colour[c] + divisor / 2) / divisor);
        out[3] = row.keepAlpha && sum.pixels ? static_cast<std::uint8_t>((sum.alpha + sum.pixels / 2) / sum.pixels) : 255;
        out += 4;
    }
}
