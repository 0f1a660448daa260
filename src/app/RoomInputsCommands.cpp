/*
 * Runs the command that copies the current room's inputs to other rooms. It takes the current row
 * of RoomQuery as the source, collects the rooms selected in the tree and, for every floor row,
 * that floor's rooms, and hands both lists to a dialog built on first use. Once the dialog is
 * accepted, applyRoomInputs copies the chosen groups to the chosen targets under a wait cursor,
 * the tree selection read before is set again, and a summary is shown. Table errors and other
 * exceptions end the command with a message.
 */
#include "app/RoomInputsCommands.h"

#include "document/ConstructionAssign.h"
#include "document/ProjectDocument.h"
#include "document/RoomInputsApply.h"
#include "document/widgets/ApplyRoomInputsDialog.h"
#include "model/widgets/BuildingTreeView.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace kelvara {

namespace {

const QString kCaption = QStringLiteral("Применить к выделенным помещениям");

}   // namespace

RoomInputsCommands::RoomInputsCommands(QWidget *window, DialogRunner run, BuildingTreeView *tree, ProjectDocument &doc,
                                       UserPrompt *prompt)
    : QObject(window), m_window(window), m_run(std::move(run)), m_tree(tree), m_doc(doc), m_prompt(prompt)
{
    // The dialog is built, parented to the window, only when m_dialog is first dereferenced.
    m_dialog.setMaker([this] { return new ApplyRoomInputsDialog(m_window); });
}

RoomInputsCommands::~RoomInputsCommands() = default;

void RoomInputsCommands::connectCommands(const HandlerSetter &setHandler)
{
    // Both command names lead to the same handler.
    setHandler(QStringLiteral("ApplyRoomInputsItem"), [this] { applyCommand(); });
    setHandler(QStringLiteral("ApplyRoomInputsAction"), [this] { applyCommand(); });
}

void RoomInputsCommands::applyCommand()
{
    if (!m_doc.hasProject())
        return;
    // A floor or nothing current gives no source; the warning appears only when a prompt was
    // given.
    if (!m_doc.isRoomCurrent()) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Выберите в дереве помещение, данные которого нужно применить к другим "
                                            "помещениям"),
                             kCaption, PromptIcon::Warning);
        return;
    }
    Table &rq = m_doc.RoomQuery;
    try {
        rq.checkBrowseOrPost();   // a value typed into the editor counts as the source's
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    // R_INC is the source's key; its R_PARENT goes to the dialog as the source's floor.
    const int source = rq.asInt(QStringLiteral("R_INC"));
    const int sourceFloor = rq.asInt(QStringLiteral("R_PARENT"));
    const std::optional<SourceInputs> inputs = describeSource(m_doc, source);
    if (!inputs)
        return;
    BuildingTreeView *tree = m_tree;
    const QList<int> nodes = tree ? tree->selectedKeys() : QList<int>();
    // roomsOfNodes turns selected floors into their rooms; removing the source keeps it from being
    // its own target.
    QList<int> selected = roomsOfNodes(m_doc, nodes);
    selected.removeAll(source);
    // the floors in tree order, each with its rooms
    QList<ApplyRoomInputsDialog::Floor> floors;
    const int incPos = rq.fieldIndex(QStringLiteral("R_INC"));
    const int parentPos = rq.fieldIndex(QStringLiteral("R_PARENT"));
    const int namePos = rq.fieldIndex(QStringLiteral("R_NUMNAME"));
    // Rows with R_PARENT 0 are floors: a row with R_PARENT 0 and R_INC 5 becomes floor 5, with the
    // rooms roomsOfNodes gives for {5}, minus the source.
    for (int i = 0; i < rq.rowCount(); ++i) {
        if (rq.valueAt(i, parentPos).toInt() != 0)
            continue;
        ApplyRoomInputsDialog::Floor f;
        f.key = rq.valueAt(i, incPos).toInt();
        f.name = rq.valueAt(i, namePos).toString();
        f.rooms = roomsOfNodes(m_doc, {f.key});
        f.rooms.removeAll(source);
        floors << f;
    }
    ApplyRoomInputsDialog &d = *m_dialog;
    d.prepare(*inputs, selected, floors, sourceFloor);
    // A given DialogRunner shows the dialog; otherwise exec runs it modally, and any result but
    // Accepted ends the command.
    if ((m_run ? m_run(d) : d.exec()) != QDialog::Accepted)
        return;
    ApplyOutcome outcome;
    try {
        // The wait cursor is restored when the scope ends, also when applyRoomInputs throws.
        struct WaitCursor {
            WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~WaitCursor() { QApplication::restoreOverrideCursor(); }
        } wait;
        outcome = applyRoomInputs(m_doc, source, d.targets(), d.choice());
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), kCaption, PromptIcon::Warning);
        return;
    } catch (const std::exception &e) {
        if (m_prompt)
            m_prompt->notify(QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    if (tree)
        tree->selectKeys(nodes);
    // Information when the outcome has no notes, Warning when it has some.
    if (m_prompt)
        m_prompt->notify(outcome.summary(), kCaption,
                         outcome.notes.isEmpty() ? PromptIcon::Information : PromptIcon::Warning);
}

}   // namespace kelvara
