/*
 * Lets the user pick a kind of construction and one entry from that kind's catalog. The kind box
 * drives the list: each change of kind, and each prepare, calls fill. fill asks the catalogOf
 * callback for the kind's table and lists its entries afresh, with no row selected and "ОК"
 * disabled. Selecting a row enables "ОК". "ОК" or a double click accepts only while a row is
 * chosen, and the caller then reads kind() and position().
 */
#include "document/widgets/AssignConstructionDialog.h"

#include "model/widgets/DialogButtons.h"
#include "refdata/EnvelopePick.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace kelvara {

AssignConstructionDialog::AssignConstructionDialog(std::function<Table &(AssignKind)> catalogOf, QWidget *parent)
    : QDialog(parent), m_catalogOf(std::move(catalogOf))
{
    setObjectName(QStringLiteral("AssignConstructionDialog"));
    setWindowTitle(QStringLiteral("Назначить конструкцию"));
    m_rooms = new QLabel(this);
    m_rooms->setObjectName(QStringLiteral("RoomsLabel"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("KindBox"));
    m_kind->addItem(QStringLiteral("Остекление окон"), int(AssignKind::Glazing));
    m_kind->addItem(QStringLiteral("Солнцезащитные устройства окон"), int(AssignKind::SunProtection));
    m_kind->addItem(QStringLiteral("Конструкция стен"), int(AssignKind::Walls));
    m_kind->addItem(QStringLiteral("Конструкция кровли"), int(AssignKind::Roof));
    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("EntryList"));
    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    // Double clicks are routed through this button too, so this row check guards both ways of
    // accepting.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (position() >= 0)
            accept();
    });
    connect(m_entries, &QListWidget::itemDoubleClicked, this, [this] { m_ok->click(); });
    connect(m_entries, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    // Connected only after the four items are added, so filling the combo box does not call fill
    // during construction.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &AssignConstructionDialog::fill);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Назначить:"), m_kind);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_rooms);
    layout->addLayout(form);
    layout->addWidget(m_entries, 1);
    auto *note =
        new QLabel(QStringLiteral("Назначается всем группам окон, стен или кровле, у которых есть площадь."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(b.row);
    resize(620, 460);
}

void AssignConstructionDialog::prepare(int rooms)
{
    m_rooms->setText(QStringLiteral("Выделено помещений: %1").arg(rooms));
    fill();
    m_entries->setFocus();
}

AssignKind AssignConstructionDialog::kind() const { return AssignKind(m_kind->currentData().toInt()); }

// setCurrentIndex emits no change when the kind is already current, so the list is refreshed by
// the fill call in prepare rather than here.
void AssignConstructionDialog::setKind(AssignKind kind) { m_kind->setCurrentIndex(m_kind->findData(int(kind))); }

int AssignConstructionDialog::position() const { return m_entries->currentRow(); }

void AssignConstructionDialog::fill()
{
    m_entries->clear();
    m_entries->addItems(catalogEntries(m_catalogOf(kind())));
    // Refilling can leave a row current. Resetting it to -1 makes the user pick again, and
    // position() reports -1 until they do.
    m_entries->setCurrentRow(-1);
    m_ok->setEnabled(false);
}

}   // namespace kelvara
