/*
 * Builds the main window and lays it out from tables. Each command is one CommandRow; the menus,
 * the toolbar, three field buttons and the shortcut keys list command ids, and commandRow looks
 * them up. Widgets never act on a click themselves: they post a command or a control event for the
 * window's event handling. The client area has one fixed height and a minimum width.
 * placeMainWindow fits the stored position to the screens, clientBounds and applyClientBounds
 * enforce the size, and layoutMainWindow places the fields from the client's width each time the
 * watched client events ask for it. buildMainWindow must run before finishMainWindow, which hooks
 * events, fills the lists and shows the window; applyInterfaceChanges later rebuilds the parts
 * that depend on the theme.
 */
#include "app/main_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>

#include "app/app_state.h"
#include "app/modal_dialogs.h"
#include "app/input_output.h"
#include "settings/batch_job.h"
#include "settings/formats.h"
#include "settings/paths.h"
#include "settings/product.h"
#include "settings/string_table.h"
#include "settings/text.h"
#include "ui/display.h"
#include "ui/elided_paths.h"
#include "ui/events.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace {

// The fields' box holds the lists and the Convert button (bottom at 120);
// the notice sits 70 above the client's bottom edge.
constexpr int kBoxContentHeight = 122;
constexpr int kNoticeFromBottom = 70;
constexpr int kBoxSpacing = 40;  // the box's height is the client's less the bars and this

constexpr int kMenuIconSize = 16;
constexpr int kButtonImageSize = 64;
constexpr int kFieldButtonSize = 24;

// Looks texts up in the "Menu" section; menu entries, toolbar tooltips and button tooltips all use
// these texts.
std::string menuText(const char* key) { return lookupString(stringTable(), "Menu", key); }

// Every command of the main window, declared once: its number, picture,
// text key (menu text and tooltip) and keyboard shortcut. Menus, toolbar,
// field buttons and shortcut keys list command numbers and read the rest
// here.
struct CommandRow {
    CommandId command;
    const char* icon;
    const char* textKey;
    // Empty for a command without a shortcut; such a command gets no QShortcut and no key text
    // after the TAB in its menu entry.
    std::optional<QKeyCombination> keys;
};

// Built once, on first use. The count in the type must equal the number of rows, and a command
// missing here cannot be placed in any menu, toolbar or button list.
const std::array<CommandRow, 15>& commandRows() {
    static const std::array<CommandRow, 15> rows{{
        {kCommandNew, "New", "New", QKeyCombination(Qt::CTRL, Qt::Key_N)},
        {kCommandAddInputFile, "Add", "Select Input File", {}},
        {kCommandAddInputFolder, "FavFolder", "Select Input Folder", {}},
        {kCommandSelectOutputFolder, "OutFolder", "Select Output Folder", {}},
        {kCommandOutputFormatOptions, "OutFormat", "Output Format Options", {}},
        {kCommandExit, "Exit", "Exit", QKeyCombination(Qt::ALT, Qt::Key_X)},
        {kCommandConvert, "Convert", "Convert", QKeyCombination(Qt::Key_F5)},
        {kCommandFindConverter, "CustomConverter", "Custom Converter", {}},
        {kCommandViewTexture, "ViewTexture", "View Texture", QKeyCombination(Qt::CTRL, Qt::Key_T)},
        {kCommandPreferences, "Preferences", "Preferences", {}},
        {kCommandUserManual, "Help", "Manual", QKeyCombination(Qt::Key_F1)},
        {kCommandSendFeedback, "Email", "Send Feedback", {}},
        {kCommandVisitHomepage, "Web", "Visit Homepage", {}},
        {kCommandCheckForUpdates, "Updates", "Check For New Version", {}},
        {kCommandAbout, "About", "About", {}},
    }};
    return rows;
}

// The match is dereferenced without an end check, so callers pass only ids from the table; the
// menu and toolbar loops deal with kSeparator before calling.
const CommandRow& commandRow(CommandId command) {
    const auto& rows = commandRows();
    return *std::find_if(rows.begin(), rows.end(), [command](const CommandRow& row) { return row.command == command; });
}

// A separator in a menu or the toolbar.
constexpr CommandId kSeparator = kCommandNone;

// titleKey names the menu's title in the "Menu" section; commands are listed top to bottom, with
// kSeparator for a divider.
struct MenuTable {
    const char* titleKey;
    std::vector<CommandId> commands;
};

const std::vector<MenuTable>& menuTables() {
    static const std::vector<MenuTable> tables{
        {"File",
         {kCommandNew, kSeparator, kCommandAddInputFile, kCommandAddInputFolder, kCommandSelectOutputFolder, kSeparator,
          kCommandExit}},
        {"Converter",
         {kCommandConvert, kCommandViewTexture, kSeparator, kCommandFindConverter, kSeparator, kCommandPreferences}},
        {"Help",
         {kCommandUserManual, kSeparator, kCommandSendFeedback, kCommandVisitHomepage, kCommandCheckForUpdates,
          kSeparator, kCommandAbout}},
    };
    return tables;
}

// Twelve entries, three of them separators; only the order here sets the toolbar's order.
constexpr std::array<CommandId, 12> kToolbarCommands{
    kCommandNew,        kCommandAddInputFile, kCommandSelectOutputFolder, kSeparator,
    kCommandPreferences, kSeparator,          kCommandConvert,            kSeparator,
    kCommandUserManual, kCommandSendFeedback, kCommandVisitHomepage,      kCommandCheckForUpdates,
};

struct FieldButtonRow {
    CommandId command;
    int y;
};

// Each button's y is one pixel above its field's y in the box (input field at 20, folder list at
// 60, format list at 100), so the buttons line up with the fields.
constexpr std::array<FieldButtonRow, 3> kFieldButtons{{
    {kCommandAddInputFile, 19},
    {kCommandSelectOutputFolder, 59},
    {kCommandOutputFormatOptions, 99},
}};

// The text a menu shows after TAB for a shortcut: "Ctrl+N", "F5".
std::string shortcutText(QKeyCombination keys) {
    // PortableText gives the same key names whatever the system language.
    return QKeySequence(keys).toString(QKeySequence::PortableText).toStdString();
}

QLabel* addLabel(QWidget* parent, const std::string& text, QRect place) {
    auto* label = new QLabel(qt(text), parent);
    label->setGeometry(place);
    return label;
}

// activated fires only for a choice made by the user, so filling or reselecting the list from code
// posts no Change event.
QComboBox* addImageList(QWidget* parent, MainControl control, QRect place) {
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    list->setIconSize(QSize(kListIconSize, kListIconSize));
    list->setGeometry(place);
    QObject::connect(list, &QComboBox::activated,
                     [control](int) { postControl(kMainWindow, control, ControlEvent::Change); });
    return list;
}

// A menu entry shows its keys only as text after a TAB; the keys themselves work through these
// shortcuts, which are active while the frame's window is active.
void addShortcuts(QWidget* frame) {
    for (const CommandRow& row : commandRows()) {
        if (!row.keys) continue;
        auto* shortcut = new QShortcut(QKeySequence(*row.keys), frame);
        shortcut->setContext(Qt::WindowShortcut);
        CommandId command = row.command;
        QObject::connect(shortcut, &QShortcut::activated, [command] { postCommand(kMainWindow, command); });
    }
}

std::string vendorNoticeText() { return std::string(kMakerNotice) + " \xE2\x80\x93 " + vendorHostName(); }

// The primary screen goes first because placeMainWindow centres a window that fits no screen on
// screens.front(); the rectangles exclude areas the desktop reserves.
std::vector<QRect> availableScreens() {
    std::vector<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->availableGeometry());
    return screens;
}

void buildStatusBar(MainWindow& window) {
    window.statusBar = new QStatusBar(window.client);
    window.statusText = new QLabel(window.statusBar);
    window.statusBar->addWidget(window.statusText, 1);
    // The status bar's height is taken from its size hint and used by clientBounds and
    // layoutMainWindow.
    window.statusBarHeight = window.statusBar->sizeHint().height();
}

void buildContainer(AppState& state) {
    MainWindow& window = state.main;
    window.container = new QWidget(window.client);
    // The stored size may be anything a hand-edited file holds; the window
    // takes only one height, and layoutMainWindow fits the box to the client.
    window.container->setGeometry(0, window.toolbarHeight + window.topOffset, storedClientWidth(state.ui.Width),
                                  kClientHeight - 130);
    QWidget* box = window.container;
    // Labels and fields start at fixed x, y and width; layoutMainWindow later resets each field's
    // width from the client's width.
    window.inputLabel = addLabel(box, lookupString(stringTable(), "General", "Input File"), {10, 5, 350, 20});
    window.inputField = new QLineEdit(box);
    window.inputField->setGeometry(10, 20, 350, 20);
    showPathElided(window.inputField);
    // Must come after the container is created, since the field buttons are its children and are
    // placed from its width.
    buildFieldButtons(state);
    window.folderLabel = addLabel(box, lookupString(stringTable(), "General", "Output Folder"), {10, 45, 350, 20});
    window.folderList = addImageList(box, kFolderListControl, {10, 60, 350, 21});
    showPathsElided(window.folderList);
    window.formatLabel = addLabel(box, lookupString(stringTable(), "General", "Output Format"), {10, 85, 350, 20});
    window.formatList = addImageList(box, kFormatListControl, {10, 100, 350, 21});
    window.convertButton = new QToolButton(box);
    window.convertButton->setGeometry(400, 20, 100, 100);
    window.convertButton->setIconSize(QSize(kButtonImageSize, kButtonImageSize));
    window.convertButton->setIcon(slotIcon(state.images.buttonImages, "Convert", kButtonImageSize));
    window.convertButton->setToolTip(qt(menuText("Convert")));
    QObject::connect(window.convertButton, &QToolButton::clicked,
                     [] { postControl(kMainWindow, kConvertButtonControl, ControlEvent::Click); });
}

}  // namespace

// A stored width is clamped to at least kMinClientWidth and at most kCoordinateLimit.
int storedClientWidth(int width) { return std::clamp(width, kMinClientWidth, kCoordinateLimit); }

namespace {

int widthOnScreen(int width, const QRect& screen) {
    // A screen narrower than kMinClientWidth still yields kMinClientWidth, because the upper bound
    // is never below the lower one.
    return std::clamp(width, kMinClientWidth, std::max(kMinClientWidth, screen.width()));
}

bool titleBarUsable(int x, int y, int width, int titleHeight, const QRect& screen) {
    const QRect shown = screen.intersected(QRect(x, y, width, titleHeight));
    // The title strip counts as usable when its visible part is at least min(width,
    // kUsableTitleWidth) wide and at least half its height: with a strip 21 high, 11 visible rows
    // pass (22 ≥ 21) and 10 do not.
    return shown.width() >= std::min(width, kUsableTitleWidth) && shown.height() * 2 >= titleHeight;
}

}  // namespace

FramePlacement placeMainWindow(int x, int y, int clientWidth, int clientHeight, int menuBarHeight,
                               const std::vector<QRect>& screens) {
    (void)clientHeight;  // the window takes only one height
    // Coordinates from a hand-edited file are clamped first, so the rectangle arithmetic below
    // stays within range.
    x = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
    y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
    FramePlacement placed{x, y, storedClientWidth(clientWidth), kClientHeight};
    if (screens.empty()) return placed;
    // Keeps the strip at least one pixel high, so the visibility test has an area to intersect.
    const int titleHeight = std::max(menuBarHeight, 1);
    // Screens are tried in order with the width fitted to each; the first on which the title strip
    // is usable keeps the stored position.
    for (const QRect& screen : screens) {
        const int width = widthOnScreen(placed.clientWidth, screen);
        if (titleBarUsable(x, y, width, titleHeight, screen)) {
            placed.clientWidth = width;
            return placed;
        }
    }
    const QRect& primary = screens.front();
    placed.clientWidth = widthOnScreen(placed.clientWidth, primary);
    // Otherwise the window is centred on the primary screen: on a 1920-pixel-wide screen at x 0, a
    // client 800 wide lands at x = (1920 − 800) / 2 = 560.
    placed.x = primary.x() + (primary.width() - placed.clientWidth) / 2;
    placed.y = primary.y() + (primary.height() - placed.clientHeight - menuBarHeight) / 2;
    return placed;
}

void buildMenus(AppState& state) {
    MainWindow& window = state.main;
    // clear() removes only the bar's actions, while the menus made by earlier addMenu calls stay
    // as its children, so they are deleted here when a theme change rebuilds the menus.
    for (QMenu* old : window.menuBar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete old;
    window.menuBar->clear();
    for (const MenuTable& table : menuTables()) {
        QMenu* menu = window.menuBar->addMenu(qt(menuText(table.titleKey)));
        for (CommandId command : table.commands) {
            if (command == kSeparator) {
                menu->addSeparator();
                continue;
            }
            const CommandRow& row = commandRow(command);
            std::string text = menuText(row.textKey);
            if (row.keys) text += "\t" + shortcutText(*row.keys);
            QAction* action = menu->addAction(slotIcon(state.images.menuIcons, row.icon, kMenuIconSize), qt(text));
            QObject::connect(action, &QAction::triggered, [command] { postCommand(kMainWindow, command); });
        }
    }
    // The menu bar's height is measured after filling; placement, clientBounds and the frame's
    // height use it.
    window.menuBarHeight = window.menuBar->sizeHint().height();
}

void buildToolbar(AppState& state) {
    MainWindow& window = state.main;
    // The toolbar is rebuilt whole for a new icon size or theme; it lives on the client outside
    // any layout and is placed by hand.
    delete window.toolbar;
    const int size = iconSizeForUiSize(state.ui.UISize);
    window.toolbar = new QToolBar(window.client);
    window.toolbar->setMovable(false);
    window.toolbar->setFloatable(false);
    window.toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window.toolbar->setIconSize(QSize(size, size));
    for (CommandId command : kToolbarCommands) {
        if (command == kSeparator) {
            window.toolbar->addSeparator();
            continue;
        }
        const CommandRow& row = commandRow(command);
        QAction* action = window.toolbar->addAction(slotIcon(state.images.toolbarIcons, row.icon, size),
                                                    qt(menuText(row.textKey)));
        action->setToolTip(qt(menuText(row.textKey)));
        QObject::connect(action, &QAction::triggered, [command] { postCommand(kMainWindow, command); });
    }
    // The toolbar's height sets where the field box starts and is part of the client's minimum
    // height.
    window.toolbarHeight = window.toolbar->sizeHint().height();
    window.toolbar->setGeometry(0, 0, window.client->width(), window.toolbarHeight);
    window.toolbar->show();
}

void buildFieldButtons(AppState& state) {
    MainWindow& window = state.main;
    for (std::size_t i = 0; i < kFieldButtons.size(); ++i) {
        delete window.fieldButtons[i];
        const FieldButtonRow& place = kFieldButtons[i];
        const CommandRow& row = commandRow(place.command);
        auto* button = new QToolButton(window.container);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
        button->setIcon(slotIcon(state.images.menuIcons, row.icon, kMenuIconSize));
        button->setToolTip(qt(menuText(row.textKey)));
        // The x of w − 146 matches layoutMainWindow, here taken from the container's width, there
        // from the client's.
        button->setGeometry(window.container->width() - 146, place.y, kFieldButtonSize, kFieldButtonSize);
        CommandId command = row.command;
        QObject::connect(button, &QToolButton::clicked, [command] { postCommand(kMainWindow, command); });
        button->show();
        window.fieldButtons[i] = button;
    }
}

bool buildMainWindow(AppState& state) {
    MainWindow& window = state.main;
    // The frame has no parent; destroyMainWindow deletes it, and the widgets below are its
    // descendants.
    window.frame = new QWidget(nullptr, Qt::Window);
    window.frame->setWindowTitle(qt(titleWithVersion()));
    window.menuBar = new QMenuBar(window.frame);
    window.client = new QWidget(window.frame);
    auto* layout = new QVBoxLayout(window.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(window.menuBar);
    layout->addWidget(window.client);
    // Wider, never taller or shorter: the bounds hold the client area, the
    // layout carries them to the frame (menu bar added).
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // These first bounds hold only until the bars are built and measured; they are replaced below
    // from clientBounds.
    window.client->setMinimumSize(kMinClientWidth, kClientHeight);
    window.client->setMaximumHeight(kClientHeight);

    buildMenus(state);
    buildToolbar(state);
    buildStatusBar(window);
    buildContainer(state);
    window.vendorNotice = addLabel(window.client, vendorNoticeText(), {10, kClientHeight - kNoticeFromBottom, 350, 20});
    addShortcuts(window.frame);

    const FramePlacement placed = placeMainWindow(state.ui.X, state.ui.Y, state.ui.Width, state.ui.Height,
                                                  window.menuBarHeight, availableScreens());
    const QSize bounds = clientBounds(window);
    // The stored width may be smaller than the toolbar needs; the larger of the two is used.
    const int width = std::max(placed.clientWidth, bounds.width());
    window.client->setMinimumSize(bounds);
    window.client->setMaximumHeight(bounds.height());
    // Moves the frame only when windowPositionsKnown() is true; otherwise the frame keeps the
    // position it is given by default.
    if (windowPositionsKnown()) window.frame->move(placed.x, placed.y);
    // The frame's height is the client's fixed height plus the menu bar, which the layout places
    // above the client.
    window.frame->resize(width, bounds.height() + window.menuBarHeight);
    window.client->resize(width, bounds.height());
    layoutMainWindow(window);
    return true;
}

QSize clientBounds(const MainWindow& window) {
    const int toolbarWidth = window.toolbar ? window.toolbar->sizeHint().width() : 0;
    // Example: menu bar 21, toolbar 40, status bar 22, spacing 40 and content 122 give a boxFits
    // of 245.
    const int boxFits = window.menuBarHeight + window.toolbarHeight + window.statusBarHeight + kBoxSpacing +
                        kBoxContentHeight;
    // With the same toolbar and a topOffset of 0, the notice needs 40 + 0 + 122 + 70 = 232; the
    // height is the largest of kClientHeight, 245 and 232.
    const int noticeFits = window.toolbarHeight + window.topOffset + kBoxContentHeight + kNoticeFromBottom;
    return {std::max(kMinClientWidth, toolbarWidth), std::max({kClientHeight, boxFits, noticeFits})};
}

void applyClientBounds(MainWindow& window) {
    if (!window.client) return;
    const QSize bounds = clientBounds(window);
    window.client->setMinimumSize(bounds);
    window.client->setMaximumHeight(bounds.height());
    // Keeps the current width when it is already wider than the minimum; the height is always set
    // to the one allowed value.
    window.client->resize(std::max(window.client->width(), bounds.width()), bounds.height());
}

void layoutMainWindow(MainWindow& window) {
    if (!window.client || !window.container) return;
    const int w = window.client->width();
    const int h = window.client->height();
    if (window.toolbar) window.toolbar->setGeometry(0, 0, w, window.toolbarHeight);
    if (window.statusBar) window.statusBar->setGeometry(0, h - window.statusBarHeight, w, window.statusBarHeight);
    const QRect box = window.container->geometry();
    window.container->setGeometry(box.x(), window.toolbarHeight + window.topOffset, w,
                                  h - window.menuBarHeight - window.toolbarHeight - window.statusBarHeight - kBoxSpacing);
    if (window.vendorNotice) window.vendorNotice->move(window.vendorNotice->x(), h - kNoticeFromBottom);
    for (QWidget* field : {static_cast<QWidget*>(window.inputField), static_cast<QWidget*>(window.folderList),
                           static_cast<QWidget*>(window.formatList)}) {
        const QRect place = field->geometry();
        // Example with a client 600 wide: each field spans x 10 to 450, its button 454 to 478, and
        // the Convert button (100 wide) 490 to 590.
        field->setGeometry(place.x(), place.y(), w - 160, place.height());
    }
    for (std::size_t i = 0; i < window.fieldButtons.size(); ++i)
        if (QToolButton* button = window.fieldButtons[i])
            button->setGeometry(w - 146, kFieldButtons[i].y, kFieldButtonSize, kFieldButtonSize);
    const QRect convert = window.convertButton->geometry();
    window.convertButton->setGeometry(w - 110, convert.y(), convert.width(), convert.height());
    window.frame->update();
}

void fillOutputFormatList(QComboBox* list, const ConversionSettings& conversion, const ImageSlots& images,
                          bool withDescriptions) {
    list->clear();
    int selected = 0;
    for (std::size_t index = 0; index < kOutputFormatList.size(); ++index) {
        const std::string& format = kOutputFormatList[index];
        // Empty entries are skipped, but each item stores its index into kOutputFormatList, so the
        // gaps do not shift the mapping applyInterfaceChanges reads back.
        if (format.empty()) continue;
        std::string text = toUpperText(format);
        if (withDescriptions)
            for (const OutputFormatEntry& entry : kOutputFormatTable)
                if (entry.extension == format) text += " (" + entry.description + ")";
        if (format == conversion.OutputFormat) selected = list->count();
        list->addItem(slotIcon(images.menuIcons, "New", kMenuIconSize), qt(text), static_cast<int>(index));
    }
    // With no format matching, the first item is selected; an empty list gets -1, meaning no
    // selection.
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

// Replaces only the icons, item by item, so the lists keep their entries and selection through a
// theme change.
void refreshThemedControls(AppState& state) {
    MainWindow& window = state.main;
    if (window.convertButton)
        window.convertButton->setIcon(slotIcon(state.images.buttonImages, "Convert", kButtonImageSize));
    const std::pair<QComboBox*, const char*> lists[] = {{window.folderList, "FavFolder"}, {window.formatList, "New"}};
    for (const auto& [list, icon] : lists) {
        if (!list) continue;
        const QIcon picture = slotIcon(state.images.menuIcons, icon, kMenuIconSize);
        for (int i = 0; i < list->count(); ++i) list->setItemIcon(i, picture);
    }
}

void applyInterfaceChanges(AppState& state, InterfaceRefresh refresh) {
    MainWindow& window = state.main;
    switch (refresh) {
        case InterfaceRefresh::IconSize: {
            // Built-in pictures at the new size first, so a theme without
            // them does not leave pictures drawn for the old size.
            ImageSlots fresh;
            loadBuiltinImages(fresh, state.ui);
            // Only the toolbar pictures are taken from the fresh set; menu icons and button images
            // keep their current size.
            state.images.toolbarIcons = std::move(fresh.toolbarIcons);
            applyTheme(state.programFolder, state.ui, state.themes, state.images, false, false, true);
            buildToolbar(state);
            break;
        }
        case InterfaceRefresh::Theme:
            // A picture the new theme lacks is the built-in one at once, as
            // after the next start, never the old theme's stale picture.
            loadBuiltinImages(state.images, state.ui);
            applyTheme(state.programFolder, state.ui, state.themes, state.images, true, true, true);
            buildMenus(state);
            buildToolbar(state);
            // Field buttons are recreated so they take the new theme's menu icons.
            buildFieldButtons(state);
            refreshThemedControls(state);
            break;
        case InterfaceRefresh::None: break;
    }
    // The toolbar's height or width may have changed with its pictures, so the client's bounds are
    // worked out again.
    if (refresh != InterfaceRefresh::None) applyClientBounds(window);
    if (refresh != InterfaceRefresh::None && window.client) postLayoutRequest(window.client);
    if (window.formatList) {
        // Selecting the matching format from code must not post a Change event, so the list's
        // signals are blocked here.
        const QSignalBlocker block(window.formatList);
        for (int i = 0; i < window.formatList->count(); ++i) {
            const int index = window.formatList->itemData(i).toInt();
            if (index >= 0 && static_cast<std::size_t>(index) < kOutputFormatList.size() &&
                kOutputFormatList[static_cast<std::size_t>(index)] == state.conversion.OutputFormat)
                window.formatList->setCurrentIndex(i);
        }
    }
    // The folder list is rebuilt whenever its entry count differs from the history limit, for
    // example after the limit is changed in the preferences.
    if (window.folderList && window.folderList->count() != historyLimit(state.ui)) fillOutputFolderList(state);
}

void setStatusText(MainWindow& window, const std::string& text) {
    if (window.statusText) window.statusText->setText(qt(text));
}

void newSession(AppState& state) {
    // The list is rebuilt while job.outputFolder still holds the previous folder, before
    // resetBatchJob clears the job.
    fillOutputFolderList(state);
    resetBatchJob(state.job);
    state.chosenFiles.clear();
    state.programFolder = programFolder();
    MainWindow& window = state.main;
    window.inputField->clear();
    // With no current item the list's text is empty, so offerOutputFolder adopts the next input's
    // folder as the output folder.
    window.folderList->setCurrentIndex(-1);
    setStatusText(window, lookupString(stringTable(), "General", "Ready"));
    window.inputField->setFocus();
}

void finishMainWindow(AppState& state) {
    MainWindow& window = state.main;
    // The job reset of the new session clears the run mode: ask first
    // whether this is the screenshot run, which must not reach the network.
    const bool screenshotRun = state.job.runMode == RunMode::Screenshot;
    watchWindowEvents(window.frame, {kMainWindow, true, {}});
    MainWindow* bound = &window;
    // The layout callback keeps the window's address, so it relies on state.main staying in place
    // while these events are watched.
    watchWindowEvents(window.client, {kMainWindow, false, [bound] { layoutMainWindow(*bound); }});
    // Drops belong to the window: a field taking one itself would splice a
    // file manager's text into it. With no control accepting drops, every
    // drop on the window, fields included, reaches its drop rule.
    for (QWidget* control : window.client->findChildren<QWidget*>()) control->setAcceptDrops(false);
    // On a first start there is no history, so one empty entry is added; fillOutputFolderList
    // returns early with no folders and leaves it showing a blank list.
    if (state.ui.RecentOutFolders.empty()) window.folderList->insertItem(0, QString());
    fillOutputFormatList(window.formatList, state.conversion, state.images, true);
    newSession(state);
    if (state.ui.IsMaximized == 1)
        window.frame->showMaximized();
    else
        window.frame->show();
    postLayoutRequest(window.client);
    // scheduledUpdateCheck is a stored callable, called only when it is set and the run is not the
    // screenshot run.
    if (!screenshotRun && state.scheduledUpdateCheck) state.scheduledUpdateCheck(state);
}

void destroyMainWindow(MainWindow& window) {
    delete window.frame;
    // Deleting the frame deletes every widget below it; resetting the struct clears the pointers
    // that still name them, so applyClientBounds and layoutMainWindow return early afterwards.
    window = MainWindow{};
}
