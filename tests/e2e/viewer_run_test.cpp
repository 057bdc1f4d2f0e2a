// The texture viewer through the real binary on a virtual X display:
// `tovrel FILE.dds` shows the viewer alone and is the running instance
// (later textures and a plain start come to it), a second start hands its
// texture to a running window, Escape closes one viewer, Ctrl+T shows the
// file the last conversion wrote, a same-named PNG is offered for
// comparison, and neither a file cut short under the viewer nor a giant
// header brings the program down.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sparse_dds.h"
#include "test_support.h"
#include "window_program.h"

namespace {

struct ViewerRun : ::testing::Test, WindowProgram {
    void TearDown() override { stopProgram(); }

    // A texture the console mode writes from a pngsuite picture.
    std::string texture(const std::string& folder, const std::string& picture, const std::string& name) {
        std::filesystem::create_directories(folder);
        writeFileBytes(folder + name + ".png", readFileBytes(pngSuitePath(picture)));
        const RunResult run = runTovrel({"-i", folder + name + ".png", "-o", folder}, temp.path + "console/");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(std::filesystem::exists(folder + name + ".dds"));
        return folder + name + ".dds";
    }
};

// `tovrel FILE.dds` as a file manager runs it: the viewer alone, Escape
// ends the program, and the configuration stays as it was.
TEST_F(ViewerRun, ATextureAloneShowsOnlyItsViewerAndEndsWithIt) {
    const std::string dds = texture(temp.path + "textures/", "basn6a08.png", "start");
    std::filesystem::create_directories(folders.config + "Korvane/tovrel");
    const std::string config = "[Interface]\r\nWidth = 640\r\n";
    writeFileBytes(folders.configFile(), config);
    program = startTovrel({dds}, folders, display.name);
    const std::string viewer = waitForWindow(display.name, "^start\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    // One window of the program: the viewer's.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "Korvane|Texture Viewer"}).output, viewer + "\n");
    keys(viewer, {"Escape"});
    EXPECT_EQ(waitForExit(program, kWait), 0);
    program = -1;
    EXPECT_EQ(readFileBytes(folders.configFile()), config);
    EXPECT_EQ(readFileBytes(temp.path + "stderr.txt"), "");
}

// The viewer-only instance takes a later texture into a second viewer and
// a plain start as the wish for the main window.
TEST_F(ViewerRun, AViewerOnlyInstanceTakesTexturesAndAPlainStart) {
    const std::string first = texture(temp.path + "a/", "basn6a08.png", "first");
    const std::string second = texture(temp.path + "b/", "basn2c08.png", "second");
    program = startTovrel({first}, folders, display.name);
    ASSERT_FALSE(waitForWindow(display.name, "^first\\.dds - Texture Viewer$", kWait).empty());
    EXPECT_EQ(waitForExit(startTovrel({second}, folders, display.name), 5000), 0);
    ASSERT_FALSE(waitForWindow(display.name, "^second\\.dds - Texture Viewer$", kWait).empty());
    EXPECT_TRUE(visible("^first\\.dds - Texture Viewer$"));
    EXPECT_FALSE(visible(kMainTitle));
    EXPECT_FALSE(std::filesystem::exists(folders.configFile()));
    EXPECT_EQ(waitForExit(startTovrel({}, folders, display.name), 5000), 0);
    mainWindow = waitForWindow(display.name, kMainTitle, kWait);
    ASSERT_FALSE(mainWindow.empty());
    EXPECT_TRUE(visible("^second\\.dds - Texture Viewer$"));
    exitWithAltX();
    // The main window was shown: its session writes the configuration.
    EXPECT_TRUE(std::filesystem::exists(folders.configFile()));
}

TEST_F(ViewerRun, ATextureOnTheCommandLineOfARunningWindowOpensAViewerThatEscapeCloses) {
    const std::string dds = texture(temp.path + "textures/", "basn6a08.png", "start");
    start();
    EXPECT_EQ(waitForExit(startTovrel({dds}, folders, display.name), 5000), 0);
    const std::string viewer = waitForWindow(display.name, "^start\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    keys(viewer, {"Escape"});
    EXPECT_TRUE(becomes(false, "Texture Viewer$"));
    EXPECT_TRUE(visible(kMainTitle));
    exitWithAltX();
    EXPECT_EQ(readFileBytes(temp.path + "stderr.txt"), "");
}

TEST_F(ViewerRun, ASecondStartHandsItsTextureToTheRunningWindow) {
    const std::string first = texture(temp.path + "a/", "basn6a08.png", "first");
    const std::string second = texture(temp.path + "b/", "basn2c08.png", "second");
    start();
    // Each start ends once it has handed its path over; a loaded machine may
    // take long to start it, so the wait is for the end, not for a time.
    EXPECT_EQ(waitForExit(startTovrel({first}, folders, display.name), kWait), 0);
    ASSERT_FALSE(waitForWindow(display.name, "^first\\.dds - Texture Viewer$", kWait).empty());
    EXPECT_EQ(waitForExit(startTovrel({second}, folders, display.name), kWait), 0);
    const std::string shown = waitForWindow(display.name, "^second\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(becomesActive(shown));
    // Both stay open; Escape closes only the one it is pressed in.
    keys(shown, {"Escape"});
    EXPECT_TRUE(becomes(false, "^second\\.dds - Texture Viewer$"));
    EXPECT_TRUE(visible("^first\\.dds - Texture Viewer$"));
    exitWithAltX();
}

TEST_F(ViewerRun, CtrlTShowsTheFileTheLastConversionWrote) {
    const std::string pictures = temp.path + "pictures/";
    std::filesystem::create_directories(pictures);
    writeFileBytes(pictures + "made.png", readFileBytes(pngSuitePath("basn6a08.png")));
    start({pictures + "made.png"});
    keys(mainWindow, {"F5"});
    const std::string dialog = waitForWindow(display.name, "^Conversion complete \\(1/1\\)$", kWait);
    ASSERT_FALSE(dialog.empty());
    keys(dialog, {"Return"});
    ASSERT_TRUE(becomes(false, "^Conversion complete"));
    keys(mainWindow, {"ctrl+t"});
    const std::string viewer = waitForWindow(display.name, "^made\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    exitWithAltX();
    EXPECT_FALSE(visible("Texture Viewer$"));
}

// The colour at the middle of a window, as the screen shows it.
std::array<int, 3> middleColour(WindowProgram& run, const std::string& window) {
    const std::string shot = run.temp.path + "shot.png";
    std::filesystem::remove(shot);
    runOnDisplay(run.display.name, {"import", "-window", window, shot}, kWait);
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, shot.c_str(), 0);
    if (!loaded) return {-1, -1, -1};
    FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    RGBQUAD pixel{};
    FreeImage_GetPixelColor(bitmap, FreeImage_GetWidth(bitmap) / 2, FreeImage_GetHeight(bitmap) / 2, &pixel);
    FreeImage_Unload(bitmap);
    return {pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue};
}

// A PNG of the texture's name beside it is offered at once: S shows it in
// the texture's place. (The PNG here was replaced after the conversion by
// a plain red one of the same size, so the swap shows.)
TEST_F(ViewerRun, ASameNamedPngBesideTheTextureEnablesTheComparison) {
    const std::string folder = temp.path + "pair/";
    const std::string dds = texture(folder, "basn2c08.png", "pair");
    writeFileBytes(folder + "pair.png", solidRgbaPng(32, 32, {255, 0, 0, 255}));
    program = startTovrel({dds}, folders, display.name);
    const std::string viewer = waitForWindow(display.name, "^pair\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    std::array<int, 3> before{};
    for (int attempt = 0; attempt < 50 && before[0] <= 0; ++attempt) before = middleColour(*this, viewer);
    EXPECT_NE(before, (std::array<int, 3>{255, 0, 0}));
    std::array<int, 3> swapped{};
    for (int attempt = 0; attempt < 100 && swapped != std::array<int, 3>{255, 0, 0}; ++attempt) {
        if (attempt % 20 == 0) keys(viewer, {"s"});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        swapped = middleColour(*this, viewer);
    }
    EXPECT_EQ(swapped, (std::array<int, 3>{255, 0, 0}));
    keys(viewer, {"Escape"});
    EXPECT_EQ(waitForExit(program, kWait), 0);
    program = -1;
}

// Another program cuts the texture short while its viewer is open: the
// next level the view wants is not there any more. The program lives on
// (a mapped file would have ended it with SIGBUS) and keeps answering.
TEST_F(ViewerRun, ATextureCutShortWhileItsViewerIsOpenDoesNotEndTheProgram) {
    const std::string folder = temp.path + "cut/";
    std::filesystem::create_directories(folder);
    // Large enough that the fit view holds a small level, not the top.
    writeFileBytes(folder + "big.png", solidRgbaPng(2048, 2048, {0, 128, 255, 255}));
    ASSERT_EQ(runTovrel({"-i", folder + "big.png", "-o", folder}, temp.path + "console/").exitCode, 0);
    std::filesystem::remove(folder + "big.png");
    program = startTovrel({folder + "big.dds"}, folders, display.name);
    const std::string viewer = waitForWindow(display.name, "^big\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    std::filesystem::resize_file(folder + "big.dds", 200);
    keys(viewer, {"1"});
    keys(viewer, {"4"});
    EXPECT_EQ(waitForExit(program, 1000, false), kStillRunning);
    EXPECT_TRUE(visible("^big\\.dds - Texture Viewer$"));
    // A texture handed over now still opens.
    const std::string other = texture(temp.path + "other/", "basn2c08.png", "other");
    EXPECT_EQ(waitForExit(startTovrel({other}, folders, display.name), 5000), 0);
    const std::string second = waitForWindow(display.name, "^other\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(second.empty());
    keys(second, {"Escape"});
    keys(viewer, {"Escape"});
    EXPECT_EQ(waitForExit(program, kWait), 0);
    program = -1;
}

// Headers a disk may hold with a sparse body: more pixels than the engine
// takes are refused in the viewer's box, and the window they were handed
// to lives on.
TEST_F(ViewerRun, GiantTexturesAreRefusedAndTheWindowLivesOn) {
    const std::string folder = temp.path + "giant/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeSparseDxt1(folder + "wide.dds", 2147483648u, 4, 1));
    ASSERT_TRUE(writeSparseDxt1(folder + "square.dds", 32768, 32768, 1));
    start();
    for (const char* name : {"wide.dds", "square.dds"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(waitForExit(startTovrel({folder + name}, folders, display.name), 5000), 0);
        const std::string box = waitForWindow(display.name, "^Texture Viewer$", kWait);
        ASSERT_FALSE(box.empty());
        keys(box, {"Return"});
        EXPECT_TRUE(becomes(false, "^Texture Viewer$"));
        EXPECT_EQ(waitForExit(program, 10, false), kStillRunning);
        EXPECT_TRUE(visible(kMainTitle));
    }
    exitWithAltX();
}

// The viewers are not modal: while a conversion's progress dialog is open
// their keys still act.
TEST_F(ViewerRun, KeysInAViewerActWhileTheProgressDialogIsOpen) {
    const std::string pictures = temp.path + "pictures/";
    std::filesystem::create_directories(pictures);
    writeFileBytes(pictures + "made.png", readFileBytes(pngSuitePath("basn6a08.png")));
    const std::string dds = texture(temp.path + "view/", "basn2c08.png", "seen");
    start({pictures + "made.png"});
    EXPECT_EQ(waitForExit(startTovrel({dds}, folders, display.name), 5000), 0);
    const std::string viewer = waitForWindow(display.name, "^seen\\.dds - Texture Viewer$", kWait);
    ASSERT_FALSE(viewer.empty());
    // The viewer comes to the front by itself; F5 must reach the main window after that.
    ASSERT_TRUE(becomesActive(viewer));
    keys(mainWindow, {"F5"});
    const std::string dialog = waitForWindow(display.name, "^Conversion complete \\(1/1\\)$", kWait);
    ASSERT_FALSE(dialog.empty());
    // The dialog waits for OK: its loop runs, and the viewer's Escape acts.
    keys(viewer, {"Escape"});
    EXPECT_TRUE(becomes(false, "^seen\\.dds - Texture Viewer$"));
    EXPECT_TRUE(visible("^Conversion complete \\(1/1\\)$"));
    keys(dialog, {"Return"});
    ASSERT_TRUE(becomes(false, "^Conversion complete"));
    exitWithAltX();
}

}  // namespace
