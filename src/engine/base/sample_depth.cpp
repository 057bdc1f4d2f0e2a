/*
 * Scales 16-bit grey, colour and colour-with-alpha bitmaps to 8 bits per sample. sixteenBitKindOf
 * looks the bitmap's type up in kSixteenBitKinds, which gives the depth to allocate and the row
 * function to run. toEightBitSamples allocates a copy of the same width and height, gives an 8-bit
 * grey copy its palette, then scales each row.
 */
#include "engine/base/sample_depth.h"

namespace {

ImagePtr allocateLike(FIBITMAP* bitmap, int bpp) {
    const auto width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const auto height = static_cast<int>(FreeImage_GetHeight(bitmap));
    // The copy has the source's width and height, and only its bits per pixel differ.
    return ImagePtr(FreeImage_Allocate(width, height, bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
}

void fillGreyPalette(FIBITMAP* grey) {
    RGBQUAD* palette = FreeImage_GetPalette(grey);
    // Entry i is the grey level i, so each scaled sample reads back as the same grey.
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<BYTE>(i);
        palette[i] = RGBQUAD{level, level, level, 0};
    }
}

void scaleGreyRow(const BYTE* from, BYTE* to, unsigned width) {
    const auto* samples = reinterpret_cast<const WORD*>(from);
    // Each WORD is one grey sample. For example, 32768 gives (32768 * 255 + 32767) / 65535 = 128,
    // and 65535 gives 255.
    for (unsigned x = 0; x < width; ++x) to[x] = eightBitSample(samples[x]);
}

void scaleColourRow(const BYTE* from, BYTE* to, unsigned width) {
    const auto* pixels = reinterpret_cast<const FIRGB16*>(from);
    for (unsigned x = 0; x < width; ++x, to += 3) {
        // FIRGB16 names its channels, while the FI_RGBA_ offsets place them in FreeImage's 8-bit
        // byte order, so the channels keep their meaning.
        to[FI_RGBA_RED] = eightBitSample(pixels[x].red);
        to[FI_RGBA_GREEN] = eightBitSample(pixels[x].green);
        to[FI_RGBA_BLUE] = eightBitSample(pixels[x].blue);
    }
}

void scaleColourAlphaRow(const BYTE* from, BYTE* to, unsigned width) {
    const auto* pixels = reinterpret_cast<const FIRGBA16*>(from);
    // Alpha is scaled like the colours, so a 16-bit alpha of 65535 stays fully opaque at 255.
    for (unsigned x = 0; x < width; ++x, to += 4) {
        to[FI_RGBA_RED] = eightBitSample(pixels[x].red);
        to[FI_RGBA_GREEN] = eightBitSample(pixels[x].green);
        to[FI_RGBA_BLUE] = eightBitSample(pixels[x].blue);
        to[FI_RGBA_ALPHA] = eightBitSample(pixels[x].alpha);
    }
}

struct SixteenBitKind {
    FREE_IMAGE_TYPE type;
    int eightBitBpp;
    void (*scaleRow)(const BYTE* from, BYTE* to, unsigned width);
};

// Each kind pairs a FreeImage type with its 8-bit depth and row function. The depth 8 entry is the
// one that gets a palette in toEightBitSamples.
constexpr SixteenBitKind kSixteenBitKinds[] = {
    {FIT_UINT16, 8, scaleGreyRow},
    {FIT_RGB16, 24, scaleColourRow},
    {FIT_RGBA16, 32, scaleColourAlphaRow},
};

const SixteenBitKind* sixteenBitKindOf(FIBITMAP* bitmap) {
    if (!bitmap) return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    for (const SixteenBitKind& kind : kSixteenBitKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace

bool hasSixteenBitSamples(FIBITMAP* bitmap) { return sixteenBitKindOf(bitmap) != nullptr; }

ImagePtr toEightBitSamples(FIBITMAP* bitmap) {
    const SixteenBitKind* kind = sixteenBitKindOf(bitmap);
    // Any type other than these three, and a null bitmap, give null.
    if (!kind) return nullptr;
    ImagePtr scaled = allocateLike(bitmap, kind->eightBitBpp);
    if (!scaled) return nullptr;
    if (kind->eightBitBpp == 8) fillGreyPalette(scaled.get());
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    // Row y of the source is scaled into row y of the copy, so both keep the same row order.
    for (unsigned y = 0; y < height; ++y)
        kind->scaleRow(FreeImage_GetScanLine(bitmap, static_cast<int>(y)), FreeImage_GetScanLine(scaled.get(), static_cast<int>(y)),
                       width);
    return scaled;
}
