/*
 * Tests for the INI configuration layer. configurationText must render the conversion and
 * interface records to exact bytes, and LoadConfiguration must read any file back into them, using
 * defaults for missing keys and migrations for older CFG layouts. SaveConfiguration must replace
 * the file only when it can do so completely, and otherwise leave the old entry in place with no
 * stray file beside it. The path helpers are checked against XDG_CONFIG_HOME, HOME and the
 * password database. Tests that change process-wide state (environment, file-size limit, signal
 * handler, permissions) restore it, directly or through ScopedEnv.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/product.h"
#include "settings/config_file.h"
#include "settings/ini_text.h"
#include "settings/paths.h"
#include "test_support.h"

namespace {

// The two records that the configuration functions write and read together.
struct Records {
    ConversionSettings conversion;
    InterfaceSettings interface;
};

// Window-mode defaults with the clock-dependent values pinned.
Records pinnedDefaults() {
    Records r;
    ResetToDefaults(r.conversion, r.interface, false);
    // These four values are the ones in kDefaultFile's Update Date, X, Y and Custom Timestamp
    // lines, so the two must change together.
    r.interface.UpdateDate = 1700000000;
    r.interface.X = 705;
    r.interface.Y = 410;
    r.conversion.CustomTimestamp = 1700000001;
    return r;
}

// Puts a '\r' before every '\n', so kDefaultFile, written with bare newlines, matches the saved
// CRLF line ends; text that already held "\r\n" would come out as "\r\r\n".
std::string crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The expected window-default file. It begins with an empty line because the raw string opens
// right after R"(. Each group ends with a "; " line carrying a trailing blank, an empty value
// keeps "key = " with its blank, and the Text line splices a byte escape between two raw-string
// pieces.
const char* kDefaultFile = R"(
[General]
CFG = 19
Language = en
Update Range = 2
Update Date = 1700000000
Save Window Position = 1
; 
[Window]
IsMaximized = 0
Width = 510
Height = 260
X = 705
Y = 410
; 
[Interface]
UI Theme = handdrawn
UI Size = 2
; 
[Input]
Format = png
; 
[Output]
Format = dds
DDS BPP = 0
DDS Compression = 0
DDS Quality = 0
Texture Type = 0
sRGB Texture = 0
Keep Coverage = 0
; 
[Transform]
Do Image Rotation = 0
Image Rotation Type = 0
Image Rotation = 0
Image Rotation Back Color = 000000
Do Image Resize = 0
Image Width = 0
Image Width Unit = 0
Image Height = 0
Image Height Unit = 0
Keep Aspect Ratio = 1
Image Resize Type = 0
Image Resize Algorithm = 3
Do Image Flip Horizontal = 0
Do Image Flip Vertical = 0
; 
[Adjustment]
Do Image Color Correction = 0
Image Brightness = 0
Image Contrast = 0
Image Gamma = 1.000000
Image Invert = 0
Do Image Greyscale = 0
Do Image Threshold = 0
Image Threshold = 0
Do Image Dither = 0
Image Dither Algorithm = 0
; 
[Frame]
Do Frame = 0
Solid Left = 0
Solid Right = 0
Solid Top = 0
Solid Bottom = 0
Solid Left Color = 000000
Solid Right Color = 000000
Solid Top Color = 000000
Solid Bottom Color = 000000
Solid Opacity = 255
; 
[Watermark]
Do Watermark = 0
Text = )" "\xC2\xA9" R"( Korvane Software
Fonts = Arial,Tahoma,Verdana
Font = Arial
Font Size = 14
Font Leading = 0
Font Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF
Font Color = FFFFFF
Font Style = 0
Font Effect = 0
Text Antialiasing = 0
Text Alignment = 0
Text Padding = 0
Text Opacity = 255
Back Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF
Back Color = 000000
Back Opacity = 1
Text Boundary = 0
Text Position = 8
Text X Offset = 10
Text Y Offset = 10
Text Rotation = 0
Text Size = 0
Text Scale = 10
Image = 
Image Greyscale = 0
Image Opacity = 255
Image Boundary = 0
Image Position = 8
Image X Offset = 10
Image Y Offset = 10
Image Rotation = 0
Image Size = 0
Image Scale = 10
; 
[Advanced]
Filename Mask = %filename%.%ext%
File Timestamp = 0
Custom Timestamp = 1700000001
Out Folders History = 1
Out Folders Number = 5
Keep Subfolders = 1
Update Only = 0
; 
[File]
Recent Out Folders = 
Recent Files = 
; 
[Privacy]
Clean Recent Files = 0
; 
)";

// The saved file is these CRLF lines after the same three leading bytes that the UTF-8 load case
// below starts with as its byte-order mark.
std::string expectedDefaultBytes() { return "\xEF\xBB\xBF" + crlf(kDefaultFile); }

}  // namespace

// Any change to key names, order, spacing or number format breaks this byte comparison and must be
// mirrored in kDefaultFile.
TEST(ConfigWrite, DefaultsAreWrittenByteForByte) {
    Records r = pinnedDefaults();
    EXPECT_EQ(configurationText(r.conversion, r.interface), expectedDefaultBytes());
}

// The [Window] header is still written when SaveWindowPosition is 0; only its keys are left out.
TEST(ConfigWrite, WindowKeysOnlyWithSaveWindowPosition) {
    Records r = pinnedDefaults();
    r.interface.SaveWindowPosition = 0;
    std::string text = configurationText(r.conversion, r.interface);
    EXPECT_NE(text.find("Save Window Position = 0\r\n; \r\n[Window]\r\n; \r\n[Interface]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("IsMaximized"), std::string::npos);
}

TEST(ConfigWrite, ValuesAreWrittenInTheirFileForm) {
    Records r = pinnedDefaults();
    r.interface.CFG = 7;                     // always written as the current layout
    r.conversion.ImageResizeAlgorithm = 200;  // one byte, written signed
    r.conversion.KeepAspectRatio = 255;
    r.conversion.ImageGamma = 2.2f;
    r.conversion.ImageBrightness = -40;
    r.conversion.Text = "two\r\nlines";  // a break would start a new key line
    std::string text = configurationText(r.conversion, r.interface);
    // The stored CFG of 7 is not written; 19 is.
    EXPECT_NE(text.find("\r\nCFG = 19\r\n"), std::string::npos);
    // One-byte values are written signed: 200 becomes 200 - 256 = -56, and 255 becomes -1.
    EXPECT_NE(text.find("\r\nImage Resize Algorithm = -56\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nKeep Aspect Ratio = -1\r\n"), std::string::npos);
    // Decimals get six fraction digits.
    EXPECT_NE(text.find("\r\nImage Gamma = 2.200000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nImage Brightness = -40\r\n"), std::string::npos);
    // CR and LF are dropped from text values, not replaced, so "two\r\nlines" becomes "twolines".
    EXPECT_NE(text.find("\r\nText = twolines\r\n"), std::string::npos);
    // Infinity is written as the word "+Infinity".
    r.conversion.ImageGamma = INFINITY;
    EXPECT_NE(configurationText(r.conversion, r.interface).find("\r\nImage Gamma = +Infinity\r\n"), std::string::npos);
}

// A save followed by a load into fresh defaults must reproduce the same text, so each written key
// here is also read back. The UTF-8 text survives because of the leading mark, -56 turns back into
// 200 through the low-byte rule, and the '|' and blank in RecentOutFolders survive too.
TEST(ConfigRoundTrip, SavedSettingsLoadBackUnchanged) {
    TempFolder folder;
    Records saved = pinnedDefaults();
    saved.interface.Language = "fr";
    saved.interface.IsMaximized = 1;
    saved.interface.X = -20;
    saved.interface.RecentOutFolders = "/home/a/out/|/srv/x y/";
    saved.conversion.ImageResizeAlgorithm = 200;
    saved.conversion.ImageGamma = 0.35f;
    saved.conversion.DDSBPP = 32;
    saved.conversion.DDSCompression = 3;
    saved.conversion.Text = "Caf\xC3\xA9 %yyyy%";
    saved.conversion.DoWatermark = 2;
    saved.conversion.ImageThreshold = 300;
    saved.conversion.FilenameMask = "%filename%_%n%.%ext%";
    std::string path = folder.path + "config.ini";
    ASSERT_TRUE(SaveConfiguration(path, saved.conversion, saved.interface));
    // The file holds exactly the rendered text and nothing more.
    EXPECT_EQ(readFileBytes(path), configurationText(saved.conversion, saved.interface));

    Records loaded = pinnedDefaults();
    LoadConfiguration(path, loaded.conversion, loaded.interface);
    EXPECT_EQ(configurationText(loaded.conversion, loaded.interface),
              configurationText(saved.conversion, saved.interface));
    EXPECT_EQ(loaded.conversion.ImageResizeAlgorithm, 200);
    EXPECT_EQ(loaded.conversion.DDSCompression, 3);
    EXPECT_EQ(loaded.conversion.Text, "Caf\xC3\xA9 %yyyy%");
    EXPECT_EQ(loaded.interface.X, -20);
}

// A missing file overwrites whatever the records held with the window defaults, CFG 19 included.
TEST(ConfigLoad, MissingFileGivesWindowDefaults) {
    TempFolder folder;
    Records r;
    r.conversion.KeepAspectRatio = 0;
    r.interface.CFG = 3;
    r.conversion.FilenameMask = "%filename%";
    LoadConfiguration(folder.path + "absent.ini", r.conversion, r.interface);
    EXPECT_EQ(r.interface.CFG, 19);
    EXPECT_EQ(r.conversion.KeepAspectRatio, 1);
    EXPECT_EQ(r.conversion.FilenameMask, "%filename%.%ext%");  // no migration on defaults
    EXPECT_EQ(r.conversion.Text, kMakerNotice);
}

// A folder at the path is treated like a missing file.
TEST(ConfigLoad, FolderInsteadOfFileGivesDefaults) {
    TempFolder folder;
    Records r;
    r.interface.Language = "xx";
    LoadConfiguration(folder.path, r.conversion, r.interface);
    EXPECT_EQ(r.interface.Language, "en");
}

// Each case writes one file as given, with either line-end style, and loads it into
// default-constructed records, so keys absent from the file show the loader's own defaults.
TEST(ConfigLoad, KeysAndValuesAsTheFileHoldsThem) {
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const Records&)> check;
    } cases[] = {
        {"missing keys take the load defaults", "[General]\r\nLanguage = de\r\n",
         [](const Records& r) {
             EXPECT_EQ(r.interface.Language, "de");
             // With no CFG key the layout reads as 0, which is what makes every migration run; X
             // and Y fall back to 100.
             EXPECT_EQ(r.interface.CFG, 0);
             EXPECT_EQ(r.interface.X, 100);
             EXPECT_EQ(r.interface.Y, 100);
             EXPECT_EQ(r.interface.Width, 510);
             EXPECT_EQ(r.conversion.KeepAspectRatio, 1);
             EXPECT_EQ(r.conversion.OutputFormat, "dds");
         }},
        {"number key holding text reads its leading digits or 0",
         "[Window]\nWidth = 640px\nHeight = wide\n[Output]\nDDS BPP = $20\n",
         [](const Records& r) {
             // File numbers take their leading digits only: "640px" gives 640 and "wide" gives 0.
             // "$20" gives 0 because '$' is not read as hexadecimal here, unlike on the command
             // line.
             EXPECT_EQ(r.interface.Width, 640);
             EXPECT_EQ(r.interface.Height, 0);
             EXPECT_EQ(r.conversion.DDSBPP, 0);  // no hexadecimal in the file
         }},
        {"one-byte field takes the low byte", "[Transform]\nImage Resize Algorithm = -56\nKeep Aspect Ratio = 0\n",
         [](const Records& r) {
             // Only the low byte of -56 is kept: -56 + 256 = 200.
             EXPECT_EQ(r.conversion.ImageResizeAlgorithm, 200);
             EXPECT_EQ(r.conversion.KeepAspectRatio, 0);
         }},
        {"keyword value outside its table is kept", "[Watermark]\nText Position = 42\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.TextPosition, 42); }},
        {"the DDS compression is its keyword's number", "[Output]\nDDS BPP = 32\nDDS Compression = 4\n",
         [](const Records& r) {
             // Compression 4 is the number the command line gives for "none", so file and command
             // line share one numbering; a keyword written in the file reads as 0.
             EXPECT_EQ(r.conversion.DDSBPP, 32);
             EXPECT_EQ(r.conversion.DDSCompression, 4);
         }},
        {"a DDS compression keyword is no number", "[Output]\nDDS Compression = BC7\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSCompression, 0); }},
        {"a DDS compression outside its table is kept for the run check",
         "[Output]\nDDS Compression = 7\n[output]\nDDS Compression = 1\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSCompression, 7); }},
        {"the DDS quality is its keyword's number", "[Output]\nDDS Quality = 1\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSQuality, 1); }},
        {"a DDS quality keyword is no number", "[Output]\nDDS Quality = BEST\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSQuality, 0); }},
        {"a DDS quality outside its table is kept for the run check", "[Output]\nDDS Quality = 2\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSQuality, 2); }},
        {"the texture kind's three keys", "[Output]\nTexture Type = 1\nsRGB Texture = 1\nKeep Coverage = 128\n",
         [](const Records& r) {
             EXPECT_EQ(r.conversion.TextureType, 1);
             EXPECT_EQ(r.conversion.SRGBTexture, 1);
             // All three are plain numbers; out-of-range values such as a coverage of 300 or a
             // compression of -1 are kept for the check at run start.
             EXPECT_EQ(r.conversion.KeepCoverage, 128);
         }},
        {"a kept coverage outside 0 to 255 is kept for the run check", "[Output]\nKeep Coverage = 300\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.KeepCoverage, 300); }},
        {"a negative DDS compression is kept for the run check", "[Output]\nDDS Compression = -1\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.DDSCompression, -1); }},
        {"groups and keys ignore case, the first line wins",
         "[general]\nlanguage = it\nLANGUAGE = es\n[GENERAL]\nLanguage = pt\n",
         [](const Records& r) { EXPECT_EQ(r.interface.Language, "it"); }},
        {"a key of another group is not seen", "[Window]\nLanguage = de\n[General]\n",
         [](const Records& r) { EXPECT_EQ(r.interface.Language, "en"); }},
        {"a key only in a repeated group is not seen", "[General]\nCFG = 19\n[Window]\n[GENERAL]\nLanguage = pt\n",
         [](const Records& r) {
             // Group and key names compare without regard to case, and the first occurrence wins.
             // A repeated group is skipped whole, so a key found only in [GENERAL] here is lost
             // and the default "en" stays.
             EXPECT_EQ(r.interface.CFG, 19);
             EXPECT_EQ(r.interface.Language, "en");
         }},
        {"keys behind almost 16 MiB of other lines",
         "[Window]\n" + std::string(kMaxIniFileBytes / 2 - 100, 'a') + std::string(kMaxIniFileBytes / 4, '\n') +
             "X = 77\nX = 78\n" + std::string(kMaxIniFileBytes / 8, 'b') + "\n[General]\nLanguage = fr\n",
         [](const Records& r) {
             // The filler adds up to half, a quarter and an eighth of kMaxIniFileBytes, staying
             // below it, since a larger file is not read at all; of the two X lines the first, 77,
             // is taken.
             EXPECT_EQ(r.interface.X, 77);
             EXPECT_EQ(r.interface.Language, "fr");
         }},
        {"the two Image Rotation keys stay apart", "[Transform]\nImage Rotation = 90\n[Watermark]\nImage Rotation = 45\n",
         [](const Records& r) {
             // Image Rotation exists in both [Transform] and [Watermark], and each maps to its own
             // field.
             EXPECT_EQ(r.conversion.TransformImageRotation, 90);
             EXPECT_EQ(r.conversion.WatermarkImageRotation, 45);
         }},
        {"gamma words and text trimming", "[Adjustment]\nImage Gamma = -Infinity\n[Watermark]\nFont =  \t Verdana \t\n",
         [](const Records& r) {
             // Decimals accept "-Infinity"; text values lose leading and trailing blanks and tabs.
             EXPECT_TRUE(std::isinf(r.conversion.ImageGamma) && r.conversion.ImageGamma < 0);
             EXPECT_EQ(r.conversion.Font, "Verdana");
         }},
        {"format keys outside the product's lists are read too",
         "[Input]\nRAW Header Size = 12\n[Output]\nJPG Quality = 50\nPNG Interlaced = 1\n",
         [](const Records& r) {
             // Keys are read even for formats outside the product's lists.
             EXPECT_EQ(r.conversion.RAWHeaderSize, 12);
             EXPECT_EQ(r.conversion.JPGQuality, 50);
             EXPECT_EQ(r.conversion.PNGInterlaced, 1);
         }},
        {"ISO-8859-1 without the byte-order mark", "[Watermark]\nText = Caf\xE9\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.Text, "Caf\xC3\xA9"); }},
        {"UTF-8 after the byte-order mark", "\xEF\xBB\xBF[Watermark]\nText = Caf\xC3\xA9\n",
         [](const Records& r) { EXPECT_EQ(r.conversion.Text, "Caf\xC3\xA9"); }},
    };
    // A fresh folder for each case keeps one case's file from reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFileBytes(folder.path + "config.ini", c.file);
        Records r;
        LoadConfiguration(folder.path + "config.ini", r.conversion, r.interface);
        c.check(r);
    }
}

// At layouts 0 and 10, but not 11, ".%ext%" is appended to the mask unless it already contains
// lowercase "%ext%". So "%FILENAME%.%EXT%" still gains the suffix while "a_%ext%" does not. At
// layout 13, but not 19, a RAW Load As of 1 becomes 3. At layout 18 a non-zero PSD Color Model
// replaces PSD Color Mode and TIFF Color Model fills TIFFColorMode; at 19 the old key is ignored.
TEST(ConfigLoad, MigratesOlderLayouts) {
    struct Case {
        const char* file;
        const char* mask;
        // The expected mask, the three migrated fields and the CFG as loaded.
        int rawLoadAs, psdMode, tiffMode, cfg;
    } cases[] = {
        // No CFG at all counts as layout 0: every migration runs.
        {"[Advanced]\nFilename Mask = %filename%\n", "%filename%.%ext%", 0, 0, 0, 0},
        {"[General]\nCFG = 10\n[Advanced]\nFilename Mask = %FILENAME%.%EXT%\n", "%FILENAME%.%EXT%.%ext%", 0, 0, 0, 10},
        {"[General]\nCFG = 10\n[Advanced]\nFilename Mask = a_%ext%\n", "a_%ext%", 0, 0, 0, 10},
        {"[General]\nCFG = 11\n[Advanced]\nFilename Mask = %filename%\n", "%filename%", 0, 0, 0, 11},
        {"[General]\nCFG = 13\n[Input]\nRAW Load As = 1\n", "%filename%.%ext%", 3, 0, 0, 13},
        {"[General]\nCFG = 13\n[Input]\nRAW Load As = 0\n", "%filename%.%ext%", 0, 0, 0, 13},
        {"[General]\nCFG = 19\n[Input]\nRAW Load As = 1\n", "%filename%.%ext%", 1, 0, 0, 19},
        {"[General]\nCFG = 18\n[Input]\nPSD Color Mode = 1\nPSD Color Model = 2\n[Output]\nTIFF Color Model = 1\n",
         "%filename%.%ext%", 0, 2, 1, 18},
        {"[General]\nCFG = 18\n[Input]\nPSD Color Mode = 1\nPSD Color Model = 0\n", "%filename%.%ext%", 0, 1, 0, 18},
        {"[General]\nCFG = 19\n[Input]\nPSD Color Model = 2\n", "%filename%.%ext%", 0, 0, 0, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        writeFileBytes(folder.path + "config.ini", c.file);
        Records r;
        LoadConfiguration(folder.path + "config.ini", r.conversion, r.interface);
        EXPECT_EQ(r.conversion.FilenameMask, c.mask);
        EXPECT_EQ(r.conversion.RAWLoadAs, c.rawLoadAs);
        EXPECT_EQ(r.conversion.PSDColorMode, c.psdMode);
        EXPECT_EQ(r.conversion.TIFFColorMode, c.tiffMode);
        EXPECT_EQ(r.interface.CFG, c.cfg);  // kept as read; the next save writes 19
    }
}

// The save replaces any content and must leave no temporary file beside the target.
TEST(ConfigSave, ReplacesTheOldFileAndLeavesNothingElse) {
    TempFolder folder;
    std::string path = folder.path + "config.ini";
    writeFileBytes(path, "old content");
    Records r = pinnedDefaults();
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(readFileBytes(path), expectedDefaultBytes());
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"config.ini"});
}

// A folder at the target makes the save fail without touching the folder's contents.
TEST(ConfigSave, TargetThatIsAFolderStaysUntouched) {
    TempFolder folder;
    std::string path = folder.path + "config.ini";
    std::filesystem::create_directory(path);
    writeFileBytes(path + "/inside", "keep");
    Records r = pinnedDefaults();
    EXPECT_FALSE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(readFileBytes(path + "/inside"), "keep");
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"config.ini"});  // no temporary file left
}

// A missing parent folder is not created; the save fails and the folder stays empty.
TEST(ConfigSave, MissingFolderWritesNothing) {
    TempFolder folder;
    Records r = pinnedDefaults();
    EXPECT_FALSE(SaveConfiguration(folder.path + "gone/config.ini", r.conversion, r.interface));
    EXPECT_TRUE(listFolder(folder.path).empty());
}

TEST(ConfigSave, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    std::string path = folder.path + "config.ini";
    writeFileBytes(path, "old content");
    Records r = pinnedDefaults();
    // A file-size limit far below the configuration's size makes the write
    // fail half-way, as a full disk would.
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = SaveConfiguration(path, r.conversion, r.interface);
    // The limit and handler are restored before any assertion, so the test framework's own output
    // is not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // The failure must be reported, the old bytes kept and the partial temporary file removed.
    EXPECT_FALSE(written);
    EXPECT_EQ(readFileBytes(path), "old content");
    EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"config.ini"});
}

// Saving through a symbolic link writes the file it names and keeps the link itself.
TEST(ConfigSave, LinkedConfigurationKeepsItsLink) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path + "dotfiles");
    std::string real = folder.path + "dotfiles/config.ini";
    writeFileBytes(real, "old");
    std::filesystem::create_symlink(real, folder.path + "config.ini");
    Records r = pinnedDefaults();
    ASSERT_TRUE(SaveConfiguration(folder.path + "config.ini", r.conversion, r.interface));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path + "config.ini"));
    EXPECT_EQ(readFileBytes(real), expectedDefaultBytes());
}

// An absolute XDG_CONFIG_HOME is the base; configFilePath adds a maker folder and a product folder
// below it and creates them.
TEST(ConfigPath, LivesInTheMakerAndProductFolders) {
    TempFolder folder;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", (folder.path + "cfg").c_str(), 1);
    // The variable is restored right after the call, so a failing expectation cannot leave it
    // changed.
    std::string path = configFilePath();
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, folder.path + "cfg/Korvane/tovrel/config.ini");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path + "cfg/Korvane/tovrel"));
}

namespace {
// Sets (or, with nullptr, unsets) an environment variable for one scope.
struct ScopedEnv {
    // saved stays empty when the variable was unset, which lets the destructor tell an unset
    // variable from an empty one and unset it again.
    std::string name;
    std::optional<std::string> saved;
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(variable)) saved = old;
        if (value) setenv(variable, value, 1);
        else unsetenv(variable);
    }
    ~ScopedEnv() {
        if (saved) setenv(name.c_str(), saved->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// The real user's home folder from the password database, or an empty string when there is no
// entry or no folder.
std::string passwordHome() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Keeps the permission, set-id and sticky bits; a failed stat leaves info zeroed, giving 0.
mode_t permissionBits(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}
}  // namespace

// With HOME unset and a relative XDG_CONFIG_HOME, the folder falls back to the password database's
// home followed by ".config/".
TEST(ConfigPath, WithoutHomeUsesThePasswordDatabase) {
    ScopedEnv home("HOME", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
    ASSERT_FALSE(passwordHome().empty());
    EXPECT_EQ(userConfigFolder(), withTrailingSlash(passwordHome()) + ".config/");
}

// A relative XDG_CONFIG_HOME gives way to HOME's ".config", and nothing named "cfg" is created in
// the working folder.
TEST(ConfigPath, RelativeXdgConfigHomeIsIgnored) {
    TempFolder folder;
    ScopedEnv home("HOME", folder.path.c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(configFilePath(), folder.path + ".config/Korvane/tovrel/config.ini");
    EXPECT_FALSE(std::filesystem::exists("cfg"));
}

// The first save creates the file; each later save over it must keep the bits set in between, 0640
// and then 0604.
TEST(ConfigSave, KeepsThePermissionBitsOfTheFileItReplaces) {
    TempFolder folder;
    const std::string path = folder.path + "config.ini";
    Records r = pinnedDefaults();
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(permissionBits(path), 0640u);
    chmod(path.c_str(), 0604);
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(permissionBits(path), 0604u);
}

TEST(ConfigSave, AnUnreadableFileIsKeptAsBackupOnce) {
    TempFolder folder;
    const std::string path = folder.path + "config.ini";
    // Larger than the loader accepts: the loader gave defaults, so the save
    // must not destroy what the user had.
    const std::string original(kMaxIniFileBytes + 10, 'x');
    writeFileBytes(path, original);
    // readIniFile refuses a file larger than kMaxIniFileBytes, which is what makes this file
    // unreadable.
    ASSERT_FALSE(readIniFile(path));
    Records r = pinnedDefaults();
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    // The unreadable original is kept as ".bak", and a fresh default file takes its place.
    EXPECT_EQ(readFileBytes(path + ".bak"), original);
    EXPECT_EQ(readFileBytes(path), expectedDefaultBytes());

    // A later unreadable file never replaces the first backup: it is kept
    // under the next numbered name.
    writeFileBytes(path, original + "second");
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(readFileBytes(path + ".bak"), original);
    EXPECT_EQ(readFileBytes(path + ".bak.1"), original + "second");
    writeFileBytes(path, original + "third");
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_EQ(readFileBytes(path + ".bak.2"), original + "third");
    EXPECT_EQ(readFileBytes(path), expectedDefaultBytes());
}

// A file the loader can read is replaced without a backup.
TEST(ConfigSave, AReadableFileMakesNoBackup) {
    TempFolder folder;
    const std::string path = folder.path + "config.ini";
    writeFileBytes(path, "[Window]\r\nX = 5\r\n");
    Records r = pinnedDefaults();
    ASSERT_TRUE(SaveConfiguration(path, r.conversion, r.interface));
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

// Without read permission (0000, or write-only 0200) readIniFile fails as it does for an oversized
// file. The save then refuses rather than making a backup, and the mode, content and folder
// listing stay as they were.
TEST(ConfigSave, AFileWithoutReadPermissionIsNotReplaced) {
    // Root ignores permission bits, so readIniFile would succeed and the case would not apply.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file; run the suite as a normal user for this case";
    for (mode_t mode : {0000, 0200}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        const std::string path = folder.path + "config.ini";
        writeFileBytes(path, "[General]\r\nLanguage = de\r\n");
        chmod(path.c_str(), mode);
        ASSERT_FALSE(readIniFile(path));
        Records r = pinnedDefaults();
        EXPECT_FALSE(SaveConfiguration(path, r.conversion, r.interface));
        EXPECT_EQ(permissionBits(path), mode);
        EXPECT_EQ(listFolder(folder.path), std::vector<std::string>{"config.ini"});
        // Read permission is given back only to check that the content is unchanged.
        chmod(path.c_str(), 0600);
        EXPECT_EQ(readFileBytes(path), "[General]\r\nLanguage = de\r\n");
    }
}

// Names under which a save must write nothing: the entry stays what it was
// and no file appears beside it.
TEST(ConfigSave, OnlyARegularFileOrNothingIsReplaced) {
    // make builds the entry named config.ini in the given folder; saved is the result
    // SaveConfiguration must return.
    struct Case {
        const char* name;
        void (*make)(const std::string& folder);
        bool saved;
    };
    // Only the dangling link may be written: it is followed to the not-yet-existing file it names,
    // relative to the link's own folder. FIFOs, read-only files, links to either and a link naming
    // itself all make the save fail.
    const Case cases[]{
        {"link to a FIFO", [](const std::string& f) {
             mkfifo((f + "pipe").c_str(), 0600);
             std::filesystem::create_symlink((f + "pipe"), f + "config.ini");
         }, false},
        {"FIFO", [](const std::string& f) { mkfifo((f + "config.ini").c_str(), 0600); }, false},
        {"read-only file", [](const std::string& f) {
             writeFileBytes(f + "config.ini", "[Window]\r\nX = 5\r\n");
             chmod((f + "config.ini").c_str(), 0444);
         }, false},
        {"link to a read-only file", [](const std::string& f) {
             writeFileBytes(f + "real.ini", "[Window]\r\nX = 5\r\n");
             chmod((f + "real.ini").c_str(), 0444);
             std::filesystem::create_symlink((f + "real.ini"), f + "config.ini");
         }, false},
        {"link loop", [](const std::string& f) { std::filesystem::create_symlink((f + "config.ini"), f + "config.ini"); },
         false},
        {"dangling link", [](const std::string& f) { std::filesystem::create_symlink("real.ini", f + "config.ini"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.path);
        const std::vector<std::string> before = listFolder(folder.path);
        struct stat old {};
        // lstat describes the entry itself, not what a link names, so links are compared as links,
        // and a dangling or looping link still yields its mode.
        lstat((folder.path + "config.ini").c_str(), &old);
        Records r = pinnedDefaults();
        EXPECT_EQ(SaveConfiguration(folder.path + "config.ini", r.conversion, r.interface), c.saved);
        struct stat now {};
        // The entry must still exist after the save, whatever kind it is.
        ASSERT_EQ(lstat((folder.path + "config.ini").c_str(), &now), 0);
        EXPECT_EQ(now.st_mode, old.st_mode);  // the same kind of entry, the same bits
        if (c.saved) {
            // Written through the link: the link stays, the file it named appears.
            EXPECT_EQ(readFileBytes(folder.path + "real.ini"), expectedDefaultBytes());
            EXPECT_EQ(listFolder(folder.path), (std::vector<std::string>{"config.ini", "real.ini"}));
        } else {
            EXPECT_EQ(listFolder(folder.path), before);
        }
    }
}
