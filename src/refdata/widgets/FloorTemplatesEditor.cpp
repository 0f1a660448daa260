/*
 * Sets up the reference form for the floor templates table: column widths, six navigator buttons
 * and the name rule from floorTemplateRule.
 */
#include "refdata/widgets/FloorTemplatesEditor.h"

#include "refdata/NameLists.h"
#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> templateColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Позиция" ? 90 : 260;
    return out;
}

}   // namespace

FloorTemplatesEditor::FloorTemplatesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.floorTemplates(), templateColumns(store.floorTemplates()), prompt, parent),
      m_store(store)
{
    setObjectName(QStringLiteral("FloorTemplatesEditor"));
    setWindowTitle(QStringLiteral("Шаблоны этажей"));
    using B = NavigatorBar;
    navigator()->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete});
    installNameRule(store.floorTemplates(), floorTemplateRule());
    showLoadFailure(store.floorTemplates());
    resize(440, 480);
}

void FloorTemplatesEditor::prepare()
{
    ReferenceTable &t = m_store.floorTemplates();
    // A pending edit that cannot be posted is cancelled before the form is shown.
    try {
        t.checkBrowseOrPost();
    } catch (...) {
        t.cancel();
    }
}

}   // namespace kelvara
