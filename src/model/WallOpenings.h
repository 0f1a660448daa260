#pragma once
// WallOpenings: the windows of a wall. By the method a wall's area is its opaque area — what the
// user enters, taken as it stands; the windows of the wall are not taken out of it by the
// calculation. A wall page shows beside the wall's area the area of the room's windows that face
// the same way, and can take that area out of the wall at the user's request.

#include "platform/Table.h"

#include <QString>

#include <optional>

namespace kelvara {

// The area of the current room's windows facing `orientation` ("С" … "СЗ"): width × height ×
// count of every window group with that orientation, m².
double windowAreaFacing(const Table &room, const QString &orientation);

// The same for wall `wall` (1..3) of the current room: the windows facing as the wall does.
double windowAreaOfWall(const Table &room, int wall);

// Takes the windows of wall `wall` out of its area: the width becomes (width × height − windows)
// ÷ height, to a millimetre, the height stays; the row is edited and posted (one change). The
// refusal, when the wall has no height or its area is not larger than the windows', or nothing
// (done). Throws TableError when the row cannot be posted.
std::optional<QString> subtractWindowArea(Table &room, int wall);

}   // namespace kelvara
