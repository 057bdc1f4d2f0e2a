// The texture viewer: one window per DDS file, decoded through the engine's
// reader one level at a time. It is not modal; several may be open, each
// told apart by its instance number in the queue's events. The level
// chooser, the zoom steps, the alpha switch and, when a PNG of the
// texture's size is known (the one a conversion read, one of the same name
// beside the file, or one chosen with "Compare with PNG..."), the swap to
// that PNG with the PSNR of the shown level against its box-filtered chain.
// A large level is read on a helper thread while the window keeps
// answering; a file that changes under the viewer leaves what it showed in
// place and is named in the status line.
#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dds/dds_read.h"
#include "ui/events.h"
#include "viewer/source_png.h"
#include "viewer/view_pixels.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QWidget;

struct TextureViewer {
    int instance = 0;
    std::string path;
    std::string pngPath;    // the PNG compared with; "" when none
    std::string pngToLoad;  // a PNG to compare with once the window shows
    DdsFile file;
    std::size_t level = 0;  // the level chosen: the chooser, the canvas size and the PSNR are of it
    // The only level held, `decodedLevel`: the chosen one, or below 100 %
    // the smallest level of the chain still at least the view's size, which
    // stands in for it (a fit of a 4096 texture never decodes 4096). A
    // stand-in far larger than the view (a level without mips) is read
    // shrunk to the view's size instead of whole.
    RgbaPicture decoded;
    std::size_t decodedLevel = 0;
    bool decodedWhole = true;
    bool decodedAlpha = true;  // a shrunk read: made with the alpha view's weighting
    std::unique_ptr<SourcePicture> source;  // the PNG and its chain, when taken
    Zoom zoom = Zoom::Fit;
    bool showAlpha = true;    // over a checkerboard; otherwise alpha is ignored
    bool showSource = false;  // the PNG's level in place of the texture's
    std::optional<double> psnr;
    std::string pngNotice;     // why a PNG was not taken
    std::string memoryNotice;  // which level the memory was not there for
    bool fileChanged = false;  // the file is no longer as opened: nothing more is read from it
    bool busy = false;         // a read runs on the helper thread

    // What is painted: the texture's decoded level or the PNG's level of
    // that size, over their own pixel buffers (no copy); for a view below
    // 100 % a shrunk copy of the view's size, made once per size.
    QImage shown;
    QImage shrunk;
    bool shownHasAlphaOff = false;

    std::unique_ptr<QWidget> frame;
    QComboBox* levelChoice = nullptr;
    QComboBox* zoomChoice = nullptr;
    QCheckBox* alphaSwitch = nullptr;
    QCheckBox* sourceSwitch = nullptr;
    QPushButton* compareButton = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* canvas = nullptr;  // paints `shown` at the view's scale
    QStatusBar* statusBar = nullptr;
    QLabel* statusText = nullptr;
};

// Opens a viewer on the file and shows it. A file the reader refuses, or
// whose top level does not decode, gives the error box (parented to
// `boxParent`) with the reader's reason, and null.
std::shared_ptr<TextureViewer> openTextureViewer(const std::string& path, const std::string& pngPath, int instance,
                                                 QWidget* boxParent);
// Acts on an event of this viewer; true when it asks to close (Escape, the
// close box).
bool handleViewerEvent(TextureViewer& viewer, const UiEvent& event);

// With TOVREL_VIEWER_TIMING set, prints on stderr when a moment of opening
// a viewer is reached (bench/viewer_open.sh reads these).
void markViewerTiming(const char* moment);

// Texts the window shows, for the window and its tests.
std::string levelText(std::size_t level, const DdsLevelPlace& place);
std::string viewerStatusText(const DdsFileInfo& info);
// The status line: the file, then the PSNR or why there is none (or why a
// PNG was not taken), then whether the file changed.
std::string viewerStatusLine(const TextureViewer& viewer);
// The PNG of the same name beside a texture ("a.dds": "a.png" or "a.PNG"),
// "" when there is none.
std::string samePngBeside(const std::string& texturePath);
// Sizes the canvas for the shown picture and the zoom (and the window's
// size, at Fit), making the shrunk copy a view below 100 % paints.
void placeCanvas(TextureViewer& viewer);
// The scale the canvas is drawn at now.
double viewScale(const TextureViewer& viewer);
