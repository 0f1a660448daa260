/*
 * Room-names editor on the common form: fixed column widths, a navigator with a reduced set of
 * buttons, the name rule installed on the table, and a load failure shown in the status line.
 * prepare settles any open edit and reads the caption from the store again.
 */
#include "refdata/widgets/RoomNamesEditor.h"

#include "refdata/NameLists.h"
#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> roomColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"RoomName" ? 260 : c.field == u"RoomTemp" ? 100 : 230;
    return out;
}

}   // namespace

RoomNamesEditor::RoomNamesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.roomNames(), roomColumns(store.roomNames()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("RoomNamesEditor"));
    setWindowTitle(store.roomNameEditorCaption());
    using B = NavigatorBar;
    navigator()->setVisibleButtons({B::First, B::Last, B::Insert, B::Delete, B::Edit, B::Post, B::Cancel});
    navigator()->setHints(NavigatorBar::Hints::InsertPostVariant);
    installNameRule(store.roomNames(), roomNameRule());
    showLoadFailure(store.roomNames());
    resize(640, 480);
}

void RoomNamesEditor::prepare()
{
    ReferenceTable &t = m_store.roomNames();
    try {
        // A pending edit is posted; any exception cancels it and drops its changes.
        t.checkBrowseOrPost();
    } catch (...) {
        t.cancel();
    }
    // The caption is read from the store again on each showing.
    setWindowTitle(m_store.roomNameEditorCaption());
}

}   // namespace kelvara
