/*
 * Fills the chooser table with Qt's static modal dialogs: each function turns its std::string
 * arguments into QString with qt(), shows the dialog, and turns a cancel into std::nullopt or an
 * empty list, while chosen paths go back through fileSystemPath. choosers() keeps one table built
 * from qtChoosers() on first use; because it is returned by reference, a replaced entry stays in
 * effect for every later call until the table is assigned again.
 */
#include "ui/choosers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "settings/paths.h"
#include "ui/path_text.h"
#include "ui/qt_text.h"

namespace {

std::optional<std::string> qtOpenFile(QWidget* parent, const std::string& title, const std::string& filter,
                                      const std::string& initialPath) {
    QString chosen = QFileDialog::getOpenFileName(parent, qt(title), shownPath(initialPath), qt(filter));
    // The dialog returns an empty string when cancelled, which becomes std::nullopt.
    if (chosen.isEmpty()) return std::nullopt;
    return fileSystemPath(chosen);
}

std::vector<std::string> qtOpenFiles(QWidget* parent, const std::string& title, const std::string& filter,
                                     const std::string& initialPath) {
    std::vector<std::string> paths;
    for (const QString& chosen : QFileDialog::getOpenFileNames(parent, qt(title), shownPath(initialPath), qt(filter)))
        paths.push_back(fileSystemPath(chosen));
    return paths;
}

std::optional<std::string> qtChooseFolder(QWidget* parent, const std::string& title, const std::string& startFolder) {
    QString chosen = QFileDialog::getExistingDirectory(parent, qt(title), shownPath(startFolder));
    if (chosen.isEmpty()) return std::nullopt;
    // withTrailingSlash adds the trailing slash after the conversion back from Qt's form.
    return withTrailingSlash(fileSystemPath(chosen));
}

std::optional<std::string> qtChooseColor(QWidget* parent, const std::string& initialRrggbb) {
    // QColor reads "#RRGGBB" as a colour name, hence the added "#"; a cancelled dialog returns an
    // invalid colour.
    QColor chosen = QColorDialog::getColor(QColor(qt("#" + initialRrggbb)), parent);
    if (!chosen.isValid()) return std::nullopt;  // cancelled
    char text[8];
    // Two upper-case hex digits per channel plus the terminator fill the eight bytes: red 255,
    // green 128, blue 0 gives "FF8000".
    std::snprintf(text, sizeof text, "%02X%02X%02X", chosen.red(), chosen.green(), chosen.blue());
    return std::string(text);
}

// The family's own name for the style: the font chooser looks a style up by
// name, and a family whose upright style is called "Book" would otherwise
// open on whatever style it lists first. Among several (DejaVu Sans has
// "Book" and "Condensed") the nearest weight, then the shortest name.
QString styleNameFor(const QString& family, bool bold, bool italic) {
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != italic) continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - wanted);
        // best.isEmpty() takes the first style with the wanted italic flag outright, so the
        // initial bestDistance of 0 is never compared; equal distances keep the shorter name. The
        // result stays empty when no style matches, and the caller then sets no style name.
        if (best.isEmpty() || distance < bestDistance || (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<FontChoice> qtChooseFont(QWidget* parent, const FontChoice& initial) {
    // A size of 0 or below passes -1, which QFont takes as its default point size.
    QFont start(qt(initial.face), initial.size > 0 ? initial.size : -1);
    start.setBold(initial.bold);
    start.setItalic(initial.italic);
    const QString style = styleNameFor(start.family(), initial.bold, initial.italic);
    if (!style.isEmpty()) start.setStyleName(style);
    start.setUnderline(initial.underline);
    start.setStrikeOut(initial.strikeOut);
    bool accepted = false;
    QFont chosen = QFontDialog::getFont(&accepted, start, parent);
    if (!accepted) return std::nullopt;
    // A font sized in pixels reports -1 points: no size then.
    const double points = chosen.pointSizeF();
    // lround rounds halves away from zero, so 10.5 points becomes 11; only weights at Bold or
    // above count as bold, and the chosen style name is not kept.
    return FontChoice{chosen.family().toStdString(), points > 0 ? static_cast<int>(std::lround(points)) : 0,
                      chosen.weight() >= QFont::Bold, chosen.italic(), chosen.underline(), chosen.strikeOut()};
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer qtMessageBox(QWidget* parent, const std::string& title, const std::string& text, MessageIcon icon,
                           MessageButtons buttons) {
    QMessageBox box(qtIcon(icon), qt(title), qt(text), QMessageBox::NoButton, parent);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    int answer = box.exec();
    // With a single OK button the answer is OK however the box was closed; for Yes/No, anything
    // but Yes, closing the box included, counts as No.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace

ChooserTable qtChoosers() {
    // The aggregate order must follow ChooserTable's member order.
    return {qtOpenFile, qtOpenFiles, qtChooseFolder, qtChooseColor, qtChooseFont, qtMessageBox};
}

ChooserTable& choosers() {
    static ChooserTable table = qtChoosers();
    return table;
}
