#pragma once
// BuildingTreeView: the building tree of the "Помещения" tab. It links the tree's selection with
// the current row of RoomQuery both ways: selecting a node moves the table's cursor to that row,
// and a move of the cursor selects its node (expanding the way to it). A reset of the model keeps
// the expanded state of the nodes it knew; nodes it did not know come expanded.

#include "model/widgets/BuildingTreeModel.h"

#include <QSet>
#include <QTreeView>

namespace kelvara {

class BuildingTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit BuildingTreeView(BuildingTreeModel *model, QWidget *parent = nullptr);

    BuildingTreeModel *treeModel() const { return m_model; }
    // Selects the node of the table's current row (none when there is no current row).
    void selectCurrentRow();
    // Forgets which floors the user folded: another project shows every floor expanded.
    void resetExpansion();
    // Several nodes may be selected (Ctrl, Shift) for the commands that work on many rooms; the
    // current node stays the one the room editor shows. The keys (R_INC) in tree order.
    QList<int> selectedKeys() const;
    // Selects these nodes beside the current one.
    void selectKeys(const QList<int> &keys);
    // Makes the next (step 1) or previous (step -1) room in tree order the current node, as a click
    // on it would; false when there is none that way (the current node stays).
    bool moveToRoom(int step);

    // The line shown in an empty tree (how to begin); none when blank.
    void setEmptyHint(const QString &hint);
    QString emptyHint() const { return m_emptyHint; }

protected:
    void paintEvent(QPaintEvent *event) override;

signals:
    // The selected node changed (by the user or by a move of the cursor).
    void nodeSelected();

private:
    void onCurrentIndexChanged(const QModelIndex &current);
    void rememberExpanded();
    void restoreExpanded();

    BuildingTreeModel *m_model;
    QSet<int> m_knownKeys;
    QSet<int> m_expandedKeys;
    bool m_syncing = false;
    bool m_followingView = false;   // the table's cursor is moving to the node clicked
    QString m_emptyHint;
};

}   // namespace kelvara
