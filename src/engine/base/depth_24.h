// The 24-bit conversion the stages fall back on when FreeImage cannot work
// on an image's current pixel format.
#pragma once

#include "engine/base/image.h"

// Replaces the image by a 24-bit RGB copy (a null image stays null).
// Pictures of 16 bits per sample first go through toEightBitSamples
// (sample_depth.h): FreeImage's own conversion refuses 16-bit grey and cuts
// 16-bit colour down to its high bytes.
// A 24-bit image comes back as it is; null when no conversion exists.
ImagePtr convertTo24Bits(ImagePtr image);

// FreeImage's conversion to a standard depth (FreeImage_ConvertTo24Bits,
// FreeImage_ConvertTo32Bits); 16-bit samples go through toEightBitSamples,
// the float and 32-bit integer types that it refuses through FreeImage's
// 8-bit standard bitmap. Null when no conversion exists.
ImagePtr convertViaStandardType(FIBITMAP* bitmap, FIBITMAP* (*convert)(FIBITMAP*));

// Keeps an image whose bit depth lies within [lowest, highest] and converts
// any other to 24 bits; 16-bit samples are scaled to 8 bits first, so
// 16-bit colour with alpha stays a 32-bit picture with its alpha.
ImagePtr keepDepthWithin(ImagePtr image, int lowest, int highest);
