/*
 * Keeps the output-folder history as one TAB-separated text in the interface settings, and turns
 * the window's input field, dialogs and drops into the batch job's input. The history helpers
 * split, trim and normalise folder texts and treat folders that differ only in letter case as one.
 * addRecentOutputFolder rewrites that text, and fillOutputFolderList rebuilds the folder combo box
 * from it. Each input route (one file, several files, a folder, typed text) updates the job,
 * clears or fills chosenFiles and sets the field's text. Through offerOutputFolder it may also
 * adopt the input's folder as the output folder. takeInputFromField rereads the field at Convert,
 * so the field text and chosenFiles must stay in step.
 */
#include "app/input_output.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <map>

#include "app/app_state.h"
#include "batch/input_files.h"
#include "settings/formats.h"
#include "settings/paths.h"
#include "settings/string_table.h"
#include "settings/text.h"
#include "ui/choosers.h"
#include "ui/path_text.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace {

std::string dialogText(const char* key) { return lookupString(stringTable(), "Dialog", key); }

// Splits at every TAB and trims each piece, keeping empty pieces so indices follow TAB positions:
// "a\t\tb" gives three fields with an empty middle one, and an empty history gives one empty
// field.
std::vector<std::string> historyFields(std::string_view history) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = history.find('\t', start);
        // With no TAB left, npos as the length takes the rest of the text as the last field.
        fields.push_back(trimSpaces(history.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Compares the upper-case forms, so "D:/Out/" and "d:/out/" count as the same folder.
bool sameFolderIgnoringCase(std::string_view a, std::string_view b) { return toUpperText(a) == toUpperText(b); }

bool listed(const std::vector<std::string>& folders, std::string_view folder) {
    return std::any_of(folders.begin(), folders.end(),
                       [folder](const std::string& f) { return sameFolderIgnoringCase(f, folder); });
}

std::string joinedByTabs(const std::vector<std::string>& folders) {
    std::string text;
    // A TAB goes only between folders, so a single folder is stored with no TAB at all.
    for (const std::string& folder : folders) text += (text.empty() ? "" : "\t") + folder;
    return text;
}

// "*.png *.PNG" for the extensions: the dialog matches names exactly.
std::string patternsFor(const std::vector<std::string>& extensions) {
    // For {"png", "jpg"} this builds "*.png *.PNG *.jpg *.JPG"; the upper-case pattern is added
    // only when it differs, so an extension without letters is listed once.
    std::string patterns;
    for (const std::string& extension : extensions) {
        const std::string lower = toLowerText(extension);
        const std::string upper = toUpperText(extension);
        patterns += (patterns.empty() ? "" : " ") + ("*." + lower);
        if (upper != lower) patterns += " *." + upper;
    }
    return patterns;
}

}  // namespace

// Extra trailing slashes are cut one at a time while two remain, so "out///" becomes "out/" before
// withTrailingSlash; a lone "/" is never cut.
std::string asFolderText(std::string_view folder) {
    if (folder.empty()) return {};
    while (folder.size() > 1 && folder.ends_with("//")) folder.remove_suffix(1);
    return withTrailingSlash(folder);
}

bool isStorableFolder(std::string_view folder) { return folder.find_first_of("\t\r\n") == std::string_view::npos; }

int historyLimit(const InterfaceSettings& ui) { return std::max(1, static_cast<int>(ui.OutFoldersNumber)); }

std::vector<std::string> historyFolders(std::string_view history, int limit) {
    // Only the first `limit` fields count; empty ones among them are skipped,
    // not replaced by later fields.
    std::vector<std::string> folders;
    for (int index = 0; index < limit; ++index) {
        const std::string folder = recentOutputFolder(history, index);
        // When two fields name the same folder in different letter case, the earlier and more
        // recent spelling is kept.
        if (!folder.empty() && !listed(folders, folder)) folders.push_back(folder);
    }
    return folders;
}

// A negative index or one past the last field gives "", so historyFolders may ask for more fields
// than the history holds.
std::string recentOutputFolder(std::string_view history, int index) {
    const std::vector<std::string> fields = historyFields(history);
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return {};
    return asFolderText(fields[static_cast<std::size_t>(index)]);
}

// Example with limit 3 and history "b/\ta/\tc/": adding "A/" starts the list with "A/", keeps
// "b/", drops "a/" as the same folder, keeps "c/", and stores "A/\tb/\tc/".
bool addRecentOutputFolder(InterfaceSettings& ui, std::string_view folder) {
    const std::string head = asFolderText(folder);
    if (head.empty() || !isStorableFolder(head)) return false;
    std::vector<std::string> folders{head};
    for (const std::string& older : historyFolders(ui.RecentOutFolders, historyLimit(ui))) {
        // The new folder already fills one place, so with a limit of 1 only it is kept, and the
        // list never grows past the limit.
        if (static_cast<int>(folders.size()) >= historyLimit(ui)) break;
        if (!sameFolderIgnoringCase(older, head)) folders.push_back(older);
    }
    ui.RecentOutFolders = joinedByTabs(folders);
    return true;
}

void fillOutputFolderList(AppState& state) {
    std::vector<std::string> folders = historyFolders(state.ui.RecentOutFolders, historyLimit(state.ui));
    const std::string& chosen = state.job.outputFolder;
    // Such a folder exists only in the job, never in the history, so it is put first to keep it
    // visible.
    if (!chosen.empty() && !isStorableFolder(chosen)) folders.insert(folders.begin(), chosen);
    // With nothing to show the list keeps its entries (the one empty entry
    // of a first start).
    if (folders.empty()) return;
    QComboBox* list = state.main.folderList;
    // Blocks the list's signals while it is cleared and refilled, so the rebuild raises no change
    // notifications of its own.
    const QSignalBlocker quiet(list);
    list->clear();
    int selected = 0;
    const QIcon icon = slotIcon(state.images.menuIcons, "FavFolder", kListIconSize);
    for (const std::string& folder : folders) {
        // Matching is by exact text; when no entry equals the job's folder, index 0 stays
        // selected.
        if (folder == chosen) selected = list->count();
        list->addItem(icon, shownPath(folder));
        list->setItemData(list->count() - 1, shownPath(folder), Qt::ToolTipRole);
    }
    list->setCurrentIndex(selected);
}

namespace {

// While list 5 shows no folder, the input's folder becomes the output folder.
void offerOutputFolder(AppState& state, const std::string& folder) {
    // The test reads the list's shown text, not job.outputFolder: once any folder is shown, later
    // inputs leave the output folder alone.
    if (!state.main.folderList->currentText().isEmpty()) return;
    addRecentOutputFolder(state.ui, folder);
    state.job.outputFolder = folder;
    fillOutputFolderList(state);
}

// Where the input folder dialog opens: the folder the field names, or the
// folder of the file it names.
std::string inputFolderStart(const AppState& state) {
    const std::string typed = typedPath(state.main.inputField->text());
    // While chosenFiles is filled, the field holds a count text rather than a path, so the dialog
    // starts at the output folder instead.
    if (typed.empty() || !state.chosenFiles.empty()) return state.job.outputFolder;
    // A typed folder (the -2 result this file uses for folders) is opened itself; for anything
    // else, the folder part of the path is used.
    return fileSizeQuery(typed) == -2 ? asFolderText(typed) : folderPart(typed);
}

}  // namespace

bool addInputFile(AppState& state, const std::string& path) {
    if (!addInputFile(state.job, path)) return false;
    // In console mode there are no window fields to update.
    if (state.job.cliMode) return true;
    // Clearing the list keeps takeInputFromField from reading the field as a count of chosen
    // files.
    state.chosenFiles.clear();
    state.main.inputField->setText(shownPath(path));
    const std::string& root = state.job.inputArgument;
    // A non-empty inputArgument is offered as the output folder in place of the file's own folder.
    offerOutputFolder(state, asFolderText(root.empty() ? folderPart(path) : root));
    return true;
}

std::string chosenFilesText(std::size_t count) {
    return FillPlaceholders(lookupString(stringTable(), "General", "Input Files"), std::to_string(count));
}

bool takeInputFiles(AppState& state, const std::vector<std::string>& paths) {
    const FoundFiles found = findChosenFiles(paths);
    if (found.files.empty()) return false;
    // A single file goes through addInputFile, so the field shows its path rather than a count of
    // one.
    if (found.files.size() == 1) return addInputFile(state, found.files.front().path);
    addFoundFiles(state.job, found);
    state.chosenFiles.clear();
    // The paths are kept so that takeInputFromField can search them again when Convert is pressed.
    for (const FoundFile& file : found.files) state.chosenFiles.push_back(file.path);
    state.main.inputField->setText(qt(chosenFilesText(found.files.size())));
    offerOutputFolder(state, folderPart(found.files.front().path));
    return true;
}

bool takeInputFolder(AppState& state, const std::string& folder) {
    // Only a path giving -2 from fileSizeQuery, the folder result used throughout this file, is
    // taken.
    if (fileSizeQuery(folder) != -2) return false;
    const std::string shown = asFolderText(folder);
    // The folder is searched when Convert is pressed, so files added to it
    // meanwhile are converted too.
    state.job.files.clear();
    state.chosenFiles.clear();
    state.main.inputField->setText(shownPath(shown));
    offerOutputFolder(state, shown);
    return true;
}

void takeInputFromField(AppState& state) {
    BatchJob& job = state.job;
    const QString text = state.main.inputField->text();
    job.files.clear();
    // If the user has edited the field, its text no longer equals the count text, and the input is
    // read as typed.
    if (!state.chosenFiles.empty() && text == qt(chosenFilesText(state.chosenFiles.size()))) {
        job.inputPath.clear();
        addFoundFiles(job, findChosenFiles(state.chosenFiles));
        return;
    }
    // Typed text is stored as the job's input path; inputKind then decides whether it is one file
    // or a folder or pattern to search.
    job.inputPath = typedPath(text);
    if (inputKind(job.inputPath) == InputKind::File)
        addInputFile(job, job.inputPath);
    else
        addFoundFiles(job, findFilesOfFolderOrPattern(job.inputPath));
}

std::string inputFileFilter() {
    const std::vector<std::string> accepted = acceptedInputExtensions();
    // The std::map orders the groups by description text, so the dialog lists them alphabetically
    // after "All Supported Files".
    std::map<std::string, std::vector<std::string>> byDescription;
    for (const InputFormatRow& row : kInputFormatTable)
        if (std::find(accepted.begin(), accepted.end(), row.extension) != accepted.end()) {
            std::vector<std::string>& group = byDescription[std::string(row.description)];
            // Inserting at the front reverses table order: rows "a" then "b" with the same
            // description give "(*.b *.B *.a *.A)".
            group.insert(group.begin(), std::string(row.extension));  // the one added last comes first
        }
    // Every accepted extension appears in this first group, including any that has no table row.
    std::string filter = dialogText("All Supported Files") + " (" + patternsFor(accepted) + ")";
    for (const auto& [description, extensions] : byDescription)
        filter += ";;" + description + " (" + patternsFor(extensions) + ")";
    return filter + ";;" + dialogText("All Files") + " (*)";
}

bool selectInputFile(AppState& state) {
    const std::vector<std::string> chosen = choosers().openFiles(state.main.frame, dialogText("Select Input Files"),
                                                                 inputFileFilter(), state.job.inputPath);
    const bool taken = takeInputFiles(state, chosen);
    // The dialog opened at job.inputPath; the path is cleared afterwards whether or not files were
    // taken.
    state.job.inputPath.clear();
    postLayoutRequest(state.main.client);
    return taken;
}

bool selectInputFolder(AppState& state) {
    const std::optional<std::string> chosen =
        choosers().chooseFolder(state.main.frame, dialogText("Select Input Folder"), inputFolderStart(state));
    // A cancelled dialog gives no value, and the short-circuit then skips takeInputFolder.
    const bool taken = chosen && takeInputFolder(state, *chosen);
    postLayoutRequest(state.main.client);
    return taken;
}

void selectOutputFolder(AppState& state) {
    const QString shown = state.main.folderList->currentText();
    // With an empty list, the job's folder is the start; otherwise the shown text is turned back
    // into a file system path first.
    const std::string start = shown.isEmpty() ? state.job.outputFolder : folderPart(fileSystemPath(shown));
    const std::optional<std::string> chosen =
        choosers().chooseFolder(state.main.frame, dialogText("Select Output Folder"), start);
    if (chosen && fileSizeQuery(*chosen) == -2) {
        const std::string folder = asFolderText(*chosen);
        addRecentOutputFolder(state.ui, folder);
        state.job.outputFolder = folder;
        fillOutputFolderList(state);
    }
    postLayoutRequest(state.main.client);
}

void takeDroppedFiles(AppState& state, const std::vector<std::string>& paths) {
    // Only the first path is tested: a folder there makes this a folder drop, and the other paths
    // are ignored.
    if (paths.empty()) return;
    if (fileSizeQuery(paths.front()) == -2)
        takeInputFolder(state, paths.front());
    else
        takeInputFiles(state, paths);
}
