/*
 * Makes a PNG thumbnail of a DDS file in a few steps: a source level is chosen, its target size
 * computed, and the level is read either whole or box-shrunk to that size. The PNG is then stored
 * through writeFileByRename. An output that already exists is checked before the input is even
 * opened, and a failure at each step becomes a one-line message.
 */
#include "engine/dds/dds_thumbnail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/png/png_encode.h"
#include "settings/file_handle.h"

namespace {

std::uint32_t scaledSide(std::uint32_t side, std::uint32_t size, std::uint32_t longest) {
    // Rounds to the nearest pixel in 64 bits so side times size cannot overflow; e.g. side 300,
    // size 128, longest 1000 gives (38400 + 500) / 1000 = 38, and side 1 of 1000 gives 0, lifted
    // to 1.
    const std::uint64_t scaled = (std::uint64_t{side} * size + longest / 2) / longest;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(scaled, 1));
}

// A file manager hands a fresh path; anything else already there (a FIFO,
// a device node, a folder, a link) is not ours to replace.
bool mayWriteOver(const std::string& path) {
    struct stat info {};
    // lstat does not follow a link, so a link is never S_ISREG; a missing file may be created, and
    // any other stat error refuses.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

}  // namespace

std::size_t thumbnailSourceLevel(const DdsFileInfo& info, std::uint32_t size) {
    std::size_t chosen = 0;
    // Levels run from the top level down, so the last match is the smallest level still covering
    // `size`; level 0 stays when none does.
    for (std::size_t level = 0; level < info.levels.size(); ++level)
        if (std::max(info.levels[level].width, info.levels[level].height) >= size) chosen = level;
    return chosen;
}

ThumbnailSize thumbnailSize(std::uint32_t width, std::uint32_t height, std::uint32_t size) {
    const std::uint32_t longest = std::max(width, height);
    // A size of 0 keeps the picture as it is.
    if (size == 0 || longest <= size) return {width, height};
    return {scaledSide(width, size, longest), scaledSide(height, size, longest)};
}

std::string writeDdsThumbnail(const std::string& input, const std::string& output, std::uint32_t size) {
    if (!mayWriteOver(output)) return "The thumbnail could not be written: " + output + " is not a regular file";
    const DdsFile file = openDdsFile(input);
    if (!file.info.ok) return file.info.error + ": " + input;
    const std::size_t level = thumbnailSourceLevel(file.info, size);
    const DdsLevelPlace& place = file.info.levels[level];
    const ThumbnailSize fit = thumbnailSize(place.width, place.height, size);
    RgbaPicture picture;
    // A level that fits is taken as it is, the colour under transparent
    // pixels included.
    const DdsRead read = fit.width == place.width && fit.height == place.height
                             ? readDdsLevel(file, level, picture)
                             : readDdsLevelShrunk(file, level, fit.width, fit.height, true, picture);
    // FileChanged and Stopped give the same message here.
    switch (read) {
        case DdsRead::Done: break;
        case DdsRead::NoMemory: return "Not enough memory for the thumbnail of " + input;
        case DdsRead::FileChanged:
        case DdsRead::Stopped: return "The file changed while it was read: " + input;
    }
    const std::string png = encodeRgbaPng(picture);
    if (png.empty()) return "The thumbnail could not be made: " + input;
    if (!writeFileByRename(output, png)) return "The thumbnail could not be written: " + output;
    return {};
}
