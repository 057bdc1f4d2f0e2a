/*
 * Checks the thumbnail command's three arguments, reads SIZE as a plain decimal from 1 to 65535
 * and hands the work to writeDdsThumbnail. Its error text, or a failed allocation, becomes one
 * stderr line and exit code 1. runThumbnailCommand drops the command word and calls makeThumbnail
 * with its own usage line.
 */
#include "cli/thumbnail_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>

#include "engine/dds/dds_thumbnail.h"
#include "settings/text.h"

namespace {

constexpr std::int32_t kLargestSize = 65535;

// Digits only: a file manager passes a plain number, and anything else is
// a mistake better reported than read as some other size.
std::optional<std::uint32_t> sizeOf(const std::string& text) {
    // Up to five digits pass this test, so 99999 gets through here and the range test below
    // refuses it; "0" is refused there too.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int32_t size = readInteger(text, NumberSyntax::DecimalOnly);
    if (size < 1 || size > kLargestSize) return std::nullopt;
    return static_cast<std::uint32_t>(size);
}

int failed(const std::string& why) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
}

}  // namespace

int makeThumbnail(const std::vector<std::string>& arguments, const std::string& usage) {
    if (arguments.size() != 3) return failed(usage);
    const std::optional<std::uint32_t> size = sizeOf(arguments[2]);
    if (!size) return failed("The thumbnail size must be a whole number from 1 to 65535: " + arguments[2]);
    try {
        const std::string error = writeDdsThumbnail(arguments[0], arguments[1], *size);
        return error.empty() ? 0 : failed(error);
    } catch (const std::bad_alloc&) {
        return failed("Not enough memory for the thumbnail of " + arguments[0]);
    }
}

int runThumbnailCommand(const std::vector<std::string>& parameters) {
    // The min covers an empty list: with no parameters the arguments stay empty and the usage line
    // is printed.
    const std::vector<std::string> arguments(parameters.begin() + std::min<std::size_t>(parameters.size(), 1),
                                             parameters.end());
    return makeThumbnail(arguments, "Usage: tovrel --thumbnail IN OUT.png SIZE");
}
