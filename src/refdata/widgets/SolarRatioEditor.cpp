/*
 * Solar-ratio editor on the common single-table form: column widths set per field, and a load
 * failure shown in the status line. prepare posts an open edit, or cancels it when posting fails.
 */
#include "refdata/widgets/SolarRatioEditor.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> ratioColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Shirota" ? 80 : c.field == u"IntG" ? 220 : 70;
    return out;
}

}   // namespace

SolarRatioEditor::SolarRatioEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.solarRatios(), ratioColumns(store.solarRatios()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("SolarRatioEditor"));
    setWindowTitle(QStringLiteral("Отношения максимальных напряжений солнечной радиации"));
    showLoadFailure(store.solarRatios());
    resize(780, 420);
}

void SolarRatioEditor::prepare()
{
    ReferenceTable &t = m_store.solarRatios();
    try {
        // Any exception cancels the edit and drops its changes.
        t.checkBrowseOrPost();
    } catch (...) {
        t.cancel();
    }
}

}   // namespace kelvara
