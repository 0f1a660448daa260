/*
 * Implements the platform's prompt interface with modal Qt dialogs, all parented to m_parent,
 * which may be null. ask maps the message's icon, button set and default answer onto a QMessageBox
 * and maps the button pressed back to a PromptAnswer. The file choosers convert the
 * "description|pattern" filter with qtFilter, open at initialPath and record the chosen path with
 * rememberChosen. fileWritten reports a saved file and can open its folder.
 */
#include "platform/widgets/MessageBoxPrompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

#include <algorithm>

namespace kelvara {

namespace {

// Maps a platform answer to the matching standard button; a value outside the four listed cases
// falls through to Ok.
QMessageBox::StandardButton toButton(PromptAnswer a)
{
    switch (a) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}   // namespace

PromptAnswer MessageBoxPrompt::ask(const PromptMessage &m)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(m.caption);
    // CRLF becomes LF and surrounding whitespace is trimmed, so the box shows only LF line breaks
    // and no leading or trailing blank lines.
    box.setText(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    switch (m.icon) {
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QMessageBox::StandardButtons buttons;
    switch (m.buttons) {
    case PromptButtons::Ok:
        buttons = QMessageBox::Ok;
        break;
    case PromptButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case PromptButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case PromptButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(toButton(m.defaultAnswer));
    // closing the box answers Cancel, No or Ok, whichever the box has
    if (buttons & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    else
        box.setEscapeButton(QMessageBox::Ok);
    // a short text must not cut the caption: the box is at least as wide as its title needs
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // The spacer goes into a new last row spanning every column; e.g. a caption 200 pixels
        // wide in the bold box font gives a 350-pixel minimum width.
        QFont title = box.font();
        title.setBold(true);
        const int width = QFontMetrics(title).horizontalAdvance(m.caption) + 150;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Only Yes, No and Cancel are mapped explicitly; Ok and any other exec result come back as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return PromptAnswer::Ok;
    }
}

// Text without '|' is returned as given. Pairs are read two at a time, so a trailing description
// with no pattern is dropped: "Text|*.txt|Last" gives "Text (*.txt)". A description that already
// contains '(' is kept as written, with no pattern appended.
QString MessageBoxPrompt::qtFilter(const QString &pairs)
{
    if (!pairs.contains(QLatin1Char('|')))
        return pairs;
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString d = parts[i];
        if (!d.contains(QLatin1Char('(')))
            d += QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << d;
    }
    return out.join(QStringLiteral(";;"));
}

QString MessageBoxPrompt::chooseOpenFile(const FileChoice &c)
{
    QFileDialog dialog(m_parent, c.title, initialPath(c), qtFilter(c.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(false);   // no dotted corner of Qt's own dialog; a window frame resizes it
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    rememberChosen(path);
    return path;
}

QString MessageBoxPrompt::chooseSaveFileAndFilter(const FileChoice &c, int *filterIndex)
{
    // The same converted filters, split on ";;", let the chosen filter be found by position after
    // the dialog closes.
    const QStringList filters = qtFilter(c.filter).split(QStringLiteral(";;"));
    QFileDialog dialog(m_parent, c.title, initialPath(c), qtFilter(c.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setSizeGripEnabled(false);
    dialog.setDefaultSuffix(c.defaultSuffix);
    // the program asks its own overwrite question ("Перезаписать файл ...")
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Set before exec so a cancelled dialog still leaves the caller a valid index of 0.
    if (filterIndex)
        *filterIndex = 0;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (filterIndex)
        *filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    rememberChosen(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

// The same save dialog without reporting which filter was chosen.
QString MessageBoxPrompt::chooseSaveFile(const FileChoice &c) { return chooseSaveFileAndFilter(c, nullptr); }

void MessageBoxPrompt::fileWritten(const QString &path, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption,
                    fileWrittenText(path).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
                    m_parent);
    // An extra action button beside Ok; Escape and Enter both act as Ok, so only a click on this
    // button opens the folder.
    QPushButton *open = box.addButton(QStringLiteral("Открыть папку"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void MessageBoxPrompt::beep() { QApplication::beep(); }

}   // namespace kelvara
