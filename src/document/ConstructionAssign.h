#pragma once
// ConstructionAssign: one catalog entry given to many rooms at once — the glazing or the sun
// protection of every window group, the construction of every wall group, or the roof, wherever
// the group has an area. The whole assignment is one undo step; each room changed is posted, so it
// is recalculated as after a pick in the room editor.

#include <QList>
#include <QString>

namespace kelvara {

class ProjectDocument;
class Table;

enum class AssignKind { Glazing, SunProtection, Walls, Roof };

struct AssignResult {
    int rooms = 0;    // rooms changed
    int groups = 0;   // window, wall or roof groups changed
};

// The rooms (R_INC) that tree nodes mean: a room itself, a floor all its rooms; each once, in
// table order.
QList<int> roomsOfNodes(const ProjectDocument &doc, const QList<int> &nodeKeys);

// Copies the entry at `position` of `catalog` (the glazing, sun-protection, wall or roof catalog
// for `kind`) into the groups with an area of the rooms `roomKeys`. The room that was current
// stays current. Throws TableError when a room cannot be posted; what was done before stays in the
// one undo step.
AssignResult assignConstruction(ProjectDocument &doc, Table &catalog, int position, AssignKind kind,
                                const QList<int> &roomKeys);

QString assignStepText();

}   // namespace kelvara
