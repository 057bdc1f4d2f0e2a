// A console run through the real binary: the exact lines of a successful,
// a debug and a quiet run, every check's error line in its order, and the
// inputs the import step refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "console_run_support.h"
#include "debug_summary.h"

namespace {

// The summary of a debug run with default settings, after "Input: ".
Lines defaultSummary(const std::string& input, const std::string& outputFolder) {
    // These seventeen lines are what a debug run prints when no transform, frame or watermark
    // option is given. No Brightness, Rotation or Width line appears. The caller passes the work
    // folder as the output because that folder is both the input's folder and the run's working
    // folder.
    return {"Input: " + input,   "Output: " + outputFolder, "Conversion: dds",
            "DDS BPP: 0",        "DDS Compression: auto",   "DDS Quality: normal", "Texture Type: color",
            "sRGB Texture: 0",   "Keep Coverage: 0",        "Flip Horizontal: 0",
            "Flip Vertical: 0",  "Greyscale: 0",            "Frame: none",
            "Watermark: none",
            "Filename Mask: %filename%.%ext%", "File Timestamp: current", "Keep Subfolders: 1"};
}

}  // namespace

// With only -i, the DDS lands beside the input under the same stem.
TEST(ConsoleRun, SuccessPrintsTheBannerAndSixStatusLines) {
    WorkFolder work;
    const RunResult run = work.run({"-i", work.input});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
    // files() drops the runs' .xdg- folders, so the listing must be exactly the input and the one
    // new file.
    EXPECT_EQ(work.files(), (Lines{"pic.dds", "pic.png"}));
    const DdsImage dds = readDdsFile(work.path + "pic.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    EXPECT_EQ(dds.header.width, 8u);
    EXPECT_EQ(dds.header.height, 8u);
    // An 8 x 8 picture gives a chain of 4 levels: 8, 4, 2 and 1.
    EXPECT_EQ(dds.header.mipMapCount, 4u);
}

// Every block of the summary, every value given as an option the way a user
// writes it (keywords in any case, a text with a blank), and the per-file log.
TEST(ConsoleRun, DebugRunWithEveryTransformAndATextWatermark) {
    WorkFolder work;
    const std::string input = work.picture("pic.png", 40, 30);
    // Keywords are written in mixed case (Dxt1, Best, Single, PIXELS, Lanczos, largeimages), and
    // the summary below prints each in lower case. Hex colours such as FF8000 print as given.
    const RunResult run = work.run({
        "-i", input, "-d", "--dds-bpp=32", "--dds-compression=Dxt1", "--dds-quality=Best", "--texture-type=Single", "--srgb",
        "--keep-coverage=200",
        "--rotation-type=Advanced", "--rotation=90", "--rotation-back-color=FF8000",
        "--width=50", "--width-unit=percent", "--height=20", "--height-unit=PIXELS", "--keep-aspect-ratio",
        "--resize-type=largeimages", "--resize-algorithm=Lanczos", "--flip-vertical",
        "--brightness=-20", "--contrast=30", "--gamma=1.5", "--invert", "--greyscale",
        "--threshold=128", "--dither=bayer8",
        "--fr-solid-left=1", "--fr-solid-right=2", "--fr-solid-top=3", "--fr-solid-bottom=4",
        "--fr-solid-left-color=111111", "--fr-solid-right-color=222222", "--fr-solid-top-color=333333",
        "--fr-solid-bottom-color=444444", "--fr-solid-opacity=200",
        "--wm-text=Hello %filename%", "--wm-font=Arial", "--wm-font-size=20", "--wm-font-leading=2",
        "--wm-font-color=ABCDEF", "--wm-font-style=bolditalic", "--wm-font-effect=underline",
        "--wm-text-antialiasing", "--wm-text-alignment=right", "--wm-text-padding=5", "--wm-text-opacity=100",
        "--wm-back-color=010203", "--wm-back-opacity=50", "--wm-text-boundary=frame",
        "--wm-text-position=middlecenter", "--wm-text-x-offset=-3", "--wm-text-y-offset=7",
        "--wm-text-rotation=90", "--wm-text-size=fixed",
        "--filename-mask=%n%_%filename%.%ext%", "--file-timestamp=custom", "--file-timestamp-custom=1234567890",
        "--no-subfolders"});
    EXPECT_EQ(run.exitCode, 0);
    // Flip Horizontal prints 0 because it is not set. The lines that follow Flip Vertical come
    // from kFullOptionSummaryTail, and joinLines places them between the head and the import
    // lines.
    EXPECT_EQ(run.lines, (kBanner + joinLines({Lines{"Preparing...",
                                         "Input: " + input,
                                         "Output: " + work.path,
                                         "Conversion: dds",
                                         "DDS BPP: 32",
                                         "DDS Compression: dxt1",
                                         "DDS Quality: best",
                                         "Texture Type: single",
                                         "sRGB Texture: 1",
                                         "Keep Coverage: 200",
                                         "Image Rotation Type: advanced",
                                         "Image Rotation: 90",
                                         "Image Rotation Back Color: FF8000",
                                         "Width: 50 percent",
                                         "Height: 20 pixels",
                                         "Keep Aspect Ratio: 1",
                                         "Image Resize Type: largeimages",
                                         "Image Resize Algorithm: lanczos",
                                         "Flip Horizontal: 0",
                                         "Flip Vertical: 1"},
                                         kFullOptionSummaryTail,
                                         Lines{"Importing...",
                                         "Import complete, new files added: 1",
                                         "Converting...",
                                         "Processing: " + input,
                                         "File Format: PNG",
                                         "[OK] Saving As: " + work.path + "00001_pic.dds",
                                         "Conversion complete",
                                         "Files converted: 1 of 1"}})));
    // The mask %n%_%filename%.%ext% turns the first file into 00001_pic.dds: %n% is the file's
    // number padded to five digits, %filename% the stem and %ext% the new extension. No plain
    // pic.dds is written beside it.
    EXPECT_EQ(work.files(), (Lines{"00001_pic.dds", "pic.png"}));
    const DdsImage dds = readDdsFile(work.path + "00001_pic.dds");
    EXPECT_TRUE(dds.ok) << dds.error;
}

// The 4 x 4 blue logo is written into the same work folder as the 32 x 32 input, and -d comes
// before -i to show that order does not matter.
TEST(ConsoleRun, DebugRunWithAnImageWatermark) {
    WorkFolder work;
    const std::string logo = work.picture("logo.png", 4, 4, RgbaPixel{0, 0, 255, 255});
    const std::string input = work.picture("pic.png", 32, 32);
    const RunResult run = work.run({"-d", "-i", input, "--wm-image=" + logo, "--wm-image-greyscale",
                                    "--wm-image-opacity=128", "--wm-image-boundary=FRAME",
                                    "--wm-image-position=topleft", "--wm-image-x-offset=4", "--wm-image-y-offset=-4",
                                    "--wm-image-rotation=30", "--wm-image-size=fixed", "--file-timestamp=original"});
    // An image watermark adds seven detail lines after "Watermark: image". FRAME prints as frame,
    // and the offsets print as x/y with their signs. Because the mask stays default, the file is
    // pic.dds.
    EXPECT_EQ(run.lines, (kBanner + Lines{"Preparing...",
                                         "Input: " + input,
                                         "Output: " + work.path,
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
                                         "Watermark: image",
                                         "Watermark image: " + logo,
                                         "Watermark greyscale: 1",
                                         "Watermark opacity: 128",
                                         "Watermark boundary: frame",
                                         "Watermark position: topleft",
                                         "Watermark offset (x/y): 4/-4",
                                         "Watermark rotation: 30",
                                         "Watermark size/mode: fixed",
                                         "Filename Mask: %filename%.%ext%",
                                         "File Timestamp: original",
                                         "Keep Subfolders: 1",
                                         "Importing...",
                                         "Import complete, new files added: 1",
                                         "Converting...",
                                         "Processing: " + input,
                                         "File Format: PNG",
                                         "[OK] Saving As: " + work.path + "pic.dds",
                                         "Conversion complete",
                                         "Files converted: 1 of 1"}));
    EXPECT_TRUE(readDdsFile(work.path + "pic.dds").ok);
}

// Quiet leaves out the banner and the status lines, never a failure; with
// debug as well the summary and the per-file log still print.
TEST(ConsoleRun, QuietRuns) {
    using Setup = std::function<Lines(WorkFolder&)>;  // returns the arguments
    // expected is a function of the work folder because the debug case names paths that exist only
    // once the folder is made. status is the required exit code.
    struct Case { const char* what; Setup setup; std::function<Lines(const WorkFolder&)> expected; int status; } cases[] = {
        {"success", [](WorkFolder& w) { return Lines{"-q", "-i", w.input}; },
         [](const WorkFolder&) { return Lines{}; }, 0},
        {"failed conversion", [](WorkFolder& w) {
             // A JPEG under a .png name is imported by its name and then fails to convert, so the
             // not-complete line prints even with --quiet.
             writeJpeg(w.path + "photo.png", 8, 8);
             return Lines{"-i", w.path + "photo.png", "--quiet"};
         }, [](const WorkFolder&) { return Lines{kNotComplete}; }, 1},
        {"nothing imported", [](WorkFolder& w) {
             // A list file is not imported, so zero files are added and both failure lines print
             // despite -q.
             writeFileBytes(w.path + "list.txt", "pic.png\n");
             return Lines{"-i", w.path + "list.txt", "-q"};
         }, [](const WorkFolder&) { return Lines{kNotComplete, kNoInput}; }, 1},
        {"check failure", [](WorkFolder& w) { return Lines{"-q", "-i", w.path + "missing.png"}; },
         [](const WorkFolder&) { return Lines{"Error: Invalid input file"}; }, 1},
        {"debug and quiet", [](WorkFolder& w) { return Lines{"-q", "-d", "-i", w.input}; },
         [](const WorkFolder& w) {
             // With debug and quiet together, the banner, "Preparing..." and the status lines go,
             // while the summary and the per-file log stay.
             return defaultSummary(w.input, w.path) +
                    Lines{"Processing: " + w.input, "File Format: PNG", "[OK] Saving As: " + w.path + "pic.dds"};
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder work;
        // Setup runs in the fresh folder before the run, so a case can add the files it needs.
        const Lines args = c.setup(work);
        const RunResult run = work.run(args);
        EXPECT_EQ(run.exitCode, c.status);
        // This compares the raw text, so every line must end in CR LF and no other line may
        // appear.
        EXPECT_EQ(run.output, consoleText(c.expected(work)));
    }
}

// Each check prints its one line after "Preparing..." and ends the run:
// nothing is converted, nothing in the folder changes.
TEST(ConsoleRunChecks, EachCheckPrintsItsLine) {
    using Arguments = std::function<Lines(WorkFolder&)>;
    // The cases hold the arguments and the one error line expected. Among the limits,
    // keep-coverage refuses 300 and -5, brightness and contrast refuse 101 and -101, and gamma
    // refuses 0, 0.005, 10, NaN and +Infinity.
    struct Case { const char* what; Arguments args; const char* line; } cases[] = {
        {"input without extension", [](WorkFolder& w) {
             // A copy of the valid PNG without an extension is refused, so the name decides and
             // the content does not.
             std::filesystem::copy_file(w.input, w.path + "picture");
             return Lines{"-i", w.path + "picture"};
         }, "Error: Invalid input file"},
        {"missing input", [](WorkFolder& w) { return Lines{"-i", w.path + "missing.png"}; }, "Error: Invalid input file"},
        {"folder input", [](WorkFolder& w) {
             // A folder is refused as the input file even when its name ends in .png.
             std::filesystem::create_directory(w.path + "dir.png");
             return Lines{"-i", w.path + "dir.png"};
         }, "Error: Invalid input file"},
        {"folder input without a PNG", [](WorkFolder& w) {
             // An existing folder with no PNG inside fails this check instead of reaching the
             // import with nothing to add.
             std::filesystem::create_directory(w.path + "empty");
             return Lines{"-i", w.path + "empty"};
         }, "Error: Invalid input file"},
        {"empty input", [](WorkFolder& w) {
             // A zero-byte .png fails the check here, unlike the JPEG named .png, which passes and
             // fails only at conversion.
             writeFileBytes(w.path + "empty.png", "");
             return Lines{"-i", w.path + "empty.png"};
         }, "Error: Invalid input file"},
        {"wildcard that matches nothing", [](WorkFolder& w) { return Lines{"-i", w.path + "*.jpg"}; }, "Error: Invalid input file"},
        {"missing parent's output folder", [](WorkFolder& w) { return Lines{"-i", w.input, "-o", "../" + w.uniqueName() + "-out"}; },
         "Error: Invalid output folder"},
        {"missing output folder", [](WorkFolder& w) { return Lines{"-i", w.input, "-o", w.path + "nope"}; },
         "Error: Invalid output folder"},
        {"output folder is a file", [](WorkFolder& w) { return Lines{"-i", w.input, "-o", w.input}; },
         "Error: Invalid output folder"},
        {"relative output folder missing in the working folder", [](WorkFolder& w) { return Lines{"-i", w.input, "-o", "out"}; },
         "Error: Invalid output folder"},
        {"conversion type png", [](WorkFolder& w) { return Lines{"-i", w.input, "-c", "png"}; }, "Error: Invalid conversion type"},
        {"conversion type in capitals", [](WorkFolder& w) { return Lines{"-i", w.input, "--conversion=DDS"}; },
         "Error: Invalid conversion type"},
        {"dds-bpp 24", [](WorkFolder& w) { return Lines{"-i", w.input, "--dds-bpp=24"}; }, "Error: Invalid dds-bpp value"},
        {"keep-coverage 300", [](WorkFolder& w) { return Lines{"-i", w.input, "--keep-coverage=300"}; },
         "Error: Invalid keep-coverage value"},
        {"keep-coverage -5", [](WorkFolder& w) { return Lines{"-i", w.input, "--keep-coverage=-5"}; },
         "Error: Invalid keep-coverage value"},
        {"width 0", [](WorkFolder& w) { return Lines{"-i", w.input, "--width=0", "--height=10"}; }, "Error: Invalid width value"},
        {"height without width", [](WorkFolder& w) { return Lines{"-i", w.input, "--height=10"}; }, "Error: Invalid width value"},
        {"width without height", [](WorkFolder& w) { return Lines{"-i", w.input, "--width=800"}; }, "Error: Invalid height value"},
        {"brightness 101", [](WorkFolder& w) { return Lines{"-i", w.input, "--brightness=101"}; }, "Error: Invalid brightness value"},
        {"brightness -101", [](WorkFolder& w) { return Lines{"-i", w.input, "--brightness=-101"}; }, "Error: Invalid brightness value"},
        {"contrast 101", [](WorkFolder& w) { return Lines{"-i", w.input, "--contrast=101"}; }, "Error: Invalid contrast value"},
        {"contrast -101", [](WorkFolder& w) { return Lines{"-i", w.input, "--contrast=-101"}; }, "Error: Invalid contrast value"},
        {"gamma 0.005", [](WorkFolder& w) { return Lines{"-i", w.input, "--gamma=0.005"}; }, "Error: Invalid gamma value"},
        {"gamma 10", [](WorkFolder& w) { return Lines{"-i", w.input, "--gamma=10"}; }, "Error: Invalid gamma value"},
        {"gamma 0", [](WorkFolder& w) { return Lines{"-i", w.input, "--gamma=0"}; }, "Error: Invalid gamma value"},
        {"gamma NaN", [](WorkFolder& w) { return Lines{"-i", w.input, "--gamma=NaN"}; }, "Error: Invalid gamma value"},
        {"gamma +Infinity", [](WorkFolder& w) { return Lines{"-i", w.input, "--gamma=+Infinity"}; }, "Error: Invalid gamma value"},
        {"made-up watermark font", [](WorkFolder& w) {
             // The font check is exercised together with a text watermark. BoundaryValuesPass
             // shows that Arial passes in either case.
             return Lines{"-i", w.input, "--wm-text=Hi", "--wm-font=Qwzx Nonexistent Face"};
         }, "Error: Invalid watermark font"},
        {"missing watermark image", [](WorkFolder& w) { return Lines{"-i", w.input, "--wm-image=" + w.path + "logo.png"}; },
         "Error: Invalid watermark image"},
        {"empty watermark image", [](WorkFolder& w) {
             // An existing but empty logo file fails just as a missing one does.
             writeFileBytes(w.path + "logo.png", "");
             return Lines{"-i", w.input, "--wm-image=" + w.path + "logo.png"};
         }, "Error: Invalid watermark image"},
        {"folder as watermark image", [](WorkFolder& w) { return Lines{"-i", w.input, "--wm-image=" + w.path}; },
         "Error: Invalid watermark image"},
        // Two faults: only the first in check order is reported.
        {"output folder before gamma", [](WorkFolder& w) { return Lines{"--gamma=50", "-i", w.input, "-o", "x"}; },
         "Error: Invalid output folder"},
        {"missing input before conversion type", [](WorkFolder& w) { return Lines{"-c", "bmp", "-i", w.path + "no.png"}; },
         "Error: Invalid input file"},
        {"dds-bpp before width", [](WorkFolder& w) { return Lines{"-i", w.input, "--height=5", "--dds-bpp=16"}; },
         "Error: Invalid dds-bpp value"},
        {"contrast before watermark font", [](WorkFolder& w) {
             // Contrast 500 is reported although the font fault comes first in the arguments,
             // because the checks run in their own order, not in argument order.
             return Lines{"-i", w.input, "--wm-text=Hi", "--wm-font=Qwzx Nonexistent Face", "--contrast=500"};
         }, "Error: Invalid contrast value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder work;
        const Lines args = c.args(work);
        // The snapshot is taken after setup, so files that a case made itself do not count as
        // changes.
        const Lines before = work.files();
        const RunResult run = work.run(args);
        // Every failed check exits 1. The output is only the banner, "Preparing..." and the one
        // error line, and the unchanged listing shows that no partial DDS or other file was left.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, consoleText(kBanner + Lines{"Preparing...", c.line}));
        EXPECT_EQ(work.files(), before);
    }
}

TEST(ConsoleRunChecks, BoundaryValuesPass) {
    const Lines cases[] = {
        {"--dds-bpp=32"},
        {"--dds-bpp=0"},
        {"-c", "dds"},
        {"--gamma=0.01"},
        {"--gamma=9.99"},
        {"--brightness=-100", "--contrast=100"},
        {"--brightness=100", "--contrast=-100"},
        {"--wm-text=Hi", "--wm-font=Arial"},
        {"--wm-text=Hi", "--wm-font=arial"},
        {"--width=4", "--height=4"},
    };
    for (const Lines& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        WorkFolder work;
        // The operator+ from console_run_support.h appends each set of options after -i and the
        // input.
        const RunResult run = work.run(Lines{"-i", work.input} + options);
        // A passing set must still print all six status lines and write a DDS that reads back.
        EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
        EXPECT_TRUE(readDdsFile(work.path + "pic.dds").ok);
    }
}

// The failing check's summary line is the last summary line printed.
TEST(ConsoleRunChecks, DebugSummaryStopsAtTheFailingCheck) {
    WorkFolder work;
    // Brightness 5 is valid. Contrast 101 is the first failure, so gamma 50, which is also
    // invalid, is never reached.
    const RunResult run = work.run({"-d", "-i", work.input, "--brightness=5", "--contrast=101", "--gamma=50"});
    // The summary stops at the failing contrast line. Greyscale, Frame, Watermark and the later
    // lines never print.
    EXPECT_EQ(run.lines, (kBanner + Lines{"Preparing...", "Input: " + work.input, "Output: " + work.path,
                                         "Conversion: dds", "DDS BPP: 0", "DDS Compression: auto", "DDS Quality: normal", "Texture Type: color",
                                         "sRGB Texture: 0", "Keep Coverage: 0", "Flip Horizontal: 0", "Flip Vertical: 0",
                                         "Brightness: 5", "Contrast: 101", "Error: Invalid contrast value"}));
}

TEST(ConsoleRunImport, ListFilesAndOtherFormatsAreNotImported) {
    // The cases cover .txt and .lst list files, a capitalised LIST.TXT, and a real JPEG under its
    // own extension.
    struct Case { const char* name; bool jpeg; } cases[] = {
        {"list.txt", false}, {"list.lst", false}, {"LIST.TXT", false}, {"photo.jpg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder work;
        if (c.jpeg) ASSERT_TRUE(writeJpeg(work.path + c.name, 8, 8));
        else writeFileBytes(work.path + c.name, work.input + "\n");
        const Lines before = work.files();
        const RunResult run = work.run({"-i", work.path + c.name});
        // None of these is imported. Zero files are added, both failure lines print, and the
        // folder stays as it was.
        EXPECT_EQ(run.output, consoleText(kBanner + kNothingImportedLines));
        EXPECT_EQ(work.files(), before);
    }
}

TEST(ConsoleRunImport, UpperCaseExtensionIsAccepted) {
    WorkFolder work;
    // The input's extension is in capitals and is still accepted.
    const std::string input = work.picture("SHOUT.PNG");
    const RunResult run = work.run({"-i", input});
    EXPECT_EQ(run.output, consoleText(kBanner + kStatusLines));
    // The output keeps the stem's capitals but takes a lower-case .dds extension.
    EXPECT_TRUE(readDdsFile(work.path + "SHOUT.dds").ok);
}

// The name decides the import; the decoder then refuses the JPEG, the log
// names its real format, and nothing is left in the output folder.
TEST(ConsoleRunImport, JpegNamedPngFailsAndLeavesNothing) {
    WorkFolder work;
    TempFolder out;
    const std::string input = work.path + "photo.png";
    ASSERT_TRUE(writeJpeg(input, 16, 16));
    // -d makes the per-file log print, so the File Format line shows the detected format, not the
    // name's.
    const RunResult run = work.run({"-d", "-i", input, "-o", out.path});
    // Only the last eight lines are compared. Keep Subfolders is the summary's last line, so the
    // summary's head need not be spelled out.
    ASSERT_GE(run.lines.size(), 8u);
    EXPECT_EQ(Lines(run.lines.end() - 8, run.lines.end()),
              (Lines{"Keep Subfolders: 1", "Importing...", "Import complete, new files added: 1", "Converting...",
                     "Processing: " + input, "File Format: JPEG/JFIF", "[ERROR] Unable to convert the file!",
                     kNotComplete}));
    // The failed file leaves no partial DDS in the separate output folder.
    EXPECT_EQ(listFolder(out.path), Lines{});
    // The work folder also holds no tovrel-prefixed temporary file afterwards.
    EXPECT_EQ(temporaryFiles(work.path), Lines{});
}
