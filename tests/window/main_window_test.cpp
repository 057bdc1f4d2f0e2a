// The main window built in-process: layout numbers, menus, toolbar, field
// buttons, shortcuts, the loop's dispatch and the shutdown rules.
#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "window/screenshot.h"
#include "window/window_mode.h"
#include "settings/config_file.h"
#include "test_support.h"
#include "ui/choosers.h"
#include "ui/elided_paths.h"
#include "ui/events.h"
#include "window_test_support.h"

namespace {

// Counts calls of the update-check hook. It is a global because countUpdateCheck receives only the
// AppState and so has nowhere else to count. SetUp zeroes it, so each test starts from no checks.
int updateChecks = 0;
void countUpdateCheck(AppState&) { ++updateChecks; }

// Builds the real main window inside the test process. The records it reads and writes (state, ui,
// job, conversion) come from WindowRecords. Each test builds the window itself, through open or
// buildMainWindow, so it can set stored values first.
struct MainWindowTest : ::testing::Test, WindowRecords {

    void SetUp() override {
        // Fresh records come first, then the hook. The hook must be in place before any open,
        // since an opening in normal run mode calls it once.
        prepareRecords();
        state.scheduledUpdateCheck = countUpdateCheck;
        updateChecks = 0;
    }
    // Several tests call TearDown themselves between rebuilds, and the framework calls it again
    // after the test body, so it runs after every window that gets built. Clearing the queue keeps
    // events posted by one window from reaching the next checks.
    void TearDown() override {
        destroyMainWindow(state.main);
        clearEvents();
    }

    // The stored width is set before building because the build places the window from the stored
    // geometry. 510 is the narrowest client width the window takes, so the default opens it at its
    // minimum.
    void open(int width = 510) {
        ui.Width = width;
        ASSERT_TRUE(buildMainWindow(state));
        finishMainWindow(state);
        // Lets the show and the first layout pass finish, so any geometry read afterwards is the
        // laid-out one.
        QApplication::processEvents();
    }

    // Resizes the frame; the client area follows through the layout.
    void resizeFrame(int width, int height) {
        state.main.frame->resize(width, height);
        QApplication::processEvents();
    }
    int frameHeight() const { return state.main.frame->height(); }

    // Collects what is queued right now without dispatching any of it, in the order it was posted.
    // waitForNextEvent is only called while an event is pending.
    std::vector<UiEvent> takeEvents() {
        std::vector<UiEvent> events;
        while (hasPendingEvent()) events.push_back(waitForNextEvent());
        return events;
    }
};

// Expected geometry for one client width. The fields are the width minus 160 wide: 510 gives 350
// and 800 gives 640. Their buttons start 14 past the field's right end and the Convert button 50
// past it, so a 350 wide field gives 364 and 400.
struct LayoutCase {
    int width;
    int fieldWidth;
    int fieldButtonX;
    int convertX;
};

TEST_F(MainWindowTest, LayoutFollowsTheWidth) {
    open();
    // The last case goes back to 510, so the layout must shrink again and not only grow.
    for (const LayoutCase& c : {LayoutCase{510, 350, 364, 400}, LayoutCase{800, 640, 654, 690},
                                LayoutCase{510, 350, 364, 400}}) {
        SCOPED_TRACE(c.width);
        // The frame keeps its height so that only the width changes.
        resizeFrame(c.width, frameHeight());
        MainWindow& w = state.main;
        ASSERT_EQ(w.client->width(), c.width);
        EXPECT_EQ(w.inputField->geometry(), QRect(10, 20, c.fieldWidth, 20));
        EXPECT_EQ(w.folderList->geometry(), QRect(10, 60, c.fieldWidth, 21));
        EXPECT_EQ(w.formatList->geometry(), QRect(10, 100, c.fieldWidth, 21));
        // Each field button sits one pixel above its field and is 24 high, so it overhangs the 20
        // or 21 pixel high field at both edges.
        const int ys[] = {19, 59, 99};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.fieldButtons[i]->geometry(), QRect(c.fieldButtonX, ys[i], 24, 24));
        EXPECT_EQ(w.convertButton->geometry(), QRect(c.convertX, 20, 100, 100));
        // The container takes what is left of the fixed 260 client height once the menu bar,
        // toolbar, status bar and 40 more pixels are taken. It starts right under the toolbar and
        // spans the whole width.
        EXPECT_EQ(w.container->geometry(),
                  QRect(0, w.toolbarHeight, c.width, 260 - w.menuBarHeight - w.toolbarHeight - w.statusBarHeight - 40));
        // Labels do not move.
        EXPECT_EQ(w.inputLabel->geometry(), QRect(10, 5, 350, 20));
        EXPECT_EQ(w.vendorNotice->geometry(), QRect(10, 190, 350, 20));
        // bottom() is the last pixel row, top plus height minus one, so 259 puts the status bar
        // flush with the bottom of the 260 high client.
        EXPECT_EQ(w.statusBar->geometry().bottom(), 259);
    }
}

TEST_F(MainWindowTest, AWindowOpenedAtEveryIconSizeShowsEveryControl) {
    for (int size = 0; size <= 4; ++size) {
        SCOPED_TRACE(size);
        // Each icon size gets its own window. The old one is destroyed and the resources reloaded,
        // so the icons match ui.UISize before the build reads them.
        TearDown();
        ui.UISize = size;
        loadWindowResources(state);
        open();
        expectEveryMainControlWhole(state.main);
        // The window opens at its minimum width, whatever the icon size.
        EXPECT_EQ(state.main.client->minimumWidth(), state.main.client->width());
        const int height = state.main.client->height();
        // The frame is made narrower than the minimum and 300 pixels taller. The width must clamp
        // and the height must not move.
        resizeFrame(300, frameHeight() + 300);
        EXPECT_EQ(state.main.client->height(), height) << "one height";
        expectEveryMainControlWhole(state.main);
    }
}

// A long path keeps its start and its last names in sight, cut in the
// middle, and the whole path is the tooltip; the program still reads it
// whole. The drawing is compared with a control that holds the cut text.
TEST_F(MainWindowTest, LongPathsAreCutInTheMiddleWithTheWholePathAsTooltip) {
    open();
    MainWindow& w = state.main;
    // Four repeats make a path far wider than the 350 pixel field, so it has to be cut to be
    // shown.
    const QString folder = "/home/artist/" + QString("textures of the old mod/").repeated(4) + "last folder/";
    const QString file = folder + "wall.png";
    w.inputField->setText(file);
    w.folderList->addItem(folder);
    // The list starts with one empty entry, so the added folder is at index 1, the last one.
    w.folderList->setCurrentIndex(w.folderList->count() - 1);
    // The input field gives up focus before anything is read or drawn, so the field is compared in
    // its unfocused state.
    w.convertButton->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.inputField->toolTip(), file);
    EXPECT_EQ(w.folderList->toolTip(), folder);
    // The cut is only in the drawing: the field's text is still the full path the program reads.
    EXPECT_EQ(w.inputField->text(), file);

    const QString shown = pathShownIn(w.inputField);
    EXPECT_TRUE(shown.startsWith("/home/"));
    EXPECT_TRUE(shown.endsWith("last folder/wall.png")) << shown.toStdString();
    // U+2026, the horizontal ellipsis, marks where the middle of the path was cut out.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // A path that already fits the given width comes back as it is.
    EXPECT_EQ(pathThatFits("/short.png", w.inputField->fontMetrics(), 300), "/short.png");

    // A plain line edit with the same place and the cut text gives the reference drawing. The
    // cursor at 0 makes it show the start of its text.
    QLineEdit field(w.container);
    field.setGeometry(w.inputField->geometry());
    field.setText(shown);
    field.setCursorPosition(0);
    EXPECT_EQ(w.inputField->grab().toImage(), field.grab().toImage()) << "the field draws the cut path";

    QComboBox list(w.container);
    list.setIconSize(w.folderList->iconSize());
    list.setGeometry(w.folderList->geometry());
    QStyleOptionComboBox option;
    option.initFrom(&list);
    // The style's edit-field rectangle of the reference list gives the width its text may use. The
    // reference entry is cut to that width and gets the same icon, so both lists draw alike.
    const QRect label = list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    list.addItem(w.folderList->itemIcon(w.folderList->currentIndex()), pathThatFits(folder, list.fontMetrics(), label.width()));
    EXPECT_TRUE(list.itemText(0).endsWith("last folder/"));
    EXPECT_EQ(w.folderList->grab().toImage(), list.grab().toImage()) << "the list draws the cut path";
}

TEST_F(MainWindowTest, WiderButNeverTallerOrShorter) {
    open();
    const int frameH = frameHeight();
    EXPECT_EQ(state.main.client->height(), 260);
    // A frame 200 pixels taller and one 100 pixels shorter both leave the client at 260. Only the
    // width follows the frame.
    for (int height : {frameH + 200, frameH - 100}) {
        resizeFrame(800, height);
        EXPECT_EQ(state.main.client->height(), 260);
    }
    // A 300 pixel wide frame stops at the 510 pixel minimum client width.
    resizeFrame(300, frameH);
    EXPECT_EQ(state.main.client->width(), 510);
}

TEST_F(MainWindowTest, NothingOverlapsInTheClientArea) {
    open();
    MainWindow& w = state.main;
    const QRect toolbar = w.toolbar->geometry();
    const QRect container = w.container->geometry();
    const QRect notice = w.vendorNotice->geometry();
    const QRect status = w.statusBar->geometry();
    EXPECT_LE(toolbar.bottom(), container.top() - 1);
    // The Convert button's geometry is relative to the container, so the container's top is added
    // to compare it with the notice in client coordinates.
    EXPECT_LT(container.top() + w.convertButton->geometry().bottom(), notice.top());
    EXPECT_LT(notice.bottom(), status.top());
}

struct MenuItem {
    std::string text;  // "" for a separator
    // Whether the action carries a non-null icon.
    bool hasIcon;
};

// Separators become an empty text, so the expected lists below write "" where a separator stands.
std::vector<MenuItem> itemsOf(QMenu* menu) {
    std::vector<MenuItem> items;
    for (QAction* action : menu->actions())
        items.push_back({action->isSeparator() ? "" : action->text().toStdString(), !action->icon().isNull()});
    return items;
}

TEST_F(MainWindowTest, MenusHoldTheirTextsShortcutTextsAndIcons) {
    open();
    // Text after a tab is what Qt shows in a menu's shortcut column, so each expected text holds
    // both the label and its shortcut text.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"File",
         {"New\tCtrl+N", "", "Add Input File...", "Add Input Folder...", "Select Output Folder...", "", "Exit\tAlt+X"}},
        {"Converter", {"Convert\tF5", "View Texture...\tCtrl+T", "", "Find a File Converter...", "", "Preferences..."}},
        {"Help",
         {"User Manual...\tF1", "", "Send Feedback", "Visit the Program's Homepage", "Check For a New Version", "",
          "About..."}},
    };
    const QList<QAction*> menus = state.main.menuBar->actions();
    ASSERT_EQ(menus.size(), 3);
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(menus[m]->text().toStdString(), expected[m].first);
        std::vector<MenuItem> items = itemsOf(menus[m]->menu());
        ASSERT_EQ(items.size(), expected[m].second.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, expected[m].second[i]);
            // Every entry with text carries an icon, and no separator does.
            EXPECT_EQ(items[i].hasIcon, !items[i].text.empty()) << items[i].text;
        }
    }
}

TEST_F(MainWindowTest, MenuItemsPostTheirCommands) {
    open();
    std::vector<int> commands;
    // Each non-separator entry is triggered menu by menu. Triggering only posts its command and
    // nothing is dispatched here, so Exit quits nothing.
    for (QAction* menu : state.main.menuBar->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator()) item->trigger();
    for (const UiEvent& event : takeEvents()) {
        EXPECT_EQ(event.kind, EventKind::Command);
        EXPECT_EQ(event.window, kMainWindow);
        commands.push_back(event.command);
    }
    // The command numbers in the order the entries stand in the menus. The same numbers come back
    // from the shortcuts and field buttons below.
    EXPECT_EQ(commands, (std::vector<int>{0, 5, 6, 7, 3, 14, 25, 16, 17, 18, 21, 22, 23, 24}));
}

TEST_F(MainWindowTest, ToolbarButtonsTooltipsAndIconSize) {
    // Pairs of stored icon size and toolbar pixels. Size 7, which the icon size list does not
    // offer, comes out at 16 like size 0.
    for (auto [uiSize, pixels] : {std::pair{0, 16}, {2, 32}, {4, 64}, {7, 16}}) {
        SCOPED_TRACE(uiSize);
        TearDown();
        ui.UISize = uiSize;
        loadWindowResources(state);
        open();
        QToolBar* toolbar = state.main.toolbar;
        EXPECT_EQ(toolbar->iconSize(), QSize(pixels, pixels));
        std::vector<std::string> tips;
        for (QAction* action : toolbar->actions()) {
            tips.push_back(action->isSeparator() ? "" : action->toolTip().toStdString());
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->icon().isNull());
                EXPECT_FALSE(action->icon().availableSizes().empty());
                // The icon's first available size is exactly the toolbar's icon size.
                EXPECT_EQ(action->icon().availableSizes().front(), QSize(pixels, pixels));
            }
        }
        // Separators are recorded as "" here too, so the list shows where the toolbar is split
        // into groups.
        EXPECT_EQ(tips, (std::vector<std::string>{"New", "Add Input File...", "Select Output Folder...", "",
                                                  "Preferences...", "", "Convert", "", "User Manual...",
                                                  "Send Feedback", "Visit the Program's Homepage",
                                                  "Check For a New Version"}));
        // The stored toolbar height is more than the icons alone.
        EXPECT_GT(state.main.toolbarHeight, pixels);
    }
}

TEST_F(MainWindowTest, FieldButtonsCarryIconTooltipAndCommand) {
    open();
    const std::vector<std::pair<std::string, int>> expected{
        {"Add Input File...", 5}, {"Select Output Folder...", 7}, {"Options...", 8}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QToolButton* button = state.main.fieldButtons[i];
        EXPECT_EQ(button->toolTip().toStdString(), expected[i].first);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
        EXPECT_TRUE(button->autoRaise());
        // A click posts exactly one event, the button's command. takeEvents empties the queue, so
        // each button is checked alone.
        button->click();
        std::vector<UiEvent> events = takeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].command, expected[i].second);
    }
}

TEST_F(MainWindowTest, WindowTextsAndConvertPicture) {
    open();
    MainWindow& w = state.main;
    EXPECT_EQ(w.frame->windowTitle().toStdString(), "Korvane PNG to DDS 2.8");
    EXPECT_EQ(w.statusText->text().toStdString(), "Ready");
    EXPECT_EQ(w.inputLabel->text().toStdString(), "Input File:");
    EXPECT_EQ(w.folderLabel->text().toStdString(), "Output Folder:");
    EXPECT_EQ(w.formatLabel->text().toStdString(), "Output Format:");
    EXPECT_FALSE(w.vendorNotice->text().isEmpty());
    EXPECT_EQ(w.convertButton->iconSize(), QSize(64, 64));
    EXPECT_FALSE(w.convertButton->icon().isNull());
    // One output format is offered, with item data 0.
    ASSERT_EQ(w.formatList->count(), 1);
    EXPECT_EQ(w.formatList->currentText().toStdString(), "DDS (DirectDraw Surface)");
    EXPECT_EQ(w.formatList->currentData().toInt(), 0);
    // No history yet: one empty entry, nothing selected.
    EXPECT_EQ(w.folderList->count(), 1);
    EXPECT_EQ(w.folderList->currentIndex(), -1);
}

TEST_F(MainWindowTest, ShortcutsReachTheQueue) {
    open();
    QWidget* frame = state.main.frame;
    // Key clicks only reach the shortcuts of an active window. The test waits for activation
    // first, then drops whatever the activation posted.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    clearEvents();
    QTest::keyClick(frame->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(frame->windowHandle(), Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(frame->windowHandle(), Qt::Key_F5);
    QTest::keyClick(frame->windowHandle(), Qt::Key_F1);
    QTest::keyClick(frame->windowHandle(), Qt::Key_T, Qt::ControlModifier);
    std::vector<int> commands;
    // Only Command events are kept; anything else the keys or the focus post is left out.
    for (const UiEvent& event : takeEvents())
        if (event.kind == EventKind::Command) commands.push_back(event.command);
    // Ctrl+N gives New (0), Alt+X Exit (3), F5 Convert (14), F1 the manual (18) and Ctrl+T View
    // Texture (25), the same numbers the menu entries post.
    EXPECT_EQ(commands, (std::vector<int>{0, 3, 14, 18, 25}));
}

TEST_F(MainWindowTest, TheCloseBoxPostsACloseAndKeepsTheWindow) {
    open();
    // close() returns false because the close is refused. The window only posts a Close event and
    // leaves the decision to the dispatch.
    EXPECT_FALSE(state.main.frame->close());
    std::vector<UiEvent> events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::Close);
    EXPECT_TRUE(state.main.frame->isVisible());
}

TEST_F(MainWindowTest, DispatchOfCloseCommandsAndControls) {
    open();
    struct Case {
        const char* name;
        UiEvent event;
        WindowId openDialog;
        bool quits;
    };
    // Close and Exit quit only when no dialog is open. An unknown command, a dialog's own Close
    // and a file drop never set the quit flag.
    const std::vector<Case> cases{
        {"close", {EventKind::Close, kMainWindow, {}, ControlEvent::Click, kCommandNone, {}}, kNoDialog, true},
        {"exit", {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandExit, {}}, kNoDialog, true},
        {"close with a dialog open", {EventKind::Close, kMainWindow, {}, ControlEvent::Click, kCommandNone, {}}, kPreferencesWindow, false},
        {"exit with a dialog open", {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandExit, {}}, kAboutWindow, false},
        {"unknown command", {EventKind::Command, kMainWindow, {}, ControlEvent::Click, static_cast<CommandId>(99), {}}, kNoDialog, false},
        {"a dialog's close", {EventKind::Close, kAboutWindow, {}, ControlEvent::Click, kCommandNone, {}}, kAboutWindow, false},
        {"drop", {EventKind::FilesDropped, kMainWindow, {}, ControlEvent::Click, kCommandNone, {"/a.png", "/b.png"}}, kNoDialog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from false, so the check sees only what this dispatch did. openDialog
        // is the dialog the state marks as open.
        state.quitRequested = false;
        state.openDialog = c.openDialog;
        dispatchEvent(state, c.event);
        EXPECT_EQ(state.quitRequested, c.quits);
    }
    // With no dialog marked open again, the commands below act instead of being ignored.
    state.openDialog = kNoDialog;
    // Every command of the table is safe to dispatch now; the dialogs they
    // open are cancelled and the boxes answered (the update check meets a
    // closed local port and has no boxes in this test).
    const ChooserTable saved = choosers();
    // Every file and folder chooser answers as a cancel, and message boxes get Ok.
    choosers().openFile = [](QWidget*, const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>();
    };
    choosers().openFiles = [](QWidget*, const std::string&, const std::string&, const std::string&) {
        return std::vector<std::string>();
    };
    choosers().chooseFolder = [](QWidget*, const std::string&, const std::string&) {
        return std::optional<std::string>();
    };
    choosers().messageBox = [](QWidget*, const std::string&, const std::string&, MessageIcon, MessageButtons) {
        return MessageAnswer::Ok;
    };
    // Every command but Exit, which quits; none of these may set the quit flag.
    for (CommandId command : {kCommandNew, kCommandAddInputFile, kCommandAddInputFolder, kCommandSelectOutputFolder, kCommandOutputFormatOptions,
                              kCommandConvert, kCommandFindConverter, kCommandPreferences, kCommandCheckForUpdates,
                              kCommandAbout}) {
        state.quitRequested = false;
        dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, command, {}});
        EXPECT_FALSE(state.quitRequested) << command;
    }
    choosers() = saved;
}

TEST_F(MainWindowTest, NewEmptiesTheInputAndSaysReady) {
    open();
    MainWindow& w = state.main;
    w.inputField->setText("/somewhere/picture.png");
    w.statusText->setText("Conversion complete");
    // Debug run mode is set to show that New also puts the run mode back to Normal.
    job.runMode = RunMode::Debug;
    dispatchEvent(state, {EventKind::Command, kMainWindow, {}, ControlEvent::Click, kCommandNew, {}});
    EXPECT_TRUE(w.inputField->text().isEmpty());
    EXPECT_EQ(w.statusText->text().toStdString(), "Ready");
    EXPECT_EQ(job.runMode, RunMode::Normal);
}

TEST_F(MainWindowTest, ListControlsStoreFolderAndFormat) {
    open();
    MainWindow& w = state.main;
    // The list holds the empty entry at 0, so the added folder is at index 1.
    w.folderList->addItem("/data/out/");
    w.folderList->setCurrentIndex(1);
    // The Change event copies the list's current text into the job; the selection alone does not.
    dispatchEvent(state, {EventKind::Control, kMainWindow, kFolderListControl, ControlEvent::Change, kCommandNone, {}});
    EXPECT_EQ(job.outputFolder, "/data/out/");
    // A value the list does not offer, so finding "dds" afterwards proves the Change event wrote
    // the list's only format.
    conversion.OutputFormat = "xyz";
    dispatchEvent(state, {EventKind::Control, kMainWindow, kFormatListControl, ControlEvent::Change, kCommandNone, {}});
    EXPECT_EQ(conversion.OutputFormat, "dds");
}

TEST_F(MainWindowTest, TheScreenshotRunNeverStartsTheUpdateCheck) {
    // The run mode is read while opening, so it is set before open.
    job.runMode = RunMode::Screenshot;
    open();
    EXPECT_EQ(updateChecks, 0);
    // TearDown leaves updateChecks alone, so the 1 below comes only from the second, normal
    // opening.
    TearDown();
    job.runMode = RunMode::Normal;
    open();
    EXPECT_EQ(updateChecks, 1);
}

// The window system hands a drop to the innermost widget that accepts drops;
// only the frame may, so a drop on the input field or the folder list goes
// through the window's drop rule instead of into the field's text.
TEST_F(MainWindowTest, OnlyTheWindowTakesDrops) {
    open();
    EXPECT_TRUE(state.main.frame->acceptDrops());
    // findChildren searches all descendants, not only direct children, so every control of the
    // window is covered.
    const QList<QWidget*> controls = state.main.frame->findChildren<QWidget*>();
    ASSERT_FALSE(controls.isEmpty());
    for (QWidget* control : controls) EXPECT_FALSE(control->acceptDrops()) << control->metaObject()->className();
    // The two controls that would otherwise take dropped text are also checked by name.
    EXPECT_FALSE(state.main.inputField->acceptDrops());
    EXPECT_FALSE(state.main.folderList->acceptDrops());
}

TEST_F(MainWindowTest, SavedGeometryIsUsedWhenItFitsTheScreen) {
    // Stored X and Y are the frame's position and Width is the client width; the height stays 260.
    ui.X = 30;
    ui.Y = 40;
    open(600);
    EXPECT_EQ(state.main.frame->pos(), QPoint(30, 40));
    EXPECT_EQ(state.main.client->size(), QSize(600, 260));
}

// Values a hand-edited file may hold: the window is built without any
// arithmetic overflowing (the sanitizer build checks that) and its title bar
// ends up on the screen.
TEST_F(MainWindowTest, HostileStoredGeometryLeavesTheWindowOnTheScreen) {
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[]{
        {"height at the int minimum", 10, 10, 510, INT_MIN},
        {"height at the int maximum", 10, 10, 510, INT_MAX},
        {"width at the int minimum", 10, 10, INT_MIN, 260},
        {"width at the int maximum", 10, 10, INT_MAX, 260},
        {"X and Y at the int maximum", INT_MAX, INT_MAX, 510, 260},
        {"X and Y at the int minimum", INT_MIN, INT_MIN, 510, 260},
        {"one pixel on the screen", 2147483139, 10, 510, 260},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        ui.X = c.x;
        ui.Y = c.y;
        ui.Width = c.width;
        ui.Height = c.height;
        // buildMainWindow is called directly instead of open, since open would overwrite ui.Width
        // with its own value.
        ASSERT_TRUE(buildMainWindow(state));
        finishMainWindow(state);
        QApplication::processEvents();
        const QRect frame(state.main.frame->pos(), state.main.frame->size());
        // Only the top-left corner is checked, where the title bar starts.
        EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
        EXPECT_EQ(state.main.client->height(), 260);
        // The client is no wider than the screen, or than the minimum width on a screen narrower
        // than that.
        EXPECT_LE(state.main.client->width(), std::max(kMinClientWidth, screen.width()));
    }
}

// One shape handed to storeWindowGeometry, with the five stored values expected after it, in the
// order IsMaximized, X, Y, Width, Height.
struct ShapeCase {
    const char* name;
    WindowShape shape;
    int isMaximized, x, y, width, height;
};

TEST(ShutdownRules, WindowGeometryByState) {
    // A normal window stores its geometry. A maximized one sets only the flag and keeps the normal
    // geometry. A minimized one changes nothing, not even the flag. The last shape ends in false
    // and stores only the size.
    const std::vector<ShapeCase> cases{
        {"normal", {false, false, 700, 260, 12, 34}, 0, 12, 34, 700, 260},
        {"maximized keeps the normal geometry", {true, false, 1280, 260, 0, 0}, 1, 5, 6, 600, 260},
        {"minimized changes nothing", {false, true, 0, 0, -32000, -32000}, 7, 5, 6, 600, 260},
        {"under Wayland the size only", {false, false, 700, 260, 0, 0, false}, 0, 5, 6, 700, 260},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceSettings ui;
        // The starting values 7, 5, 6, 600 and 260 are ones that no case writes, so any field left
        // untouched still shows them.
        ui.IsMaximized = 7;
        ui.X = 5;
        ui.Y = 6;
        ui.Width = 600;
        ui.Height = 260;
        storeWindowGeometry(ui, c.shape);
        EXPECT_EQ(ui.IsMaximized, c.isMaximized);
        EXPECT_EQ(ui.X, c.x);
        EXPECT_EQ(ui.Y, c.y);
        EXPECT_EQ(ui.Width, c.width);
        EXPECT_EQ(ui.Height, c.height);
    }
}

TEST_F(MainWindowTest, ShutdownWritesTheConfigurationAndEmptiesADisabledHistory) {
    // One folder serves both runs; the second run overwrites the file the first run wrote.
    TempFolder folder;
    // With the history off, the recent folder line is written empty although the record holds two
    // folders. With it on, the tab-separated list is written as it stands. Every line ends in CR
    // LF.
    for (auto [history, expectedLine] : {std::pair{0, "Recent Out Folders = \r\n"},
                                         std::pair{1, "Recent Out Folders = /a/\t/b/\r\n"}}) {
        SCOPED_TRACE(history);
        TearDown();
        ui.OutFoldersHistory = static_cast<bool8>(history);
        ui.RecentOutFolders = "/a/\t/b/";
        state.configPath = folder.path + "config.ini";
        // Opening at 640 means shutdown must write 640 back as the width.
        open(640);
        runShutdownSteps(state);
        const std::string written = readFileBytes(state.configPath);
        EXPECT_NE(written.find(expectedLine), std::string::npos);
        EXPECT_NE(written.find("Width = 640\r\n"), std::string::npos);
        EXPECT_NE(written.find("IsMaximized = 0\r\n"), std::string::npos);
    }
}

// One stored frame position and client width, the screens present, and the placement expected
// back.
struct PlacementCase {
    const char* name;
    int x, y, width;
    std::vector<QRect> screens;
    FramePlacement expected;
};

TEST(WindowPlacement, ClampedAndCentredWhenOffScreen) {
    const QRect primary(0, 0, 1280, 1024);
    const QRect right(1280, 0, 800, 600);
    const int menu = 20;
    // The cases agree with centring on the primary screen using the client height plus the 20
    // pixel menu: (1280 − 510) / 2 = 385 and (1024 − 280) / 2 = 372; a 700 wide window gives 290.
    // Widths clamp to 510 below and to the screen width above. A 5 pixel sliver at 1275 counts as
    // off screen, while half the title bar at −255 stays. With no screen, values are cut to
    // kCoordinateLimit.
    const std::vector<PlacementCase> cases{
        {"fits", 100, 50, 600, {primary}, {100, 50, 600, 260}},
        {"left of every screen", -3000, 10, 510, {primary}, {385, 372, 510, 260}},
        {"below every screen", 10, 5000, 510, {primary}, {385, 372, 510, 260}},
        {"wider than the screen", 0, 0, 5000, {primary}, {0, 0, 1280, 260}},
        {"narrower than allowed", 0, 0, 100, {primary}, {0, 0, 510, 260}},
        {"on the second screen", 1300, 100, 700, {primary, right}, {1300, 100, 700, 260}},
        {"second screen gone", 1300, 100, 700, {primary}, {290, 372, 700, 260}},
        {"too wide for the second screen", 1300, 100, 1000, {primary, right}, {1300, 100, 800, 260}},
        {"X near the int limit shows one pixel", 2147483139, 100, 510, {primary}, {385, 372, 510, 260}},
        {"far left and very wide", -5000, 10, 100000, {primary}, {0, 372, 1280, 260}},
        {"X and Y at the int limit", INT_MAX, INT_MAX, 510, {primary}, {385, 372, 510, 260}},
        {"X and Y at the int minimum", INT_MIN, INT_MIN, 510, {primary}, {385, 372, 510, 260}},
        {"width at the int minimum", 100, 50, INT_MIN, {primary}, {100, 50, 510, 260}},
        {"width at the int maximum", 0, 0, INT_MAX, {primary}, {0, 0, 1280, 260}},
        {"title bar above the screen", 100, -200, 600, {primary}, {340, 372, 600, 260}},
        {"a sliver at the right edge", 1275, 100, 510, {primary}, {385, 372, 510, 260}},
        {"half the title bar on screen", -255, 100, 510, {primary}, {-255, 100, 510, 260}},
        {"no screen: cut to the limits", INT_MAX, INT_MIN, INT_MAX, {},
         {kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, 260}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same 400 and menu height are passed for every case, and the expected client height
        // is 260 in each.
        FramePlacement placed = placeMainWindow(c.x, c.y, c.width, 400, menu, c.screens);
        EXPECT_EQ(placed.x, c.expected.x);
        EXPECT_EQ(placed.y, c.expected.y);
        EXPECT_EQ(placed.clientWidth, c.expected.clientWidth);
        EXPECT_EQ(placed.clientHeight, c.expected.clientHeight);
    }
}

TEST(Screenshot, ThumbnailHeightRoundsHalvesAwayFromZero) {
    struct Case {
        int width, height, expected;
    };
    // The cases agree with height × 180 / width rounded half away from zero: 282 × 180 / 510 =
    // 99.5 gives 100, 1 × 180 / 40 = 4.5 gives 5 and 1 × 180 / 360 = 0.5 gives 1. A zero width
    // gives 0.
    for (const Case& c : {Case{510, 282, 100}, Case{40, 1, 5}, Case{360, 1, 1}, Case{180, 100, 100},
                          Case{520, 310, 107}, Case{0, 10, 0}}) {
        EXPECT_EQ(thumbnailHeight(c.width, c.height), c.expected) << c.width << " x " << c.height;
    }
}

TEST(Screenshot, AMissingFolderGivesNothing) {
    TempFolder folder;
    ConversionSettings conversion;
    InterfaceSettings ui;
    BatchJob job;
    // The target folder does not exist, so nothing is written, not even the folder itself, and the
    // temporary folder stays empty.
    takeScreenshot(folder.path + "missing/", conversion, ui, job);
    EXPECT_TRUE(listFolder(folder.path).empty());
}

}  // namespace

