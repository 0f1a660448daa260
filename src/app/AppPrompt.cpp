#include "app/AppPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kelvara {

QWidget *AppPrompt::parentWidget() const
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return m_parent;
}

PromptAnswer AppPrompt::ask(const PromptMessage &m)
{
    QMessageBox box(parentWidget());
    box.setWindowTitle(m.caption);
    // the texts end in line breaks of their own; a box shows them without the empty lines
    QString text = m.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    box.setText(text);
    switch (m.icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons buttons;
    switch (m.buttons) {
    case PromptButtons::Ok: buttons = QMessageBox::Ok; break;
    case PromptButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case PromptButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case PromptButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(buttons);
    auto toButton = [](PromptAnswer a) {
        switch (a) {
        case PromptAnswer::Ok: return QMessageBox::Ok;
        case PromptAnswer::Cancel: return QMessageBox::Cancel;
        case PromptAnswer::Yes: return QMessageBox::Yes;
        case PromptAnswer::No: return QMessageBox::No;
        }
        return QMessageBox::Ok;
    };
    if (buttons.testFlag(toButton(m.defaultAnswer)))
        box.setDefaultButton(toButton(m.defaultAnswer));
    // Closing the box with its title-bar button or Escape answers Cancel where there is one.
    if (buttons.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: return buttons.testFlag(QMessageBox::Cancel) ? PromptAnswer::Cancel : PromptAnswer::Ok;
    }
}

QString AppPrompt::qtFilter(const QString &filter)
{
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    return QStringLiteral("%1 (%2)").arg(filter.left(bar), filter.mid(bar + 1).replace(QLatin1Char(';'), QLatin1Char(' ')));
}

QString AppPrompt::chooseOpenFile(const FileChoice &c)
{
    QFileDialog dialog(parentWidget(), c.title, c.initialName, qtFilter(c.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(c.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString AppPrompt::chooseSaveFile(const FileChoice &c)
{
    QFileDialog dialog(parentWidget(), c.title, QString(), qtFilter(c.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(c.defaultSuffix);
    // the owner asks "Перезаписать файл ..." itself
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!c.initialName.isEmpty())
        dialog.selectFile(c.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void AppPrompt::beep()
{
    QApplication::beep();
}

} // namespace kelvara
