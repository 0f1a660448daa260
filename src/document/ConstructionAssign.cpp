/*
 * Gives one catalog entry to many rooms. roomsOfNodes turns tree keys into room keys, and
 * assignConstruction walks those rooms in the room table, copies the entry into every group with a
 * positive area and counts what changed. It all runs in one undo step with the room table's
 * controls disabled, and the room that was current is made current again on return, also when a
 * post throws.
 */
#include "document/ConstructionAssign.h"

#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "refdata/EnvelopePick.h"

namespace kelvara {

namespace {

double number(const Table &t, const QString &field)
{
    const QVariant v = t.value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

}   // namespace

QString assignStepText() { return QStringLiteral("Назначение конструкции"); }

QList<int> roomsOfNodes(const ProjectDocument &doc, const QList<int> &nodeKeys)
{
    const Table &rq = doc.RoomQuery;
    const int incPos = rq.fieldIndexOrThrow(QStringLiteral("R_INC"));
    const int parentPos = rq.fieldIndexOrThrow(QStringLiteral("R_PARENT"));
    QList<int> rooms;
    for (int i = 0; i < rq.rowCount(); ++i) {
        const int inc = rq.valueAt(i, incPos).toInt();
        const int parent = rq.valueAt(i, parentPos).toInt();
        // Floor rows (R_PARENT 0) are never returned; a room is taken when its own key or its
        // floor's key is among the node keys.
        if (parent != 0 && (nodeKeys.contains(inc) || nodeKeys.contains(parent)))
            rooms << inc;
    }
    return rooms;
}

AssignResult assignConstruction(ProjectDocument &doc, Table &catalog, int position, AssignKind kind,
                                const QList<int> &roomKeys)
{
    AssignResult result;
    Table &rq = doc.RoomQuery;
    rq.checkBrowseOrPost();
    // When the catalog cannot move to the entry, no room is touched and both counts stay 0.
    if (!moveCatalogTo(catalog, position))
        return result;
    // 0 means no row was current; Restore then leaves the table where the loop ended.
    const Bookmark shown = rq.hasCurrent() ? rq.bookmark() : 0;
    UndoJournal::Step step(doc.undoJournal(), assignStepText());
    // the views follow once at the end, not room by room
    struct Freeze {
        Table &rq;
        explicit Freeze(Table &t) : rq(t) { rq.disableControls(); }
        ~Freeze() { rq.enableControls(); }
    } freeze(rq);
    // Declared after Freeze, so it is destroyed first: the room is gone back to while the controls
    // are still disabled, then Freeze enables them, then the undo step ends.
    struct Restore {
        Table &rq;
        Bookmark shown;
        ~Restore()
        {
            if (shown && rq.bookmarkValid(shown))
                rq.gotoBookmark(shown);
        }
    } restore{rq, shown};
    for (const int key : roomKeys) {
        if (!rq.locate(QStringLiteral("R_INC"), key, false, false) || rq.asInt(QStringLiteral("R_PARENT")) == 0)
            continue;
        doc.loadPeopleForCurrentRoom();   // the post recalculates the people of this room's activity
        int changed = 0;
        switch (kind) {
        case AssignKind::Glazing:
        case AssignKind::SunProtection:
            for (int n = 1; n <= 3; ++n) {
                const QString p = QStringLiteral("R_OKNO%1_").arg(n);
                // Area is width × height × count: 1.5 × 1.2 × 0 is 0, so a group with no windows
                // keeps what it had.
                if (number(rq, p + "SHIRINA") * number(rq, p + "VYSOTA") * number(rq, p + "NUM") <= 0)
                    continue;
                if (kind == AssignKind::Glazing) {
                    copyEnvelope(catalog, position, EnvelopeKind::Glazing, n, rq);
                } else {
                    // copySunProtection takes no position, so the catalog is brought back to the
                    // entry before each copy.
                    moveCatalogTo(catalog, position);
                    copySunProtection(catalog, n, rq);
                }
                ++changed;
            }
            break;
        case AssignKind::Walls:
            for (int n = 1; n <= 3; ++n) {
                const QString p = QStringLiteral("R_STENA%1_").arg(n);
                if (number(rq, p + "SHIRINA") * number(rq, p + "VYSOTA") <= 0)
                    continue;
                copyEnvelope(catalog, position, EnvelopeKind::Walls, n, rq);
                ++changed;
            }
            break;
        case AssignKind::Roof:
            if (number(rq, QStringLiteral("R_KROV_AREA")) > 0) {
                copyEnvelope(catalog, position, EnvelopeKind::Roof, 1, rq);
                ++changed;
            }
            break;
        }
        // A room counts once however many groups changed: two of three wall groups give rooms +1,
        // groups +2.
        if (changed > 0) {
            ++result.rooms;
            result.groups += changed;
        }
    }
    return result;
}

}   // namespace kelvara
