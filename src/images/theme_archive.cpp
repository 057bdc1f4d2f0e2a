/*
 * Reads chosen regular-file entries out of a zip archive with libarchive, within bounds on the
 * file size, the number of entries walked and the bytes taken from each entry. openZip checks the
 * size and opens a reader that accepts only zip. forEachEntry walks the headers and hands each
 * named regular file to a visitor, which may read that entry's data with readCurrentEntry before
 * the walk moves on. readArchiveEntries gathers whole entries for a set of names, and
 * readArchiveEntryStart keeps the first bytes of a single entry even when it is longer than the
 * bound.
 */
#include "images/theme_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <functional>

#include "engine/base/handle.h"
#include "settings/paths.h"

namespace {

using ArchiveReader = Handle<archive, archive_read_free>;

// Null when the size query gives zero or less, the file exceeds kMaxThemeArchiveBytes, or
// libarchive cannot open it; 16384 is the block size given to libarchive.
ArchiveReader openZip(const std::string& path) {
    const std::int64_t size = fileSizeQuery(path);
    if (size <= 0 || size > kMaxThemeArchiveBytes) return nullptr;
    ArchiveReader reader(archive_read_new());
    if (!reader) return nullptr;
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 16384) != ARCHIVE_OK) return nullptr;
    return reader;
}

enum class EntryRead { Complete, TooLong, Failed };

// Decompresses the current entry into `out`, stopping after limit + 1
// bytes: only what really came out of the decompressor counts.
EntryRead readCurrentEntry(archive* reader, std::size_t limit, std::string& out) {
    out.clear();
    char buffer[16384];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
        if (got < 0) return EntryRead::Failed;
        if (got == 0) return EntryRead::Complete;
        // The loop returns as soon as out passes limit, so here out.size() is at most limit and
        // room is at least 1; with limit 10, 8 bytes held and 5 read, room is 3 and the 11 bytes
        // give TooLong.
        const std::size_t room = limit + 1 - out.size();
        out.append(buffer, std::min(static_cast<std::size_t>(got), room));
        if (out.size() > limit) return EntryRead::TooLong;
    }
}

// Calls visit for each entry header until it returns false, the archive
// ends or fails, or the entry bound is reached. False when the archive
// cannot be opened.
bool forEachEntry(const std::string& path, const std::function<bool(archive*, const std::string&)>& visit) {
    ArchiveReader reader = openZip(path);
    if (!reader) return false;
    archive_entry* entry = nullptr;
    for (int seen = 0; seen < kMaxThemeArchiveEntries; ++seen) {
        const int status = archive_read_next_header(reader.get(), &entry);
        // End of archive or an error ends the walk; a warning still yields a usable header.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) break;
        const char* name = archive_entry_pathname(entry);
        // Skipped entries such as directories still count toward kMaxThemeArchiveEntries.
        if (!name || archive_entry_filetype(entry) != AE_IFREG) continue;
        if (!visit(reader.get(), name)) break;
    }
    // True even when the walk stopped on a read error.
    return true;
}

}  // namespace

std::optional<std::map<std::string, std::string>> readArchiveEntries(const std::string& path,
                                                                     const std::set<std::string>& names,
                                                                     std::size_t maxBytes) {
    std::map<std::string, std::string> found;
    std::string bytes;
    const bool opened = forEachEntry(path, [&](archive* reader, const std::string& name) {
        // Returning true moves on; a later entry repeating a name already found is skipped.
        if (!names.contains(name) || found.contains(name)) return true;
        // An entry that fails halfway or exceeds the bound is not used at all.
        if (readCurrentEntry(reader, maxBytes, bytes) == EntryRead::Complete && !bytes.empty())
            found.emplace(name, std::move(bytes));
        // The walk stops once every requested name has been found.
        return found.size() < names.size();
    });
    // The map may be empty or partial: nullopt only means the archive could not be opened.
    if (!opened) return std::nullopt;
    return found;
}

std::optional<std::string> readArchiveEntryStart(const std::string& path, const std::string& name,
                                                 std::size_t maxBytes) {
    std::optional<std::string> start;
    forEachEntry(path, [&](archive* reader, const std::string& entryName) {
        if (entryName != name) return true;
        std::string bytes;
        const EntryRead result = readCurrentEntry(reader, maxBytes, bytes);
        // A read that failed with nothing produced lets the walk try a later entry of the same
        // name; partial bytes from a failure are kept.
        if (result == EntryRead::Failed && bytes.empty()) return true;
        // TooLong leaves maxBytes + 1 bytes; the extra byte is cut here.
        bytes.resize(std::min(bytes.size(), maxBytes));
        start = std::move(bytes);
        return false;
    });
    return start;
}
