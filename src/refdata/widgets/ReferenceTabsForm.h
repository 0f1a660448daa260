#pragma once
// ReferenceTabsForm: the editing form of the reference dialogs that show several tables — one tab
// per table with a grid over it, one navigator bar above the tabs that always works on the table
// of the visible tab (an edit still open on the tab left is posted), and "Закрыть". The first tab
// is visible when the dialog is first shown; the dialog keeps its tab between showings.

#include "platform/widgets/TableModel.h"

#include <QDialog>

#include <vector>

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kelvara {

class NavigatorBar;
class Table;
class TableGrid;
class UserPrompt;

class ReferenceTabsForm : public QDialog {
    Q_OBJECT
public:
    explicit ReferenceTabsForm(UserPrompt *prompt, QWidget *parent = nullptr);

    // A tab with a grid over `table`.
    TableGrid *addTab(Table *table, std::vector<TableColumn> columns, const QString &title);
    // The common delete question on a table (or none).
    void setDeleteConfirmation(Table &table, bool on);

    QTabWidget *tabs() const { return m_tabs; }
    NavigatorBar *navigator() const { return m_navigator; }
    TableGrid *grid(int index) const { return m_grids.at(size_t(index)); }
    Table *table(int index) const { return m_tables.at(size_t(index)); }
    Table *currentTable() const;
    QPushButton *closeButton() const { return m_close; }
    QVBoxLayout *mainLayout() const { return m_layout; }
    // The row below the tabs: a stretch, then "Закрыть".
    QHBoxLayout *buttonRow() const { return m_buttons; }

    // Before each showing: an edit left open in any table is posted (dropped if refused).
    void prepare();

protected:
    void showError(const QString &message);

private:
    void tabChanged(int index);
    bool postCurrent();

    UserPrompt *m_prompt;
    QTabWidget *m_tabs = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QPushButton *m_close = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    std::vector<TableGrid *> m_grids;
    std::vector<Table *> m_tables;
    Table *m_shown = nullptr;
};

}   // namespace kelvara
