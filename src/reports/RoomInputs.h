#pragma once
// RoomInputs: the inputs behind a room's numbers, for the "Исходные данные" section of the room
// report, so that a reviewer can check every gain against what it was computed from: each window,
// wall and the roof that has an area (construction or glazing, K, Kα or mass, sun protection,
// sizes, count, orientation, tilt), people, lighting, outdoor air and the other gains.
//
// The lines are rows of a small table (the data set "RoomInputs" of the room template): the
// element, the quantity with its unit, and the value as the program shows it. The element is
// written on the first line of each element only, so the list reads as a grouped table.

#include "model/RoomEquipment.h"
#include "platform/Table.h"

#include <QString>

#include <vector>

namespace kelvara {

// The data set the room template's "Исходные данные" band walks.
inline constexpr const char *kRoomInputsDataset = "RoomInputs";

struct InputLine {
    QString element;   // "Окно 1"; empty on the element's following lines
    QString name;      // "Коэффициент теплопередачи K, Вт/(м²·°C)"
    QString value;     // "1,85"
};

// The lines of the current row of `room` (empty when no room is current); the other gains are
// followed by the room's equipment list, one line per kind ("2 шт × 150 Вт; …").
std::vector<InputLine> roomInputLines(const Table &room, const EquipmentList &list = {});

// Replaces the rows of `table` by the lines, in the fields ELEMENT, NAME and VALUE.
void fillInputTable(Table &table, const std::vector<InputLine> &lines);

}   // namespace kelvara
