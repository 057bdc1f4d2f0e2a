/*
 * Checks which files a batch takes as input. Only the png extension is taken, in any letter case,
 * and only for files with content, while a missing file is still taken. It also checks how a
 * path's subfolder below an input root is derived. Finally, it checks that a list of chosen files
 * passes the same rule, comes out sorted by path with each file once, and keeps no subfolder.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "batch/input_files.h"
#include "settings/formats.h"
#include "test_support.h"

TEST(InputFiles, OnlyPngIsAccepted) {
    EXPECT_EQ(acceptedInputExtensions(), std::vector<std::string>{"png"});
    ASSERT_EQ(kInputFormatTable.size(), 1u);
    EXPECT_EQ(kInputFormatTable[0].description, "Portable Network Graphics");
}

TEST(InputFiles, AddInputFileTakesOnePngWithContent) {
    TempFolder folder;
    writeFileBytes(folder.path + "a.png", "x");
    writeFileBytes(folder.path + "B.PNG", "x");
    writeFileBytes(folder.path + "empty.png", "");
    writeFileBytes(folder.path + "c.jpg", "x");
    writeFileBytes(folder.path + "list.txt", "x");
    // The bare name "png" is refused even though the whole name matches the extension.
    writeFileBytes(folder.path + "png", "x");
    struct Case { const char* name; bool taken; } cases[] = {
        {"a.png", true}, {"B.PNG", true}, {"missing.png", true},  // a missing file is reported by the run
        {"empty.png", false}, {"c.jpg", false}, {"list.txt", false}, {"png", false},
    };
    for (const auto& c : cases) {
        BatchJob job;
        // A file already in the job shows what a call does to it: a taken file replaces it,
        // leaving only the new path, and a refused file leaves "/earlier.png" in place.
        job.files.emplace("/earlier.png", "");
        const std::string path = folder.path + c.name;
        EXPECT_EQ(addInputFile(job, path), c.taken) << c.name;
        const std::string expected = c.taken ? path : "/earlier.png";
        EXPECT_EQ(job.files.size(), 1u) << c.name;
        EXPECT_EQ(job.files.count(expected), 1u) << c.name;
    }
}

TEST(InputFiles, RelativeSubfolderBelowTheInputRoot) {
    EXPECT_EQ(relativeSubfolder("/in/sub/deep/a.png", "/in/"), "sub/deep/");
    EXPECT_EQ(relativeSubfolder("/in/a.png", "/in/"), "");
    // A path outside the root, or an empty root, gives no subfolder rather than a relative path.
    EXPECT_EQ(relativeSubfolder("/other/a.png", "/in/"), "");
    EXPECT_EQ(relativeSubfolder("/in/a.png", ""), "");
}

// Chosen files follow the rule of a single file, come in path order, once
// each, and keep no subfolder even when they sit in different folders.
TEST(InputFiles, ChosenFilesAreTheAcceptedOnesInPathOrderOnce) {
    TempFolder folder;
    writeFileBytes(folder.path + "b.png", "x");
    writeFileBytes(folder.path + "A.PNG", "x");
    writeFileBytes(folder.path + "empty.png", "");
    writeFileBytes(folder.path + "c.jpg", "x");
    std::filesystem::create_directories(folder.path + "sub");
    writeFileBytes(folder.path + "sub/d.png", "x");
    const FoundFiles found = findChosenFiles({folder.path + "sub/d.png", folder.path + "b.png", folder.path + "c.jpg",
                                              folder.path + "empty.png", folder.path + "A.PNG", folder.path + "b.png"});
    EXPECT_EQ(found.root, "");
    std::vector<std::string> paths, subfolders;
    for (const FoundFile& file : found.files) {
        paths.push_back(file.path);
        subfolders.push_back(file.subfolder);
    }
    // The second b.png is dropped as a duplicate, and c.jpg and the empty file are refused,
    // leaving three files whatever order they were chosen in.
    EXPECT_EQ(paths, (std::vector<std::string>{folder.path + "A.PNG", folder.path + "b.png", folder.path + "sub/d.png"}));
    EXPECT_EQ(subfolders, (std::vector<std::string>{"", "", ""}));
    // An empty choice, or a choice of refused files only, gives no files rather than an error.
    EXPECT_TRUE(findChosenFiles({}).files.empty());
    EXPECT_TRUE(findChosenFiles({folder.path + "c.jpg"}).files.empty());
}
