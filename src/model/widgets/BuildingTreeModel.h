#pragma once
// BuildingTreeModel: the building as a tree of floors and rooms, a view of RoomQuery.
//
// Shape: one node per row of the table's view. A row whose R_PARENT is 0 is a top-level node (a
// floor); any other row is a child of the node whose R_INC equals its R_PARENT (a room). A row
// whose parent is not in the table, or whose parents run in a circle, stands at the top level, so
// no row is ever out of sight. Siblings keep the table's order (ascending R_NUM). The caption is
// R_NUMNAME; the icon tells a node with children from one without.
//
// Data flow: the table's notifications drive the model. After `rowsChanged` (a post, a delete,
// rows replaced), and after `currentChanged` where the current row is not as its node has it, the
// model takes a snapshot of key, parent and caption of every row: when the keys and parents are as
// before only the changed captions are announced
// (dataChanged), otherwise the model is reset. Values are read from the stored rows, so a row
// being edited shows its new caption once it is stored. Nodes are addressed by the table's
// bookmarks; the model never moves the cursor (BuildingTreeView links selection and cursor).

#include "platform/Table.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <vector>

namespace kelvara {

class BuildingTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1, BookmarkRole, ParentKeyRole };

    explicit BuildingTreeModel(Table &table, QObject *parent = nullptr);

    Table &table() const { return m_table; }
    // Image 0 (no children) and image 1 (with children) of the tree's image list.
    void setNodeIcons(const QIcon &leaf, const QIcon &branch);

    QModelIndex indexOfBookmark(Bookmark b) const;
    QModelIndex indexOfKey(int key) const;
    Bookmark bookmarkOf(const QModelIndex &index) const;
    int keyOf(const QModelIndex &index) const;

    // Takes a new snapshot of the table (normally done by the table's notifications).
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node {
        int key = 0;
        int parentKey = 0;
        QString caption;
        Bookmark bookmark = 0;
        int parent = -1;             // node index of the parent, -1 at the top level
        int row = 0;                 // position among its siblings
        std::vector<int> children;   // node indexes in table order
    };
    std::vector<Node> snapshot() const;
    void currentRowChanged();
    QModelIndex indexOfNode(int node) const;

    Table &m_table;
    std::vector<Node> m_nodes;
    std::vector<int> m_top;
    QHash<Bookmark, int> m_byBookmark;
    QHash<int, int> m_byKey;
    QIcon m_leaf;
    QIcon m_branch;
};

}   // namespace kelvara
