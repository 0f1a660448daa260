#include "refdata/widgets/CatalogPickerDialog.h"

#include "refdata/widgets/CatalogTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

CatalogPickerDialog::CatalogPickerDialog(const QString &objectName, const QString &caption, const QString &okText,
                                         int height, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_tree = new CatalogTree(this);
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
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
    resize(660, height);
}

void CatalogPickerDialog::rebuildTree(Table &catalog, const QString &rootCaption)
{
    m_position = -1;
    m_tree->rebuild(catalog, rootCaption);
    m_tree->setFocus();
}

} // namespace kelvara
