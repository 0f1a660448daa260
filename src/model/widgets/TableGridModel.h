#pragma once
// TableGridModel: a read-only grid over the view of a Table — one model row per view row, the
// columns a list of fields with their titles and alignment. The table's notifications drive it
// (rows replaced, added or removed: reset; a row stored: its cells announced).
//
// bindGridToCursor links a QTableView's selection with the table's cursor both ways, as the
// dialogs' data-aware grids do.

#include "platform/Table.h"

#include <QAbstractTableModel>

#include <vector>

class QTableView;

namespace kelvara {

struct GridColumn {
    QString field;
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TableGridModel(Table &table, std::vector<GridColumn> columns, QObject *parent = nullptr);

    Table &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reset();
    void rowStored();

    Table &m_table;
    std::vector<GridColumn> m_columns;
    int m_rows = 0;
};

void bindGridToCursor(QTableView *view, TableGridModel *model);

}   // namespace kelvara
