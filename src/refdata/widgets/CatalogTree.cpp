#include "refdata/widgets/CatalogTree.h"

#include "platform/Table.h"

#include <QHeaderView>

namespace kelvara {

CatalogTree::CatalogTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *, QTreeWidgetItem *) { emit entrySelected(selectedPosition() >= 0); });
}

void CatalogTree::rebuild(Table &catalog, const QString &rootCaption)
{
    clear();
    auto *rootItem = new QTreeWidgetItem(this, {rootCaption});
    try {
        catalog.checkBrowseOrPost();
        catalog.first();
        while (!catalog.eof()) {
            new QTreeWidgetItem(rootItem, {catalog.value(0).toString()});
            catalog.next();
        }
    } catch (const std::exception &) {
        // the tree keeps what was added
    }
    expandAll();
    if (rootItem->childCount() > 0)
        setCurrentItem(rootItem->child(0));
    else
        setCurrentItem(nullptr);
    emit entrySelected(selectedPosition() >= 0);
}

int CatalogTree::selectedPosition() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item || !item->parent())
        return -1;
    return item->parent()->indexOfChild(item);
}

void CatalogTree::selectPosition(int position)
{
    QTreeWidgetItem *r = root();
    if (!r)
        return;
    if (position < 0 || position >= r->childCount())
        setCurrentItem(r);
    else
        setCurrentItem(r->child(position));
}

} // namespace kelvara
