/*
 * Implements the viewer's pixel helpers: box-averaged shrinking, forcing alpha opaque, PSNR
 * between two levels, and the zoom and fit arithmetic. shrinkPixels clamps the target size,
 * allocates packed rows and hands them to shrinkPixelsInto. shrinkPixelsInto cuts the target rows
 * into 16-row bands that the two cores share, and sums each row's source box with the engine's
 * box-row helpers. psnrOverOpaque lines up an RGBA level with a BGRA one by reversing the channel
 * index.
 */
#include "viewer/view_pixels.h"

#include <algorithm>
#include <cmath>

#include "engine/mips/box_shrink.h"
#include "engine/base/two_cores.h"

void shrinkPixelsInto(const PixelLevel& source, std::uint8_t* out, std::ptrdiff_t stride, std::uint32_t width,
                      std::uint32_t height, bool keepAlpha) {
    // An empty source or target writes nothing, so the caller's rows keep what they held.
    if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return;
    // Bands of target rows, shared by both cores; each band sums into its
    // own row of boxes.
    constexpr std::uint32_t kRowsPerBand = 16;
    // The band count rounds up: a height of 40 gives 3 bands, and the min below cuts the last one
    // to rows 32 to 39.
    runOnTwoCores((std::size_t{height} + kRowsPerBand - 1) / kRowsPerBand, [&](std::size_t band) {
        const auto firstTarget = static_cast<std::uint32_t>(band * kRowsPerBand);
        const std::uint32_t endTarget = std::min(firstTarget + kRowsPerBand, height);
        for (std::uint32_t ty = firstTarget; ty < endTarget; ++ty) {
            BoxRow sums = newBoxRow(width, source.width, keepAlpha);
            // The source rows this target row covers, summed into one row of boxes.
            const auto [firstRow, endRow] = boxSpan(ty, height, source.height);
            for (std::uint32_t y = firstRow; y < endRow; ++y) addToBoxRow(sums, pixelRow(source, y), 0, source.width);
            storeBoxRow(sums, out + static_cast<std::ptrdiff_t>(ty) * stride);
        }
    });
}

std::vector<std::uint8_t> shrinkPixels(const PixelLevel& source, std::uint32_t width, std::uint32_t height,
                                       bool keepAlpha) {
    // Each side is held within 1 and the source's side. A 0x0 source still gets a zeroed 1x1
    // buffer, because shrinkPixelsInto returns at once.
    width = std::clamp<std::uint32_t>(width, 1, std::max<std::uint32_t>(source.width, 1));
    height = std::clamp<std::uint32_t>(height, 1, std::max<std::uint32_t>(source.height, 1));
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    shrinkPixelsInto(source, out.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height, keepAlpha);
    return out;
}

void makeOpaque(std::uint8_t* pixels, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) pixels[i * 4 + 3] = 255;
}

std::optional<double> psnrOverOpaque(const PixelLevel& shownRgba, const PixelLevel& sourceBgra) {
    if (shownRgba.width != sourceBgra.width || shownRgba.height != sourceBgra.height) return std::nullopt;
    double squared = 0;
    std::uint64_t samples = 0;
    for (std::uint32_t y = 0; y < shownRgba.height; ++y) {
        const std::uint8_t* shown = pixelRow(shownRgba, y);
        const std::uint8_t* source = pixelRow(sourceBgra, y);
        for (std::uint32_t x = 0; x < shownRgba.width; ++x, shown += 4, source += 4) {
            if (shown[3] < 128 || source[3] < 128) continue;
            for (int c = 0; c < 3; ++c) {
                // source[2 - c] takes BGRA's red, green and blue in the order of RGBA's.
                const double d = static_cast<double>(shown[c]) - static_cast<double>(source[2 - c]);
                squared += d * d;
            }
            samples += 3;
        }
    }
    if (samples == 0) return std::nullopt;
    const double mse = squared / static_cast<double>(samples);
    // An MSE of 1 gives 10 log10(65025), about 48.13 dB. Zero error, or anything above 99.99,
    // gives 99.99.
    return mse > 0 ? std::min(99.99, 10 * std::log10(255.0 * 255.0 / mse)) : 99.99;
}

int zoomFactor(Zoom zoom) {
    constexpr int kFactors[kZoomStepCount] = {0, 1, 2, 4};
    // Indexed in enum order, so Fit reads 0.
    return kFactors[static_cast<int>(zoom)];
}

Zoom zoomStep(Zoom zoom, int direction) {
    return static_cast<Zoom>(std::clamp(static_cast<int>(zoom) + direction, 0, kZoomStepCount - 1));
}

double fitScale(std::uint32_t width, std::uint32_t height, int areaWidth, int areaHeight) {
    if (width == 0 || height == 0 || areaWidth <= 0 || areaHeight <= 0) return 0;
    // The smaller ratio fits both sides: a 4096x2048 picture in 800x600 takes min(0.195, 0.293),
    // which is 0.195.
    return std::min(areaWidth / static_cast<double>(width), areaHeight / static_cast<double>(height));
}
