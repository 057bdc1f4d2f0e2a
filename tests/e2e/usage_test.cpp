/*
 * Runs the real tovrel binary through runTovrel, each time in a fresh TempFolder, and compares its
 * console output byte for byte: the version and help texts, one-line errors with their exit codes,
 * the banner at the start of a run, no banner under -q, and the pause prompt at the end. Every
 * expected line ends in CR LF, so the expected help is built from kUsage by joinedWithCrLf. Tests
 * share nothing but the constant usage lines.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The help text in order, one entry per output line, without line endings; a blank line is a
// single space.
const std::vector<std::string> kUsage = {
    " ",
    "Usage: tovrel -i <filename> [options]",
    " ",
    "  tovrel -i example.png",
    "  tovrel -i c:\\tmp\\example.png",
    "  tovrel -i c:\\tmp\\example.png -o d:\\converted",
    "  tovrel -i c:\\tmp\\example.png -o d:\\converted --jpg-quality=95",
    " ",
    "Options:",
    " ",
    "  -h, -?, --help            Display this help and exit",
    "  -i FILE, --input=FILE     Set input file",
    "  -o PATH, --output=PATH    Set output folder",
    "  -c STR, --conversion=STR  Set output extension, STR = (jpg | bmp | ...)",
    " ",
    "Advanced options:",
    " ",
    "  --width=NUM               Set output image width",
    "  --height=NUM              Set output image height",
    "  --filename-mask=STR       Define output filename format",
    "  --flip-horizontal         Flip output image horizontally",
    "  --flip-vertical           Flip output image vertically",
    "  --brightness=NUM          Set output image brightness, NUM = -100..100",
    "  --contrast=NUM            Set output image contrast, NUM = -100..100",
    "  --gamma=NUM               Set output image gamma, NUM = 0.01..9.99",
    "  --invert                  Invert output image",
    "  --greyscale               Greyscale output image",
    "  --dds-compression=STR     Set DDS compression: auto, dxt1, dxt5, bc7, none, bc4, bc5",
    "  --profile=FILE            Set configuration file with required settings",
    "    ...                     Refer documentation for all available options",
    " ",
    "Other options:",
    " ",
    "  -q, --quiet               Don't print status messages to stdout",
    "  -d, --debug               Print debug information to stdout",
    "  -p, --pause               Pause at exit",
    "  -v, --version             Display version information and exit",
};

// Appends CR LF after every line, the last one included, so the result equals all of stdout; an
// empty vector gives "". Example: {" ", "x"} gives " \r\nx\r\n".
std::string joinedWithCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace

TEST(UsageOutput, VersionPrintsOnlyTheVersionText) {
    // The spellings show that matching ignores case and anything after "=", and the extra
    // "--width=1" shows that the version text wins over other options.
    for (const char* parameter : {"-v", "-V", "--version", "--VERSION=anything"}) {
        TempFolder work;
        RunResult run = runTovrel({parameter, "--width=1"}, work.path);
        EXPECT_EQ(run.exitCode, 0) << parameter;
        EXPECT_EQ(run.output, "2.8\r\n") << parameter;
    }
}

TEST(UsageOutput, HelpPrintsTheThirtySevenUsageLines) {
    // Checks the table before the comparison, so a wrong kUsage fails here and not as a long
    // string difference.
    ASSERT_EQ(kUsage.size(), 37u);
    for (const char* parameter : {"-h", "-H", "-?", "--help", "--Help"}) {
        TempFolder work;
        RunResult run = runTovrel({parameter}, work.path);
        EXPECT_EQ(run.exitCode, 0) << parameter;
        EXPECT_EQ(run.output, joinedWithCrLf(kUsage)) << parameter;
    }
}

TEST(UsageOutput, ErrorLinesAreOneLineEvenWhenQuiet) {
    // A command line that cannot be parsed ends with 2, a profile that
    // cannot be read with 1, as any failed check.
    struct Case { std::vector<std::string> args; const char* line; int status; } cases[] = {
        {{"-i"}, "Error: Incorrect number of parameters", 2},
        {{"-q", "-i", "-o", "out"}, "Error: Incorrect number of parameters", 2},
        {{"--input", "photo.png"}, "Error: Incorrect number of parameters", 2},
        {{"-i", "-p"}, "Error: Incorrect number of parameters", 2},
        {{"--width", "-i", "photo.png"}, "Error: Incorrect number of parameters", 2},
        {{"--profile=missing.ini", "-i", "photo.png"}, "Error: Invalid profile file", 1},
        {{"-p", "--profile=missing.ini"}, "Error: Invalid profile file", 1},  // pause waits without a prompt
    };
    // Each case gets a new folder, so files from one case cannot reach the next. Stdout must be
    // exactly the error line plus CR LF, and the "-q" in the second case does not hide it.
    for (const auto& c : cases) {
        TempFolder work;
        RunResult run = runTovrel(c.args, work.path);
        EXPECT_EQ(run.exitCode, c.status) << c.line;
        EXPECT_EQ(run.output, std::string(c.line) + "\r\n") << testing::PrintToString(c.args);
    }
}

TEST(UsageOutput, RunStartsWithTheBanner) {
    TempFolder work;
    // The folder is empty, so the run fails after printing the banner, and the banner is all this
    // test checks.
    RunResult run = runTovrel({"-i", "photo.png"}, work.path);
    EXPECT_EQ(run.exitCode, 1);  // there is no photo.png
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0], "Korvane PNG to DDS 2.8");
    EXPECT_EQ(run.lines[1], "(c) Korvane Software");
    EXPECT_EQ(run.lines[2], "https://www.korvane.example/");
    EXPECT_EQ(run.lines[3], " ");
}

TEST(UsageOutput, QuietRunHasNoBanner) {
    TempFolder work;
    RunResult run = runTovrel({"-i", "photo.png", "-q"}, work.path);
    EXPECT_EQ(run.exitCode, 1);
    // Both banner texts are searched for anywhere in stdout, not only in the first lines.
    EXPECT_EQ(run.output.find("Korvane PNG to DDS"), std::string::npos);
    EXPECT_EQ(run.output.find("Korvane Software"), std::string::npos);
}

TEST(UsageOutput, PauseEndsWithThePromptAndDoesNotHangWithoutATerminal) {
    TempFolder work;
    // Stdout is not a terminal here, so the pause must not wait for a key, or the test would hang.
    // The exit status is still the one the missing input gives.
    RunResult run = runTovrel({"-i", "photo.png", "-p", "-x"}, work.path);
    EXPECT_EQ(run.exitCode, 1);  // the failure's status, after the prompt
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "Press any key to exit.");
    // The prompt's line must also end in CR LF, like every other line.
    EXPECT_EQ(run.output.substr(run.output.size() - 2), "\r\n");
}
