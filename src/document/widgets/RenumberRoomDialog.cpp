/*
 * Asks for a new number for the current room and applies it through the project document. The box
 * accepts up to four digits, and "ОК" is enabled whenever it holds non-blank text. setNumber
 * prefills the box; prepare then widens the box to fit the caption and selects its text. confirm
 * accepts only when renumberRoom reports success; otherwise the dialog stays open.
 */
#include "document/widgets/RenumberRoomDialog.h"

#include "document/ProjectDocument.h"
#include "model/widgets/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvara {

RenumberRoomDialog::RenumberRoomDialog(ProjectDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("RenumberRoomDialog"));
    setWindowTitle(QStringLiteral("Изменить номер помещения"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("NumberEdit"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMaxLength(4);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_edit));
    auto *label = new QLabel(QStringLiteral("Введите новый номер помещения:"), this);
    label->setBuddy(m_edit);
    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &RenumberRoomDialog::confirm);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(b.row);
    // The dialog takes its layout's size and cannot be resized, so widening the edit in prepare
    // widens the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_edit, &QLineEdit::textChanged, this, &RenumberRoomDialog::updateOk);
    updateOk();
}

void RenumberRoomDialog::setNumber(const QString &number) { m_edit->setText(number); }

void RenumberRoomDialog::prepare()
{
    // the caption (it changes with the command) shows whole
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // For example, a caption 300 pixels wide with 9-pixel margins on each side gives the box a
    // least width of 282.
    m_edit->setMinimumWidth(std::max(m_minimumEditWidth, DialogButtons::captionWidth(this) - margins));
    updateOk();
    m_edit->selectAll();
    m_edit->setFocus();
}

void RenumberRoomDialog::updateOk() { m_ok->setEnabled(!m_edit->text().trimmed().isEmpty()); }

void RenumberRoomDialog::confirm()
{
    if (m_edit->text().trimmed().isEmpty())
        return;
    // When renumberRoom returns false, the dialog stays open with the typed number.
    if (m_doc.renumberRoom(m_edit->text().trimmed().toInt()))
        accept();
}

}   // namespace kelvara
