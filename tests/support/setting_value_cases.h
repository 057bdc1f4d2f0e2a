// Hand-edited number settings both front ends refuse before a run, with the
// console's line; the window shows the same words without "Error: ".
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "settings/settings.h"

// One refused setting: a label for the case, a function that spoils a ConversionSettings in place,
// and the exact line the console prints for it.
struct SettingValueCase {
    // A string literal in every case of the table, so the pointer stays valid for the whole run.
    const char* what;
    // A plain function pointer; each captureless lambda in the table converts to it.
    void (*edit)(ConversionSettings&);
    // The full console text including the leading "Error: "; the window's text is this line passed
    // through withoutErrorPrefix.
    std::string consoleLine;
};

// Strips one leading "Error: " and returns any other line unchanged, e.g. "Error: Invalid gamma
// value" becomes "Invalid gamma value".
inline std::string withoutErrorPrefix(const std::string& line) {
    const std::string prefix = "Error: ";
    return line.starts_with(prefix) ? line.substr(prefix.size()) : line;
}

// Built once on the first call as a function-local static, so the returned reference stays valid
// for every later caller. Cases named "X before Y" set two bad values and expect only X's message:
// "bpp before compression" sets DDSBPP 24 and DDSCompression 9 and expects the dds-bpp line.
// Across the table that order runs bpp, compression, quality, texture type, keep coverage, and,
// with colour correction, brightness, contrast, gamma.
inline const std::vector<SettingValueCase>& settingValueCases() {
    // Several edits set more than one field in one expression through the comma operator. Each
    // brightness, contrast and gamma case also sets DoImageColorCorrection to 1, and the NaN gamma
    // comes from std::nanf("").
    static const std::vector<SettingValueCase> cases{
        {"bpp 24", [](ConversionSettings& s) { s.DDSBPP = 24; }, "Error: Invalid dds-bpp value"},
        {"bpp -32", [](ConversionSettings& s) { s.DDSBPP = -32; }, "Error: Invalid dds-bpp value"},
        {"bpp before brightness", [](ConversionSettings& s) { s.DDSBPP = 7, s.DoImageColorCorrection = 1, s.ImageBrightness = 101; },
         "Error: Invalid dds-bpp value"},
        {"compression 7", [](ConversionSettings& s) { s.DDSCompression = 7; }, "Error: Invalid dds-compression value"},
        {"compression -1", [](ConversionSettings& s) { s.DDSCompression = -1; }, "Error: Invalid dds-compression value"},
        {"bpp before compression", [](ConversionSettings& s) { s.DDSBPP = 24, s.DDSCompression = 9; },
         "Error: Invalid dds-bpp value"},
        {"quality 2", [](ConversionSettings& s) { s.DDSQuality = 2; }, "Error: Invalid dds-quality value"},
        {"quality -1", [](ConversionSettings& s) { s.DDSQuality = -1; }, "Error: Invalid dds-quality value"},
        {"compression before quality", [](ConversionSettings& s) { s.DDSCompression = 9, s.DDSQuality = 9; },
         "Error: Invalid dds-compression value"},
        {"quality before texture type", [](ConversionSettings& s) { s.DDSQuality = 3, s.TextureType = 3; },
         "Error: Invalid dds-quality value"},
        {"texture type 3", [](ConversionSettings& s) { s.TextureType = 3; }, "Error: Invalid texture-type value"},
        {"texture type -1", [](ConversionSettings& s) { s.TextureType = -1; }, "Error: Invalid texture-type value"},
        {"compression before texture type", [](ConversionSettings& s) { s.DDSCompression = 8, s.TextureType = 8; },
         "Error: Invalid dds-compression value"},
        {"keep coverage 256", [](ConversionSettings& s) { s.KeepCoverage = 256; }, "Error: Invalid keep-coverage value"},
        {"keep coverage -5", [](ConversionSettings& s) { s.KeepCoverage = -5; }, "Error: Invalid keep-coverage value"},
        {"texture type before keep coverage", [](ConversionSettings& s) { s.TextureType = 5, s.KeepCoverage = 300; },
         "Error: Invalid texture-type value"},
        {"compression before width", [](ConversionSettings& s) { s.DDSCompression = 200, s.DoImageResize = 1; },
         "Error: Invalid dds-compression value"},
        {"brightness 101", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageBrightness = 101; },
         "Error: Invalid brightness value"},
        {"brightness -101", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageBrightness = -101; },
         "Error: Invalid brightness value"},
        {"contrast 101", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageContrast = 101; },
         "Error: Invalid contrast value"},
        {"contrast -101", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageContrast = -101; },
         "Error: Invalid contrast value"},
        {"gamma 0.005", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageGamma = 0.005f; },
         "Error: Invalid gamma value"},
        {"gamma 10", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageGamma = 10.0f; },
         "Error: Invalid gamma value"},
        {"gamma NaN", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageGamma = std::nanf(""); },
         "Error: Invalid gamma value"},
        {"contrast before gamma", [](ConversionSettings& s) { s.DoImageColorCorrection = 1, s.ImageContrast = 200, s.ImageGamma = 0; },
         "Error: Invalid contrast value"},
    };
    // A reference to the static table, never a copy.
    return cases;
}
