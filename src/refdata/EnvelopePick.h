#pragma once
// EnvelopePick: what the two pickers do with a catalog and the current room row —
// the entries a picker tree offers, and the copy of the chosen entry into the room.
//
// A pick moves the catalog to its first row and forward by the chosen position (the tree's
// children follow the catalog's order), puts the room row into editing, writes the fields of the
// target element and posts the row; posting recomputes the room's gains (the posting hook).

#include "platform/Table.h"

#include <QStringList>

#include <optional>

namespace kelvara {

enum class EnvelopeKind { Glazing, Walls, Roof };

// The field of an entry's name (NAME_OGR, Typ, Konsrukcia; found by name, since a user's table
// may keep its fields in another order; else the first field).
int catalogNameField(const Table &catalog);

// The names of the catalog's rows, in the catalog's order (the picker tree's children).
// The cursor ends on the last row.
QStringList catalogEntries(Table &catalog);

// Moves the catalog to its first row and forward by `position`; false when there is no such row.
bool moveCatalogTo(Table &catalog, int position);

// The room fields a pick writes, for a kind and a target (window 1..3, wall 1..3, the roof: 1).
QStringList envelopeFields(EnvelopeKind kind, int target);
QStringList sunProtectionFields(int window);

// The values a pick copies from the catalog's row `row` (view order): name, K and Kα (glazing) or
// the mass per m² rounded to a whole number (walls and roofs).
QVector<QVariant> envelopeValuesAt(const Table &catalog, int row, EnvelopeKind kind);

// The envelope picker's "ОК": the catalog entry at `position` into the target element of the
// room's current row: name, coefficient and transmittance (glazing) or mass (walls and roof,
// rounded to a whole number, halves to even), each found by its field name. Throws TableError when the
// room row cannot be edited or posted (a pending edit is cancelled).
void copyEnvelope(Table &catalog, int position, EnvelopeKind kind, int target, Table &room);
// The coefficient K of the wall or roof construction named `name` in `catalog` (K_TP: the one
// computation of a construction's K, from its layers' resistance at the project's wind speed);
// nothing when the catalog has no entry of that name.
std::optional<double> constructionKOf(const Table &catalog, const QString &name);
// The room editor's reaction to the sun-protection picker's OK: Konsrukcia, Ksolnce and Kten of
// the catalog's current row into the window's sun-protection fields; posts the row.
void copySunProtection(const Table &catalog, int window, Table &room);

}   // namespace kelvara
