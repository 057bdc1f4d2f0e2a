/*
 * Brings images to a bit depth the stages can use. Pictures with 16-bit samples are first scaled
 * to 8 bits, then FreeImage's converter runs, with its standard-type bitmap as the fallback.
 * keepDepthWithin converts only when the depth falls outside the range.
 */
#include "engine/base/depth_24.h"

#include "engine/base/sample_depth.h"

ImagePtr convertTo24Bits(ImagePtr image) {
    if (!image) return image;
    // A 24-bit standard bitmap is handed back unchanged, keeping ownership with the caller, with
    // no copy made.
    if (FreeImage_GetImageType(image.get()) == FIT_BITMAP && FreeImage_GetBPP(image.get()) == 24) return image;
    return convertViaStandardType(image.get(), FreeImage_ConvertTo24Bits);
}

ImagePtr convertViaStandardType(FIBITMAP* bitmap, FIBITMAP* (*convert)(FIBITMAP*)) {
    // FreeImage's standard type would stretch the picture's own darkest to
    // its lightest sample over 0-255; 16-bit samples keep their tones instead.
    if (hasSixteenBitSamples(bitmap)) {
        ImagePtr scaled = toEightBitSamples(bitmap);
        // A failed scaling gives null here rather than trying the 16-bit bitmap directly.
        return scaled ? ImagePtr(convert(scaled.get())) : nullptr;
    }
    ImagePtr converted(convert(bitmap));
    if (!converted) {
        // The intermediate is released when this block ends, while converted keeps only the final
        // result.
        ImagePtr standard(FreeImage_ConvertToStandardType(bitmap, TRUE));
        if (standard) converted.reset(convert(standard.get()));
    }
    return converted;
}

ImagePtr keepDepthWithin(ImagePtr image, int lowest, int highest) {
    // When scaling fails the image becomes null, and the check below returns that null.
    if (hasSixteenBitSamples(image.get())) image = toEightBitSamples(image.get());
    int bpp = imageBpp(image);
    if (!image || (bpp >= lowest && bpp <= highest)) return image;
    return convertTo24Bits(std::move(image));
}
