/*
 * Builds output file names from the Filename Mask. kValues maps each entry of kPlaceholders to a
 * function of the BatchJob. expandNameTemplate replaces the placeholders present in table order,
 * and buildOutputPath puts the folders in front. buildTempPath draws random names in the output
 * folder until one is not taken.
 */
#include "engine/base/naming.h"

#include <ctime>

#include "settings/paths.h"
#include "settings/random_number.h"
#include "settings/text.h"

namespace {

// padded(7, 2) gives "07"; a longer number is cut to its first digits, so padded(123456, 5) gives
// "12345".
std::string padded(int number, int width) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) return std::string(width - digits.size(), '0') + digits;
    return digits.substr(0, static_cast<std::size_t>(width));  // a longer number keeps its first digits
}

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a static buffer shared between threads.
    localtime_r(&now, &local);
    return local;
}

std::string baseName(const BatchJob& job) { return stripExtension(fileNamePart(job.inputPath)); }

// One row per placeholder, in table order.
using ValueOf = std::string (*)(const BatchJob&);
// The array must match kPlaceholders in count and order, because row i yields the value of
// placeholder i. Each date and time row reads the clock on its own call.
constexpr ValueOf kValues[kPlaceholders.size()] = {
    [](const BatchJob& j) { return baseName(j); },
    [](const BatchJob& j) { return toUpperText(baseName(j)); },
    [](const BatchJob& j) { return toLowerText(baseName(j)); },
    [](const BatchJob& j) { return toTitleText(baseName(j)); },
    [](const BatchJob& j) { return j.outputExtension; },
    [](const BatchJob& j) { return toUpperText(j.outputExtension); },
    [](const BatchJob& j) { return toTitleText(j.outputExtension); },
    [](const BatchJob&) { return padded(localNow().tm_year + 1900, 4); },
    [](const BatchJob&) { return padded(localNow().tm_mon + 1, 2); },
    [](const BatchJob&) { return padded(localNow().tm_mday, 2); },
    [](const BatchJob&) { return padded(localNow().tm_hour, 2); },
    [](const BatchJob&) { return padded(localNow().tm_min, 2); },
    [](const BatchJob&) { return padded(localNow().tm_sec, 2); },
    [](const BatchJob& j) { return std::to_string(j.targetBitDepth); },
    [](const BatchJob& j) { return std::to_string(j.finalWidth); },
    [](const BatchJob& j) { return std::to_string(j.finalHeight); },
    [](const BatchJob& j) { return padded(j.randomNumber, 5); },
    [](const BatchJob& j) { return padded(j.sequenceNumber, 5); },
};

}  // namespace

// An index past the table gives an empty value, not an error.
std::string placeholderValue(std::size_t index, const BatchJob& job) {
    return index < kPlaceholders.size() ? kValues[index](job) : std::string();
}

std::string replacePlaceholder(std::string_view text, std::size_t index, const BatchJob& job) {
    if (index >= kPlaceholders.size()) return std::string(text);
    return replaceAll(text, kPlaceholders[index], placeholderValue(index, job), true);
}

std::string expandNameTemplate(const BatchJob& job, const ConversionSettings& settings) {
    // Lower-casing the whole mask lets its placeholders match the lower-case table. It also
    // lower-cases the literal text around them.
    std::string text = toLowerText(settings.FilenameMask);
    if (text.empty()) text = "%filename%.%ext%";
    for (std::size_t i = 0; i < kPlaceholders.size(); ++i)
        if (text.find(kPlaceholders[i]) != std::string::npos) text = replacePlaceholder(text, i, job);
    return text;
}

std::string buildOutputPath(const BatchJob& job, const ConversionSettings& settings) {
    // The parts are joined as they are, with no separator added between them.
    return job.outputFolder + (settings.KeepSubfolders ? job.inputSubfolder : std::string()) +
           expandNameTemplate(job, settings);
}

std::string stripExtension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // Only the last dot counts, so "a.tar.gz" gives "a.tar". A name without a dot comes back
    // whole, and ".hidden" becomes empty.
    if (name.empty() || dot == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string makeUniqueName() {
    std::string name = "tovrel";
    for (int i = 0; i < 15; ++i) name += static_cast<char>('a' + randomBetween(0, 25));
    return name;
}

std::string buildTempPath(const BatchJob& job) {
    std::string path;
    // Names are drawn until fileSizeQuery returns -1 for the path, which this loop takes as no
    // such file. There is no limit on the number of tries.
    do {
        path = folderPart(job.outputPath) + makeUniqueName() + "." + job.outputExtension;
    } while (fileSizeQuery(path) != -1);
    return path;
}
