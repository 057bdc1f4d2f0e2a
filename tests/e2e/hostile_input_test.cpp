// Hostile input to the console tool: numbers at and beyond the 32-bit
// limits for every number option, texts and name templates of hundreds of
// kilobytes, bytes that are not UTF-8 in texts and paths, non-ASCII file
// names, a header announcing ten billion pixels, and PNG files cut short or
// damaged. Every run ends with one of the program's own outcome lines
// within a modest amount of memory, leaves no temporary "tovrel..." file
// behind, and writes a complete DDS file and ends with exit status 0
// exactly when it reports success (1 otherwise).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dds_reader.h"
#include "test_support.h"

namespace {

// The only last line that counts as success: the test expects exit status 0 exactly when a case's
// last line equals it, and only then expects a DDS file in the output folder.
const std::string kConverted = "Files converted: 1 of 1";
// Far above what these small conversions take, with or without sanitizers,
// and far below what a header's announced size would make the decoder
// allocate.
constexpr long kMemoryBoundKb = 700 * 1024;
// Outcome for a run whose options were accepted but whose picture was not converted; with it, as
// with every "Error:" line, the output folder must stay empty.
const std::string kNotComplete = "Conversion is not complete";

// One run of the console tool; the defaults describe the 40 x 30 sample picture converted from
// in.png into out/in.dds, so a case sets only the fields it changes.
struct HostileCase {
    std::string name;
    // Parameters after "-i <work>in.png -o <work>out/"; "{work}" stands for
    // the work folder. When the first is "-i", they are the whole list.
    std::vector<std::string> options;
    std::string lastLine;
    std::string input = "in.png";          // below the work folder
    std::string inputBytes;                // empty: a 40 x 30 picture
    std::string outputFolder = "out/";     // below the work folder, created
    std::string outputName = "in.dds";     // expected after a success
    // Written after the input file and with "{work}" replaced in their bytes, so an entry named
    // like the input overwrites it (EmptyFile relies on this).
    std::vector<std::pair<std::string, std::string>> files;  // more files below the work folder
    unsigned width = 40, height = 30;      // of the DDS written; 0: not checked
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter as
// its name instead of the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Its size matches the default width and height of HostileCase, so every case on the default input
// expects a 40 x 30 DDS.
std::string samplePicture() { return solidRgbaPng(40, 30, {200, 120, 40, 255}); }

// Replaces every "{work}" (six characters) with the work folder; e.g. "--wm-image={work}mark.png"
// with work "/tmp/a/" becomes "--wm-image=/tmp/a/mark.png", so the folder path must end with its
// separator.
std::string replaceWork(std::string text, const std::string& work) {
    for (std::size_t at; (at = text.find("{work}")) != std::string::npos;) text.replace(at, 6, work);
    return text;
}

// A prefix test: rfind starting at position 0 only matches at the start, so "tovrel123.tmp" counts
// and "in.dds" does not.
bool isTemporaryName(const std::string& name) { return name.rfind("tovrel", 0) == 0; }

// Holds no state: each case builds its own work folder inside the test body.
class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsWithItsOutcomeAndLeavesNoTemporaryFile) {
    const HostileCase& c = GetParam();
    TempFolder work;
    writeFileBytes(work.path + c.input, c.inputBytes.empty() ? samplePicture() : c.inputBytes);
    std::filesystem::create_directories(work.path + c.outputFolder);
    // Extra files come after the input so they can replace it.
    for (const auto& [name, bytes] : c.files) writeFileBytes(work.path + name, replaceWork(bytes, work.path));
    std::vector<std::string> args;
    // Cases whose options begin with "-i" supply their own input and output, so the default "-i
    // ... -o ..." prefix is left out.
    if (c.options.empty() || c.options.front() != "-i")
        args = {"-i", work.path + c.input, "-o", work.path + c.outputFolder};
    for (const std::string& option : c.options) args.push_back(replaceWork(option, work.path));

    const RunResult run = runTovrel(args, work.path);

    // Exit status 0 is tied to the success line, 1 to every other outcome.
    EXPECT_EQ(run.exitCode, c.lastLine == kConverted ? 0 : 1);
    // 700 * 1024 KB is about 700 MB of peak memory.
    EXPECT_LT(run.peakKb, kMemoryBoundKb);
    // Guards the back() call below.
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), c.lastLine);
    // Both the work folder and the output folder are searched for names starting with "tovrel".
    for (const std::string& folder : {work.path, work.path + c.outputFolder})
        for (const std::string& name : listFolder(folder)) EXPECT_FALSE(isTemporaryName(name)) << folder << name;
    const std::vector<std::string> written = listFolder(work.path + c.outputFolder);
    // Any failure must leave no partial or empty DDS behind.
    if (c.lastLine != kConverted) {
        EXPECT_EQ(written, std::vector<std::string>{});
        return;
    }
    // Exactly one file, with the expected name, and nothing else.
    ASSERT_EQ(written, std::vector<std::string>{c.outputName});
    const DdsImage dds = readDdsFile(work.path + c.outputFolder + c.outputName);
    ASSERT_TRUE(dds.ok) << dds.error;
    // The pixel data must be as long as the header promises, so a truncated file fails here.
    EXPECT_EQ(dds.dataSize, dds.expectedDataSize);
    // The DDS must carry the full mip chain for its size.
    EXPECT_EQ(dds.header.mipMapCount, fullMipCount(dds.header.width, dds.header.height));
    if (c.width != 0) {
        EXPECT_EQ(dds.header.width, c.width);
        EXPECT_EQ(dds.header.height, c.height);
    }
}

// Test names become the parameter suffixes, so every name here is made only of letters, digits and
// underscores and is unique within its suite, as GoogleTest requires.
std::string caseName(const testing::TestParamInfo<HostileCase>& info) { return info.param.name; }

// ---- numbers at and beyond the 32-bit limits ----

struct Limit {
    const char* name;
    const char* text;
};
// The order Max, Min, Beyond is the index used by the outcome, width and height arrays of
// NumberOption; "99999999999" does not fit in 32 bits.
const Limit kLimits[] = {{"Max", "2147483647"}, {"Min", "-2147483648"}, {"Beyond", "99999999999"}};

// One number option under test, expanded into three cases, one per limit.
struct NumberOption {
    const char* name;
    const char* option;              // the value is appended
    std::vector<std::string> extra;  // what makes the option matter
    // Outcome per limit: maximum, minimum, beyond (which saturates to the maximum).
    std::string outcome[3];
    // Rotation cases set the width to 0 so the size check is skipped.
    unsigned width[3] = {40, 40, 40};
    unsigned height[3] = {30, 30, 30};
};

// Two lines of watermark text joined by %EOL%, the extra for options that only matter once a text
// watermark is drawn.
const std::string kText = "--wm-text=Limits%EOL%second line";
// The 12 x 9 mark.png that numberLimitCases writes into each work folder.
const std::string kPicture = "--wm-image={work}mark.png";
const std::string kFontError = "Error: Invalid watermark font";

std::vector<NumberOption> numberOptions() {
    // Short alias that keeps the outcome tables readable.
    const std::string ok = kConverted;
    return {
        {"FrameLeft", "--fr-solid-left=", {}, {ok, ok, ok}},
        {"FrameRight", "--fr-solid-right=", {}, {ok, ok, ok}},
        {"FrameTop", "--fr-solid-top=", {}, {ok, ok, ok}},
        {"FrameBottom", "--fr-solid-bottom=", {}, {ok, ok, ok}},
        {"FrameOpacity", "--fr-solid-opacity=", {"--fr-solid-left=5"}, {ok, ok, ok}},
        {"FrameInsideForTheWatermark", "--fr-solid-left=", {kText, "--fr-solid-top=7", "--wm-text-boundary=frame",
                                                            "--wm-text-position=middlecenter"}, {ok, ok, ok}},
        {"Rotation", "--rotation=", {}, {ok, ok, ok}, {0, 0, 0}},
        {"RotationAdvanced", "--rotation=", {"--rotation-type=advanced"}, {ok, ok, ok}, {0, 0, 0}},
        {"Width", "--width=", {"--height=10"}, {kNotComplete, ok, kNotComplete}},
        {"Height", "--height=", {"--width=10"}, {kNotComplete, ok, kNotComplete}},
        {"WidthPercent", "--width=", {"--height=10", "--width-unit=percent"}, {kNotComplete, ok, kNotComplete}},
        {"HeightPercentKeepingAspect", "--height=", {"--width=10", "--height-unit=percent", "--keep-aspect-ratio"},
         {ok, ok, ok}, {10, 40, 10}, {8, 30, 8}},
        {"Threshold", "--threshold=", {}, {ok, ok, ok}},
        {"Brightness", "--brightness=", {}, {"Error: Invalid brightness value", "Error: Invalid brightness value",
                                             "Error: Invalid brightness value"}},
        {"Contrast", "--contrast=", {}, {"Error: Invalid contrast value", "Error: Invalid contrast value",
                                         "Error: Invalid contrast value"}},
        {"DdsBpp", "--dds-bpp=", {}, {"Error: Invalid dds-bpp value", "Error: Invalid dds-bpp value",
                                      "Error: Invalid dds-bpp value"}},
        {"KeepCoverage", "--keep-coverage=", {}, {"Error: Invalid keep-coverage value", "Error: Invalid keep-coverage value",
                                                  "Error: Invalid keep-coverage value"}},
        // A number is no keyword: the compression stays automatic.
        {"DdsCompressionTakesNoNumber", "--dds-compression=", {}, {ok, ok, ok}},
        {"JpgQualityHasNoEffect", "--jpg-quality=", {}, {ok, ok, ok}},
        {"FontSize", "--wm-font-size=", {kText}, {kFontError, kFontError, kFontError}},
        {"FontLeading", "--wm-font-leading=", {kText}, {ok, ok, ok}},
        {"FontLeadingAntialiased", "--wm-font-leading=", {kText, "--wm-text-antialiasing"}, {ok, ok, ok}},
        {"TextPadding", "--wm-text-padding=", {kText}, {ok, ok, ok}},
        {"TextOpacity", "--wm-text-opacity=", {kText}, {ok, ok, ok}},
        {"BackOpacity", "--wm-back-opacity=", {kText, "--wm-text-antialiasing"}, {ok, ok, ok}},
        {"TextXOffset", "--wm-text-x-offset=", {kText}, {ok, ok, ok}},
        {"TextYOffset", "--wm-text-y-offset=", {kText, "--wm-text-position=bottomright"}, {ok, ok, ok}},
        {"TextRotation", "--wm-text-rotation=", {kText}, {ok, ok, ok}},
        {"ImageXOffset", "--wm-image-x-offset=", {kPicture, "--wm-image-position=topright"}, {ok, ok, ok}},
        {"ImageYOffset", "--wm-image-y-offset=", {kPicture}, {ok, ok, ok}},
        {"ImageOpacity", "--wm-image-opacity=", {kPicture}, {ok, ok, ok}},
        {"ImageRotation", "--wm-image-rotation=", {kPicture}, {ok, ok, ok}},
        {"CustomTimestamp", "--file-timestamp-custom=", {"--file-timestamp=custom"}, {ok, ok, ok}},
    };
}

// E.g. "Width" with limit "Max" gives the case "WidthMax" with options {"--height=10",
// "--width=2147483647"} and the outcome kNotComplete.
std::vector<HostileCase> numberLimitCases() {
    std::vector<HostileCase> cases;
    for (const NumberOption& option : numberOptions()) {
        for (int i = 0; i < 3; ++i) {
            HostileCase c;
            c.name = std::string(option.name) + kLimits[i].name;
            c.options = option.extra;
            // The value under test is appended after the extras, so it is the last parameter.
            c.options.push_back(option.option + std::string(kLimits[i].text));
            c.lastLine = option.outcome[i];
            c.width = option.width[i];
            c.height = option.height[i];
            // Written for every case, even where no option reads it.
            c.files = {{"mark.png", solidRgbaPng(12, 9, {0, 0, 255, 128})}};
            cases.push_back(std::move(c));
        }
    }
    // The decimal reader's own extremes.
    const std::pair<const char*, const char*> gammas[] = {
        {"Huge", "1e39"}, {"MinusHuge", "-1e39"}, {"NaN", "NaN"}, {"Infinity", "+Infinity"}, {"Tiny", "0.0000000001"}};
    // Every gamma value here, including the tiny positive one, is expected to be rejected as
    // invalid.
    for (const auto& [name, gamma] : gammas) {
        HostileCase c;
        c.name = std::string("Gamma") + name;
        c.options = {std::string("--gamma=") + gamma};
        c.lastLine = "Error: Invalid gamma value";
        cases.push_back(std::move(c));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NumberLimits, HostileInput, testing::ValuesIn(numberLimitCases()), caseName);

// ---- huge texts and name templates ----

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    // Reserving the final size first; e.g. repeated("ab%EOL%", 50000) gives 350000 bytes.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Builds a profile of CRLF lines under "[CLI]" with upper-case keys, plus the watermark picture;
// sizeKept false sets width 0 so the output size is not checked.
HostileCase profileCase(std::string name, std::string profileLines, std::string lastLine, bool sizeKept = true) {
    HostileCase c;
    if (!sizeKept) c.width = 0;
    c.name = std::move(name);
    // The profile is read through "{work}", which the test replaces with the work folder path.
    c.files = {{"huge.ini", "[CLI]\r\n" + profileLines}, {"mark.png", solidRgbaPng(12, 9, {0, 0, 255, 128})}};
    c.options = {"--profile={work}huge.ini"};
    c.lastLine = std::move(lastLine);
    return c;
}

// One quoted value spread over three parameters of 100 KB each: a single
// parameter may not exceed 128 KB on Linux.
std::vector<std::string> quotedOverThree(const std::string& option, char fill) {
    // The first parameter opens the quote and the third closes it, e.g. --wm-text="BBB…, BBB…,
    // BBB…", so the tool must join them into one 300000-byte value.
    const std::string piece(100000, fill);
    return {option + "\"" + piece, piece, piece + "\""};
}

std::vector<HostileCase> hugeTextCases() {
    std::vector<HostileCase> cases{
        profileCase("ProfileTextOneLine", "--WM-TEXT = " + std::string(300000, 'A') + "\r\n", kConverted),
        profileCase("ProfileTextManyLines", "--WM-TEXT = " + repeated("ab%EOL%", 50000) + "\r\n", kConverted),
        profileCase("ProfileTextManyPlaceholders", "--WM-TEXT = " + repeated("%filename%%rnd%%width%", 15000) + "\r\n",
                    kConverted),
        profileCase("ProfileTextAntialiased",
                    "--WM-TEXT = " + repeated("wide %EOL%", 20000) + "\r\n--WM-TEXT-ANTIALIASING = 1\r\n", kConverted),
        profileCase("ProfileMaskExpandsBeyondAName", "--FILENAME-MASK = " + repeated("%filename%", 30000) + "\r\n",
                    kNotComplete),
        profileCase("ProfileMaskLongerThanAName", "--FILENAME-MASK = " + std::string(300000, 'x') + ".dds\r\n",
                    kNotComplete),
        profileCase("ProfileFontName", "--WM-TEXT = Hi\r\n--WM-FONT = " + std::string(300000, 'F') + "\r\n", kFontError),
        profileCase("ProfileColours",
                    "--FR-SOLID-LEFT = 3\r\n--FR-SOLID-LEFT-COLOR = " + std::string(300000, 'F') +
                        "\r\n--ROTATION = 30\r\n--ROTATION-BACK-COLOR = " + std::string(300000, '0') +
                        "\r\n--WM-TEXT = Hi\r\n--WM-FONT-COLOR = " + std::string(300000, '7') + "\r\n",
                    kConverted, false),
        profileCase("ProfileWatermarkPicturePath", "--WM-IMAGE = " + std::string(300000, 'p') + "\r\n",
                    "Error: Invalid watermark image"),
        profileCase("ProfileOneKeyLine", std::string(300000, '-') + " = 1\r\n", kConverted),
    };

    HostileCase text;
    text.name = "ArgvText";
    text.options = quotedOverThree("--wm-text=", 'B');
    text.lastLine = kConverted;
    cases.push_back(text);

    // A 300 KB name template cannot become a file name, so the run fails after the options are
    // accepted.
    HostileCase mask;
    mask.name = "ArgvNameTemplate";
    mask.options = quotedOverThree("--filename-mask=", 'm');
    mask.lastLine = kNotComplete;
    cases.push_back(mask);

    HostileCase output;
    output.name = "ArgvOutputFolder";
    // Starting with "-i", these options are the whole list: no default "-o out/" is added, and
    // out/ must stay empty.
    output.options = {"-i", "{work}in.png", "-o"};
    for (const std::string& piece : quotedOverThree("", 'o')) output.options.push_back(piece);
    output.lastLine = "Error: Invalid output folder";
    cases.push_back(output);

    HostileCase input;
    input.name = "ArgvInputFile";
    input.options = {"-i"};
    // Each piece gets ".png" appended, so the last becomes 100000 'i' characters followed by the
    // quote and ".png".
    for (const std::string& piece : quotedOverThree("", 'i')) input.options.push_back(piece + ".png");
    // Dropping those last five characters and adding ".png" plus the quote moves the closing quote
    // after the extension, so the joined value ends in ".png".
    input.options.back() = input.options.back().substr(0, input.options.back().size() - 5) + ".png\"";
    input.lastLine = "Error: Invalid input file";
    cases.push_back(input);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HugeTexts, HostileInput, testing::ValuesIn(hugeTextCases()), caseName);

// ---- bytes that are not UTF-8, and names that are not ASCII ----

std::vector<HostileCase> encodingCases() {
    std::vector<HostileCase> cases;
    // Bytes that do not form valid UTF-8, used as text, colour, font name and name template below.
    const std::string broken = "\xFF\xFE broken \xC3 \xE2\x82 end \xF0\x9F";

    HostileCase text;
    text.name = "BrokenTextInDebugSummary";
    // -d adds the debug summary, which must print these bytes without ending the run early.
    text.options = {"-d", "--wm-text=" + broken, "--wm-font=" + broken.substr(0, 2) + "Arial"};
    text.lastLine = kFontError;  // a face name with stray bytes is no installed face
    cases.push_back(text);

    HostileCase drawn;
    drawn.name = "BrokenTextDrawn";
    // The same bytes as a frame colour, with a 3-pixel frame so the colour is used.
    drawn.options = {"--wm-text=" + broken, "--wm-text-antialiasing", "--fr-solid-left-color=" + broken,
                     "--fr-solid-left=3"};
    drawn.lastLine = kConverted;
    cases.push_back(drawn);

    HostileCase mask;
    mask.name = "BrokenNameTemplate";
    mask.options = {"--filename-mask=\xFF\xFE_%FILENAME%_\xC3.dds"};
    mask.lastLine = kConverted;
    // %FILENAME% becomes "in" and the stray bytes pass through unchanged into the written name.
    mask.outputName = "\xFF\xFE_in_\xC3.dds";
    cases.push_back(mask);

    HostileCase input;
    input.name = "BrokenInputName";
    input.input = "\xFF\xFE\x80.png";
    // The base name keeps its bytes and only the extension becomes .dds.
    input.outputName = "\xFF\xFE\x80.dds";
    input.lastLine = kConverted;
    cases.push_back(input);

    HostileCase folder;
    folder.name = "Latin1OutputFolder";
    // The folder's bytes pass through to the created folder and to the path the tool writes to.
    folder.outputFolder = "\xE9t\xE9/";
    folder.lastLine = kConverted;
    cases.push_back(folder);

    HostileCase latin1Profile;
    latin1Profile.name = "Latin1Profile";  // no byte-order mark: read as ISO-8859-1
    latin1Profile.files = {{"latin1.ini", "[CLI]\r\n--WM-TEXT = caf\xE9 \xFC\xFF\r\n--FILENAME-MASK = \xE9%filename%.dds\r\n"}};
    latin1Profile.options = {"--profile={work}latin1.ini"};
    latin1Profile.lastLine = kConverted;
    // The mask's one-byte character read as ISO-8859-1 is written as its two-byte UTF-8 form,
    // followed by "in.dds".
    latin1Profile.outputName = "\xC3\xA9in.dds";
    cases.push_back(latin1Profile);

    HostileCase names;
    names.name = "NonAsciiNames";
    names.input = "Bild_\xC3\xA4\xC3\xB6\xC3\xBC_\xE6\x97\xA5\xE6\x9C\xAC.png";
    names.outputFolder = "Ausgabe_\xC3\x9F_\xF0\x9F\x98\x80/";
    names.outputName = "Bild_\xC3\xA4\xC3\xB6\xC3\xBC_\xE6\x97\xA5\xE6\x9C\xAC.dds";
    // %filename% puts the non-ASCII name into the drawn text next to a non-ASCII character.
    names.options = {"--wm-text=%filename% \xE2\x82\xAC"};
    names.lastLine = kConverted;
    cases.push_back(names);

    HostileCase upper;
    upper.name = "NonAsciiNameTemplateUpperCase";
    upper.input = "\xC3\xA4pfel.png";
    // [U] upper-cases the name, including its two-byte first letter, and %EXT% becomes "dds".
    upper.options = {"--filename-mask=%FILENAME[U]%.%EXT%"};
    upper.outputName = "\xC3\x84PFEL.dds";
    upper.lastLine = kConverted;
    cases.push_back(upper);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encodings, HostileInput, testing::ValuesIn(encodingCases()), caseName);

// ---- PNG headers and damaged files ----

std::string suitePicture() { return readFileBytes(pngSuitePath("basn6a08.png")); }  // 32 x 32 RGBA

// basn6a08.png: signature 0-7, IHDR 8-32 (data 16-28, CRC 29-32), gAMA 33-48,
// IDAT 49-171 (data 57-167, CRC 168-171), IEND 172-183.
std::string flipped(std::string bytes, std::size_t at) {
    // Flips bit 0x10 at one offset; e.g. offset 19 is the last byte of the IHDR width, so the
    // chunk no longer matches its CRC.
    bytes.at(at) = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

std::string withDamagedImageData(std::size_t at) {
    const std::string png = suitePicture();
    // The 111 IDAT data bytes 57 to 167 are the zlib stream; one byte is changed by XOR 0x55.
    std::string data = png.substr(57, 111);
    data.at(at) = static_cast<char>(data[at] ^ 0x55);
    // Bytes 0 to 48 are the signature, IHDR and gAMA, and IEND starts at 172; the new IDAT gets a
    // matching CRC, so only the zlib content is wrong: offset 0 is its header, 110 the last byte,
    // inside the Adler-32 checksum.
    return png.substr(0, 49) + pngChunk("IDAT", data) + png.substr(172);  // CRC made to fit
}

std::string withChunkBefore(const std::string& chunk, std::size_t at) {
    const std::string png = suitePicture();
    // Offset 49 puts the chunk between gAMA and IDAT.
    return png.substr(0, at) + chunk + png.substr(at);
}

HostileCase fileCase(std::string name, std::string bytes, std::string lastLine) {
    HostileCase c;
    c.name = std::move(name);
    c.inputBytes = std::move(bytes);
    c.lastLine = std::move(lastLine);
    // 32 x 32 is the size of basn6a08.png, checked whenever a case converts.
    c.width = c.height = 32;
    return c;
}

// By the layout above, offset 24 is the bit depth, 29 the IHDR CRC, 45 the first byte of the gAMA
// CRC, 100 inside the image data, 170 the IDAT CRC and 180 the IEND CRC; only the ancillary gAMA
// damage may still convert.
std::vector<HostileCase> damagedFileCases() {
    const std::string png = suitePicture();
    std::vector<HostileCase> cases{
        fileCase("Intact", png, kConverted),
        fileCase("TrailingGarbage", png + std::string(70, 'g'), kConverted),
        fileCase("AnnouncesTenBillionPixels", buildPng(100000, 100000, 8, 6, std::string(1000, '\0')), kNotComplete),
        fileCase("AnnouncesLargestSizesWithLittleData", buildPng(0x7FFFFFFF, 0x7FFFFFFF, 16, 6, std::string(100, '\0')),
                 kNotComplete),
        fileCase("AnnouncesAGigabyteInAKilobyte", buildPng(16384, 16384, 8, 6, std::string(1000, '\0')), kNotComplete),
        fileCase("AnnouncesOneEndlessRow", buildPng(1, 0x7FFFFFFF, 1, 0, std::string(64, '\0')), kNotComplete),
        fileCase("AnnouncesZeroSize", buildPng(0, 0, 8, 6, ""), kNotComplete),
        fileCase("InvalidDepth", buildPng(32, 7827497, 79, 6, std::string(100, '\0')), kNotComplete),
        fileCase("FlippedWidthBadCrc", flipped(png, 19), kNotComplete),
        fileCase("FlippedDepthBadCrc", flipped(png, 24), kNotComplete),
        fileCase("FlippedIhdrCrc", flipped(png, 29), kNotComplete),
        fileCase("FlippedGammaIsOnlyAncillary", flipped(png, 45), kConverted),
        fileCase("FlippedImageDataBadCrc", flipped(png, 100), kNotComplete),
        fileCase("FlippedImageDataCrc", flipped(png, 170), kNotComplete),
        fileCase("FlippedEndCrc", flipped(png, 180), kNotComplete),
        fileCase("DamagedDeflateHeaderCrcFits", withDamagedImageData(0), kNotComplete),
        fileCase("DamagedDeflateStreamCrcFits", withDamagedImageData(50), kNotComplete),
        fileCase("DamagedAdlerCrcFits", withDamagedImageData(110), kNotComplete),
        fileCase("AncillaryChunkBadCrc", withChunkBefore(flipped(pngChunk("tEXt", std::string("Comment\0hi", 10)), 20), 49),
                 kConverted),
        fileCase("UnknownCriticalChunk", withChunkBefore(pngChunk("ABCD", "xyz"), 49), kNotComplete),
        fileCase("HugeChunkLength", withChunkBefore(std::string("\x7F\xFF\xFF\xFFtEXt", 8), 49), kNotComplete),
        fileCase("NotAPng", std::string("GIF89a") + std::string(200, '\x01'), kNotComplete),
    };
    // Cuts inside the signature (1), right after it (8), inside IHDR (12, 20), after IHDR (33),
    // after gAMA (49), after the IDAT header (57), inside the data (100), before the IDAT CRC
    // (168), before IEND (172) and one byte short of the end (183).
    for (std::size_t cut : {1, 8, 12, 20, 33, 49, 57, 100, 168, 172, 183}) {
        cases.push_back(fileCase("CutAt" + std::to_string(cut), png.substr(0, cut), kNotComplete));
    }
    // An empty input is refused as an invalid input file, not reported as an incomplete
    // conversion.
    HostileCase empty = fileCase("EmptyFile", "", "Error: Invalid input file");
    empty.inputBytes.clear();
    empty.files = {{"in.png", ""}};  // written after the default picture: the file is empty
    cases.push_back(empty);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, HostileInput, testing::ValuesIn(damagedFileCases()), caseName);

// The watermark picture is read like the input; a damaged or oversized one
// is left out and the image is converted without it.
std::vector<HostileCase> watermarkPictureCases() {
    const std::string png = suitePicture();
    // Oversized, truncated and damaged watermark pictures are expected to convert without the
    // watermark; only the empty one is refused.
    const std::pair<const char*, std::string> pictures[] = {
        {"TenBillionPixels", buildPng(100000, 100000, 8, 6, std::string(1000, '\0'))},
        {"GigabyteInAKilobyte", buildPng(16384, 16384, 8, 6, std::string(1000, '\0'))},
        {"CutShort", png.substr(0, 100)},
        {"BadCrc", flipped(png, 100)},
        {"Empty", ""},
    };
    std::vector<HostileCase> cases;
    for (const auto& [name, bytes] : pictures) {
        HostileCase c;
        c.name = std::string("WatermarkPicture") + name;
        c.files = {{"mark.png", bytes}};
        // A rotation of 45 degrees makes the watermark picture go through the rotation step as
        // well.
        c.options = {"--wm-image={work}mark.png", "--wm-image-rotation=45"};
        // Only the empty picture makes the option itself invalid.
        c.lastLine = bytes.empty() ? "Error: Invalid watermark image" : kConverted;
        cases.push_back(std::move(c));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WatermarkPictures, HostileInput, testing::ValuesIn(watermarkPictureCases()), caseName);

}  // namespace
