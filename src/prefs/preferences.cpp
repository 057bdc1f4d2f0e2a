/*
 * Builds and runs the window-modal preferences dialog: a category list on the left, one page per
 * category, and Defaults, OK and Cancel along the bottom. openPreferences creates the frame, runs
 * each page builder, fills the bound settings, sets the dependent rows, adds the buttons and
 * applies the saved size before handing the frame to beginDialog. Widgets post control numbers
 * that come back through handlePreferencesEvent to handleControl. That function dispatches to page
 * helpers, slider-pair and colour-field follow functions, or to OK and Defaults, which write the
 * AppState and report which interface refresh is needed. closePreferences keeps the frame's size
 * for the next opening and deletes the frame.
 */
#include "prefs/preferences.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "app/app_state.h"
#include "app/modal_dialogs.h"
#include "settings/string_table.h"
#include "ui/choosers.h"
#include "ui/events.h"
#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace {

// The size the dialog opens at the first time; it may be made larger, and
// keeps a larger size for the rest of the session.
constexpr int kClientWidth = 600;
constexpr int kClientHeight = 350;
// Top-left corner of every page inside the frame.
constexpr int kPageLeft = 140;
constexpr int kPageTop = 50;
// Size of the three bottom buttons.
constexpr int kButtonHeight = 25;
constexpr int kButtonWidth = 80;

// Captions in list order.
constexpr std::array<const char*, kPageCount> kPageKeys{"General",    "Interface", "Input",     "Output",  "Transform",
                                                        "Adjustment", "Frame",     "Watermark", "Advanced"};
// The pages in the order they are built and filled.
constexpr std::array<void (*)(PreferencesWindow&, AppState&), kPageCount> kPageBuilders{
    buildGeneralPage,    buildInterfacePage, buildInputPage,     buildOutputPage,  buildTransformPage,
    buildAdjustmentPage, buildFramePage,     buildWatermarkPage, buildAdvancedPage};

QPushButton* addButton(QWidget* frame, const char* key, PrefsControl control, QRect place) {
    // The caption comes from the "Dialog" string group; a click posts the given control as a
    // Click.
    auto* button = new QPushButton(qt(lookupString(stringTable(), "Dialog", key)), frame);
    // No default button: Enter must never reset the settings.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    QObject::connect(button, &QPushButton::clicked,
                     [control] { postControl(kPreferencesWindow, control, ControlEvent::Click); });
    return button;
}

// Places everything for the dialog's size: at 600 x 350 as described, and
// in a larger dialog the category list, the pages and their scroll areas
// take the room, the buttons stay at the bottom corners.
void layoutPreferences(PreferencesWindow& window) {
    const int width = window.frame->width();
    const int height = window.frame->height();
    // The buttons sit 35 px above the bottom. At the minimum height of 350 that is y 315, the
    // place addButtons uses.
    const int buttonsTop = height - 35;
    window.categories->setGeometry(10, 10, 120, buttonsTop - 20);
    window.header->setGeometry(kPageLeft, 10, width - kPageLeft - 10, 30);
    // At 600 x 350 the page is 450 x 255, the kPageWidth by kPageHeight the pages are built for.
    const QSize page(width - kPageLeft - 10, buttonsTop - 10 - kPageTop);
    for (QWidget* shown : window.pages) {
        shown->setGeometry(kPageLeft, kPageTop, page.width(), page.height());
        // Scroll areas keep their top and take the rest of the page. Their inner widgets keep a
        // fixed width.
        for (QScrollArea* area : shown->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly))
            area->setGeometry(0, area->y(), page.width(), page.height() - area->y());
    }
    // The buttons exist only after addButtons, so this check lets the layout run on a frame that
    // has none yet.
    if (window.defaultsButton) {
        window.defaultsButton->move(10, buttonsTop);
        // OK sits at width - 180 and Cancel at width - 90, which is 420 and 510 at width 600.
        window.okButton->move(width - 2 * (kButtonWidth + 10), buttonsTop);
        window.cancelButton->move(width - (kButtonWidth + 10), buttonsTop);
    }
}

void buildFrame(PreferencesWindow& window, QWidget* owner) {
    window.frame = new QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Window-modal: it blocks its owner window, not the whole application.
    window.frame->setWindowModality(Qt::WindowModal);
    window.frame->setWindowTitle(qt(prefText("Title")));
    // The opening size is also the minimum, so the dialog can only be made larger.
    window.frame->setMinimumSize(kClientWidth, kClientHeight);
    window.frame->resize(kClientWidth, kClientHeight);

    window.categories = new QTreeWidget(window.frame);
    window.categories->setGeometry(10, 10, 120, 295);
    window.categories->setHeaderHidden(true);
    window.categories->setRootIsDecorated(false);
    window.categories->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection keeps its colour when the list loses the focus.
    QPalette palette = window.categories->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    window.categories->setPalette(palette);
    // fillCategories blocks this signal, so selecting the start page posts nothing. User
    // selections post kCategoryList changes.
    QObject::connect(window.categories, &QTreeWidget::itemSelectionChanged,
                     [] { postControl(kPreferencesWindow, kCategoryList, ControlEvent::Change); });

    auto* header = new QFrame(window.frame);
    window.header = header;
    header->setGeometry(140, 10, 450, 30);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Sunken);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    // The caption is a child of the frame, not of the header. It is created after the header, so
    // it is drawn on top of the white panel.
    window.caption = new QLabel(window.frame);
    window.caption->setGeometry(150, 17, 330, 20);

    // All pages start hidden; showPreferencesPage shows one of them at a time.
    for (int page = 0; page < kPageCount; ++page) {
        window.pages[page] = new QWidget(window.frame);
        window.pages[page]->setGeometry(140, 50, kPageWidth, kPageHeight);
        window.pages[page]->hide();
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window.frame);
    // Active whenever the dialog window has focus. handleControl treats kEscapeKey like Cancel.
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated,
                     [] { postControl(kPreferencesWindow, kEscapeKey, ControlEvent::Click); });
    PreferencesWindow* shown = &window;
    // Gives the event watcher a callback that lays out this window object when its frame's size
    // changes.
    watchWindowEvents(window.frame, {kPreferencesWindow, false, [shown] { layoutPreferences(*shown); }});
}

// Made after the pages' controls, so the keyboard goes from the category
// list through the page shown to the buttons.
void addButtons(PreferencesWindow& window) {
    window.defaultsButton = addButton(window.frame, "Defaults", kDefaultsButton, {10, 315, kButtonWidth, kButtonHeight});
    window.okButton = addButton(window.frame, "OK", kOkButton, {420, 315, kButtonWidth, kButtonHeight});
    window.cancelButton = addButton(window.frame, "Cancel", kCancelButton, {510, 315, kButtonWidth, kButtonHeight});
}

void fillCategories(PreferencesWindow& window, int startPage) {
    const QSignalBlocker block(window.categories);
    // Items are created in kPageKeys order, so an item's index equals its page number.
    for (const char* key : kPageKeys) new QTreeWidgetItem(window.categories, QStringList(qt(prefText(key))));
    window.categories->setCurrentItem(window.categories->topLevelItem(startPage));
}

void setHeaderFont(QLabel* caption) {
    QFont font("MS Shell Dlg");
    font.setPointSize(10);
    font.setBold(true);
    caption->setFont(font);
}

// OK and Defaults: what the main window rebuilds when the theme or icon
// size changed (a theme change wins).
InterfaceRefresh interfaceChange(const std::string& themeBefore, int sizeBefore, const InterfaceSettings& now) {
    // Example: a changed theme and a changed icon size give Theme, not IconSize.
    if (now.UITheme != themeBefore) return InterfaceRefresh::Theme;
    if (now.UISize != sizeBefore) return InterfaceRefresh::IconSize;
    return InterfaceRefresh::None;
}

// Tab goes only to controls that can change something: a list with its one
// entry (a unit, "Fixed", the one language) and a read-only field cannot,
// and a scroll area is no control. Lists a chooser adds to stay stops.
void takeNoTabStops(PreferencesWindow& window) {
    for (QScrollArea* area : window.frame->findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* field : window.frame->findChildren<QLineEdit*>())
        if (field->isReadOnly()) field->setFocusPolicy(Qt::NoFocus);
    for (QComboBox* list : window.frame->findChildren<QComboBox*>()) {
        // These three lists can gain entries through a chooser, so they keep their tab stop even
        // with a single entry.
        const bool growsByChooser = list == window.font || list == window.fontColor || list == window.backColor;
        if (list->count() <= 1 && !growsByChooser) list->setFocusPolicy(Qt::NoFocus);
    }
}

// Rows and areas that depend on a switch, as the filled controls set them.
void showDependentRows(PreferencesWindow& window) {
    showOutputArea(window);
    showCompressionHint(window);
    showQualityHint(window);
    showTextureTypeHint(window);
    enableTimestampRow(window);
    enableTransformRows(window);
    enableAdjustmentRows(window);
    showFrameArea(window);
    showWatermarkAreas(window);
    showScaleRows(window);
}

DialogOutcome applyPreferences(AppState& state, const PreferencesWindow& window) {
    const std::string themeBefore = state.ui.UITheme;
    const int sizeBefore = state.ui.UISize;
    // Language is set to "en" before the bound controls are read.
    state.ui.Language = "en";
    readBoundControls(window.bound, state);
    // Theme and icon size change only when their lists have a selection.
    if (const std::optional<std::string> theme = chosenTheme(window)) state.ui.UITheme = *theme;
    if (const std::optional<int> iconSize = chosenIconSize(window)) state.ui.UISize = *iconSize;
    readInputOutputPages(window, state);
    readAdvancedPage(window, state);
    // Runs after every conversion value has been read, so the derived values use the new settings.
    deriveColorCorrection(state.conversion);
    return {true, true, interfaceChange(themeBefore, sizeBefore, state.ui)};
}

DialogOutcome resetPreferences(AppState& state, const PreferencesWindow& window) {
    const MessageAnswer answer = choosers().messageBox(
        window.frame, lookupString(stringTable(), "Msg", "Reset to Defaults"),
        lookupString(stringTable(), "Msg", "Ask reset to defaults"), MessageIcon::Question, MessageButtons::YesNo);
    // Any answer other than Yes returns an empty outcome, which leaves the dialog open and the
    // settings unchanged.
    if (answer != MessageAnswer::Yes) return {};
    // What the main window shows is what the record held before the reset,
    // whatever the dialog's lists show now: the pictures are rebuilt even
    // when the lists already showed the default theme and size, which is
    // harmless, where comparing with the lists could leave stale pictures.
    const std::string themeBefore = state.ui.UITheme;
    const int sizeBefore = state.ui.UISize;
    ResetToDefaults(state.conversion, state.ui, false);
    return {true, true, interfaceChange(themeBefore, sizeBefore, state.ui)};
}

// Each pair uses two control numbers: even offsets for the slider, odd for the spin. For example,
// kFirstPairControl + 5 is pair 2, spin.
int pairOfControl(int control) { return (control - kFirstPairControl) / 2; }

DialogOutcome handleControl(AppState& state, PreferencesWindow& window, ControlId id) {
    const auto* found = std::get_if<PrefsControl>(&id);
    // Ids from other windows' control sets are ignored.
    if (!found) return {};
    const PrefsControl control = *found;
    switch (control) {
        case kCategoryList:
            if (QTreeWidgetItem* item = window.categories->currentItem())
                showPreferencesPage(window, window.categories->indexOfTopLevelItem(item));
            return {};
        case kDefaultsButton: return resetPreferences(state, window);
        case kOkButton: return applyPreferences(state, window);
        case kCancelButton:
        case kEscapeKey: return {.closed = true};
        case kOutputFormatChoice: showOutputArea(window); return {};
        case kDdsCompressionChoice: showCompressionHint(window); return {};
        case kDdsQualityChoice: showQualityHint(window); return {};
        case kTextureTypeChoice: showTextureTypeHint(window); return {};
        case kFileTimestampChoice: enableTimestampRow(window); return {};
        // Only records that the user touched the picker; the flag is read elsewhere.
        case kCustomTimestampPicker: window.customTimestampEdited = true; return {};
        case kRotationSwitch:
        case kResizeSwitch: enableTransformRows(window); return {};
        case kThresholdSwitch:
        case kDitherSwitch: enableAdjustmentRows(window); return {};
        case kFrameTypeChoice: showFrameArea(window); return {};
        case kWatermarkTypeChoice: showWatermarkAreas(window); return {};
        case kTextSizeChoice:
        case kImageSizeChoice: showScaleRows(window); return {};
        // The list setting in the AppState is extended when a new colour is chosen, even if the
        // dialog is then cancelled.
        case kFontColorChooser: chooseListColor(window.fontColor, state.conversion.FontColors, window.frame); return {};
        case kBackColorChooser: chooseListColor(window.backColor, state.conversion.BackColors, window.frame); return {};
        case kFontChooser: chooseWatermarkFont(window, state); return {};
        case kImageChooser: chooseWatermarkImage(window); return {};
        case kGammaSlider: followGammaSlider(window.gamma); return {};
        case kGammaSpin: followGammaSpin(window.gamma, false); return {};
        case kGammaSpinDone: followGammaSpin(window.gamma, true); return {};
    }
    // Control numbers not handled by the switch reach this point. The colour-field range is
    // checked first, then the pair range.
    if (control >= kFirstColorFieldControl && control < kFirstColorFieldControl + kColorFieldCount) {
        chooseFieldColor(window.colorFields[control - kFirstColorFieldControl], window.frame);
    } else if (control >= kFirstPairControl && pairOfControl(control) < kPairCount) {
        SliderPair& pair = window.pairs[pairOfControl(control)];
        if ((control - kFirstPairControl) % 2 == 0)
            followSlider(pair);
        else
            followSpin(pair);
    }
    return {};
}

}  // namespace

void openPreferences(AppState& state) {
    // Does nothing if the dialog is already open or mayOpenDialog refuses.
    if (state.preferences || !mayOpenDialog(state)) return;
    auto window = std::make_shared<PreferencesWindow>();
    buildFrame(*window, state.main.frame);
    if (!window->frame) return;
    // A stored start page outside 0..kPageCount - 1 is clamped, not rejected.
    const int startPage = std::clamp(state.preferencesStartPage, 0, kPageCount - 1);
    fillCategories(*window, startPage);
    setHeaderFont(window->caption);
    for (auto build : kPageBuilders) build(*window, state);
    // Runs after all builders, so every bound control exists when it is filled.
    fillBoundControls(window->bound, state);
    // Runs after filling, so the dependent rows match the filled values.
    showDependentRows(*window);
    addButtons(*window);
    // Runs after every list is filled, so the entry counts it checks are final.
    takeNoTabStops(*window);
    // A size kept from an earlier opening is restored, never below the minimum.
    if (state.preferencesSize.isValid()) window->frame->resize(state.preferencesSize.expandedTo(window->frame->minimumSize()));
    layoutPreferences(*window);
    showPreferencesPage(*window, startPage);
    // The start page is used once; later openings start at General unless it is set again.
    state.preferencesStartPage = kGeneralPage;

    // Stored before beginDialog, so events the dialog posts find the window in the state.
    state.preferences = window;
    beginDialog(state, kPreferencesWindow, window->frame, window->categories);
}

void showPreferencesPage(PreferencesWindow& window, int page) {
    // Page numbers outside the category list are ignored.
    if (page < 0 || page >= kPageCount) return;
    window.caption->setText(qt(prefText(kPageKeys[page])));
    for (int other = 0; other < kPageCount; ++other)
        if (other != page) window.pages[other]->hide();
    window.pages[page]->show();
}

DialogOutcome handlePreferencesEvent(AppState& state, const UiEvent& event) {
    if (!state.preferences) return {};  // left over from a dialog already closed
    switch (event.kind) {
        // Closing the window is treated like Cancel. Command and FilesDropped events are ignored.
        case EventKind::Close: return {.closed = true};
        case EventKind::Control: return handleControl(state, *state.preferences, event.control);
        case EventKind::Command:
        case EventKind::FilesDropped: break;
    }
    return {};
}

void bindPair(PreferencesWindow& window, PairId id, QWidget* row, int low, int high, SettingMember setting, int offset) {
    // The numbers 2 * id and 2 * id + 1 after kFirstPairControl are the inverse of pairOfControl.
    window.pairs[id] =
        addSliderPair(row, kFirstPairControl + 2 * id, kFirstPairControl + 2 * id + 1, low, high, offset);
    // The binding keeps the address of window.pairs[id]; it is filled and read through that
    // element.
    bindSetting(window.bound, PairControl{&window.pairs[id]}, setting);
}

void bindColorField(PreferencesWindow& window, ColorFieldId id, QWidget* row, SettingMember setting) {
    // Control number kFirstColorFieldControl + id matches the range test in handleControl.
    window.colorFields[id] = addColorField(row, kFirstColorFieldControl + id);
    bindSetting(window.bound, ColorFieldControl{&window.colorFields[id]}, setting);
}

void closePreferences(AppState& state) {
    // Moving leaves state.preferences empty, so events still queued for the closed dialog are
    // ignored.
    std::shared_ptr<PreferencesWindow> window = std::move(state.preferences);
    if (window) state.preferencesSize = window->frame->size();
    // Deleting the frame also deletes all of its child widgets. endDialog runs even when no dialog
    // was open.
    if (window) delete window->frame;
    endDialog(state);
}
