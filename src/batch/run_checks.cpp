/*
 * Holds the checks made before a conversion run and the preparation of the job. Each check returns
 * a RunCheck code, and runCheckWords maps a code to the console's error words through a table
 * searched in order. checkSettingValues walks a table of pairs: a gate that says whether a setting
 * is in use, and a validator for it. The order of its rows is therefore the order in which
 * failures are reported. prepareRun comes after the checks and is the only step here that changes
 * the job.
 */
#include "batch/run_checks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/dds/dds_save.h"
#include "settings/choices.h"
#include "settings/formats.h"
#include "settings/paths.h"

namespace {

struct CheckWords {
    RunCheck check;
    std::string_view words;
};

// Two pairs of codes share one text: the two output-folder codes and the two watermark-image
// codes. Ok has no row, so it maps to an empty text.
constexpr CheckWords kCheckWords[] = {
    {RunCheck::InvalidInput, "Invalid input file"},
    {RunCheck::EmptyOutputFolder, "Invalid output folder"},
    {RunCheck::InvalidOutputFolder, "Invalid output folder"},
    {RunCheck::InvalidConversionType, "Invalid conversion type"},
    {RunCheck::InvalidBitDepth, "Invalid dds-bpp value"},
    {RunCheck::InvalidCompression, "Invalid dds-compression value"},
    {RunCheck::InvalidQuality, "Invalid dds-quality value"},
    {RunCheck::InvalidTextureType, "Invalid texture-type value"},
    {RunCheck::InvalidKeepCoverage, "Invalid keep-coverage value"},
    {RunCheck::InvalidWidth, "Invalid width value"},
    {RunCheck::InvalidHeight, "Invalid height value"},
    {RunCheck::InvalidBrightness, "Invalid brightness value"},
    {RunCheck::InvalidContrast, "Invalid contrast value"},
    {RunCheck::InvalidGamma, "Invalid gamma value"},
    {RunCheck::EmptyWatermarkImage, "Invalid watermark image"},
    {RunCheck::InvalidWatermarkImage, "Invalid watermark image"},
    {RunCheck::InvalidWatermarkFont, "Invalid watermark font"},
};

// Both ends are included: -100 and 100 pass, 101 fails.
bool inPercentRange(int value) { return value >= -100 && value <= 100; }

// One row for checkSettingValues; `valid` is asked only when `applies` is true for the settings.
struct ValueCheck {
    bool (*applies)(const ConversionSettings&);
    bool (*valid)(const ConversionSettings&);
    RunCheck failure;
};

bool always(const ConversionSettings&) { return true; }
bool resizing(const ConversionSettings& s) { return s.DoImageResize != 0; }
bool correctingColour(const ConversionSettings& s) { return s.DoImageColorCorrection != 0; }

// Order matters: on a resizing run with a bad quality and a bad width, InvalidQuality is returned
// because its row comes first.
const ValueCheck kValueChecks[] = {
    {always, validBitDepth, RunCheck::InvalidBitDepth},
    {always, validCompression, RunCheck::InvalidCompression},
    {always, validQuality, RunCheck::InvalidQuality},
    {always, validTextureType, RunCheck::InvalidTextureType},
    {always, validKeepCoverage, RunCheck::InvalidKeepCoverage},
    {resizing, validWidth, RunCheck::InvalidWidth},
    {resizing, validHeight, RunCheck::InvalidHeight},
    {correctingColour, validBrightness, RunCheck::InvalidBrightness},
    {correctingColour, validContrast, RunCheck::InvalidContrast},
    {correctingColour, validGamma, RunCheck::InvalidGamma},
};

}  // namespace

std::string_view runCheckWords(RunCheck check) {
    // A linear search in which the first matching row wins.
    for (const CheckWords& entry : kCheckWords)
        if (entry.check == check) return entry.words;
    return {};
}

bool validBitDepth(const ConversionSettings& settings) {
    // 0 is accepted apart from the list; prepareRun treats it as choosing the bit depth
    // automatically.
    const std::vector<int> depths = listedDepths("dds");
    return settings.DDSBPP == 0 || std::ranges::find(depths, settings.DDSBPP) != depths.end();
}

// The command line and profiles store only listed keywords; a number
// outside the list comes from a hand-edited configuration file.
bool validCompression(const ConversionSettings& settings) {
    // The value is an index into the keyword list and must lie in [0, count); cmp_less compares
    // the signed int with the size_t count without an implicit conversion.
    return settings.DDSCompression >= 0 && std::cmp_less(settings.DDSCompression, kDdsCompressionKeywords.size());
}

bool validQuality(const ConversionSettings& settings) {
    return settings.DDSQuality >= 0 && std::cmp_less(settings.DDSQuality, kDdsQualityKeywords.size());
}

bool validTextureType(const ConversionSettings& settings) {
    return settings.TextureType >= 0 && std::cmp_less(settings.TextureType, kTextureTypeKeywords.size());
}

// An alpha value: 0 (off) to 255.
bool validKeepCoverage(const ConversionSettings& settings) { return settings.KeepCoverage >= 0 && settings.KeepCoverage <= 255; }

// Only zero is refused here.
bool validWidth(const ConversionSettings& settings) { return settings.ImageWidth != 0; }
bool validHeight(const ConversionSettings& settings) { return settings.ImageHeight != 0; }
bool validBrightness(const ConversionSettings& settings) { return inPercentRange(settings.ImageBrightness); }
bool validContrast(const ConversionSettings& settings) { return inPercentRange(settings.ImageContrast); }

// A NaN gamma (the number reader accepts "NaN") fails both comparisons and
// so is refused.
bool validGamma(const ConversionSettings& settings) { return settings.ImageGamma >= 0.01f && settings.ImageGamma <= 9.99f; }

RunCheck checkOutputFolderExists(const std::string& folder) {
    // An empty path gets its own code, separate from one that is not a folder; -2 is the size
    // value that marks a folder.
    if (folder.empty()) return RunCheck::EmptyOutputFolder;
    return fileSizeQuery(folder) == -2 ? RunCheck::Ok : RunCheck::InvalidOutputFolder;
}

RunCheck checkSettingValues(const ConversionSettings& settings) {
    for (const ValueCheck& check : kValueChecks)
        if (check.applies(settings) && !check.valid(settings)) return check.failure;
    return RunCheck::Ok;
}

RunCheck checkWatermarkImage(const ConversionSettings& settings) {
    // A text watermark or no watermark passes; only the picture kind needs a file.
    if (choiceOf<WatermarkKind>(settings.DoWatermark) != WatermarkKind::Image) return RunCheck::Ok;
    if (settings.Image.empty()) return RunCheck::EmptyWatermarkImage;
    // Only a positive size passes, so a 0-byte file and a folder (-2) are refused alike.
    return fileSizeQuery(settings.Image) > 0 ? RunCheck::Ok : RunCheck::InvalidWatermarkImage;
}

RunCheck prepareRun(BatchJob& job, const ConversionSettings& settings, WatermarkFontPtr& font) {
    // For any other watermark kind, `font` is left as it was passed in, and the job still takes
    // its pointer below.
    if (choiceOf<WatermarkKind>(settings.DoWatermark) == WatermarkKind::Text) {
        font = createWatermarkFont(settings);
        // On failure nothing in the job is set, and the DDS writer is not readied.
        if (!font) return RunCheck::InvalidWatermarkFont;
    }
    job.watermarkFont = font.get();
    // The bit depth is copied as set; a value of 0 also turns on the automatic choice.
    job.targetBitDepth = settings.DDSBPP;
    job.autoBitDepth = settings.DDSBPP == 0;
    initDdsWriter();  // before the worker starts: it settles how the worker allocates
    return RunCheck::Ok;
}
