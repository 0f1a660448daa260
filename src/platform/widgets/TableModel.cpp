/*
 * Presents a Table as a flat Qt model. m_pos maps each column to a field position. While the table
 * is inserting, one extra model row, m_insertRow, stands for the new row, and every row after it
 * is shifted down by one. onRowsOrState decides whether the views need a full reset or only a
 * refresh, comparing against m_shownRows. data reads the current row from the table's edit buffer
 * and every other row from stored values. setData moves the table to the edited row, starts an
 * edit and sets the field.
 */
#include "platform/widgets/TableModel.h"

#include "platform/NumberText.h"

#include <QLocale>

namespace kelvara {

TableModel::TableModel(Table *table, std::vector<TableColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    for (const TableColumn &c : m_columns)
        m_pos.push_back(table->fieldIndex(c.field));
    connect(table, &Table::rowsChanged, this, &TableModel::onRowsOrState);
    connect(table, &Table::stateChanged, this, &TableModel::onRowsOrState);
    connect(table, &Table::fieldChanged, this, &TableModel::onFieldChanged);
    // Any move of the current row refreshes every cell, because the cells shown from the edit
    // buffer move with it.
    connect(table, &Table::currentChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    // A model built while the table is already inserting shows the new row after the last one.
    if (table->state() == TableState::Insert)
        m_insertRow = table->rowCount();
    m_shownRows = rowCount();
}

int TableModel::fieldPos(int column) const
{
    return column >= 0 && column < int(m_pos.size()) ? m_pos[size_t(column)] : -1;
}

void TableModel::onRowsOrState()
{
    int insertRow = -1;
    if (m_table && m_table->state() == TableState::Insert) {
        const int n = m_table->rowCount();
        // An insert row already placed keeps its place. Otherwise a pending position within 0..n
        // is used, and failing that the row goes last. Example: 5 rows with pending 2 puts the
        // insert row at 2 and shows 6 rows.
        insertRow = m_insertRow >= 0 ? m_insertRow : m_pendingInsert >= 0 && m_pendingInsert <= n ? m_pendingInsert : n;
    }
    const int rows = m_table ? m_table->rowCount() + (insertRow >= 0 ? 1 : 0) : 0;
    // The pending position is used at most once, even when this call does not start an insert.
    m_pendingInsert = -1;
    if (rows == m_shownRows && insertRow == m_insertRow) {
        // The same rows: an edit begun, stored or dropped, or values changed in place. Their cells
        // are read again; a reset here would close the grid's editor while its value is being stored.
        if (rows > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, rows - 1);
        }
        return;
    }
    beginResetModel();
    m_insertRow = insertRow;
    m_shownRows = rows;
    endResetModel();
}

void TableModel::onFieldChanged(int pos)
{
    const int row = currentModelRow();
    if (row < 0)
        return;
    // Calculated columns are refreshed along with the changed field, since their values may depend
    // on it.
    for (int c = 0; c < columnCount(); ++c)
        if (m_pos[size_t(c)] == pos || (m_pos[size_t(c)] >= 0 && m_table->fieldDef(m_pos[size_t(c)]).isCalculated()))
            emit dataChanged(index(row, c), index(row, c));
}

int TableModel::tableRowOf(int modelRow, bool *isInsertRow) const
{
    *isInsertRow = m_insertRow >= 0 && modelRow == m_insertRow;
    if (*isInsertRow)
        return -1;
    // Rows after the insert row are one below their table row. Example: with the insert row at 2,
    // model row 3 is table row 2 and model row 1 is table row 1.
    return m_insertRow >= 0 && modelRow > m_insertRow ? modelRow - 1 : modelRow;
}

int TableModel::currentModelRow() const
{
    if (!m_table)
        return -1;
    if (m_insertRow >= 0)
        return m_insertRow;
    const int rec = m_table->recNo();
    // recNo is 1-based, with 0 meaning no current row, so record 3 is model row 2.
    return rec > 0 ? rec - 1 : -1;
}

void TableModel::moveTo(int modelRow)
{
    if (!m_table || modelRow == currentModelRow())
        return;
    bool insertRow = false;
    const int r = tableRowOf(modelRow, &insertRow);
    // Moving onto the row being inserted does nothing, because that row is already current.
    if (insertRow)
        return;
    m_table->setRecNo(r + 1);   // posts a pending edit first; throws if it cannot be posted
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->rowCount() + (m_insertRow >= 0 ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid())
        return {};
    const int pos = fieldPos(index.column());
    if (pos < 0)
        return {};
    bool insertRow = false;
    const int r = tableRowOf(index.row(), &insertRow);
    // the row being edited shows its edit buffer
    const bool current = insertRow || (m_table->isEditing() && index.row() == currentModelRow());
    const QVariant v = current ? m_table->value(pos) : m_table->valueAt(r, pos);
    const FieldDef &f = m_table->fieldDef(pos);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // An empty edit text lets a cell editor start blank, while the display role shows nothing.
        if (v.isNull())
            return role == Qt::EditRole ? QVariant(QString()) : QVariant();
        switch (f.type) {
        case FieldType::Float:
            return formatGeneral(v.toDouble(), QLocale());
        case FieldType::Date:
            return QLocale().toString(v.toDate(), QLocale::ShortFormat);
        case FieldType::Boolean:
            // Boolean cells show no text; they are drawn from the check state instead.
            return {};
        case FieldType::Picture:
            return role == Qt::DisplayRole ? QStringLiteral("(Изображение)") : QVariant();
        case FieldType::Bytes:
            return role == Qt::DisplayRole ? QStringLiteral("(Данные)") : QVariant();
        default:
            return v.toString();
        }
    case Qt::CheckStateRole:
        if (f.type == FieldType::Boolean)
            return v.isNull() ? QVariant() : QVariant(v.toBool() ? Qt::Checked : Qt::Unchecked);
        return {};
    case Qt::TextAlignmentRole:
        if (f.type == FieldType::Integer || f.type == FieldType::Float || f.type == FieldType::AutoInc)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row being inserted is marked with an asterisk in the vertical header; every other
        // row is unlabelled.
        if (role == Qt::DisplayRole && section == m_insertRow)
            return QStringLiteral("*");
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (section < 0 || section >= int(m_columns.size()))
        return {};
    const TableColumn &c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        // Views that ignore the title roles still get both levels, one per line.
        return c.lower.isEmpty() ? c.upper : c.upper + QLatin1Char('\n') + c.lower;
    case UpperTitleRole:
        return c.upper;
    case LowerTitleRole:
        return c.lower;
    case Qt::ToolTipRole:
        return c.hint.isEmpty() ? QVariant() : QVariant(c.hint);
    default:
        return {};
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_table)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int pos = fieldPos(index.column());
    if (pos < 0)
        return fl;
    const FieldDef &f = m_table->fieldDef(pos);
    const bool editable = !m_table->isReadOnly() && !m_columns[size_t(index.column())].readOnly && !f.readOnly &&
                          !f.isCalculated() && f.type != FieldType::Bytes && f.type != FieldType::Picture;
    if (editable)
        fl |= f.type == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int pos = fieldPos(index.column());
    const FieldDef &f = m_table->fieldDef(pos);
    try {
        // The table moves to the edited row first, which posts any edit pending on another row; a
        // failure there ends up in the catch below.
        moveTo(index.row());
        QVariant v = value;
        if (role == Qt::CheckStateRole && f.type == FieldType::Boolean)
            v = value.toInt() == Qt::Checked;
        else if (role != Qt::EditRole)
            return false;
        if (!m_table->isEditing())
            m_table->edit();
        m_table->setValue(pos, v);
    } catch (const TableError &e) {
        emit editError(e.message());
        return false;
    }
    return true;
}

bool TableModel::hasTwoLevelTitles() const
{
    for (const TableColumn &c : m_columns)
        if (!c.lower.isEmpty())
            return true;
    return false;
}

}   // namespace kelvara
