/*
 * Turns a mapped building into the JSON document of the project import and loads it into the open
 * document. buildingProjectJson numbers the floors first, as R_INC 1 to F, and then the rooms from
 * F+1 in floor order, with each room's R_PARENT set to its floor's R_INC. importBuilding repeats
 * that order to key the mapping's remarks by R_INC, so the two loops must stay in step. findCity
 * and nearCities match a name against the first column of the city table. ImportRemarks hangs on
 * the document as a named child and empties itself when a project is opened or closed.
 */
#include "document/BuildingImport.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ProjectSettings.h"
#include "model/ProjectModel.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara {

namespace {

// Levenshtein distance kept in one row: after step i, row[j] is the distance between the first i
// letters of a and the first j of b, and diagonal holds the previous row's value at j-1. For
// example, "kot" and "kit" give 1.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] =
                std::min({row[size_t(j)] + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[size_t(b.size())];
}

// Cut to the field, never between the two halves of a character beyond the basic plane.
QString fit(const QString &text, int size)
{
    QString cut = text.left(size);
    // With size 3 and the text "ab" followed by a surrogate pair, left(3) ends on the high
    // surrogate, so that half is dropped and 2 units remain.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// The space's people, lighting ("Иное", W/m²) and equipment (the room's other sources, as one
// equipment row of the model's power) where the model gives them.
void insertInternalLoads(QJsonObject &room, const MappedRoom &r)
{
    // The count is clamped to 0..1000; a room the model gives no people gets its count later, from
    // its area.
    if (r.people)
        room.insert("R_MAN", std::clamp(*r.people, 0, 1000));
    if (r.lightingPerArea) {
        room.insert("R_LAMPNAGRUZKA", choices::lampLoad().last());
        // Rounded and then clamped to 0..9999, so 12.6 W/m² is stored as 13.
        room.insert("R_LAMPINT", int(std::clamp(std::lround(*r.lightingPerArea), 0L, 9999L)));
    }
    if (r.equipmentPerArea && *r.equipmentPerArea > 0 && r.area > 0) {
        // Per-area power times area, rounded and capped at 99999 W; for example, 15 W/m² over 20.3
        // m² gives 304.5, which rounds to 305.
        const double watts = std::min(std::round(*r.equipmentPerArea * r.area), 99999.0);
        room.insert("RES_DRUGOE", watts);
        // The Russian locale writes the per-area value in the name with a comma and at most four
        // significant digits, so 12.5 becomes "12,5".
        const QLocale loc(QLocale::Russian, QLocale::Russia);
        // One item with count 1 and coefficients 1, so the item's heat equals RES_DRUGOE.
        room.insert(
            "equipment",
            QJsonObject{{"KNEODN", 1.0},
                        {"items", QJsonArray{QJsonObject{{"NAME", QStringLiteral("Оборудование по модели, %1 Вт/м²")
                                                                      .arg(loc.toString(*r.equipmentPerArea, 'g', 4))},
                                                         {"TEPLO", watts},
                                                         {"KT", 1.0},
                                                         {"KOLVO", 1}}}}});
    }
}

}   // namespace

QStringList nearCities(const Table &cities, const QString &name, int limit)
{
    const QString wanted = name.trimmed().toLower();
    QStringList starts, close;
    for (int r = 0; r < cities.rowCount(); ++r) {
        const QString city = cities.valueAt(r, 0).toString();
        const QString lower = city.toLower();
        // A city counts as a prefix match when it starts with the name less its last letter, but
        // never fewer than two letters: "kazan" tests "kaza". The edit distance is checked only
        // for cities that fail this test.
        if (wanted.size() >= 2 && lower.startsWith(wanted.left(std::max<qsizetype>(2, wanted.size() - 1))))
            starts << city;
        else if (editDistance(lower, wanted) <= 2)
            close << city;
    }
    // Near spellings come before prefix matches, repeated names are dropped, and the list is cut
    // to limit.
    QStringList all = close + starts;
    all.removeDuplicates();
    return all.mid(0, limit);
}

int findCity(const Table &cities, const QString &name)
{
    const QString wanted = name.trimmed();
    for (int r = 0; r < cities.rowCount(); ++r)
        if (cities.valueAt(r, 0).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    const QStringList near = nearCities(cities, wanted);
    throw ProjectJsonError(near.isEmpty() ? QStringLiteral("Город \"%1\" не найден в таблице городов").arg(wanted)
                                          : QStringLiteral("Город \"%1\" не найден в таблице городов; похожие: %2")
                                                .arg(wanted, near.join(QStringLiteral(", "))));
}

QJsonObject buildingProjectJson(const MappedBuilding &building, const QString &city, int temperature, bool isClear,
                                const RoomDefaults &defaults)
{
    // a catalog entry of the defaults where the model gives no K; `mass`: the model's own, if any
    const auto takeDefault = [](QJsonObject &room, const QStringList &fields, const std::optional<CatalogChoice> &c,
                                std::optional<double> mass) {
        // The fields are name, K and a third field. The third takes the catalog's value when it is
        // a KALPHA field; otherwise it is a mass, taken from the model when given and from the
        // catalog when not, rounded and clamped to 0..10000.
        if (!c)
            return;
        room.insert(fields.at(0), c->name);
        room.insert(fields.at(1), c->k);
        if (fields.at(2).endsWith(u"KALPHA"))
            room.insert(fields.at(2), c->third);
        else
            room.insert(fields.at(2), int(std::clamp(std::lround(mass.value_or(c->third)), 0L, 10000L)));
    };
    QJsonArray rows;
    // R_INC starts at 1 and counts on across floors and then rooms, which keeps every key unique
    // within the document.
    int inc = 1;
    std::vector<int> floorIncs;
    for (const MappedFloor &f : building.floors) {
        floorIncs.push_back(inc);
        rows.append(QJsonObject{
            {"R_INC", inc++}, {"R_PARENT", 0}, {"R_NUMNAME", fit(f.name, ProjectDocument::kFloorNameLength)}});
    }
    const QStringList &wallItems = choices::wallOrientation();
    const QStringList &windowItems = choices::windowOrientation();
    for (size_t fi = 0; fi < building.floors.size(); ++fi) {
        for (const MappedRoom &r : building.floors[fi].rooms) {
            QJsonObject room{{"R_INC", inc++},        {"R_PARENT", floorIncs[fi]},
                             {"R_NUM", r.number},     {"R_NAME", fit(r.name, ProjectDocument::kRoomNameLength)},
                             {"R_TEMP", temperature}, {"R_AREA", r.area}};
            // Only the first three walls fit the room's wall groups; any further ones are not
            // written here.
            for (size_t n = 0; n < r.walls.size() && n < 3; ++n) {
                const MappedWall &w = r.walls[n];
                const QString p = QStringLiteral("R_STENA%1_").arg(n + 1);
                // The orientation is an index into the choice list, and it is stored both as text
                // and as an index.
                room.insert(p + "ORIENT", wallItems.at(w.orientation));
                room.insert(p + "ORIND", w.orientation);
                room.insert(p + "SHIRINA", w.width);
                room.insert(p + "VYSOTA", w.height);
                if (w.k)
                    room.insert(p + "K", *w.k);
                if (w.k && !w.name.isEmpty())
                    room.insert(p + "NAME", fit(w.name, 200));
                // VES is always written, and takeDefault below may overwrite it when the wall has
                // no K of its own.
                room.insert(p + "VES", int(std::clamp(std::lround(w.mass), 0L, 10000L)));
                if (!w.k)
                    takeDefault(room, RoomDefaults::wallFields(int(n) + 1), defaults.wall,
                                w.massFromLayers ? std::optional<double>(w.mass) : std::nullopt);
            }
            for (size_t n = 0; n < r.windows.size() && n < 3; ++n) {
                const MappedWindow &w = r.windows[n];
                const QString p = QStringLiteral("R_OKNO%1_").arg(n + 1);
                room.insert(p + "ORIENT", windowItems.at(w.orientation));
                room.insert(p + "ORIND", w.orientation);
                room.insert(p + "SHIRINA", w.width);
                room.insert(p + "VYSOTA", w.height);
                room.insert(p + "NUM", w.count);
                room.insert(p + "UGOL", w.tilt);
                if (w.k)
                    room.insert(p + "K", *w.k);
                if (w.kAlpha)
                    room.insert(p + "KALPHA", *w.kAlpha);
                if ((w.k || w.kAlpha) && !w.name.isEmpty())
                    room.insert(p + "NAME", fit(w.name, 200));
                // The glazing default applies only when the window has neither K nor KALPHA, so a
                // partial model value keeps the model's data.
                if (!w.k && !w.kAlpha)
                    takeDefault(room, RoomDefaults::glazingFields(int(n) + 1), defaults.glazing, std::nullopt);
            }
            // Roof fields are written only for a positive roof area.
            if (r.roofArea > 0) {
                room.insert("R_KROV_AREA", r.roofArea);
                if (r.roofK)
                    room.insert("R_KROV_K", *r.roofK);
                if (r.roofK && !r.roofName.isEmpty())
                    room.insert("R_KROV_NAME", fit(r.roofName, 100));
                room.insert("R_KROV_VES", int(std::clamp(std::lround(r.roofMass), 0L, 10000L)));
                if (!r.roofK)
                    takeDefault(room, RoomDefaults::roofFields(), defaults.roof,
                                r.roofMassFromLayers ? std::optional<double>(r.roofMass) : std::nullopt);
            }
            insertInternalLoads(room, r);
            // people by the model, else by the area; their outdoor air
            const int people = r.people ? std::clamp(*r.people, 0, 1000) : defaults.peopleFor(r.area);
            // When the model gives people, insertInternalLoads has already written R_MAN; a count
            // derived from the area is written only when it is above zero.
            if (!r.people && people > 0)
                room.insert("R_MAN", people);
            // The outdoor air follows the count, whether that count came from the model or from
            // the area, and is written only when positive.
            if (const int air = defaults.airFor(people); air > 0)
                room.insert("R_FLOW", air);
            rows.append(room);
        }
    }
    return QJsonObject{{"format", QString::fromLatin1(kProjectJsonFormat)},
                       {"version", kProjectJsonVersion},
                       {"climate", QJsonObject{{"IsClear", isClear}}},
                       {"project", QJsonObject{{"Город", city}}},
                       {"roomDefaults", QJsonObject::fromVariantMap(defaults.values())},
                       {"rooms", rows}};
}

void importBuilding(const MappedBuilding &building, ProjectDocument &doc, const Table &cities, int cityRow,
                    std::optional<int> temperature, bool isClear)
{
    // The row is checked before anything is built, so an invalid choice leaves the open project
    // untouched.
    if (cityRow < 0 || cityRow >= cities.rowCount())
        throw ProjectJsonError(QStringLiteral("Город не выбран"));
    const QString city = cities.valueAt(cityRow, 0).toString();
    // built and calculated beside the open project, which it then replaces as a new, untitled one
    constexpr int kImportTemperature = 23;
    // The argument wins, then the document's default room temperature, then 23.
    const int roomTemp = temperature.value_or(doc.roomDefaults.roomTemp.value_or(kImportTemperature));
    QJsonObject json = buildingProjectJson(building, city, roomTemp, isClear, doc.roomDefaults);
    // The new project takes the open document's balance settings.
    json.insert(QStringLiteral("balance"), QJsonObject::fromVariantMap(balanceValues(doc.balanceSettings)));
    importProject(json, doc, &cities);

    // the remarks of the mapping, by the keys the rows were given above
    std::map<int, QStringList> remarks;
    // This restarts at F+1, like the room numbering above. Two floors with 3 and 2 rooms give
    // rooms the keys 3 to 7.
    int inc = int(building.floors.size()) + 1;
    for (const MappedFloor &f : building.floors)
        for (const MappedRoom &r : f.rooms) {
            // Rooms without remarks get no entry, but the key still advances past them.
            if (!r.remarks.isEmpty())
                remarks[inc] = r.remarks;
            ++inc;
        }
    // An existing holder is reused, and its remarks are replaced as a whole.
    ImportRemarks *kept = ImportRemarks::of(doc);
    if (!kept)
        kept = new ImportRemarks(doc);
    // The remarks are set only after the import, so a projectOpened announced during it cannot
    // clear them.
    kept->remarks = remarks;
}

// The document is the parent, so it owns this object.
ImportRemarks::ImportRemarks(ProjectDocument &doc) : QObject(&doc)
{
    // This name is the one that of() searches for.
    setObjectName(QStringLiteral("ImportRemarks"));
    // Another project opened or closed makes the remarks stale.
    connect(&doc, &ProjectDocument::projectOpened, this, [this] { remarks.clear(); });
    connect(&doc, &ProjectDocument::projectClosed, this, [this] { remarks.clear(); });
}

ImportRemarks *ImportRemarks::of(const ProjectDocument &doc)
{
    // Only direct children carrying the name are searched, so the result is null until the first
    // import.
    return doc.findChild<ImportRemarks *>(QStringLiteral("ImportRemarks"), Qt::FindDirectChildrenOnly);
}

}   // namespace kelvara
