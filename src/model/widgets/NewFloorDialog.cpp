/*
 * Builds the new-floor dialog: a name box, a drop-down button whose menu offers floor names from a
 * templates table, and ОК, which stays disabled while the name is blank. The menu is rebuilt from
 * the table each time it opens, so it lists the table's rows as they are at that moment. Picking
 * an item moves the templates table's cursor to that row and copies its name into the box. prepare
 * empties the box before each showing.
 */
#include "model/widgets/NewFloorDialog.h"

#include "model/widgets/DialogButtons.h"
#include "platform/Table.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara {

namespace {
const QString kTemplateField = QStringLiteral("Шаблон этажа");
}

NewFloorDialog::NewFloorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewFloorDialog"));
    setWindowTitle(QStringLiteral("Новый этаж"));

    auto *group = new QGroupBox(QStringLiteral(" Этаж "), this);
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QStringLiteral("FloorNameEdit"));
    m_edit->setMinimumWidth(260);
    m_arrow = new QToolButton(group);
    m_arrow->setObjectName(QStringLiteral("TemplateButton"));
    m_arrow->setArrowType(Qt::DownArrow);
    m_arrow->setToolTip(QStringLiteral("Выбор названия этажа из шаблона"));
    m_arrow->setStatusTip(QStringLiteral("Выбор названия этажа из шаблона"));
    m_arrow->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_arrow);
    m_menu->setObjectName(QStringLiteral("TemplateMenu"));
    m_arrow->setMenu(m_menu);
    // Rebuilding on each opening keeps the menu in step with rows added to or removed from the
    // templates table since the last opening.
    connect(m_menu, &QMenu::aboutToShow, this, &NewFloorDialog::rebuildTemplateMenu);

    auto *label = new QLabel(QStringLiteral("Наименование: "), group);
    label->setBuddy(m_edit);
    auto *row = new QHBoxLayout(group);
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    row->addWidget(m_arrow);

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(b.row);
    // SetFixedSize fixes the dialog at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_edit, &QLineEdit::textChanged, this, &NewFloorDialog::updateOk);
    // The box starts empty, so ОК starts disabled.
    m_ok->setEnabled(false);
}

void NewFloorDialog::prepare()
{
    m_edit->clear();
    m_ok->setEnabled(false);
    m_edit->setFocus();
}

QString NewFloorDialog::name() const { return m_edit->text(); }

// Example: a name of "  " trims to empty and leaves ОК disabled.
void NewFloorDialog::updateOk() { m_ok->setEnabled(!m_edit->text().trimmed().isEmpty()); }

void NewFloorDialog::rebuildTemplateMenu()
{
    m_menu->clear();
    // With no templates table, or one without the template field, the menu opens empty.
    if (!m_templates || m_templates->fieldIndex(kTemplateField) < 0)
        return;
    Table *t = m_templates;
    const int pos = t->fieldIndex(kTemplateField);
    for (int i = 0; i < t->rowCount(); ++i) {
        // Each item captures its own 1-based record number, so row i is reached through setRecNo(i
        // + 1).
        const int recNo = i + 1;
        // a '&' of a name is shown, not taken for an accelerator
        QAction *item =
            m_menu->addAction(t->valueAt(i, pos).toString().replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, t, recNo] {
            try {
                t->checkBrowseOrPost();
                t->setRecNo(recNo);
                // The name is read from the table after the move rather than from the menu text,
                // which has its '&' doubled.
                m_edit->setText(t->asString(kTemplateField));
            } catch (const std::exception &) {
                // a template the list cannot reach any more: the name box keeps what it had
            }
        });
    }
}

}   // namespace kelvara
