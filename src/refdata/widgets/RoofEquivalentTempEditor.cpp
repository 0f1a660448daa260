/*
 * Two-tab editor over the sunlit and shaded roof tables, with a read-only check box in the button
 * row. Toggling the box posts each open edit, or cancels it if the post is refused. It then sets
 * each table's read-only state and refreshes the grids and the navigator.
 */
#include "refdata/widgets/RoofEquivalentTempEditor.h"

#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/TableGrid.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/ReferenceEditForm.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace kelvara {

namespace {

std::vector<TableColumn> roofColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Vid_Pokrytija" ? 150 : c.field == u"Ves_pokrytija" ? 130 : 52;
    return out;
}

}   // namespace

RoofEquivalentTempEditor::RoofEquivalentTempEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceTabsForm(prompt, parent)
{
    setObjectName(QStringLiteral("RoofEquivalentTempEditor"));
    setWindowTitle(QStringLiteral("Исходные эквивалентные расчетные разности температур "));
    addTab(&store.roofSun(), roofColumns(store.roofSun()), QStringLiteral("Освещенные солнцем покрытия"));
    addTab(&store.roofShade(), roofColumns(store.roofShade()), QStringLiteral("Затененные покрытия"));
    // Sunlit rows are deleted without a question; deleting a shaded row asks.
    setDeleteConfirmation(store.roofSun(), false);
    setDeleteConfirmation(store.roofShade(), true);
    m_readOnly = new QCheckBox(QStringLiteral("Только чтение"), this);
    m_readOnly->setObjectName(QStringLiteral("ReadOnlyCheck"));
    // Index 0 puts the check box before the stretch, at the left end of the row.
    buttonRow()->insertWidget(0, m_readOnly);
    connect(m_readOnly, &QCheckBox::toggled, this, &RoofEquivalentTempEditor::setReadOnly);
    resize(1000, 420);
}

void RoofEquivalentTempEditor::setReadOnly(bool on)
{
    // The loop is fixed at 2, matching the two tabs added in the constructor.
    for (int i = 0; i < 2; ++i) {
        Table *t = table(i);
        // Ticking posts an open edit first; if the post is refused the edit is cancelled and its
        // changes are dropped, with a TableError message shown.
        if (on && t->isEditing()) {
            try {
                t->post();
            } catch (const TableError &e) {
                t->cancel();
                showError(e.message());
            } catch (const TableAbort &) {
                t->cancel();
            }
        }
        // The cast holds because both tables were added from the store's ReferenceTable members.
        auto *ref = static_cast<ReferenceTable *>(t);
        // Unticking still leaves a table read-only when its layout declares it read-only.
        t->setReadOnly(on || ref->layout().readOnly);
        grid(i)->viewport()->update();
    }
    // The navigator's buttons are recomputed for the new read-only state.
    navigator()->updateButtons();
}

}   // namespace kelvara
