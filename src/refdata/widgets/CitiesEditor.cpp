/*
 * Sets up the generic reference form for the city table, with a picked column set, every column
 * read-only. The window title follows the store's city caption: it is refreshed when the form is
 * built, at each prepare(), and on every current-row or data change of the table.
 */
#include "refdata/widgets/CitiesEditor.h"

#include "refdata/ReferenceStore.h"

#include <QHeaderView>

namespace kelvara {

namespace {

std::vector<TableColumn> cityColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> all = ReferenceEditForm::columnsOf(t);
    std::vector<TableColumn> out;
    // the grid shows MIDMAX before AMP
    for (const char *name : {"City", "Shirota", "RashetT", "T95", "T98", "ABSMAX", "MIDMAX", "AMP", "Vlaga", "Skorost",
                             "Vlaga15", "T5_092", "T5_098", "Vjan", "Zot", "Tot"})
        for (TableColumn &c : all)
            if (c.field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                c.readOnly = true;
                // The width test compares exactly: City gets 200, T95 and T98 get 126, and every
                // other column gets 106.
                c.width = c.field == u"City" ? 200 : (c.field == u"T95" || c.field == u"T98") ? 126 : 106;
                out.push_back(c);
            }
    return out;
}

}   // namespace

CitiesEditor::CitiesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.cities(), cityColumns(store.cities()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("CitiesEditor"));
    navigator()->setHints(NavigatorBar::Hints::InsertPostVariant);
    grid()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid()->horizontalHeader()->setMinimumHeight(64);
    showLoadFailure(store.cities());
    ReferenceTable &t = store.cities();
    connect(&t, &Table::currentChanged, this, &CitiesEditor::updateCaption);
    connect(&t, &Table::rowsChanged, this, &CitiesEditor::updateCaption);
    updateCaption();
    resize(1250, 560);
}

void CitiesEditor::updateCaption() { setWindowTitle(m_store.cityEditorCaption()); }

// A showing only refreshes the caption.
void CitiesEditor::prepare() { updateCaption(); }

}   // namespace kelvara
