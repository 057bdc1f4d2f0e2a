// Paths given on the command line, taken from the working folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/paths.h"
#include "test_support.h"

namespace {

struct InWorkingFolder {
    std::filesystem::path saved = std::filesystem::current_path();
    explicit InWorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~InWorkingFolder() { std::filesystem::current_path(saved); }
};

}  // namespace

TEST(AbsoluteFromWorkingFolder, RelativeFormsBecomeTidyAbsolutePaths) {
    TempFolder root;
    const std::string work = root.path + "work/";
    std::filesystem::create_directories(work + "sub");
    std::filesystem::create_directories(root.path + "elsewhere/deep");
    writeFileBytes(work + "p.png", "png");
    writeFileBytes(root.path + "elsewhere/q.png", "png");
    std::filesystem::create_symlink(root.path + "elsewhere/deep", work + "link");
    const InWorkingFolder here(work);
    struct Case { const char* given; std::string expected; } cases[] = {
        {"p.png", work + "p.png"},
        {"./p.png", work + "p.png"},
        {"sub/../p.png", work + "p.png"},
        {"sub//.//../p.png", work + "p.png"},
        {"../work/p.png", work + "p.png"},
        {"../p.png", root.path + "p.png"},  // missing, but the way there is plain
        {"sub/", work + "sub/"},
        {"sub", work + "sub"},
        {"sub/.", work + "sub"},
        {".", work.substr(0, work.size() - 1)},
        {"./", work},
        {"..", root.path.substr(0, root.path.size() - 1)},
        {"../", root.path},
        // Through a link ".." is the link target's parent: the text keeps
        // its spelling rather than name another file.
        {"link/../q.png", work + "link/../q.png"},
        {"./link/./../q.png", work + "link/../q.png"},
        // Through a folder that does not exist the text is all there is.
        {"./missing/../x.png", work + "x.png"},
        {"link/missing/../../q.png", work + "link/missing/../../q.png"},
        {"*.png", work + "*.png"},
        // Absolute paths and the empty text stay as given.
        {"/tmp/./a/../b.png", "/tmp/./a/../b.png"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(absoluteFromWorkingFolder(c.given), c.expected);
    }
}

// A working folder that was removed under the program leaves a relative
// path as it was; reading it then fails as it would have anyway.
TEST(AbsoluteFromWorkingFolder, AVanishedWorkingFolderLeavesThePathAsGiven) {
    TempFolder root;
    std::filesystem::create_directories(root.path + "gone");
    const InWorkingFolder here(root.path + "gone");
    std::filesystem::remove(root.path + "gone");
    EXPECT_EQ(absoluteFromWorkingFolder("p.png"), "p.png");
}
