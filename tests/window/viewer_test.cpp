// The texture viewer in-process: levels, zoom keys, the alpha switch, the
// swap to the PNG with its PSNR, the status line, Escape, refused files,
// and the View Texture command with and without a conversion behind it.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/conversion_run.h"
#include "app/main_window.h"
#include "engine/dds/dds_file.h"
#include "engine/mips/mip_chain.h"
#include "test_support.h"
#include "ui/choosers.h"
#include "viewer/texture_viewer.h"
#include "window/open_requests.h"
#include "window/viewer_windows.h"
#include "window_test_support.h"

namespace {

struct Box {
    std::string title;
    std::string text;
    MessageIcon icon;
};
std::vector<Box> boxes;
// Stands in for the message box chooser. It records each call and answers Ok, so no real dialog
// blocks the test, and the tests can check how many boxes appeared and what they said.
MessageAnswer recordBox(QWidget*, const std::string& title, const std::string& text, MessageIcon icon, MessageButtons) {
    boxes.push_back({title, text, icon});
    return MessageAnswer::Ok;
}

struct ChooserCall {
    std::string title;
    std::string filter;
};
// Holds every call made to the file chooser during one test. SetUp empties it, and the View
// Texture test empties it again before its second part.
std::vector<ChooserCall> chooserCalls;
// Holds the queued replies to the file chooser, taken from the front. When none is queued, the
// test expects the call to act as a cancel, which is how the View Texture test's first command
// opens nothing.
std::vector<std::optional<std::string>> chooserAnswers;
// Stands in for the file chooser. It records the title and filter, ignores the last argument, and
// answers with the next queued reply, passing an empty optional as the fallback.
std::optional<std::string> scriptedOpenFile(QWidget*, const std::string& title, const std::string& filter,
                                            const std::string&) {
    chooserCalls.push_back({title, filter});
    return takeFirstAnswer(chooserAnswers, std::optional<std::string>());
}

// The test picture: a colour gradient whose left quarter is transparent
// (its hidden colour pure red), so alpha and the checkerboard show.
RgbaPixel testPixel(int x, int y, int width) {
    // For width 64 this covers x from 0 to 15. Those texels are pure red with alpha 0, which the
    // alpha and shrink tests rely on.
    if (x < width / 4) return {255, 0, 0, 0};
    // The opaque part is (x * 4, y * 6, 200), so (40, 10) is (160, 60, 200), the exact PNG pixel
    // two tests check. For wider pictures the cast keeps only the low 8 bits, so red and green
    // repeat, but blue stays 200, which the 4096-wide test reads.
    return {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6), 200, 255};
}

// Each test gets a fresh main window, the recording choosers and its own temporary folder. The
// program state comes from WindowRecords.
struct ViewerTest : ::testing::Test, WindowRecords {
    std::string dir;

    void SetUp() override {
        prepareRecords();
        state.scheduledUpdateCheck = nullptr;
        boxes.clear();
        chooserCalls.clear();
        chooserAnswers.clear();
        // The choosers are routed to the recorders before the main window is built, so every box
        // and file chooser in the test reaches them. TearDown puts the Qt ones back.
        choosers().messageBox = recordBox;
        choosers().openFile = scriptedOpenFile;
        // mkdtemp rewrites the trailing XXXXXX in place, hence the writable array. It returns null
        // on failure, which the ASSERT catches.
        char name[] = "/tmp/tovrel-viewer-XXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        dir = std::string(name) + "/";
        // The main window must be built and then finished before a test runs; a failed build stops
        // the test here.
        ASSERT_TRUE(buildMainWindow(state));
        finishMainWindow(state);
    }
    void TearDown() override {
        // The viewers are closed before the main window is destroyed. Then queued events are
        // cleared so none reaches the next test, the choosers are restored, and the folder is
        // removed last.
        closeViewers(state);
        destroyMainWindow(state.main);
        clearEvents();
        choosers() = qtChoosers();
        std::filesystem::remove_all(dir);
    }

    // A PNG of the test picture, and its texture written by the engine's
    // own encoder from the same pixels.
    std::string writePicture(const std::string& name, int width, int height) {
        const std::string path = dir + name;
        // The lambda captures width, because testPixel needs it to place the transparent quarter.
        EXPECT_TRUE(writeRgbaPng(path, width, height, [width](int x, int y) { return testPixel(x, y, width); }));
        return path;
    }
    // Writes the same picture as writePicture, but through encodeDdsFile, which takes the top
    // level as BGRA rows with a pitch of width * 4. For 64 x 32 the result has 7 levels, as the
    // first test checks.
    std::string writeTexture(const std::string& name, int width, int height, DdsFormat format) {
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const RgbaPixel p = testPixel(x, y, width);
                std::uint8_t* out = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
                // RgbaPixel is in RGBA order, so red and blue trade places to make BGRA. The comma
                // operator runs the four stores in order.
                out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
            }
        const PixelLevel top{bgra.data(), width * 4, static_cast<std::uint32_t>(width),
                             static_cast<std::uint32_t>(height)};
        const DdsFileBytes file = encodeDdsFile(top, format);
        const std::string path = dir + name;
        // The encoded bytes are written verbatim, so the file on disk is exactly what the encoder
        // produced.
        writeFileBytes(path, std::string(reinterpret_cast<const char*>(file.bytes.get()), file.size));
        return path;
    }

    // Opens a viewer and lets it take what it does once shown (the PNG).
    TextureViewer& open(const std::string& path, const std::string& png = {}) {
        // openViewerWindow appends to state.viewers. That vector holds pointers, so the returned
        // reference stays valid while later viewers open, until this viewer closes.
        // dispatchPending then runs whatever the viewer posted once shown, such as reading the
        // PNG.
        openViewerWindow(state, path, png);
        EXPECT_FALSE(state.viewers.empty());
        TextureViewer& viewer = *state.viewers.back();
        dispatchPending();
        return viewer;
    }

    // Keys go to the viewer's window, and its events through the loop's
    // dispatch, as in the running program.
    void press(TextureViewer& viewer, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The window is activated and awaited first, so the key reaches a focused window, where
        // its shortcuts apply. A failed wait ends only this helper, but the failure is still
        // recorded.
        viewer.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.frame.get()));
        QTest::keyClick(viewer.frame->windowHandle(), key, modifiers);
        dispatchPending();
    }
    void dispatchPending() {
        // The first pass lets Qt deliver input, which posts program events. The loop then drains
        // those through dispatchEvent. The last pass applies the resizes and repaints they caused,
        // before the test reads widget sizes or pixels.
        QApplication::processEvents();
        while (hasPendingEvent()) dispatchEvent(state, waitForNextEvent());
        QApplication::processEvents();
    }

    // The colour the canvas shows at a point of the picture at scale 1.
    QRgb shownAt(TextureViewer& viewer, int x, int y) {
        // grab() renders the canvas as it is now. Its coordinates are canvas pixels, which match
        // texels only at scale 1, so tests press Key_1 before calling this.
        return viewer.canvas->grab().toImage().pixel(x, y);
    }
};

TEST_F(ViewerTest, TheLevelChooserListsEveryLevelWithItsSizeAndTheStatusLineTheFile) {
    // A 64 x 32 texture halves down to 1 x 1 in 7 levels: 64x32, 32x16, 16x8, 8x4, 4x2, 2x1, 1x1.
    const std::string path = writeTexture("levels.dds", 64, 32, DdsFormat::Dxt1);
    TextureViewer& viewer = open(path);
    std::vector<std::string> entries;
    for (int i = 0; i < viewer.levelChoice->count(); ++i) entries.push_back(viewer.levelChoice->itemText(i).toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"0: 64 x 32", "1: 32 x 16", "2: 16 x 8", "3: 8 x 4", "4: 4 x 2",
                                                 "5: 2 x 1", "6: 1 x 1"}));
    EXPECT_EQ(viewer.statusText->text().toStdString(),
              "DXT1   64 x 32   7 levels   " + std::to_string(std::filesystem::file_size(path)) + " bytes");
    EXPECT_EQ(viewer.frame->windowTitle().toStdString(), "levels.dds - Texture Viewer");
    EXPECT_TRUE(viewer.frame->isVisible());

    // setCurrentIndex alone does not reach the program. The Change event is posted as the
    // chooser's own change would be, and dispatchPending routes it to the viewer.
    viewer.levelChoice->setCurrentIndex(2);
    postInstanceControl(kViewerWindow, viewer.instance, kViewerLevelChoice, ControlEvent::Change);
    dispatchPending();
    EXPECT_EQ(viewer.level, 2u);
    EXPECT_EQ(viewer.decoded.width, 16u);
    // Level 2 of 64 x 32 is 16 x 8, and the view shows it at that size.
    EXPECT_EQ(viewer.shown.size(), QSize(16, 8));
    // The view shares the decoded buffer instead of copying it.
    EXPECT_EQ(viewer.shown.constBits(), viewer.decoded.rgba.data());
}

TEST_F(ViewerTest, ZoomKeysAndTheWheelStepThroughFitAndTheFactors) {
    TextureViewer& viewer = open(writeTexture("zoom.dds", 64, 32, DdsFormat::Bc7));
    struct Step {
        Qt::Key key;
        Zoom zoom;
        QSize canvas;  // {} for the fit size
    };
    // The zoom order is Fit, Actual, Double, Quadruple, and plus, equal and minus step along it.
    // So Minus from Fit stays at Fit, and Equal from Fit gives Actual. Digits and F jump straight
    // to a zoom.
    const std::vector<Step> steps{
        {Qt::Key_2, Zoom::Double, {128, 64}},    {Qt::Key_4, Zoom::Quadruple, {256, 128}},
        {Qt::Key_Minus, Zoom::Double, {128, 64}}, {Qt::Key_1, Zoom::Actual, {64, 32}},
        {Qt::Key_Plus, Zoom::Double, {128, 64}},  {Qt::Key_0, Zoom::Fit, {}},
        {Qt::Key_4, Zoom::Quadruple, {256, 128}}, {Qt::Key_F, Zoom::Fit, {}},
        {Qt::Key_Minus, Zoom::Fit, {}},           {Qt::Key_Equal, Zoom::Actual, {64, 32}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        press(viewer, step.key);
        EXPECT_EQ(viewer.zoom, step.zoom);
        // The zoom chooser's index equals the Zoom value, so this checks that the chooser follows
        // the keys.
        EXPECT_EQ(viewer.zoomChoice->currentIndex(), static_cast<int>(step.zoom));
        if (step.canvas.isValid()) {
            EXPECT_EQ(viewer.canvas->size(), step.canvas);
        } else {
            // Fit: the whole picture in the view, touching two of its sides.
            const QSize area = viewer.scroll->viewport()->size();
            EXPECT_LE(viewer.canvas->width(), area.width());
            EXPECT_LE(viewer.canvas->height(), area.height());
            // The one-pixel slack allows for rounding the scaled size; at least one side must
            // reach the viewport's edge.
            EXPECT_TRUE(viewer.canvas->width() >= area.width() - 1 || viewer.canvas->height() >= area.height() - 1);
        }
    }
    // The wheel: up zooms in, down out, and never scrolls.
    QWidget* viewport = viewer.scroll->viewport();
    // The table leaves the zoom at Actual. One notch is 120: up gives Double, up again Quadruple,
    // and down returns to Double.
    for (auto [delta, zoom] : {std::pair{120, Zoom::Double}, {120, Zoom::Quadruple}, {-120, Zoom::Double}}) {
        // The pixel delta is left empty and the angle delta carries the notch on the vertical
        // axis.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        dispatchPending();
        EXPECT_EQ(viewer.zoom, zoom);
    }
}

TEST_F(ViewerTest, EnlargedPixelsStaySharp) {
    TextureViewer& viewer = open(writeTexture("sharp.dds", 64, 32, DdsFormat::Bc7));
    press(viewer, Qt::Key_4);
    const QImage canvas = viewer.canvas->grab().toImage();
    // Every 4 x 4 square of the canvas is one texel: no blend between them.
    for (int texel = 16; texel < 64; texel += 7) {
        const QRgb first = canvas.pixel(texel * 4, 40);
        for (int dx = 1; dx < 4; ++dx) EXPECT_EQ(canvas.pixel(texel * 4 + dx, 40), first) << texel;
    }
    // Texels 16 and 63 differ in red, so the row is not one flat colour and the equality checks
    // above prove sharpness.
    EXPECT_NE(canvas.pixel(16 * 4, 40), canvas.pixel(63 * 4, 40));
}

TEST_F(ViewerTest, TheAlphaKeyShowsTheCheckerboardOrTheHiddenColour) {
    TextureViewer& viewer = open(writeTexture("alpha.dds", 64, 32, DdsFormat::Bc7));
    // Key_1 does not touch the alpha switch. It sets scale 1 so shownAt reads texels, and the
    // assertion shows alpha display is on from the start.
    press(viewer, Qt::Key_1);
    ASSERT_TRUE(viewer.showAlpha);
    EXPECT_TRUE(viewer.alphaSwitch->isChecked());
    // The transparent quarter shows the board's two greys.
    EXPECT_EQ(shownAt(viewer, 1, 1), qRgb(153, 153, 153));
    // The two samples are 8 pixels apart in the transparent quarter and land on different squares
    // of the board.
    EXPECT_EQ(shownAt(viewer, 9, 1), qRgb(204, 204, 204));
    press(viewer, Qt::Key_A);
    EXPECT_FALSE(viewer.showAlpha);
    EXPECT_FALSE(viewer.alphaSwitch->isChecked());
    const QRgb hidden = shownAt(viewer, 1, 1);
    // Loose bounds, because BC7 is lossy: the hidden colour must read as red rather than exactly
    // 255, 0, 0.
    EXPECT_GT(qRed(hidden), 200);
    EXPECT_LT(qGreen(hidden), 40);
    // The opaque part looks the same either way.
    const QRgb opaqueOff = shownAt(viewer, 40, 20);
    press(viewer, Qt::Key_A);
    EXPECT_TRUE(viewer.showAlpha);
    EXPECT_EQ(shownAt(viewer, 40, 20), opaqueOff);
    // The switch does the same as the key.
    viewer.alphaSwitch->click();
    dispatchPending();
    EXPECT_FALSE(viewer.showAlpha);
}

// One- and two-channel files: BC4 shows its channel as grey, BC5 its red
// and green with the blue that makes them a unit vector; both opaque.
TEST_F(ViewerTest, Bc4AndBc5FilesShowTheirChannels) {
    struct Case {
        DdsFormat format;
        const char* kind;
    } cases[] = {{DdsFormat::Bc4, "BC4"}, {DdsFormat::Bc5, "BC5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = writeTexture(std::string(c.kind) + ".dds", 64, 32, c.format);
        TextureViewer& viewer = open(path);
        // BC4 and BC5 files report their own format name in the same status layout as DXT1.
        EXPECT_EQ(viewer.statusText->text().toStdString(),
                  std::string(c.kind) + "   64 x 32   7 levels   " + std::to_string(std::filesystem::file_size(path)) +
                      " bytes");
        press(viewer, Qt::Key_1);
        for (const auto& [x, y] : {std::pair{1, 1}, {20, 5}, {40, 20}, {63, 31}}) {
            // The expected value comes straight from the picture. A tolerance of 6 absorbs the
            // block compression.
            const RgbaPixel p = testPixel(x, y, 64);
            const QRgb shown = shownAt(viewer, x, y);
            EXPECT_NEAR(qRed(shown), p[0], 6) << x << ", " << y;
            if (c.format == DdsFormat::Bc4) {
                EXPECT_EQ(qGreen(shown), qRed(shown));
                EXPECT_EQ(qBlue(shown), qRed(shown));
            } else {
                EXPECT_NEAR(qGreen(shown), p[1], 6) << x << ", " << y;
                // Red and green are mapped from 0..255 to -1..1, z is taken so the vector has
                // length 1 (clamped at 0), and z is mapped back. With red 160 and green 120 this
                // gives blue of about 250.6. At (1, 1), red 255 and green 6 give a negative
                // radicand, so z is 0 and blue is 127.5.
                const double vx = qRed(shown) / 127.5 - 1, vy = qGreen(shown) / 127.5 - 1;
                const double z = std::sqrt(std::max(0.0, 1 - vx * vx - vy * vy));
                EXPECT_NEAR(qBlue(shown), (z + 1) * 127.5, 1.0) << x << ", " << y;
            }
        }
    }
}

TEST_F(ViewerTest, ShrunkViewsAverageAndKeepTheAlphaMode) {
    // At 2048 x 1024 the picture is larger than the viewport, so the first view is Fit at a scale
    // below 1, drawn from an averaged, canvas-sized image.
    TextureViewer& viewer = open(writeTexture("big.dds", 2048, 1024, DdsFormat::Dxt1));
    ASSERT_EQ(viewer.zoom, Zoom::Fit);
    ASSERT_LT(viewScale(viewer), 1.0);
    EXPECT_EQ(viewer.shrunk.size(), viewer.canvas->size());
    press(viewer, Qt::Key_A);
    EXPECT_EQ(viewer.shrunk.size(), viewer.canvas->size());
    // Alpha display is off, and texel (0, 0) is in the transparent quarter, yet the shrunk pixel
    // is opaque. This matches shrinkPixels with its alpha flag false.
    EXPECT_EQ(qAlpha(viewer.shrunk.pixel(0, 0)), 255);
    press(viewer, Qt::Key_1);
    // At scale 1 nothing needs shrinking, so the shrunk image is released.
    EXPECT_TRUE(viewer.shrunk.isNull());
}

TEST_F(ViewerTest, AFitBelowActualSizeHoldsOnlyTheLevelItNeeds) {
    TextureViewer& viewer = open(writeTexture("fit.dds", 2048, 1024, DdsFormat::Dxt1));
    // Below half scale, the viewer decodes the smallest level that still covers the canvas. For
    // example, if the canvas were 600 wide, level 1 (1024) covers it but level 2 (512) does not,
    // so level 1 is decoded.
    ASSERT_LT(viewScale(viewer), 0.5);
    // The chosen level stays the top one; a smaller one, still at least
    // the view's size, is what the view is shrunk from.
    EXPECT_EQ(viewer.level, 0u);
    EXPECT_EQ(viewer.levelChoice->currentIndex(), 0);
    EXPECT_GT(viewer.decodedLevel, 0u);
    EXPECT_LT(viewer.decoded.width, 2048u);
    EXPECT_GE(static_cast<int>(viewer.decoded.width), viewer.canvas->width());
    EXPECT_GE(static_cast<int>(viewer.decoded.height), viewer.canvas->height());
    // Half the decoded width is below the canvas width, so the next level down would be too small.
    // This shows the chosen level is the smallest that fits.
    EXPECT_LT(viewer.decoded.width / 2, static_cast<std::uint32_t>(viewer.canvas->width()));
    press(viewer, Qt::Key_1);
    EXPECT_EQ(viewer.decodedLevel, 0u);
    EXPECT_EQ(viewer.canvas->size(), QSize(2048, 1024));
    // At 100 % the top level is decoded and shown without a copy, as in the first test.
    EXPECT_EQ(viewer.shown.constBits(), viewer.decoded.rgba.data());
    press(viewer, Qt::Key_0);
    EXPECT_GT(viewer.decodedLevel, 0u);
}

TEST_F(ViewerTest, TheSourcePngSwapsInPlaceAndGivesThePsnrOfEachLevel) {
    const std::string png = writePicture("swap.png", 64, 32);
    TextureViewer& viewer = open(writeTexture("swap.dds", 64, 32, DdsFormat::Bc7), png);
    ASSERT_TRUE(viewer.source);
    ASSERT_TRUE(viewer.psnr);
    // BC7 of this smooth gradient is expected to reach more than 35 dB against its own PNG.
    EXPECT_GT(*viewer.psnr, 35.0);
    const std::string text = viewer.statusText->text().toStdString();
    const std::string file = viewerStatusText(viewer.file.info);
    // rfind with position 0 checks a prefix: the status line must start with the file's own status
    // text followed by the PSNR.
    EXPECT_EQ(text.rfind(file + "   PSNR against the PNG: ", 0), 0u) << text;
    EXPECT_NE(text.find(" dB"), std::string::npos);
    EXPECT_TRUE(viewer.sourceSwitch->isVisible());
    EXPECT_TRUE(viewer.sourceSwitch->isEnabled());

    // Tab and S both toggle the swap. Each is pressed twice, so every pass ends with the texture
    // shown again.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_S}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(viewer, key);
        EXPECT_TRUE(viewer.showSource);
        EXPECT_TRUE(viewer.sourceSwitch->isChecked());
        // The PNG view is ARGB32 and the decoded view RGBA8888, so the format tells which one is
        // shown. The PNG is lossless, so its pixel matches the picture exactly.
        EXPECT_EQ(viewer.shown.format(), QImage::Format_ARGB32);
        EXPECT_EQ(viewer.shown.size(), QSize(64, 32));
        // The PNG's own pixel: exactly the test picture.
        EXPECT_EQ(viewer.shown.pixel(40, 10), qRgba(160, 60, 200, 255));
        press(viewer, key);
        EXPECT_FALSE(viewer.showSource);
        EXPECT_EQ(viewer.shown.format(), QImage::Format_RGBA8888);
    }

    // A smaller level compares with the PNG's box-filtered level of its size.
    press(viewer, Qt::Key_S);
    viewer.levelChoice->setCurrentIndex(1);
    postInstanceControl(kViewerWindow, viewer.instance, kViewerLevelChoice, ControlEvent::Change);
    dispatchPending();
    EXPECT_TRUE(viewer.showSource);
    EXPECT_EQ(viewer.shown.size(), QSize(32, 16));
    ASSERT_TRUE(viewer.psnr);
    EXPECT_GT(*viewer.psnr, 30.0);
}

TEST_F(ViewerTest, APngOfAnotherSizeOrGoneGivesNoSwapAndSaysWhy) {
    const std::string other = writePicture("other.png", 32, 32);
    // A 32 x 32 PNG for a 64 x 32 texture is not taken. The reason goes in the status line, and S
    // then does nothing.
    TextureViewer& resized = open(writeTexture("resized.dds", 64, 32, DdsFormat::Dxt1), other);
    EXPECT_EQ(resized.statusText->text().toStdString(),
              viewerStatusText(resized.file.info) + "   Not compared: the PNG other.png is 32 x 32, the texture 64 x 32");
    EXPECT_FALSE(resized.source);
    EXPECT_FALSE(resized.sourceSwitch->isVisible());
    press(resized, Qt::Key_S);
    EXPECT_FALSE(resized.showSource);

    // Not there any more: as if it were not known.
    TextureViewer& gone = open(writeTexture("gone.dds", 64, 32, DdsFormat::Dxt1), dir + "gone.png");
    // A PNG path that does not exist leaves the status line exactly as with no PNG at all.
    EXPECT_EQ(gone.statusText->text().toStdString(), viewerStatusText(gone.file.info));
    EXPECT_FALSE(gone.sourceSwitch->isVisible());

    // There, but no PNG.
    writeFileBytes(dir + "broken.png", "not a picture");
    TextureViewer& broken = open(writeTexture("broken.dds", 64, 32, DdsFormat::Dxt1), dir + "broken.png");
    EXPECT_EQ(broken.statusText->text().toStdString(),
              viewerStatusText(broken.file.info) + "   The PNG broken.png cannot be read");
    EXPECT_FALSE(broken.sourceSwitch->isVisible());
    // None of the three cases raises a message box; each says why only in the status line.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewerTest, EscapeAndTheCloseBoxCloseOnlyTheirViewer) {
    const std::string path = writeTexture("two.dds", 16, 16, DdsFormat::Dxt1);
    TextureViewer& first = open(path);
    // The first viewer's instance number is kept to identify the viewer that should remain after
    // the second one closes.
    const int firstInstance = first.instance;
    TextureViewer& second = open(path);
    ASSERT_EQ(state.viewers.size(), 2u);
    press(second, Qt::Key_Escape);
    ASSERT_EQ(state.viewers.size(), 1u);
    EXPECT_EQ(state.viewers.front()->instance, firstInstance);
    // close() returns false because the close request is handed to the program's loop. The viewer
    // goes away only when dispatchPending runs, and closing it leaves the main window up with no
    // quit asked.
    EXPECT_FALSE(state.viewers.front()->frame->close());  // the loop decides
    dispatchPending();
    EXPECT_TRUE(state.viewers.empty());
    EXPECT_TRUE(state.main.frame->isVisible());
    EXPECT_FALSE(state.quitRequested);
}

TEST_F(ViewerTest, AHostileOrUnreadableFileIsRefusedInOneLine) {
    const std::string good = writeTexture("good.dds", 16, 16, DdsFormat::Dxt1);
    const std::string bytes = readFileBytes(good);
    // Only bytes 12 to 15 change in this copy. The other bytes stay those of the valid 16 x 16
    // texture.
    std::string lying = bytes;
    lying[12] = '\xff', lying[13] = '\xff', lying[14] = '\xff', lying[15] = '\x7f';  // height 2^31 - 1
    struct Case {
        const char* name;
        std::string contents;  // "" with `folder`: a folder of that name
        bool folder = false;
    };
    // The cases are: words, an empty file, 60 bytes (less than the 128 that a DDS magic and header
    // take), the lying height, a folder, and a path never created.
    const std::vector<Case> cases{
        {"garbage.dds", "this is not a texture at all, only words"},
        {"empty.dds", ""},
        {"header-only.dds", bytes.substr(0, 60)},
        {"lying.dds", lying},
        {"folder.dds", "", true},
        {"missing.dds", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string path = dir + c.name;
        // A folder case creates a directory, the missing case creates nothing, and every other
        // case writes its contents.
        if (c.folder)
            std::filesystem::create_directory(path);
        else if (std::string(c.name) != "missing.dds")
            writeFileBytes(path, c.contents);
        // openViewerWindow is called directly, because the open() helper expects a viewer to
        // appear.
        openViewerWindow(state, path, {});
        EXPECT_TRUE(state.viewers.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
        EXPECT_EQ(boxes[0].title, "Texture Viewer");
        EXPECT_EQ(boxes[0].text.rfind("Cannot show " + path + ": ", 0), 0u) << boxes[0].text;
        // The text must begin with "Cannot show <path>: ", carry more than three characters of
        // reason after it, and contain no line break.
        EXPECT_GT(boxes[0].text.size(), ("Cannot show " + path + ": ").size() + 3) << boxes[0].text;
        EXPECT_EQ(boxes[0].text.find('\n'), std::string::npos) << boxes[0].text;
    }
}

TEST_F(ViewerTest, ViewTextureShowsTheLastConversionOrAsksForAFile) {
    // No conversion yet: the chooser, for DDS files; a cancel opens nothing.
    dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandViewTexture, {}});
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(chooserCalls[0].title, "View Texture");
    // The filter must list both spellings of the extension.
    EXPECT_NE(chooserCalls[0].filter.find("*.dds *.DDS"), std::string::npos);
    EXPECT_TRUE(state.viewers.empty());

    const std::string chosen = writeTexture("chosen.dds", 16, 8, DdsFormat::Dxt1);
    chooserAnswers = {chosen};
    dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandViewTexture, {}});
    ASSERT_EQ(state.viewers.size(), 1u);
    EXPECT_EQ(state.viewers.back()->path, chosen);
    // No chosen.png lies beside chosen.dds, so this viewer has no PNG to compare.
    EXPECT_TRUE(state.viewers.back()->pngPath.empty());

    // After a conversion: its file and its PNG, without asking.
    state.lastWrittenTexture = writeTexture("converted.dds", 64, 32, DdsFormat::Bc7);
    state.lastTextureSource = writePicture("converted.png", 64, 32);
    chooserCalls.clear();
    dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandViewTexture, {}});
    // The PSNR exists only after the viewer's posted PNG read has run.
    dispatchPending();
    EXPECT_TRUE(chooserCalls.empty());
    ASSERT_EQ(state.viewers.size(), 2u);
    EXPECT_EQ(state.viewers.back()->path, state.lastWrittenTexture);
    EXPECT_EQ(state.viewers.back()->pngPath, state.lastTextureSource);
    EXPECT_TRUE(state.viewers.back()->psnr);

    // The viewers are not modal: the main window keeps its commands.
    EXPECT_EQ(state.openDialog, kNoDialog);
    EXPECT_TRUE(state.main.frame->isEnabled());

    // The file has gone since: ask again.
    std::filesystem::remove(state.lastWrittenTexture);
    dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandViewTexture, {}});
    EXPECT_EQ(chooserCalls.size(), 1u);
}

TEST_F(ViewerTest, CtrlTInTheMainWindowOpensTheViewer) {
    state.lastWrittenTexture = writeTexture("shortcut.dds", 16, 16, DdsFormat::Dxt1);
    state.main.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(state.main.frame));
    // The key goes to the main window's handle. With a recorded texture, Ctrl+T opens it without a
    // chooser.
    QTest::keyClick(state.main.frame->windowHandle(), Qt::Key_T, Qt::ControlModifier);
    dispatchPending();
    ASSERT_EQ(state.viewers.size(), 1u);
    EXPECT_EQ(state.viewers.front()->path, state.lastWrittenTexture);
}

TEST_F(ViewerTest, ATextureNamedOnTheCommandLineOpensAViewerAndAPictureGoesToInputFile) {
    const std::string texture = writeTexture("named.DDS", 16, 16, DdsFormat::Dxt1);
    // The upper-case .DDS name counts as a texture. It opens a viewer and leaves the input field
    // empty.
    openFileAsked(state, texture);
    ASSERT_EQ(state.viewers.size(), 1u);
    EXPECT_TRUE(state.main.inputField->text().isEmpty());
    const std::string picture = writePicture("named.png", 16, 16);
    // A PNG goes into the input field and opens no further viewer.
    openFileAsked(state, picture);
    EXPECT_EQ(state.viewers.size(), 1u);
    EXPECT_EQ(state.main.inputField->text().toStdString(), picture);
}

TEST_F(ViewerTest, ASameNamedPngBesideTheTextureIsComparedWithoutAsking) {
    const std::string png = writePicture("pair.png", 64, 32);
    // No PNG is passed here. The viewer finds pair.png beside pair.dds by itself.
    TextureViewer& viewer = open(writeTexture("pair.dds", 64, 32, DdsFormat::Bc7));
    EXPECT_EQ(viewer.pngPath, png);
    ASSERT_TRUE(viewer.source);
    ASSERT_TRUE(viewer.psnr);
    EXPECT_TRUE(viewer.sourceSwitch->isVisible());
    EXPECT_NE(viewer.statusText->text().toStdString().find("   PSNR against the PNG: "), std::string::npos);
    press(viewer, Qt::Key_S);
    EXPECT_TRUE(viewer.showSource);
    EXPECT_EQ(viewer.shown.pixel(40, 10), qRgba(160, 60, 200, 255));
    // The upper-case spelling is found too; a texture without one has none.
    writePicture("upper.PNG", 16, 16);
    EXPECT_EQ(samePngBeside(dir + "upper.dds"), dir + "upper.PNG");
    EXPECT_EQ(samePngBeside(dir + "alone.dds"), "");
    EXPECT_EQ(samePngBeside(dir + "noextension"), "");
}

TEST_F(ViewerTest, CompareWithPngTakesAChosenPngOfTheTexturesSizeOnly) {
    TextureViewer& viewer = open(writeTexture("plain.dds", 64, 32, DdsFormat::Dxt1));
    EXPECT_FALSE(viewer.source);
    EXPECT_FALSE(viewer.sourceSwitch->isVisible());
    EXPECT_EQ(viewer.compareButton->text().toStdString(), "Compare with PNG...");
    EXPECT_TRUE(viewer.compareButton->isVisible());

    // Another size: refused in the status line, nothing taken.
    chooserAnswers = {writePicture("small.png", 32, 32)};
    viewer.compareButton->click();
    dispatchPending();
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(chooserCalls[0].title, "Compare with PNG");
    EXPECT_NE(chooserCalls[0].filter.find("*.png *.PNG"), std::string::npos);
    EXPECT_FALSE(viewer.source);
    EXPECT_EQ(viewer.statusText->text().toStdString(),
              viewerStatusText(viewer.file.info) + "   Not compared: the PNG small.png is 32 x 32, the texture 64 x 32");

    // The texture's size: taken, with the PSNR; a cancel changes nothing.
    const std::string right = writePicture("right.png", 64, 32);
    chooserAnswers = {right};
    viewer.compareButton->click();
    dispatchPending();
    ASSERT_TRUE(viewer.source);
    EXPECT_EQ(viewer.pngPath, right);
    ASSERT_TRUE(viewer.psnr);
    EXPECT_TRUE(viewer.sourceSwitch->isVisible());
    EXPECT_NE(viewer.statusText->text().toStdString().find("PSNR against the PNG: "), std::string::npos);
    // An empty optional is a cancel. The taken PNG stays, and no step of the test raised a box.
    chooserAnswers = {std::nullopt};
    viewer.compareButton->click();
    dispatchPending();
    EXPECT_EQ(viewer.pngPath, right);
    EXPECT_TRUE(boxes.empty());
}

// A file cut short (or removed) by another program while its viewer is
// open: nothing more is read from it, the view keeps its picture, and the
// status line says so.
TEST_F(ViewerTest, AFileThatChangesUnderTheViewerKeepsItsPictureAndSaysSo) {
    // The test runs twice, first cutting the file short, then removing it. Each pass opens its own
    // texture and closes it with Escape.
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "cut short");
        const std::string path = writeTexture(removed ? "removed.dds" : "cut.dds", 2048, 1024, DdsFormat::Dxt1);
        TextureViewer& viewer = open(path);
        // A lower level is held at Fit, so going to 100 % must read the top level from disk again.
        ASSERT_GT(viewer.decodedLevel, 0u);
        const std::uint32_t heldWidth = viewer.decoded.width;
        if (removed)
            std::filesystem::remove(path);
        else
            std::filesystem::resize_file(path, 200);
        press(viewer, Qt::Key_1);  // 100 % wants the top level, no longer there
        EXPECT_TRUE(viewer.fileChanged);
        EXPECT_EQ(viewer.decoded.width, heldWidth);
        EXPECT_FALSE(viewer.shown.isNull());
        // The canvas takes the 100 % size even though the held picture is the smaller level.
        EXPECT_EQ(viewer.canvas->size(), QSize(2048, 1024));
        EXPECT_EQ(viewer.statusText->text().toStdString(),
                  viewerStatusText(viewer.file.info) +
                      "   The file has changed on disk; the view shows what was read before");
        // The window keeps answering.
        press(viewer, Qt::Key_0);
        EXPECT_EQ(viewer.zoom, Zoom::Fit);
        EXPECT_EQ(viewer.decoded.width, heldWidth);
        // Escape empties state.viewers, so the next pass starts with no viewer.
        press(viewer, Qt::Key_Escape);
        EXPECT_TRUE(state.viewers.empty());
    }
    EXPECT_TRUE(boxes.empty());
}

// A level without mips below it is read shrunk to the view (never whole)
// at Fit, whole at 100 %, and let go again when the view leaves 100 %.
TEST_F(ViewerTest, ALargeLevelWithoutMipsIsHeldWholeOnlyAt100Percent) {
    const std::string path = writeTexture("single.dds", 4096, 2048, DdsFormat::Dxt1);
    std::string bytes = readFileBytes(path);
    bytes[28] = 1, bytes[29] = bytes[30] = bytes[31] = 0;  // one level
    writeFileBytes(path, bytes);
    // The header now lists a single level, so there is no smaller mip to fall back on at Fit.
    TextureViewer& viewer = open(path);
    ASSERT_EQ(viewer.file.info.levels.size(), 1u);
    ASSERT_LT(viewScale(viewer), 1.0);
    // At Fit the one level is read already shrunk to the canvas, so the decoded size equals the
    // canvas size and no separate shrunk image is kept.
    EXPECT_FALSE(viewer.decodedWhole);
    EXPECT_EQ(QSize(static_cast<int>(viewer.decoded.width), static_cast<int>(viewer.decoded.height)),
              viewer.canvas->size());
    EXPECT_TRUE(viewer.shrunk.isNull());  // the read is the view already
    // The sample at three quarters of the width, on row 10, lies in the opaque part, where blue is
    // always 200.
    const QRgb opaque = viewer.canvas->grab().toImage().pixel(viewer.canvas->width() * 3 / 4, 10);
    EXPECT_EQ(qAlpha(opaque), 255);
    EXPECT_GT(qBlue(opaque), 150);
    press(viewer, Qt::Key_1);
    EXPECT_TRUE(viewer.decodedWhole);
    EXPECT_EQ(viewer.decoded.width, 4096u);
    EXPECT_EQ(viewer.canvas->size(), QSize(4096, 2048));
    press(viewer, Qt::Key_0);
    EXPECT_FALSE(viewer.decodedWhole);
    // The byte count stays below 4096 * 2048. A whole level in RGBA would take four times that, so
    // the held image is no longer whole. The viewer is also not busy with any read.
    EXPECT_LT(viewer.decoded.rgba.size(), std::size_t{4096} * 2048);
    EXPECT_FALSE(viewer.busy);
}

TEST_F(ViewerTest, KeysInAViewerActWhileAConversionsProgressDialogIsOpen) {
    // With this hook set, the program's events are served while the progress dialog runs, which is
    // what lets the viewer act.
    state.serveBesideProgress = serveBesideProgress;
    TextureViewer& viewer = open(writeTexture("during.dds", 64, 32, DdsFormat::Dxt1));
    const int instance = viewer.instance;
    std::atomic<bool> release{false};
    bool zoomPosted = false, escapePosted = false;
    QTimer driver;
    // The timer ticks every 5 ms during the dialog. It posts 200 %, posts Escape only once that
    // zoom has been applied, and sets release once the viewer is gone.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // As the viewer's shortcuts post them: 200 %, then Escape.
        if (!zoomPosted) {
            postInstanceControl(kViewerWindow, instance, kViewerZoom200, ControlEvent::Click);
            zoomPosted = true;
        } else if (!escapePosted && !state.viewers.empty() && state.viewers.front()->zoom == Zoom::Double) {
            postInstanceControl(kViewerWindow, instance, kViewerEscape, ControlEvent::Click);
            escapePosted = true;
        } else if (escapePosted && state.viewers.empty()) {
            release = true;
        }
        // Once the work has ended and progressOk is enabled, clicking it closes the dialog so
        // runProgressDialog returns.
        if (auto* dialog = state.main.frame->findChild<QWidget*>("progressDialog"))
            if (auto* ok = dialog->findChild<QPushButton*>("progressOk"); ok && ok->isEnabled()) ok->click();
    });
    driver.start(5);
    const auto start = std::chrono::steady_clock::now();
    runProgressDialog(state, 1, [&](BatchProgress&) {
        // The work spins until release, bounded at 20 s so a stalled viewer fails the final check
        // rather than hanging the test.
        while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    driver.stop();
    EXPECT_TRUE(release);
    EXPECT_TRUE(state.viewers.empty());
}

// A session started with a texture alone: no main window until a picture
// (or a plain start) asks for it, and no configuration written before.
TEST(ViewerAlone, ShowsNoMainWindowUntilAskedAndWritesNoConfiguration) {
    // This test has no fixture: it builds its own records and starts with no main window.
    WindowRecords records;
    records.prepareRecords();
    AppState& state = records.state;
    state.scheduledUpdateCheck = nullptr;
    // The main window is built only when first asked for, and never twice.
    state.showConverterWindow = [](AppState& s) {
        if (!s.main.frame && buildMainWindow(s)) finishMainWindow(s);
    };
    char name[] = "/tmp/tovrel-alone-XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    const std::string dir = std::string(name) + "/";
    // The configuration path points into the temporary folder, so its existence shows whether
    // shutdown wrote it.
    state.configPath = dir + "config.ini";
    // A flat 16 x 16 picture with every byte 200, and a row pitch of 16 * 4 = 64.
    std::vector<std::uint8_t> bgra(16 * 16 * 4, 200);
    const DdsFileBytes file = encodeDdsFile({bgra.data(), 64, 16, 16}, DdsFormat::Dxt1);
    writeFileBytes(dir + "alone.dds", std::string(reinterpret_cast<const char*>(file.bytes.get()), file.size));
    writeFileBytes(dir + "picture.png", readFileBytes(pngSuitePath("basn2c08.png")));

    // A texture alone opens a viewer and no main window, and shutdown then writes no
    // configuration.
    openFileAsked(state, dir + "alone.dds");
    ASSERT_EQ(state.viewers.size(), 1u);
    EXPECT_EQ(state.main.frame, nullptr);
    runShutdownSteps(state);
    EXPECT_FALSE(std::filesystem::exists(state.configPath));

    // A picture asks for the main window and fills its input field, after which shutdown writes
    // the configuration.
    openFileAsked(state, dir + "picture.png");
    ASSERT_NE(state.main.frame, nullptr);
    EXPECT_EQ(state.main.inputField->text().toStdString(), dir + "picture.png");
    runShutdownSteps(state);
    EXPECT_TRUE(std::filesystem::exists(state.configPath));

    // Without a fixture the cleanup is done by hand, viewers before the main window.
    closeViewers(state);
    destroyMainWindow(state.main);
    clearEvents();
    std::filesystem::remove_all(dir);
}

// Only a last component ending in ".dds", in any letter case, counts. A folder named .dds, a
// double extension, a longer extension and an empty path do not.
TEST(TexturePaths, OnlyTheDdsExtensionInAnyCaseCounts) {
    for (auto [path, texture] : std::vector<std::pair<std::string, bool>>{
             {"/a/b.dds", true}, {"/a/b.DDS", true}, {"b.Dds", true}, {"/a/b.png", false}, {"/a/dds", false},
             {"/a.dds/b", false}, {"/a/b.dds.png", false}, {"/a/b.ddsx", false}, {"", false}})
        EXPECT_EQ(isTexturePath(path), texture) << path;
}

}  // namespace

namespace {

TEST(ViewPixels, ShrinkingAveragesBoxesWithColourWeightedByAlpha) {
    // 2 x 1 -> 1 x 1: an opaque blue pixel beside a transparent red one.
    const std::vector<std::uint8_t> rgba{0, 0, 255, 255, 255, 0, 0, 0};
    const PixelLevel rows{rgba.data(), 8, 2, 1};
    // With alpha weighting, the transparent red adds nothing to the colour, so the result is the
    // blue (0, 0, 255) with alpha (255 + 0) / 2, rounded to 128. Without weighting, the colours
    // average plainly to (128, 0, 128) and alpha is forced to 255.
    EXPECT_EQ(shrinkPixels(rows, 1, 1, true), (std::vector<std::uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(shrinkPixels(rows, 1, 1, false), (std::vector<std::uint8_t>{128, 0, 128, 255}));
    // Sizes are held to the source's and at least 1.
    EXPECT_EQ(shrinkPixels(rows, 5, 0, true).size(), 8u);
}

TEST(ViewPixels, PsnrCountsColourOfPixelsOpaqueInBoth) {
    // shown RGBA, source BGRA: the same colours in the other order.
    const std::vector<std::uint8_t> shown{10, 20, 30, 255, 0, 0, 0, 0};
    std::vector<std::uint8_t> source{30, 20, 10, 255, 99, 99, 99, 255};
    // The second shown pixel is transparent, so only the first counts. Identical colours give
    // 99.99 rather than infinity.
    EXPECT_DOUBLE_EQ(*psnrOverOpaque({shown.data(), 8, 2, 1}, {source.data(), 8, 2, 1}), 99.99);
    source[0] = 40;  // blue off by 10 in one of three samples
    // Source byte 0 is the first pixel's blue in BGRA, now 40 against 30. The three samples have
    // squared errors 100, 0 and 0, so the MSE is 100/3, giving about 32.9 dB.
    EXPECT_NEAR(*psnrOverOpaque({shown.data(), 8, 2, 1}, {source.data(), 8, 2, 1}),
                10 * std::log10(255.0 * 255.0 / (100.0 / 3)), 1e-9);
    // A size mismatch yields no value, and so does a pair with no pixel opaque in both: here the
    // shown pixel is transparent.
    EXPECT_FALSE(psnrOverOpaque({shown.data(), 8, 2, 1}, {source.data(), 4, 1, 1}));
    EXPECT_FALSE(psnrOverOpaque({shown.data() + 4, 4, 1, 1}, {source.data(), 4, 1, 1}));
}

TEST(ViewPixels, ZoomStepsHoldAtTheEndsAndFitScales) {
    EXPECT_EQ(zoomStep(Zoom::Fit, -1), Zoom::Fit);
    EXPECT_EQ(zoomStep(Zoom::Quadruple, 1), Zoom::Quadruple);
    EXPECT_EQ(zoomStep(Zoom::Actual, 1), Zoom::Double);
    // 4096 x 2048 fitted into 512 x 512 takes the smaller of 512/4096 and 512/2048, which is
    // 0.125. A zero width gives 0.
    EXPECT_DOUBLE_EQ(fitScale(4096, 2048, 512, 512), 0.125);
    EXPECT_DOUBLE_EQ(fitScale(0, 5, 10, 10), 0);
}

}  // namespace
