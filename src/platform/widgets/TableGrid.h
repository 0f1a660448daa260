#pragma once
// TableGrid: a QTableView bound to a Table through TableModel, with the two-level header. The
// grid's current row is the table's current row both ways: moving in the grid moves the table
// (posting the row being edited first — a row is posted when the user leaves it), moving the
// table (navigator, code) moves the grid. Typing into a cell starts editing the row; Escape
// drops the edit.

#include "platform/widgets/TableModel.h"

#include <QTableView>

namespace kelvara {

class TwoLevelHeader;

class TableGrid : public QTableView {
    Q_OBJECT
public:
    explicit TableGrid(QWidget *parent = nullptr);

    void setTable(Table *table, std::vector<TableColumn> columns);
    Table *table() const { return m_model ? m_model->table() : nullptr; }
    TableModel *tableModel() const { return m_model; }
    // Column widths from the titles and the first rows' contents.
    void fitColumns();

signals:
    void operationFailed(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void syncFromTable();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

    TableModel *m_model = nullptr;
    TwoLevelHeader *m_header = nullptr;
    bool m_syncing = false;
};

}   // namespace kelvara
