#include "document/BuildingImport.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/UndoJournal.h"
#include "model/ProjectModel.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace kelvara {

namespace {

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
            row[size_t(j)] = std::min({row[size_t(j)] + 1, row[size_t(j - 1)] + 1,
                                       diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[size_t(b.size())];
}

// Cut to the field, never between the two halves of a character beyond the basic plane.
QString fit(const QString &text, int size)
{
    QString cut = text.left(size);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

} // namespace

QStringList nearCities(const Table &cities, const QString &name, int limit)
{
    const QString wanted = name.trimmed().toLower();
    QStringList starts, close;
    for (int r = 0; r < cities.rowCount(); ++r) {
        const QString city = cities.valueAt(r, 0).toString();
        const QString lower = city.toLower();
        if (wanted.size() >= 2 && lower.startsWith(wanted.left(std::max<qsizetype>(2, wanted.size() - 1))))
            starts << city;
        else if (editDistance(lower, wanted) <= 2)
            close << city;
    }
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
    throw ProjectJsonError(near.isEmpty()
                               ? QStringLiteral("Город \"%1\" не найден в таблице городов").arg(wanted)
                               : QStringLiteral("Город \"%1\" не найден в таблице городов; похожие: %2")
                                     .arg(wanted, near.join(QStringLiteral(", "))));
}

QJsonObject buildingProjectJson(const MappedBuilding &building, const QString &city, int temperature, bool isClear)
{
    QJsonArray rows;
    int inc = 1;
    std::vector<int> floorIncs;
    for (const MappedFloor &f : building.floors) {
        floorIncs.push_back(inc);
        rows.append(QJsonObject{{"R_INC", inc++}, {"R_PARENT", 0},
                                {"R_NUMNAME", fit(f.name, ProjectDocument::kFloorNameLength)}});
    }
    const QStringList &wallItems = choices::wallOrientation();
    const QStringList &windowItems = choices::windowOrientation();
    for (size_t fi = 0; fi < building.floors.size(); ++fi) {
        for (const MappedRoom &r : building.floors[fi].rooms) {
            QJsonObject room{{"R_INC", inc++},
                             {"R_PARENT", floorIncs[fi]},
                             {"R_NUM", r.number},
                             {"R_NAME", fit(r.name, ProjectDocument::kRoomNameLength)},
                             {"R_TEMP", temperature},
                             {"R_AREA", r.area}};
            for (size_t n = 0; n < r.walls.size() && n < 3; ++n) {
                const MappedWall &w = r.walls[n];
                const QString p = QStringLiteral("R_STENA%1_").arg(n + 1);
                room.insert(p + "ORIENT", wallItems.at(w.orientation));
                room.insert(p + "ORIND", w.orientation);
                room.insert(p + "SHIRINA", w.width);
                room.insert(p + "VYSOTA", w.height);
                if (w.k)
                    room.insert(p + "K", *w.k);
                if (w.k && !w.name.isEmpty())
                    room.insert(p + "NAME", fit(w.name, 200));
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
            }
            if (r.roofArea > 0) {
                room.insert("R_KROV_AREA", r.roofArea);
                if (r.roofK)
                    room.insert("R_KROV_K", *r.roofK);
                if (r.roofK && !r.roofName.isEmpty())
                    room.insert("R_KROV_NAME", fit(r.roofName, 100));
            }
            rows.append(room);
        }
    }
    return QJsonObject{{"format", QString::fromLatin1(kProjectJsonFormat)},
                       {"version", kProjectJsonVersion},
                       {"climate", QJsonObject{{"IsClear", isClear}}},
                       {"project", QJsonObject{{"Город", city}}},
                       {"rooms", rows}};
}

void importBuilding(const MappedBuilding &building, ProjectDocument &doc, const Table &cities, int cityRow,
                    int temperature, bool isClear)
{
    if (cityRow < 0 || cityRow >= cities.rowCount())
        throw ProjectJsonError(QStringLiteral("Город не выбран"));
    const QString city = cities.valueAt(cityRow, 0).toString();
    {
        // a new project: its building and the recalculation of every room are no undoable steps,
        // and the views follow once at the end, not room by room
        UndoJournal::Untracked untracked(doc.undoJournal());
        struct Freeze {
            Table &rq;
            explicit Freeze(Table &t) : rq(t) { rq.disableControls(); }
            ~Freeze() { rq.enableControls(); }
        } freeze(doc.RoomQuery);
        importProject(buildingProjectJson(building, city, temperature, isClear), doc, &cities);
        doc.RoomQuery.first();
    }

    // the remarks of the mapping, by the keys the rows were given above
    std::map<int, QStringList> remarks;
    int inc = int(building.floors.size()) + 1;
    for (const MappedFloor &f : building.floors)
        for (const MappedRoom &r : f.rooms) {
            if (!r.remarks.isEmpty())
                remarks[inc] = r.remarks;
            ++inc;
        }
    // the project is new: untitled, not on disk
    doc.SetFileName(ProjectDocument::untitledName());
    doc.ProjectData.ProjectName = ProjectDocument::untitledName();
    emit doc.climateChanged();
    emit doc.projectOpened();
    emit doc.atmosphereChanged(doc.ProjectData.IsClear);
    doc.undoJournal().markSaved();
    doc.undoJournal().noteUntrackedChange();
    doc.SetModified(true);
    ImportRemarks *kept = ImportRemarks::of(doc);
    if (!kept)
        kept = new ImportRemarks(doc);
    kept->remarks = remarks;
}

ImportRemarks::ImportRemarks(ProjectDocument &doc) : QObject(&doc)
{
    setObjectName(QStringLiteral("ImportRemarks"));
    connect(&doc, &ProjectDocument::projectOpened, this, [this] { remarks.clear(); });
    connect(&doc, &ProjectDocument::projectClosed, this, [this] { remarks.clear(); });
}

ImportRemarks *ImportRemarks::of(const ProjectDocument &doc)
{
    return doc.findChild<ImportRemarks *>(QStringLiteral("ImportRemarks"), Qt::FindDirectChildrenOnly);
}

} // namespace kelvara
