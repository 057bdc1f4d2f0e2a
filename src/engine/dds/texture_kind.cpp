/*
 * Keeps one table row per texture type and turns the settings into the plan the writer and the
 * direct path follow. The rows lie in TextureType order, checked at compile time, so a type
 * indexes its row directly. An unknown stored type falls back to the colour row. The plan's
 * format, averaging and coverage cutoff all come from that row plus the compression, sRGB and
 * coverage settings.
 */
#include "engine/dds/texture_kind.h"

#include <array>

#include "engine/base/two_cores.h"

namespace {

// Only the colour row has different AUTO formats with and without soft alpha, so only it can make
// planLooksAtAlpha true.
constexpr std::array<TextureKindRow, 3> kTextureKinds{{
    {TextureType::Color, Averaging::StoredValues, Averaging::LinearLight, DdsFormat::Dxt1, DdsFormat::Dxt5, nullptr,
     true},
    {TextureType::Normal, Averaging::UnitVectors, Averaging::UnitVectors, DdsFormat::Bc5, DdsFormat::Bc5,
     makeUnitVectorRow, false},
    {TextureType::Single, Averaging::StoredValues, Averaging::StoredValues, DdsFormat::Bc4, DdsFormat::Bc4, makeGreyRow,
     false},
}};
static_assert(kTextureKinds.size() == kTextureTypeKeywords.size());
// Row i must hold type i, otherwise textureKindRow would hand out the wrong row.
static_assert([] {
    for (std::size_t i = 0; i < kTextureKinds.size(); ++i)
        if (static_cast<std::size_t>(kTextureKinds[i].type) != i) return false;
    return true;
}());

}  // namespace

const TextureKindRow& textureKindRow(TextureType type) { return kTextureKinds[static_cast<std::size_t>(type)]; }

// A stored value below 0 or past the last row, such as 3 here, counts as Color.
TextureType textureTypeOf(int stored) {
    const bool named = stored >= 0 && static_cast<std::size_t>(stored) < kTextureKinds.size();
    return named ? choiceOf<TextureType>(stored) : TextureType::Color;
}

bool planLooksAtAlpha(const ConversionSettings& settings) {
    const TextureKindRow& row = textureKindRow(textureTypeOf(settings.TextureType));
    return compressionOf(settings.DDSCompression) == DdsCompression::Auto && row.autoFormat != row.autoSoftAlpha;
}

TexturePlan texturePlan(const ConversionSettings& settings, bool softAlpha) {
    const TextureKindRow& row = textureKindRow(textureTypeOf(settings.TextureType));
    const DdsCompression compression = compressionOf(settings.DDSCompression);
    const bool srgb = settings.SRGBTexture != 0 && row.colour;
    TexturePlan plan;
    // With a set compression, softAlpha plays no part.
    plan.format = compression == DdsCompression::Auto ? (softAlpha ? row.autoSoftAlpha : row.autoFormat)
                                                      : formatFor(compression, false);
    if (srgb) plan.format = srgbFormatOf(plan.format);
    plan.quality = qualityOf(settings.DDSQuality);
    plan.channels = row.channels;
    plan.chain.averaging = srgb ? row.srgbAveraging : row.averaging;
    // A KeepCoverage outside 1 to 255, or any non-colour row, leaves the cutoff at 0.
    const bool coverage = row.colour && settings.KeepCoverage > 0 && settings.KeepCoverage <= 255;
    plan.chain.coverageCutoff = coverage ? static_cast<std::uint8_t>(settings.KeepCoverage) : 0;
    return plan;
}

TexturePlan texturePlanForPicture(const ConversionSettings& settings, const PixelLevel& top) {
    // The short-circuit skips the pass over every pixel in hasSoftAlpha unless the plan depends on
    // it.
    return texturePlan(settings, planLooksAtAlpha(settings) && hasSoftAlpha(top));
}

void applyChannels(PixelRowRule channels, std::uint8_t* top, std::ptrdiff_t rowStride, std::uint32_t width,
                   std::uint32_t height) {
    if (!channels) return;
    // rowStride may be negative, as for the bottom-up view in dds_save.cpp, so each row's start is
    // computed as a signed offset.
    runOnTwoCores(height, [&](std::size_t row) { channels(top + static_cast<std::ptrdiff_t>(row) * rowStride, width); });
}
