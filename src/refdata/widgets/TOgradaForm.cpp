#include "refdata/widgets/TOgradaForm.h"

#include "platform/Table.h"
#include "platform/UserPrompt.h"
#include "refdata/widgets/CatalogTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

TOgradaForm::TOgradaForm(Table &glazing, Table &walls, Table &roofs, Table &room, UserPrompt *prompt,
                         QWidget *parent)
    : QDialog(parent), m_glazing(glazing), m_walls(walls), m_roofs(roofs), m_room(room), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TOgradaForm"));
    setWindowTitle(QStringLiteral("Выбор типа ограждения"));
    m_tree = new CatalogTree(this);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &TOgradaForm::confirm);
    connect(m_tree, &CatalogTree::entrySelected, this, [this](bool entry) {
        m_ok->setEnabled(entry);
        if (entry)
            m_position = m_tree->selectedPosition();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            m_ok->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(660, 480);
}

QString TOgradaForm::rootCaption(EnvelopeKind kind)
{
    switch (kind) {
    case EnvelopeKind::Glazing: return QStringLiteral("Окна");
    case EnvelopeKind::Walls: return QStringLiteral("Стены");
    case EnvelopeKind::Roof: return QStringLiteral("Кровля");
    }
    return QString();
}

Table &TOgradaForm::catalog() const
{
    switch (m_kind) {
    case EnvelopeKind::Glazing: return m_glazing;
    case EnvelopeKind::Walls: return m_walls;
    case EnvelopeKind::Roof: break;
    }
    return m_roofs;
}

void TOgradaForm::prepare(EnvelopeKind kind, int target)
{
    m_kind = kind;
    m_target = target;
    m_position = -1;
    m_tree->rebuild(catalog(), rootCaption(kind));
    m_tree->setFocus();
}

void TOgradaForm::confirm()
{
    if (!m_ok->isEnabled() || m_position < 0)
        return;
    try {
        copyEnvelope(catalog(), m_position, m_kind, m_target, m_room);
    } catch (const TableAbort &) {
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
    accept();
}

} // namespace kelvara
