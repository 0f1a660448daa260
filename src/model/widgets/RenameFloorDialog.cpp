/*
 * Builds the rename dialog as a label, the name box and the DialogButtons row in one column, with
 * "ОК" accepting. Each edit of the box re-runs updateOk. prepare widens the box to the current
 * caption before each showing.
 */
#include "model/widgets/RenameFloorDialog.h"

#include "model/widgets/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvara {

RenameFloorDialog::RenameFloorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RenameFloorDialog"));
    setWindowTitle(QStringLiteral("Переименовать этаж"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("NameEdit"));
    // Kept apart from the box's own minimum, because prepare overwrites that minimum and must not
    // go below this floor when a later caption is shorter.
    m_minimumEditWidth = 280;
    m_edit->setMinimumWidth(m_minimumEditWidth);
    auto *label = new QLabel(QStringLiteral("Введите новое название:"), this);
    label->setBuddy(m_edit);
    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(b.row);
    // With a fixed-size layout, the dialog's size follows its contents, so the width prepare gives
    // the box resizes the whole window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_edit, &QLineEdit::textChanged, this, &RenameFloorDialog::updateOk);
    // The box starts empty, so "ОК" starts disabled.
    updateOk();
}

void RenameFloorDialog::setMaxLength(int length) { m_edit->setMaxLength(length); }

void RenameFloorDialog::prepare()
{
    // the caption (it changes with the command) shows whole
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // For example, if DialogButtons::captionWidth reports 400 and the margins add up to 22, the
    // box gets max(280, 378) = 378. A short caption leaves it at 280.
    m_edit->setMinimumWidth(std::max(m_minimumEditWidth, DialogButtons::captionWidth(this) - margins));
    updateOk();
    m_edit->setFocus();
}

QString RenameFloorDialog::text() const { return m_edit->text(); }

void RenameFloorDialog::updateOk() { m_ok->setEnabled(!m_edit->text().trimmed().isEmpty()); }

}   // namespace kelvara
