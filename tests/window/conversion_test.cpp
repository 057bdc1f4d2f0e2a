// Converting from the window, in-process: the output-folder history and its
// list, the input file (dialog, drops), every warning of the Convert
// command, and the progress dialog with a real and with fake workers.
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "app/app_state.h"
#include "app/conversion_run.h"
#include "app/input_output.h"
#include "app/main_window.h"
#include "window/window_mode.h"
#include "batch/worker.h"
#include "dds_reader.h"
#include "settings/defaults.h"
#include "setting_value_cases.h"
#include "test_support.h"
#include "ui/choosers.h"
#include "ui/events.h"
#include "ui/path_text.h"
#include "window_test_support.h"

namespace {

// ---- scripted choosers and message boxes --------------------------------

struct ShownBox {
    // One recorded message box. The scripted messageBox appends one for each call, so tests can
    // compare title, text, icon and buttons in the order the boxes appeared.
    std::string title;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Queued answers and recorded calls for the scripted choosers. takeFirstAnswer consumes each
// answer vector from the front, and the recording vectors grow by one entry per call. SetUp and
// TearDown both assign an empty Script, so no answers or records carry over into the next test.
struct Script {
    std::vector<std::optional<std::string>> files;    // answers of the open-file dialog, in order
    std::vector<std::vector<std::string>> fileLists;  // answers of the multi-file dialog
    std::vector<std::optional<std::string>> folders;  // answers of the folder dialog
    // Title passed to each chooseFolder call, in call order.
    std::vector<std::string> folderTitles;
    std::vector<MessageAnswer> answers;                // answers of Yes/No boxes
    // Every message box shown, Ok-only warnings and Yes/No questions alike.
    std::vector<ShownBox> boxes;
    // The filter string given to each openFile or openFiles call.
    std::vector<std::string> fileFilters;
    // The stop-question tests use this hook to release a waiting worker thread once the question
    // has been put.
    std::function<void()> onBox;  // runs after a box was recorded
};

// A function-local static, so the capture-less lambdas in scriptedChoosers can reach it. There is
// one instance for the whole test binary, which is why the fixture resets it around every test.
Script& script() {
    static Script s;
    return s;
}

// Starts from the real Qt table and replaces only the four dialog entries, so any other chooser
// keeps its Qt behaviour. When a queue runs dry, the lambdas return the given default: no file, an
// empty list, no folder, or No. The tests use these defaults as a cancel.
ChooserTable scriptedChoosers() {
    ChooserTable table = qtChoosers();
    table.openFile = [](QWidget*, const std::string&, const std::string& filter, const std::string&) {
        script().fileFilters.push_back(filter);
        return takeFirstAnswer(script().files, std::optional<std::string>());
    };
    table.openFiles = [](QWidget*, const std::string&, const std::string& filter, const std::string&) {
        script().fileFilters.push_back(filter);
        return takeFirstAnswer(script().fileLists, std::vector<std::string>());
    };
    table.chooseFolder = [](QWidget*, const std::string& title, const std::string&) {
        script().folderTitles.push_back(title);
        return takeFirstAnswer(script().folders, std::optional<std::string>());
    };
    table.messageBox = [](QWidget*, const std::string& title, const std::string& text, MessageIcon icon,
                          MessageButtons buttons) {
        script().boxes.push_back({title, text, icon, buttons});
        // Ok-only boxes never take a queued answer, so a warning shown before a Yes/No question
        // cannot consume that question's answer. Yes/No boxes take the next queued answer, or No
        // when none is left.
        const MessageAnswer answer =
            buttons == MessageButtons::Ok ? MessageAnswer::Ok : takeFirstAnswer(script().answers, MessageAnswer::No);
        // Runs after the box is recorded and its answer is chosen, while the code under test is
        // still inside the box call.
        if (script().onBox) script().onBox();
        return answer;
    };
    return table;
}

// Fixture built on WindowRecords, whose state, ui, job and conversion members the tests edit
// directly. Each test gets a fresh temporary folder in temp.
struct ConversionTest : ::testing::Test, WindowRecords {
    TempFolder temp;

    void SetUp() override {
        prepareRecords();
        // Cleared before open() builds the window, so no scheduled check is carried into the test.
        state.scheduledUpdateCheck = nullptr;
        script() = Script{};
        // Installed before any window exists, so every dialog the window opens goes through the
        // script.
        choosers() = scriptedChoosers();
    }
    void TearDown() override {
        // Tears down in reverse order: the window first, then any queued UI events, then the real
        // choosers and an empty script. A later test therefore sees neither this test's events nor
        // its answers.
        destroyMainWindow(state.main);
        clearEvents();
        choosers() = qtChoosers();
        script() = Script{};
    }

    // Builds and finishes the window, then drains pending Qt events so the first step sees a
    // settled window. An ASSERT inside a void helper returns only from open(), not from the
    // calling test.
    void open() {
        ASSERT_TRUE(buildMainWindow(state));
        finishMainWindow(state);
        QApplication::processEvents();
    }

    // Texts of the folder combo box, in row order, as std::string for easy comparison.
    std::vector<std::string> listEntries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < state.main.folderList->count(); ++i)
            entries.push_back(state.main.folderList->itemText(i).toStdString());
        return entries;
    }
    std::string status() const { return state.main.statusText->text().toStdString(); }
    std::string inputText() const { return state.main.inputField->text().toStdString(); }

    // Writes a size-by-size RGBA PNG with a gradient into temp and returns its path. x*30 is cast
    // to uint8, so larger sizes wrap the channel: at size 16, x=15 gives 450, stored as 194. The
    // conversion tests only need valid pictures, so the wrap does not matter.
    std::string picture(const std::string& name, int size = 8) {
        const std::string path = temp.path + name;
        writeRgbaPng(path, size, size, [](int x, int y) {
            return RgbaPixel{static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 90, 255};
        });
        return path;
    }
    // Creates the folder and its parents below temp, and returns it with a trailing '/', the form
    // the history stores.
    std::string folder(const std::string& name) {
        std::filesystem::create_directories(temp.path + name);
        return temp.path + name + "/";
    }
};

// ---- history rules ---------------------------------------------------------

struct HistoryCase {
    // One addRecentOutputFolder case: the TAB-separated history before the call, the limit, the
    // folder added, the expected return value, and the history after.
    const char* name;
    std::string history;
    int limit;  // "Out Folders Number"
    std::string folder;
    // The value addRecentOutputFolder is expected to return.
    bool stored;
    std::string after;
};

// The cases trace how folders are normalised and ordered. '/x//' becomes '/x/'. Matching ignores
// letter case, but the chosen spelling replaces the stored one. With the full history /a/ to /e/
// and limit 5, adding /f/ puts it at the head and drops /e/; adding /d/ moves it to the head and
// drops nothing. TAB separates the fields, so a folder containing TAB, LF or CR is refused and the
// history stays as it was.
TEST(OutputFolderHistory, AddingAFolder) {
    const std::string full = "/a/\t/b/\t/c/\t/d/\t/e/";
    const std::vector<HistoryCase> cases{
        {"first folder", "", 5, "/x/", true, "/x/"},
        {"a trailing separator is added", "", 5, "/x", true, "/x/"},
        {"doubled separators become one", "", 5, "/x//", true, "/x/"},
        {"the root stays the root", "/a/", 5, "/", true, "/\t/a/"},
        {"with and without separator is one folder", "/x/\t/y/", 5, "/x", true, "/x/\t/y/"},
        {"a stored entry without separator", "/y\t/x", 5, "/x/", true, "/x/\t/y/"},
        {"letter case: moved to the head as chosen", "/x/\t/y/", 5, "/Y/", true, "/Y/\t/x/"},
        {"a sixth folder drops the oldest", full, 5, "/f/", true, "/f/\t/a/\t/b/\t/c/\t/d/"},
        {"a listed folder moves to the head", full, 5, "/d/", true, "/d/\t/a/\t/b/\t/c/\t/e/"},
        {"limit 1", "/a/\t/b/", 1, "/c/", true, "/c/"},
        {"limit 0 in a hand-edited file holds one", "/a/\t/b/", 0, "/c/", true, "/c/"},
        {"empty and blank fields are skipped", "/a/\t\t  \t /b/ \t", 5, "/c/", true, "/c/\t/a/\t/b/"},
        {"hand-edited duplicates kept once", "/a/\t/A/\t/a", 5, "/c/", true, "/c/\t/a/"},
        {"empty folder", "/a/", 5, "", false, "/a/"},
        {"TAB", "/a/", 5, "/x\ty/", false, "/a/"},
        {"line feed", "/a/", 5, "/x\ny/", false, "/a/"},
        {"carriage return", "/a/", 5, "/x\ry/", false, "/a/"},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceSettings ui;
        ui.RecentOutFolders = c.history;
        // The cast matches the setting's uint8 type; the limit-0 case checks that a hand-edited 0
        // still keeps one entry.
        ui.OutFoldersNumber = static_cast<std::uint8_t>(c.limit);
        EXPECT_EQ(addRecentOutputFolder(ui, c.folder), c.stored);
        EXPECT_EQ(ui.RecentOutFolders, c.after);
        EXPECT_EQ(ui.OutFoldersNumber, c.limit);  // the stored value is kept
    }
}

// The index counts every TAB field, empty ones included. ' /a/ \t\t/b' splits into ' /a/ ', '' and
// '/b', so index 1 is empty. Index 2 yields '/b/', trimmed and with the separator added. Indices
// out of range, and negative ones, give an empty string.
TEST(OutputFolderHistory, FieldsByIndex) {
    const std::string history = " /a/ \t\t/b";
    EXPECT_EQ(recentOutputFolder(history, 0), "/a/");
    EXPECT_EQ(recentOutputFolder(history, 1), "");
    EXPECT_EQ(recentOutputFolder(history, 2), "/b/");
    EXPECT_EQ(recentOutputFolder(history, 3), "");
    EXPECT_EQ(recentOutputFolder(history, -1), "");
}

struct ListCase {
    const char* name;
    std::string history;
    int limit;
    std::string outputFolder;
    std::vector<std::string> entries;
    // The currentIndex the folder combo box is expected to have after filling.
    int selected;
};

// The list skips empty fields, but the limit still counts them. With '/a/\t\t\t/b/' and limit 3,
// the first three fields are /a/, '' and '', so /b/ never appears. An output folder missing from
// the list selects row 0. A folder the history cannot store is inserted at the head instead.
TEST_F(ConversionTest, TheFolderListShowsTheHistoryAndSelectsTheOutputFolder) {
    open();
    const std::vector<ListCase> cases{
        {"selected by position", "/a/\t/b/\t/c/", 5, "/c/", {"/a/", "/b/", "/c/"}, 2},
        {"an empty field does not shift the selection", "/a/\t\t/b/", 5, "/b/", {"/a/", "/b/"}, 1},
        {"entries without separator", "/a\t/b", 5, "/b/", {"/a/", "/b/"}, 1},
        {"not listed: the first entry", "/a/\t/b/", 5, "/z/", {"/a/", "/b/"}, 0},
        {"limit 0 shows one", "/a/\t/b/", 0, "/a/", {"/a/"}, 0},
        {"limit 2", "/a/\t/b/\t/c/", 2, "/b/", {"/a/", "/b/"}, 1},
        {"only the first fields count, empty ones skipped", " /h1/ \t\t/h2/\t/h3/", 3, "/h2/", {"/h1/", "/h2/"}, 1},
        {"a field beyond the limit is not shown", "/a/\t\t\t/b/", 3, "/b/", {"/a/"}, 0},
        {"an unstorable folder is shown at the head", "/a/", 5, "/x\ny/", {"/x\ny/", "/a/"}, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.RecentOutFolders = c.history;
        ui.OutFoldersNumber = static_cast<std::uint8_t>(c.limit);
        job.outputFolder = c.outputFolder;
        // Refilled from ui and job on every case, so no case depends on the entries the previous
        // one left.
        fillOutputFolderList(state);
        EXPECT_EQ(listEntries(), c.entries);
        EXPECT_EQ(state.main.folderList->currentIndex(), c.selected);
    }
}

// A first start shows one empty row; filling from an empty history keeps that row instead of
// clearing the box.
TEST_F(ConversionTest, AnEmptyHistoryLeavesTheListAsItIs) {
    open();
    EXPECT_EQ(listEntries(), std::vector<std::string>{""});  // the one empty entry of a first start
    fillOutputFolderList(state);
    EXPECT_EQ(listEntries(), std::vector<std::string>{""});
}

// newSession clears the selection to -1 but keeps the listed folders, and resets the status line
// to Ready.
TEST_F(ConversionTest, NewKeepsTheHistoryButSelectsNone) {
    ui.RecentOutFolders = "/a/\t/b/";
    open();
    job.outputFolder = "/b/";
    newSession(state);
    EXPECT_EQ(listEntries(), (std::vector<std::string>{"/a/", "/b/"}));
    EXPECT_EQ(state.main.folderList->currentIndex(), -1);
    EXPECT_EQ(status(), "Ready");
}

// ---- the format list --------------------------------------------------------

TEST_F(ConversionTest, NoFormatSelectionLeavesTheSettingAndConvertsToTheFirstFormat) {
    open();
    EXPECT_EQ(state.main.formatList->itemText(0).toStdString(), "DDS (DirectDraw Surface)");
    // Index -1 means no selection; the Change event that follows must then leave OutputFormat
    // untouched.
    state.main.formatList->setCurrentIndex(-1);
    conversion.OutputFormat = "xyz";
    dispatchEvent(state, {EventKind::Control, kMainWindow, kFormatListControl, ControlEvent::Change, kCommandNone, {}});
    EXPECT_EQ(conversion.OutputFormat, "xyz");
    startConversion(state);  // stops at the empty input; the format is read before the checks
    // With nothing selected, the run falls back to the first format in the list.
    EXPECT_EQ(job.outputExtension, "dds");
}

// For a known, an unknown or an empty configured name alike, the one-format list selects row 0,
// whose item data is 0.
TEST_F(ConversionTest, TheFormatListSelectsTheConfiguredFormatOrTheFirst) {
    open();
    QComboBox list;
    for (const char* format : {"dds", "unknown", ""}) {
        SCOPED_TRACE(format);
        conversion.OutputFormat = format;
        // With false as the last argument the item text is the short 'DDS', unlike the long label
        // in the window's own list.
        fillOutputFormatList(&list, conversion, state.images, false);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.itemText(0).toStdString(), "DDS");
        EXPECT_EQ(list.currentIndex(), 0);
        EXPECT_EQ(list.currentData().toInt(), 0);
    }
}

// ---- the input file ---------------------------------------------------------

TEST_F(ConversionTest, TheFirstTakenFileSetsTheOutputFolderALaterOneDoesNot) {
    open();
    const std::string first = picture("a.PNG");  // the extension is compared in lower case
    std::filesystem::create_directories(temp.path + "y");
    const std::string second = temp.path + "y/b.png";
    // The same bytes in a subfolder, so only the folder differs from the first file.
    writeFileBytes(second, readFileBytes(first));
    EXPECT_TRUE(addInputFile(state, first));
    EXPECT_EQ(inputText(), first);
    // The first file's folder becomes both the history entry and the output folder, and the list
    // shows it.
    EXPECT_EQ(ui.RecentOutFolders, temp.path);
    EXPECT_EQ(job.outputFolder, temp.path);
    EXPECT_EQ(state.main.folderList->currentText().toStdString(), temp.path);
    // A second add replaces the single input instead of adding to it: files holds one entry, now
    // the second file, and the output folder does not move to y/.
    EXPECT_TRUE(addInputFile(state, second));
    EXPECT_EQ(inputText(), second);
    EXPECT_EQ(job.outputFolder, temp.path);
    EXPECT_EQ(ui.RecentOutFolders, temp.path);
    EXPECT_EQ(job.files.size(), 1u);
    EXPECT_EQ(job.files.count(second), 1u);
}

TEST_F(ConversionTest, RefusedFilesChangeNothing) {
    open();
    const std::string kept = picture("kept.png");
    ASSERT_TRUE(addInputFile(state, kept));
    // Three refusals: an empty .png, a valid PNG named .jpg, and a name without an extension that
    // is never created. Each leaves the field and the file set as they were.
    writeFileBytes(temp.path + "empty.png", "");
    writeFileBytes(temp.path + "photo.jpg", readFileBytes(kept));
    for (const std::string& refused : {temp.path + "empty.png", temp.path + "photo.jpg", temp.path + "noext"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(addInputFile(state, refused));
        EXPECT_EQ(inputText(), kept);
        EXPECT_EQ(job.files.count(kept), 1u);
    }
}

TEST_F(ConversionTest, TheOpenFileDialogOffersPngAndTakesTheChoice) {
    open();
    const std::string chosen = picture("chosen.png");
    // The second answer is an empty list, which selectInputFile takes as a cancel and answers with
    // false.
    script().fileLists = {{chosen}, {}};
    // A stale inputPath, which a successful choice must clear.
    job.inputPath = "/previous.png";
    EXPECT_TRUE(selectInputFile(state));
    EXPECT_EQ(inputText(), chosen);
    EXPECT_TRUE(job.inputPath.empty());
    ASSERT_EQ(script().fileFilters.size(), 1u);
    EXPECT_EQ(script().fileFilters[0],
              "All Supported Files (*.png *.PNG);;Portable Network Graphics (*.png *.PNG);;All Files (*)");
    EXPECT_FALSE(selectInputFile(state));  // cancelled
    EXPECT_EQ(inputText(), chosen);
}

TEST_F(ConversionTest, TheFolderDialogStoresAnExistingFolderOnly) {
    open();
    const std::string out = folder("out");
    // Answers in order: a folder that does not exist (refused, nothing stored), an existing folder
    // (stored and selected), and nullopt (a cancel that keeps the output folder).
    script().folders = {temp.path + "missing/", out, std::nullopt};
    selectOutputFolder(state);
    EXPECT_EQ(ui.RecentOutFolders, "");
    selectOutputFolder(state);
    EXPECT_EQ(ui.RecentOutFolders, out);
    EXPECT_EQ(job.outputFolder, out);
    EXPECT_EQ(state.main.folderList->currentText().toStdString(), out);
    selectOutputFolder(state);  // cancelled
    EXPECT_EQ(job.outputFolder, out);
}

TEST_F(ConversionTest, AFolderWithALineFeedIsUsedButNotStored) {
    open();
    // A name with a line feed cannot go into the line-based, TAB-separated history, yet it is
    // still selected and converted into.
    const std::string odd = folder("odd\nname");
    script().folders = {odd};
    selectOutputFolder(state);
    EXPECT_EQ(ui.RecentOutFolders, "");
    EXPECT_EQ(state.main.folderList->currentText().toStdString(), odd);
    state.main.inputField->setText(QString::fromStdString(picture("in.png")));
    // The converted file lands in the folder as chosen.
    QTimer pressOk;
    QObject::connect(&pressOk, &QTimer::timeout, [this] {
        if (auto* dialog = state.main.frame->findChild<QWidget*>("progressDialog"))
            if (auto* ok = dialog->findChild<QPushButton*>("progressOk"); ok && ok->isEnabled()) ok->click();
    });
    pressOk.start(1);
    startConversion(state);
    // No warnings: the unstorable folder passes every check.
    EXPECT_TRUE(script().boxes.empty());
    EXPECT_EQ(listFolder(odd), std::vector<std::string>{"in.dds"});
    EXPECT_EQ(ui.RecentOutFolders, "");
}

// ---- drops ------------------------------------------------------------------

TEST_F(ConversionTest, DropsTakeEveryLocalFileAndNeverSplitANameAtALineFeed) {
    open();
    const std::string withLineFeed = picture("two\nlines.png");
    const std::string other = picture("other.png");
    // One remote URL and two local files. Only the local files become paths, in drop order.
    QMimeData data;
    data.setUrls({QUrl("https://example.invalid/remote.png"), QUrl::fromLocalFile(QString::fromStdString(withLineFeed)),
                  QUrl::fromLocalFile(QString::fromStdString(other))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(state.main.frame, &enter);
    // The window has to accept the drag on enter before the drop is sent.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(state.main.frame, &drop);
    // The drop posts a FilesDropped event instead of acting at once, so the test takes it from the
    // queue and dispatches it itself.
    ASSERT_TRUE(hasPendingEvent());
    const UiEvent event = waitForNextEvent();
    ASSERT_EQ(event.kind, EventKind::FilesDropped);
    EXPECT_EQ(event.paths, (std::vector<std::string>{withLineFeed, other}));
    dispatchEvent(state, event);
    // Two accepted files show as a count instead of a path.
    EXPECT_EQ(inputText(), "2 files");
    // chosenFiles is in byte order of the paths: 'other.png' sorts before 'two\nlines.png' because
    // 'o' < 't'.
    EXPECT_EQ(state.chosenFiles, (std::vector<std::string>{other, withLineFeed}));
    ASSERT_EQ(job.files.size(), 2u);
    EXPECT_EQ(job.files.count(withLineFeed), 1u);
}


// A drop takes the accepted files among its paths (one shows as its path,
// several as their count), or a folder dropped first.
TEST_F(ConversionTest, DroppedListsTakeTheAcceptedFilesOrAFolder) {
    open();
    const std::string good = picture("good.png");
    const std::string second = picture("second.PNG");
    const std::string jpg = temp.path + "photo.jpg";
    const std::string empty = temp.path + "empty.png";
    const std::string tree = folder("tree");
    writeFileBytes(jpg, readFileBytes(good));
    writeFileBytes(empty, "");
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string field;
        std::size_t files;
    };
    // good appears twice but counts once, so {second, jpg, good, good} gives 2 files. A folder is
    // taken only as the first path, and job.files then stays empty until Convert searches it.
    const std::vector<Case> cases{
        {"one accepted among refused ones: that file", {good, jpg, empty}, good, 1},
        {"a refused first file no longer hides the others", {jpg, good}, good, 1},
        {"two accepted: their count", {second, jpg, good, good}, "2 files", 2},
        {"only refused files: nothing", {jpg, empty}, "", 0},
        {"an empty list: nothing", {}, "", 0},
        // The folder is searched when Convert is pressed.
        {"a folder first: the folder", {tree, good}, tree, 0},
        {"a folder after a file: the file", {good, tree}, good, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session before each drop, so files from the previous case are not counted.
        newSession(state);
        // FilesDropped is dispatched directly with the case's paths, skipping Qt's drag handling.
        dispatchEvent(state, {EventKind::FilesDropped, kMainWindow, {}, ControlEvent::Click, kCommandNone, c.paths});
        EXPECT_EQ(inputText(), c.field);
        EXPECT_EQ(job.files.size(), c.files);
    }
}

// ---- Convert checks --------------------------------------------------------

struct WarningCase {
    const char* name;
    std::function<void(ConversionTest&)> arrange;
    std::string text;
    // The status line expected after the warning is closed.
    std::string statusAfter;
};

TEST_F(ConversionTest, EveryFailedCheckWarnsAndWritesNothing) {
    open();
    const std::string good = picture("good.png");
    const std::string out = folder("out");
    writeFileBytes(temp.path + "photo.jpg", readFileBytes(good));
    writeFileBytes(temp.path + "empty.png", "");
    writeFileBytes(temp.path + "empty-mark.png", "");
    const std::string stopped = "Conversion stopped";
    const std::string preparing = "Preparing...";
    // Types text straight into the field, bypassing addInputFile, so typing never sets an output
    // folder.
    auto input = [](const std::string& path) {
        return [path](ConversionTest& t) { t.state.main.inputField->setText(QString::fromStdString(path)); };
    };
    auto both = [](std::function<void(ConversionTest&)> a, std::function<void(ConversionTest&)> b) {
        return [a, b](ConversionTest& t) {
            a(t);
            b(t);
        };
    };
    // A good input, plus out appended to the folder list and selected, then the extra arrangement.
    // Every case built this way passes the input and folder checks and reaches the later ones.
    auto withOut = [&](std::function<void(ConversionTest&)> more) {
        return both(input(good), both([&out](ConversionTest& t) { t.state.main.folderList->addItem(QString::fromStdString(out));
                                                                  t.state.main.folderList->setCurrentIndex(t.state.main.folderList->count() - 1); },
                                      std::move(more)));
    };
    auto nothing = [](ConversionTest&) {};
    const std::string noInput = "No input file(s) found. Please, add valid file(s) and try again!";
    // Failures of the input, folder and number checks leave 'Conversion stopped'. The watermark
    // checks run once the status already reads 'Preparing...', and leave it there.
    const std::vector<WarningCase> cases{
        {"empty input field", nothing, noInput, stopped},
        {"blank input field", input("   "), noInput, stopped},
        {"a jpg", input(temp.path + "photo.jpg"), noInput, stopped},
        {"an empty png", input(temp.path + "empty.png"), noInput, stopped},
        {"no output folder (typing sets none)", input(good),
         "The output folder's field is empty. Please, select existed output folder and try again!", stopped},
        {"a history folder that is gone",
         both(input(good),
              [this](ConversionTest& t) {
                  // Listed but never created; the warning names it with a trailing '/' added.
                  t.state.main.folderList->addItem(QString::fromStdString(temp.path + "gone"));
                  t.state.main.folderList->setCurrentIndex(t.state.main.folderList->count() - 1);
              }),
         "The following output folder is invalid or doesn't exist:\n" + temp.path +
             "gone/\n\nPlease, correct the output path and try again!",
         stopped},
        {"resize width 0", withOut([](ConversionTest& t) {
             t.conversion.DoImageResize = 1;
             // A width of 0 is reported first, even though the height is 0 as well.
             t.conversion.ImageWidth = 0;
             t.conversion.ImageHeight = 0;
         }),
         "Invalid resize width value!", stopped},
        {"resize height 0", withOut([](ConversionTest& t) {
             t.conversion.DoImageResize = 1;
             // A valid width, so the height check is the one that fails.
             t.conversion.ImageWidth = 10;
             t.conversion.ImageHeight = 0;
         }),
         "Invalid resize height value!", stopped},
        {"a font the system cannot make", withOut([](ConversionTest& t) {
             t.conversion.DoWatermark = 1;
             // A face name no installed font matches; the warning quotes it as given.
             t.conversion.Font = "No Such Face 4711";
         }),
         "Unable to load selected font for a watermark: No Such Face 4711", preparing},
        {"no watermark picture", withOut([](ConversionTest& t) {
             t.conversion.DoWatermark = 2;
             t.conversion.Image = "";
         }),
         "Selected watermark image is invalid/empty!", preparing},
        {"a missing watermark picture", withOut([this](ConversionTest& t) {
             t.conversion.DoWatermark = 2;
             t.conversion.Image = temp.path + "nothing.png";
         }),
         "Unable to load selected file as a watermark image: " + temp.path + "nothing.png", preparing},
        {"a folder as watermark picture", withOut([&out](ConversionTest& t) {
             t.conversion.DoWatermark = 2;
             // A folder where a picture file is expected; it is refused with the same text as a
             // missing file.
             t.conversion.Image = out;
         }),
         "Unable to load selected file as a watermark image: " + out, preparing},
        {"an empty watermark picture", withOut([this](ConversionTest& t) {
             t.conversion.DoWatermark = 2;
             t.conversion.Image = temp.path + "empty-mark.png";
         }),
         "Unable to load selected file as a watermark image: " + temp.path + "empty-mark.png", preparing},
    };
    // The number settings the console refuses, from the console's own table.
    std::vector<WarningCase> all = cases;
    // Every case of the shared setting table is run again through the window, which must show the
    // console's error text without its prefix. The window and the console thus refuse the same
    // values in the same words.
    for (const SettingValueCase& c : settingValueCases())
        all.push_back({c.what, withOut([edit = c.edit](ConversionTest& t) { edit(t.conversion); }),
                       withoutErrorPrefix(c.consoleLine), stopped});
    for (const WarningCase& c : all) {
        SCOPED_TRACE(c.name);
        // Defaults first, then a sentinel history '/kept/' that every refused run must leave as it
        // is. This shows that no check stores the output folder before all checks have passed.
        ResetToDefaults(conversion, ui, false);
        ui.RecentOutFolders = "/kept/";
        newSession(state);
        script().boxes.clear();
        c.arrange(*this);
        startConversion(state);
        // Exactly one box: a failed check warns once and stops there.
        ASSERT_EQ(script().boxes.size(), 1u);
        EXPECT_EQ(script().boxes[0].title, "Warning");
        EXPECT_EQ(script().boxes[0].text, c.text);
        EXPECT_EQ(script().boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(script().boxes[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(status(), c.statusAfter);
        EXPECT_EQ(ui.RecentOutFolders, "/kept/");
        // Nothing was written to out, and no progress dialog is left behind.
        EXPECT_TRUE(listFolder(out).empty());
        EXPECT_FALSE(state.main.frame->findChild<QWidget*>("progressDialog"));
    }
}

// ---- the progress dialog ---------------------------------------------------

// What the dialog showed when its OK button became usable.
struct DialogResult {
    std::string title;
    std::string file;
    std::string time;
    bool timeVisible = false;
    // -1 until the driver has read the finished dialog.
    int barValue = -1;
    int barMaximum = -1;
    QRect barPlace;
    std::string status;
    // ANDed on every tick while OK is disabled, so it stays true only if the main window was
    // enabled on every tick of the run.
    bool mainEnabledDuringRun = true;
    bool dialogEnabled = false;
    bool modal = false;
    QSize size;
    // Set on the first tick that finds OK enabled; later ticks leave the result alone.
    bool seen = false;
    // A run of several files.
    std::string count;
    bool stopShown = false;
    bool failuresShown = false;
    std::string failures;
    // A maximum above 0 means the failure list had more lines than fit, so it can scroll.
    int failureScrollMaximum = 0;
    QRect failurePlace;
    QRect okPlace;
};

// Looks at the dialog on every tick of a timer that runs inside the
// dialog's own loop, and acts like the user.
struct DialogDriver {
    // The driver reads the window through this reference, and the dialog is looked up from
    // state.main.frame.
    AppState& state;
    QTimer timer;
    DialogResult result;
    // Called on each tick while OK is disabled; the tests use it to read mid-run text or to press
    // Stop or the close box.
    std::function<void(QWidget*)> whileRunning;  // optional, each tick before the result

    explicit DialogDriver(AppState& s) : state(s) {
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        // A 1 ms timer. Its ticks are delivered by whichever event loop is running, including the
        // one the progress dialog runs while the caller waits.
        timer.start(1);
    }

    void tick() {
        // Looked up by object name on every tick, because the dialog only exists during a run.
        auto* dialog = state.main.frame->findChild<QWidget*>("progressDialog");
        if (!dialog || !dialog->isVisible()) return;
        auto* ok = dialog->findChild<QPushButton*>("progressOk");
        // A disabled OK means the run is still going.
        if (!ok->isEnabled()) {
            result.mainEnabledDuringRun = result.mainEnabledDuringRun && state.main.client->isEnabled() && state.main.menuBar->isEnabled();
            if (whileRunning) whileRunning(dialog);
            return;
        }
        // Read only once, since the dialog can still be visible for a tick after OK was clicked.
        if (result.seen) return;
        result.seen = true;
        result.title = dialog->windowTitle().toStdString();
        result.file = dialog->findChild<QLabel*>("progressFile")->text().toStdString();
        auto* time = dialog->findChild<QLabel*>("progressTime");
        result.time = time->text().toStdString();
        result.timeVisible = time->isVisibleTo(dialog);
        auto* bar = dialog->findChild<QProgressBar*>("progressBar");
        result.barValue = bar->value();
        result.barMaximum = bar->maximum();
        result.barPlace = bar->geometry();
        result.status = state.main.statusText->text().toStdString();
        result.dialogEnabled = dialog->isEnabled();
        result.modal = dialog->windowModality() == Qt::WindowModal;
        result.okPlace = ok->geometry();
        // These widgets may be absent; if they are, the defaults in result stay.
        if (auto* count = dialog->findChild<QLabel*>("progressCount")) result.count = count->text().toStdString();
        if (auto* stop = dialog->findChild<QPushButton*>("progressStop")) result.stopShown = stop->isVisibleTo(dialog);
        if (auto* list = dialog->findChild<QPlainTextEdit*>("progressFailures")) {
            result.failuresShown = list->isVisibleTo(dialog);
            result.failures = list->toPlainText().toStdString();
            result.failureScrollMaximum = list->verticalScrollBar()->maximum();
            result.failurePlace = list->geometry();
        }
        result.size = dialog->size();
        // Clicking OK ends the dialog, so the call that opened it can return.
        ok->click();
    }
};

// Writes what a worker reports under the mutex that guards these fields, so the dialog never reads
// a half-written file name. index is 1-based, as the title 'Converting (2/5)' shows after index 2
// of 5.
void publish(BatchProgress& progress, std::int32_t index, const std::string& file, std::int64_t millis) {
    std::lock_guard lock(progress.mutex);
    progress.currentIndex = index;
    progress.currentFile = file;
    progress.lastFileMillis = millis;
}
// Sets fileCount to the number of converted files; the fake workers call this last and then
// return.
void finish(BatchProgress& progress, std::int32_t converted) {
    std::lock_guard lock(progress.mutex);
    progress.fileCount = converted;
}
// Spins in 1 ms sleeps until the flag is set. The worker thread blocks here while the UI side,
// through a driver hook or onBox, decides when to release it.
void waitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ConversionTest, ARealConversionCompletesAndReturnsTheWindow) {
    open();
    const std::string input = picture("real.png", 16);
    const std::string out = folder("out");
    // The blanks around the typed path are trimmed before the file is used.
    state.main.inputField->setText(QString::fromStdString("  " + input + " "));
    script().folders = {out};
    selectOutputFolder(state);
    DialogDriver driver(state);
    startConversion(state);
    const DialogResult& r = driver.result;
    ASSERT_TRUE(r.seen);
    EXPECT_EQ(r.title, "Conversion complete (1/1)");
    EXPECT_EQ(r.file, "Files converted: 1 of 1");
    EXPECT_FALSE(r.timeVisible);
    // The bar's maximum is the file count plus one: 2 for one file, 4 for three, 6 for five. A
    // finished run fills the bar.
    EXPECT_EQ(r.barValue, 2);
    EXPECT_EQ(r.barMaximum, 2);
    EXPECT_EQ(r.barPlace, QRect(10, 50, 280, 20));
    EXPECT_EQ(r.size, QSize(300, 130));
    EXPECT_EQ(r.status, "Conversion complete");
    // The main window is disabled for the whole run, while the modal dialog itself stays enabled.
    EXPECT_FALSE(r.mainEnabledDuringRun);
    EXPECT_TRUE(r.dialogEnabled);
    EXPECT_TRUE(r.modal);
    EXPECT_TRUE(script().boxes.empty());
    EXPECT_TRUE(state.main.client->isEnabled());
    EXPECT_TRUE(state.main.menuBar->isEnabled());
    EXPECT_FALSE(state.main.frame->findChild<QWidget*>("progressDialog"));
    // openDialog is back to kNoDialog once the dialog is gone.
    EXPECT_EQ(state.openDialog, kNoDialog);
    EXPECT_EQ(status(), "Conversion complete");
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"real.dds"});
    const DdsImage dds = readDdsFile(out + "real.dds");
    ASSERT_TRUE(dds.ok) << dds.error;
    EXPECT_EQ(dds.header.width, 16u);
    // A 16x16 input gets its full mip chain.
    EXPECT_EQ(dds.header.mipMapCount, fullMipCount(16, 16));
    // View Texture shows this file beside its PNG.
    EXPECT_EQ(state.lastWrittenTexture, out + "real.dds");
    EXPECT_EQ(state.lastTextureSource, input);
}

// A name from an old archive, in Latin-1: Qt shows the odd byte as U+FFFD,
// but the file is dropped, listed, typed over and converted under its own
// bytes.
TEST_F(ConversionTest, ANameThatIsNotUtf8IsConvertedFromADropAndFromTheHistory) {
    open();
    const std::string input = picture("caf\xe9.png", 16);
    const std::string out = folder("d\xe9j\xe0");
    ui.RecentOutFolders = out;
    job.outputFolder = out;
    fillOutputFolderList(state);
    ASSERT_EQ(state.main.folderList->count(), 1);
    // The shown text carries the replacement character in place of the byte that is not valid
    // UTF-8.
    EXPECT_TRUE(state.main.folderList->currentText().contains(QChar(0xFFFD)));

    QMimeData data;
    // Percent-encoding the raw bytes keeps them exact in the URL, where building it from a decoded
    // QString would replace the odd byte.
    const QByteArray encoded = "file://" + QByteArray::fromStdString(input).toPercentEncoding("/");
    data.setUrls({QUrl::fromEncoded(encoded)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(state.main.frame, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(state.main.frame, &drop);
    ASSERT_TRUE(hasPendingEvent());
    const UiEvent event = waitForNextEvent();
    ASSERT_EQ(event.kind, EventKind::FilesDropped);
    EXPECT_EQ(event.paths, std::vector<std::string>{input});
    dispatchEvent(state, event);
    ASSERT_EQ(job.files.size(), 1u);
    // The stored path holds the file system's raw bytes, not the form with the replacement
    // character.
    EXPECT_EQ(job.files.begin()->first, input);

    DialogDriver driver(state);
    startConversion(state);
    ASSERT_TRUE(driver.result.seen);
    EXPECT_EQ(driver.result.title, "Conversion complete (1/1)");
    EXPECT_TRUE(script().boxes.empty());
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"caf\xe9.dds"});
    // The run leaves the history unchanged, because the folder was already its only entry.
    EXPECT_EQ(ui.RecentOutFolders, out);
}

// What the open-file and folder dialogs and the fields give back, as Qt
// shows it, leads to the file's own bytes where that is unambiguous.
TEST_F(ConversionTest, ShownNamesLeadBackToTheBytesOfTheFileSystem) {
    const std::string latin1 = picture("caf\xe9.png");
    const std::string utf8 = picture("caf\xc3\xa9.png");
    const std::string sub = folder("\xe0 b");
    writeFileBytes(sub + "n\xe9.png", "x");
    // twinA and twinB differ in one byte that is not valid UTF-8, and the test expects both to
    // show alike.
    const std::string twinA = folder("twins") + "t\xe8.png", twinB = temp.path + "twins/t\xe9.png";
    writeFileBytes(twinA, "a");
    writeFileBytes(twinB, "b");
    // Qt's decoding of the raw name, the text a dialog or a field would display.
    const auto shown = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
    struct Case {
        const char* name;
        QString text;
        std::string path;
    };
    const std::vector<Case> cases{
        {"a Latin-1 file name", shown(latin1), latin1},
        {"valid UTF-8 stays as it is", shown(utf8), utf8},
        {"an odd folder and an odd file in it", shown(sub + "n\xe9.png"), sub + "n\xe9.png"},
        {"a folder with a trailing slash", shown(sub), sub},
        {"two names shown alike: the text itself", shown(twinA), shown(twinA).toStdString()},
        {"a name that is not there: the text itself", shown(temp.path + "gone\xe9.png"),
         shown(temp.path + "gone\xe9.png").toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystemPath(c.text), c.path);
    }
    // typedPath trims the blanks before mapping the text back to the file system's bytes.
    EXPECT_EQ(typedPath("  " + shown(latin1) + " "), latin1);
}

struct OutcomeCase {
    const char* name;
    std::int32_t converted;
    std::string title;
    std::string file;
    std::string status;
    int barValue;
};

// A fast worker ends before any pass has seen its index: the title still
// counts the file. Nothing converted is not a success.
TEST_F(ConversionTest, TheResultReadsTheIndexAfterTheWorkerEndedAndCountsConvertedFiles) {
    // Each worker publishes and finishes without waiting, so it may end before the dialog ever
    // looks. The result must still read index 1 after the end, and zero converted files is
    // reported as stopped, not complete.
    open();
    const std::vector<OutcomeCase> cases{
        {"converted", 1, "Conversion complete (1/1)", "Files converted: 1 of 1", "Conversion complete", 2},
        {"nothing converted", 0, "Conversion stopped (1/1)", "Files converted: 0 of 1", "Conversion stopped", 2},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver driver(state);
        runProgressDialog(state, 1, [&c](BatchProgress& progress) {
            publish(progress, 1, "/in/fast.png", 0);
            finish(progress, c.converted);
        });
        EXPECT_EQ(driver.result.title, c.title);
        EXPECT_EQ(driver.result.file, c.file);
        EXPECT_EQ(driver.result.status, c.status);
        EXPECT_EQ(driver.result.barValue, c.barValue);
    }
}

struct StopCase {
    const char* name;
    MessageAnswer answer;
    std::int32_t convertedAnyway;  // what the worker reports after the file in hand
    std::string title;
    std::string file;
    bool workerSawStop;
};

TEST_F(ConversionTest, TheStopQuestionDecidesByTheConvertedCount) {
    open();
    const std::vector<StopCase> cases{
        {"Yes, the file was not converted", MessageAnswer::Yes, 0, "Conversion stopped (1/1)", "Conversion stopped",
         true},
        {"Yes, but the file was converted anyway", MessageAnswer::Yes, 1, "Conversion complete (1/1)",
         "Files converted: 1 of 1", true},
        {"No goes on", MessageAnswer::No, 1, "Conversion complete (1/1)", "Files converted: 1 of 1", false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> release{false};
        std::atomic<bool> sawStop{false};
        bool closeAsked = false;
        script().boxes.clear();
        script().answers = {c.answer};
        script().onBox = [&release] { release = true; };
        DialogDriver driver(state);
        driver.whileRunning = [&closeAsked](QWidget* dialog) {
            // Acts only once, and only after the title shows the file in hand.
            if (closeAsked || dialog->windowTitle() != "Converting (1/1)") return;
            closeAsked = true;
            dialog->close();  // the close box: the dialog stays and asks
        };
        // The fake worker blocks until the question has been shown, then records whether running
        // was cleared, and only then reports its count.
        runProgressDialog(state, 1, [&](BatchProgress& progress) {
            publish(progress, 1, "/in/slow.png", 0);
            waitFor(release);
            sawStop = !progress.running;
            // The count it reports decides the outcome: with Yes, a count of 1 still ends as
            // complete.
            finish(progress, c.convertedAnyway);
        });
        ASSERT_EQ(script().boxes.size(), 1u);
        EXPECT_EQ(script().boxes[0].title, "Warning");
        EXPECT_EQ(script().boxes[0].text, "Do you want to break the conversion?");
        EXPECT_EQ(script().boxes[0].buttons, MessageButtons::YesNo);
        // Only a Yes clears running; a No lets the worker carry on.
        EXPECT_EQ(sawStop, c.workerSawStop);
        EXPECT_EQ(driver.result.title, c.title);
        EXPECT_EQ(driver.result.file, c.file);
    }
}

// A steady stream of events must not keep the result from showing: the
// worker is looked at on every pass, not only after a quiet 15 ms.
TEST_F(ConversionTest, AStreamOfEventsDoesNotStarveThePoll) {
    open();
    std::atomic<bool> workDone{false};
    int postedAfterDone = 0;
    bool okEnabled = false;
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [&] {
        if (auto* dialog = state.main.frame->findChild<QWidget*>("progressDialog"))
            okEnabled = okEnabled || dialog->findChild<QPushButton*>("progressOk")->isEnabled();
        // Once OK is enabled, or after 2000 posts past the end of the work, the flood stops.
        if (okEnabled || postedAfterDone >= 2000) return;  // a starved loop ends once the flood stops
        if (workDone) ++postedAfterDone;
        // Two posted events per timer pass, so the event queue is never empty while the worker
        // runs.
        postControl(kMainWindow, kFolderListControl, ControlEvent::Change);
        postControl(kProgressWindow, kProgressBar, ControlEvent::Click);
    });
    // A 0 ms timer fires on every pass of the event loop.
    flood.start(0);
    DialogDriver driver(state);
    runProgressDialog(state, 1, [&](BatchProgress& progress) {
        publish(progress, 1, "/in/x.png", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finish(progress, 1);
        workDone = true;
    });
    flood.stop();
    clearEvents();
    EXPECT_EQ(driver.result.title, "Conversion complete (1/1)");
    // Fewer than 50 passes after the worker ended means the dialog noticed the end promptly.
    EXPECT_LT(postedAfterDone, 50);
}

TEST_F(ConversionTest, TheFileLineIsShortenedToTheDialogWidth) {
    open();
    // 1 + 120 + 1 + 100 + 4 = 226 characters, far more than the 280-pixel label can show.
    const std::string longPath = "/" + std::string(120, 'p') + "/" + std::string(100, 'q') + ".png";
    std::atomic<bool> release{false};
    std::string shown;
    int charWidth = 0;
    DialogDriver driver(state);
    driver.whileRunning = [&](QWidget* dialog) {
        if (dialog->windowTitle() != "Converting (1/1)" || release) return;
        shown = dialog->findChild<QLabel*>("progressFile")->text().toStdString();
        // An average advance over nine mixed characters, integer-divided, so 280 / charWidth is
        // the character budget the test expects for the 280-pixel label.
        charWidth = QFontMetrics(dialog->font()).horizontalAdvance("abc123:\\-") / 9;
        release = true;
    };
    runProgressDialog(state, 1, [&](BatchProgress& progress) {
        publish(progress, 1, longPath, 0);
        waitFor(release);
        finish(progress, 1);
    });
    ASSERT_GT(charWidth, 0);
    // The shortened path keeps the start and the end of the name.
    EXPECT_EQ(shown, shortenPath(longPath, 280 / charWidth));
    EXPECT_LT(shown.size(), longPath.size());
    EXPECT_EQ(shown.substr(0, 3), "/pp");
    EXPECT_EQ(shown.substr(shown.size() - 6), "qq.png");
}

TEST_F(ConversionTest, FiveFilesShowTheRemainingTime) {
    open();
    std::atomic<bool> release{false};
    std::string during;
    bool visible = false;
    QRect barPlace;
    DialogDriver driver(state);
    driver.whileRunning = [&](QWidget* dialog) {
        if (dialog->windowTitle() != "Converting (2/5)" || release) return;
        auto* time = dialog->findChild<QLabel*>("progressTime");
        during = time->text().toStdString();
        visible = time->isVisibleTo(dialog);
        barPlace = dialog->findChild<QProgressBar*>("progressBar")->geometry();
        release = true;
    };
    runProgressDialog(state, 5, [&](BatchProgress& progress) {
        publish(progress, 1, "/in/1.png", 0);
        // The second file took 2000 ms, and that last file's time drives the estimate for the
        // files still to come.
        publish(progress, 2, "/in/2.png", 2000);
        waitFor(release);
        finish(progress, 5);
    });
    EXPECT_EQ(during, "Time Remaining: 00:00:08");  // 2 s x (5 - 2 + 1) files
    EXPECT_TRUE(visible);
    // Below the file, the count line and the time line.
    EXPECT_EQ(barPlace, QRect(10, 80, 280, 20));
    // A finished run shows no remaining time.
    EXPECT_EQ(driver.result.time, "Time Remaining: 00:00:00");
    EXPECT_EQ(driver.result.title, "Conversion complete (2/5)");
    EXPECT_EQ(driver.result.file, "Conversion complete");
    EXPECT_EQ(driver.result.count, "Files converted: 5 of 5");
    // Five files: the bar's maximum is 6, and it is full.
    EXPECT_EQ(driver.result.barValue, 6);
}

// ---- several files ---------------------------------------------------------

// n of a "Files converted: n of m" line; -1 for any other text.
int convertedFromLine(const std::string& line) {
    int converted = -1, total = -1;
    // Both numbers must be read; a line such as 'Files converted: 3' fills only one and gives -1.
    return std::sscanf(line.c_str(), "Files converted: %d of %d", &converted, &total) == 2 ? converted : -1;
}

// Regular files below root, relative to it and sorted. root must end in '/' for the substr to drop
// the separator, as folder() guarantees.
std::vector<std::string> treeFiles(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path().string().substr(root.size()));
    std::sort(files.begin(), files.end());
    return files;
}

// File > Add Input Folder... takes the folder; Convert converts every PNG
// below it into the same subfolders, and the result lists the file that
// failed with its reason.
TEST_F(ConversionTest, TheAddInputFolderCommandConvertsTheTreeAndListsTheFailedFile) {
    open();
    const std::string art = folder("art");
    std::filesystem::create_directories(art + "sub/deep");
    // picture() writes into temp.path, and only its bytes are copied into art, so the temp copies
    // stay outside the converted tree.
    writeFileBytes(art + "a.png", readFileBytes(picture("a.png", 16)));
    writeFileBytes(art + "sub/b.PNG", readFileBytes(picture("b.png", 8)));
    writeFileBytes(art + "sub/deep/c.png", readFileBytes(picture("c.png", 4)));
    // A .png that is not a picture fails, and notes.txt is not counted: 4 files found, 3
    // converted.
    writeFileBytes(art + "broken.png", "not a picture at all");
    writeFileBytes(art + "notes.txt", "x");
    const std::string out = folder("out");
    // Folder answers in order: a cancel for the first Add Input Folder, art for the second, then
    // the output folder.
    script().folders = {std::nullopt, art, out};
    const UiEvent addFolder{EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandAddInputFolder, {}};
    dispatchEvent(state, addFolder);  // cancelled
    EXPECT_EQ(inputText(), "");
    dispatchEvent(state, addFolder);
    EXPECT_EQ(script().folderTitles, (std::vector<std::string>{"Select Input Folder", "Select Input Folder"}));
    EXPECT_EQ(inputText(), art);
    EXPECT_EQ(job.outputFolder, art);  // while none was shown, the input folder
    selectOutputFolder(state);
    EXPECT_EQ(job.outputFolder, out);

    DialogDriver driver(state);
    startConversion(state);
    const DialogResult& r = driver.result;
    ASSERT_TRUE(r.seen);
    EXPECT_EQ(r.title, "Conversion complete (4/4)");
    EXPECT_EQ(r.file, "Conversion complete");
    EXPECT_EQ(r.count, "Files converted: 3 of 4");
    EXPECT_FALSE(r.stopShown);
    EXPECT_TRUE(r.failuresShown);
    EXPECT_EQ(r.failures, art + "broken.png: not a PNG picture, or a damaged one");
    EXPECT_EQ(r.size.width(), 480);
    // The failure list sits above OK, and OK fits inside the dialog.
    EXPECT_LT(r.failurePlace.bottom(), r.okPlace.top());
    EXPECT_LE(r.okPlace.bottom(), r.size.height() - 1);
    EXPECT_EQ(status(), "Conversion complete");
    EXPECT_EQ(treeFiles(out), (std::vector<std::string>{"a.dds", "sub/b.dds", "sub/deep/c.dds"}));
    for (const auto& [name, size] : {std::pair{"a.dds", 16u}, {"sub/b.dds", 8u}, {"sub/deep/c.dds", 4u}}) {
        const DdsImage dds = readDdsFile(out + name);
        ASSERT_TRUE(dds.ok) << name << ": " << dds.error;
        EXPECT_EQ(dds.header.width, size) << name;
    }
}

// Add Input File... takes several files: the field counts them, each is
// converted into the output folder, and typing over the count goes back to
// a path.
TEST_F(ConversionTest, TheFileDialogTakesSeveralFilesAndTheFieldCountsThem) {
    open();
    const std::string first = picture("first.png");
    const std::string other = folder("x") + "second.png";
    // Written at temp.path and then moved into x/ by copying and deleting, so temp.path keeps only
    // first.png and photo.jpg.
    writeFileBytes(other, readFileBytes(picture("tmp.png", 4)));
    std::filesystem::remove(temp.path + "tmp.png");
    const std::string jpg = temp.path + "photo.jpg";
    writeFileBytes(jpg, "x");
    const std::string out = folder("out");
    // The dialog returns three paths; the jpg is dropped, leaving 2.
    script().fileLists = {{other, jpg, first}};
    script().folders = {out};
    ASSERT_TRUE(selectInputFile(state));
    EXPECT_EQ(inputText(), "2 files");
    EXPECT_EQ(job.outputFolder, temp.path);  // the folder of the first in path order
    selectOutputFolder(state);
    DialogDriver driver(state);
    startConversion(state);
    ASSERT_TRUE(driver.result.seen);
    EXPECT_EQ(driver.result.title, "Conversion complete (2/2)");
    EXPECT_EQ(driver.result.file, "Conversion complete");
    EXPECT_EQ(driver.result.count, "Files converted: 2 of 2");
    EXPECT_FALSE(driver.result.failuresShown);
    // Two files without failures give 300x140, 10 px taller than the single-file dialog's 300x130.
    EXPECT_EQ(driver.result.size, QSize(300, 140));
    EXPECT_EQ(listFolder(out), (std::vector<std::string>{"first.dds", "second.dds"}));

    // Typed over, the field names one file again.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    // Typing over the '2 files' text makes the field name one path again.
    state.main.inputField->setText(QString::fromStdString(other));
    DialogDriver again(state);
    startConversion(state);
    EXPECT_EQ(again.result.title, "Conversion complete (1/1)");
    EXPECT_EQ(listFolder(out), std::vector<std::string>{"second.dds"});
}

// The input field takes a folder or a pattern typed in, as -i does.
TEST_F(ConversionTest, AFolderOrPatternTypedIntoTheFieldIsConverted) {
    open();
    const std::string in = folder("in");
    std::filesystem::create_directories(in + "sub");
    writeFileBytes(in + "one.png", readFileBytes(picture("one.png")));
    writeFileBytes(in + "two.PNG", readFileBytes(picture("two.png")));
    writeFileBytes(in + "sub/three.png", readFileBytes(picture("three.png")));
    const std::string out = folder("out");
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases{
        {"a folder without the slash", temp.path + "in", {"one.dds", "sub/three.dds", "two.dds"}},
        {"a folder with blanks around it", "  " + in + " ", {"one.dds", "sub/three.dds", "two.dds"}},
        {"a pattern: its folder only", in + "t*.png", {"two.dds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        // Each case sets the output folder through the history and the list, as a real session
        // does.
        ui.RecentOutFolders = out;
        job.outputFolder = out;
        fillOutputFolderList(state);
        state.main.inputField->setText(QString::fromStdString(c.typed));
        DialogDriver driver(state);
        startConversion(state);
        EXPECT_TRUE(script().boxes.empty());
        EXPECT_EQ(treeFiles(out), c.written);
    }
    // An empty folder is refused as a missing file is.
    state.main.inputField->setText(QString::fromStdString(folder("empty")));
    startConversion(state);
    ASSERT_EQ(script().boxes.size(), 1u);
    EXPECT_EQ(script().boxes[0].text, "No input file(s) found. Please, add valid file(s) and try again!");
}

// While several files convert the dialog shows the file in hand, "File i
// of N" under it, the bar at i, and Stop beside the disabled OK.
TEST_F(ConversionTest, TheDialogOfSeveralFilesCountsThemOnItsBar) {
    open();
    std::atomic<bool> release{false};
    std::string file, count;
    int bar = -1;
    bool stopEnabled = false;
    QRect stopPlace, okPlace, barPlace;
    QSize size;
    DialogDriver driver(state);
    driver.whileRunning = [&](QWidget* dialog) {
        if (dialog->windowTitle() != "Converting (2/3)" || release) return;
        file = dialog->findChild<QLabel*>("progressFile")->text().toStdString();
        count = dialog->findChild<QLabel*>("progressCount")->text().toStdString();
        bar = dialog->findChild<QProgressBar*>("progressBar")->value();
        barPlace = dialog->findChild<QProgressBar*>("progressBar")->geometry();
        auto* stop = dialog->findChild<QPushButton*>("progressStop");
        // isVisible rather than isVisibleTo, because the Stop button must really be on screen.
        stopEnabled = stop->isVisible() && stop->isEnabled();
        stopPlace = stop->geometry();
        okPlace = dialog->findChild<QPushButton*>("progressOk")->geometry();
        size = dialog->size();
        release = true;
    };
    runProgressDialog(state, 3, [&](BatchProgress& progress) {
        publish(progress, 1, "/in/one.png", 0);
        publish(progress, 2, "/in/two.png", 0);
        waitFor(release);
        finish(progress, 3);
    });
    EXPECT_EQ(file, "/in/two.png");
    EXPECT_EQ(count, "File 2 of 3");
    // The bar sits at the index of the file in hand.
    EXPECT_EQ(bar, 2);
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(stopPlace.intersects(okPlace));
    EXPECT_LT(barPlace.bottom(), stopPlace.top());
    EXPECT_LE(okPlace.right(), size.width() - 1);
    EXPECT_EQ(driver.result.title, "Conversion complete (2/3)");
    EXPECT_EQ(driver.result.file, "Conversion complete");
    EXPECT_EQ(driver.result.count, "Files converted: 3 of 3");
    EXPECT_EQ(driver.result.barValue, 4);
    EXPECT_FALSE(driver.result.stopShown);
    EXPECT_EQ(driver.result.okPlace, QRect(110, okPlace.y(), 80, 25));  // alone, in the middle
}

struct SeveralStopCase {
    const char* name;
    MessageAnswer answer;
    std::int32_t converted;  // what the worker reports
    std::string title;
    std::string file;
    std::string count;
};

// Stop asks the stop question; a Yes lets the worker finish the files in
// hand and take no further one, and the result counts what was written.
TEST_F(ConversionTest, StopAsksAndAYesEndsTheRunAfterTheFilesInHand) {
    open();
    const std::vector<SeveralStopCase> cases{
        {"Yes", MessageAnswer::Yes, 2, "Conversion stopped (2/4)", "Conversion stopped", "Files converted: 2 of 4"},
        {"No goes on", MessageAnswer::No, 4, "Conversion complete (2/4)", "Conversion complete", "Files converted: 4 of 4"},
    };
    for (const SeveralStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> release{false};
        std::atomic<bool> sawStop{false};
        bool clicked = false;
        script().boxes.clear();
        script().answers = {c.answer};
        script().onBox = [&release] { release = true; };
        DialogDriver driver(state);
        driver.whileRunning = [&clicked](QWidget* dialog) {
            if (clicked || dialog->windowTitle() != "Converting (2/4)") return;
            clicked = true;
            // Stop asks the same question as the close box does in the single-file test.
            dialog->findChild<QPushButton*>("progressStop")->click();
        };
        runProgressDialog(state, 4, [&](BatchProgress& progress) {
            // Only index 2 is published, so the title stays 'Converting (2/4)' while the question
            // is open.
            publish(progress, 2, "/in/two.png", 0);
            waitFor(release);
            sawStop = !progress.running;
            finish(progress, c.converted);
        });
        ASSERT_EQ(script().boxes.size(), 1u);
        EXPECT_EQ(script().boxes[0].text, "Do you want to break the conversion?");
        EXPECT_EQ(script().boxes[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(sawStop, c.answer == MessageAnswer::Yes);
        EXPECT_EQ(driver.result.title, c.title);
        EXPECT_EQ(driver.result.file, c.file);
        EXPECT_EQ(driver.result.count, c.count);
        // The status line follows the answer: Yes ends as stopped, No as complete.
        EXPECT_EQ(status(), c.answer == MessageAnswer::Yes ? "Conversion stopped" : "Conversion complete");
    }
}

// Stop during a real run of eight files: the files in hand are finished
// and kept whole, no further file is started, and the count says so.
TEST_F(ConversionTest, StoppingARealRunKeepsWhatTheFilesInHandWrote) {
    open();
    const std::string in = folder("in");
    const std::string out = folder("out");
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // 512x512 pictures make each file slow enough to convert that Stop is clicked while files
        // remain. The temp copies are removed, so only in/ holds them.
        writeFileBytes(in + name, readFileBytes(picture(name, 512)));
        std::filesystem::remove(temp.path + name);
    }
    ui.RecentOutFolders = out;
    job.outputFolder = out;
    fillOutputFolderList(state);
    state.main.inputField->setText(QString::fromStdString(in));
    script().answers = {MessageAnswer::Yes};
    bool clicked = false;
    DialogDriver driver(state);
    driver.whileRunning = [&clicked](QWidget* dialog) {
        // Presses Stop on the first tick that sees the running title.
        if (clicked || !dialog->windowTitle().startsWith("Converting (")) return;
        clicked = true;
        dialog->findChild<QPushButton*>("progressStop")->click();
    };
    startConversion(state);
    ASSERT_TRUE(driver.result.seen);
    ASSERT_EQ(script().boxes.size(), 1u);
    const int converted = convertedFromLine(driver.result.count);
    EXPECT_EQ(driver.result.file, "Conversion stopped");
    // At least one and fewer than eight files are converted; the exact count depends on timing.
    EXPECT_GE(converted, 1);
    EXPECT_LT(converted, 8);
    const std::vector<std::string> written = listFolder(out);
    // Every written file is counted, and each one carries a full mip chain, so no half-written
    // file is left.
    EXPECT_EQ(static_cast<int>(written.size()), converted);
    for (const std::string& name : written) {
        const DdsImage dds = readDdsFile(out + name);
        ASSERT_TRUE(dds.ok) << name << ": " << dds.error;
        EXPECT_EQ(dds.header.mipMapCount, fullMipCount(512, 512)) << name;
    }
}

// A long list of failed files scrolls inside the wider dialog; OK stays
// below it.
TEST_F(ConversionTest, ALongListOfFailedFilesScrolls) {
    open();
    DialogDriver driver(state);
    // 50 files in the run: 40 failures are listed and 10 converted.
    runProgressDialog(state, 50, [](BatchProgress& progress) {
        publish(progress, 50, "/in/f49.png", 1000);
        {
            std::lock_guard lock(progress.mutex);
            for (int i = 0; i < 40; ++i)
                progress.failures.push_back({"/in/f" + std::to_string(i) + ".png", "not a regular file"});
        }
        finish(progress, 10);
    });
    const DialogResult& r = driver.result;
    ASSERT_TRUE(r.seen);
    EXPECT_EQ(r.file, "Conversion complete");
    EXPECT_EQ(r.count, "Files converted: 10 of 50");
    EXPECT_TRUE(r.failuresShown);
    // 40 lines joined by 39 newlines, in the order they were reported.
    EXPECT_EQ(std::count(r.failures.begin(), r.failures.end(), '\n'), 39);
    EXPECT_EQ(r.failures.substr(0, r.failures.find('\n')), "/in/f0.png: not a regular file");
    // A maximum above 0 means the list holds more lines than its height shows.
    EXPECT_GT(r.failureScrollMaximum, 0);
    EXPECT_EQ(r.size.width(), 480);
    EXPECT_LT(r.failurePlace.bottom(), r.okPlace.top());
    EXPECT_LE(r.okPlace.bottom(), r.size.height() - 1);
    EXPECT_LE(r.failurePlace.right(), r.size.width() - 1);
}

// ---- text helpers ----------------------------------------------------------

TEST(ShortenPath, KeepsBothEnds) {
    const std::string sixty = std::string(30, 'a') + std::string(30, 'b');
    struct Case {
        std::string text;
        int max;
        std::string expected;
    };
    // With max 40, 40 - 3 = 37 characters remain for the two ends, 18 before and 18 after with the
    // odd one dropped, giving 39. With max 59, 28 + 3 + 28 = 59. A limit below 4 leaves only
    // '...', and multi-byte characters count once each.
    const std::vector<Case> cases{
        {sixty, 40, std::string(18, 'a') + "..." + std::string(18, 'b')},
        {sixty, 60, sixty},
        {sixty, 59, std::string(28, 'a') + "..." + std::string(28, 'b')},
        {"", 0, ""},
        {"abcdef", 3, "..."},
        {"abcdef", 1, "..."},
        {"abcdef", 0, "..."},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC", 5, "\xC3\xA4...\xC3\xBC"},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(shortenPath(c.text, c.max), c.expected) << c.text << " " << c.max;
    // 18 + 3 + 18 ASCII characters are 39 bytes, one below the limit.
    EXPECT_EQ(shortenPath(sixty, 40).size(), 39u);
}

// Negative and sub-second times show zero, and whole seconds are truncated (999 ms gives
// 00:00:00). 3723000 ms is 1 h 2 min 3 s. From 86400000 ms on, a day count with 'd:' comes first,
// and the day count has no upper cap (400 days).
TEST(FormatDuration, HoursMinutesSecondsAndDays) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {-5, "00:00:00"},          {0, "00:00:00"},           {999, "00:00:00"},
        {1000, "00:00:01"},        {59999, "00:00:59"},       {60000, "00:01:00"},
        {3723000, "01:02:03"},     {86399000, "23:59:59"},    {86400000, "1d:00:00:00"},
        {90061000, "1d:01:01:01"}, {1000LL * 86400 * 400 + 5000, "400d:00:00:05"},
    };
    for (const auto& [millis, text] : cases) EXPECT_EQ(formatDuration(millis), text) << millis;
}

}  // namespace
