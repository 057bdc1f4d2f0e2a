// Which paths are taken as the run's input files: those whose extension the
// format table accepts (settings/formats.h), given one by one, as every
// such file below a folder, or as the matches of a pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/batch_job.h"

// True when the lower-cased extension of the path is an accepted input
// extension.
bool hasInputExtension(std::string_view path);

// The subfolder of `path` below the input root `rootFolder` (ending with
// "/"); empty when the path is not below it or the root is empty.
std::string relativeSubfolder(std::string_view path, std::string_view rootFolder);

// Takes `path` as the job's only input file when its size is not 0 and its
// lower-cased extension is accepted. A missing path passes (the run then
// reports it as not converted). True when the path was taken; a refused
// path leaves the file set as it was.
bool addInputFile(BatchJob& job, const std::string& path);

// What an input argument names.
enum class InputKind { File, Folder, Pattern };

// A "*" or "?" in the file-name part makes the argument a pattern.
bool isInputPattern(std::string_view argument);
// Folder (an existing folder, whatever its name), pattern, or a file.
InputKind inputKind(const std::string& argument);

// The files a folder or pattern names, sorted by path.
struct FoundFile {
    std::string path;
    std::string subfolder;  // below the root, ending with "/", or ""
};
struct FoundFiles {
    std::string root;  // the folder searched, ending with "/"
    std::vector<FoundFile> files;
};

// Every entry with an accepted extension (any letter case) below the
// folder, in its subfolders too. Links to folders are not entered, so a
// loop of links ends; folders that cannot be read are passed over. Entries
// that are not regular files (a FIFO named .png) are listed, and fail when
// converted, so the run reports them.
FoundFiles findFilesInFolder(const std::string& folder);
// The entries of the pattern's folder whose name matches its last part
// (shell rules: "*", "?", "[...]", in any letter case, as extensions are;
// a leading dot is matched only by a dot)
// and whose extension is accepted. Subfolders are not searched.
FoundFiles findFilesByPattern(const std::string& pattern);

// The files a folder or a pattern given as input stands for
// (findFilesInFolder or findFilesByPattern, as inputKind says).
FoundFiles findFilesOfFolderOrPattern(const std::string& argument);

// Files chosen one by one (a multi-file chooser, a drop): each path that
// addInputFile would take (not 0 bytes, an accepted extension), once, in path
// order, with no subfolder; the root is empty.
FoundFiles findChosenFiles(const std::vector<std::string>& paths);

// Empties the job's file set and adds the found files with their subfolders.
void addFoundFiles(BatchJob& job, const FoundFiles& found);
