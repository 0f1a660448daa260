/*
 * Resolves each room's winter heat-loss inputs from three sources: the room table row, the room's
 * stored row in HeatLossRooms and the project values in doc.heatLoss. It then feeds them to
 * calculateHeatLoss for one room or sums them over all rooms. Edits are checked by
 * heatLossValueRefusal before either store is written. Room edits go through the table and its
 * undo journal; project edits are noted as untracked. Both mark the document modified and announce
 * heatLossChanged. The same checks guard the two file records read back by readHeatLossRecords.
 */
#include "document/HeatLossData.h"

#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "model/DataFile.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>

namespace kelvara {

namespace {

const QString kRoomKey = QStringLiteral("W_ROOM");

// The storage row of the room's inputs, or -1.
int rowOfRoom(const Table &t, int roomInc)
{
    // Linear scan that returns the first row whose key matches; the key column is found by name on
    // every call.
    const int key = t.fieldIndex(kRoomKey);
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.valueAt(r, key).toInt() == roomInc)
            return r;
    return -1;
}

// A null value counts as 0, so a missing dimension or K gives a zero area or a zero contribution.
double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

FloorKind floorKindOf(const QString &text)
{
    // The enum follows the item's position in the choice list. Item 0 and any text not in the list
    // (indexOf gives -1) both fall to AboveHeated.
    switch (choices::floorKind().indexOf(text)) {
    case 1:
        return FloorKind::OnGround;
    case 2:
        return FloorKind::BasementWithOpenings;
    case 3:
        return FloorKind::BasementWithoutOpenings;
    case 4:
        return FloorKind::CrawlSpaceBelowGround;
    case 5:
        return FloorKind::AboveOutdoorAir;
    default:
        return FloorKind::AboveHeated;
    }
}

DoorKind doorKindOf(const QString &text)
{
    // As for floors: item 0 or an unknown text gives Single.
    switch (choices::doorKind().indexOf(text)) {
    case 1:
        return DoorKind::DoubleWithoutVestibule;
    case 2:
        return DoorKind::DoubleWithVestibule;
    case 3:
        return DoorKind::TripleTwoVestibules;
    default:
        return DoorKind::Single;
    }
}

// A room's winter row is undone with the room's other rows (the undo journal follows the table);
// the project's values are not.
void changed(ProjectDocument &doc, bool undoable)
{
    // A room's stored row changes through the table, which the journal tracks; doc.heatLoss is a
    // plain member, so the journal is told of a change it cannot undo.
    if (!undoable)
        doc.undoJournal().noteUntrackedChange();
    doc.SetModified(true);
    emit doc.heatLossChanged();
}

std::optional<HeatLossResult> heatLossOf(const ProjectDocument &doc, const RoomValues &room)
{
    // Floor rows and projects without a known Тн give no result at all rather than losses at 0 °C.
    if (room(QStringLiteral("R_PARENT")).toInt() == 0 || !doc.heatLoss.outdoorTemp)
        return std::nullopt;
    const int inc = room(QStringLiteral("R_INC")).toInt();
    const Table &t = doc.HeatLossRooms;
    const int row = rowOfRoom(t, inc);
    // With no stored row every stored value is null, so all of heatLossInputsOf's defaults apply.
    const RoomValues stored = [&t, row](const QString &field) {
        return row < 0 ? QVariant() : t.valueAt(row, t.fieldIndex(field));
    };
    return calculateHeatLoss(heatLossInputsOf(room, stored, doc.heatLoss).input);
}

}   // namespace

QVariant storedHeatLossValue(const ProjectDocument &doc, int roomInc, const QString &field)
{
    const Table &t = doc.HeatLossRooms;
    const int row = rowOfRoom(t, roomInc);
    const int pos = t.fieldIndex(field);
    // Null for a room with no stored row and for a field the table does not have.
    return row < 0 || pos < 0 ? QVariant() : t.valueAt(row, pos);
}

HeatLossRoomInputs heatLossInputsOf(const RoomValues &room, const RoomValues &stored, const HeatLossProject &project)
{
    HeatLossRoomInputs out;
    HeatLossInput &in = out.input;
    const auto r = [&](const QString &f) { return number(room(f)); };
    for (int n = 1; n <= 3; ++n) {
        const QString w = QStringLiteral("R_OKNO%1_").arg(n);
        // Window area is width × height × count. The orientation index is the numeric ORIND
        // truncated to int, with null read as 0.
        in.windows[size_t(n - 1)] = {r(w + "SHIRINA") * r(w + "VYSOTA") * r(w + "NUM"), r(w + "K"),
                                     int(r(w + "ORIND"))};
        const QString s = QStringLiteral("R_STENA%1_").arg(n);
        in.walls[size_t(n - 1)] = {r(s + "SHIRINA") * r(s + "VYSOTA"), r(s + "K"), int(r(s + "ORIND"))};
    }
    in.roomArea = r(QStringLiteral("R_AREA"));
    in.roofArea = r(QStringLiteral("R_KROV_AREA"));
    in.roofK = r(QStringLiteral("R_KROV_K"));

    const QVariant living = stored(QStringLiteral("W_LIVING"));
    // A null W_LIVING takes the project's dwelling flag; any non-zero stored value means a
    // dwelling.
    in.dwelling = living.isNull() ? project.dwelling : living.toInt() != 0;
    const QVariant temp = stored(QStringLiteral("W_TEMP"));
    // The corner test reads in.walls, so the walls must be filled before this line. A dwelling
    // corner room defaults to 22 °C, every other room to 20 °C.
    in.indoorTemp = !temp.isNull() ? temp.toDouble() : (in.dwelling && heatloss::isCornerRoom(in.walls) ? 22.0 : 20.0);
    // Kept apart from the temperature because the 0.0 used while Тн is unknown is also a valid
    // temperature.
    out.outdoorKnown = project.outdoorTemp.has_value();
    in.outdoorTemp = project.outdoorTemp.value_or(0.0);
    const QVariant air = stored(QStringLiteral("W_AIR"));
    // A dwelling room's default air flow is proportional to its area, e.g. 15 m² gives 15 ×
    // kDwellingAirPerArea; any other room defaults to no air.
    in.airFlow = !air.isNull() ? air.toDouble() : (in.dwelling ? heatloss::kDwellingAirPerArea * in.roomArea : 0.0);
    in.buildingHeight = project.buildingHeight;

    out.floorKind = stored(QStringLiteral("W_FLOOR_KIND")).toString();
    // An empty or unknown stored text is replaced by the first item, and the text actually used is
    // returned in out beside the enum.
    if (!choices::floorKind().contains(out.floorKind))
        out.floorKind = choices::floorKind().first();
    in.floorKind = floorKindOf(out.floorKind);
    const QVariant floorArea = stored(QStringLiteral("W_FLOOR_AREA"));
    in.floorArea = floorArea.isNull() ? in.roomArea : floorArea.toDouble();
    // Floor K and the four zone values have no default other than 0 for null.
    in.floorK = number(stored(QStringLiteral("W_FLOOR_K")));
    for (int z = 0; z < 4; ++z)
        in.zones[size_t(z)] = number(stored(QStringLiteral("W_ZONE%1").arg(z + 1)));

    out.doorOrientation = stored(QStringLiteral("W_DOOR_ORIENT")).toString();
    if (!choices::wallOrientation().contains(out.doorOrientation))
        out.doorOrientation = choices::wallOrientation().first();
    out.doorKind = stored(QStringLiteral("W_DOOR_KIND")).toString();
    if (!choices::doorKind().contains(out.doorKind))
        out.doorKind = choices::doorKind().first();
    // The orientation text was resolved to a list item just above, so its index is never -1.
    in.door = {number(stored(QStringLiteral("W_DOOR_AREA"))), number(stored(QStringLiteral("W_DOOR_K"))),
               int(choices::wallOrientation().indexOf(out.doorOrientation))};
    in.doorKind = doorKindOf(out.doorKind);

    const QVariant roofN = stored(QStringLiteral("W_ROOF_N"));
    // Only item 1 of the roof-type list takes kAtticRoofFactor; every other roof type, and an
    // unknown one, takes 1.0.
    in.roofN = !roofN.isNull() ? roofN.toDouble()
                               : (choices::roofType().indexOf(room(QStringLiteral("R_KROV_TIP")).toString()) == 1
                                      ? heatloss::kAtticRoofFactor
                                      : 1.0);
    return out;
}

std::optional<HeatLossResult> currentRoomHeatLoss(const ProjectDocument &doc)
{
    const Table &rq = doc.RoomQuery;
    // With no current row there is nothing to calculate.
    if (!rq.hasCurrent())
        return std::nullopt;
    return heatLossOf(doc, [&rq](const QString &f) { return rq.value(f); });
}

std::optional<HeatLossResult> roomHeatLossAt(const ProjectDocument &doc, int viewRow)
{
    const Table &rq = doc.RoomQuery;
    // Each value is read from the view row by field name; the row number is passed on unchecked.
    return heatLossOf(doc, [&rq, viewRow](const QString &f) { return rq.valueAt(viewRow, rq.fieldIndex(f)); });
}

std::optional<BuildingHeatLoss> buildingHeatLoss(const ProjectDocument &doc)
{
    if (!doc.heatLoss.outdoorTemp || !doc.hasProject())
        return std::nullopt;
    const Table &rq = doc.RoomQuery;
    const Table &t = doc.HeatLossRooms;
    // Built once so that each room finds its stored row without a scan; if a key repeated, the
    // later row would win.
    QHash<int, int> rows;   // R_INC -> row of its inputs
    for (int r = 0; r < t.rowCount(); ++r)
        rows.insert(t.valueAt(r, t.fieldIndex(kRoomKey)).toInt(), r);
    const int parentPos = rq.fieldIndex(QStringLiteral("R_PARENT"));
    const int incPos = rq.fieldIndex(QStringLiteral("R_INC"));
    BuildingHeatLoss b;
    // Parts are added unrounded in long double and each sum is rounded once by roundWatts at the
    // end.
    long double envelope = 0, air = 0, household = 0, total = 0;
    for (int v = 0; v < rq.rowCount(); ++v) {
        // Floor rows are skipped, so b.rooms counts rooms only.
        if (rq.valueAt(v, parentPos).toInt() == 0)
            continue;
        const int row = rows.value(rq.valueAt(v, incPos).toInt(), -1);
        const RoomValues room = [&rq, v](const QString &f) { return rq.valueAt(v, rq.fieldIndex(f)); };
        const RoomValues stored = [&t, row](const QString &f) {
            return row < 0 ? QVariant() : t.valueAt(row, t.fieldIndex(f));
        };
        const HeatLossResult r = calculateHeatLoss(heatLossInputsOf(room, stored, doc.heatLoss).input);
        envelope += r.envelope;
        air += r.air;
        household += r.household;
        total += r.total;
        ++b.rooms;
    }
    b.envelope = heatloss::roundWatts(envelope);
    b.air = heatloss::roundWatts(air);
    b.household = heatloss::roundWatts(household);
    b.total = heatloss::roundWatts(total);
    return b;
}

std::optional<QString> heatLossValueRefusal(const QString &field, const QVariant &value)
{
    const HeatLossField *f = heatLossField(field);
    // Unknown field names are refused outright, before the value is looked at.
    if (!f)
        return QStringLiteral("неизвестное поле %1").arg(field);
    if (value.isNull())
        return std::nullopt;   // the default (or 0, or the first item)
    if (f->type == FieldType::Text) {
        // Only these three text fields are tied to a choice list; any other text field takes any
        // text.
        const QStringList *items = field == u"W_FLOOR_KIND"    ? &choices::floorKind()
                                   : field == u"W_DOOR_KIND"   ? &choices::doorKind()
                                   : field == u"W_DOOR_ORIENT" ? &choices::wallOrientation()
                                                               : nullptr;
        if (items && !items->contains(value.toString()))
            return QStringLiteral("%1 \"%2\" не является одним из вариантов: \"%3\"")
                .arg(field, value.toString(), items->join(QStringLiteral("\", \"")));
        return std::nullopt;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return QStringLiteral("%1: ожидается число").arg(field);
    // The C locale is used for the range check, whatever the user's locale is.
    return heatLossRangeRefusal(*f, d, QLocale::c());
}

void setHeatLossValue(ProjectDocument &doc, int roomInc, const QString &field, const QVariant &value)
{
    // The value is checked before the table is touched, so a refused value leaves no edit open.
    if (const auto why = heatLossValueRefusal(field, value))
        throw TableRangeError(*why);
    Table &t = doc.HeatLossRooms;
    const int pos = t.fieldIndexOrThrow(field);
    t.checkBrowseOrPost();
    const int row = rowOfRoom(t, roomInc);
    if (row >= 0) {
        // Nullness is compared as well, so a null and a zero are never taken as the same value. An
        // unchanged value returns without marking the project modified.
        if (t.valueAt(row, pos) == value && t.valueAt(row, pos).isNull() == value.isNull())
            return;
        // Record numbers are 1-based, row indexes 0-based.
        t.setRecNo(row + 1);
        t.edit();
    } else {
        // A room with no stored row already has every default, so resetting to null creates no
        // row.
        if (value.isNull())
            return;
        t.append();
        t.setValue(kRoomKey, roomInc);
    }
    try {
        t.setValue(pos, value);
        t.post();
    } catch (...) {
        // A failed set or post cancels the edit or append, so the table is not left in edit state
        // before the error goes on.
        t.cancel();
        throw;
    }
    changed(doc, true);
}

void setHeatLossProject(ProjectDocument &doc, const HeatLossProject &project)
{
    // Тн is checked only when it is known; Нзд is always checked. Both go through the same field
    // ranges as the editor.
    if (project.outdoorTemp)
        if (const auto why = heatLossValueRefusal(QStringLiteral("Тн"), *project.outdoorTemp))
            throw TableRangeError(*why);
    if (const auto why = heatLossValueRefusal(QStringLiteral("Нзд"), project.buildingHeight))
        throw TableRangeError(*why);
    // An identical project set leaves the modified flag and the announcement alone.
    if (doc.heatLoss == project)
        return;
    doc.heatLoss = project;
    changed(doc, false);
}

void copyHeatLossInputs(ProjectDocument &doc, int fromInc, int toInc)
{
    Table &t = doc.HeatLossRooms;
    const int from = rowOfRoom(t, fromInc);
    // A source room with no stored row, or a copy onto itself, changes nothing.
    if (from < 0 || fromInc == toInc)
        return;
    // The source row is read out before the table moves, because append or edit changes the
    // current row.
    QVector<QVariant> values(t.fieldCount());
    for (int i = 0; i < t.fieldCount(); ++i)
        values[i] = t.valueAt(from, i);
    t.checkBrowseOrPost();
    const int to = rowOfRoom(t, toInc);
    if (to >= 0) {
        t.setRecNo(to + 1);
        t.edit();
    } else {
        t.append();
    }
    for (int i = 0; i < t.fieldCount(); ++i)
        t.setValue(i, i == t.fieldIndex(kRoomKey) ? QVariant(toInc) : values[i]);
    t.post();
}

std::optional<double> cityOutdoorWinterTemp(const Table &cities, int row)
{
    const int pos = cities.fieldIndex(QStringLiteral("T5_092"));
    // Found by name, so a city table without the column gives nothing instead of a wrong column.
    if (pos < 0)
        return std::nullopt;
    // Row -1 reads the table's current row.
    const QVariant v = row < 0 ? cities.value(pos) : cities.valueAt(row, pos);
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A text that is not a number, or a number outside the Тн range, is treated as not given.
    if (!ok || heatLossRangeRefusal(*heatLossField(QStringLiteral("Тн")), d, QLocale::c()))
        return std::nullopt;
    return d;
}

std::optional<double> cityOutdoorWinterTempByName(const Table &cities, const QString &city)
{
    for (int r = 0; r < cities.rowCount(); ++r)
        if (cities.valueAt(r, 0).toString() == city)
            return cityOutdoorWinterTemp(cities, r);
    return std::nullopt;
}

// ---- Project file ---------------------------------------------------------------------------------

QByteArray heatLossProjectPacket(const ProjectDocument &doc)
{
    Table t;
    defineHeatLossProject(t);
    // An unknown Тн is written as null; the dwelling flag is written as 1 or 0.
    t.replaceRows({{doc.heatLoss.outdoorTemp ? QVariant(*doc.heatLoss.outdoorTemp) : QVariant(),
                    doc.heatLoss.buildingHeight, doc.heatLoss.dwelling ? 1 : 0}});
    return t.saveToBytes();
}

QByteArray heatLossRoomsPacket(const ProjectDocument &doc)
{
    QSet<int> rooms;
    const Table &rq = doc.RoomQuery;
    const int incPos = rq.fieldIndex(QStringLiteral("R_INC"));
    const int parentPos = rq.fieldIndex(QStringLiteral("R_PARENT"));
    // Only rows with a parent are rooms; floor keys are left out.
    for (int v = 0; v < rq.rowCount(); ++v)
        if (rq.valueAt(v, parentPos).toInt() != 0)
            rooms.insert(rq.valueAt(v, incPos).toInt());
    const Table &from = doc.HeatLossRooms;
    std::vector<QVector<QVariant>> rows;
    for (int r = 0; r < from.rowCount(); ++r) {
        // Column 0 is the W_ROOM key, the first field of the rooms layout.
        if (!rooms.contains(from.valueAt(r, 0).toInt()))
            continue;   // the inputs of a deleted room stay in memory for its undo, not in the file
        QVector<QVariant> row(from.fieldCount());
        for (int i = 0; i < from.fieldCount(); ++i)
            row[i] = from.valueAt(r, i);
        rows.push_back(row);
    }
    Table t;
    defineHeatLossRooms(t);
    t.replaceRows(rows);
    return t.saveToBytes();
}

LoadedHeatLoss readHeatLossRecords(TDataFile &file)
{
    LoadedHeatLoss out;
    const QString section = QStringLiteral("DataSet");
    const std::optional<QByteArray> projectPacket = file.ReadData(section, QString::fromLatin1(kHeatLossProjectRecord));
    const std::optional<QByteArray> roomsPacket = file.ReadData(section, QString::fromLatin1(kHeatLossRoomsRecord));
    // Both records absent means an older file: present stays false and the defaults in out apply.
    // Only one of them absent is an error.
    if (!projectPacket && !roomsPacket)
        return out;
    const auto load = [](const std::optional<QByteArray> &packet, const char *name, void (*define)(Table &)) {
        const QString record = QString::fromLatin1(name);
        if (!packet)
            throw TableError(QStringLiteral("В файле нет таблицы %1.").arg(record));
        auto layout = std::make_unique<Table>();
        define(*layout);
        auto loaded = std::make_unique<Table>();
        try {
            loaded->loadFromBytes(*packet, 2 * ProjectDocument::kMaxRoomNumber + 1);
        } catch (const TableError &e) {
            throw TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(record, e.message()));
        }
        QString why;
        // The loaded table must match the layout defined here before its values are checked.
        if (!sameStoredLayout(*loaded, *layout, &why))
            throw TableError(QStringLiteral("Таблица %1: %2").arg(record, why));
        if (const auto bad = checkStoredValues(*loaded, *layout, record))
            throw TableError(*bad);
        return loaded;
    };
    out.present = true;
    const auto project = load(projectPacket, kHeatLossProjectRecord, &defineHeatLossProject);
    // The project record must hold exactly one row: zero or several rows are refused with the
    // count.
    if (project->rowCount() != 1)
        throw TableError(QStringLiteral("Таблица %1: %2 записей вместо одной")
                             .arg(QString::fromLatin1(kHeatLossProjectRecord))
                             .arg(project->rowCount()));
    const QVariant tn = project->valueAt(0, 0);
    if (!tn.isNull())
        out.project.outdoorTemp = tn.toDouble();
    out.project.buildingHeight = number(project->valueAt(0, 1));
    out.project.dwelling = project->valueAt(0, 2).toInt() != 0;

    const auto rooms = load(roomsPacket, kHeatLossRoomsRecord, &defineHeatLossRooms);
    QSet<int> seen;
    for (int r = 0; r < rooms->rowCount(); ++r) {
        QVector<QVariant> row(rooms->fieldCount());
        for (int i = 0; i < rooms->fieldCount(); ++i)
            row[i] = rooms->valueAt(r, i);
        const QVariant key = row[0];
        // Keys must be present and unique, since each room has at most one stored row; the record
        // number in the message is 1-based.
        if (key.isNull() || seen.contains(key.toInt()))
            throw TableError(QStringLiteral("Таблица %1, запись %2: ключ помещения W_ROOM пуст или повторяется")
                                 .arg(QString::fromLatin1(kHeatLossRoomsRecord))
                                 .arg(r + 1));
        seen.insert(key.toInt());
        // Column 0 is the key, so the check starts at 1. Every other value passes the same check
        // as an edit in the editor, so a file cannot bring in values the editor would refuse.
        for (int i = 1; i < rooms->fieldCount(); ++i) {
            const QString name = rooms->fieldDef(i).name;
            if (const auto why = heatLossValueRefusal(name, row[i]))
                throw TableError(QStringLiteral("Таблица %1, запись %2: %3")
                                     .arg(QString::fromLatin1(kHeatLossRoomsRecord))
                                     .arg(r + 1)
                                     .arg(*why));
        }
        out.rooms.push_back(row);
    }
    return out;
}

}   // namespace kelvara
