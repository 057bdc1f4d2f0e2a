/*
 * Lets FreeImage identify and decode images through a stdio stream from openRegularFile instead of
 * a path. Both entry points open the file themselves and give FIF_UNKNOWN or null when it cannot
 * be opened. The handle passed to FreeImage is that stream, cast back by each callback; the file
 * closes when the pointer goes out of scope.
 */
#include "engine/png/image_file.h"

#include <cstdio>

#include "settings/file_handle.h"

namespace {

std::FILE* streamOf(fi_handle handle) { return static_cast<std::FILE*>(handle); }

unsigned DLL_CALLCONV readBytes(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, streamOf(handle)));
}

// The decoder never writes, so any write attempt reports zero bytes done.
unsigned DLL_CALLCONV refuseWrite(void*, unsigned, unsigned, fi_handle) { return 0; }

int DLL_CALLCONV seekTo(fi_handle handle, long offset, int origin) { return std::fseek(streamOf(handle), offset, origin); }

long DLL_CALLCONV tellPosition(fi_handle handle) { return std::ftell(streamOf(handle)); }

// Fields in FreeImageIO's order: read, write, seek, tell.
FreeImageIO readOnlyIo() { return FreeImageIO{readBytes, refuseWrite, seekTo, tellPosition}; }

}  // namespace

FREE_IMAGE_FORMAT imageFileFormat(const std::string& path) {
    const FilePtr file = openRegularFile(path);
    if (!file) return FIF_UNKNOWN;
    FreeImageIO io = readOnlyIo();
    return FreeImage_GetFileTypeFromHandle(&io, file.get(), 0);
}

ImagePtr loadImageFile(FREE_IMAGE_FORMAT format, const std::string& path, int flags) {
    const FilePtr file = openRegularFile(path);
    if (!file) return nullptr;
    FreeImageIO io = readOnlyIo();
    return ImagePtr(FreeImage_LoadFromHandle(format, &io, file.get(), flags));
}
