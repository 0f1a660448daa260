#pragma once
// UndoJournal: undo and redo of the changes of the building's rows — room edits and the tree
// commands (new, rename, renumber, copy, delete of rooms and floors) — and of the rooms'
// equipment lists and winter inputs, and of the project's own settings (the balance, the defaults
// of new rooms).
//
// The room and floor tables, the equipment lists and the winter inputs report every stored change
// of a row; a change outside a command is one step ("Изменение помещения 101", "Теплопотери
// помещения 101"), the changes inside a command form one step named after it. Undo puts the rows back exactly (same bookmarks, the stored results with them) and shows the
// room concerned. Operations that change every room at once (change of city, recalculation) are
// not undoable: their changes are not recorded and the steps before them are dropped, since
// their stored results belong to the old climate. Loading or emptying the tables drops all steps.
// Typing into one box of the room editor stores the row at each keystroke; those changes of one
// row between beginTyping() and endTyping() (the box entered and left, or Enter) merge into one
// step, as text editors merge typing, and a typing that ends where it began leaves no step.

#include "platform/Table.h"

#include <QObject>
#include <QString>

#include <functional>

class QUndoStack;

namespace kelvara {

class ProjectDocument;

class UndoJournal : public QObject {
    Q_OBJECT
public:
    explicit UndoJournal(ProjectDocument &doc);
    ~UndoJournal() override;

    QUndoStack &stack() { return *m_stack; }
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The changes made while a Step lives form one undo step named `text`.
    class Step {
    public:
        Step(UndoJournal &journal, const QString &text);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        UndoJournal &m_journal;
    };
    // The changes made while an Untracked lives are not undoable; the earlier steps are dropped.
    class Untracked {
    public:
        explicit Untracked(UndoJournal &journal);
        ~Untracked();
        Untracked(const Untracked &) = delete;
        Untracked &operator=(const Untracked &) = delete;

    private:
        UndoJournal &m_journal;
    };

    // A change of the project's own settings (not a row of the building), already made: one step
    // named `text` whose undo and redo apply the old and the new value.
    void recordValueChange(const QString &text, std::function<void()> undo, std::function<void()> redo);

    // The project as it is now is the saved (or loaded) one.
    void markSaved();
    // Whether the project differs from the saved one: steps since the save, or a change that is
    // not undoable (the project's data, a change of city).
    bool differsFromSaved() const;
    void noteUntrackedChange() { m_untracked = true; }

    // A box of the room editor is being typed into (each call starts a new merge of changes).
    void beginTyping();
    void endTyping();

signals:
    // After an undo or redo: the rows are back; `room` is the row to show (0: none).
    void replayed(Bookmark room);

private:
    class RowStep;
    void replayedStep(Bookmark room);
    void record(Table *table, const Table::RowChange &change);
    Bookmark roomBookmarkOfKey(int key) const;   // the room row of R_INC `key`, 0 if none
    void beginStep(const QString &text);
    void endStep();
    void push(RowStep *step);

    ProjectDocument &m_doc;
    QUndoStack *m_stack;
    RowStep *m_open = nullptr;   // the step of the command being run
    int m_depth = 0;             // nesting of Step scopes
    int m_suspended = 0;         // nesting of Untracked scopes
    bool m_replaying = false;
    Bookmark m_shown = 0;   // the room the step being replayed concerns
    bool m_untracked = false;
    int m_typing = 0;    // the typing being merged; 0: none
    int m_typings = 0;   // typings begun so far
};

}   // namespace kelvara
