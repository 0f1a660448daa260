/*
 * Builds the shared single-table editing dialog: a navigator bar and a grid over the same table, a
 * close button, and a status line that is created on first use. Both constructors go through
 * build. It binds grid and navigator, installs the delete confirmation as the table's beforeDelete
 * hook, and routes failures from the navigator and the grid to an error notice. Closing first
 * posts an open edit; a refused post keeps the dialog open.
 */
#include "refdata/widgets/ReferenceEditForm.h"

#include "platform/AppInfo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kelvara {

ReferenceEditForm::ReferenceEditForm(ReferenceTable *table, UserPrompt *prompt, QWidget *parent)
    : QDialog(parent), m_prompt(prompt)
{
    build(table, columnsOf(*table));
}

ReferenceEditForm::ReferenceEditForm(Table *table, std::vector<TableColumn> columns, UserPrompt *prompt,
                                     QWidget *parent)
    : QDialog(parent), m_prompt(prompt)
{
    build(table, std::move(columns));
}

std::vector<TableColumn> ReferenceEditForm::columnsOf(const ReferenceTable &table)
{
    // Only fields that have a title in the layout become columns, kept in field order, with the
    // width left at 0.
    std::vector<TableColumn> out;
    for (const FieldDef &f : table.fields())
        if (const ColumnTitle *t = table.layout().titleOf(f.name))
            out.push_back({f.name, t->upper, t->lower, false, 0});
    return out;
}

bool ReferenceEditForm::confirmDelete(UserPrompt *prompt)
{
    // Without a prompt the deletion goes ahead unasked.
    if (!prompt)
        return true;
    // Yes is also the default answer; any other answer refuses the delete.
    return prompt->ask({QStringLiteral("Вы действительно хотите удалить данную запись?\r\n"),
                        QStringLiteral("Удаление записи"), PromptIcon::Warning, PromptButtons::YesNo,
                        PromptAnswer::Yes}) == PromptAnswer::Yes;
}

void ReferenceEditForm::build(Table *table, std::vector<TableColumn> columns)
{
    m_table = table;
    setModal(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(4);
    m_navigator = new NavigatorBar(this);
    m_grid = new TableGrid(this);
    m_grid->setTable(table, std::move(columns));
    m_navigator->setTable(table);
    // Before each insert through the navigator, the grid's current model row is marked as the
    // model's pending insert row.
    m_navigator->beforeInsert = [this] {
        m_grid->tableModel()->setPendingInsertRow(m_grid->tableModel()->currentModelRow());
    };
    m_layout->addWidget(m_navigator);
    m_layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_buttons = buttons;
    buttons->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    m_layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // an edit still open is posted as the grid would on leaving the row
        if (m_table && m_table->isEditing()) {
            try {
                m_table->post();
            } catch (const TableAbort &) {
                return;
            } catch (const TableError &e) {
                showError(e.message());
                return;
            }
        }
        accept();
    });
    connect(m_navigator, &NavigatorBar::operationFailed, this, &ReferenceEditForm::showError);
    connect(m_grid, &TableGrid::operationFailed, this, &ReferenceEditForm::showError);
    // The confirmation is on by default; callers may switch it off afterwards.
    setDeleteConfirmation(true);
    resize(760, 420);
}

void ReferenceEditForm::setDeleteConfirmation(bool on)
{
    // Without a table there is no hook to set.
    if (!m_table)
        return;
    if (on) {
        UserPrompt *prompt = m_prompt;
        // Only the prompt pointer is captured, not the form, so the hook refers to the prompt
        // alone.
        m_table->beforeDelete = [prompt](Table &) { return confirmDelete(prompt); };
    } else {
        m_table->beforeDelete = nullptr;
    }
}

void ReferenceEditForm::setStatusText(const QString &text)
{
    if (!m_status) {
        m_status = new QStatusBar(this);
        m_status->setSizeGripEnabled(false);
        // Inserted at count() - 1, before the button row (the layout's last item), so the status
        // line sits between the grid and the buttons.
        m_layout->insertWidget(m_layout->count() - 1, m_status);
    }
    m_status->showMessage(text);
}

void ReferenceEditForm::showLoadFailure(const ReferenceTable &table)
{
    // Does nothing unless loading failed; a loaded table leaves any earlier status text in place.
    if (table.loadState() != ReferenceTable::LoadState::Failed)
        return;
    setStatusText(QStringLiteral("Ошибка загрузки базы данных: %1. Справочник открыт только для чтения, файл не "
                                 "будет перезаписан.")
                      .arg(table.loadError()));
}

// Returns an empty string until a status text has been set.
QString ReferenceEditForm::statusText() const { return m_status ? m_status->currentMessage() : QString(); }

void ReferenceEditForm::showError(const QString &message)
{
    // Without a prompt, errors go unreported.
    if (m_prompt)
        m_prompt->notify(message, programName(), PromptIcon::Error);
}

}   // namespace kelvara
