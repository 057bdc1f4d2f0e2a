// DDS files as large as a disk may hold them, made the way a hostile or
// half-written file looks: a real header and a sparse body of zeros, so a
// 16384 x 16384 texture costs no disk space and no time to make.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dds/dds_file.h"
#include "test_support.h"

// Writes the header of a `levels`-level DXT1 file of width x height at
// `path` and extends the file to the size those levels take; true when
// the file system took it.
inline bool writeSparseDxt1(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
    std::vector<std::uint8_t> header(ddsHeaderBytes(DdsFormat::Dxt1));
    writeDdsHeader(DdsFormat::Dxt1, width, height, levels, header.data());
    writeFileBytes(path, std::string(header.begin(), header.end()));
    std::uint64_t size = header.size();
    for (std::uint32_t level = 0; level < levels; ++level) {
        size += std::uint64_t{(width + 3) / 4} * ((height + 3) / 4) * 8;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}
