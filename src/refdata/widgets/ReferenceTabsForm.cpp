/*
 * Multi-table editing form: each addTab puts a grid over a table into a new tab and records the
 * table and the grid at the same index. tabChanged uses that index to rebind the single navigator
 * to the visible tab's table. m_shown holds the table the navigator was last bound to, so an edit
 * open there is posted on leaving its tab. Close posts that table and accepts only on success, and
 * prepare settles every table before a showing.
 */
#include "refdata/widgets/ReferenceTabsForm.h"

#include "platform/AppInfo.h"
#include "platform/UserPrompt.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/widgets/ReferenceEditForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvara {

ReferenceTabsForm::ReferenceTabsForm(UserPrompt *prompt, QWidget *parent) : QDialog(parent), m_prompt(prompt)
{
    setModal(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(4);
    m_navigator = new NavigatorBar(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_layout->addWidget(m_navigator);
    m_layout->addWidget(m_tabs, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setDefault(true);
    m_buttons->addWidget(m_close);
    m_layout->addLayout(m_buttons);

    connect(m_close, &QPushButton::clicked, this, [this] {
        if (postCurrent())
            accept();
    });
    connect(m_navigator, &NavigatorBar::operationFailed, this, &ReferenceTabsForm::showError);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ReferenceTabsForm::tabChanged);
}

TableGrid *ReferenceTabsForm::addTab(Table *table, std::vector<TableColumn> columns, const QString &title)
{
    auto *grid = new TableGrid(m_tabs);
    // Grids are named Grid1, Grid2, … in the order they are added.
    grid->setObjectName(QStringLiteral("Grid%1").arg(m_grids.size() + 1));
    grid->setTable(table, std::move(columns));
    connect(grid, &TableGrid::operationFailed, this, &ReferenceTabsForm::showError);
    m_grids.push_back(grid);
    m_tables.push_back(table);
    m_tabs->addTab(grid, title);   // the first tab added becomes current and binds the navigator
    // m_tables and m_grids already hold the new entry, so tabChanged(0) finds them and binds the
    // navigator to the first table.
    if (m_tabs->count() == 1)
        tabChanged(0);
    return grid;
}

void ReferenceTabsForm::setDeleteConfirmation(Table &table, bool on)
{
    // Switched off, the hook is cleared and rows are deleted without a question.
    if (!on) {
        table.beforeDelete = nullptr;
        return;
    }
    UserPrompt *prompt = m_prompt;
    // Uses ReferenceEditForm's common question and captures only the prompt pointer.
    table.beforeDelete = [prompt](Table &) { return ReferenceEditForm::confirmDelete(prompt); };
}

Table *ReferenceTabsForm::currentTable() const
{
    const int i = m_tabs->currentIndex();
    // No tabs (index -1) gives nullptr. This follows the tab widget, while postCurrent uses
    // m_shown.
    return i >= 0 && i < int(m_tables.size()) ? m_tables[size_t(i)] : nullptr;
}

bool ReferenceTabsForm::postCurrent()
{
    // Before the first tab is bound there is nothing to post.
    Table *t = m_shown;
    if (!t || !t->isEditing())
        return true;
    try {
        t->post();
    } catch (const TableAbort &) {
        // A TableAbort refuses silently, a TableError is reported; both return false, so Close
        // keeps the dialog open.
        return false;
    } catch (const TableError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

void ReferenceTabsForm::tabChanged(int index)
{
    // Ignores -1 and any index that has no recorded table.
    if (index < 0 || index >= int(m_tables.size()))
        return;
    // m_shown still refers to the table of the tab being left, so that table's edit is the one
    // posted.
    postCurrent();   // a refused post keeps its row in editing; the message was shown
    m_shown = m_tables[size_t(index)];
    m_navigator->setTable(m_shown);
    TableGrid *grid = m_grids[size_t(index)];
    // Captures this tab's grid, so the pending insert row comes from the visible grid.
    m_navigator->beforeInsert = [grid] {
        grid->tableModel()->setPendingInsertRow(grid->tableModel()->currentModelRow());
    };
}

void ReferenceTabsForm::prepare()
{
    for (Table *t : m_tables) {
        try {
            // Any exception cancels the edit and drops its changes; the loop goes on with the next
            // table.
            t->checkBrowseOrPost();
        } catch (...) {
            t->cancel();
        }
    }
}

void ReferenceTabsForm::showError(const QString &message)
{
    // Without a prompt, errors go unreported.
    if (m_prompt)
        m_prompt->notify(message, programName(), PromptIcon::Error);
}

}   // namespace kelvara
