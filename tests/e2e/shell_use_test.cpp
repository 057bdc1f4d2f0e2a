// The console tool as a shell, a script or a build system uses it, through
// the real binary: relative paths are the working folder's, the exit status
// tells success from failure, and any number of runs convert side by side,
// beside each other and beside a running window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console_run_support.h"
#include "virtual_display.h"
#include "window_program.h"

namespace {

const RgbaPixel kBlue{0, 0, 255, 255};

// The folders of a run started in "<root>work/": pictures there, in a
// subfolder and in the parent, output folders in both, a profile in both
// and a watermark picture in both.
struct ShellLayout {
    TempFolder temp;
    std::string root = temp.path;
    std::string work = root + "work/";

    ShellLayout() {
        for (const std::string& folder : {work + "sub/", work + "out/", root + "out/"})
            std::filesystem::create_directories(folder);
        // Large enough for the watermark at its default place (10 pixels in
        // from the bottom right corner).
        for (const std::string& picture : {work + "p.png", work + "sub/p.png", root + "p.png"})
            writeRgbaPng(picture, 32, 32, [](int, int) { return kOrange; });
        for (const std::string& logo : {work + "logo.png", root + "logo.png"})
            writeRgbaPng(logo, 8, 8, [](int, int) { return kBlue; });
        writeFileBytes(work + "profile.ini", "[CLI]\r\n--FILENAME-MASK = here-%filename%.%ext%\r\n");
        writeFileBytes(root + "profile.ini", "[CLI]\r\n--FILENAME-MASK = parent-%filename%.%ext%\r\n");
    }
    RunResult run(const Lines& args) const { return runTovrel(args, work); }
};

bool hasLine(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every pixel of the top level is the colour (within DXT1's steps).
bool allPixelsNear(const DdsImage& dds, RgbaPixel colour) {
    for (std::size_t i = 0; i + 3 < dds.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(dds.rgba[i + c] - colour[c]) > 8) return false;
    return !dds.rgba.empty();
}

}  // namespace

// Each form runs from "<root>work/"; the debug summary and the log show the
// paths resolved, and the DDS lands where the shell would expect it.
TEST(ShellUse, RelativePathsAreTakenFromTheWorkingFolder) {
    struct Case {
        const char* what;
        Lines args;
        const char* input;    // below the root
        const char* written;  // below the root
    } cases[] = {
        {"a bare name", {"-i", "p.png"}, "work/p.png", "work/p.dds"},
        {"dot slash", {"-i", "./p.png"}, "work/p.png", "work/p.dds"},
        {"a subfolder", {"-i", "sub/p.png"}, "work/sub/p.png", "work/sub/p.dds"},
        {"the parent folder", {"-i", "../p.png"}, "p.png", "p.dds"},
        {"dots on the way", {"-i", "sub/.././/p.png"}, "work/p.png", "work/p.dds"},
        {"an output folder", {"-i", "p.png", "-o", "out"}, "work/p.png", "work/out/p.dds"},
        {"an output folder with slashes", {"-i", "p.png", "--output=./out/"}, "work/p.png", "work/out/p.dds"},
        {"the parent's output folder", {"-i", "p.png", "-o", "../out"}, "work/p.png", "out/p.dds"},
        {"the parent itself", {"-i", "sub/p.png", "-o", ".."}, "work/sub/p.png", "p.dds"},
        {"the working folder", {"-i", "../p.png", "-o", "."}, "p.png", "work/p.dds"},
        {"a profile", {"-i", "p.png", "--profile=profile.ini"}, "work/p.png", "work/here-p.dds"},
        {"the parent's profile", {"-i", "p.png", "--profile=../profile.ini"}, "work/p.png", "work/parent-p.dds"},
        {"a watermark picture", {"-i", "p.png", "--wm-image=logo.png"}, "work/p.png", "work/p.dds"},
        {"the parent's watermark picture", {"-i", "p.png", "--wm-image=../logo.png"}, "work/p.png", "work/p.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellLayout layout;
        const RunResult run = layout.run(Lines{"-d", "-q"} + c.args);
        const std::string written = layout.root + c.written;
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_GE(run.lines.size(), 2u);
        EXPECT_EQ(run.lines[0], "Input: " + layout.root + c.input);
        EXPECT_EQ(run.lines[1], "Output: " + written.substr(0, written.rfind('/') + 1));
        EXPECT_EQ(run.lines.back(), "[OK] Saving As: " + written);
        const DdsImage dds = readDdsFile(written);
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(dds.header.width, 32u);
        if (c.args.back().starts_with("--wm-image=")) {
            const std::string logo = c.args.back() == "--wm-image=logo.png" ? layout.work + "logo.png"
                                                                             : layout.root + "logo.png";
            EXPECT_TRUE(hasLine(run.lines, "Watermark image: " + logo));
            EXPECT_FALSE(allPixelsNear(dds, kOrange)) << "the watermark picture was not drawn";
        } else {
            EXPECT_TRUE(allPixelsNear(dds, kOrange));
        }
    }
}

// A folder of the same name beside the program plays no part any more.
TEST(ShellUse, TheProgramFolderPlaysNoPart) {
    BinarySubfolder besideProgram;
    ASSERT_FALSE(besideProgram.name.empty());
    ShellLayout layout;
    std::filesystem::create_directories(layout.work + besideProgram.name);
    const RunResult run = layout.run({"-q", "-i", "p.png", "-o", besideProgram.name});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(listFolder(layout.work + besideProgram.name), Lines{"p.dds"});
    EXPECT_EQ(listFolder(besideProgram.path), Lines{});
}

// 0 when everything asked for was done, 1 when a check or a file failed,
// 2 when the command line cannot be parsed; the texts are the same as ever
// and --pause still waits (here: without a terminal, it prompts and ends).
TEST(ShellUse, ExitStatusTellsSuccessFromFailure) {
    using Setup = std::function<void(const ShellLayout&)>;
    const Setup none = [](const ShellLayout&) {};
    struct Case {
        const char* what;
        Lines args;
        int status;
        std::string lastLine;
        Setup setup;
    } cases[] = {
        {"converted", {"-i", "p.png"}, 0, "Files converted: 1 of 1", none},
        {"converted, quiet", {"-q", "-i", "p.png", "-o", "out"}, 0, "", none},
        {"help", {"-h"}, 0, "  -v, --version             Display version information and exit", none},
        {"help, long", {"--help", "-i"}, 0, "  -v, --version             Display version information and exit", none},
        {"version", {"-v"}, 0, "2.8", none},
        {"version, long", {"--version"}, 0, "2.8", none},
        {"missing input", {"-i", "missing.png"}, 1, "Error: Invalid input file", none},
        {"input without extension", {"-i", "picture"}, 1, "Error: Invalid input file",
         [](const ShellLayout& l) { std::filesystem::copy_file(l.work + "p.png", l.work + "picture"); }},
        {"folder without a PNG", {"-i", "out"}, 1, "Error: Invalid input file", none},
        {"empty input", {"-i", "empty.png"}, 1, "Error: Invalid input file",
         [](const ShellLayout& l) { writeFileBytes(l.work + "empty.png", ""); }},
        {"missing output folder", {"-i", "p.png", "-o", "nowhere"}, 1, "Error: Invalid output folder", none},
        {"conversion type", {"-i", "p.png", "-c", "png"}, 1, "Error: Invalid conversion type", none},
        {"dds-bpp", {"-i", "p.png", "--dds-bpp=24"}, 1, "Error: Invalid dds-bpp value", none},
        {"width", {"-i", "p.png", "--height=4"}, 1, "Error: Invalid width value", none},
        {"height", {"-i", "p.png", "--width=4"}, 1, "Error: Invalid height value", none},
        {"brightness", {"-i", "p.png", "--brightness=101"}, 1, "Error: Invalid brightness value", none},
        {"contrast", {"-i", "p.png", "--contrast=-101"}, 1, "Error: Invalid contrast value", none},
        {"gamma", {"-i", "p.png", "--gamma=10"}, 1, "Error: Invalid gamma value", none},
        {"watermark font", {"-i", "p.png", "--wm-text=Hi", "--wm-font=Qwzx Nonexistent Face"}, 1,
         "Error: Invalid watermark font", none},
        {"watermark picture", {"-i", "p.png", "--wm-image=missing.png"}, 1, "Error: Invalid watermark image", none},
        {"profile", {"-i", "p.png", "--profile=missing.ini"}, 1, "Error: Invalid profile file", none},
        {"a JPEG named png", {"-i", "photo.png"}, 1, kNotComplete,
         [](const ShellLayout& l) { ASSERT_TRUE(writeJpeg(l.work + "photo.png", 8, 8)); }},
        {"a PNG cut short", {"-i", "cut.png"}, 1, kNotComplete,
         [](const ShellLayout& l) {
             const std::string whole = solidRgbaPng(64, 64, kOrange);
             writeFileBytes(l.work + "cut.png", whole.substr(0, whole.size() / 2));
         }},
        {"a broken file, quiet", {"-q", "-i", "photo.png"}, 1, kNotComplete,
         [](const ShellLayout& l) { ASSERT_TRUE(writeJpeg(l.work + "photo.png", 8, 8)); }},
        {"nothing imported", {"-i", "list.txt"}, 1, kNoInput,
         [](const ShellLayout& l) { writeFileBytes(l.work + "list.txt", "p.png\n"); }},
        {"failure with pause", {"-i", "missing.png", "-p"}, 1, "Press any key to exit.", none},
        {"success with pause", {"-p", "-i", "p.png"}, 0, "Press any key to exit.", none},
        {"no value", {"-i"}, 2, "Error: Incorrect number of parameters", none},
        {"no value, quiet", {"-q", "-i", "-o", "out"}, 2, "Error: Incorrect number of parameters", none},
        {"a setting without =", {"--width", "-i", "p.png"}, 2, "Error: Incorrect number of parameters", none},
        {"a long option with a blank", {"--input", "p.png"}, 2, "Error: Incorrect number of parameters", none},
        {"no value, pause", {"-p", "-i"}, 2, "Error: Incorrect number of parameters", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellLayout layout;
        c.setup(layout);
        const RunResult run = layout.run(c.args);
        EXPECT_EQ(run.exitCode, c.status);
        if (c.lastLine.empty()) {
            EXPECT_EQ(run.output, "");
        } else {
            ASSERT_FALSE(run.lines.empty());
            EXPECT_EQ(run.lines.back(), c.lastLine);
        }
        // A failure writes nothing (the pictures and the profiles stay).
        if (c.status != 0) {
            EXPECT_EQ(temporaryFiles(layout.work), Lines{});
        }
    }
}

namespace {

struct ConsoleResult {
    int status = -1;
    Lines lines;
};

// Starts every run at the same moment: each child waits on a pipe until
// all are forked, then the pipe closes and they go together. All share the
// working folder and the runtime and configuration folders; each one's
// output goes to a file of its own.
std::vector<ConsoleResult> runAtOnce(const std::vector<Lines>& runs, const std::string& workFolder,
                                     const std::string& runtime, const std::string& config) {
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(config);
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0) return {};
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string outputFile = workFolder + ".console-" + std::to_string(i) + ".txt";
        std::vector<std::string> argv{TOVREL_BINARY};
        argv.insert(argv.end(), runs[i].begin(), runs[i].end());
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            char byte;
            while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int input = open("/dev/null", O_RDONLY);
            if (output < 0 || input < 0 || chdir(workFolder.c_str()) != 0) _exit(127);
            dup2(output, STDOUT_FILENO);
            dup2(input, STDIN_FILENO);
            setsid();
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            std::vector<char*> raw;
            for (std::string& arg : argv) raw.push_back(arg.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // they all start now
    std::vector<ConsoleResult> results;
    for (std::size_t i = 0; i < children.size(); ++i) {
        ConsoleResult result;
        result.status = waitForExit(children[i], 120000);
        result.lines = splitConsoleLines(readFileBytes(workFolder + ".console-" + std::to_string(i) + ".txt"));
        std::filesystem::remove(workFolder + ".console-" + std::to_string(i) + ".txt");
        results.push_back(result);
    }
    return results;
}

constexpr int kRuns = 8;

// Large enough that the eight runs overlap in their decoding and writing.
void writeBusyPicture(const std::string& path, int seed) {
    ASSERT_TRUE(writeRgbaPng(path, 512, 512, [seed](int x, int y) {
        return RgbaPixel{static_cast<std::uint8_t>(x + seed), static_cast<std::uint8_t>(y * 3),
                         static_cast<std::uint8_t>((x ^ y) + seed * 31), 255};
    }));
}

void expectAllConverted(const std::vector<ConsoleResult>& results) {
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kRuns));
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(results[i].status, 0);
        EXPECT_EQ(results[i].lines, kBanner + kStatusLines);
    }
}

// The bytes one run alone writes for the picture, as the reference.
std::string referenceDds(const std::string& picture) {
    TempFolder alone;
    const RunResult run = runTovrel({"-q", "-i", picture, "-o", alone.path}, alone.path);
    EXPECT_EQ(run.exitCode, 0);
    return readFileBytes(alone.path + std::filesystem::path(picture).stem().string() + ".dds");
}

}  // namespace

// `make -j`, `xargs -P`: eight runs started together in one runtime folder,
// each with its own picture, all convert into one output folder.
TEST(ShellUse, EightRunsStartedAtOnceAllConvert) {
    ShellLayout layout;
    std::vector<Lines> runs;
    for (int i = 0; i < kRuns; ++i) {
        const std::string name = "p" + std::to_string(i);
        writeBusyPicture(layout.work + name + ".png", i);
        runs.push_back({"-i", name + ".png", "-o", "out"});
    }
    expectAllConverted(runAtOnce(runs, layout.work, layout.root + "runtime/", layout.root + "config/"));
    Lines expected;
    for (int i = 0; i < kRuns; ++i) expected.push_back("p" + std::to_string(i) + ".dds");
    EXPECT_EQ(listFolder(layout.work + "out/"), expected);
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "p" + std::to_string(i);
        EXPECT_EQ(readFileBytes(layout.work + "out/" + name + ".dds"), referenceDds(layout.work + name + ".png"));
    }
    EXPECT_EQ(listFolder(layout.root + "config/"), Lines{});  // a console run reads and writes no configuration
}

// Eight runs writing the same output file: each renames a whole file into
// place, the last one wins, and no run ever leaves a part of one.
TEST(ShellUse, EightRunsWritingOneFileLeaveItWhole) {
    ShellLayout layout;
    writeBusyPicture(layout.work + "same.png", 7);
    const std::vector<Lines> runs(kRuns, Lines{"-i", "same.png", "-o", "../out"});
    expectAllConverted(runAtOnce(runs, layout.work, layout.root + "runtime/", layout.root + "config/"));
    EXPECT_EQ(listFolder(layout.root + "out/"), Lines{"same.dds"});
    EXPECT_EQ(readFileBytes(layout.root + "out/same.dds"), referenceDds(layout.work + "same.png"));
}

namespace {
struct ShellUseBesideTheWindow : ::testing::Test, WindowProgram {
    void TearDown() override { stopProgram(); }
};
}  // namespace

// The window holds the single-instance lock in its runtime folder; eight
// console runs in that same folder convert all the same, while the window
// converts the same file into the same place.
TEST_F(ShellUseBesideTheWindow, EightRunsConvertWhileTheWindowRunsAndConverts) {
    const std::string pictures = temp.path + "pictures/";
    std::filesystem::create_directories(pictures);
    writeBusyPicture(pictures + "shared.png", 3);
    std::vector<Lines> runs;
    for (int i = 0; i < kRuns; ++i) {
        const std::string name = "own" + std::to_string(i);
        writeBusyPicture(pictures + name + ".png", 10 + i);
        runs.push_back({"-i", i % 2 == 0 ? "shared.png" : name + ".png"});
    }
    start({pictures + "shared.png"});  // its output folder is the picture's
    ASSERT_TRUE(std::filesystem::exists(folders.runtime + "Korvane PNG to DDS 2.8.lock"));
    keys(mainWindow, {"F5"});
    expectAllConverted(runAtOnce(runs, pictures, folders.runtime, folders.config));
    const std::string dialog = waitForWindow(display.name, "^Conversion complete \\(1/1\\)$", kWait);
    ASSERT_FALSE(dialog.empty());
    keys(dialog, {"Return"});
    ASSERT_TRUE(becomes(false, "^Conversion complete"));
    EXPECT_TRUE(visible(kMainTitle));  // no run handed anything over or ended the window
    exitWithAltX();

    Lines expected{"shared.dds", "shared.png"};
    for (int i = 1; i < kRuns; i += 2) expected.push_back("own" + std::to_string(i) + ".dds");
    for (int i = 0; i < kRuns; ++i) expected.push_back("own" + std::to_string(i) + ".png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(pictures), expected);
    EXPECT_EQ(readFileBytes(pictures + "shared.dds"), referenceDds(pictures + "shared.png"));
    EXPECT_EQ(readFileBytes(temp.path + "stderr.txt"), "");
}
