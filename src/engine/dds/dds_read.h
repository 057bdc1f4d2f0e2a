// Reading DDS files back: the kinds this program writes (DXT1, DXT5, BC7
// behind the DX10 header, BC4 and BC5 as ATI1 and ATI2, uncompressed
// A8R8G8B8) and the usual kinds other tools write (DXT3, BC4 and BC5 as
// BC4U, BC5U or behind the DX10 header, uncompressed 32- and 24-bit with
// bit masks). A file is
// never trusted: every size in its header is checked against the bytes
// the file really holds before anything is allocated, so a lying header
// costs a one-line refusal, not memory or time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/pixels.h"

enum class DdsKind : std::uint8_t { Dxt1, Dxt3, Dxt5, Bc7, Rgb32, Rgb24, Bc4, Bc5 };

// Where one mip level lies in the file.
struct DdsLevelPlace {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t offset = 0;  // from the start of the file
    std::size_t bytes = 0;
};

// Where each channel lies in an uncompressed pixel (little-endian); a zero
// alpha mask means opaque.
struct DdsPixelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

struct DdsFileInfo {
    bool ok = false;
    std::string error;  // one line, for the viewer or stderr, when not ok
    DdsKind kind = DdsKind::Dxt1;
    std::string kindName;  // "DXT1", "DXT3", "DXT5", "BC7", "BC4", "BC5", "A8R8G8B8", "X8R8G8B8", "R8G8B8", ...
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t fileBytes = 0;
    // Every level whose data the file holds completely, the top level
    // first; a file cut short keeps the levels before the cut.
    std::vector<DdsLevelPlace> levels;
    DdsPixelMasks masks;  // Rgb32 and Rgb24 only
};

// The header of `bytes` (a whole file) checked and its levels placed. A
// picture of more pixels than the engine takes (kMaxImagePixels, the
// writer's own limit) is refused.
DdsFileInfo readDdsInfo(std::span<const std::uint8_t> bytes);

// Decodes level `level` of a file held in memory whose info is ok, its rows
// shared by both cores; an empty picture when the level does not exist.
RgbaPicture decodeDdsLevel(std::span<const std::uint8_t> bytes, const DdsFileInfo& info, std::size_t level);

// A file opened for reading (regular files only: a FIFO, a folder or a
// device is refused without waiting, info.error says why) and its header
// checked. Its levels are read as they are decoded, a strip at a time,
// never mapped: a file cut short or replaced meanwhile ends a read with
// FileChanged instead of the process with SIGBUS.
struct DdsFile {
    std::shared_ptr<const int> descriptor;  // closed when the last copy goes
    timespec modified{};                    // the file's time of change when opened
    DdsFileInfo info;
};
DdsFile openDdsFile(const std::string& path);

// Whether the file is no longer as it was opened: another size, written
// since, or removed.
bool ddsFileChanged(const DdsFile& file);

enum class DdsRead : std::uint8_t {
    Done,
    FileChanged,  // the file no longer holds the level's bytes
    NoMemory,     // the picture's memory could not be had
    Stopped,      // `stop` was set
};

// Decodes level `level` whole into `out` (left as it was unless Done). The
// rows are read and decoded strip by strip on both cores, so beside the
// picture only a few small buffers are held; `stop`, when given, is looked
// at between strips.
DdsRead readDdsLevel(const DdsFile& file, std::size_t level, RgbaPicture& out,
                     const std::atomic<bool>* stop = nullptr);

// Level `level` shrunk to width x height (each held to 1 ... the level's
// side) by box averages, colour weighted by alpha when `keepAlpha`, into
// `out` (left as it was unless Done). The level is never held whole: its
// strips are added to the boxes as they are read, so memory follows the
// picture made; a box more than four unit rows tall (blocks or pixel rows)
// is averaged over four of them spread evenly, so time stays bounded too.
DdsRead readDdsLevelShrunk(const DdsFile& file, std::size_t level, std::uint32_t width, std::uint32_t height,
                           bool keepAlpha, RgbaPicture& out, const std::atomic<bool>* stop = nullptr);
