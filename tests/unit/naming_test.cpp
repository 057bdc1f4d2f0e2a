/*
 * Checks how output names are built. Mask placeholders are expanded from a job's fields, with case
 * modifiers. Counters are padded or cut to five digits. The input subfolder is kept or dropped.
 * The last extension is stripped. Temporary names come out unique.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/base/naming.h"

namespace {
// Every field gets a fixed value, so each expected name can be worked out by hand: %bpp% gives 32,
// %width%x%height% gives 50x25, and %n% and %rnd% come from 1 and 42.
BatchJob jobFor(const std::string& inputPath) {
    BatchJob job;
    job.inputPath = inputPath;
    job.outputFolder = "/out/";
    job.outputExtension = "dds";
    job.targetBitDepth = 32;
    job.finalWidth = 50;
    job.finalHeight = 25;
    job.randomNumber = 42;
    job.sequenceNumber = 1;
    return job;
}
}  // namespace

TEST(NameTemplate, ExpandsPlaceholdersInOrder) {
    // An empty mask gives the input name less its last extension, plus the job's extension.
    // Literal text comes out lower-cased ("Copy of" gives "copy of"). Upper-case placeholder names
    // still expand, except %DATE%, which stays as lower-cased text. Placeholder text inside the
    // input file name is expanded too.
    struct Case { const char* mask; const char* input; const char* expected; } cases[] = {
        {"", "/in/Photo.Final.png", "Photo.Final.dds"},
        {"%filename[u]%_%ext[t]%.%ext%", "/in/my Pic.png", "MY PIC_Dds.dds"},
        {"%filename[t]%.%ext%", "/in/hELLO.png", "Hello.dds"},
        {"%filename[l]%.%ext[u]%", "/in/MiXeD.png", "mixed.DDS"},
        {"Copy of %filename%.%ext%", "/in/A.png", "copy of A.dds"},
        {"%filename%", "/in/noext.png", "noext"},
        {"%bpp%_%width%x%height%.%ext%", "/in/a.png", "32_50x25.dds"},
        {"%n%-%rnd%.%ext%", "/in/a.png", "00001-00042.dds"},
        {"%DATE%_%FILENAME%.%EXT%", "/in/Up.png", "%date%_Up.dds"},
        {"%filename%.%ext%", "/in/has%n%inside.png", "has00001inside.dds"},
        {"%filename%.%ext%", "/in/noextension", "noextension.dds"},
    };
    for (const auto& c : cases) {
        ConversionSettings settings;
        settings.FilenameMask = c.mask;
        // Streaming the mask names the failing case in the report.
        EXPECT_EQ(expandNameTemplate(jobFor(c.input), settings), c.expected) << c.mask;
    }
}

// The six-digit sequence number 100000 keeps its first five digits, "10000", while 7 is padded
// with zeros to "00007".
TEST(NameTemplate, PadsAndCutsToFiveCharacters) {
    BatchJob job = jobFor("/in/a.png");
    job.sequenceNumber = 100000;
    job.randomNumber = 7;
    EXPECT_EQ(placeholderValue(17, job), "10000");
    EXPECT_EQ(placeholderValue(16, job), "00007");
}

// Default settings put the job's inputSubfolder between the output folder and the name;
// KeepSubfolders set to 0 drops it.
TEST(NameTemplate, OutputPathAddsSubfolderOnlyWhenKept) {
    BatchJob job = jobFor("/in/sub/a.png");
    job.inputSubfolder = "sub/";
    ConversionSettings settings;
    EXPECT_EQ(buildOutputPath(job, settings), "/out/sub/a.dds");
    settings.KeepSubfolders = 0;
    EXPECT_EQ(buildOutputPath(job, settings), "/out/a.dds");
}

// Only the last dot counts, so a name that starts with its only dot strips to nothing.
TEST(NameTemplate, StripExtension) {
    EXPECT_EQ(stripExtension("a.b.png"), "a.b");
    EXPECT_EQ(stripExtension("plain"), "plain");
    EXPECT_EQ(stripExtension(""), "");
    EXPECT_EQ(stripExtension(".hidden"), "");
}

// 21 characters is the six-letter prefix plus 15 lower-case letters; 50 distinct entries in the
// set show that no call repeated a name.
TEST(TempName, FifteenLowerCaseLettersAfterPrefix) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string name = makeUniqueName();
        ASSERT_EQ(name.size(), 21u);
        EXPECT_EQ(name.substr(0, 6), "tovrel");
        for (char c : name.substr(6)) EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 50u);
}
