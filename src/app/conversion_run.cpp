#include "app/conversion_run.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/input_output.h"
#include "app/modal_dialogs.h"
#include "batch/input_files.h"
#include "batch/run_checks.h"
#include "batch/worker.h"
#include "engine/convert.h"
#include "engine/overlay/watermark_font.h"
#include "settings/choices.h"
#include "settings/formats.h"
#include "settings/paths.h"
#include "settings/string_table.h"
#include "settings/text.h"
#include "ui/choosers.h"
#include "ui/events.h"
#include "ui/path_text.h"
#include "ui/qt_text.h"
#include "ui/session_end.h"
#include "ui/window_events.h"

namespace {

// The dialog looks at the worker on every pass of its loop, and a pass
// ends at the latest after this long without an event.
constexpr int kPollMillis = 15;
constexpr int kDefaultCharWidth = 7;
constexpr int kLineWidth = 280;
constexpr int kFirstTimedTotal = 5;  // the remaining time is shown from five files on
// The result of a run with files that were not converted lists them in a
// wider dialog, scrolled when the list is long.
constexpr int kDialogWidth = 300;
constexpr int kFailureDialogWidth = 480;
constexpr int kFailureListHeight = 110;
constexpr int kButtonWidth = 80;

std::string msgText(const char* key) { return lookupString(stringTable(), "Msg", key); }
std::string dialogText(const char* key) { return lookupString(stringTable(), "Dialog", key); }
std::string number(long long value) { return std::to_string(value); }

// ---- the checks -----------------------------------------------------------

// How the window shows a failed check: a message of the string table
// (with %s1% filled from the state) or, where the table has none, the
// product's own words; some also set the status bar to "Conversion stopped".
struct CheckMessage {
    RunCheck check;
    const char* messageKey;  // null: the product's words for the check
    std::string (*detail)(const AppState&);  // %s1% of the message; may be null
    bool marksStopped;
};

const CheckMessage kCheckMessages[] = {
    {RunCheck::InvalidInput, "Empty input files", nullptr, true},
    {RunCheck::EmptyOutputFolder, "Empty output folder", nullptr, true},
    {RunCheck::InvalidOutputFolder, "Invalid output folder", [](const AppState& s) { return s.job.outputFolder; }, true},
    {RunCheck::InvalidBitDepth, nullptr, nullptr, true},
    {RunCheck::InvalidCompression, nullptr, nullptr, true},
    {RunCheck::InvalidQuality, nullptr, nullptr, true},
    {RunCheck::InvalidTextureType, nullptr, nullptr, true},
    {RunCheck::InvalidKeepCoverage, nullptr, nullptr, true},
    {RunCheck::InvalidWidth, "Invalid width", nullptr, true},
    {RunCheck::InvalidHeight, "Invalid height", nullptr, true},
    {RunCheck::InvalidBrightness, nullptr, nullptr, true},
    {RunCheck::InvalidContrast, nullptr, nullptr, true},
    {RunCheck::InvalidGamma, nullptr, nullptr, true},
    {RunCheck::EmptyWatermarkImage, "Empty watermark image", nullptr, false},
    {RunCheck::InvalidWatermarkImage, "Invalid watermark image", [](const AppState& s) { return s.conversion.Image; }, false},
    {RunCheck::InvalidWatermarkFont, "Invalid watermark font", [](const AppState& s) { return s.conversion.Font; }, false},
};

void setStopped(AppState& state) { setStatusText(state.main, msgText("Conversion is not complete")); }

void showCheckFailure(AppState& state, RunCheck check) {
    for (const CheckMessage& message : kCheckMessages) {
        if (message.check != check) continue;
        if (message.marksStopped) setStopped(state);
        const std::string text = message.messageKey ? msgText(message.messageKey) : std::string(runCheckWords(check));
        showWarning(state, message.detail ? FillPlaceholders(text, message.detail(state)) : text);
        return;
    }
}

// The checks in the window's order; the first that fails is the answer.
RunCheck checkWindowRun(const AppState& state) {
    if (state.job.files.empty()) return RunCheck::InvalidInput;
    for (RunCheck check : {checkOutputFolderExists(state.job.outputFolder), checkSettingValues(state.conversion),
                           checkWatermarkImage(state.conversion)})
        if (check != RunCheck::Ok) return check;
    return RunCheck::Ok;
}

// No selection in list 7 means the first output format.
std::string selectedOutputFormat(const QComboBox* list) {
    const int index = list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
    if (index < 0 || static_cast<std::size_t>(index) >= kOutputFormatList.size()) return kOutputFormatList.front();
    return kOutputFormatList[static_cast<std::size_t>(index)];
}

// ---- the progress dialog --------------------------------------------------

struct ProgressDialog {
    std::unique_ptr<QWidget> window;
    QLabel* file = nullptr;
    QLabel* count = nullptr;  // a run of several files: "File 2 of 48"
    QLabel* time = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* stop = nullptr;  // a run of several files
    QPushButton* ok = nullptr;
    QLabel* failedCaption = nullptr;
    QPlainTextEdit* failures = nullptr;
};

// What the dialog has shown of the run so far.
struct RunView {
    std::int32_t total = 0;
    bool several = false;  // more than one file: the count line, Stop, the failed files
    bool showTime = false;
    int charWidth = kDefaultCharWidth;
    std::int32_t lastShown = 0;
    bool stopped = false;
    bool ended = false;  // the worker has ended and the result is shown
};

// The worker thread with the flag it sets as its very last step; joined on
// every way out, so a thread is never left running or dropped joinable.
struct WorkerThread {
    std::thread thread;
    std::atomic<bool> finished{false};
    ~WorkerThread() {
        if (thread.joinable()) thread.join();
    }
};

QLabel* addPlainLabel(QWidget* parent, const char* name, QRect place) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // a file name is never markup
    label->setGeometry(place);
    return label;
}

QPushButton* addButton(QWidget* parent, const char* name, const char* textKey, ProgressControl control) {
    auto* button = new QPushButton(qt(dialogText(textKey)), parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked,
                     [control] { postControl(kProgressWindow, control, ControlEvent::Click); });
    return button;
}

// Places every control for the run's kind and stage. A single file keeps
// the classic 300 x 130 face; a run of several adds the count line under
// the file and Stop beside OK; its result, when files failed, lists them
// under the bar in a wider dialog.
void placeControls(ProgressDialog& dialog, const RunView& view, bool listFailures) {
    const int width = listFailures ? kFailureDialogWidth : kDialogWidth;
    const int inner = width - 20;
    dialog.file->setGeometry(10, 13, inner, 20);
    int y = 33;
    if (view.several) {
        dialog.count->setGeometry(10, y, inner, 20);
        y += 20;
    }
    dialog.time->setGeometry(10, y, inner, 20);
    const int barY = view.showTime ? y + 27 : y + 17;
    dialog.bar->setGeometry(10, barY, inner, 20);
    int buttonY = view.several ? barY + 35 : 95;
    if (listFailures) {
        dialog.failedCaption->setGeometry(10, barY + 30, inner, 20);
        dialog.failures->setGeometry(10, barY + 50, inner, kFailureListHeight);
        buttonY = barY + 50 + kFailureListHeight + 10;
    }
    const bool stopShown = dialog.stop && !view.ended;
    dialog.ok->setGeometry(stopShown ? width / 2 + 10 : (width - kButtonWidth) / 2, buttonY, kButtonWidth, 25);
    if (dialog.stop) dialog.stop->setGeometry(width / 2 - 10 - kButtonWidth, buttonY, kButtonWidth, 25);
    dialog.window->setFixedSize(width, buttonY + 35);
}

// The parts only a run of several files has.
void addSeveralFilesControls(ProgressDialog& dialog) {
    QWidget* window = dialog.window.get();
    dialog.count = addPlainLabel(window, "progressCount", {});
    dialog.stop = addButton(window, "progressStop", "Stop", kProgressStopButton);
    dialog.failedCaption = addPlainLabel(window, "progressFailedCaption", {});
    dialog.failedCaption->setText(qt(dialogText("Failed Files")));
    dialog.failedCaption->hide();
    dialog.failures = new QPlainTextEdit(window);
    dialog.failures->setObjectName("progressFailures");
    dialog.failures->setReadOnly(true);
    dialog.failures->setLineWrapMode(QPlainTextEdit::NoWrap);
    dialog.failures->hide();
}

ProgressDialog buildProgressDialog(AppState& state, const RunView& view) {
    ProgressDialog dialog;
    dialog.window = std::make_unique<QWidget>(state.main.frame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QWidget* window = dialog.window.get();
    window->setObjectName("progressDialog");
    window->setWindowTitle(qt(dialogText("Convert Progress")));
    window->setWindowModality(Qt::WindowModal);
    dialog.file = addPlainLabel(window, "progressFile", {});
    dialog.time = addPlainLabel(window, "progressTime", {});
    dialog.time->setText(qt(FillPlaceholders(dialogText("Time Remaining"), dialogText("Time Unknown"))));
    dialog.time->setVisible(view.showTime);
    dialog.bar = new QProgressBar(window);
    dialog.bar->setObjectName("progressBar");
    dialog.bar->setTextVisible(false);
    dialog.bar->setRange(0, view.total + 1);
    dialog.bar->setValue(0);
    dialog.ok = addButton(window, "progressOk", "OK", kProgressOkButton);
    dialog.ok->setDefault(true);
    dialog.ok->setEnabled(false);
    if (view.several) addSeveralFilesControls(dialog);
    placeControls(dialog, view, false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, [] { postClose(kProgressWindow); });
    watchWindowEvents(window, {kProgressWindow, false, {}});
    return dialog;
}

// Average width of a character of the dialog's font.
int measureCharWidth(const QWidget* window) {
    const int width = QFontMetrics(window->font()).horizontalAdvance(QStringLiteral("abc123:\\-")) / 9;
    return width > 0 ? width : kDefaultCharWidth;
}

std::string countText(std::int32_t index, std::int32_t total) {
    return FillPlaceholders(msgText("Progress"), number(index), number(total));
}

std::string fileLine(const std::string& path, int charWidth) {
    if (static_cast<long long>(codePointCount(path)) * charWidth <= kLineWidth) return path;
    return shortenPath(path, kLineWidth / charWidth);
}

void showFileInHand(ProgressDialog& dialog, RunView& view, const ProgressSnapshot& now) {
    if (now.currentIndex <= view.lastShown) return;
    view.lastShown = now.currentIndex;
    dialog.window->setWindowTitle(qt(dialogText("Convert Progress") + " " + countText(view.lastShown, view.total)));
    dialog.file->setText(qt(fileLine(now.currentFile, view.charWidth)));
    if (dialog.count) {
        const std::string count = FillPlaceholders(dialogText("File Count"), number(now.currentIndex), number(view.total));
        dialog.count->setText(qt(count));
    }
    if (view.showTime && now.lastFileMillis != 0) {
        const std::int64_t left = now.lastFileMillis * (view.total - now.currentIndex + 1);
        dialog.time->setText(qt(FillPlaceholders(dialogText("Time Remaining"), formatDuration(left))));
    }
    dialog.bar->setValue(view.lastShown);
}

// The files the worker could not convert, each with its reason, one a line.
std::string failureLines(BatchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    std::string lines;
    for (const FailedFile& failed : progress.failures)
        lines += (lines.empty() ? "" : "\n") + failed.path + ": " + failed.reason;
    return lines;
}

// A run of several files ends with the outcome on the file line, its count
// on the count line, and the list of the files that failed; a dialog grown
// for the list is centred on the main window again.
void showSeveralFilesResult(AppState& state, ProgressDialog& dialog, RunView& view, BatchProgress& progress,
                            const std::string& outcome, const std::string& convertedLine) {
    dialog.stop->hide();
    dialog.file->setText(qt(outcome));
    dialog.count->setText(qt(convertedLine));
    const std::string failed = failureLines(progress);
    if (!failed.empty()) {
        dialog.failures->setPlainText(qt(failed));
        dialog.failedCaption->show();
        dialog.failures->show();
    }
    placeControls(dialog, view, !failed.empty());
    if (!failed.empty()) centreOnOwner(dialog.window.get(), state.main.frame);
}

// The run is over: a run is "stopped" only when the user stopped it and a
// file was left unconverted, and one that converted nothing is not
// complete. The index is read once more, since a fast run may end before
// any pass saw it.
void showResult(AppState& state, ProgressDialog& dialog, RunView& view, BatchProgress& progress) {
    view.ended = true;
    view.lastShown = std::max(view.lastShown, readProgress(progress).currentIndex);
    const std::int32_t converted = convertedCount(progress);
    const bool stoppedByUser = view.stopped && converted < view.total;
    const bool complete = !stoppedByUser && converted > 0;
    const std::string outcome = msgText(complete ? "Conversion complete" : "Conversion is not complete");
    const std::string convertedLine =
        FillPlaceholders(msgText("Files converted"), number(converted), number(view.total));
    setStatusText(state.main, outcome);
    dialog.window->setWindowTitle(qt(outcome + " " + countText(view.lastShown, view.total)));
    if (stoppedByUser) {
        dialog.file->setText(qt(outcome));
    } else {
        dialog.file->setText(qt(convertedLine));
        dialog.time->setText(qt(FillPlaceholders(dialogText("Time Remaining"), formatDuration(0))));
        dialog.bar->setValue(view.total + 1);
    }
    if (view.several) showSeveralFilesResult(state, dialog, view, progress, outcome, convertedLine);
    dialog.ok->setEnabled(true);
    dialog.ok->setFocus();
}

void pollWorker(AppState& state, ProgressDialog& dialog, RunView& view, WorkerThread& worker,
                BatchProgress& progress) {
    if (view.ended) return;
    if (!worker.finished) {
        showFileInHand(dialog, view, readProgress(progress));
        return;
    }
    worker.thread.join();
    showResult(state, dialog, view, progress);
}

// Stop, the close box and Escape while the worker runs: the stop
// question. The worker runs on meanwhile; a Yes lets the files in hand
// finish (and keeps what they wrote) and takes no further file.
void askToStop(AppState& state, RunView& view, BatchProgress& progress) {
    if (view.ended || view.stopped) return;
    if (confirmStop(state)) {
        view.stopped = true;
        stopWorker(progress);
    }
}

// The close box and Escape. True when the dialog ends.
bool askToClose(AppState& state, RunView& view, BatchProgress& progress) {
    if (view.ended) return true;
    askToStop(state, view, progress);
    return false;
}

bool handleProgressControl(AppState& state, RunView& view, BatchProgress& progress, ControlId control) {
    if (control == ControlId(kProgressStopButton)) askToStop(state, view, progress);
    return control == ControlId(kProgressOkButton) && view.ended;
}

// True when the event ends the dialog. Events of the other windows are not
// its own: the main window is disabled while the dialog is open, and the
// viewers' events went to serveBesideProgress.
bool handleProgressEvent(AppState& state, RunView& view, BatchProgress& progress, const UiEvent& event) {
    if (event.window != kProgressWindow) return false;
    switch (event.kind) {
        case EventKind::Close: return askToClose(state, view, progress);
        case EventKind::Control: return handleProgressControl(state, view, progress, event.control);
        case EventKind::Command:
        case EventKind::FilesDropped: return false;
    }
    return false;
}

// The run in progress, for finishRunningConversion.
struct ActiveRun {
    BatchProgress* progress = nullptr;
    WorkerThread* worker = nullptr;
};
ActiveRun activeRun;

struct ActiveRunScope {
    ActiveRunScope(BatchProgress& progress, WorkerThread& worker) { activeRun = {&progress, &worker}; }
    ~ActiveRunScope() { activeRun = {}; }
    ActiveRunScope(const ActiveRunScope&) = delete;
    ActiveRunScope& operator=(const ActiveRunScope&) = delete;
};

void runDialogLoop(AppState& state, ProgressDialog& dialog, RunView& view, const ProgressWork& work) {
    BatchProgress progress;
    prepareProgress(progress);
    WorkerThread worker;
    const ActiveRunScope active(progress, worker);
    worker.thread = std::thread([&work, &progress, &worker] {
        work(progress);
        worker.finished = true;
    });
    for (bool done = false; !done;) {
        const std::optional<UiEvent> event = waitForNextEventWithin(kPollMillis);
        // The session ends: stopped as a Yes to the stop question stops it,
        // and once the worker is done the dialog goes without waiting for OK.
        if (sessionEndRequested() && !view.stopped) {
            view.stopped = true;
            stopWorker(progress);
        }
        // Every pass looks at the worker, so a steady stream of events
        // cannot keep the result from showing.
        pollWorker(state, dialog, view, worker, progress);
        // The viewers are not modal: their keys and close boxes still act.
        if (event && event->window != kProgressWindow && state.serveBesideProgress)
            state.serveBesideProgress(state, *event);
        if (event) done = handleProgressEvent(state, view, progress, *event);
        if (view.ended && sessionEndRequested()) done = true;
    }
}

}  // namespace

void finishRunningConversion() {
    if (!activeRun.worker || !activeRun.worker->thread.joinable()) return;
    stopWorker(*activeRun.progress);
    while (!activeRun.worker->finished) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMillis));
}

void showWarning(AppState& state, const std::string& text) {
    choosers().messageBox(state.main.frame, msgText("Warning"), replaceAll(text, "\r\n", "\n"), MessageIcon::Warning,
                          MessageButtons::Ok);
}

bool confirmStop(AppState& state) {
    return choosers().messageBox(state.main.frame, msgText("Warning"), msgText("Ask break conversion"),
                                 MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::Yes;
}

std::string shortenPath(std::string_view text, int maxLength) {
    const std::size_t length = codePointCount(text);
    if (text.empty() || maxLength < 0 || length <= static_cast<std::size_t>(maxLength)) return std::string(text);
    const std::size_t half = static_cast<std::size_t>(std::max(0, (maxLength - 3) / 2));
    const std::string head = firstCodePoints(text, half);
    const std::string skipped = firstCodePoints(text, length - half);
    return head + "..." + std::string(text.substr(skipped.size()));
}

std::string formatDuration(std::int64_t milliseconds) {
    if (milliseconds < 1000) return "00:00:00";
    std::int64_t seconds = milliseconds / 1000;
    const std::int64_t days = seconds / 86400;
    seconds %= 86400;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return days >= 1 ? number(days) + "d:" + text : std::string(text);
}

void runProgressDialog(AppState& state, std::int32_t total, const ProgressWork& work) {
    RunView view;
    view.total = total;
    view.several = total > 1;
    view.showTime = total >= kFirstTimedTotal;
    ProgressDialog dialog = buildProgressDialog(state, view);
    beginDialog(state, kProgressWindow, dialog.window.get(), nullptr);
    view.charWidth = measureCharWidth(dialog.window.get());

    runDialogLoop(state, dialog, view, work);

    dialog.window.reset();
    endDialog(state);
}

void startConversion(AppState& state) {
    MainWindow& window = state.main;
    BatchJob& job = state.job;
    takeInputFromField(state);
    job.outputFolder = asFolderText(typedPath(window.folderList->currentText()));
    job.outputExtension = selectedOutputFormat(window.formatList);
    setStatusText(window, lookupString(stringTable(), "General", "Preparing"));

    WatermarkFontPtr font;
    RunCheck check = checkWindowRun(state);
    if (check == RunCheck::Ok) check = prepareRun(job, state.conversion, font);
    if (check != RunCheck::Ok) {
        job.watermarkFont = nullptr;
        showCheckFailure(state, check);
        return;
    }
    if (addRecentOutputFolder(state.ui, job.outputFolder)) fillOutputFolderList(state);
    setStatusText(window, lookupString(stringTable(), "General", "Converting"));

    // The worker's record of what it wrote, read once its thread has ended.
    std::string written, source;
    runProgressDialog(state, static_cast<std::int32_t>(job.files.size()), [&](BatchProgress& progress) {
        ConversionWorker(state.job, state.conversion, progress, nullptr);
        if (convertedCount(progress) > 0) {
            written = state.job.outputPath;
            source = state.job.inputPath;
        }
    });
    job.watermarkFont = nullptr;
    if (!written.empty()) {
        state.lastWrittenTexture = written;
        state.lastTextureSource = source;
    }
}
