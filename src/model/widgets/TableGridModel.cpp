/*
 * A read-only table model over a Table, with the row count cached in m_rows. The rowsChanged
 * signal resets the model. The currentChanged signal either resets it, when the count has moved,
 * or announces the current row's cells. data looks each field up by name and reads the table on
 * every call. bindGridToCursor ties a view's selection to the table's record number in both
 * directions, with a shared flag stopping echoes.
 */
#include "model/widgets/TableGridModel.h"

#include "platform/NumberText.h"

#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QTableView>

namespace kelvara {

TableGridModel::TableGridModel(Table &table, std::vector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    // Views read the count from this cached copy, so what they see changes only inside a reset.
    m_rows = m_table.rowCount();
    connect(&m_table, &Table::rowsChanged, this, &TableGridModel::reset);
    connect(&m_table, &Table::currentChanged, this, &TableGridModel::rowStored);
}

void TableGridModel::reset()
{
    beginResetModel();
    // Read between beginResetModel and endResetModel, so views learn the new count only when the
    // reset ends.
    m_rows = m_table.rowCount();
    endResetModel();
}

void TableGridModel::rowStored()
{
    // currentChanged also follows inserts and deletes. A changed count means rows came or went,
    // and announcing one row would leave views with a stale row count.
    if (m_table.rowCount() != m_rows) {
        reset();
        return;
    }
    // recNo is 1-based: record 3 is row 2. A recNo of 0 gives -1, which announces nothing.
    const int r = m_table.recNo() - 1;
    if (r >= 0 && r < m_rows && !m_columns.empty())
        emit dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
}

int TableGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TableGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= int(m_columns.size()))
        return {};
    const GridColumn &c = m_columns[size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    if (role != Qt::DisplayRole)
        return {};
    // An unknown field name gives -1, and the cell is empty. A row past the table's live count,
    // when the table shrank before the reset, is empty too.
    const int pos = m_table.fieldIndex(c.field);
    if (pos < 0 || index.row() >= m_table.rowCount())
        return {};
    const QVariant v = m_table.valueAt(index.row(), pos);
    // A null value shows as an empty cell, not as "0" or another converted form.
    if (v.isNull())
        return QString();
    // Float fields go through formatGeneral with the default locale. Every other type uses
    // QVariant's own text.
    if (m_table.fieldDef(pos).type == FieldType::Float)
        return formatGeneral(v.toDouble(), QLocale());
    return v.toString();
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void bindGridToCursor(QTableView *view, TableGridModel *model)
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is the font height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);

    Table *table = &model->table();
    // The flag is shared by both lambdas. It is raised while selectCurrent moves the selection, so
    // the selection model's own currentChanged is not sent back to the table.
    auto syncing = std::make_shared<bool>(false);
    // selectCurrent is also copied into the selection handler and called directly, so it checks
    // that the view still exists before touching it.
    QPointer<QTableView> guard(view);
    auto selectCurrent = [guard, model, table, syncing] {
        if (!guard || table->controlsDisabled())
            return;
        const int r = table->recNo() - 1;
        *syncing = true;
        if (r >= 0 && r < model->rowCount()) {
            const QModelIndex ix = model->index(r, 0);
            guard->selectionModel()->setCurrentIndex(ix,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            guard->scrollTo(ix);
        } else {
            guard->selectionModel()->clearSelection();
        }
        *syncing = false;
    };
    QObject::connect(table, &Table::currentChanged, view, selectCurrent);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, selectCurrent);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [table, syncing, selectCurrent](const QModelIndex &current) {
                         // Skips the dialog's own moves, invalid indexes, and a row that is
                         // already the current record.
                         if (*syncing || !current.isValid() || table->recNo() == current.row() + 1)
                             return;
                         // If leaving the current record or moving to the new one throws, the
                         // selection is put back on the table's current record.
                         try {
                             table->checkBrowseOrPost();
                             table->setRecNo(current.row() + 1);
                         } catch (const std::exception &) {
                             selectCurrent();
                         }
                     });
    // Matches the selection to the record that is current when binding starts.
    selectCurrent();
}

}   // namespace kelvara
