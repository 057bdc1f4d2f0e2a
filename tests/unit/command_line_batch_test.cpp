// The console run in-process: its checks in order with their exact lines,
// the debug summary, the import rules, the outcomes and what lands on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/command_line_batch.h"
#include "batch/worker.h"
#include "cli/console.h"
#include "dds_reader.h"
#include "debug_summary.h"
#include "settings/paths.h"
#include "setting_value_cases.h"
#include "test_support.h"

namespace {

using Lines = std::vector<std::string>;
// Every picture the helper writes is an 8 × 8 block of this one opaque colour.
const RgbaPixel kOrange{255, 128, 0, 255};

const std::string kNotComplete = "Conversion is not complete";
const std::string kNoInput = "No input file(s) found. Please, add valid file(s) and try again!";
// The six lines a run that is not quiet prints when one file is imported and converted.
const Lines kSuccessLines{"Preparing...", "Importing...", "Import complete, new files added: 1", "Converting...",
                          "Conversion complete", "Files converted: 1 of 1"};
// Printed when the import adds no file: the run stops right after the import and never reaches
// converting.
const Lines kNothingImportedLines{"Preparing...", "Importing...", "Import complete, new files added: 0", kNotComplete,
                                  kNoInput};
// The length argument is needed because the literal holds zero bytes; without it the string would
// end at the first one. The header bytes plus padding give a file whose content is JPEG whatever
// its name.
const std::string kJfifBytes = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 14) + std::string(64, 'j');

// Each test builds its own run: a fresh temporary folder, a job reset to defaults, default
// settings, and one orange PNG named pic.png as the input.
struct ConsoleRun {
    TempFolder folder;
    BatchJob job;
    ConversionSettings settings;
    std::string input;

    // The job is reset first, so that every field the tests do not set holds its default before
    // the input argument is filled in.
    ConsoleRun() {
        resetBatchJob(job);
        settings.KeepAspectRatio = 0;  // the command line's default
        input = picture("pic.png");
        job.inputArgument = input;
    }
    // Writes a new orange PNG into the folder and returns its full path; the current input stays
    // as it was.
    std::string picture(const std::string& name) {
        writeRgbaPng(folder.path + name, 8, 8, [](int, int) { return kOrange; });
        return folder.path + name;
    }
    // Replaces the input with a file of the given raw bytes, keeping input and job.inputArgument
    // equal; the earlier pic.png stays in the folder unless a test removes it.
    void useInput(const std::string& name, const std::string& bytes) {
        writeFileBytes(folder.path + name, bytes);
        job.inputArgument = input = folder.path + name;
    }
    // Tests read status only after run() has set it, and Usage is never what a run returns.
    ExitStatus status = ExitStatus::Usage;  // of the last run; Usage is never a run's own
    // Returns only what reached stdout. With the default printLine sink that is every line; with
    // another sink or nullptr it is none. After each run the job's watermark font must be null
    // again, so every test also checks that the run releases its font.
    Lines run(bool quiet = false, LogSink print = printLine) {
        Lines lines = captureStdout([&] { status = RunCommandLineBatch(job, settings, quiet, print); }).lines;
        EXPECT_EQ(job.watermarkFont, nullptr);
        return lines;
    }
    // Tests compare this against names in sorted order, e.g. {"pic.dds", "pic.png"}.
    std::vector<std::string> files() const { return listFolder(folder.path); }
};

// Runs the case with the working folder set to the folder, as a shell
// started in it would.
struct InWorkingFolder {
    // The member is initialised before the constructor body changes folder, so it holds the folder
    // that was current before. The destructor restores it, so later tests do not run inside a
    // temporary folder that has already been removed.
    std::filesystem::path saved = std::filesystem::current_path();
    explicit InWorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~InWorkingFolder() { std::filesystem::current_path(saved); }
};

// A sink that keeps the lines it is given, to see where the run's lines go.
Lines collectedLines;
// The sink only ever appends, so a test must clear collectedLines before it runs.
void collectLine(std::string_view line) { collectedLines.emplace_back(line); }

}  // namespace

// An 8 × 8 picture gives four mip levels: 8, 4, 2 and 1 pixels wide.
TEST(CommandLineRun, SuccessPrintsSixLinesAndWritesBesideTheInput) {
    ConsoleRun r;
    EXPECT_EQ(r.run(), kSuccessLines);
    EXPECT_EQ(r.status, ExitStatus::Success);
    EXPECT_EQ(r.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
    const DdsImage dds = readDdsFile(r.folder.path + "pic.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    EXPECT_EQ(dds.header.width, 8u);
    EXPECT_EQ(dds.header.mipMapCount, 4u);
}

// Quiet drops the progress lines, even on success, but the failure line of the broken input still
// prints.
TEST(CommandLineRun, QuietRunPrintsOnlyAFailure) {
    ConsoleRun ok;
    EXPECT_EQ(ok.run(true), Lines{});
    EXPECT_EQ(ok.status, ExitStatus::Success);
    EXPECT_EQ(ok.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));

    ConsoleRun failing;
    failing.useInput("photo.png", kJfifBytes);
    EXPECT_EQ(failing.run(true), Lines{kNotComplete});
    EXPECT_EQ(failing.status, ExitStatus::Failure);
}

// Every line of the run, the worker's per-file log included, goes to the
// sink the caller gives; the batch layer prints nothing itself.
TEST(CommandLineRun, LinesGoOnlyToTheGivenSink) {
    // Debug mode makes the line count large and exact: 18 summary lines (with "Preparing..."), 3
    // import and converting lines, 4 per-file lines and the closing "Files converted".
    ConsoleRun r;
    r.job.runMode = RunMode::Debug;
    collectedLines.clear();
    // Stdout stays empty because every line went to the sink.
    EXPECT_EQ(r.run(false, collectLine), Lines{});
    // Of the 26 lines, index 21 is the 22nd, the first per-file line, which comes after
    // "Converting...".
    ASSERT_EQ(collectedLines.size(), 26u);
    EXPECT_EQ(collectedLines.front(), "Preparing...");
    EXPECT_EQ(collectedLines[21], "Processing: " + r.input);
    EXPECT_EQ(collectedLines.back(), "Files converted: 1 of 1");

    ConsoleRun silent;  // without a sink the run still converts
    // Nothing is printed anywhere, yet the output file is still written.
    EXPECT_EQ(silent.run(false, nullptr), Lines{});
    EXPECT_EQ(silent.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

// With default settings the summary lists only the stages that always print. Rotation, resize and
// colour lines appear only when those stages are on.
TEST(CommandLineRun, DebugRunWithDefaults) {
    ConsoleRun r;
    r.job.runMode = RunMode::Debug;
    const std::string folder = r.folder.path;
    EXPECT_EQ(r.run(), (Lines{"Preparing...",
                              "Input: " + r.input,
                              "Output: " + folder,
                              "Conversion: dds",
                              "DDS BPP: 0",
                              "DDS Compression: auto",
                              "DDS Quality: normal",
                              "Texture Type: color",
                              "sRGB Texture: 0",
                              "Keep Coverage: 0",
                              "Flip Horizontal: 0",
                              "Flip Vertical: 0",
                              "Greyscale: 0",
                              "Frame: none",
                              "Watermark: none",
                              "Filename Mask: %filename%.%ext%",
                              "File Timestamp: current",
                              "Keep Subfolders: 1",
                              "Importing...",
                              "Import complete, new files added: 1",
                              "Converting...",
                              "Processing: " + r.input,
                              "File Format: PNG",
                              "[OK] Saving As: " + folder + "pic.dds",
                              "Conversion complete",
                              "Files converted: 1 of 1"}));
}

// Every block of the summary, with quiet on as well: the summary still
// prints. The list-file input keeps the run from converting anything.
TEST(CommandLineRun, DebugSummaryOfEveryBlock) {
    // A .txt input is never imported, so the run stops after the summary with the no-input lines
    // and converts nothing.
    ConsoleRun r;
    r.useInput("list.txt", "a.png\n");
    r.job.runMode = RunMode::Debug;
    ConversionSettings& s = r.settings;
    // The numeric settings print as the keywords below: compression 3 is bc7, quality 1 is best,
    // texture type 1 is normal.
    s.DDSBPP = 32, s.DDSCompression = 3, s.DDSQuality = 1, s.TextureType = 1, s.SRGBTexture = 1, s.KeepCoverage = 128;
    s.DoImageRotation = 1, s.ImageRotationType = 1, s.TransformImageRotation = 45, s.ImageRotationBackColor = "FF8000";
    // Width unit 1 prints as percent and height unit 0 as pixels; resize type 1 is largeimages and
    // algorithm 5 is lanczos.
    s.DoImageResize = 1, s.ImageWidth = 50, s.ImageWidthUnit = 1, s.ImageHeight = 200, s.ImageHeightUnit = 0;
    s.KeepAspectRatio = 1, s.ImageResizeType = 1, s.ImageResizeAlgorithm = 5;
    s.DoImageFlipHorizontal = 1;
    s.DoImageColorCorrection = 1, s.ImageBrightness = -20, s.ImageContrast = 30, s.ImageGamma = 1.5f, s.ImageInvert = 1;
    s.DoImageGreyscale = 1, s.DoImageThreshold = 1, s.ImageThreshold = 128, s.DoImageDither = 1, s.ImageDitherAlgorithm = 2;
    s.DoFrame = 1, s.SolidLeft = 1, s.SolidRight = 2, s.SolidTop = 3, s.SolidBottom = 4;
    s.SolidLeftColor = "111111", s.SolidRightColor = "222222", s.SolidTopColor = "333333", s.SolidBottomColor = "444444";
    s.SolidOpacity = 200;
    s.DoWatermark = 1, s.Text = "Hello %filename%", s.Font = "Arial", s.FontSize = 20, s.FontLeading = 2;
    s.FontColor = "ABCDEF", s.FontStyle = 3, s.FontEffect = 1, s.TextAntialiasing = 1, s.TextAlignment = 2;
    s.TextPadding = 5, s.TextOpacity = 100, s.BackColor = "010203", s.BackOpacity = 50, s.TextBoundary = 1;
    s.TextPosition = 4, s.TextXOffset = -3, s.TextYOffset = 7, s.TextRotation = 90, s.TextSize = 0;
    s.FilenameMask = "%n%_%filename%.%ext%", s.FileTimestamp = 2, s.CustomTimestamp = 1234567890, s.KeepSubfolders = 0;
    const std::string folder = r.folder.path;
    // Quiet removes "Preparing...", "Importing..." and the import count, but not the summary or
    // the two failure lines. kFullOptionSummaryTail holds the expected lines from colour
    // correction on.
    EXPECT_EQ(r.run(true), (joinLines({Lines{"Input: " + r.input,
                                  "Output: " + folder,
                                  "Conversion: dds",
                                  "DDS BPP: 32",
                                  "DDS Compression: bc7",
                                  "DDS Quality: best",
                                  "Texture Type: normal",
                                  "sRGB Texture: 1",
                                  "Keep Coverage: 128",
                                  "Image Rotation Type: advanced",
                                  "Image Rotation: 45",
                                  "Image Rotation Back Color: FF8000",
                                  "Width: 50 percent",
                                  "Height: 200 pixels",
                                  "Keep Aspect Ratio: 1",
                                  "Image Resize Type: largeimages",
                                  "Image Resize Algorithm: lanczos",
                                  "Flip Horizontal: 1",
                                  "Flip Vertical: 0"},
                                  kFullOptionSummaryTail,
                                  Lines{kNotComplete,
                                  kNoInput}})));
}

// An image watermark replaces the text watermark lines with its own block. Position 8 prints as
// bottomright, boundary 0 as image, and timestamp 1 as original.
TEST(CommandLineRun, DebugSummaryOfAnImageWatermark) {
    ConsoleRun r;
    r.useInput("list.lst", "a.png\n");
    r.job.runMode = RunMode::Debug;
    ConversionSettings& s = r.settings;
    s.DoWatermark = 2, s.Image = r.picture("logo.png"), s.ImageGreyscale = 1, s.ImageOpacity = 128;
    s.ImageBoundary = 0, s.ImagePosition = 8, s.ImageXOffset = 4, s.ImageYOffset = -4, s.WatermarkImageRotation = 30;
    s.FileTimestamp = 1;
    const Lines lines = r.run();
    // The assertion must come before the slice: first + 13 is formed only when the block was
    // found, and the slice needs 13 lines from there.
    const auto first = std::find(lines.begin(), lines.end(), "Watermark: image");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(Lines(first, first + 13), (Lines{"Watermark: image",
                                               "Watermark image: " + s.Image,
                                               "Watermark greyscale: 1",
                                               "Watermark opacity: 128",
                                               "Watermark boundary: image",
                                               "Watermark position: bottomright",
                                               "Watermark offset (x/y): 4/-4",
                                               "Watermark rotation: 30",
                                               "Watermark size/mode: fixed",
                                               "Filename Mask: %filename%.%ext%",
                                               "File Timestamp: original",
                                               "Keep Subfolders: 1",
                                               "Importing..."}));
}

// Each check prints its one line and ends the run; nothing is converted.
TEST(CommandLineRun, EveryCheckFailsWithItsLine) {
    using Setup = std::function<void(ConsoleRun&)>;
    // Each setup changes one thing from a run that would otherwise succeed. The exact line is
    // pinned for each case.
    struct Case { const char* what; Setup setup; const char* line; } cases[] = {
        {"no extension", [](ConsoleRun& r) { r.useInput("picture", "data"); }, "Error: Invalid input file"},
        {"missing", [](ConsoleRun& r) { r.job.inputArgument = r.folder.path + "missing.png"; }, "Error: Invalid input file"},
        {"empty", [](ConsoleRun& r) { r.useInput("empty.png", ""); }, "Error: Invalid input file"},
        {"folder", [](ConsoleRun& r) {
             // A folder whose name ends in .png is still not an input file.
             std::filesystem::create_directory(r.folder.path + "dir.png");
             r.job.inputArgument = r.folder.path + "dir.png";
         }, "Error: Invalid input file"},
        {"folder without a PNG", [](ConsoleRun& r) {
             // A folder is rejected when it holds no PNG.
             std::filesystem::create_directory(r.folder.path + "empty");
             r.job.inputArgument = r.folder.path + "empty";
         }, "Error: Invalid input file"},
        {"pattern that matches no PNG", [](ConsoleRun& r) { r.job.inputArgument = r.folder.path + "*.jpg"; }, "Error: Invalid input file"},
        {"missing output folder", [](ConsoleRun& r) { r.job.outputFolder = r.folder.path + "nope"; }, "Error: Invalid output folder"},
        {"output is a file", [](ConsoleRun& r) { r.job.outputFolder = r.input; }, "Error: Invalid output folder"},
        {"relative missing", [](ConsoleRun& r) { r.job.outputFolder = "no-such-folder-below-the-working-folder"; }, "Error: Invalid output folder"},
        {"relative parent missing", [](ConsoleRun& r) { r.job.outputFolder = "../no-such-folder-beside-the-working-folder"; }, "Error: Invalid output folder"},
        {"upper-case type", [](ConsoleRun& r) { r.job.outputExtension = "DDS"; }, "Error: Invalid conversion type"},
        {"other type", [](ConsoleRun& r) { r.job.outputExtension = "png"; }, "Error: Invalid conversion type"},
        {"bpp 24", [](ConsoleRun& r) { r.settings.DDSBPP = 24; }, "Error: Invalid dds-bpp value"},
        {"bpp -32", [](ConsoleRun& r) { r.settings.DDSBPP = -32; }, "Error: Invalid dds-bpp value"},
        {"width 0", [](ConsoleRun& r) { r.settings.DoImageResize = 1, r.settings.ImageHeight = 10; }, "Error: Invalid width value"},
        {"height 0", [](ConsoleRun& r) { r.settings.DoImageResize = 1, r.settings.ImageWidth = 10; }, "Error: Invalid height value"},
        {"brightness 101", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageBrightness = 101; }, "Error: Invalid brightness value"},
        {"brightness -101", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageBrightness = -101; }, "Error: Invalid brightness value"},
        {"contrast 101", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageContrast = 101; }, "Error: Invalid contrast value"},
        {"contrast -101", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageContrast = -101; }, "Error: Invalid contrast value"},
        {"gamma 0.005", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = 0.005f; }, "Error: Invalid gamma value"},
        {"gamma 10", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = 10.0f; }, "Error: Invalid gamma value"},
        {"gamma NaN", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = std::nanf(""); }, "Error: Invalid gamma value"},
        {"watermark image missing", [](ConsoleRun& r) { r.settings.DoWatermark = 2, r.settings.Image = r.folder.path + "none.png"; }, "Error: Invalid watermark image"},
        {"watermark image empty", [](ConsoleRun& r) {
             // An existing but empty watermark file is refused like a missing one.
             writeFileBytes(r.folder.path + "empty.png", "");
             r.settings.DoWatermark = 2, r.settings.Image = r.folder.path + "empty.png";
         }, "Error: Invalid watermark image"},
        {"watermark image folder", [](ConsoleRun& r) { r.settings.DoWatermark = 2, r.settings.Image = r.folder.path; }, "Error: Invalid watermark image"},
        // The first failing check wins.
        {"output folder before gamma", [](ConsoleRun& r) {
             // Both the output folder and gamma are wrong; the output folder line wins, so it is
             // checked first.
             r.job.outputFolder = r.folder.path + "nope";
             r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = 50.0f;
         }, "Error: Invalid output folder"},
        {"bpp before width", [](ConsoleRun& r) { r.settings.DDSBPP = 8, r.settings.DoImageResize = 1; }, "Error: Invalid dds-bpp value"},
        {"brightness before contrast", [](ConsoleRun& r) {
             // Both values are out of range, and only the brightness line prints.
             r.settings.DoImageColorCorrection = 1, r.settings.ImageBrightness = 200, r.settings.ImageContrast = 200;
         }, "Error: Invalid brightness value"},
    };
    // Every failing check prints "Preparing..." and its one line, returns Failure, and leaves the
    // folder as it was before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRun r;
        c.setup(r);
        const auto before = r.files();
        EXPECT_EQ(r.run(), (Lines{"Preparing...", c.line}));
        EXPECT_EQ(r.status, ExitStatus::Failure);
        EXPECT_EQ(r.files(), before);
    }
}

// The same table drives the window's Convert command (window tests).
TEST(CommandLineRun, RefusesOutOfRangeSettingValues) {
    // Each case edits one setting out of range and names the exact console line it must give.
    for (const SettingValueCase& c : settingValueCases()) {
        SCOPED_TRACE(c.what);
        ConsoleRun r;
        // The edit applies to the settings only; the input stays the valid pic.png, so the setting
        // check alone fails the run.
        c.edit(r.settings);
        const auto before = r.files();
        EXPECT_EQ(r.run(), (Lines{"Preparing...", c.consoleLine}));
        EXPECT_EQ(r.status, ExitStatus::Failure);
        EXPECT_EQ(r.files(), before);
    }
}

// Each value sits at an edge of its accepted range or keyword list. The run must succeed with the
// six success lines.
TEST(CommandLineRun, BoundaryValuesPass) {
    using Setup = std::function<void(ConsoleRun&)>;
    // Gamma 0.01 and 9.99 pass while 0.005 and 10 fail above, so the accepted range has those
    // ends. Width 0 and gamma 50 pass because checks cover only stages that are switched on. An
    // upper-case input extension is accepted, unlike an upper-case conversion type.
    struct Case { const char* what; Setup setup; } cases[] = {
        {"bpp 32", [](ConsoleRun& r) { r.settings.DDSBPP = 32; }},
        {"compression bc5, the last keyword", [](ConsoleRun& r) { r.settings.DDSCompression = 6; }},
        {"best, the last quality", [](ConsoleRun& r) { r.settings.DDSQuality = 1; }},
        {"single-channel maps, the last texture type", [](ConsoleRun& r) { r.settings.TextureType = 2; }},
        {"coverage kept at 1", [](ConsoleRun& r) { r.settings.KeepCoverage = 1; }},
        {"coverage kept at 255", [](ConsoleRun& r) { r.settings.KeepCoverage = 255; }},
        {"type dds", [](ConsoleRun& r) { r.job.outputExtension = "dds"; }},
        {"gamma 0.01", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = 0.01f; }},
        {"gamma 9.99", [](ConsoleRun& r) { r.settings.DoImageColorCorrection = 1, r.settings.ImageGamma = 9.99f; }},
        {"brightness and contrast at the limits", [](ConsoleRun& r) {
             // Brightness and contrast both accept -100 to 100; 101 and -101 fail.
             r.settings.DoImageColorCorrection = 1, r.settings.ImageBrightness = -100, r.settings.ImageContrast = 100;
         }},
        {"width 0 without resizing", [](ConsoleRun& r) { r.settings.ImageWidth = 0; }},
        {"out-of-range values of stages that are off", [](ConsoleRun& r) { r.settings.ImageGamma = 50.0f; }},
        {"upper-case extension", [](ConsoleRun& r) { r.job.inputArgument = r.input = r.picture("UP.PNG"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRun r;
        c.setup(r);
        EXPECT_EQ(r.run(), kSuccessLines);
        EXPECT_EQ(r.status, ExitStatus::Success);
    }
}

// List files in either case, and JPEG and BMP names, are left out of the import, so the run
// reports no input and fails.
TEST(CommandLineRun, ListFilesAndOtherFormatsAreNotImported) {
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"list.txt", "a.png\n"}, {"LIST.LST", "a.png\n"}, {"photo.jpg", kJfifBytes}, {"image.bmp", "BM123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleRun r;
        r.useInput(c.name, c.bytes);
        EXPECT_EQ(r.run(), kNothingImportedLines);
        EXPECT_EQ(r.status, ExitStatus::Failure);
    }
}

// A JPEG named .png is imported (the name decides) and then fails: the log
// names its real format, and nothing is left behind.
TEST(CommandLineRun, JpegNamedPngFailsCleanly) {
    // Only one file is in the folder, so the final listing proves that no output and no temporary
    // file were left.
    ConsoleRun r;
    r.useInput("photo.png", kJfifBytes);
    std::filesystem::remove(r.folder.path + "pic.png");
    r.job.runMode = RunMode::Debug;
    const Lines lines = r.run();
    ASSERT_GE(lines.size(), 6u);
    // The last six lines show the import taking the file by its name, the log naming its real
    // format, and the run failing.
    EXPECT_EQ(Lines(lines.end() - 6, lines.end()), (Lines{"Import complete, new files added: 1", "Converting...",
                                                          "Processing: " + r.input, "File Format: JPEG/JFIF",
                                                          "[ERROR] Unable to convert the file!", kNotComplete}));
    EXPECT_EQ(r.status, ExitStatus::Failure);
    EXPECT_EQ(r.files(), std::vector<std::string>{"photo.png"});
}

// Relative paths are the working folder's, ".." included; the debug
// summary and the log show them resolved.
TEST(CommandLineRun, RelativePathsAreTakenFromTheWorkingFolder) {
    // The folders are made before the working folder changes, and InWorkingFolder comes after them
    // so its destructor restores the folder after every case.
    ConsoleRun r;
    std::filesystem::create_directories(r.folder.path + "work/out");
    std::filesystem::create_directories(r.folder.path + "beside");
    const std::string work = r.folder.path + "work/";
    // An empty output folder writes beside the input, and "." is the working folder. Doubled and
    // trailing slashes, "./" and ".." all resolve to the same written path.
    struct Case { const char* input; const char* output; std::string written; } cases[] = {
        {"../pic.png", "", r.folder.path + "pic.dds"},
        {"../pic.png", "out", work + "out/pic.dds"},
        {"../pic.png", "./out/", work + "out/pic.dds"},
        {"../pic.png", "../beside", r.folder.path + "beside/pic.dds"},
        {"../pic.png", ".", work + "pic.dds"},
        {"./../work/../pic.png", "out//", work + "out/pic.dds"},
    };
    const InWorkingFolder here(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -o " + c.output);
        // Each case starts from a reset job, so no value is carried over from the case before.
        resetBatchJob(r.job);
        r.job.runMode = RunMode::Debug;
        r.job.inputArgument = c.input;
        r.job.outputFolder = c.output;
        // Quiet drops "Preparing...", which makes lines[0] the input line and lines[1] the output
        // line.
        const Lines lines = r.run(true);
        EXPECT_EQ(r.status, ExitStatus::Success);
        ASSERT_GE(lines.size(), 2u);
        // r.input is the absolute path of pic.png, so every relative form must print fully
        // resolved.
        EXPECT_EQ(lines[0], "Input: " + r.input);
        EXPECT_EQ(lines[1], "Output: " + folderPart(c.written));
        EXPECT_EQ(lines.back(), "[OK] Saving As: " + c.written);
        EXPECT_TRUE(readDdsFile(c.written).ok);
        // Removing the output lets the next case that writes to the same path prove that it wrote
        // the file itself.
        std::filesystem::remove(c.written);
    }
}

// A bare file name has an empty folder part: the output lands beside it,
// in the working folder.
TEST(CommandLineRun, BareInputNameWritesIntoTheWorkingFolder) {
    // The relative name is resolved against the working folder, here the temporary folder itself.
    ConsoleRun r;
    const InWorkingFolder here(r.folder.path);
    r.job.inputArgument = "pic.png";
    EXPECT_EQ(r.run(), kSuccessLines);
    EXPECT_EQ(r.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
    EXPECT_TRUE(readDdsFile(r.folder.path + "pic.dds").ok);
}

// A watermark picture by a relative name is the working folder's too.
TEST(CommandLineRun, RelativeWatermarkPictureIsTakenFromTheWorkingFolder) {
    ConsoleRun r;
    std::filesystem::create_directories(r.folder.path + "work");
    const std::string logo = r.picture("logo.png");
    // The working folder is one below the logo, so "../logo.png" points at it.
    const InWorkingFolder here(r.folder.path + "work");
    r.job.runMode = RunMode::Debug;
    r.settings.DoWatermark = 2, r.settings.Image = "../logo.png";
    const Lines lines = r.run(true);
    EXPECT_EQ(r.status, ExitStatus::Success);
    // The summary shows the resolved absolute path, not the relative name.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Watermark image: " + logo), lines.end());
    EXPECT_TRUE(readDdsFile(r.folder.path + "pic.dds").ok);
    EXPECT_EQ(r.settings.Image, "../logo.png");  // the caller's settings stay as given
}

// Each case pins one mask rule by its exact output name. Examples: [u] upper-cases, [t]
// capitalises, %n% is the five-digit count 00001, and an empty mask keeps the name with the new
// extension.
TEST(CommandLineRun, NameTemplateDecidesTheOutputName) {
    struct Case { const char* mask; const char* input; const char* output; } cases[] = {
        {"%filename[u]%_%ext[t]%.%ext%", "my Pic.png", "MY PIC_Dds.dds"},
        {"Copy of %filename%.%ext%", "A.png", "copy of A.dds"},
        {"%filename%", "noext.png", "noext"},
        {"%bpp%_%width%x%height%.%ext%", "size.png", "32_8x8.dds"},
        {"", "Photo.Final.png", "Photo.Final.dds"},
        {"%n%-%filename%.%ext%", "count.png", "00001-count.dds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ConsoleRun r;
        // The default input is removed, so the folder holds only this case's input and its output.
        std::filesystem::remove(r.input);
        r.job.inputArgument = r.picture(c.input);
        r.settings.FilenameMask = c.mask;
        EXPECT_EQ(r.run(), kSuccessLines);
        std::vector<std::string> expected{c.input, c.output};
        // The folder listing is compared in sorted order, so the expected names are sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(r.files(), expected);
        EXPECT_TRUE(readDdsFile(r.folder.path + c.output).ok);
    }
}

// The second run, from a reset job, replaces pic.dds rather than adding a second output.
TEST(CommandLineRun, SameConversionTwiceReplacesTheOutput) {
    ConsoleRun r;
    const std::string input = r.input;
    EXPECT_EQ(r.run(), kSuccessLines);
    resetBatchJob(r.job);
    r.job.inputArgument = input;
    EXPECT_EQ(r.run(), kSuccessLines);
    EXPECT_EQ(r.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

// A read-only earlier output is replaced: the file now reads as a valid DDS instead of "old".
TEST(CommandLineRun, ReadOnlyOutputIsReplaced) {
    ConsoleRun r;
    writeFileBytes(r.folder.path + "pic.dds", "old");
    chmod((r.folder.path + "pic.dds").c_str(), 0444);
    EXPECT_EQ(r.run(), kSuccessLines);
    EXPECT_TRUE(readDdsFile(r.folder.path + "pic.dds").ok);
    EXPECT_EQ(r.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

// A folder named pic.dds blocks the final rename. The run then prints no "Conversion complete",
// fails, leaves only the two names, and keeps the folder's contents.
TEST(CommandLineRun, FailedRenameIsAFailureAndLeavesNoTemporaryFile) {
    ConsoleRun r;
    std::filesystem::create_directory(r.folder.path + "pic.dds");
    writeFileBytes(r.folder.path + "pic.dds/inside.txt", "kept");
    EXPECT_EQ(r.run(), (Lines{"Preparing...", "Importing...", "Import complete, new files added: 1", "Converting...",
                             kNotComplete}));
    EXPECT_EQ(r.status, ExitStatus::Failure);
    EXPECT_EQ(r.files(), (std::vector<std::string>{"pic.dds", "pic.png"}));
    EXPECT_EQ(readFileBytes(r.folder.path + "pic.dds/inside.txt"), "kept");
}

// Source 1 takes the input file's time, 2 the custom value and 0 the current time. -1 marks the
// case checked against the clock rather than a fixed value.
TEST(CommandLineRun, OutputTimestampSources) {
    const std::int64_t inputDate = 1111111111, customDate = 999999999;
    struct Case { int source; std::int64_t expected; } cases[] = {{1, inputDate}, {2, customDate}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ConsoleRun r;
        // Only the second entry, the modification time, carries the input date; the first, the
        // access time, is set to zero.
        const timespec times[2]{{0, 0}, {fileTimeFromLocalDate(inputDate), 0}};
        utimensat(AT_FDCWD, r.input.c_str(), times, 0);
        r.settings.FileTimestamp = static_cast<uint8>(c.source);
        r.settings.CustomTimestamp = static_cast<int32>(customDate);
        const std::int64_t before = localDateFromFileTime(std::time(nullptr));
        EXPECT_EQ(r.run(), kSuccessLines);
        const std::int64_t written = fileLocalDate(r.folder.path + "pic.dds");
        // For the current time, the output must be no older than one unit before the run began,
        // which allows for rounding.
        if (c.expected >= 0) EXPECT_EQ(written, c.expected);
        else EXPECT_GE(written, before - 1);
    }
}

// A text watermark makes the run load a font, so the check inside run() that the font pointer is
// null shows the run released it.
TEST(CommandLineRun, TextWatermarkRunReleasesItsFont) {
    ConsoleRun r;
    r.settings.DoWatermark = 1;
    r.settings.Text = "tovrel";
    EXPECT_EQ(r.run(), kSuccessLines);  // run() also checks the font pointer is cleared
}
