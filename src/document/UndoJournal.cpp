/*
 * Turns the row changes reported by four document tables, and changes of settings kept beside
 * them, into QUndoStack steps and replays them. Each table's onRowChange hook calls record(),
 * which adds the change to the step a Step scope has open, or else makes a one-change RowStep,
 * tagged for merging while typing is active. Steps are pushed already done: their first redo()
 * only sets a flag, and later redo() and undo() write the stored rows back while m_replaying stops
 * those writes from being recorded again. Each replayed step names the room to show through
 * replayedStep(), and undo() and redo() emit it. A Reset change and the end of an Untracked scope
 * clear the stack.
 */
#include "document/UndoJournal.h"

#include "document/ProjectDocument.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <utility>
#include <vector>

namespace kelvara {

// One undo step: the row changes of one or more tables, kept in the order they were reported.
class UndoJournal::RowStep : public QUndoCommand {
public:
    RowStep(UndoJournal &journal, const QString &text) : QUndoCommand(text), m_journal(journal) {}

    void add(Table *table, const Table::RowChange &change) { m_changes.push_back({table, change}); }
    bool isEmpty() const { return m_changes.empty(); }
    void setTyping(int typing) { m_typing = typing; }

    // Steps of one typing merge: the second change of the same row becomes this step's "after".
    int id() const override { return m_typing ? 1 : -1; }
    // QUndoStack asks to merge only when both ids are equal and not -1, so both steps are typing
    // steps; only RowStep returns 1, which keeps the static_cast sound. Different typing numbers
    // stay apart, so leaving a box and typing into it again makes a new step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const RowStep *>(other);
        if (o->m_typing != m_typing || m_changes.size() != 1 || o->m_changes.size() != 1)
            return false;
        auto &[table, mine] = m_changes.front();
        const auto &[otherTable, theirs] = o->m_changes.front();
        if (table != otherTable || mine.kind != Table::RowChangeKind::Modify ||
            theirs.kind != Table::RowChangeKind::Modify || mine.id != theirs.id)
            return false;
        // The merged step keeps the first "before" and takes the newest "after": "20" typed to "2"
        // and then to "21" becomes one step from 20 to 21.
        mine.after = theirs.after;
        setObsolete(mine.after == mine.before);   // typed and taken back: nothing to undo
        return true;
    }

    // The first redo is the command itself, already done when the step is pushed.
    void redo() override
    {
        if (!m_done) {
            m_done = true;
            return;
        }
        // Replayed in the order recorded, so a row is inserted before a later change in the same
        // step modifies it.
        for (const auto &[table, c] : m_changes) {
            switch (c.kind) {
            case Table::RowChangeKind::Insert:
                // The row goes back under its old id and at its old storage position, so bookmarks
                // held elsewhere still find it.
                table->reinsertRow(c.id, c.storageIndex, c.after);
                break;
            case Table::RowChangeKind::Modify:
                table->restoreRowValues(c.id, c.after);
                break;
            case Table::RowChangeKind::Remove:
                table->removeRowById(c.id);
                break;
            // Reset changes never reach a step, because record() clears the stack and returns on
            // them; this case only completes the switch.
            case Table::RowChangeKind::Reset:
                break;
            }
        }
        m_journal.replayedStep(roomShown(false));
    }

    void undo() override
    {
        // Undone newest first: a row inserted and then modified in one step is first given its
        // earlier values back and then removed.
        for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
            const auto &[table, c] = *it;
            switch (c.kind) {
            case Table::RowChangeKind::Insert:
                table->removeRowById(c.id);
                break;
            case Table::RowChangeKind::Modify:
                table->restoreRowValues(c.id, c.before);
                break;
            case Table::RowChangeKind::Remove:
                table->reinsertRow(c.id, c.storageIndex, c.before);
                break;
            case Table::RowChangeKind::Reset:
                break;
            }
        }
        m_journal.replayedStep(roomShown(true));
    }

private:
    // The room row the step concerns that exists after it: the first one changed, else the room of
    // the first winter row changed.
    Bookmark roomShown(bool undone) const
    {
        Table &rooms = m_journal.m_doc.RoomQuery;
        for (const auto &[table, c] : m_changes) {
            if (table != &rooms)
                continue;
            // After an undo the rows this step inserted are gone; after a redo the rows it removed
            // are gone.
            const bool exists =
                undone ? c.kind != Table::RowChangeKind::Insert : c.kind != Table::RowChangeKind::Remove;
            if (exists)
                return c.id;
        }
        // For a winter row the room comes from its W_ROOM key, read from the row's "before" on a
        // removal, which has no "after".
        for (const auto &[table, c] : m_changes)
            if (table == &m_journal.m_doc.HeatLossRooms)
                return m_journal.roomBookmarkOfKey((c.kind == Table::RowChangeKind::Remove ? c.before : c.after)
                                                       .value(table->fieldIndex(QStringLiteral("W_ROOM")))
                                                       .toInt());
        // 0: the step touched no room and no winter row (a floor only, or the equipment lists), so
        // no room is shown.
        return 0;
    }

    UndoJournal &m_journal;
    std::vector<std::pair<Table *, Table::RowChange>> m_changes;
    bool m_done = false;
    int m_typing = 0;
};

// A change of a value kept beside the tables: the functions put the old or the new value back.
class ValueStep : public QUndoCommand {
public:
    ValueStep(const QString &text, std::function<void()> undo, std::function<void()> redo,
              std::function<void()> replayed)
        : QUndoCommand(text), m_undo(std::move(undo)), m_redo(std::move(redo)), m_replayed(std::move(replayed))
    {}
    // As in RowStep: the value was already changed when the step was recorded, so the first redo
    // only marks it done.
    void redo() override
    {
        if (!m_done) {
            m_done = true;
            return;
        }
        m_redo();
        m_replayed();
    }
    void undo() override
    {
        m_undo();
        m_replayed();
    }

private:
    std::function<void()> m_undo, m_redo, m_replayed;
    bool m_done = false;
};

// The journal is a child of the document; the stack keeps at most 200 steps and drops the oldest
// beyond that.
UndoJournal::UndoJournal(ProjectDocument &doc) : QObject(&doc), m_doc(doc), m_stack(new QUndoStack(this))
{
    m_stack->setUndoLimit(200);
    // Each of the four tables reports its stored row changes to record(), tagged with the table
    // they came from.
    for (Table *t : {&doc.RoomQuery, &doc.EtazhDataSet, &doc.RoomEquipment, &doc.HeatLossRooms})
        t->onRowChange = [this, t](const Table::RowChange &c) { record(t, c); };
}

UndoJournal::~UndoJournal()
{
    m_stack->blockSignals(true);   // the windows listening may be half gone
    // The hooks are cleared so the tables never call into a journal that no longer exists.
    m_doc.RoomQuery.onRowChange = nullptr;
    m_doc.EtazhDataSet.onRowChange = nullptr;
    m_doc.RoomEquipment.onRowChange = nullptr;
    m_doc.HeatLossRooms.onRowChange = nullptr;
    // A step still open when the journal goes has not been pushed, so the stack does not own it.
    delete m_open;
}

bool UndoJournal::canUndo() const { return m_stack->canUndo(); }

bool UndoJournal::canRedo() const { return m_stack->canRedo(); }

void UndoJournal::undo()
{
    // Inside a Step scope the open step is still collecting changes, so no undo or redo happens
    // until it is closed.
    if (m_depth > 0 || !m_stack->canUndo())
        return;
    // While the flag is set, the tables' reports of the rows being written back are ignored by
    // record().
    m_replaying = true;
    m_shown = 0;
    m_stack->undo();
    m_replaying = false;
    emit replayed(m_shown);   // after the stack moved its index: its clean state is the new one
}

void UndoJournal::redo()
{
    if (m_depth > 0 || !m_stack->canRedo())
        return;
    m_replaying = true;
    m_shown = 0;
    m_stack->redo();
    m_replaying = false;
    emit replayed(m_shown);
}

void UndoJournal::replayedStep(Bookmark room) { m_shown = room; }

void UndoJournal::record(Table *table, const Table::RowChange &change)
{
    if (m_replaying)
        return;
    // Reset is checked before the Untracked count, so loading or emptying clears the steps inside
    // an Untracked scope too.
    if (change.kind == Table::RowChangeKind::Reset) {
        // loading, emptying: nothing before it can be put back
        if (m_open) {
            // The open step is replaced by an empty one with the same name: the changes before the
            // reset cannot be undone, and the running Step scope still finds a step to close.
            const QString text = m_open->text();
            delete m_open;
            m_open = new RowStep(*this, text);
        }
        m_stack->clear();
        return;
    }
    if (m_suspended > 0)
        return;
    if (m_open) {
        m_open->add(table, change);
        return;
    }
    QString text;
    if (table == &m_doc.HeatLossRooms) {
        // a winter input of one room, typed on its page
        const QVector<QVariant> &row = change.kind == Table::RowChangeKind::Remove ? change.before : change.after;
        const int roomKey = row.value(table->fieldIndex(QStringLiteral("W_ROOM"))).toInt();
        QString number;
        const Table &rooms = m_doc.RoomQuery;
        const int incPos = rooms.fieldIndex(QStringLiteral("R_INC"));
        // Finds the room's number by its R_INC key; when no room matches the number stays empty,
        // and trimmed() drops the space left at the end of the name.
        for (int i = 0; i < rooms.rowCount() && number.isEmpty(); ++i)
            if (rooms.valueAt(i, incPos).toInt() == roomKey)
                number = rooms.valueAt(i, rooms.fieldIndex(QStringLiteral("R_NUM"))).toString();
        text = QStringLiteral("Теплопотери помещения %1").arg(number).trimmed();
    } else if (table == &m_doc.RoomQuery) {
        const QVector<QVariant> &row = change.kind == Table::RowChangeKind::Remove ? change.before : change.after;
        const int numPos = table->fieldIndex(QStringLiteral("R_NUM"));
        const int parentPos = table->fieldIndex(QStringLiteral("R_PARENT"));
        // A row with a nonzero R_PARENT is a room; a missing column or a parent of 0 names the
        // step as a floor change.
        const bool room = parentPos >= 0 && row.value(parentPos).toInt() != 0;
        text = room ? QStringLiteral("Изменение помещения %1").arg(row.value(numPos).toInt())
                    : QStringLiteral("Изменение этажа");
    } else {
        text = QStringLiteral("Изменение этажа");
    }
    auto *step = new RowStep(*this, text);
    step->add(table, change);
    // Only modifications are tagged with the typing, so an inserted or removed row never merges
    // with another step.
    if (change.kind == Table::RowChangeKind::Modify)
        step->setTyping(m_typing);
    push(step);
}

Bookmark UndoJournal::roomBookmarkOfKey(int key) const
{
    const Table &rooms = m_doc.RoomQuery;
    const int incPos = rooms.fieldIndex(QStringLiteral("R_INC"));
    for (int i = 0; i < rooms.rowCount(); ++i)
        if (rooms.valueAt(i, incPos).toInt() == key)
            return rooms.bookmarkAt(i);
    return 0;
}

// Each typing gets a fresh number, so two typings into the same row do not merge with each other.
void UndoJournal::beginTyping() { m_typing = ++m_typings; }

void UndoJournal::endTyping() { m_typing = 0; }

void UndoJournal::beginStep(const QString &text)
{
    // Only the outermost Step opens a step and names it; nested scopes add their changes to it.
    if (m_depth++ == 0)
        m_open = new RowStep(*this, text);
}

void UndoJournal::endStep()
{
    // An endStep() without a matching beginStep() is ignored; only the outermost close pushes the
    // step.
    if (m_depth == 0 || --m_depth > 0)
        return;
    RowStep *step = m_open;
    m_open = nullptr;
    // A command that stored no row change leaves no step on the stack.
    if (step->isEmpty())
        delete step;
    else
        push(step);
}

void UndoJournal::push(RowStep *step)
{
    m_stack->push(step);   // calls redo(), which only marks the step done
}

void UndoJournal::recordValueChange(const QString &text, std::function<void()> undo, std::function<void()> redo)
{
    // Settings put back by an undo or redo, or changed inside an Untracked scope, are not recorded
    // as new steps.
    if (m_replaying || m_suspended > 0)
        return;
    // the room shown stays the current one
    m_stack->push(new ValueStep(text, std::move(undo), std::move(redo), [this] { replayedStep(0); }));
}

void UndoJournal::markSaved()
{
    m_untracked = false;
    // Later undos or redos that reach this index again make the stack clean, and so the project
    // equal to the saved one.
    m_stack->setClean();
}

bool UndoJournal::differsFromSaved() const { return m_untracked || !m_stack->isClean(); }

UndoJournal::Step::Step(UndoJournal &journal, const QString &text) : m_journal(journal) { m_journal.beginStep(text); }

UndoJournal::Step::~Step() { m_journal.endStep(); }

UndoJournal::Untracked::Untracked(UndoJournal &journal) : m_journal(journal) { ++m_journal.m_suspended; }

UndoJournal::Untracked::~Untracked()
{
    // Only the outermost scope clears the stack; the project then counts as changed until the next
    // markSaved().
    if (--m_journal.m_suspended == 0) {
        m_journal.m_stack->clear();
        m_journal.m_untracked = true;
    }
}

}   // namespace kelvara
