// Shrinking by box averages: every target pixel is the mean of the box of
// source pixels it covers (boxes of whole pixels, never empty), with the
// colour weighted by alpha when alpha is kept, so a transparent pixel's
// hidden colour does not bleed into its neighbours. The sums take source
// rows as they come, so a caller may hand over a level band by band and
// never hold it whole. Four bytes per pixel, alpha last: RGBA and BGRA
// rows both work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The source columns (or rows) target index i of n covers out of `side`
// (n at most side): [first, end), never empty; the boxes of 0 ... n - 1
// split the side without gap or overlap.
std::pair<std::uint32_t, std::uint32_t> boxSpan(std::uint32_t i, std::uint32_t n, std::uint32_t side);

struct BoxSum {
    std::uint64_t colour[3] = {};
    std::uint64_t alpha = 0;
    std::uint64_t pixels = 0;
};

// The sums of one target row of `sums.size()` pixels over a source row
// `sourceWidth` wide.
struct BoxRow {
    std::vector<BoxSum> sums;
    std::uint32_t sourceWidth = 0;
    bool keepAlpha = true;
};

// A target row of `width` pixels over source rows `sourceWidth` wide; the
// memory is the target row's only.
BoxRow newBoxRow(std::uint32_t width, std::uint32_t sourceWidth, bool keepAlpha);
// Adds `count` source pixels of one row, the first at source column
// `firstColumn`, to the boxes they fall in.
void addToBoxRow(BoxRow& row, const std::uint8_t* pixels, std::uint32_t firstColumn, std::uint32_t count);
// Writes the means of the row's boxes (alpha 255 when alpha is not kept).
void storeBoxRow(const BoxRow& row, std::uint8_t* out);
