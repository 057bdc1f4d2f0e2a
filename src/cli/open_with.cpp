/*
 * Picks the file the window mode opens: a lone non-option parameter naming an existing non-folder
 * file, as an absolute path, otherwise "".
 */
#include "cli/open_with.h"

#include <sys/stat.h>

#include "settings/paths.h"
#include "settings/text.h"

namespace {

bool namesExistingFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::string fileToOpen(const std::vector<std::string>& parameters) {
    if (parameters.size() != 1) return {};
    const std::string& word = parameters.front();
    const std::string trimmed = trimSpaces(word);
    // The dash test uses the trimmed text, but the existence check and the absolute path use the
    // word as given.
    if (trimmed.empty() || trimmed.front() == '-' || !namesExistingFile(word)) return {};
    return absoluteFromWorkingFolder(word);
}
