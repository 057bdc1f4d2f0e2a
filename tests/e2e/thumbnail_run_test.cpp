// `tovrel --thumbnail IN OUT SIZE` and the thumbnailer program through the
// real binaries, as a file manager runs them: the level chosen, the aspect
// ratio and alpha kept, one error line and exit code 1 with no file left on
// failure (an OUT that is no regular file left alone), neither the
// single-instance lock nor the configuration touched, and giant or
// shrinking files within bounds.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "engine/dds/dds_file.h"
#include "sparse_dds.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace {

using Pixel = std::array<std::uint8_t, 4>;  // red, green, blue, alpha

struct Png {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;  // rows top-down
    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Png readPng(const std::string& path) {
    Png png;
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!loaded) return png;
    FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    png.width = static_cast<int>(FreeImage_GetWidth(bitmap));
    png.height = static_cast<int>(FreeImage_GetHeight(bitmap));
    for (int y = 0; y < png.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap, png.height - 1 - y);
        for (int x = 0; x < png.width; ++x, row += 4)
            png.pixels.push_back({row[FI_RGBA_RED], row[FI_RGBA_GREEN], row[FI_RGBA_BLUE], row[FI_RGBA_ALPHA]});
    }
    FreeImage_Unload(bitmap);
    return png;
}

// An uncompressed file whose every level is one colour of its own, so a
// thumbnail shows which level it was made from.
const std::vector<Pixel> kLevelColours = {{200, 0, 0, 255}, {0, 200, 0, 128}, {0, 0, 200, 255}, {90, 90, 0, 255},
                                          {0, 90, 90, 255}, {90, 0, 90, 255}, {10, 20, 30, 255}};

std::string levelColouredDds(std::uint32_t width, std::uint32_t height) {
    const DdsFileBytes file = newDdsFile(DdsFormat::Bgra32, width, height);
    std::uint8_t* at = file.bytes.get() + file.dataOffset;
    for (std::size_t level = 0; width && height; ++level) {
        const Pixel c = kLevelColours[level % kLevelColours.size()];
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i, at += 4) at[0] = c[2], at[1] = c[1], at[2] = c[0], at[3] = c[3];
        if (width == 1 && height == 1) break;
        width = halfSide(width);
        height = halfSide(height);
    }
    return {reinterpret_cast<const char*>(file.bytes.get()), file.size};
}

struct ThumbnailRunResult {
    RunResult result;
    std::string errors;
};

ThumbnailRunResult thumbnail(const TempFolder& work, const std::vector<std::string>& args) {
    RunOptions options;
    options.errorFile = work.path + ".stderr";
    std::vector<std::string> all{"--thumbnail"};
    all.insert(all.end(), args.begin(), args.end());
    ThumbnailRunResult run{runTovrel(all, work.path, options), {}};
    run.errors = readFileBytes(options.errorFile);
    std::filesystem::remove(options.errorFile);
    return run;
}

struct SizeCase {
    std::uint32_t width, height, size;
    int thumbWidth, thumbHeight;
    std::size_t level;  // the level whose colour the thumbnail shows
};

TEST(ThumbnailRun, ComesFromTheSmallestLevelThatCoversTheSizeAndKeepsTheAspect) {
    const SizeCase cases[] = {
        {64, 32, 16, 16, 8, 2},    // 16 x 8 is the smallest whose longer side covers 16
        {64, 32, 32, 32, 16, 1},   // 32 x 16
        {64, 32, 40, 40, 20, 0},   // 64 x 32 shrunk to 40 x 20
        {64, 32, 100, 64, 32, 0},  // no level covers it: the top, not enlarged
        {64, 32, 1, 1, 1, 6},      // the last level, 1 x 1
        {32, 64, 16, 8, 16, 2},
        {48, 20, 10, 10, 4, 2},    // 12 x 5 scaled to 10 x 4 (4.17 rounded)
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.size));
        TempFolder work;
        writeFileBytes(work.path + "in.dds", levelColouredDds(c.width, c.height));
        const ThumbnailRunResult run = thumbnail(work, {work.path + "in.dds", work.path + "out.png", std::to_string(c.size)});
        EXPECT_EQ(run.result.exitCode, 0) << run.errors;
        EXPECT_EQ(run.result.output, "");
        EXPECT_EQ(run.errors, "");
        const Png png = readPng(work.path + "out.png");
        ASSERT_EQ(png.width, c.thumbWidth);
        ASSERT_EQ(png.height, c.thumbHeight);
        EXPECT_EQ(png.at(0, 0), kLevelColours[c.level]);
        EXPECT_EQ(png.at(png.width - 1, png.height - 1), kLevelColours[c.level]);
        // Nothing but the picture: no temporary file, no configuration.
        EXPECT_EQ(listFolder(work.path), (std::vector<std::string>{".xdg-config", ".xdg-runtime", "in.dds", "out.png"}));
        EXPECT_TRUE(listFolder(work.path + ".xdg-config").empty());
    }
}

TEST(ThumbnailRun, KeepsAlphaAndLendsNoColourFromTransparentPixels) {
    // One level, 64 x 64: the left half transparent blue, the right half
    // opaque red.
    DdsFileBytes file = newDdsFile(DdsFormat::Bgra32, 64, 64);
    writeDdsHeader(DdsFormat::Bgra32, 64, 64, 1, file.bytes.get());
    std::uint8_t* at = file.bytes.get() + file.dataOffset;
    for (int i = 0; i < 64 * 64; ++i, at += 4) {
        const bool left = i % 64 < 32;
        at[0] = left ? 255 : 0, at[1] = 0, at[2] = left ? 0 : 255, at[3] = left ? 0 : 255;
    }
    TempFolder work;
    writeFileBytes(work.path + "in.dds", std::string(reinterpret_cast<const char*>(file.bytes.get()), file.dataOffset + 64 * 64 * 4));
    const ThumbnailRunResult halves = thumbnail(work, {work.path + "in.dds", work.path + "two.png", "2"});
    ASSERT_EQ(halves.result.exitCode, 0) << halves.errors;
    const Png two = readPng(work.path + "two.png");
    ASSERT_EQ(two.width, 2);
    EXPECT_EQ(two.at(0, 1)[3], 0);
    EXPECT_EQ(two.at(1, 1), (Pixel{255, 0, 0, 255}));
    const ThumbnailRunResult whole = thumbnail(work, {work.path + "in.dds", work.path + "one.png", "1"});
    ASSERT_EQ(whole.result.exitCode, 0) << whole.errors;
    EXPECT_EQ(readPng(work.path + "one.png").at(0, 0), (Pixel{255, 0, 0, 128}));
}

TEST(ThumbnailRun, RunsWhileAnotherInstanceHoldsTheLock) {
    TempFolder work;
    writeFileBytes(work.path + "in.dds", levelColouredDds(16, 16));
    std::filesystem::create_directories(work.path + ".xdg-runtime");
    const int lock = ::open((work.path + ".xdg-runtime/Korvane PNG to DDS 2.8.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const ThumbnailRunResult run = thumbnail(work, {work.path + "in.dds", work.path + "out.png", "8"});
    ::close(lock);
    EXPECT_EQ(run.result.exitCode, 0) << run.errors;
    EXPECT_EQ(readPng(work.path + "out.png").width, 8);
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> args;  // with {work} for the work folder
    const char* error;              // the start of the line after "Error: "
};

TEST(ThumbnailRun, EachFailureIsOneLineExitCodeOneAndNoFile) {
    const std::vector<ErrorCase> cases = {
        {"missing input", {"{work}missing.dds", "{work}out.png", "128"}, "The file does not exist: "},
        {"folder input", {"{work}folder", "{work}out.png", "128"}, "This is a folder, not a file: "},
        {"FIFO input", {"{work}pipe", "{work}out.png", "128"}, "This is a pipe (FIFO), not a file: "},
        {"a PNG as input", {"{work}picture.png", "{work}out.png", "128"}, "Not a DDS file: "},
        {"a cut DDS", {"{work}cut.dds", "{work}out.png", "128"}, "The file ends before the first level's data: "},
        {"output in a missing folder", {"{work}in.dds", "{work}no/out.png", "128"}, "The thumbnail could not be written: "},
        {"output over a folder", {"{work}in.dds", "{work}folder", "128"}, "The thumbnail could not be written: "},
        {"output a FIFO", {"{work}in.dds", "{work}pipe", "128"}, "The thumbnail could not be written: "},
        {"output a device", {"{work}in.dds", "/dev/null", "128"},
         "The thumbnail could not be written: /dev/null is not a regular file"},
        {"size 0", {"{work}in.dds", "{work}out.png", "0"}, "The thumbnail size must be a whole number from 1 to 65535: 0"},
        {"size not a number", {"{work}in.dds", "{work}out.png", "big"}, "The thumbnail size must be"},
        {"size too large", {"{work}in.dds", "{work}out.png", "65536"}, "The thumbnail size must be"},
        {"no size", {"{work}in.dds", "{work}out.png"}, "Usage: tovrel --thumbnail IN OUT.png SIZE"},
        {"a word too many", {"{work}in.dds", "{work}out.png", "128", "x"}, "Usage: tovrel --thumbnail IN OUT.png SIZE"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        const std::string dds = levelColouredDds(16, 16);
        writeFileBytes(work.path + "in.dds", dds);
        writeFileBytes(work.path + "cut.dds", dds.substr(0, 200));
        writeFileBytes(work.path + "picture.png", solidRgbaPng(4, 4, {1, 2, 3, 255}));
        std::filesystem::create_directory(work.path + "folder");
        ASSERT_EQ(::mkfifo((work.path + "pipe").c_str(), 0600), 0);
        // The runner makes the private XDG folders; nothing else may appear.
        std::vector<std::string> before = listFolder(work.path);
        before.insert(before.begin(), {".xdg-config", ".xdg-runtime"});
        std::vector<std::string> args;
        for (std::string arg : c.args) args.push_back(arg.starts_with("{work}") ? work.path + arg.substr(6) : arg);

        const ThumbnailRunResult run = thumbnail(work, args);
        EXPECT_EQ(run.result.exitCode, 1);
        EXPECT_EQ(run.result.output, "");
        EXPECT_TRUE(run.errors.starts_with(std::string("Error: ") + c.error)) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(listFolder(work.path), before);
        EXPECT_TRUE(std::filesystem::is_directory(work.path + "folder"));
        EXPECT_TRUE(std::filesystem::is_fifo(work.path + "pipe"));
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    }
}

// The file managers' thumbnailer is a program of its own: the same
// thumbnails, without Qt or the conversion's libraries.
TEST(Thumbnailer, WritesWhatTheCommandWritesAndLinksNoWindowLibrary) {
    TempFolder work;
    writeFileBytes(work.path + "in.dds", levelColouredDds(64, 32));
    RunOptions options;
    options.binary = TOVREL_THUMBNAILER;
    const RunResult own = runTovrel({work.path + "in.dds", work.path + "own.png", "16"}, work.path, options);
    EXPECT_EQ(own.exitCode, 0);
    ASSERT_EQ(thumbnail(work, {work.path + "in.dds", work.path + "command.png", "16"}).result.exitCode, 0);
    EXPECT_EQ(readFileBytes(work.path + "own.png"), readFileBytes(work.path + "command.png"));
    const Png png = readPng(work.path + "own.png");
    EXPECT_EQ(png.width, 16);
    EXPECT_EQ(png.at(0, 0), kLevelColours[2]);

    options.errorFile = work.path + ".stderr";
    EXPECT_EQ(runTovrel({work.path + "in.dds"}, work.path, options).exitCode, 1);
    EXPECT_EQ(readFileBytes(options.errorFile), "Error: Usage: tovrel-thumbnailer IN OUT.png SIZE\n");

    // Its libraries: libpng and the C and C++ runtimes, nothing of Qt,
    // FreeImage, cairo or pango.
    RunOptions shell;
    shell.binary = "/bin/sh";
    const RunResult needed =
        runTovrel({"-c", std::string("readelf -d ") + TOVREL_THUMBNAILER + " | grep NEEDED"}, work.path, shell);
    EXPECT_NE(needed.output.find("libpng"), std::string::npos) << needed.output;
    for (const char* library : {"Qt", "freeimage", "cairo", "pango", "archive"})
        EXPECT_EQ(needed.output.find(library), std::string::npos) << library << " in " << needed.output;
}

// Sparse files as large as the reader takes: the thumbnail comes from the
// level its size needs, and a level without mips is reduced strip by strip
// without holding it, within an address space of 128 MiB.
TEST(Thumbnailer, GiantSparseFilesStayWithinTheirBounds) {
    struct GiantCase {
        std::uint32_t width, height, levels;
        int exitCode;
        int thumbWidth, thumbHeight;
        const char* error;
    };
    const GiantCase cases[] = {
        {16384, 16384, 1, 0, 256, 256, ""},
        {16777216, 4, 25, 0, 256, 1, ""},
        {16384, 16, 1, 0, 256, 1, ""},
        {32768, 32768, 1, 1, 0, 0, "Error: The picture has more than 268435456 pixels: "},
        {2147483648u, 4, 1, 1, 0, 0, "Error: The picture has more than 268435456 pixels: "},
    };
    for (const GiantCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TempFolder work;
        ASSERT_TRUE(writeSparseDxt1(work.path + "giant.dds", c.width, c.height, c.levels));
        RunOptions options;
        options.binary = TOVREL_THUMBNAILER;
        // Bounds of the program as shipped: AddressSanitizer's shadow memory
        // alone needs terabytes of address space and its quarantine holds
        // what the program frees, so its runs check everything else.
        const bool bounded = !kUnderAddressSanitizer;
        if (bounded) options.addressSpaceLimit = 128ll << 20;
        options.errorFile = work.path + ".stderr";
        const RunResult run = runTovrel({work.path + "giant.dds", work.path + "out.png", "256"}, work.path, options);
        const std::string errors = readFileBytes(options.errorFile);
        EXPECT_EQ(run.exitCode, c.exitCode) << errors;
        if (bounded) {
            EXPECT_LT(run.peakKb, 128 * 1024);
        }
        if (c.exitCode != 0) {
            EXPECT_TRUE(errors.starts_with(c.error)) << errors;
            EXPECT_FALSE(std::filesystem::exists(work.path + "out.png"));
            continue;
        }
        const Png png = readPng(work.path + "out.png");
        EXPECT_EQ(png.width, c.thumbWidth);
        EXPECT_EQ(png.height, c.thumbHeight);
        EXPECT_EQ(png.at(0, 0), (Pixel{0, 0, 0, 255}));  // zero blocks: black
    }
}

// A file still being written, cut short while the thumbnailer starts: one
// line and exit code 1, or a thumbnail if it was quicker; never the end by
// a signal (a mapped file's vanished pages raise SIGBUS). Cut after the
// thumbnailer opened it, the file changed while it was read; cut before
// (a slow start, under a sanitizer say), it is simply too short.
TEST(Thumbnailer, AFileCutShortAfterOpeningEndsInOneLine) {
    TempFolder work;
    const std::string input = work.path + "growing.dds";
    ASSERT_TRUE(writeSparseDxt1(input, 16384, 16384, 1));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int errors = ::open((work.path + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, 2);
        execl(TOVREL_THUMBNAILER, TOVREL_THUMBNAILER, input.c_str(), (work.path + "out.png").c_str(), "128",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(::truncate(input.c_str(), 4096), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    const std::string errors = readFileBytes(work.path + "stderr.txt");
    if (WEXITSTATUS(status) == 0) {
        EXPECT_EQ(readPng(work.path + "out.png").width, 128);
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(errors == "Error: The file changed while it was read: " + input + "\n" ||
                    errors == "Error: The file ends before the first level's data: " + input + "\n")
            << errors;
        EXPECT_FALSE(std::filesystem::exists(work.path + "out.png"));
    }
}

}  // namespace
