// Thumbnails of DDS files, as a file manager asks for them: the smallest
// level whose longer side still covers the size is read (never the whole
// top level when a smaller one suffices) and box-averaged down to fit as
// it is read, so time and memory follow the thumbnail, not the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/dds/dds_read.h"

// The smallest level of the file whose longer side is at least `size`;
// the top level when none is.
std::size_t thumbnailSourceLevel(const DdsFileInfo& info, std::uint32_t size);

struct ThumbnailSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// A width x height picture scaled so that its longer side is `size`,
// keeping the aspect ratio (rounded, a side never below 1 pixel); a picture
// that fits already keeps its size.
ThumbnailSize thumbnailSize(std::uint32_t width, std::uint32_t height, std::uint32_t size);

// Writes the thumbnail of the DDS file `input` as the PNG file `output`
// (through a temporary file beside it and a rename, so a failure leaves no
// file). An `output` that exists and is not a regular file (a FIFO, a
// device, a folder, a link) is refused and left as it is. Empty on
// success, else a one-line reason.
std::string writeDdsThumbnail(const std::string& input, const std::string& output, std::uint32_t size);
