// The General, Interface, Input, Output and Advanced pages.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <array>

#include "app/app_state.h"
#include "app/main_window.h"
#include "prefs/bound_controls.h"
#include "prefs/preferences.h"
#include "settings/choices.h"
#include "settings/formats.h"
#include "settings/text.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"

namespace {

// The Compression list's entries and the note under it, in the order of
// DdsCompression.
struct CompressionText {
    const char* entry;
    const char* hint;
};
// The array size follows kDdsCompressionKeywords, and a list's position is the index into this
// array, so the rows must stay in the keyword order.
constexpr std::array<CompressionText, kDdsCompressionKeywords.size()> kCompressionTexts{{
    {"Compression Auto", "Compression Auto Hint"},
    {"Compression DXT1", "Compression DXT1 Hint"},
    {"Compression DXT5", "Compression DXT5 Hint"},
    {"Compression BC7", "Compression BC7 Hint"},
    {"Compression None", "Compression None Hint"},
    {"Compression BC4", "Compression BC4 Hint"},
    {"Compression BC5", "Compression BC5 Hint"},
}};

// The Texture Type list's entries and the line under it, in the order of
// TextureType.
constexpr std::array<CompressionText, kTextureTypeKeywords.size()> kTextureTypeTexts{{
    {"Texture Color", "Texture Color Hint"},
    {"Texture Normal", "Texture Normal Hint"},
    {"Texture Single", "Texture Single Hint"},
}};

// The Quality list's entries and the line under it, in the order of
// DdsQuality: the line says what Best costs.
constexpr std::array<CompressionText, kDdsQualityKeywords.size()> kQualityTexts{{
    {"Quality Normal", "Quality Normal Hint"},
    {"Quality Best", "Quality Best Hint"},
}};

// The rows of the DDS sub-area, which scrolls: compression, its note,
// quality, its line, texture type, its line, sRGB, coverage.
constexpr int kDdsRowsHeight = 13 + 30 * 10;

// Translates each entry key in array order, so list position N shows texts[N].
template <std::size_t N>
std::vector<std::string> entriesOf(const std::array<CompressionText, N>& texts) {
    std::vector<std::string> entries;
    for (const CompressionText& text : texts) entries.push_back(prefText(text.entry));
    return entries;
}

// The note of the chosen entry; a stored value without an entry leaves
// the list without selection and the note empty.
template <std::size_t N>
void showHint(const QComboBox* list, QLabel* note, const std::array<CompressionText, N>& texts) {
    // currentIndex is -1 when the list has no selection.
    const int chosen = list->currentIndex();
    const bool listed = chosen >= 0 && static_cast<std::size_t>(chosen) < texts.size();
    note->setText(listed ? qt(prefText(texts[static_cast<std::size_t>(chosen)].hint)) : QString());
}

// The list position of the output format the list's selection names.
std::optional<std::size_t> selectedFormat(const QComboBox* list, const std::vector<std::string>& formats) {
    // Each item's data is the format's index into formats; missing or out-of-range data gives
    // nullopt.
    const std::optional<int> data = selectedData(list);
    if (!data || *data < 0 || static_cast<std::size_t>(*data) >= formats.size()) return std::nullopt;
    return static_cast<std::size_t>(*data);
}

// Empty names in kInputFormatList are skipped, so an item's data (its index in the list of
// formats) may differ from its position in the combo box; selectedFormat reads the data back.
void fillInputFormats(QComboBox* list, const ConversionSettings& conversion, const ImageSlots& images) {
    list->setIconSize(QSize(kListIconSize, kListIconSize));
    // A stored format that is not listed leaves the first item selected.
    int selected = 0;
    for (std::size_t index = 0; index < kInputFormatList.size(); ++index) {
        const std::string& format = kInputFormatList[index];
        if (format.empty()) continue;
        // count() taken before addItem is the position the new item gets.
        if (format == conversion.InputFormat) selected = list->count();
        list->addItem(slotIcon(images.menuIcons, "New", kListIconSize), qt(toUpperText(format)),
                      static_cast<int>(index));
    }
    // An empty list gets no selection (-1).
    selectIndex(list, list->count() > 0 ? selected : -1);
}

// Item 0 is Auto and stands for depth 0; the others are the depths listedDepths("dds") gives, and
// readInputOutputPages parses the chosen item's text back into DDSBPP.
void fillDdsDepths(QComboBox* list, int32 depth) {
    list->addItem(qt(prefText("Auto")));
    for (int value : listedDepths("dds")) list->addItem(QString::number(value));
    if (depth == 0) {
        selectIndex(list, 0);
        return;
    }
    // A stored depth that is not listed makes findText return -1, leaving no selection.
    selectIndex(list, list->findText(QString::number(depth)));
}

// Without themes the list holds one "None" item carrying no data, which chosenTheme turns into
// nullopt.
void fillThemes(QComboBox* list, const ThemeList& themes, const std::string& current) {
    if (themes.entries.empty()) {
        list->addItem(qt(prefText("None")));
        selectIndex(list, 0);
        return;
    }
    // A current key that matches no theme leaves the first theme selected.
    int selected = 0;
    // The archives are listed sorted without regard to case; a theme whose
    // theme.cfg names it not is offered under its key.
    for (const auto& [key, name] : themes.entries) {
        if (key == current) selected = list->count();
        // The shown text is the name, or the key when the name is empty; the key is always the
        // item's data.
        list->addItem(qt(name.empty() ? key : name), qt(key));
    }
    selectIndex(list, selected);
}

}  // namespace

// Language holds only English and is not bound to a setting; the update range and window position
// are bound through window.bound.
void buildGeneralPage(PreferencesWindow& window, AppState&) {
    RowList rows{window.pages[kGeneralPage]};
    window.language = addList(addRow(rows, "Language"), kSilent, {"English"});
    selectIndex(window.language, 0);
    window.updateRange = boundList(window.bound, addRow(rows, "Check For Updates"), kSilent,
                                   prefTexts({"Every day", "Every week", "Every month", "Every 3 months",
                                              "Every 6 months", "Never"}),
                                   &InterfaceSettings::UpdateRange);
    boundCheck(window.bound, addRow(rows, "Save window position"), kSilent, &InterfaceSettings::SaveWindowPosition);
}

// Theme and size are not bound: chosenTheme and chosenIconSize read them back, and UISize is used
// directly as the list position.
void buildInterfacePage(PreferencesWindow& window, AppState& state) {
    RowList rows{window.pages[kInterfacePage]};
    window.theme = addList(addRow(rows, "UI Theme"), kSilent, {});
    fillThemes(window.theme, state.themes, state.ui.UITheme);
    window.iconSize =
        addList(addRow(rows, "UI Size"), kSilent, prefTexts({"Small", "Medium", "Large", "Extra Large", "Huge"}));
    selectIndex(window.iconSize, state.ui.UISize);
}

void buildInputPage(PreferencesWindow& window, AppState& state) {
    RowList rows{window.pages[kInputPage]};
    window.inputFormat = addList(addRow(rows, "Input Format"), kSilent, {});
    fillInputFormats(window.inputFormat, state.conversion, state.images);
}

void buildOutputPage(PreferencesWindow& window, AppState& state) {
    RowList rows{window.pages[kOutputPage]};
    window.outputFormat = addList(addRow(rows, "Output Format"), kOutputFormatChoice, {});
    {
        // Signals are blocked while the list is filled, so adding and selecting items does not
        // emit currentIndexChanged.
        const QSignalBlocker block(window.outputFormat);
        window.outputFormat->setIconSize(QSize(kListIconSize, kListIconSize));
        fillOutputFormatList(window.outputFormat, state.conversion, state.images, false);
    }
    // The DDS rows sit in their own scroll area, which showOutputArea shows only for the dds
    // format.
    RowList ddsRows{addScrollArea(rows.area, kSubAreaTop, kSubAreaHeight, kDdsRowsHeight, &window.ddsArea)};
    window.ddsBpp = addList(addRow(ddsRows, "Bits Per Pixel"), kSilent, {});
    // DDSBPP 0 selects Auto.
    fillDdsDepths(window.ddsBpp, state.conversion.DDSBPP);
    window.ddsCompression = boundList(window.bound, addRow(ddsRows, "Compression"), kDdsCompressionChoice,
                                      entriesOf(kCompressionTexts), &ConversionSettings::DDSCompression);
    // The note's text is set by showCompressionHint, as the texts of the two lines below are set
    // by showQualityHint and showTextureTypeHint.
    window.ddsCompressionHint = addNote(ddsRows);
    window.ddsQuality = boundList(window.bound, addRow(ddsRows, "DDS Quality"), kDdsQualityChoice,
                                  entriesOf(kQualityTexts), &ConversionSettings::DDSQuality);
    window.ddsQualityHint = addNote(ddsRows, 1);
    window.textureType = boundList(window.bound, addRow(ddsRows, "Texture Type"), kTextureTypeChoice,
                                   entriesOf(kTextureTypeTexts), &ConversionSettings::TextureType);
    window.textureTypeHint = addNote(ddsRows, 1);
    boundCheck(window.bound, addRow(ddsRows, "sRGB Texture"), kSilent, &ConversionSettings::SRGBTexture);
    // Keep Coverage is bound within 0 to 255.
    bindPair(window, kKeepCoveragePair, addRow(ddsRows, "Keep Coverage"), 0, 255, &ConversionSettings::KeepCoverage);
}

void buildAdvancedPage(PreferencesWindow& window, AppState& state) {
    RowList rows{window.pages[kAdvancedPage]};
    window.filenameMask = addTextField(addRow(rows, "Filename Mask"));
    // The typed mask is bound as text to FilenameMask.
    bindSetting(window.bound, TextControl{window.filenameMask}, &ConversionSettings::FilenameMask);
    window.fileTimestamp = boundList(window.bound, addRow(rows, "File Timestamp"), kFileTimestampChoice,
                                     prefTexts({"Current", "Original", "Custom"}), &ConversionSettings::FileTimestamp);
    window.customTimestampRow = addRow(rows, "Custom Timestamp");
    window.customTimestamp = addDateTimePicker(window.customTimestampRow, kCustomTimestampPicker);
    {
        // Signals are blocked while the stored time is set, and the edited flag is cleared after
        // it, so readAdvancedPage keeps the stored seconds unless the flag is later set.
        const QSignalBlocker block(window.customTimestamp);
        window.customTimestamp->setDateTime(
            QDateTime::fromSecsSinceEpoch(state.conversion.CustomTimestamp, Qt::UTC));
    }
    window.customTimestampEdited = false;
    window.outFoldersHistory = addList(addRow(rows, "Out Folders History"), kSilent,
                                       prefTexts({"Clean On Exit", "Keep Folders"}));
    // Any nonzero stored value selects Keep Folders (1), zero selects Clean On Exit (0).
    selectIndex(window.outFoldersHistory, state.ui.OutFoldersHistory != 0 ? 1 : 0);
    // The number of remembered output folders is bound within 1 to 50.
    bindPair(window, kOutFoldersPair, addRow(rows, "Out Folders Number"), 1, 50, &InterfaceSettings::OutFoldersNumber);
    boundCheck(window.bound, addRow(rows, "Update Only"), kSilent, &ConversionSettings::UpdateOnly);
}

void showOutputArea(PreferencesWindow& window) {
    const std::optional<std::size_t> format = selectedFormat(window.outputFormat, kOutputFormatList);
    // No selection, or any format other than dds, hides the DDS rows.
    window.ddsArea->setVisible(format && kOutputFormatList[*format] == "dds");
}

void showCompressionHint(PreferencesWindow& window) {
    showHint(window.ddsCompression, window.ddsCompressionHint, kCompressionTexts);
}

void showQualityHint(PreferencesWindow& window) { showHint(window.ddsQuality, window.ddsQualityHint, kQualityTexts); }

void showTextureTypeHint(PreferencesWindow& window) {
    showHint(window.textureType, window.textureTypeHint, kTextureTypeTexts);
}

void enableTimestampRow(PreferencesWindow& window) {
    // The picker row is enabled only while the File Timestamp choice maps to Custom.
    setRowsEnabled({window.customTimestampRow}, choiceOf<TimestampSource>(window.fileTimestamp->currentIndex()) == TimestampSource::Custom);
}

std::optional<std::string> chosenTheme(const PreferencesWindow& window) {
    // No selection gives nullopt, as does the keyless "None" item checked below.
    if (window.theme->currentIndex() < 0) return std::nullopt;
    const QVariant key = window.theme->currentData();
    // The "None" entry of a machine without themes carries no key.
    if (!key.isValid()) return std::nullopt;
    return key.toString().toStdString();
}

// The list position is the UISize value; nullopt when nothing is selected.
std::optional<int> chosenIconSize(const PreferencesWindow& window) {
    if (window.iconSize->currentIndex() < 0) return std::nullopt;
    return window.iconSize->currentIndex();
}

// A list without a valid selection leaves the stored format unchanged.
void readInputOutputPages(const PreferencesWindow& window, AppState& state) {
    if (const std::optional<std::size_t> input = selectedFormat(window.inputFormat, kInputFormatList))
        state.conversion.InputFormat = kInputFormatList[*input];
    if (const std::optional<std::size_t> output = selectedFormat(window.outputFormat, kOutputFormatList))
        state.conversion.OutputFormat = kOutputFormatList[*output];
    // Position 0 (Auto) or -1 (no selection) stores 0; any other position parses the item's text
    // as decimal, so an item reading "32" stores 32.
    const int depth = window.ddsBpp->currentIndex();
    state.conversion.DDSBPP = depth > 0 ? readInteger(window.ddsBpp->itemText(depth).toStdString(),
                                                      NumberSyntax::DecimalOnly)
                                        : 0;
}

void readAdvancedPage(const PreferencesWindow& window, AppState& state) {
    // The picker shows minutes only: untouched, the stored seconds stay.
    if (window.customTimestampEdited)
        state.conversion.CustomTimestamp = static_cast<int32>(window.customTimestamp->dateTime().toSecsSinceEpoch());
    // With no selection the stored value stays; positions 0 and 1 become the stored flag.
    if (window.outFoldersHistory->currentIndex() >= 0)
        state.ui.OutFoldersHistory = static_cast<bool8>(window.outFoldersHistory->currentIndex());
}
