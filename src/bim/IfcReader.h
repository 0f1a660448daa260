#pragma once
// IfcReader: an IFC model (IFC2X3, IFC4; IFC4X3 read as IFC4) read into a BuildingModel, the same
// plain building description the gbXML reader gives, so that the mapping onto floors and rooms,
// the dialogs, the summary and the log are shared.
//
// Taken from the model: the length and area units and the TrueNorth of the 3D model context; the
// storeys (name, elevation) that hold spaces; the spaces (LongName or Name, the leading number of
// Name, NetFloorArea or the floor area of the extruded body or another area quantity); and the
// envelope from the space boundaries: EXTERNAL boundaries of walls and curtain walls, windows,
// doors, roofs and slabs of type ROOF, with the area and orientation of their connection geometry.
// The outward side of a boundary is found by testing points a few centimetres to each side against
// the space's body (stored normals point inwards in some exporters). A model without space
// boundaries gives its rooms, and each window or door to the room whose body it touches; walls
// are then left for the designer and each such room says so. U-values and g of elements and of
// their types become the thermal data; type names the construction names.
//
// The file is read through a memory map (the bytes are not copied) and refused unread above
// kMaxIfcBytes; damaged or hostile files are refused with BimError in one line.

#include "bim/BuildingModel.h"

#include <QByteArray>
#include <QString>

namespace kelvara {

inline constexpr qint64 kMaxIfcBytes = 500LL * 1024 * 1024;

// Whether the bytes begin like a STEP physical file (after a byte-order mark, blanks and
// comments, "ISO-10303-21;"), which tells an IFC model from XML and JSON.
bool looksLikeIfc(const QByteArray &head);

struct ImportControl;

// Reads the model from bytes in memory; throws BimError, and BimCancelled between its stages once
// `control` asks it to stop.
BuildingModel readIfc(const char *data, qint64 size, ImportControl *control = nullptr);
BuildingModel readIfc(const QByteArray &bytes);
// Maps the file and reads it: only an ordinary file of at most kMaxIfcBytes; throws BimError.
BuildingModel readIfcFile(const QString &path, ImportControl *control = nullptr);

}   // namespace kelvara
