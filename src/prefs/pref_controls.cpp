/*
 * Builds the single controls that preferences pages are made of, each placed on a row widget at
 * fixed coordinates, and moves values between those widgets and settings. addRow and addNote
 * advance a RowList counter, so a row's height on the page comes from its order. The factories
 * connect Qt signals to postChange or postClick, which post the control's number to the
 * preferences window unless it is kSilent. The set and select helpers work under QSignalBlocker,
 * so values the program writes post no events. The follow functions keep the two widgets of a
 * slider pair or gamma pair in step when the handler gets an event from one of them.
 */
#include "prefs/pref_controls.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/whole_area_click.h"
#include "ui/window_ids.h"
#include "engine/base/color_text.h"
#include "settings/string_table.h"
#include "settings/text.h"
#include "ui/choosers.h"
#include "ui/events.h"
#include "ui/qt_text.h"

namespace {

// Row n starts at 30 * n + 5 inside its area. For example, the third row (count 2) starts at y 65.
constexpr int kRowStep = 30;
constexpr int kRowOffset = 5;  // the row widget starts 5 above its tallest control's top - 1
constexpr int kRowHeight = 30;
constexpr int kControlX = 170;
constexpr int kControlY = 5;  // 10 + 30 row, inside the row widget
constexpr int kLabelY = 8;    // 13 + 30 row
// What the spin fields let the user type before the program clamps it.
constexpr int kTypingLimit = 99999;
// Narrowest width of a unit list. addUnitList widens it when a unit's name needs more room.
constexpr int kUnitListWidth = 70;
constexpr int kRowEnd = 410;  // where the controls of a row end
// Gamma is kept in hundredths, so 1..999 shows as 0.01..9.99.
constexpr int kGammaLow = 1;
constexpr int kGammaHigh = 999;
// Swatch on a colour field's button. kListSwatch is the square icon size in colour lists.
constexpr int kSwatchWidth = 34;
constexpr int kSwatchHeight = 12;
constexpr int kListSwatch = 16;

// Control numbers equal to kSilent post nothing. Any other number is cast to PrefsControl and
// posted as a Change event to the preferences window.
void postChange(int control) {
    if (control != kSilent) postControl(kPreferencesWindow, static_cast<PrefsControl>(control), ControlEvent::Change);
}
// Same as postChange, but posts a Click event; buttons use it.
void postClick(int control) {
    if (control != kSilent) postControl(kPreferencesWindow, static_cast<PrefsControl>(control), ControlEvent::Click);
}

// Unpacks a colour packed as red in bits 0-7, green in 8-15 and blue in 16-23. Bits above 23 are
// ignored.
QColor qColor(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// A pixmap filled with the colour and given a one-pixel black outline. The rectangle is drawn at
// width - 1 and height - 1 so the outline stays inside the pixmap.
QIcon swatch(std::uint32_t color, int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(qColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width - 1, height - 1);
    return QIcon(pixmap);
}

// key is a caption key in the "Preferences" group. rrggbb is upper-case text that colorDisplayName
// compares against.
struct NamedColor {
    const char* key;
    const char* rrggbb;
};
constexpr std::array<NamedColor, 19> kNamedColors{{
    {"Black", "000000"}, {"Silver", "C0C0C0"}, {"Gray", "808080"},   {"White", "FFFFFF"}, {"Maroon", "800000"},
    {"Red", "FF0000"},   {"Purple", "800080"}, {"Fuchsia", "FF00FF"}, {"Green", "008000"}, {"Lime", "00FF00"},
    {"Olive", "808000"}, {"Yellow", "FFFF00"}, {"Navy", "000080"},   {"Blue", "0000FF"},  {"Teal", "008080"},
    {"Aqua", "00FFFF"},  {"Orange", "FF8000"}, {"Brown", "804000"},  {"Violet", "8000FF"},
}};

// The entry's data is the packed colour as an int. selectByData and selectedData compare this
// value, not the text.
void addColorEntry(QComboBox* list, std::string_view rrggbb) {
    const std::uint32_t color = hexToColor(rrggbb);
    list->addItem(swatch(color, kListSwatch, kListSwatch), qt(colorDisplayName(rrggbb)), static_cast<int>(color));
}

// Rounds, then clamps to 1..999. NaN and infinities give 100 (gamma 1.00). Example: 0.004 gives
// 0.4, which rounds to 0 and clamps to 1; 12.0 gives 1200, which clamps to 999.
int clampGamma(double hundredths) {
    if (!std::isfinite(hundredths)) return 100;
    return static_cast<int>(std::clamp(std::round(hundredths), double(kGammaLow), double(kGammaHigh)));
}

// Both widgets are blocked, so writing them posts no events. The spin shows the value divided by
// 100, so 150 shows as 1.50.
void showGamma(GammaPair& pair, int hundredths) {
    const QSignalBlocker blockSlider(pair.slider);
    const QSignalBlocker blockSpin(pair.spin);
    pair.slider->setValue(hundredths);
    pair.spin->setValue(hundredths / 100.0);
}

}  // namespace

std::string prefText(std::string_view key) { return lookupString(stringTable(), "Preferences", key); }

// Captions come back in the order of the keys.
std::vector<std::string> prefTexts(std::initializer_list<const char*> keys) {
    std::vector<std::string> texts;
    for (const char* key : keys) texts.push_back(prefText(key));
    return texts;
}

// rows.count is read, then incremented, so each row takes the next slot. Counts 0 and 1 give y 5
// and 35. The label is 160 wide from x 10, so it ends where the controls begin.
QWidget* addRow(RowList& rows, std::string_view labelKey) {
    auto* holder = new QWidget(rows.area);
    holder->setGeometry(0, kRowStep * rows.count++ + kRowOffset, rows.area->width(), kRowHeight);
    auto* label = new QLabel(qt(prefText(labelKey)), holder);
    label->setGeometry(10, kLabelY, 160, 20);
    return holder;
}

// Takes `lines` slots of the RowList. The note spans x 170..410 and is 5 px shorter than its
// holder. It is returned empty; the caller sets the text.
QLabel* addNote(RowList& rows, int lines) {
    auto* holder = new QWidget(rows.area);
    holder->setGeometry(0, kRowStep * rows.count + kRowOffset, rows.area->width(), lines * kRowStep);
    rows.count += lines;
    auto* note = new QLabel(holder);
    note->setGeometry(kControlX, 0, kRowEnd - kControlX, lines * kRowStep - kControlY);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);
    return note;
}

// activated fires only when the user picks an entry, never on setCurrentIndex. So only the user's
// own choices post Change.
QComboBox* addList(QWidget* row, int control, const std::vector<std::string>& texts, int width) {
    auto* list = new QComboBox(row);
    list->setEditable(false);
    list->setGeometry(kControlX, kControlY, width, 21);
    for (const std::string& text : texts) list->addItem(qt(text));
    QObject::connect(list, &QComboBox::activated, [control](int) { postChange(control); });
    return list;
}

// clicked fires on user clicks, not on setChecked. Filling the box therefore posts nothing.
QCheckBox* addCheck(QWidget* row, int control) {
    auto* box = new QCheckBox(row);
    box->setGeometry(kControlX, kControlY, 240, 20);
    clickableOverWholeArea(box);
    QObject::connect(box, &QCheckBox::clicked, [control](bool) { postChange(control); });
    return box;
}

// Connects no signal; text fields post no events and are only read back.
QLineEdit* addTextField(QWidget* row, int width) {
    auto* field = new QLineEdit(row);
    field->setGeometry(kControlX, kControlY, width, 20);
    return field;
}

QLineEdit* addDigitsField(QWidget* row) {
    QLineEdit* field = addTextField(row, 160);
    // The pattern accepts digits only, including an empty text. A minus sign or a decimal point
    // cannot be typed.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    return field;
}

QComboBox* addUnitList(QWidget* row, const std::vector<std::string>& units) {
    // kSilent: a unit change posts nothing and is only read back.
    QComboBox* list = addList(row, kSilent, units, kUnitListWidth);
    // At least the described width, wider where a unit's name needs it
    // ("percent"); the digits field beside it gives up the room.
    const int width = std::max(kUnitListWidth, list->sizeHint().width());
    // The list's right edge sits at kRowEnd, one pixel above the row's other controls.
    list->setGeometry(kRowEnd - width, kControlY - 1, width, list->height());
    // Every line edit directly in the row is made to end 10 px before the list; std::min never
    // widens a field. With width 70 the limit is 160, so a digits field stays as it is. With width
    // 90 it shrinks to 140.
    for (QLineEdit* field : row->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        field->resize(std::min(field->width(), kRowEnd - width - 10 - kControlX), field->height());
    list->setCurrentIndex(0);
    return list;
}

QPushButton* addChooserButton(QWidget* row, int control) {
    // Placed at x 389 and 22 wide, so it ends at 411. autoDefault is off, so Enter does not press
    // it.
    auto* button = new QPushButton("...", row);
    button->setAutoDefault(false);
    button->setGeometry(389, kControlY - 1, 22, 22);
    QObject::connect(button, &QPushButton::clicked, [control] { postClick(control); });
    return button;
}

QDateTimeEdit* addDateTimePicker(QWidget* row, int control) {
    auto* picker = new QDateTimeEdit(row);
    picker->setGeometry(kControlX, kControlY, 240, 21);
    // The picker shows and returns UTC times.
    picker->setTimeSpec(Qt::UTC);
    picker->setDisplayFormat("yyyy/MM/dd HH:mm");
    // The value is stored in 32 bits: the last whole minute before they wrap.
    picker->setDateTimeRange(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
                             QDateTime(QDate(2038, 1, 19), QTime(3, 14), Qt::UTC));
    // dateTimeChanged is also emitted when the program sets the value. Setting it without a
    // blocker posts a Change.
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, [control](const QDateTime&) { postChange(control); });
    return picker;
}

QWidget* addArea(QWidget* parent, int top, int height) {
    auto* area = new QWidget(parent);
    // Full page width, so the area's rows use the same x positions as a page.
    area->setGeometry(0, top, kPageWidth, height);
    return area;
}

QWidget* addScrollArea(QWidget* parent, int top, int height, int innerHeight, QWidget** outer) {
    auto* scroll = new QScrollArea(parent);
    // Tab skips the scroll area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    if (outer) *outer = scroll;
    scroll->setGeometry(0, top, kPageWidth, height);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown and the inner widget is fixed at 420. That leaves 30 px of
    // the 450-wide page for the bar, so the layout never shifts.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget;
    inner->setFixedSize(kScrollInnerWidth, innerHeight);
    // The scroll area takes ownership of the inner widget. Rows are then built on the returned
    // inner widget.
    scroll->setWidget(inner);
    // An arrow step scrolls 10 px.
    scroll->verticalScrollBar()->setSingleStep(10);
    return inner;
}

void setDigits(QLineEdit* field, std::int32_t value) { field->setText(QString::number(value)); }

std::int32_t readDigits(const QLineEdit* field) {
    return readInteger(field->text().toStdString(), NumberSyntax::DecimalOnly);
}

std::string readText(const QLineEdit* field) { return cleanText(field->text().toStdString()); }

// Takes a long long so a stored value outside int range is checked before any narrowing. With 3
// entries, a value of 5 or -1 leaves no selection.
void selectIndex(QComboBox* list, long long value) {
    const QSignalBlocker block(list);
    list->setCurrentIndex(value >= 0 && value < list->count() ? static_cast<int>(value) : -1);
}

// Entries made by addList carry no data, and invalid data fails the toInt check. Such lists
// therefore yield nothing here, just as a list without selection does.
std::optional<int> selectedData(const QComboBox* list) {
    if (list->currentIndex() < 0) return std::nullopt;
    bool isNumber = false;
    const int data = list->currentData().toInt(&isNumber);
    if (!isNumber) return std::nullopt;
    return data;
}

void selectByData(QComboBox* list, int data) {
    // Picks the first entry with this data. When none matches, the selection stays as it was.
    const int found = list->findData(data);
    if (found < 0) return;
    const QSignalBlocker block(list);
    list->setCurrentIndex(found);
}

void selectByText(QComboBox* list, const QString& text) {
    // Linear search; the first case-insensitive match wins.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(list);
            list->setCurrentIndex(i);
            return;
        }
}

void setRowsEnabled(std::initializer_list<QWidget*> rows, bool enabled) {
    // Disabling a row widget also disables every control on it.
    for (QWidget* row : rows) row->setEnabled(enabled);
}

SliderPair addSliderPair(QWidget* row, int sliderControl, int spinControl, int low, int high, int offset) {
    // Aggregate order: slider, spin, offset, low, high.
    SliderPair pair{new QSlider(Qt::Horizontal, row), new QSpinBox(row), offset, low, high};
    pair.slider->setGeometry(kControlX, kControlY, 170, 20);
    // The slider covers the value range shifted by offset. For example, low 10, high 200 and
    // offset 10 give a slider range of 0..190.
    pair.slider->setRange(low - offset, high - offset);
    pair.spin->setGeometry(340, kControlY, 70, 20);
    // The spin accepts ±99999 while the user types. followSpin then clamps it to low..high.
    pair.spin->setRange(-kTypingLimit, kTypingLimit);
    QObject::connect(pair.slider, &QSlider::valueChanged, [sliderControl](int) { postChange(sliderControl); });
    QObject::connect(pair.spin, &QSpinBox::valueChanged, [spinControl](int) { postChange(spinControl); });
    return pair;
}

void setPairValue(SliderPair& pair, long long value) {
    // Clamped as long long before the cast, so an out-of-range stored value cannot overflow. With
    // low 1 and high 100, a value of 500 shows as 100.
    const int shown = static_cast<int>(std::clamp<long long>(value, pair.low, pair.high));
    const QSignalBlocker blockSlider(pair.slider);
    const QSignalBlocker blockSpin(pair.spin);
    pair.spin->setValue(shown);
    pair.slider->setValue(shown - pair.offset);
}

void followSlider(SliderPair& pair) {
    // Only the spin is blocked. The slider already holds the value, and re-posting the spin's
    // change would loop back through followSpin.
    const QSignalBlocker block(pair.spin);
    pair.spin->setValue(pair.slider->value() + pair.offset);
}

// Goes back through setPairValue, so a typed 500 with high 100 snaps back to 100 on the same
// change.
void followSpin(SliderPair& pair) { setPairValue(pair, pair.spin->value()); }

// The spin holds the unshifted value, already clamped by the follow functions.
int pairValue(const SliderPair& pair) { return pair.spin->value(); }

GammaPair addGammaPair(QWidget* row, int sliderControl, int spinControl, int spinDoneControl) {
    GammaPair pair{new QSlider(Qt::Horizontal, row), new QDoubleSpinBox(row)};
    pair.slider->setGeometry(kControlX, kControlY, 170, 20);
    pair.slider->setRange(kGammaLow, kGammaHigh);
    pair.spin->setGeometry(340, kControlY, 70, 20);
    // With the C locale, '.' is the decimal point whatever the system language.
    pair.spin->setLocale(QLocale::c());
    pair.spin->setDecimals(2);
    pair.spin->setSingleStep(0.01);
    // Typing may exceed 9.99. followGammaSpin clamps the value.
    pair.spin->setRange(0, kTypingLimit / 100.0);
    QObject::connect(pair.slider, &QSlider::valueChanged, [sliderControl](int) { postChange(sliderControl); });
    QObject::connect(pair.spin, &QDoubleSpinBox::valueChanged, [spinControl](double) { postChange(spinControl); });
    // Posted when typing ends (Enter or focus loss). followGammaSpin then rewrites the spin to the
    // clamped two-decimal value.
    QObject::connect(pair.spin, &QDoubleSpinBox::editingFinished, [spinDoneControl] { postChange(spinDoneControl); });
    return pair;
}

void setGamma(GammaPair& pair, float gamma) {
    // For example, gamma 2.2 gives 220.
    showGamma(pair, clampGamma(static_cast<double>(gamma) * 100.0));
}

void followGammaSlider(GammaPair& pair) {
    // The slider already holds the hundredths; only the spin is rewritten from it.
    showGamma(pair, pair.slider->value());
}

void followGammaSpin(GammaPair& pair, bool editingDone) {
    const double typed = pair.spin->value() * 100.0;
    const int hundredths = clampGamma(typed);
    // Above the range no more typing can help, so it is clamped at once; a
    // value below it may be the start of one ("0" of "0.5") and is clamped,
    // like any value, to two decimals when the editing is done.
    if (editingDone || typed > kGammaHigh + 0.5) {
        // For example, typing 12 gives 1200 > 999.5, so the spin shows 9.99 at once.
        showGamma(pair, hundredths);
        return;
    }
    // While typing, only the slider follows and the typed text stays. Typing 0 moves the slider to
    // 1, and the spin shows 0.01 once editing is done.
    const QSignalBlocker block(pair.slider);
    pair.slider->setValue(hundredths);
}

float gammaToStore(const GammaPair& pair) {
    // Clamped the same way as the display, so a spin still reading 0.00 stores 0.01.
    return static_cast<float>(clampGamma(pair.spin->value() * 100.0) / 100.0);
}

ColorField addColorField(QWidget* row, int control) {
    ColorField field{new QPushButton(row), new QLineEdit(row)};
    field.button->setAutoDefault(false);
    field.button->setGeometry(kControlX, kControlY - 1, 44, 22);
    field.button->setIconSize(QSize(kSwatchWidth, kSwatchHeight));
    field.edit->setGeometry(220, kControlY, 190, 20);
    // The field only shows the colour; the button alone changes it, through the chooser posted as
    // a Click.
    field.edit->setReadOnly(true);
    field.edit->setFocusPolicy(Qt::NoFocus);
    QObject::connect(field.button, &QPushButton::clicked, [control] { postClick(control); });
    return field;
}

void setColorField(ColorField& field, std::string_view rrggbb) {
    const std::uint32_t color = hexToColor(rrggbb);
    field.button->setIcon(swatch(color, kSwatchWidth, kSwatchHeight));
    // Shows colorToHex of the parsed colour, not the text passed in, so the field always holds the
    // normalized form.
    field.edit->setText(qt(colorToHex(color)));
}

void chooseFieldColor(ColorField& field, QWidget* parent) {
    const std::string current = colorFieldText(field);
    const std::optional<std::string> chosen = choosers().chooseColor(parent, current);
    if (!chosen) return;
    // The chooser's answer is parsed and re-formatted, so a different spelling of the same colour
    // counts as unchanged.
    const std::string picked = colorToHex(hexToColor(*chosen));
    if (picked != current) setColorField(field, picked);
}

std::string colorFieldText(const ColorField& field) {
    return colorToHex(hexToColor(field.edit->text().toStdString()));
}

std::string colorDisplayName(std::string_view rrggbb) {
    // Upper-casing makes the table match case-insensitive. An unnamed colour becomes the "Color"
    // caption plus " #" and the upper-case text, such as "#ABCDEF".
    const std::string upper = asciiUpper(rrggbb);
    for (const NamedColor& named : kNamedColors)
        if (upper == named.rrggbb) return prefText(named.key);
    return prefText("Color") + " #" + upper;
}

std::vector<std::string> listFields(std::string_view setting) {
    std::vector<std::string> fields;
    while (true) {
        // With no comma left, substr(0, npos) takes the rest of the text. That ends the loop after
        // the last field.
        const std::size_t comma = setting.find(',');
        std::string field = trimSpaces(setting.substr(0, comma));
        // Empty fields are dropped, so " a, ,b," gives "a" and "b", and an empty setting gives
        // none.
        if (!field.empty()) fields.push_back(std::move(field));
        if (comma == std::string_view::npos) break;
        setting.remove_prefix(comma + 1);
    }
    return fields;
}

void appendListField(std::string& setting, std::string_view field) {
    // A setting of only spaces is cleared first, so no leading comma appears. "" or "  " plus "X"
    // gives "X"; "A" plus "X" gives "A,X".
    if (!trimSpaces(setting).empty()) setting += ",";
    else setting.clear();
    setting += field;
}

void fillColorList(QComboBox* list, std::string_view listSetting, std::string_view chosen) {
    const QSignalBlocker block(list);
    list->clear();
    list->setIconSize(QSize(kListSwatch, kListSwatch));
    for (const std::string& field : listFields(listSetting)) addColorEntry(list, field);
    // The first entry is selected, then the chosen colour if the list has it. With duplicate
    // fields, the first match wins.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    selectByData(list, static_cast<int>(hexToColor(chosen)));
}

void chooseListColor(QComboBox* list, std::string& listSetting, QWidget* parent) {
    const std::optional<int> current = selectedData(list);
    // With no selection, the chooser opens at the colour packed as 0.
    const std::string preset = colorToHex(static_cast<std::uint32_t>(current.value_or(0)));
    const std::optional<std::string> chosen = choosers().chooseColor(parent, preset);
    if (!chosen) return;
    const std::uint32_t color = hexToColor(*chosen);
    const std::vector<std::string> offered = listFields(listSetting);
    // Compares parsed colours, so a field differing only in letter case counts as already offered.
    const bool known = std::any_of(offered.begin(), offered.end(),
                                   [color](const std::string& field) { return hexToColor(field) == color; });
    if (!known) {
        addColorEntry(list, colorToHex(color));
        // The caller's setting is extended at once, before OK or Cancel.
        appendListField(listSetting, colorToHex(color));
    }
    // Blocked, so choosing posts no Change for the list.
    selectByData(list, static_cast<int>(color));
}

std::optional<std::string> chosenColor(const QComboBox* list) {
    const std::optional<int> color = selectedData(list);
    if (!color) return std::nullopt;
    return colorToHex(static_cast<std::uint32_t>(*color));
}

void fillFontList(QComboBox* list, std::string& offered, std::string_view chosen) {
    const QSignalBlocker block(list);
    list->clear();
    // Writes back to the caller: an empty face list becomes the chosen face. If both are empty,
    // the list stays empty with no selection.
    if (offered.empty()) offered = std::string(chosen);
    for (const std::string& face : listFields(offered)) list->addItem(qt(face));
    selectIndex(list, list->count() > 0 ? 0 : -1);
    // Case-insensitive. If the chosen face is not listed, the first face stays selected.
    selectByText(list, qt(chosen));
}
