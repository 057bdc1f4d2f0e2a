// The preferences dialog through the real binary on a virtual X display:
// opened from the menu with the keyboard, the file-name template edited on
// the Advanced page, OK saves config.ini at once; Escape leaves it alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"
#include "virtual_display.h"

namespace {

// Milliseconds allowed for each key press, typed text and window wait; divided by 100 it also
// gives the 200 rounds of the 100 ms polling loops below.
constexpr int kWait = 20000;
const std::string kMainTitle = "^Korvane PNG to DDS 2\\.8$";
const std::string kDialogTitle = "^Preferences\\.\\.\\.$";
// A mask that differs from anything typed in the tests, so the file shows whether the seeded value
// survived.
const std::string kSeededMask = "%filename%_seeded.%ext%";

struct PreferencesRun : ::testing::Test {
    TempFolder temp;
    WindowRunFolders folders{temp.path};
    VirtualDisplay display{true};

    bool keys(const std::string& window, const std::vector<std::string>& presses) {
        return pressKeys(display.name, window, presses, kWait);
    }
    bool type(const std::string& text) { return typeText(display.name, text, kWait); }

    // Alt opens the menu bar; Converter is the second menu and
    // "Preferences..." its last item.
    std::string openPreferencesWithKeys(const std::string& mainWindow) {
        // Up to five tries, each waiting 3000 ms for the dialog; returns an empty string if every
        // try fails.
        for (int attempt = 0; attempt < 5; ++attempt) {
            keys(mainWindow, {"alt"});
            // Right moves from the first menu to Converter, Down then Up lands on its last item,
            // and Return picks it; xdotool waits 80 ms between keys.
            runOnDisplay(display.name, {"xdotool", "key", "--delay", "80", "Right", "Down", "Up", "Return"}, kWait);
            const std::string dialog = waitForWindow(display.name, kDialogTitle, 3000);
            if (!dialog.empty()) return dialog;
            // Two Escapes close whatever menu is still open, so the next try starts again from the
            // main window.
            keys(mainWindow, {"Escape", "Escape"});
        }
        return {};
    }

    // Advanced is the last category; its first control is the template.
    bool typeTemplate(const std::string& dialog, const std::string& text) {
        // Ctrl+A selects the current template so the typed text replaces it; typing is skipped if
        // any key press fails.
        return keys(dialog, {"End", "Tab", "ctrl+a"}) && type(text);
    }

    int endWithAltX(const std::string& mainWindow, pid_t pid) {
        // Each round presses Alt+X and gives the program 2000 ms to exit; a final full wait
        // follows after ten rounds.
        for (int attempt = 0; attempt < 10; ++attempt) {
            keys(mainWindow, {"alt+x"});
            const int code = waitForExit(pid, 2000, false);
            if (code != kStillRunning) return code;
        }
        return waitForExit(pid, kWait);
    }

    void seedMask() {
        std::filesystem::create_directories(folders.config + "Korvane/tovrel");
        // The file uses CRLF line endings, which is why the tests search for the mask line between
        // "\r\n" pairs.
        writeFileBytes(folders.configFile(), "[General]\r\nCFG = 19\r\n[Advanced]\r\nFilename Mask = " + kSeededMask + "\r\n");
    }
};

TEST_F(PreferencesRun, OkSavesTheEditedTemplateAtOnce) {
    ASSERT_FALSE(display.name.empty());
    seedMask();
    pid_t pid = startTovrel({}, folders, display.name);
    const std::string mainWindow = waitForWindow(display.name, kMainTitle, kWait);
    ASSERT_FALSE(mainWindow.empty());
    const std::string dialog = openPreferencesWithKeys(mainWindow);
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(typeTemplate(dialog, "%filename%_from_keys.%ext%"));
    // From the template back over the category list to Cancel, then OK.
    ASSERT_TRUE(keys(dialog, {"shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    std::string saved;
    // The file is polled while the program is still running; each waitForExit call serves as a 100
    // ms pause, and the loop ends as soon as the new mask appears.
    for (int wait = 0; wait < kWait / 100 && saved.find("_from_keys") == std::string::npos; ++wait) {
        waitForExit(pid, 100, false);
        saved = readFileBytes(folders.configFile());
    }
    EXPECT_NE(saved.find("\r\nFilename Mask = %filename%_from_keys.%ext%\r\n"), std::string::npos)
        << "OK writes config.ini before the program ends";
    // After OK the dialog must already be closed, so a short 500 ms wait must find no window.
    EXPECT_EQ(waitForWindow(display.name, kDialogTitle, 500), "");
    EXPECT_EQ(endWithAltX(mainWindow, pid), 0);
    const std::string atExit = readFileBytes(folders.configFile());
    // The program's exit must not put the old mask back.
    EXPECT_NE(atExit.find("\r\nFilename Mask = %filename%_from_keys.%ext%\r\n"), std::string::npos);
}

TEST_F(PreferencesRun, EscapeLeavesTheFileAsItWas) {
    ASSERT_FALSE(display.name.empty());
    seedMask();
    // A byte-for-byte snapshot of the seeded file.
    const std::string before = readFileBytes(folders.configFile());
    pid_t pid = startTovrel({}, folders, display.name);
    const std::string mainWindow = waitForWindow(display.name, kMainTitle, kWait);
    ASSERT_FALSE(mainWindow.empty());
    const std::string dialog = openPreferencesWithKeys(mainWindow);
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(typeTemplate(dialog, "%filename%_dropped.%ext%"));
    ASSERT_TRUE(keys(dialog, {"Escape"}));
    std::string gone = dialog;
    // Polls until the dialog window is no longer found, for at most 200 rounds.
    for (int wait = 0; wait < kWait / 100 && !gone.empty(); ++wait) gone = waitForWindow(display.name, kDialogTitle, 100);
    EXPECT_EQ(gone, "") << "Escape closes the dialog";
    // Cancelling leaves the file unchanged while the program still runs.
    EXPECT_EQ(readFileBytes(folders.configFile()), before);
    EXPECT_EQ(endWithAltX(mainWindow, pid), 0);
    const std::string atExit = readFileBytes(folders.configFile());
    EXPECT_NE(atExit.find("\r\nFilename Mask = " + kSeededMask + "\r\n"), std::string::npos);
    // Neither the exit nor the cancelled edit writes the typed text anywhere in the file.
    EXPECT_EQ(atExit.find("_dropped"), std::string::npos);
}

}  // namespace
