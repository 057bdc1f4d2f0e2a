#include "viewer/texture_viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#include "settings/paths.h"
#include "settings/string_table.h"
#include "ui/choosers.h"
#include "ui/qt_text.h"
#include "ui/session_end.h"
#include "ui/window_events.h"

namespace {

std::string viewerText(const char* key) { return lookupString(stringTable(), "Viewer", key); }

std::string sizeText(std::uint32_t width, std::uint32_t height) {
    return FillPlaceholders(viewerText("Size"), std::to_string(width), std::to_string(height));
}

constexpr int kCheckerSquare = 8;

// Keys of the view, each posting one control; several keys may share one.
struct KeyRow {
    QKeyCombination keys;
    ViewerControl control;
};

const std::array<KeyRow, 15> kKeyRows{{
    {QKeyCombination(Qt::Key_0), kViewerZoomFit},
    {QKeyCombination(Qt::Key_F), kViewerZoomFit},
    {QKeyCombination(Qt::Key_1), kViewerZoom100},
    {QKeyCombination(Qt::Key_2), kViewerZoom200},
    {QKeyCombination(Qt::Key_4), kViewerZoom400},
    {QKeyCombination(Qt::Key_Plus), kViewerZoomIn},
    {QKeyCombination(Qt::Key_Equal), kViewerZoomIn},
    {QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), kViewerZoomIn},
    {QKeyCombination(Qt::Key_Minus), kViewerZoomOut},
    {QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus), kViewerZoomOut},
    {QKeyCombination(Qt::Key_A), kViewerAlphaKey},
    {QKeyCombination(Qt::Key_S), kViewerSourceKey},
    {QKeyCombination(Qt::Key_Tab), kViewerSourceKey},
    {QKeyCombination(Qt::Key_Escape), kViewerEscape},
    {QKeyCombination(Qt::Key_Backtab), kViewerSourceKey},
}};

// The zoom chooser's entries, in the order of Zoom.
constexpr std::array<const char*, kZoomStepCount> kZoomTextKeys{"Fit", "Actual", "Double", "Quadruple"};

// The PNG's level `index`, when it has the size of the texture's: only
// then can the two be swapped in place and compared.
const PixelLevel* sourceLevelOf(const TextureViewer& viewer, std::size_t index) {
    const std::vector<DdsLevelPlace>& places = viewer.file.info.levels;
    if (!viewer.source || index >= viewer.source->chain.levels.size() || index >= places.size()) return nullptr;
    const PixelLevel& level = viewer.source->chain.levels[index];
    if (level.width != places[index].width || level.height != places[index].height) return nullptr;
    return &level;
}

const PixelLevel* matchingSourceLevel(const TextureViewer& viewer) { return sourceLevelOf(viewer, viewer.level); }

PixelLevel rowsOf(const RgbaPicture& picture) {
    return {picture.rgba.data(), static_cast<std::ptrdiff_t>(picture.width) * 4, picture.width, picture.height};
}

PixelLevel rowsOf(const QImage& image) {
    return {image.constBits(), static_cast<std::ptrdiff_t>(image.bytesPerLine()), static_cast<std::uint32_t>(image.width()),
            static_cast<std::uint32_t>(image.height())};
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t pixelsOf(const DdsLevelPlace& place) { return std::uint64_t{place.width} * place.height; }

// A read of more pixels than this runs on the helper thread while the
// window keeps answering (a 2048 x 2048 level decodes in a few
// milliseconds; 16384 x 16384 takes seconds).
constexpr std::uint64_t kAnsweringPixels = std::uint64_t{1} << 22;

// Viewers whose read runs now: a layout asked for meanwhile waits for it.
int busyViewers = 0;

// Escape or the close box of this viewer, or the end of the session: a
// read that runs for it is no longer wanted.
bool readUnwanted(const TextureViewer& viewer) {
    return sessionEndRequested() || hasPendingEventWhere([&viewer](const UiEvent& event) {
               if (event.window != kViewerWindow || event.instance != viewer.instance) return false;
               const auto* control = std::get_if<ViewerControl>(&event.control);
               return event.kind == EventKind::Close || (control && *control == kViewerEscape);
           });
}

// Runs `work` on a helper thread while this one keeps the windows
// answering (repaints, moves, keys; the keys' events wait in the queue).
// Escape or the close box of this viewer, or the end of the session, set
// the stop flag the work looks at. Small work runs here at once.
void runAnswering(TextureViewer& viewer, bool large, const std::function<void(const std::atomic<bool>&)>& work) {
    std::atomic<bool> stop{false};
    if (!large) {
        work(stop);
        return;
    }
    std::atomic<bool> done{false};
    std::thread helper;
    try {
        helper = std::thread([&] {
            work(stop);
            done = true;
        });
    } catch (const std::system_error&) {
        work(stop);
        return;
    }
    viewer.busy = true;
    ++busyViewers;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (readUnwanted(viewer)) stop = true;
        if (done) loop.quit();
    });
    check.start(10);
    // The application's quit ends every running loop, this one too.
    while (!done) loop.exec();
    helper.join();
    --busyViewers;
    viewer.busy = false;
}

}  // namespace

// Paints the shown picture over the whole canvas: the part that is exposed
// only, nearest neighbour when enlarged, the shrunk copy below 100 %. The
// scale is the canvas's over the picture's, so a picture kept from before
// the file changed still fills the view it is shown in.
class ViewerCanvas : public QWidget {
public:
    ViewerCanvas(QWidget* parent, const TextureViewer& viewer) : QWidget(parent), viewer_(viewer) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect exposed = event->rect();
        if (viewer_.showAlpha)
            painter.fillRect(exposed, QBrush(checkerTile()));
        else
            painter.fillRect(exposed, palette().dark());
        const QImage& image = viewer_.shrunk.isNull() ? viewer_.shown : viewer_.shrunk;
        if (!image.isNull())
            drawPart(painter, image, exposed, static_cast<double>(width()) / image.width(),
                     static_cast<double>(height()) / image.height());
        painter.end();
        static bool painted = false;
        if (!painted && !image.isNull()) markViewerTiming("painted");
        painted = painted || !image.isNull();
    }

private:
    // Only the source pixels under the exposed area are drawn (a 400 % view
    // of a 4096 texture is 16384 pixels wide); with alpha ignored only they
    // are copied to be made opaque.
    void drawPart(QPainter& painter, const QImage& image, const QRect& exposed, double sx, double sy) {
        const int left = std::max(0, static_cast<int>(std::floor(exposed.left() / sx)));
        const int top = std::max(0, static_cast<int>(std::floor(exposed.top() / sy)));
        const int right = std::min(image.width(), static_cast<int>(std::ceil((exposed.right() + 1) / sx)));
        const int bottom = std::min(image.height(), static_cast<int>(std::ceil((exposed.bottom() + 1) / sy)));
        if (right <= left || bottom <= top) return;
        const QRect part(left, top, right - left, bottom - top);
        const QRectF target(left * sx, top * sy, part.width() * sx, part.height() * sy);
        if (viewer_.showAlpha) {
            painter.drawImage(target, image, part);
            return;
        }
        QImage opaque = image.copy(part);
        for (int y = 0; y < opaque.height(); ++y)
            makeOpaque(opaque.scanLine(y), static_cast<std::size_t>(opaque.width()));
        painter.drawImage(target, opaque);
    }

    static const QImage& checkerTile() {
        static const QImage tile = [] {
            QImage image(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_RGB32);
            image.fill(QColor(204, 204, 204));
            QPainter painter(&image);
            painter.fillRect(0, 0, kCheckerSquare, kCheckerSquare, QColor(153, 153, 153));
            painter.fillRect(kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerSquare, QColor(153, 153, 153));
            return image;
        }();
        return tile;
    }

    const TextureViewer& viewer_;
};

namespace {

// The wheel zooms instead of scrolling; it only posts the step.
class WheelZoom : public QObject {
public:
    WheelZoom(QObject* parent, int instance) : QObject(parent), instance_(instance) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            postInstanceControl(kViewerWindow, instance_, delta > 0 ? kViewerZoomIn : kViewerZoomOut,
                                ControlEvent::Change);
        return true;
    }

private:
    int instance_;
};

QLabel* addCaption(QHBoxLayout* row, const char* key) {
    auto* label = new QLabel(qt(viewerText(key)));
    row->addWidget(label);
    return label;
}

QComboBox* addChoice(QHBoxLayout* row, int instance, ViewerControl control) {
    auto* choice = new QComboBox;
    choice->setFocusPolicy(Qt::NoFocus);
    QObject::connect(choice, &QComboBox::activated, [instance, control](int) {
        postInstanceControl(kViewerWindow, instance, control, ControlEvent::Change);
    });
    row->addWidget(choice);
    return choice;
}

QCheckBox* addSwitch(QHBoxLayout* row, int instance, const char* key, ViewerControl control) {
    auto* box = new QCheckBox(qt(viewerText(key)));
    box->setFocusPolicy(Qt::NoFocus);
    QObject::connect(box, &QCheckBox::clicked, [instance, control](bool) {
        postInstanceControl(kViewerWindow, instance, control, ControlEvent::Click);
    });
    row->addWidget(box);
    return box;
}

void addKeys(TextureViewer& viewer) {
    const int instance = viewer.instance;
    for (const KeyRow& row : kKeyRows) {
        auto* shortcut = new QShortcut(QKeySequence(row.keys), viewer.frame.get());
        shortcut->setContext(Qt::WindowShortcut);
        const ViewerControl control = row.control;
        QObject::connect(shortcut, &QShortcut::activated, [instance, control] {
            postInstanceControl(kViewerWindow, instance, control, ControlEvent::Click);
        });
    }
}

void buildControls(TextureViewer& viewer, QVBoxLayout* layout) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    addCaption(row, "Level");
    viewer.levelChoice = addChoice(row, viewer.instance, kViewerLevelChoice);
    for (std::size_t i = 0; i < viewer.file.info.levels.size(); ++i)
        viewer.levelChoice->addItem(qt(levelText(i, viewer.file.info.levels[i])));
    row->addSpacing(8);
    addCaption(row, "Zoom");
    viewer.zoomChoice = addChoice(row, viewer.instance, kViewerZoomChoice);
    for (const char* key : kZoomTextKeys) viewer.zoomChoice->addItem(qt(viewerText(key)));
    row->addSpacing(8);
    viewer.alphaSwitch = addSwitch(row, viewer.instance, "Alpha", kViewerAlphaSwitch);
    viewer.sourceSwitch = addSwitch(row, viewer.instance, "Source", kViewerSourceSwitch);
    row->addStretch(1);
    viewer.compareButton = new QPushButton(qt(viewerText("Compare")));
    viewer.compareButton->setFocusPolicy(Qt::NoFocus);
    const int instance = viewer.instance;
    QObject::connect(viewer.compareButton, &QPushButton::clicked, [instance] {
        postInstanceControl(kViewerWindow, instance, kViewerCompareButton, ControlEvent::Click);
    });
    row->addWidget(viewer.compareButton);
    layout->addWidget(bar);
}

void buildWindow(TextureViewer& viewer) {
    viewer.frame = std::make_unique<QWidget>(nullptr, Qt::Window);
    QWidget* frame = viewer.frame.get();
    frame->setObjectName("textureViewer");
    frame->setWindowTitle(qt(FillPlaceholders(viewerText("Title"), fileNamePart(viewer.path))));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildControls(viewer, layout);
    viewer.scroll = new QScrollArea;
    viewer.scroll->setAlignment(Qt::AlignCenter);
    viewer.scroll->setBackgroundRole(QPalette::Dark);
    viewer.scroll->setFocusPolicy(Qt::StrongFocus);
    viewer.scroll->verticalScrollBar()->setSingleStep(10);
    viewer.scroll->horizontalScrollBar()->setSingleStep(10);
    viewer.canvas = new ViewerCanvas(nullptr, viewer);
    viewer.scroll->setWidget(viewer.canvas);
    layout->addWidget(viewer.scroll, 1);
    viewer.statusBar = new QStatusBar;
    viewer.statusBar->setSizeGripEnabled(false);
    viewer.statusText = new QLabel;
    viewer.statusText->setTextFormat(Qt::PlainText);
    viewer.statusBar->addWidget(viewer.statusText, 1);
    layout->addWidget(viewer.statusBar);
    viewer.statusText->setText(qt(viewerStatusText(viewer.file.info)));
    addKeys(viewer);
    // Another program writing, cutting or removing the file: said at once.
    auto* watcher = new QFileSystemWatcher(frame);
    watcher->addPath(qt(viewer.path));
    const int instance = viewer.instance;
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, [instance](const QString&) {
        postInstanceControl(kViewerWindow, instance, kViewerFileEvent, ControlEvent::Change);
    });
    viewer.scroll->viewport()->installEventFilter(new WheelZoom(viewer.scroll, viewer.instance));
    TextureViewer* bound = &viewer;
    watchWindowEvents(frame, {kViewerWindow, false, {}, viewer.instance});
    watchWindowEvents(viewer.scroll->viewport(), {kViewerWindow, false, [bound] { placeCanvas(*bound); }, viewer.instance});
}

std::string comparisonText(const TextureViewer& viewer) {
    if (!viewer.pngNotice.empty()) return viewer.pngNotice;
    if (!viewer.source) return {};
    if (!matchingSourceLevel(viewer)) return viewerText("Source Size Differs");
    if (!viewer.psnr) return viewerText("No Opaque Pixels");
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", *viewer.psnr);
    return FillPlaceholders(viewerText("Psnr"), value);
}

// What is painted: the PNG's level of the decoded level's size when it is
// asked for and matches, the texture's otherwise; both over their own
// buffers.
void chooseShownPicture(TextureViewer& viewer) {
    const PixelLevel* source = sourceLevelOf(viewer, viewer.decodedLevel);
    if (!matchingSourceLevel(viewer)) viewer.showSource = false;
    if (viewer.showSource && source)
        viewer.shown = QImage(source->top, static_cast<int>(source->width), static_cast<int>(source->height),
                              static_cast<qsizetype>(source->rowStride), QImage::Format_ARGB32);
    else if (viewer.decoded.width > 0)
        viewer.shown = QImage(viewer.decoded.rgba.data(), static_cast<int>(viewer.decoded.width),
                              static_cast<int>(viewer.decoded.height), static_cast<qsizetype>(viewer.decoded.width) * 4,
                              QImage::Format_RGBA8888);
    else
        viewer.shown = QImage();
    viewer.shrunk = QImage();
}

// A read that did not give its picture: the file changed (nothing more is
// read from it), or the memory was not there.
void noteFailedRead(TextureViewer& viewer, DdsRead result, std::size_t index) {
    if (result == DdsRead::FileChanged) viewer.fileChanged = true;
    if (result == DdsRead::NoMemory)
        viewer.memoryNotice = FillPlaceholders(viewerText("No Memory"), levelText(index, viewer.file.info.levels[index]));
}

// Whether the file may still be read: once it has changed, the viewer keeps
// what it holds.
bool fileUnchanged(TextureViewer& viewer) {
    if (!viewer.fileChanged && ddsFileChanged(viewer.file)) viewer.fileChanged = true;
    return !viewer.fileChanged;
}

// Makes level `index` the one held: whole, or shrunk to width x height.
// The new picture is read before the old one goes, so a read that fails
// (the file changed under the viewer, no memory) leaves the view as it was.
bool holdLevel(TextureViewer& viewer, std::size_t index, bool whole, std::uint32_t width, std::uint32_t height) {
    if (!fileUnchanged(viewer)) return false;
    const DdsLevelPlace& place = viewer.file.info.levels[index];
    RgbaPicture picture;
    DdsRead result = DdsRead::Done;
    const bool keepAlpha = viewer.showAlpha;
    runAnswering(viewer, pixelsOf(place) > kAnsweringPixels, [&](const std::atomic<bool>& stop) {
        result = whole ? readDdsLevel(viewer.file, index, picture, &stop)
                       : readDdsLevelShrunk(viewer.file, index, width, height, keepAlpha, picture, &stop);
    });
    if (result != DdsRead::Done) {
        noteFailedRead(viewer, result, index);
        return false;
    }
    viewer.shown = QImage();
    viewer.shrunk = QImage();
    viewer.decoded = std::move(picture);
    viewer.decodedLevel = index;
    viewer.decodedWhole = whole;
    viewer.decodedAlpha = keepAlpha;
    viewer.memoryNotice.clear();
    markViewerTiming("level decoded");
    return true;
}

// The level painted for the chosen one in a view of width x height: the
// chosen level itself at 100 % and above, below it the smallest level of
// the chain still at least that size.
std::size_t paintedLevel(const TextureViewer& viewer, double scale, int width, int height) {
    const std::vector<DdsLevelPlace>& places = viewer.file.info.levels;
    std::size_t painted = viewer.level;
    if (scale >= 1) return painted;
    while (painted + 1 < places.size() && places[painted + 1].width >= static_cast<std::uint32_t>(width) &&
           places[painted + 1].height >= static_cast<std::uint32_t>(height))
        ++painted;
    return painted;
}

// One place derives the look of the window from the record.
void showState(TextureViewer& viewer) {
    {
        const QSignalBlocker blockLevel(viewer.levelChoice), blockZoom(viewer.zoomChoice);
        const QSignalBlocker blockAlpha(viewer.alphaSwitch), blockSource(viewer.sourceSwitch);
        viewer.levelChoice->setCurrentIndex(static_cast<int>(viewer.level));
        viewer.zoomChoice->setCurrentIndex(static_cast<int>(viewer.zoom));
        viewer.alphaSwitch->setChecked(viewer.showAlpha);
        viewer.sourceSwitch->setEnabled(matchingSourceLevel(viewer) != nullptr);
        viewer.sourceSwitch->setChecked(viewer.showSource);
        viewer.sourceSwitch->setVisible(viewer.source != nullptr);
    }
    viewer.statusText->setText(qt(viewerStatusLine(viewer)));
    chooseShownPicture(viewer);
    placeCanvas(viewer);
}

// The PSNR of the chosen level against the PNG's level of its size: the
// level held when it is that one whole, otherwise read for the measure
// alone and let go after it.
void measurePsnr(TextureViewer& viewer) {
    viewer.psnr = std::nullopt;
    const PixelLevel* source = matchingSourceLevel(viewer);
    if (!source) return;
    const std::size_t index = viewer.level;
    const bool held = viewer.decodedWhole && viewer.decodedLevel == index && viewer.decoded.width > 0;
    if (!held && !fileUnchanged(viewer)) return;
    DdsRead result = DdsRead::Done;
    std::optional<double> psnr;
    runAnswering(viewer, pixelsOf(viewer.file.info.levels[index]) > kAnsweringPixels,
                 [&](const std::atomic<bool>& stop) {
                     if (held) {
                         psnr = psnrOverOpaque(rowsOf(viewer.decoded), *source);
                         return;
                     }
                     RgbaPicture level;
                     result = readDdsLevel(viewer.file, index, level, &stop);
                     if (result == DdsRead::Done) psnr = psnrOverOpaque(rowsOf(level), *source);
                 });
    if (result != DdsRead::Done) noteFailedRead(viewer, result, index);
    viewer.psnr = psnr;
}

void showLevel(TextureViewer& viewer, std::size_t level) {
    viewer.level = std::min(level, viewer.file.info.levels.size() - 1);
    measurePsnr(viewer);
}

// Takes the PNG to compare with when it decodes and has the texture's
// size; otherwise the status line says why and the PNG compared with
// before (if any) stays.
void compareWith(TextureViewer& viewer, const std::string& png) {
    std::unique_ptr<SourcePicture> source;
    runAnswering(viewer, pixelsOf(viewer.file.info.levels.front()) > kAnsweringPixels, [&](const std::atomic<bool>&) {
        try {
            source = loadSourcePicture(png);
        } catch (const std::bad_alloc&) {
            source.reset();
        }
    });
    const std::string name = fileNamePart(png);
    const DdsFileInfo& info = viewer.file.info;
    if (!source) {
        viewer.pngNotice = FillPlaceholders(viewerText("Source Unreadable"), name);
    } else if (source->chain.levels[0].width != info.width || source->chain.levels[0].height != info.height) {
        viewer.pngNotice = FillPlaceholders(viewerText("Source Size Refused"), name,
                                            sizeText(source->chain.levels[0].width, source->chain.levels[0].height),
                                            sizeText(info.width, info.height));
    } else {
        viewer.pngNotice.clear();
        viewer.source = std::move(source);
        viewer.pngPath = png;
        viewer.showSource = false;
        measurePsnr(viewer);
    }
    showState(viewer);
}

void chooseAPngToCompare(TextureViewer& viewer) {
    const std::optional<std::string> chosen = choosers().openFile(
        viewer.frame.get(), viewerText("Compare Title"), viewerText("Png Filter"), folderPart(viewer.path));
    if (chosen && !chosen->empty()) compareWith(viewer, *chosen);
}

// The file was written, cut or removed: said in the status line; what is
// shown stays.
void checkTheFile(TextureViewer& viewer) {
    if (fileUnchanged(viewer)) return;
    viewer.statusText->setText(qt(viewerStatusLine(viewer)));
}

// The point at the middle of the view, as a fraction of the canvas, so a
// zoom keeps it in the middle.
QPointF viewCentre(const TextureViewer& viewer) {
    const QScrollBar* h = viewer.scroll->horizontalScrollBar();
    const QScrollBar* v = viewer.scroll->verticalScrollBar();
    const double width = std::max(1, viewer.canvas->width()), height = std::max(1, viewer.canvas->height());
    return {(h->value() + h->pageStep() / 2.0) / width, (v->value() + v->pageStep() / 2.0) / height};
}

void centreOn(TextureViewer& viewer, QPointF centre) {
    QScrollBar* h = viewer.scroll->horizontalScrollBar();
    QScrollBar* v = viewer.scroll->verticalScrollBar();
    h->setValue(static_cast<int>(std::lround(centre.x() * viewer.canvas->width() - h->pageStep() / 2.0)));
    v->setValue(static_cast<int>(std::lround(centre.y() * viewer.canvas->height() - v->pageStep() / 2.0)));
}

void setZoom(TextureViewer& viewer, Zoom zoom) {
    const QPointF centre = viewCentre(viewer);
    viewer.zoom = zoom;
    showState(viewer);
    centreOn(viewer, centre);
}

void toggleSource(TextureViewer& viewer) {
    if (matchingSourceLevel(viewer)) viewer.showSource = !viewer.showSource;
    showState(viewer);
}

// Acts on one control of the viewer; true when it asks to close.
bool actOnControl(TextureViewer& viewer, ViewerControl control) {
    switch (control) {
        case kViewerLevelChoice:
            showLevel(viewer, static_cast<std::size_t>(std::max(0, viewer.levelChoice->currentIndex())));
            showState(viewer);
            break;
        case kViewerZoomChoice: setZoom(viewer, static_cast<Zoom>(std::max(0, viewer.zoomChoice->currentIndex()))); break;
        case kViewerAlphaSwitch: viewer.showAlpha = viewer.alphaSwitch->isChecked(); showState(viewer); break;
        case kViewerSourceSwitch: toggleSource(viewer); break;
        case kViewerZoomFit: setZoom(viewer, Zoom::Fit); break;
        case kViewerZoom100: setZoom(viewer, Zoom::Actual); break;
        case kViewerZoom200: setZoom(viewer, Zoom::Double); break;
        case kViewerZoom400: setZoom(viewer, Zoom::Quadruple); break;
        case kViewerZoomIn: setZoom(viewer, zoomStep(viewer.zoom, 1)); break;
        case kViewerZoomOut: setZoom(viewer, zoomStep(viewer.zoom, -1)); break;
        case kViewerAlphaKey: viewer.showAlpha = !viewer.showAlpha; showState(viewer); break;
        case kViewerSourceKey: toggleSource(viewer); break;
        case kViewerEscape: return true;
        case kViewerCompareButton: chooseAPngToCompare(viewer); break;
        case kViewerLoadPng: compareWith(viewer, viewer.pngToLoad); break;
        case kViewerFileEvent: checkTheFile(viewer); break;
        case kViewerPlace: placeCanvas(viewer); break;
    }
    return false;
}

}  // namespace

void placeCanvas(TextureViewer& viewer) {
    if (!viewer.canvas || viewer.file.info.levels.empty()) return;
    // A layout that comes while a read runs (the window resized meanwhile)
    // is done once the read is over.
    if (busyViewers > 0) {
        postInstanceControl(kViewerWindow, viewer.instance, kViewerPlace, ControlEvent::Change);
        return;
    }
    const double scale = viewScale(viewer);
    const DdsLevelPlace& place = viewer.file.info.levels[viewer.level];
    const int width = std::max(1, static_cast<int>(std::lround(place.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(place.height * scale)));
    const std::size_t painted = paintedLevel(viewer, scale, width, height);
    // A stand-in far larger than the view (a level without mips below it)
    // is read shrunk to the view instead of whole.
    const std::uint64_t standIn = pixelsOf(viewer.file.info.levels[painted]);
    const bool whole = scale >= 1 || standIn <= std::max(kAnsweringPixels, 4 * std::uint64_t(width) * height);
    const bool held = viewer.decoded.width > 0 && viewer.decodedLevel == painted && viewer.decodedWhole == whole &&
                      (whole || (static_cast<int>(viewer.decoded.width) == width &&
                                 static_cast<int>(viewer.decoded.height) == height &&
                                 viewer.decodedAlpha == viewer.showAlpha));
    if (!held && holdLevel(viewer, painted, whole, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        chooseShownPicture(viewer);
    if (scale < 1 && !viewer.shown.isNull() && (viewer.shown.width() > width || viewer.shown.height() > height)) {
        if (viewer.shrunk.size() != QSize(width, height) || viewer.shownHasAlphaOff != !viewer.showAlpha) {
            // Shrunk straight into pixels the image owns: it lives until the
            // next size, level or switch.
            viewer.shrunk = QImage(std::min(width, viewer.shown.width()), std::min(height, viewer.shown.height()),
                                   viewer.shown.format());
            if (!viewer.shrunk.isNull())
                shrinkPixelsInto(rowsOf(viewer.shown), viewer.shrunk.bits(), viewer.shrunk.bytesPerLine(),
                                 static_cast<std::uint32_t>(viewer.shrunk.width()),
                                 static_cast<std::uint32_t>(viewer.shrunk.height()), viewer.showAlpha);
            viewer.shownHasAlphaOff = !viewer.showAlpha;
            markViewerTiming("view shrunk");
        }
    } else {
        viewer.shrunk = QImage();
    }
    viewer.statusText->setText(qt(viewerStatusLine(viewer)));
    viewer.canvas->setFixedSize(width, height);
    viewer.canvas->update();
}

double viewScale(const TextureViewer& viewer) {
    if (viewer.file.info.levels.empty()) return 0;
    if (viewer.zoom != Zoom::Fit) return zoomFactor(viewer.zoom);
    const DdsLevelPlace& place = viewer.file.info.levels[std::min(viewer.level, viewer.file.info.levels.size() - 1)];
    // The fit needs no scroll bars, so it is of the area without them: a
    // view leaving a zoom with scroll bars is sized once, not again when
    // they go.
    const QSize area = viewer.scroll ? viewer.scroll->maximumViewportSize() : QSize();
    return fitScale(place.width, place.height, area.width(), area.height());
}

void markViewerTiming(const char* moment) {
    static const bool wanted = std::getenv("TOVREL_VIEWER_TIMING") != nullptr;
    if (!wanted) return;
    // Wall-clock time, so bench/viewer_open.sh can subtract the moment it
    // started the program.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "viewer %s at %lld us\n", moment,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stderr);
}

std::string levelText(std::size_t level, const DdsLevelPlace& place) {
    return FillPlaceholders(viewerText("Level Entry"), std::to_string(level), sizeText(place.width, place.height));
}

std::string viewerStatusText(const DdsFileInfo& info) {
    return FillPlaceholders(viewerText("Status"), info.kindName, sizeText(info.width, info.height),
                            std::to_string(info.levels.size()), std::to_string(info.fileBytes));
}

std::string viewerStatusLine(const TextureViewer& viewer) {
    std::string line = viewerStatusText(viewer.file.info);
    for (const std::string& part : {comparisonText(viewer), viewer.memoryNotice,
                                    viewer.fileChanged ? viewerText("File Changed") : std::string()})
        if (!part.empty()) line += "   " + part;
    return line;
}

std::string samePngBeside(const std::string& texturePath) {
    const std::string extension = extensionPart(texturePath);
    if (extension.empty()) return {};
    const std::string stem = texturePath.substr(0, texturePath.size() - extension.size());
    for (const char* png : {"png", "PNG"})
        if (isRegularFile(stem + png)) return stem + png;
    return {};
}

namespace {

// Why a file opened no view, for its error box.
std::string refusalOf(const TextureViewer& viewer) {
    const DdsFileInfo& info = viewer.file.info;
    if (!info.ok) return info.error.empty() ? "?" : info.error;
    if (viewer.fileChanged) return viewerText("Changed While Read");
    if (!viewer.memoryNotice.empty()) return viewer.memoryNotice;
    return viewerText("No Levels");
}

std::shared_ptr<TextureViewer> openViewer(const std::string& path, const std::string& pngPath, int instance,
                                          QWidget* boxParent) {
    auto viewer = std::make_shared<TextureViewer>();
    viewer->instance = instance;
    viewer->path = path;
    viewer->file = openDdsFile(path);
    markViewerTiming("file opened");
    const DdsFileInfo& info = viewer->file.info;
    if (info.ok && !info.levels.empty()) {
        // The PNG is taken once the window shows, so the first view does
        // not wait for its decode.
        viewer->pngToLoad = isRegularFile(pngPath) ? pngPath : samePngBeside(path);
        // Laid out before it is shown, so the fit view is made once, for
        // the window's real size, from the level that size needs.
        buildWindow(*viewer);
        viewer->frame->resize(760, 620);
        viewer->frame->layout()->activate();
        showState(*viewer);
        markViewerTiming("fit view made");
    }
    if (viewer->decoded.width == 0) {
        choosers().messageBox(boxParent, viewerText("Window"), FillPlaceholders(viewerText("Refused"), path, refusalOf(*viewer)),
                              MessageIcon::Error, MessageButtons::Ok);
        return nullptr;
    }
    viewer->frame->show();
    markViewerTiming("viewer shown");
    viewer->frame->raise();
    viewer->frame->activateWindow();
    if (!viewer->pngToLoad.empty())
        postInstanceControl(kViewerWindow, viewer->instance, kViewerLoadPng, ControlEvent::Change);
    return viewer;
}

}  // namespace

std::shared_ptr<TextureViewer> openTextureViewer(const std::string& path, const std::string& pngPath, int instance,
                                                 QWidget* boxParent) {
    // No file, however large its header says it is, ends the program: a
    // window that was handed it lives on.
    try {
        return openViewer(path, pngPath, instance, boxParent);
    } catch (const std::bad_alloc&) {
        choosers().messageBox(boxParent, viewerText("Window"),
                              FillPlaceholders(viewerText("Refused"), path, viewerText("Out Of Memory")),
                              MessageIcon::Error, MessageButtons::Ok);
        return nullptr;
    }
}

bool handleViewerEvent(TextureViewer& viewer, const UiEvent& event) {
    if (event.kind == EventKind::Close) return true;
    const auto* control = std::get_if<ViewerControl>(&event.control);
    if (event.kind != EventKind::Control || !control) return false;
    try {
        return actOnControl(viewer, *control);
    } catch (const std::bad_alloc&) {
        viewer.memoryNotice = viewerText("Out Of Memory");
        viewer.statusText->setText(qt(viewerStatusLine(viewer)));
        return false;
    }
}
