// The conversion pipeline end to end: every PngSuite image read back from
// its DDS file, corrupt inputs, and the save sequence that never loses a
// file.
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dds_reader.h"
#include "engine/convert.h"
#include "engine/dds/dds_save.h"
#include "engine/base/image.h"
#include "reference_image.h"
#include "test_support.h"

namespace {

// Builds the job every test here starts from: output extension "dds" (what %ext% expands to) and
// automatic bit depth, which the tests below expect to end at 32. The folder is joined to names by
// plain concatenation, so callers pass it with its trailing separator.
BatchJob jobFor(const std::string& input, const std::string& outputFolder) {
    BatchJob job;
    job.inputPath = input;
    job.outputFolder = outputFolder;
    job.outputExtension = "dds";
    job.autoBitDepth = true;
    return job;
}

// Keeps only names longer than ".png" itself, so cutting the four-character extension off later
// never leaves an empty stem.
std::vector<std::string> pngSuiteImages() {
    std::vector<std::string> names;
    for (const std::string& name : listFolder(pngSuitePath("")))
        if (name.size() > 4 && name.ends_with(".png")) names.push_back(name);
    return names;
}

}  // namespace

TEST(ConvertPngSuite, EveryImageReadsBackWithinDxtTolerance) {
    const std::vector<std::string> names = pngSuiteImages();
    // A lower bound on the count keeps a missing or empty suite folder from making the loop below
    // pass without checking anything.
    ASSERT_GE(names.size(), 50u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A fresh folder per image lets the folder listing prove that exactly one file, the final
        // output, was left behind.
        TempFolder out;
        BatchJob job = jobFor(pngSuitePath(name), out.path);
        ASSERT_TRUE(convertFile(job, ConversionSettings{}));
        // The output keeps the input's stem and swaps the extension, e.g. "basn6a08.png" becomes
        // "basn6a08.dds".
        const std::string expectedName = name.substr(0, name.size() - 4) + ".dds";
        EXPECT_EQ(job.outputPath, out.path + expectedName);
        EXPECT_EQ(listFolder(out.path), std::vector<std::string>{expectedName});  // no temporary file left
        const ReferenceImage ref = referenceOf(pngSuitePath(name));
        const DdsImage dds = readDdsFile(job.outputPath);
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(dds.header.width, ref.width);
        EXPECT_EQ(dds.header.height, ref.height);
        EXPECT_EQ(dds.header.mipMapCount, fullMipCount(ref.width, ref.height));
        // Soft alpha takes DXT5, whose eight alpha steps per block land
        // within 1/14 of the block's alpha range (at most 19).
        const bool soft = hasSoftAlpha(ref);
        // The format is chosen from the reference alone: any soft alpha needs DXT5, and everything
        // else must fit DXT1.
        EXPECT_EQ(dds.header.fourCC, soft ? "DXT5" : "DXT1");
        EXPECT_EQ(dds.dataSize, dds.expectedDataSize);
        EXPECT_EQ(job.finalWidth, static_cast<int>(ref.width));
        EXPECT_EQ(job.targetBitDepth, 32);
        const ImageDifference d = compareWithDds(ref, dds);
        EXPECT_LE(d.meanColorError, dxt1MeanErrorLimit(ref));
        if (soft)
            EXPECT_LE(maxAlphaError(ref, dds), 19);
        else
            EXPECT_EQ(d.alphaMismatches, 0);
    }
}

namespace {
// kClear has zero colour as well as zero alpha; the check below compares only alpha for it.
const RgbaPixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// Four 4 x 4 quadrants: red top left, green top right, blue bottom left,
// transparent bottom right. One colour per DXT block, so it decodes exactly.
RgbaPixel quadrant(int x, int y) {
    // For the 8 x 8 test image: x and y below 4 select the left and top halves.
    if (y < 4) return x < 4 ? kRed : kGreen;
    return x < 4 ? kBlue : kClear;
}

RgbaPixel pixelAt(const DdsImage& dds, unsigned x, unsigned y) {
    // Rows are packed one after another at four bytes per pixel, so pixel (3, 3) of a 4 x 4 image
    // starts at (3 * 4 + 3) * 4 = 60. Widening y first keeps the product from overflowing unsigned
    // for large images.
    const std::uint8_t* p = &dds.rgba[(std::size_t{y} * dds.header.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST(ConvertFile, KeepsOrientationChannelOrderAndAlpha) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "quad.png", 8, 8, quadrant));
    BatchJob job = jobFor(folder.path + "quad.png", folder.path);
    ASSERT_TRUE(convertFile(job, ConversionSettings{}));
    const DdsImage dds = readDdsFile(folder.path + "quad.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    // An 8 x 8 image halves to 4, 2 and 1, giving four levels.
    EXPECT_EQ(dds.header.mipMapCount, 4u);
    EXPECT_EQ(job.sourceBitDepth, 32);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            const RgbaPixel expected = quadrant(static_cast<int>(x), static_cast<int>(y));
            const RgbaPixel actual = pixelAt(dds, x, y);
            // Where alpha is zero the colour underneath is not pinned down, so only alpha is
            // compared there.
            if (expected[3] == 0) EXPECT_EQ(actual[3], 0) << x << "," << y;
            else EXPECT_EQ(actual, expected) << x << "," << y;
        }
}

TEST(ConvertFile, SizesMipChainsAndSizePlaceholders) {
    // The mip count follows the larger side halving down to 1: 17 goes 8, 4, 2, 1 for 5 levels,
    // and 257 goes 128 down to 1 for 9. Sides such as 5, 3 and 257 are not multiples of the 4 x 4
    // block.
    struct Case { int width, height; unsigned mips; } cases[] = {{1, 1, 1}, {5, 3, 3}, {3, 17, 5}, {64, 16, 7}, {257, 2, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TempFolder folder;
        ASSERT_TRUE(writeRgbaPng(folder.path + "in.png", c.width, c.height, [](int, int) { return kBlue; }));
        BatchJob job = jobFor(folder.path + "in.png", folder.path);
        ConversionSettings settings;
        // %bpp% becomes the target depth and %ext% the job's extension, so 5 x 3 is saved as
        // "32_5x3.dds".
        settings.FilenameMask = "%bpp%_%width%x%height%.%ext%";
        ASSERT_TRUE(convertFile(job, settings));
        const std::string name = "32_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".dds";
        EXPECT_EQ(job.outputPath, folder.path + name);
        const DdsImage dds = readDdsFile(folder.path + name);
        ASSERT_TRUE(dds.ok) << dds.error;
        EXPECT_EQ(dds.header.width, static_cast<unsigned>(c.width));
        EXPECT_EQ(dds.header.height, static_cast<unsigned>(c.height));
        EXPECT_EQ(dds.header.mipMapCount, c.mips);
        EXPECT_EQ(dds.dataSize, dds.expectedDataSize);
        // The bottom-right pixel lies in a partial edge block for odd sizes, so this checks that
        // those blocks decode to the same solid colour.
        EXPECT_EQ(pixelAt(dds, static_cast<unsigned>(c.width - 1), static_cast<unsigned>(c.height - 1)), kBlue);
    }
}

TEST(ConvertFile, Utf8PathsInAndOut) {
    TempFolder folder;
    // Both the folder and the file name hold multi-byte UTF-8 sequences, so the reader and the
    // writer must each accept them.
    const std::string sub = folder.path + "Ordner \xC3\xBC/";
    std::filesystem::create_directory(sub);
    ASSERT_TRUE(writeRgbaPng(sub + "Bild \xC3\xA4 \xE2\x82\xAC.png", 4, 4, [](int, int) { return kGreen; }));
    BatchJob job = jobFor(sub + "Bild \xC3\xA4 \xE2\x82\xAC.png", sub);
    ASSERT_TRUE(convertFile(job, ConversionSettings{}));
    EXPECT_TRUE(readDdsFile(sub + "Bild \xC3\xA4 \xE2\x82\xAC.dds").ok);
}

// Inputs that cannot be decoded as PNG: nothing is created or deleted.
TEST(ConvertFile, UndecodableInputsFailLeavingFilesAlone) {
    const std::string png = readFileBytes(pngSuitePath("basn6a08.png"));
    std::string badCrc = png;
    // XOR with a nonzero mask always changes the byte, so the file keeps its PNG signature but the
    // data no longer matches its checksum.
    badCrc[40] = static_cast<char>(badCrc[40] ^ 0x55);  // inside the image data
    // The JPEG bytes carry an explicit length of 20 because they hold NUL bytes, where
    // constructing from the char pointer alone would stop.
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"text", "just some text, not an image"},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) + std::string(200, '\x11')},
        {"signature only", png.substr(0, 8)},
        {"truncated", png.substr(0, png.size() / 2)},
        {"damaged data", badCrc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFileBytes(folder.path + "pic.png", c.bytes);
        // A known earlier output proves that a failed conversion neither deletes nor overwrites
        // it.
        writeFileBytes(folder.path + "pic.dds", "previous output");
        BatchJob job = jobFor(folder.path + "pic.png", folder.path);
        EXPECT_FALSE(convertFile(job, ConversionSettings{}));
        EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
        EXPECT_EQ(readFileBytes(folder.path + "pic.dds"), "previous output");
    }
}

TEST(ConvertFile, MissingInputOrFolderFails) {
    TempFolder folder;
    // A folder named like a PNG exists at the path but cannot be read as a file.
    std::filesystem::create_directory(folder.path + "dir.png");
    for (const std::string& input : {folder.path + "missing.png", folder.path + "dir.png"}) {
        BatchJob job = jobFor(input, folder.path);
        EXPECT_FALSE(convertFile(job, ConversionSettings{})) << input;
    }
    // Neither failed input leaves any output behind.
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"dir.png"});
}

// The same job object is run twice, so state kept in it from the first run must not block or
// redirect the second.
TEST(ConvertFile, SameConversionTwiceReplacesTheFirstOutput) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kRed; }));
    BatchJob job = jobFor(folder.path + "pic.png", folder.path);
    ASSERT_TRUE(convertFile(job, ConversionSettings{}));
    EXPECT_EQ(pixelAt(readDdsFile(folder.path + "pic.dds"), 0, 0), kRed);
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kBlue; }));
    ASSERT_TRUE(convertFile(job, ConversionSettings{}));
    EXPECT_EQ(pixelAt(readDdsFile(folder.path + "pic.dds"), 0, 0), kBlue);
    EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

TEST(ConvertFile, ReadOnlyOutputIsReplaced) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kGreen; }));
    writeFileBytes(folder.path + "pic.dds", "old");
    // The output is made read-only; replacing it is expected to succeed all the same, with the
    // folder still holding only the two files.
    chmod((folder.path + "pic.dds").c_str(), 0444);
    BatchJob job = jobFor(folder.path + "pic.png", folder.path);
    ASSERT_TRUE(convertFile(job, ConversionSettings{}));
    EXPECT_EQ(pixelAt(readDdsFile(folder.path + "pic.dds"), 3, 3), kGreen);
    EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

// When the final rename fails the conversion has failed: the temporary
// file goes, whatever stood at the output path stays.
TEST(ConvertFile, FailedRenameKeepsWhatWasThereAndLeavesNoTemporaryFile) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kGreen; }));
    // A folder standing at the output path makes the final rename fail; its content must survive
    // that.
    std::filesystem::create_directory(folder.path + "pic.dds");
    writeFileBytes(folder.path + "pic.dds/keep.txt", "kept");
    BatchJob job = jobFor(folder.path + "pic.png", folder.path);
    EXPECT_FALSE(convertFile(job, ConversionSettings{}));
    EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
    EXPECT_EQ(readFileBytes(folder.path + "pic.dds/keep.txt"), "kept");

    ConversionSettings intoMissingFolder;
    // The template points into a subfolder that does not exist, so the save fails, and no
    // temporary file may be left in the real folder.
    intoMissingFolder.FilenameMask = "nosuch/%filename%.%ext%";
    EXPECT_FALSE(convertFile(job, intoMissingFolder));
    EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

TEST(ConvertFile, SaveIntoMissingFolderFails) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kGreen; }));
    // An output folder that does not exist must not be created.
    BatchJob job = jobFor(folder.path + "pic.png", folder.path + "missing/");
    EXPECT_FALSE(convertFile(job, ConversionSettings{}));
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"pic.png"});
}

// A short write (here a file-size limit; a full disk behaves alike) must not
// replace a good file with a truncated one. Run in a child process so the
// limit stays there.
TEST(ConvertFile, ShortWriteFailsAndKeepsTheExistingOutput) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 64, 64, [](int x, int y) {
        return RgbaPixel{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 9, 255};
    }));
    writeFileBytes(folder.path + "pic.dds", "previous output");
    // The file-size limit is set only in the child, so the rest of the test process keeps writing
    // normally.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns an over-limit write into a failed write call instead of killing
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        // 300 bytes cannot hold a 64 x 64 DXT1 top level alone (16 x 16 blocks of 8 bytes is
        // 2048), while the 15-byte earlier output stays under it.
        rlimit limit{300, 300};
        setrlimit(RLIMIT_FSIZE, &limit);
        BatchJob job = jobFor(folder.path + "pic.png", folder.path);
        // Exit status 0 means the conversion reported failure, the expected result; _exit skips
        // the test framework's exit handlers in the forked copy.
        _exit(convertFile(job, ConversionSettings{}) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the conversion reported success";
    EXPECT_EQ(readFileBytes(folder.path + "pic.dds"), "previous output");
    EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"pic.dds", "pic.png"}));
}

// A stage that yields no image ends the conversion; no 0 x 0 file appears.
TEST(ConvertFile, MissingImageIsNotSaved) {
    TempFolder folder;
    writeFileBytes(folder.path + "pic.dds", "previous output");
    BatchJob job = jobFor(folder.path + "pic.png", folder.path);
    // Both a null image and a 4 x 4 bitmap at 24 bits per pixel are expected to be refused by the
    // save step on its own.
    EXPECT_FALSE(saveImageAsDds(nullptr, job, ConversionSettings{}));
    ImagePtr notExportable(FreeImage_Allocate(4, 4, 24));
    EXPECT_FALSE(saveImageAsDds(std::move(notExportable), job, ConversionSettings{}));
    // No input file exists here, since the image is handed to the save step directly; the earlier
    // output must stay as it was.
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"pic.dds"});
    EXPECT_EQ(readFileBytes(folder.path + "pic.dds"), "previous output");
}

// A template that names the input itself fails before anything is written:
// the picture is never replaced by the DDS file made from it.
TEST(ConvertFile, OutputNamedLikeTheInputKeepsTheInput) {
    TempFolder folder;
    ASSERT_TRUE(writeRgbaPng(folder.path + "pic.png", 4, 4, [](int, int) { return kGreen; }));
    const std::string picture = readFileBytes(folder.path + "pic.png");
    ConversionSettings settings;
    // With this template the output name is the input's own name in the same folder.
    settings.FilenameMask = "%filename%.png";
    // Three spellings of the same folder: plain, with "./", and going up and back down by the
    // folder's own name, since parent_path only strips the trailing slash. The check must
    // therefore match the input by location, not by text.
    for (const std::string& outputFolder : {folder.path, folder.path + "./", folder.path + "../" +
                                                             std::filesystem::path(folder.path).parent_path().filename().string() + "/"}) {
        SCOPED_TRACE(outputFolder);
        BatchJob job = jobFor(folder.path + "pic.png", outputFolder);
        EXPECT_FALSE(convertFile(job, settings));
        EXPECT_EQ(readFileBytes(folder.path + "pic.png"), picture);
        EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"pic.png"});
    }
    // Changing only the extension in the template shows that the refusal above comes from the
    // clash with the input.
    settings.FilenameMask = "%filename%.dds";  // a different name still converts
    BatchJob job = jobFor(folder.path + "pic.png", folder.path);
    EXPECT_TRUE(convertFile(job, settings));
}
