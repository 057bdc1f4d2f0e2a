/*
 * Turns an input argument or a list of chosen paths into the run's file set. inputKind tells a
 * folder from a pattern or a single file, and the folder and pattern searches fill a FoundFiles
 * with the files whose lower-cased extension is in the accepted list, sorted by path.
 * addFoundFiles or addInputFile then replace the job's files with them. A folder search records
 * each file's subfolder below the root; pattern matches and chosen files get none.
 */
#include "batch/input_files.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "settings/formats.h"
#include "settings/paths.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace {
// The accepted list is fetched again on each call and compared exactly, so only an entry written
// in lower case can match what hasInputExtension passes in.
bool isAccepted(const std::string& extension) {
    const std::vector<std::string> accepted = acceptedInputExtensions();
    return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

// Folders are skipped (also through a link); every other kind is listed.
bool isFolderEntry(const fs::directory_entry& entry) {
    // A failed status query counts as not a folder, so such an entry stays listed and fails later
    // when it is converted.
    std::error_code ignored;
    return entry.is_directory(ignored);
}

void sortByPath(std::vector<FoundFile>& files) {
    // Orders by the path string alone, in plain byte order; the sort is not stable, which only
    // matters for equal paths, and findChosenFiles removes those afterwards.
    std::ranges::sort(files, {}, &FoundFile::path);
}
}  // namespace

bool hasInputExtension(std::string_view path) { return isAccepted(toLowerText(extensionPart(path))); }

std::string relativeSubfolder(std::string_view path, std::string_view rootFolder) {
    const std::string folder = folderPart(path);
    // A plain text prefix test: with root "/in/" and a path whose folder part is "/in/a/", the
    // result is "a/"; a file directly in the root gives "".
    if (rootFolder.empty() || !folder.starts_with(rootFolder)) return {};
    return folder.substr(rootFolder.size());
}

bool addInputFile(BatchJob& job, const std::string& path) {
    // A size of 0 is the only size refused here; the folder value -2 and any other value pass this
    // test.
    if (fileSizeQuery(path) == 0 || !hasInputExtension(path)) return false;
    job.files.clear();
    // When the input argument is the file's own path, its folder does not start with it, and the
    // subfolder is "".
    job.files.emplace(path, relativeSubfolder(path, job.inputArgument));
    return true;
}

bool isInputPattern(std::string_view argument) {
    return fileNamePart(argument).find_first_of("*?") != std::string::npos;
}

InputKind inputKind(const std::string& argument) {
    // An empty argument is never a folder; with no wildcard in it, it ends up as File.
    if (!argument.empty() && fileSizeQuery(argument) == -2) return InputKind::Folder;
    return isInputPattern(argument) ? InputKind::Pattern : InputKind::File;
}

FoundFiles findFilesInFolder(const std::string& folder) {
    FoundFiles found{withTrailingSlash(folder), {}};
    std::error_code error;
    // Without follow_directory_symlink, links to folders are listed but not entered; a root that
    // cannot be opened leaves the list empty.
    fs::recursive_directory_iterator entries(found.root, fs::directory_options::skip_permission_denied, error);
    // An error while stepping ends the walk and keeps the files found so far.
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        const std::string path = entries->path().string();
        if (isFolderEntry(*entries) || !hasInputExtension(path)) continue;
        found.files.push_back({path, relativeSubfolder(path, found.root)});
    }
    sortByPath(found.files);
    return found;
}

FoundFiles findFilesByPattern(const std::string& pattern) {
    FoundFiles found{folderPart(pattern), {}};
    const std::string namePattern = fileNamePart(pattern);
    std::error_code error;
    // An empty folder part searches the working folder, and the found paths are then bare names
    // because the root stays empty.
    fs::directory_iterator entries(found.root.empty() ? fs::path(".") : fs::path(found.root), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // FNM_CASEFOLD is a GNU extension; FNM_PERIOD keeps "*.png" from matching ".hidden.png".
        if (fnmatch(namePattern.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) != 0) continue;
        if (isFolderEntry(*entries) || !hasInputExtension(name)) continue;
        found.files.push_back({found.root + name, ""});
    }
    sortByPath(found.files);
    return found;
}

FoundFiles findFilesOfFolderOrPattern(const std::string& argument) {
    return inputKind(argument) == InputKind::Folder ? findFilesInFolder(argument) : findFilesByPattern(argument);
}

FoundFiles findChosenFiles(const std::vector<std::string>& paths) {
    FoundFiles found;
    for (const std::string& path : paths)
        if (fileSizeQuery(path) != 0 && hasInputExtension(path)) found.files.push_back({path, ""});
    sortByPath(found.files);
    // ranges::unique drops only neighbours, and the sort before it makes every repeat a neighbour;
    // paths spelled differently, such as "a.png" and "./a.png", both stay.
    const auto repeated = std::ranges::unique(found.files, {}, &FoundFile::path);
    found.files.erase(repeated.begin(), repeated.end());
    return found;
}

void addFoundFiles(BatchJob& job, const FoundFiles& found) {
    job.files.clear();
    for (const FoundFile& file : found.files) job.files.emplace(file.path, file.subfolder);
}
