/*
 * Builds the layout every catalog picker shares (a search row, the tree, a button row) and ties
 * the tree's selection to the OK button and to the stored entry position. What OK does is left to
 * the subclass's confirm(). rebuildTree clears the stored position and then rebuilds the tree
 * through the searcher. The tree's closing entrySelected signal then enables OK and records the
 * first entry again.
 */
#include "refdata/widgets/CatalogPickerDialog.h"

#include "refdata/widgets/CatalogTree.h"
#include "refdata/widgets/PickerSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("часть названия"));
    m_search->setToolTip(QStringLiteral("Показать только записи, в названии которых есть этот текст"));
    m_searcher = new PickerSearch(m_tree, m_search, true);
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    // OK starts disabled; only entrySelected(true) from the tree turns it on.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    // The position changes only when an entry is selected; selecting the root disables OK but
    // leaves m_position as it was, so confirm() must check the OK button as well.
    connect(m_tree, &CatalogTree::entrySelected, this, [this](bool entry) {
        m_ok->setEnabled(entry);
        if (entry)
            m_position = m_tree->selectedPosition();
    });
    // A double click counts as OK only while OK is enabled, so double-clicking the root does
    // nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            m_ok->click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Поиск:"), this);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(780, height);
}

void CatalogPickerDialog::rebuildTree(Table &catalog, const QString &rootCaption)
{
    // Cleared first so that a position from an earlier opening cannot survive a rebuild that
    // selects no entry, such as an empty catalog.
    m_position = -1;
    // The tree is rebuilt inside the searcher's rebuild, which receives the tree rebuild as a
    // callable.
    m_searcher->rebuild([&] { m_tree->rebuild(catalog, rootCaption); });
    // typing starts a search at once; the arrow keys still move through the tree
    m_search->setFocus();
}

}   // namespace kelvara
