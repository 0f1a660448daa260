#pragma once
// TableModel: a grid's view of a Table. One column per shown field with its title (one line, or
// an upper title shared by neighbouring columns over a lower one); one row per row of the table's
// view, plus the row being inserted while the table is in its insert state. Editing a cell puts
// the table's current row into editing and sets the field; the row is posted when the grid moves
// to another row (TableGrid) or by the navigator.

#include "platform/Table.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace kelvara {

struct TableColumn {
    QString field;
    QString upper;   // the title, or the upper title of a two-level one
    QString lower;   // empty: one-level title
    bool readOnly = false;
    int width = 0;   // preferred width in pixels, 0: from the title
    QString hint;    // the title's tool tip
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int UpperTitleRole = Qt::UserRole + 1;
    static constexpr int LowerTitleRole = Qt::UserRole + 2;

    explicit TableModel(Table *table, std::vector<TableColumn> columns, QObject *parent = nullptr);

    Table *table() const { return m_table; }
    const std::vector<TableColumn> &columns() const { return m_columns; }
    int fieldPos(int column) const;

    // The model row the table's current row is shown in (-1: none).
    int currentModelRow() const;
    // Makes row `modelRow` the table's current row (posting a pending edit first).
    void moveTo(int modelRow);
    // Where a row inserted next appears (the navigator inserts before the current row).
    void setPendingInsertRow(int modelRow) { m_pendingInsert = modelRow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    bool hasTwoLevelTitles() const;

signals:
    // An edit was refused (bad value, read-only table); the form shows the message.
    void editError(const QString &message);

private:
    int tableRowOf(int modelRow, bool *isInsertRow) const;
    void onRowsOrState();
    void onFieldChanged(int pos);

    QPointer<Table> m_table;
    std::vector<TableColumn> m_columns;
    std::vector<int> m_pos;
    int m_insertRow = -1;   // model row of the row being inserted, -1 when not inserting
    int m_pendingInsert = -1;
    int m_shownRows = 0;   // the rows the views were last told of
};

}   // namespace kelvara
