/*
 * Keeps each room's equipment list as rows of one table keyed by R_INC. equipmentOf gathers a
 * room's rows into an EquipmentList; setEquipmentOf replaces them by deleting through removeRows
 * and appending; copyEquipment and dropEquipmentExcept build on these; checkEquipmentValues
 * validates stored rows. The non-simultaneity coefficient sits on every row of a room, so reading
 * takes it from the rows and writing repeats it on each.
 */
#include "model/RoomEquipment.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

const QString kRoom = QStringLiteral("R_INC");
const QString kName = QStringLiteral("NAME");
const QString kHeat = QStringLiteral("TEPLO");
const QString kKt = QStringLiteral("KT");
const QString kCount = QStringLiteral("KOLVO");
const QString kLocalisation = QStringLiteral("LOKAL");
const QString kCoefficient = QStringLiteral("KNEODN");

// Removes the rows whose room `drop` names, each as one journalled delete.
template <typename Drop>
void removeRows(Table &lists, Drop &&drop)
{
    lists.checkBrowseOrPost();
    const int roomPos = lists.fieldIndex(kRoom);
    // Rows are marked first and removed afterwards, because deleting while stepping through row
    // indices would shift the rows still to be visited.
    std::vector<Bookmark> marks;
    for (int r = 0; r < lists.rowCount(); ++r)
        if (drop(lists.valueAt(r, roomPos).toInt()))
            marks.push_back(lists.bookmarkAt(r));
    for (Bookmark b : marks)
        if (lists.gotoBookmark(b))
            lists.remove();
}

}   // namespace

void defineRoomEquipment(Table &t)
{
    t.setFields({
        FieldDef::integer(kRoom),
        FieldDef::text(kName, 100),
        FieldDef::floating(kHeat, 0.0),
        FieldDef::floating(kKt, 1.0),
        FieldDef::integer(kCount, 0),
        FieldDef::text(kLocalisation, 50),
        FieldDef::floating(kCoefficient, 1.0),
    });
}

EquipmentList equipmentOf(const Table &lists, int room)
{
    EquipmentList list;
    const int roomPos = lists.fieldIndex(kRoom);
    // A table without an R_INC field gives an empty list.
    if (roomPos < 0)
        return list;
    const int name = lists.fieldIndex(kName), heat = lists.fieldIndex(kHeat), kt = lists.fieldIndex(kKt),
              count = lists.fieldIndex(kCount), local = lists.fieldIndex(kLocalisation),
              coefficient = lists.fieldIndex(kCoefficient);
    for (int r = 0; r < lists.rowCount(); ++r) {
        if (lists.valueAt(r, roomPos).toInt() != room)
            continue;
        EquipmentItem item;
        item.name = lists.valueAt(r, name).toString();
        item.perUnit = lists.valueAt(r, heat).toDouble();
        item.kt = lists.valueAt(r, kt).toDouble();
        item.count = lists.valueAt(r, count).toInt();
        item.localisation = lists.valueAt(r, local).toString();
        // Each row overwrites the coefficient, so the room's last row wins; a room with no rows
        // keeps the default 1.
        list.nonSimultaneity = lists.valueAt(r, coefficient).toDouble();
        list.items.push_back(item);
    }
    return list;
}

void setEquipmentOf(Table &lists, int room, const EquipmentList &list)
{
    if (equipmentOf(lists, room) == list)
        return;   // nothing changed: no undo step of its own
    // Only reached when the list differs, so an unchanged list adds no deletes or appends.
    removeRows(lists, [room](int r) { return r == room; });
    for (const EquipmentItem &item : list.items) {
        // Items with a count of 0 or less are dropped, and counts above kMaxEquipmentCount are
        // written as 1000, so reading back may not give the same list.
        if (item.count <= 0)
            continue;
        lists.append();
        lists.setValue(kRoom, room);
        lists.setValue(kName, item.name);
        lists.setValue(kHeat, item.perUnit);
        lists.setValue(kKt, item.kt);
        lists.setValue(kCount, std::min(item.count, kMaxEquipmentCount));
        lists.setValue(kLocalisation, item.localisation);
        lists.setValue(kCoefficient, list.nonSimultaneity);
        lists.post();
    }
}

void copyEquipment(Table &lists, int from, int to) { setEquipmentOf(lists, to, equipmentOf(lists, from)); }

void dropEquipmentExcept(Table &lists, const std::vector<int> &rooms)
{
    removeRows(lists, [&rooms](int r) { return std::find(rooms.begin(), rooms.end(), r) == rooms.end(); });
}

std::optional<QString> checkEquipmentValues(const Table &lists)
{
    const QLocale c = QLocale::c();
    const int roomPos = lists.fieldIndex(kRoom);
    for (int r = 0; r < lists.rowCount(); ++r) {
        const int room = lists.valueAt(r, roomPos).toInt();
        const auto number = [&](const QString &field) { return lists.valueAt(r, lists.fieldIndex(field)).toDouble(); };
        const auto bad = [&](const QString &field, double v) {
            return QStringLiteral("Таблица RoomEquipment: строка %1 (помещение R_INC %2), поле %3 = %4 недопустимо")
                .arg(r + 1)
                .arg(room)
                .arg(field, c.toString(v));
        };
        // Room keys start at 1.
        if (room < 1)
            return bad(kRoom, room);
        const double count = number(kCount);
        // The count is read as a double, so 0 or 1001 is caught, and the negated test also catches
        // NaN.
        if (!(count >= 1 && count <= kMaxEquipmentCount))
            return bad(kCount, count);
        for (const QString &f : {kHeat, kKt})
            if (const double v = number(f); !std::isfinite(v) || v < 0)
                return bad(f, v);
        // The coefficient must lie within 0…1; NaN fails the test.
        if (const double k = number(kCoefficient); !(k >= 0 && k <= 1))
            return bad(kCoefficient, k);
    }
    return std::nullopt;
}

}   // namespace kelvara
