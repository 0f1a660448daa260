#pragma once
// RoomEquipment: the equipment lists of the rooms — what "Дополнительные теплопритоки" computed a
// room's RES_DRUGOE from: per kind of equipment its name, heat per unit (W) and Kτ as they were
// when chosen, the count and the heat localisation; and the room's non-simultaneity coefficient.
//
// The lists of all rooms are one table keyed by the room's R_INC, one row per kind with a count
// above 0 (the coefficient repeated on each row of the room). The project file keeps it as the
// table packet "RoomEquipment" of the section "DataSet"; a file without that record has no lists.
// The undo journal follows the table like the room table, so a list and the room's gain change
// back together.

#include "platform/Table.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvara {

struct EquipmentItem {
    QString name;           // Naimenovanie of the kind
    double perUnit = 0;     // W per unit (Teplopritok)
    double kt = 1;          // Kτ of the kind (Num)
    int count = 0;          // units in the room, 1 … 1000
    QString localisation;   // one of heatLocalisations()
    bool operator==(const EquipmentItem &) const = default;
};

struct EquipmentList {
    double nonSimultaneity = 1;   // 0 … 1
    std::vector<EquipmentItem> items;
    bool isEmpty() const { return items.empty(); }
    bool operator==(const EquipmentList &) const = default;
};

inline constexpr int kMaxEquipmentCount = 1000;

// The layout of the lists' table: R_INC, NAME, TEPLO, KT, KOLVO, LOKAL, KNEODN.
void defineRoomEquipment(Table &t);

// The list of the room whose R_INC is `room` (empty when it has none).
EquipmentList equipmentOf(const Table &lists, int room);
// Replaces the room's list (rows of items with a count of 0 are not kept).
void setEquipmentOf(Table &lists, int room, const EquipmentList &list);
// Gives room `to` a copy of the list of room `from`.
void copyEquipment(Table &lists, int from, int to);
// Removes the rows of rooms not in `rooms` (rooms deleted since the lists were made).
void dropEquipmentExcept(Table &lists, const std::vector<int> &rooms);

// Why the stored lists cannot be taken (a count outside 1 … 1000, a heat or Kτ below 0 or not
// finite, a coefficient outside 0 … 1, a key below 1), or nothing.
std::optional<QString> checkEquipmentValues(const Table &lists);

}   // namespace kelvara
