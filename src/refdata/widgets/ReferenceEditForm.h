#pragma once
// ReferenceEditForm: the editing form shared by the reference dialogs — a navigator bar above a
// grid bound to the table (titled columns, two-level titles where the layout gives them), an
// optional status line, and a button "Закрыть" that closes the dialog. Deleting asks
// "Вы действительно хотите удалить данную запись?" (warning, Yes/No) unless switched off; refused
// edits and posts are reported through the prompt.

#include "platform/UserPrompt.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/ReferenceTable.h"

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace kelvara {

class ReferenceEditForm : public QDialog {
    Q_OBJECT
public:
    // Columns: the titled fields of the table's layout that the table holds, in table order.
    ReferenceEditForm(ReferenceTable *table, UserPrompt *prompt, QWidget *parent = nullptr);
    ReferenceEditForm(Table *table, std::vector<TableColumn> columns, UserPrompt *prompt, QWidget *parent = nullptr);

    static std::vector<TableColumn> columnsOf(const ReferenceTable &table);
    // The common confirmation; true = delete.
    static bool confirmDelete(UserPrompt *prompt);

    NavigatorBar *navigator() const { return m_navigator; }
    TableGrid *grid() const { return m_grid; }
    QPushButton *closeButton() const { return m_close; }
    QVBoxLayout *mainLayout() const { return m_layout; }
    // The row of buttons below the grid: a stretch, then "Закрыть".
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // The status line when the table could not be loaded: the dialog then shows the store's
    // message and the table stays read-only (nothing typed could be saved over the damaged file).
    void showLoadFailure(const ReferenceTable &table);

    // Installs (or removes) the delete confirmation as the table's before-delete hook.
    void setDeleteConfirmation(bool on);
    // A status line below the grid (the glazing dialog's "Загружен: ...").
    void setStatusText(const QString &text);
    QString statusText() const;

private:
    void build(Table *table, std::vector<TableColumn> columns);
    void showError(const QString &message);

    Table *m_table = nullptr;
    UserPrompt *m_prompt = nullptr;
    NavigatorBar *m_navigator = nullptr;
    TableGrid *m_grid = nullptr;
    QPushButton *m_close = nullptr;
    QStatusBar *m_status = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

}   // namespace kelvara
