/*
 * Builds a tabbed editor over the light, medium and heavy wall tables of the reference store. Each
 * tab gets that table's columns with adjusted widths and asks for confirmation before a row is
 * deleted.
 */
#include "refdata/widgets/WallEquivalentTempEditor.h"

#include "refdata/ReferenceStore.h"
#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

WallEquivalentTempEditor::WallEquivalentTempEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceTabsForm(prompt, parent)
{
    setObjectName(QStringLiteral("WallEquivalentTempEditor"));
    setWindowTitle(QStringLiteral("Эквивалентные расчетные разности темеператур для наружных стен здания"));
    const struct {
        ReferenceTable &table;
        const char *title;
    } tabs[] = {{store.wallLight(), "Легкое"}, {store.wallMedium(), "Средней тяжести"}, {store.wallHeavy(), "Тяжелое"}};
    for (const auto &t : tabs) {
        std::vector<TableColumn> columns = ReferenceEditForm::columnsOf(t.table);
        for (TableColumn &c : columns)
            c.width = c.field == u"Orientacija" ? 120 : 52;
        addTab(&t.table, std::move(columns), QString::fromUtf8(t.title));
        // Turned on per table, so each of the three tabs asks before deleting.
        setDeleteConfirmation(t.table, true);
    }
    resize(880, 440);
}

}   // namespace kelvara
