// A folder or a pattern given with -i, through the real binary: which files
// a tree yields, the outputs and their subfolders, the exact lines (one per
// failed file, in path order), outputs that match single runs byte for byte,
// %n% in path order, clashing names, and --update.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "console_run_support.h"

namespace fs = std::filesystem;

namespace {

// Both clash pictures are 8 x 8, so only this colour, unlike the orange default, tells the two
// outputs apart.
const RgbaPixel kBlue{0, 64, 255, 255};

// Every DDS or temporary file below the folder, as paths relative to it,
// sorted.
Lines filesBelow(const std::string& folder) {
    // Only files that are .dds or begin with "tovrel" count, so a listing also shows any temporary
    // file a run left behind.
    Lines found;
    std::error_code error;
    // The error_code overload does not throw; the walk simply stops at the first error, such as a
    // folder that is missing or cannot be read.
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Paths are relative to `folder`, so a nested output reads as "sub/b.dds", just as in
        // TreeCase::outputs.
        if (name.ends_with(".dds") || name.starts_with("tovrel")) found.push_back(fs::relative(entry->path(), folder).string());
    }
    // Directory order is unspecified. Sorting by bytes puts upper case first, so "B2.dds" comes
    // before "b.dds".
    std::ranges::sort(found);
    return found;
}

// The status lines of a folder run that converted `converted` of `found`.
Lines folderRunLines(int found, const Lines& fileLines, int converted) {
    // For example, folderRunLines(3, {}, 3) gives the four opening lines, "Conversion complete"
    // and "Files converted: 3 of 3". File lines such as errors go between "Converting..." and the
    // outcome.
    Lines lines{"Preparing...", "Importing...", "Import complete, new files added: " + std::to_string(found), "Converting..."};
    lines = lines + fileLines;
    // One converted file is enough for "Conversion complete", even when others failed. Only zero
    // converted gives kNotComplete.
    if (converted > 0) lines.push_back("Conversion complete");
    else lines.push_back(kNotComplete);
    lines.push_back("Files converted: " + std::to_string(converted) + " of " + std::to_string(found));
    return lines;
}

// Describes one case of the Tree test. build lays out in/, args and lines are computed from the
// real in/ and out/ paths, and outputs is the sorted result that filesBelow must return.
struct TreeCase {
    const char* name;
    std::function<void(WorkFolder&)> build;  // below work.path + "in/"
    std::function<Lines(const std::string& in, const std::string& out)> args;
    Lines outputs;  // below out/ (or in/ when the run has no -o)
    std::function<Lines(const std::string& in, const std::string& out)> lines;  // after the banner
    // When this is true, outputs are searched below in/ rather than out/.
    bool outputsBesideInputs = false;
};

// Creates any missing parents; an existing folder is not an error.
void makeFolder(const std::string& path) { fs::create_directories(path); }

// Creates the parent folders first so that nested relative paths work. The default size of 8 is
// what the Tree test checks as width 8 with 4 mipmaps.
std::string picture(WorkFolder& work, const std::string& relative, int size = 8, RgbaPixel colour = kOrange) {
    makeFolder(fs::path(work.path + relative).parent_path().string());
    return work.picture(relative, size, size, colour);
}

// For example, inOut(in, out, {"--no-subfolders"}) gives {"-i", in, "-o", out, "--no-subfolders"}.
Lines inOut(const std::string& in, const std::string& out, Lines more = {}) { return Lines{"-i", in, "-o", out} + more; }

// The build lambdas chain several calls with the comma operator. Each case's expected lines are
// built from the same in/ and out/ paths the run gets.
const TreeCase kTrees[] = {
    {"nested",
     [](WorkFolder& w) { picture(w, "in/a.png"), picture(w, "in/sub/b.png"), picture(w, "in/sub/deep/c.png"); },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"a.dds", "sub/b.dds", "sub/deep/c.dds"},
     [](auto&, auto&) { return folderRunLines(3, {}, 3); }},
    {"nested, without -o: beside each input",
     [](WorkFolder& w) { picture(w, "in/a.png"), picture(w, "in/sub/b.png"); },
     [](auto& in, auto&) { return Lines{"-i", in, "--no-subfolders"}; },
     {"a.dds", "sub/b.dds"},
     [](auto&, auto&) { return folderRunLines(2, {}, 2); },
     true},
    {"flat: --no-subfolders",
     [](WorkFolder& w) { picture(w, "in/a.png"), picture(w, "in/sub/b.png"), picture(w, "in/sub/deep/c.png"); },
     [](auto& in, auto& out) { return inOut(in, out, {"--no-subfolders"}); },
     {"a.dds", "b.dds", "c.dds"},
     [](auto&, auto&) { return folderRunLines(3, {}, 3); }},
    {"pattern: the matches in its folder only, any letter case",
     [](WorkFolder& w) {
         // B2.PNG must match "*.png" despite its case, while a.png and deep/c.png lie outside the
         // pattern's folder.
         picture(w, "in/a.png"), picture(w, "in/sub/b.png"), picture(w, "in/sub/B2.PNG"), picture(w, "in/sub/deep/c.png");
         // A file that is not a picture in the pattern's folder is neither found nor reported.
         writeFileBytes(w.path + "in/sub/notes.txt", "x");
     },
     [](auto& in, auto& out) { return inOut(in + "sub/*.png", out); },
     {"B2.dds", "b.dds"},
     [](auto&, auto&) { return folderRunLines(2, {}, 2); }},
    {"upper-case extensions",
     [](WorkFolder& w) { picture(w, "in/A.PNG"), picture(w, "in/b.Png"), writeFileBytes(w.path + "in/c.jpg", "x"); },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"A.dds", "b.dds"},
     [](auto&, auto&) { return folderRunLines(2, {}, 2); }},
    {"a broken PNG fails with its own line, the run goes on",
     [](WorkFolder& w) { picture(w, "in/a.png"), writeFileBytes(w.path + "in/b.png", "not a picture"), picture(w, "in/c.png"); },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"a.dds", "c.dds"},
     [](auto& in, auto&) { return folderRunLines(3, {"Error: " + in + "b.png: not a PNG picture, or a damaged one"}, 2); }},
    {"a FIFO is reported, never read",
     [](WorkFolder& w) { picture(w, "in/a.png"), mkfifo((w.path + "in/f.png").c_str(), 0644); },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"a.dds"},
     [](auto& in, auto&) { return folderRunLines(2, {"Error: " + in + "f.png: not a regular file"}, 1); }},
    {"a loop of links is not followed",
     [](WorkFolder& w) {
         picture(w, "in/a.png");
         // This directory link back to in/ is expected to be skipped silently. The case finds only
         // two files: a.png and self.png.
         fs::create_directory_symlink(".", w.path + "in/again");
         // A link to itself is counted as found and then fails with its own error line.
         fs::create_symlink("self.png", w.path + "in/self.png");
     },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"a.dds"},
     [](auto& in, auto&) { return folderRunLines(2, {"Error: " + in + "self.png: a loop of links"}, 1); }},
    {"an unreadable file (a link to nothing when the tests run as root, who reads every file)",
     [](WorkFolder& w) {
         picture(w, "in/a.png");
         if (geteuid() == 0) {
             fs::create_symlink("gone.png", w.path + "in/b.png");
         } else {
             picture(w, "in/b.png");
             // Mode 0 takes away every permission, so a run that is not root cannot open the file.
             chmod((w.path + "in/b.png").c_str(), 0);
         }
     },
     [](auto& in, auto& out) { return inOut(in, out); },
     {"a.dds"},
     [](auto& in, auto&) {
         return folderRunLines(2, {"Error: " + in + "b.png: " + (geteuid() == 0 ? "no such file" : "cannot be read")}, 1);
     }},
    {"an empty folder is a missing input",
     [](WorkFolder& w) { makeFolder(w.path + "in/sub"), writeFileBytes(w.path + "in/sub/a.jpg", "x"); },
     [](auto& in, auto& out) { return inOut(in, out); },
     {},
     [](auto&, auto&) { return Lines{"Preparing...", "Error: Invalid input file"}; }},
    {"a pattern that matches nothing is a missing input",
     [](WorkFolder& w) { picture(w, "in/sub/a.png"); },
     [](auto& in, auto& out) { return inOut(in + "*.png", out); },
     {},
     [](auto&, auto&) { return Lines{"Preparing...", "Error: Invalid input file"}; }},
    {"a clash: the first is written, the second reported",
     [](WorkFolder& w) { picture(w, "in/a/x.png", 8, kOrange), picture(w, "in/b/x.png", 8, kBlue); },
     [](auto& in, auto& out) { return inOut(in, out, {"--no-subfolders"}); },
     {"x.dds"},
     [](auto& in, auto& out) {
         // For example, with in = W/in/ and out = W/out/, the line reads "Error: W/in/b/x.png:
         // same output W/out/x.dds as W/in/a/x.png".
         return folderRunLines(2, {"Error: " + in + "b/x.png: same output " + out + "x.dds as " + in + "a/x.png"}, 1);
     }},
    {"an output never replaces an input",
     [](WorkFolder& w) { picture(w, "in/a.png"), picture(w, "in/b.png"); },
     [](auto& in, auto&) { return Lines{"-i", in, "--filename-mask=b.png"}; },
     {},
     [](auto& in, auto&) {
         // The mask names both outputs in/b.png, which is itself an input. Both files fail, none
         // is converted, and so the run ends with kNotComplete.
         return folderRunLines(2, {"Error: " + in + "a.png: its output " + in + "b.png is an input file",
                                   "Error: " + in + "b.png: its output " + in + "b.png is an input file"},
                               0);
     },
     true},
};

// gtest calls this to print a parameter, so failures show the case's name instead of raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class FolderRun : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FolderRun, Tree) {
    const TreeCase& c = GetParam();
    WorkFolder work;
    const std::string in = work.path + "in/", out = work.path + "out/";
    makeFolder(in);
    makeFolder(out);
    c.build(work);
    const std::string before = readFileBytes(in + "b.png");
    const RunResult run = work.run(c.args(in, out));
    const Lines expected = c.lines(in, out);
    // A run in which any file failed, or that found none, is a failure to
    // the shell, though the other files were written.
    const bool anyError = std::ranges::any_of(expected, [](const std::string& line) { return line.starts_with("Error: "); });
    // The exit code follows from the expected lines. The broken PNG case converts 2 of 3 yet must
    // exit 1, as must "Invalid input file".
    EXPECT_EQ(run.exitCode, anyError ? 1 : 0);
    // The expected lines come right after kBanner.
    EXPECT_EQ(run.lines, kBanner + expected);
    EXPECT_EQ(filesBelow(c.outputsBesideInputs ? in : out), c.outputs);
    // When outputs go to out/, in/ must hold no DDS file and no temporary file.
    if (!c.outputsBesideInputs) {
        EXPECT_EQ(filesBelow(in), Lines{}) << "nothing is written beside the inputs";
    }
    EXPECT_EQ(readFileBytes(in + "b.png"), before) << "an input is never touched";
    for (const std::string& output : c.outputs) {
        const DdsImage dds = readDdsFile((c.outputsBesideInputs ? in : out) + output);
        ASSERT_TRUE(dds.ok) << output << ": " << dds.error;
        // Every case builds its pictures at the default 8 x 8, so each output has 4 mipmaps: 8, 4,
        // 2 and 1.
        EXPECT_EQ(dds.header.width, 8u);
        EXPECT_EQ(dds.header.mipMapCount, 4u);
    }
}

// gtest test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trees, FolderRun, ::testing::ValuesIn(kTrees), [](const auto& info) {
    std::string name;
    // Reads the case name up to any '(', keeps letters and digits, and turns each run of other
    // characters into one '_'. For example, "flat: --no-subfolders" becomes "flat_no_subfolders".
    for (const char* p = info.param.name; *p && *p != '('; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    while (name.back() == '_') name.pop_back();
    return name;
});

// In a clash the output is the first file's picture, not the second's.
TEST(FolderRunClash, TheFirstInPathOrderIsWritten) {
    WorkFolder work;
    picture(work, "in/a/x.png", 8, kOrange);
    picture(work, "in/b/x.png", 8, kBlue);
    makeFolder(work.path + "out");
    // With no compression the pixel bytes are stored as they are, so the first pixel can be
    // compared directly.
    work.run({"-i", work.path + "in", "-o", work.path + "out", "--no-subfolders", "--dds-compression=none"});
    const DdsImage dds = readDdsFile(work.path + "out/x.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    // Expects the orange of in/a/x.png, not kBlue's {0, 64, 255, 255} from in/b/x.png.
    EXPECT_EQ((std::vector<std::uint8_t>(dds.rgba.begin(), dds.rgba.begin() + 4)), (std::vector<std::uint8_t>{255, 128, 0, 255}));
}

// A tree of pictures of different sizes, with and without alpha, some of
// them large enough for the two cores inside one file.
void buildMixedTree(WorkFolder& work) {
    // The tree has six pictures: two in in/ and four in in/sub/. Path order is a_big, b_alpha,
    // c_small, d_grad, e, f_grey16.
    picture(work, "in/a_big.png", 700, kOrange);
    writeRgbaPng(work.path + "in/b_alpha.png", 300, 200, [](int x, int y) {
        // x + y wraps as a uint8_t, so alpha runs through every value across the picture.
        return RgbaPixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, static_cast<std::uint8_t>(x + y)};
    });
    picture(work, "in/sub/c_small.png", 5, kBlue);
    writeRgbaPng(work.path + "in/sub/d_grad.png", 256, 256, [](int x, int y) {
        return RgbaPixel{static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 255};
    });
    picture(work, "in/sub/e.png", 64, kOrange);
    // A 16-bit grey picture taken from PngSuite.
    std::filesystem::copy_file(pngSuitePath("basn0g16.png"), work.path + "in/sub/f_grey16.png");
}

// Each output of a folder run holds exactly the bytes a run of that file
// alone writes, on the direct path and through the stages.
TEST(FolderRunOutputs, MatchSingleRunsByteForByte) {
    // Each option set is run on a fresh tree: the defaults, and a flip with BC7.
    const Lines variants[] = {{}, {"--flip-vertical", "--dds-compression=bc7"}};
    for (const Lines& options : variants) {
        WorkFolder work;
        buildMixedTree(work);
        makeFolder(work.path + "folder");
        makeFolder(work.path + "single");
        const RunResult folderRun = work.run(Lines{"-i", work.path + "in", "-o", work.path + "folder", "--no-subfolders"} + options);
        ASSERT_EQ(folderRun.lines.back(), "Files converted: 6 of 6");
        for (const std::string& name : listFolder(work.path + "folder")) {
            SCOPED_TRACE(name);
            // Removes ".dds" (4 characters), so "a_big.dds" gives the stem "a_big".
            const std::string stem = name.substr(0, name.size() - 4);
            // --no-subfolders flattened the outputs, so the source is looked for first in in/ and
            // then in in/sub/.
            const std::string input = work.path + (fs::exists(work.path + "in/" + stem + ".png") ? "in/" : "in/sub/") + stem + ".png";
            ASSERT_EQ(work.run(Lines{"-i", input, "-o", work.path + "single"} + options).lines.back(), "Files converted: 1 of 1");
            EXPECT_EQ(readFileBytes(work.path + "folder/" + name), readFileBytes(work.path + "single/" + name));
        }
        // Makes sure the loop compared all six outputs.
        EXPECT_EQ(listFolder(work.path + "folder").size(), 6u);
    }
}

// %n% counts the converted files in path order, whatever file finishes
// first (the largest comes first), and a failed file takes no number.
TEST(FolderRunOutputs, RunningNumberFollowsPathOrder) {
    WorkFolder work;
    buildMixedTree(work);
    // b_broken.png sorts between b_alpha and sub/. It fails without taking a number, so c_small
    // still gets 00003.
    writeFileBytes(work.path + "in/b_broken.png", "broken");
    makeFolder(work.path + "out");
    const RunResult run = work.run({"-i", work.path + "in", "-o", work.path + "out", "--no-subfolders", "--filename-mask=%n%_%filename%.%ext%"});
    EXPECT_EQ(run.lines.back(), "Files converted: 6 of 7");
    // a_big is the largest file, yet each number follows path order, not the order in which files
    // finished.
    EXPECT_EQ(listFolder(work.path + "out"), (Lines{"00001_a_big.dds", "00002_b_alpha.dds", "00003_c_small.dds", "00004_d_grad.dds",
                                                     "00005_e.dds", "00006_f_grey16.dds"}));
}

// A debug run prints each file's three lines together, in path order.
TEST(FolderRunOutputs, DebugLinesOfAFileStayTogether) {
    WorkFolder work;
    buildMixedTree(work);
    makeFolder(work.path + "out");
    // Only the per-file lines matter here; every other line is filtered out below.
    const RunResult run = work.run({"-i", work.path + "in", "-o", work.path + "out", "-d", "-q"});
    Lines fileLines;
    for (const std::string& line : run.lines)
        if (line.starts_with("Processing: ") || line.starts_with("File Format: ") || line.starts_with("[OK] Saving As: "))
            fileLines.push_back(line);
    const std::string in = work.path + "in/", out = work.path + "out/";
    Lines expected;
    // Three lines for each file, one file after another, in path order.
    for (const char* name : {"a_big", "b_alpha", "sub/c_small", "sub/d_grad", "sub/e", "sub/f_grey16"})
        expected = expected + Lines{"Processing: " + in + name + ".png", "File Format: PNG", "[OK] Saving As: " + out + name + ".dds"};
    EXPECT_EQ(fileLines, expected);
}

struct timespec modifiedAt(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // st_mtim carries nanoseconds, so sameTime can tell a rewrite within the same second from an
    // untouched file.
    return info.st_mtim;
}

bool sameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// --update leaves up-to-date outputs alone (same time) and converts an input
// touched since; with a name that changes per run every file is converted.
TEST(FolderRunUpdate, SkipsUpToDateOutputsAndConvertsTouchedInputs) {
    WorkFolder work;
    picture(work, "in/a.png"), picture(work, "in/sub/b.png"), picture(work, "in/sub/c.png");
    makeFolder(work.path + "out");
    const std::string in = work.path + "in/", out = work.path + "out/";
    ASSERT_EQ(work.run({"-i", in, "-o", out}).lines.back(), "Files converted: 3 of 3");
    // The times of the first outputs, kept to prove that later --update runs leave these files
    // alone.
    const auto a = modifiedAt(out + "a.dds"), b = modifiedAt(out + "sub/b.dds"), c = modifiedAt(out + "sub/c.dds");

    RunResult run = work.run({"-i", in, "-o", out, "--update"});
    // Skipped files still count as converted: 3 of 3 with "Conversion complete".
    EXPECT_EQ(run.lines, kBanner + folderRunLines(3, {"Up to date, skipped: " + in + "a.png", "Up to date, skipped: " + in + "sub/b.png",
                                                      "Up to date, skipped: " + in + "sub/c.png"},
                                                  3));
    EXPECT_TRUE(sameTime(modifiedAt(out + "a.dds"), a));
    EXPECT_TRUE(sameTime(modifiedAt(out + "sub/b.dds"), b));

    // The input is touched after its output was written.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {c.tv_sec + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (in + "sub/c.png").c_str(), later, 0), 0);
    run = work.run({"-i", in, "-o", out, "--update"});
    // Only c.png has no "Up to date" line, so it alone was converted again.
    EXPECT_EQ(run.lines, kBanner + folderRunLines(3, {"Up to date, skipped: " + in + "a.png", "Up to date, skipped: " + in + "sub/b.png"}, 3));
    EXPECT_TRUE(sameTime(modifiedAt(out + "a.dds"), a));
    EXPECT_FALSE(sameTime(modifiedAt(out + "sub/c.dds"), c));

    // Copying the input's time keeps the output up to date as well.
    run = work.run({"-i", in, "-o", out, "--update", "--file-timestamp=original"});
    // After the first of these runs, the second must skip all three. Its 9 lines are the four
    // opening lines, three "Up to date" lines, and the two closing lines.
    run = work.run({"-i", in, "-o", out, "--update", "--file-timestamp=original"});
    EXPECT_EQ(run.lines.size(), kBanner.size() + 9) << run.output;

    // A name with the date in it is new in every run.
    run = work.run({"-i", in, "-o", out, "--update", "--filename-mask=%filename%_%yyyy%.%ext%"});
    run = work.run({"-i", in, "-o", out, "--update", "--filename-mask=%filename%_%yyyy%.%ext%"});
    // Neither of these runs is expected to skip any file, so every file is converted again with
    // this mask.
    EXPECT_EQ(run.lines, kBanner + folderRunLines(3, {}, 3));
}

// A single file with --update: skipped with its line, counted as done.
TEST(FolderRunUpdate, SingleFileRun) {
    WorkFolder work;
    // A plain run first writes the output, so the --update run below finds it in place.
    ASSERT_EQ(work.run({"-i", work.input}).output, consoleText(kBanner + kStatusLines));
    const RunResult run = work.run({"-i", work.input, "--update"});
    // Unlike a folder run, the skip line comes after "Converting..." for the one given file, and
    // it still counts as 1 of 1.
    const Lines expected{"Preparing...", "Importing...", "Import complete, new files added: 1", "Converting...",
                         "Up to date, skipped: " + work.input, "Conversion complete", "Files converted: 1 of 1"};
    EXPECT_EQ(run.lines, kBanner + expected);
}

}  // namespace
