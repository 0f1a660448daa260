/*
 * Shows the rows of a Table as a one-column tree, keeping one node per table row in a flat vector
 * where parents and children are held as node indexes. snapshot reads key, parent key, caption and
 * bookmark of each row and turns each parent key into a node index. refresh compares that snapshot
 * with the held nodes: it either announces only the changed captions or resets the model and
 * rebuilds the top list, the child lists and both lookup hashes. Every QModelIndex carries its
 * node index as internal id, which index, parent, rowCount and data look up in m_nodes; an id past
 * the vector's end gives an empty result.
 */
#include "model/widgets/BuildingTreeModel.h"

namespace kelvara {

BuildingTreeModel::BuildingTreeModel(Table &table, QObject *parent) : QAbstractItemModel(parent), m_table(table)
{
    // Any stored change rebuilds the snapshot, while a cursor move first goes through the cheaper
    // check in currentRowChanged.
    connect(&m_table, &Table::rowsChanged, this, &BuildingTreeModel::refresh);
    connect(&m_table, &Table::currentChanged, this, &BuildingTreeModel::currentRowChanged);
    // Fills the nodes from the rows already in the table, so a view attached right after
    // construction sees them.
    refresh();
}

void BuildingTreeModel::setNodeIcons(const QIcon &leaf, const QIcon &branch)
{
    m_leaf = leaf;
    m_branch = branch;
    // With no nodes, index(rowCount() - 1, 0) would ask for row -1, so the signal is sent only
    // when there is something to repaint.
    if (!m_nodes.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

std::vector<BuildingTreeModel::Node> BuildingTreeModel::snapshot() const
{
    std::vector<Node> nodes;
    const int inc = m_table.fieldIndex(QStringLiteral("R_INC"));
    const int par = m_table.fieldIndex(QStringLiteral("R_PARENT"));
    const int cap = m_table.fieldIndex(QStringLiteral("R_NUMNAME"));
    // Without any of the three fields the snapshot is empty, and refresh then shows no nodes.
    if (inc < 0 || par < 0 || cap < 0)
        return nodes;
    const int n = m_table.rowCount();
    nodes.reserve(size_t(n));
    QHash<int, int> byKey;
    for (int i = 0; i < n; ++i) {
        Node node;
        node.key = m_table.valueAt(i, inc).toInt();
        node.parentKey = m_table.valueAt(i, par).toInt();
        node.caption = m_table.valueAt(i, cap).toString();
        node.bookmark = m_table.bookmarkAt(i);
        // For a duplicate R_INC the first row wins, so children of that key hang under the
        // earliest row that has it.
        if (!byKey.contains(node.key))
            byKey.insert(node.key, i);
        nodes.push_back(std::move(node));
    }
    // parents: a missing parent, or a chain that runs in a circle, puts the node at the top
    for (int i = 0; i < n; ++i) {
        Node &node = nodes[size_t(i)];
        if (node.parentKey == 0)
            continue;
        const auto it = byKey.constFind(node.parentKey);
        // An unknown parent key, or a row naming itself as parent, keeps parent -1 and stays at
        // the top level.
        if (it == byKey.constEnd() || *it == i)
            continue;
        // Climbs from the proposed parent towards a root. Reaching row i means the chain comes
        // back to this node; steps > n ends a climb caught in a loop that does not pass through i.
        // Example: row 0 has key 1 and parent 2, row 1 has key 2 and parent 1. For i = 0 the walk
        // goes 1 → 0, hits i, and both rows end up at the top level.
        int walk = *it;
        bool circle = false;
        for (int steps = 0; walk >= 0; ++steps) {
            if (walk == i || steps > n) {
                circle = true;
                break;
            }
            const Node &up = nodes[size_t(walk)];
            if (up.parentKey == 0)
                break;
            const auto next = byKey.constFind(up.parentKey);
            // A missing or self-referencing parent ends the climb the same way as reaching a row
            // with parent key 0.
            walk = (next == byKey.constEnd() || *next == walk) ? -1 : *next;
        }
        if (!circle)
            node.parent = *it;
    }
    return nodes;
}

// A move of the cursor stores nothing (a stored change tells its rows first): the snapshot is taken
// again only when the current row is not as the model has it, not for each of 999 rooms selected.
void BuildingTreeModel::currentRowChanged()
{
    // recNo is 1-based, so i is the row index that the nodes share.
    const int i = m_table.recNo() - 1;
    // Only the current row is compared with its node; any difference in row count, bookmark, key,
    // parent key or caption falls through to a full refresh.
    if (m_table.rowCount() == int(m_nodes.size()) && i >= 0 && i < int(m_nodes.size())) {
        const Node &node = m_nodes[size_t(i)];
        const int inc = m_table.fieldIndex(QStringLiteral("R_INC"));
        const int par = m_table.fieldIndex(QStringLiteral("R_PARENT"));
        const int cap = m_table.fieldIndex(QStringLiteral("R_NUMNAME"));
        if (inc >= 0 && par >= 0 && cap >= 0 && node.bookmark == m_table.bookmarkAt(i) &&
            node.key == m_table.valueAt(i, inc).toInt() && node.parentKey == m_table.valueAt(i, par).toInt() &&
            node.caption == m_table.valueAt(i, cap).toString())
            return;
    }
    refresh();
}

void BuildingTreeModel::refresh()
{
    std::vector<Node> fresh = snapshot();
    // The shape is compared through the resolved parent index rather than the raw parent key, so a
    // parent key that still resolves to the same node counts as unchanged.
    bool sameShape = fresh.size() == m_nodes.size();
    for (size_t i = 0; sameShape && i < fresh.size(); ++i)
        sameShape = fresh[i].key == m_nodes[i].key && fresh[i].parent == m_nodes[i].parent &&
                    fresh[i].bookmark == m_nodes[i].bookmark;
    // With the same shape no indexes move, so each changed caption is announced on its own and no
    // reset takes place.
    if (sameShape) {
        for (size_t i = 0; i < fresh.size(); ++i) {
            if (fresh[i].caption == m_nodes[i].caption)
                continue;
            m_nodes[i].caption = fresh[i].caption;
            const QModelIndex ix = indexOfNode(int(i));
            emit dataChanged(ix, ix, {Qt::DisplayRole});
        }
        return;
    }

    // Any change of keys, parents, bookmarks or row count resets the whole model, which drops
    // every index the views hold.
    beginResetModel();
    m_nodes = std::move(fresh);
    m_top.clear();
    m_byBookmark.clear();
    m_byKey.clear();
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        Node &node = m_nodes[size_t(i)];
        m_byBookmark.insert(node.bookmark, i);
        if (!m_byKey.contains(node.key))
            m_byKey.insert(node.key, i);
        // Rows are taken in table order and appended to their lists, so siblings keep table order
        // and row is the node's position in its list, which indexOfNode needs for createIndex.
        if (node.parent < 0) {
            node.row = int(m_top.size());
            m_top.push_back(i);
        } else {
            // A parent's node index may be higher than its child's; the child lists only need it
            // to exist, not to come first.
            Node &p = m_nodes[size_t(node.parent)];
            node.row = int(p.children.size());
            p.children.push_back(i);
        }
    }
    endResetModel();
}

QModelIndex BuildingTreeModel::indexOfNode(int node) const
{
    if (node < 0 || node >= int(m_nodes.size()))
        return {};
    // The row passed is the position among siblings, and the internal id is the node index that
    // the other methods read back.
    return createIndex(m_nodes[size_t(node)].row, 0, quintptr(node));
}

QModelIndex BuildingTreeModel::indexOfBookmark(Bookmark b) const
{
    const auto it = m_byBookmark.constFind(b);
    return it == m_byBookmark.constEnd() ? QModelIndex() : indexOfNode(*it);
}

QModelIndex BuildingTreeModel::indexOfKey(int key) const
{
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.constEnd() ? QModelIndex() : indexOfNode(*it);
}

Bookmark BuildingTreeModel::bookmarkOf(const QModelIndex &index) const
{
    // An invalid or out-of-range index gives bookmark 0.
    if (!index.isValid() || index.internalId() >= m_nodes.size())
        return 0;
    return m_nodes[size_t(index.internalId())].bookmark;
}

int BuildingTreeModel::keyOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() >= m_nodes.size())
        return 0;
    // 0 comes back for an index that has no node, the same value a top-level row has as its parent
    // key.
    return m_nodes[size_t(index.internalId())].key;
}

QModelIndex BuildingTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent addresses the top level.
    const std::vector<int> *list = &m_top;
    if (parent.isValid()) {
        if (parent.internalId() >= m_nodes.size())
            return {};
        list = &m_nodes[size_t(parent.internalId())].children;
    }
    if (row >= int(list->size()))
        return {};
    return createIndex(row, 0, quintptr((*list)[size_t(row)]));
}

QModelIndex BuildingTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() >= m_nodes.size())
        return {};
    // indexOfNode(-1) is invalid, so a top-level node reports no parent.
    return indexOfNode(m_nodes[size_t(child.internalId())].parent);
}

int BuildingTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    // Only column 0 can have children.
    if (parent.column() != 0 || parent.internalId() >= m_nodes.size())
        return 0;
    return int(m_nodes[size_t(parent.internalId())].children.size());
}

int BuildingTreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant BuildingTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.internalId() >= m_nodes.size())
        return {};
    const Node &node = m_nodes[size_t(index.internalId())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node.caption;
    case Qt::DecorationRole:
        // The icon follows the current child list, so a floor whose last room goes shows the leaf
        // icon after the next reset.
        return node.children.empty() ? m_leaf : m_branch;
    case KeyRole:
        return node.key;
    case BookmarkRole:
        return QVariant::fromValue(node.bookmark);
    case ParentKeyRole:
        return node.parentKey;
    default:
        return {};
    }
}

Qt::ItemFlags BuildingTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No editable flag is set, so views never start editing a caption.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}   // namespace kelvara
