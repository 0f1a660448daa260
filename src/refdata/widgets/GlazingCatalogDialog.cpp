/*
 * Puts the store's glazing table into the common editing form, with its own column widths and a
 * status line taken from the store. prepare() calls checkBrowseOrPost() on that table, falls back
 * to cancel() if the call throws, and then reads the status line again.
 */
#include "refdata/widgets/GlazingCatalogDialog.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> glazingColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Typ" ? 580 : 170;
    return out;
}

}   // namespace

GlazingCatalogDialog::GlazingCatalogDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.glazing(), glazingColumns(store.glazing()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("GlazingCatalogDialog"));
    setWindowTitle(QStringLiteral("Тип остекления"));
    setStatusText(store.glazingStatus());
    resize(1180, 500);
}

void GlazingCatalogDialog::prepare()
{
    ReferenceTable &t = m_store.glazing();
    try {
        t.checkBrowseOrPost();
    } catch (...) {
        // Any exception from checkBrowseOrPost() is swallowed here, and the table is cancelled
        // instead.
        t.cancel();
    }
    setStatusText(m_store.glazingStatus());
}

}   // namespace kelvara
