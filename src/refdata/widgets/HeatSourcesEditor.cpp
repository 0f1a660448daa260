/*
 * Puts the store's heat-sources table into the common editing form with widths and hints on three
 * columns and a reduced navigator. It also installs a post-error handler on that table that warns
 * about empty cells. prepare() calls checkBrowseOrPost() and falls back to cancel() on any
 * exception.
 */
#include "refdata/widgets/HeatSourcesEditor.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> sourceColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    // Only Naimenovanie, Teplopritok and Num are touched; any other column keeps the width and
    // hint that columnsOf gave it.
    for (TableColumn &c : out) {
        if (c.field == u"Naimenovanie") {
            c.width = 320;
            c.hint = QStringLiteral("Введите наименование тепловыделяющего оборудования");
        } else if (c.field == u"Teplopritok") {
            c.width = 140;
            c.hint = QStringLiteral("Введите тепловыделения от оборудования");
        } else if (c.field == u"Num") {
            c.width = 80;
            c.hint = QStringLiteral("Коэффициент локализации тепла");
        }
    }
    return out;
}

}   // namespace

HeatSourcesEditor::HeatSourcesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.heatSources(), sourceColumns(store.heatSources()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("HeatSourcesEditor"));
    setWindowTitle(QStringLiteral("Другие источники"));
    using B = NavigatorBar;
    navigator()->setVisibleButtons({B::First, B::Last, B::Insert, B::Delete, B::Edit, B::Post, B::Cancel});
    // The handler is stored on the store's table, not on this form, so it applies to every post of
    // that table until something reassigns onPostError. It captures the prompt pointer, which may
    // be null.
    store.heatSources().onPostError = [prompt](Table &, const TableError &) {
        if (prompt)
            prompt->notify(QStringLiteral("Пустые ячейки недопустимы!\r\n"), QStringLiteral("Ошибка редактирования"),
                           PromptIcon::Warning);
        return true;   // the post fails and the table's own report follows
    };
    showLoadFailure(store.heatSources());
    resize(640, 460);
}

void HeatSourcesEditor::prepare()
{
    ReferenceTable &t = m_store.heatSources();
    try {
        t.checkBrowseOrPost();
    } catch (...) {
        // Any exception from the check is swallowed, and the table is cancelled.
        t.cancel();
    }
}

}   // namespace kelvara
