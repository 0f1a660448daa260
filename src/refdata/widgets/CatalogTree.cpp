/*
 * Shows a catalog Table as a one-level tree: a root item with one child per catalog row, in the
 * catalog's order. Each child's text is taken from the field that catalogNameField picks.
 * setColumns stores the value columns and sets up the header. rebuild resolves those columns'
 * fields by name in the catalog it is given. selectedPosition maps the current item back to a row
 * position, and every selection change is reported through entrySelected.
 */
#include "refdata/widgets/CatalogTree.h"

#include "platform/NumberText.h"
#include "platform/Table.h"
#include "refdata/EnvelopePick.h"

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
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    // Every change of the current item re-emits entrySelected; the flag is true only for a child
    // of the root.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *, QTreeWidgetItem *) { emit entrySelected(selectedPosition() >= 0); });
}

void CatalogTree::setColumns(const QString &nameTitle, std::vector<CatalogColumn> values)
{
    // The fields are looked up in the catalog only at the next rebuild; the header titles take
    // effect now.
    m_values = std::move(values);
    setColumnCount(1 + int(m_values.size()));
    QTreeWidgetItem *head = headerItem();
    head->setText(0, nameTitle);
    for (int c = 0; c < int(m_values.size()); ++c) {
        head->setText(c + 1, m_values[size_t(c)].title);
        head->setToolTip(c + 1, m_values[size_t(c)].toolTip);
        head->setTextAlignment(c + 1, Qt::AlignCenter);
    }
    // The constructor hides the header; it is shown once value columns exist.
    setHeaderHidden(false);
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    // The name column takes the spare width, and the value columns fit their contents.
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < columnCount(); ++c)
        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

void CatalogTree::rebuild(Table &catalog, const QString &rootCaption)
{
    clear();
    auto *rootItem = new QTreeWidgetItem(this, {rootCaption});
    rootItem->setFirstColumnSpanned(true);
    std::vector<int> positions;
    for (int c = 0; c < int(m_values.size()); ++c) {
        // Looked up at each rebuild, so one tree can serve catalogs with different fields; a field
        // the catalog lacks (index below 0) hides its column and is skipped per row.
        positions.push_back(catalog.fieldIndex(m_values[size_t(c)].field));
        setColumnHidden(c + 1, positions.back() < 0);
    }
    const QLocale locale;
    try {
        // Any exception from here on ends the loop; the entries already added stay in the tree.
        catalog.checkBrowseOrPost();
        catalog.first();
        const int namePos = catalogNameField(catalog);
        while (!catalog.eof()) {
            const QString name = catalog.value(namePos).toString();
            auto *entry = new QTreeWidgetItem(rootItem, {name});
            entry->setToolTip(0, name);
            for (int c = 0; c < int(positions.size()); ++c) {
                if (positions[size_t(c)] < 0)
                    continue;
                const QVariant v = catalog.value(positions[size_t(c)]);
                // A null value shows as empty text, a double goes through formatGeneral with the
                // default locale, and anything else uses toString.
                entry->setText(c + 1, v.isNull()                        ? QString()
                                      : v.typeId() == QMetaType::Double ? formatGeneral(v.toDouble(), locale)
                                                                        : v.toString());
                entry->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
            }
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
    // Emitted explicitly because setCurrentItem may not change the current item, e.g. nullptr
    // after clear() for an empty catalog, and then no currentItemChanged fires.
    emit entrySelected(selectedPosition() >= 0);
}

int CatalogTree::selectedPosition() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item || !item->parent())
        return -1;
    // A child's index among the root's children is the catalog position; the third entry gives 2.
    return item->parent()->indexOfChild(item);
}

void CatalogTree::selectPosition(int position)
{
    QTreeWidgetItem *r = root();
    if (!r)
        return;
    // An out-of-range position, like -1, selects the root, which reports entrySelected(false).
    if (position < 0 || position >= r->childCount())
        setCurrentItem(r);
    else
        setCurrentItem(r->child(position));
}

}   // namespace kelvara
