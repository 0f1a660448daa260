/*
 * Edits the five material tables in tabs. One navigator follows whichever tab is current.
 * bindGrids() gives each grid its table and columns, installs the delete question on each table,
 * and points the navigator at the current tab. tabChanged() posts any edit on the previous table
 * before switching. prepare() posts or cancels the edits on every table, has the store reopen
 * them, and binds again.
 */
#include "refdata/widgets/MaterialsBaseDialog.h"

#include "platform/AppInfo.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/LayerTable.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/ReferenceEditForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvara {

MaterialsBaseDialog::MaterialsBaseDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : QDialog(parent), m_store(store), m_prompt(prompt)
{
    setObjectName(QStringLiteral("MaterialsBaseDialog"));
    setWindowTitle(QStringLiteral("База данных строительных материалов"));
    m_navigator = new NavigatorBar(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    for (int g = 1; g <= 5; ++g) {
        auto *grid = new TableGrid(m_tabs);
        grid->setObjectName(QStringLiteral("MaterialGrid%1").arg(g));
        connect(grid, &TableGrid::operationFailed, this, &MaterialsBaseDialog::showError);
        // Grid g is kept at index g-1, the same index as its tab.
        m_grids[size_t(g - 1)] = grid;
        m_tabs->addTab(grid, materialGroupCaption(g));
    }
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setDefault(true);
    // Close posts only the navigator's table, which is the current tab's. A TableAbort keeps the
    // dialog open silently, and a TableError keeps it open with a message.
    connect(m_close, &QPushButton::clicked, this, [this] {
        Table *t = m_navigator->table();
        if (t && t->isEditing()) {
            try {
                t->post();
            } catch (const TableAbort &) {
                return;
            } catch (const TableError &e) {
                showError(e.message());
                return;
            }
        }
        accept();
    });
    connect(m_navigator, &NavigatorBar::operationFailed, this, &MaterialsBaseDialog::showError);
    connect(m_tabs, &QTabWidget::currentChanged, this, &MaterialsBaseDialog::tabChanged);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_navigator);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // the tables were opened at start-up by the store, which is the first run of the routine
    bindGrids();
    resize(1100, 520);
}

void MaterialsBaseDialog::bindGrids()
{
    for (int g = 1; g <= 5; ++g) {
        ReferenceTable &t = m_store.materials(g);
        std::vector<TableColumn> columns = ReferenceEditForm::columnsOf(t);
        for (TableColumn &c : columns)
            c.width = c.field == u"Name" ? 460 : 120;
        m_grids[size_t(g - 1)]->setTable(&t, std::move(columns));
        UserPrompt *prompt = m_prompt;
        // The hook is set on the store's table and replaced at each bindGrids(); it captures the
        // prompt pointer, not the dialog.
        t.beforeDelete = [prompt](Table &) { return ReferenceEditForm::confirmDelete(prompt); };
    }
    // Called by hand so that the navigator is attached to the current tab even when the tab did
    // not change.
    tabChanged(m_tabs->currentIndex());
}

void MaterialsBaseDialog::prepare()
{
    for (int g = 1; g <= 5; ++g) {
        Table &t = m_store.materials(g);
        // Any failure to post is followed by cancel(), so no table is still in editing when the
        // store reopens them.
        if (t.isEditing()) {
            try {
                t.post();
            } catch (...) {
                t.cancel();
            }
        }
    }
    m_store.reopenMaterials();   // a failure stops silently
    bindGrids();
}

void MaterialsBaseDialog::tabChanged(int index)
{
    // Ignores -1, which QTabWidget reports when it has no current tab.
    if (index < 0 || index >= 5)
        return;
    Table *previous = m_navigator->table();
    // A failed post is reported, but the navigator still moves to the new tab.
    if (previous && previous->isEditing()) {
        try {
            previous->post();
        } catch (const TableAbort &) {
        } catch (const TableError &e) {
            showError(e.message());
        }
    }
    m_navigator->setTable(&m_store.materials(index + 1));
    TableGrid *grid = m_grids[size_t(index)];
    // Each switch replaces the hook with one bound to this tab's grid; before an insert it marks
    // the grid's current model row as the pending insert row.
    m_navigator->beforeInsert = [grid] {
        grid->tableModel()->setPendingInsertRow(grid->tableModel()->currentModelRow());
    };
}

void MaterialsBaseDialog::showError(const QString &message)
{
    // Errors are titled with the program's name; without a prompt object nothing is shown.
    if (m_prompt)
        m_prompt->notify(message, programName(), PromptIcon::Error);
}

}   // namespace kelvara
