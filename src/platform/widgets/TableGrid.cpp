/*
 * Binds a QTableView to a Table through a TableModel and keeps the grid's current cell and the
 * table's current record in step in both directions. setTable replaces the model and wires the
 * signals. syncFromTable moves the grid after the table has moved, and onCurrentChanged moves the
 * table after the user has moved the grid. The m_syncing flag stops each direction from triggering
 * the other.
 */
#include "platform/widgets/TableGrid.h"

#include "platform/widgets/TwoLevelHeader.h"

#include <QKeyEvent>
#include <QTimer>

namespace kelvara {

TableGrid::TableGrid(QWidget *parent) : QTableView(parent)
{
    m_header = new TwoLevelHeader(this);
    setHorizontalHeader(m_header);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    setAlternatingRowColors(false);
    setWordWrap(false);
}

void TableGrid::setTable(Table *table, std::vector<TableColumn> columns)
{
    std::vector<int> widths;
    for (const TableColumn &c : columns)
        widths.push_back(c.width);
    TableModel *old = m_model;
    // The old model is deleted only after the view has switched to the new one, so the view never
    // holds a dangling model.
    m_model = new TableModel(table, std::move(columns), this);
    setModel(m_model);
    delete old;
    connect(m_model, &TableModel::editError, this, &TableGrid::operationFailed);
    // Queued, so the selection is restored after the view has finished handling the reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TableGrid::syncFromTable, Qt::QueuedConnection);
    connect(table, &Table::currentChanged, this, &TableGrid::syncFromTable);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TableGrid::onCurrentChanged);
    // Fitted widths come first; a column's preferred width, when positive, then overrides them.
    // Example: widths {0, 120} keep the fitted first column and set the second to 120.
    fitColumns();
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            setColumnWidth(int(i), widths[i]);
    m_header->fitHeight();
    syncFromTable();
}

void TableGrid::fitColumns()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int w = m_header->sectionSizeHint(c);
        // Only the first 50 rows are measured. Each is given 14 pixels of padding, and the final
        // width is capped at 320.
        for (int r = 0; r < std::min(m_model->rowCount(), 50); ++r) {
            const QString text = m_model->data(m_model->index(r, c), Qt::DisplayRole).toString();
            w = std::max(w, fontMetrics().horizontalAdvance(text) + 14);
        }
        setColumnWidth(c, std::min(w, 320));
    }
    m_header->fitHeight();
}

void TableGrid::syncFromTable()
{
    if (!m_model || m_syncing)
        return;
    const int row = m_model->currentModelRow();
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
        // The current column is kept when the row changes; with no current cell, the first column
        // is used.
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_model->index(row, col));
        scrollTo(m_model->index(row, col));
    }
    m_syncing = false;
}

void TableGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !m_model || !current.isValid())
        return;
    if (current.row() == m_model->currentModelRow())
        return;
    m_syncing = true;
    QString error;
    try {
        m_model->moveTo(current.row());
    } catch (const TableAbort &) {
        // A TableAbort gives a message of one space. It still triggers the resync back to the
        // table's row, but the trimmed text is empty, so nothing is reported.
        error = QStringLiteral(" ");
    } catch (const TableError &e) {
        error = e.message();
    }
    m_syncing = false;
    if (!error.isEmpty()) {
        // the row could not be posted: stay on it
        QTimer::singleShot(0, this, &TableGrid::syncFromTable);
        if (!error.trimmed().isEmpty())
            emit operationFailed(error);
    }
}

void TableGrid::keyPressEvent(QKeyEvent *event)
{
    Table *t = table();
    // Escape cancels the row's edit only when no cell editor is open; with an editor open, the
    // view handles Escape itself.
    if (t && event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && t->isEditing()) {
        t->cancel();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}   // namespace kelvara
