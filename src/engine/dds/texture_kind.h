// The kinds of texture a picture is written as (the Texture Type setting),
// one row each: how a level is averaged, which format AUTO writes, and what
// the channels written hold. The chain and the writer read the row; nothing
// else asks which kind a picture is.
#pragma once

#include "engine/base/pixels.h"
#include "engine/dds/dds_format.h"
#include "engine/mips/mip_chain.h"
#include "engine/mips/texture_pixels.h"
#include "settings/choices.h"
#include "settings/settings.h"

struct TextureKindRow {
    TextureType type;
    Averaging averaging;      // how a level is averaged
    Averaging srgbAveraging;  // and with sRGB Texture on
    DdsFormat autoFormat;     // what AUTO writes
    DdsFormat autoSoftAlpha;  // and for a picture with soft alpha
    PixelRowRule channels;    // what the top level's pixels become first; null: kept as they are
    bool colour;              // colour and alpha kept: sRGB headers and alpha coverage apply
};

const TextureKindRow& textureKindRow(TextureType type);

// The stored setting as its named value; a value without a keyword (an
// edited configuration file) counts as a colour map.
TextureType textureTypeOf(int stored);

// What the writer does with a picture: the format, what the top level's
// rows become before anything is made of them, and the chain's rule.
struct TexturePlan {
    DdsFormat format = DdsFormat::Dxt1;
    DdsQuality quality = DdsQuality::Normal;  // which block encoders
    PixelRowRule channels = nullptr;
    ChainRule chain;
};

// True when the plan depends on the final picture's alpha (a colour map
// at AUTO).
bool planLooksAtAlpha(const ConversionSettings& settings);

// The plan for the settings, `softAlpha` telling whether some alpha of the
// final picture is neither 0 nor 255 (used only when planLooksAtAlpha).
TexturePlan texturePlan(const ConversionSettings& settings, bool softAlpha);

// The plan for the final picture `top`.
TexturePlan texturePlanForPicture(const ConversionSettings& settings, const PixelLevel& top);

// Applies `channels` to every row of a picture whose rows start at `top`,
// `rowStride` bytes apart, on both cores; nothing for a null rule.
void applyChannels(PixelRowRule channels, std::uint8_t* top, std::ptrdiff_t rowStride, std::uint32_t width,
                   std::uint32_t height);
