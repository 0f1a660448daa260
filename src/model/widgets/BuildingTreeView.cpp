/*
 * Sets up a QTreeView over BuildingTreeModel and keeps the tree's current index and the table's
 * cursor in step. Cursor moves come in through selectCurrentRow and clicks go out through
 * onCurrentIndexChanged; m_syncing and m_followingView stop each direction from echoing into the
 * other. Expanded state is held by node key in two sets: rememberExpanded fills them just before a
 * model reset and restoreExpanded applies them after it. The remaining methods walk the model
 * depth-first to gather selected keys, step from room to room or select nodes by key.
 */
#include "model/widgets/BuildingTreeView.h"

#include <QHeaderView>
#include <QPainter>

#include <functional>
#include <vector>

namespace kelvara {

BuildingTreeView::BuildingTreeView(BuildingTreeModel *model, QWidget *parent) : QTreeView(parent), m_model(model)
{
    setObjectName(QStringLiteral("DBTreeView"));
    setModel(model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDropIndicatorShown(true);

    // This has to run before the reset, while the old indexes still exist and can be asked
    // isExpanded.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &BuildingTreeView::rememberExpanded);
    // connected after the view's own handling of the reset, so they run after it
    connect(model, &QAbstractItemModel::modelReset, this, &BuildingTreeView::restoreExpanded);
    connect(model, &QAbstractItemModel::modelReset, this, &BuildingTreeView::selectCurrentRow);
    connect(&model->table(), &Table::currentChanged, this, &BuildingTreeView::selectCurrentRow);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentIndexChanged(current); });
    // At construction no key is known yet, so every node with children comes expanded and the
    // current row's node is selected.
    restoreExpanded();
    selectCurrentRow();
}

void BuildingTreeView::rememberExpanded()
{
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex ix = m_model->index(r, 0, parent);
            const int key = m_model->keyOf(ix);
            // Each key is marked known, and a node folded since the last reset is taken out of the
            // expanded set so that it stays folded.
            m_knownKeys.insert(key);
            if (isExpanded(ix))
                m_expandedKeys.insert(key);
            else
                m_expandedKeys.remove(key);
            walk(ix);
        }
    };
    walk(QModelIndex());
}

void BuildingTreeView::restoreExpanded()
{
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex ix = m_model->index(r, 0, parent);
            const int key = m_model->keyOf(ix);
            if (m_model->rowCount(ix) > 0) {
                // Example: floor 5 was folded before the reset, so it is known but not expanded
                // and stays folded; new floor 9 is unknown, so it opens and is recorded as
                // expanded.
                const bool expand = !m_knownKeys.contains(key) || m_expandedKeys.contains(key);
                setExpanded(ix, expand);
                if (expand)
                    m_expandedKeys.insert(key);
            }
            m_knownKeys.insert(key);
            walk(ix);
        }
    };
    walk(QModelIndex());
    // Scrolling comes after the expansion because expanding moves the rows below it.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void BuildingTreeView::resetExpansion()
{
    // the keys of one project mean other floors in the next
    m_knownKeys.clear();
    m_expandedKeys.clear();
    restoreExpanded();
}

void BuildingTreeView::selectCurrentRow()
{
    Table &t = m_model->table();
    // the cursor follows a click in the tree: the click's own selection (Ctrl, Shift) stands
    if (t.controlsDisabled() || m_followingView)
        return;
    const QModelIndex target = t.hasCurrent() ? m_model->indexOfBookmark(t.bookmark()) : QModelIndex();
    // When the node is already current and selected, or there is no node and no current index, it
    // returns without emitting nodeSelected.
    if (target == currentIndex() && (!target.isValid() || selectionModel()->isSelected(target)))
        return;
    // Stops onCurrentIndexChanged from treating the index set here as a click and moving the
    // cursor back.
    m_syncing = true;
    if (target.isValid()) {
        // The ancestors are expanded first so that the selected node is visible when the view
        // scrolls to it.
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            expand(p);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    } else {
        selectionModel()->clearSelection();
        // NoUpdate clears the current index without selecting anything.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
    // nodeSelected is emitted here because onCurrentIndexChanged stays silent while m_syncing is
    // set.
    emit nodeSelected();
}

void BuildingTreeView::onCurrentIndexChanged(const QModelIndex &current)
{
    if (m_syncing)
        return;
    Table &t = m_model->table();
    const Bookmark b = m_model->bookmarkOf(current);
    // An index without a node gives bookmark 0 and moves nothing, but nodeSelected is still
    // emitted.
    if (b && t.bookmark() != b) {
        bool moved = false;
        try {
            // a pending edit of the row being left is stored first, as a move of the cursor does
            t.checkBrowseOrPost();
            // While set, the currentChanged the table raises for this move is ignored by
            // selectCurrentRow, so the clicked selection, including Ctrl and Shift additions, is
            // kept.
            m_followingView = true;
            moved = t.gotoBookmark(b);
            m_followingView = false;
        } catch (const std::exception &) {
            // A failed post or move is treated as no move, and the flag is cleared on this path
            // too.
            m_followingView = false;
            moved = false;
        }
        if (!moved) {
            // the cursor stayed: the selection goes back to its row
            selectCurrentRow();
            return;
        }
    }
    emit nodeSelected();
}

void BuildingTreeView::setEmptyHint(const QString &hint)
{
    if (hint == m_emptyHint)
        return;   // told again at every selection: the tree is not repainted for nothing
    m_emptyHint = hint;
    viewport()->update();
}

void BuildingTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // The hint is drawn only when it is non-blank and the model has no top-level rows, over the
    // tree's own empty painting.
    if (m_emptyHint.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    // an empty building: one line saying how to begin
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
               m_emptyHint);
}

QList<int> BuildingTreeView::selectedKeys() const
{
    QList<int> keys;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex ix = m_model->index(r, 0, parent);
            // The depth-first walk yields each parent before its children, which is the tree order
            // the keys come back in.
            if (selectionModel()->isSelected(ix))
                keys << m_model->keyOf(ix);
            walk(ix);
        }
    };
    walk(QModelIndex());
    return keys;
}

bool BuildingTreeView::moveToRoom(int step)
{
    // every node in tree order: floors, each followed by its rooms
    std::vector<QModelIndex> nodes;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex ix = m_model->index(r, 0, parent);
            nodes.push_back(ix);
            walk(ix);
        }
    };
    walk(QModelIndex());
    const QModelIndex current = currentIndex();
    long at = -1;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == current)
            at = long(i);
    // With no current node, a forward step starts at index 0 and a backward step starts at the
    // last node.
    if (at < 0 && step < 0)
        at = long(nodes.size());
    // Only the sign of step is used, so step 2 moves as step 1 does. Example: nodes [F1, R1, R2,
    // F2, R3] with R2 current and step 1: F2 is skipped and R3 is chosen.
    for (long i = at + (step < 0 ? -1 : 1); i >= 0 && i < long(nodes.size()); i += step < 0 ? -1 : 1) {
        if (!nodes[size_t(i)].parent().isValid())
            continue;   // a floor
        selectionModel()->setCurrentIndex(nodes[size_t(i)], QItemSelectionModel::ClearAndSelect);
        scrollTo(nodes[size_t(i)]);
        // Setting the index runs onCurrentIndexChanged, which puts the selection back on the
        // cursor's row when the table refuses the move; the comparison then gives false.
        return currentIndex() == nodes[size_t(i)];
    }
    return false;
}

void BuildingTreeView::selectKeys(const QList<int> &keys)
{
    for (const int key : keys) {
        const QModelIndex ix = m_model->indexOfKey(key);
        if (ix.isValid())
            selectionModel()->select(ix, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}   // namespace kelvara
