/*
 * Path and folder helpers built on POSIX calls and std::filesystem. They answer size and kind
 * queries with stat, find the running executable through /proc/self/exe, split path texts on "/",
 * make command-line paths absolute, and locate and create the per-user configuration folder.
 * Folder texts end in "/". The splitting helpers work on text alone; fileSizeQuery, ensureFolder,
 * the executable lookup and the link-aware normalisation consult the file system.
 * prepareConfigFolder relies on ensureFolder making one level at a time.
 */
#include "settings/paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// stat follows links, so a link to a folder gives -2. Any stat failure, not only a missing file,
// gives -1.
std::int64_t fileSizeQuery(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
    if (S_ISDIR(info.st_mode)) return -2;
    return static_cast<std::int64_t>(info.st_size);
}

namespace {
std::string executablePath() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating zero, so the returned length bounds the string. On failure
    // the result is "", and programFolder and programName then give "" too.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

std::string programFolder() { return folderPart(executablePath()); }

std::string programName() {
    std::string name = fileNamePart(executablePath());
    std::size_t dot = name.rfind('.');
    // A dot at position 0 keeps a name like ".tool" whole; "tool.bin" gives "tool".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string folderPart(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string fileNamePart(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extensionPart(std::string_view path) {
    std::string name = fileNamePart(path);
    std::size_t dot = name.rfind('.');
    // Only the file-name part is searched: "/a.d/file" gives "", and "x.tar.gz" gives "gz".
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string withTrailingSlash(std::string_view folder) {
    std::string out(folder);
    // An empty text becomes "/".
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

namespace {
// The two spellings lead to the same place: with every link that exists
// followed, and the part that does not exist yet read as text.
bool samePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code errorA, errorB;
    const std::filesystem::path placeA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path placeB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && placeA == placeB;
}

// "." segments and empty ones (from "//") dropped; ".." kept.
std::filesystem::path withoutDotSegments(const std::filesystem::path& path) {
    std::filesystem::path tidy = path.root_path();
    for (const std::filesystem::path& part : path.relative_path())
        if (part != "." && !part.empty()) tidy /= part;
    return tidy;
}
}  // namespace

std::string absoluteFromWorkingFolder(std::string_view path) {
    if (path.empty() || isAbsolutePath(path)) return std::string(path);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error || !absolute.is_absolute()) return std::string(path);
    const std::filesystem::path normal = absolute.lexically_normal();
    // Example: with working folder /w, the path "out/../img/" becomes "/w/out/../img/", normalised
    // to "/w/img/". If out is a link elsewhere, the canonical places differ, so the ".." is kept
    // and only "." and empty segments go.
    std::string tidy = (samePlace(normal, absolute) ? normal : withoutDotSegments(absolute)).string();
    while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
    // Trailing slashes were stripped above, except a lone root "/". Exactly one is put back only
    // when the caller's text ended with one.
    return path.back() == '/' ? withTrailingSlash(tidy) : tidy;
}

bool ensureFolder(const std::string& folder) {
    // mkdir's result is not checked; the second query decides, so a folder created by anyone in
    // between also counts. Only the last level is made, so the parent must already exist.
    if (fileSizeQuery(folder) == -2) return true;
    mkdir(folder.c_str(), 0755);
    return fileSizeQuery(folder) == -2;
}

namespace {
// The user's home folder: $HOME, or the password database's entry when HOME
// is unset (a service or a cleaned environment), so the configuration never
// lands in a folder relative to wherever the program was started.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r keeps the entry's strings inside buffer. A failed call or a missing entry gives
    // "".
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

std::string userConfigFolder() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && isAbsolutePath(xdg)) return withTrailingSlash(xdg);
    std::string home = homeFolder();
    return home.empty() ? std::string() : withTrailingSlash(home) + ".config/";
}

// Creates base, vendor and product in that order because ensureFolder makes a single level. Its
// results are not checked, so the product path is returned whether or not the folders could be
// made.
std::string prepareConfigFolder(const std::string& vendor, const std::string& product) {
    std::string base = userConfigFolder();
    if (base.empty()) return {};
    ensureFolder(base);
    std::string vendorFolder = base + vendor + "/";
    ensureFolder(vendorFolder);
    std::string productFolder = vendorFolder + product + "/";
    ensureFolder(productFolder);
    return productFolder;
}
