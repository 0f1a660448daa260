#include "refdata/widgets/TFormVyborZashity.h"

#include "refdata/EnvelopePick.h"
#include "refdata/widgets/CatalogTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

TFormVyborZashity::TFormVyborZashity(Table &catalog, QWidget *parent) : QDialog(parent), m_catalog(catalog)
{
    setObjectName(QStringLiteral("TFormVyborZashity"));
    setWindowTitle(QStringLiteral(" Солнцезащитные устройства "));
    m_tree = new CatalogTree(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &TFormVyborZashity::confirm);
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
    resize(660, 460);
}

void TFormVyborZashity::prepare()
{
    m_position = -1;
    m_tree->rebuild(m_catalog, QStringLiteral("Солнцезащита"));
    m_tree->setFocus();
}

void TFormVyborZashity::confirm()
{
    if (!m_ok->isEnabled() || m_position < 0)
        return;
    try {
        moveCatalogTo(m_catalog, m_position);
    } catch (const std::exception &) {
    }
    accept();
}

} // namespace kelvara
