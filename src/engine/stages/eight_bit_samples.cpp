// The stage that brings deeper pictures to the 8 bits per sample of the
// colour stages and the writer, after the geometry (which FreeImage does at
// 16 bits as well). 16-bit integer pictures, every 16-bit PNG, hold the same
// picture as an 8-bit file, only finer: each sample is scaled to the
// nearest 8-bit value and alpha is kept. Only floating-point pictures, of
// unbounded range, are tone mapped with Drago's operator.
#include "engine/base/sample_depth.h"
#include "engine/stages/stages.h"

namespace {
constexpr double kDragoGamma = 1.0;
constexpr double kDragoExposure = 0.0;

bool floatingPoint(FIBITMAP* bitmap) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    return type == FIT_RGBF || type == FIT_RGBAF;
}
}  // namespace

ImagePtr applyEightBitSamples(ImagePtr image, const ConversionSettings&, BatchJob&) {
    if (hasSixteenBitSamples(image.get())) return toEightBitSamples(image.get());
    if (image && floatingPoint(image.get())) return ImagePtr(FreeImage_TmoDrago03(image.get(), kDragoGamma, kDragoExposure));
    return image;
}

// A 32-bit picture already has 8 bits per sample.
bool eightBitSamplesLeavesAsIs(const ConversionSettings&, const BatchJob&, ImageExtent) { return true; }
