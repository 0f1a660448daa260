/*
 * Builds the coincident hourly loads and the heat and moisture balances of every room and of the
 * building from each room's stored results and inputs. projectLoads collects the floor captions
 * first, then walks the room rows by bookmarks taken beforehand. For each room it forms the hourly
 * load with a calculator working on a copy of CalcState, the balance with people taken from
 * per-activity tables loaded once, and the winter heat loss. The building totals are formed from
 * the collected entries after the walk. WalkGuard returns the cursor and re-enables the views
 * however the walk ends, and the current-room functions give nothing where projectLoads would
 * throw.
 */
#include "document/HourlyLoads.h"

#include "document/ProjectDocument.h"
#include "model/ProjectModel.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace kelvara {

namespace {

// Window gains cannot be formed without the band's solar tables, so the whole walk is refused up
// front, naming every missing table.
void requireSolarTables(ProjectDocument &doc)
{
    const QStringList missing = doc.calculator().missingSolarTables();
    if (!missing.isEmpty())
        throw std::runtime_error(QStringLiteral("не загружена таблица солнечной радиации %1")
                                     .arg(missing.join(QStringLiteral(", ")))
                                     .toStdString());
}

double orZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Restores the cursor and the views however the walk ends.
class WalkGuard {
public:
    // The bookmark is taken before the views are disabled; on the way out a zero bookmark is not
    // gone to, so a table with no current row stays as it is.
    explicit WalkGuard(Table &t) : m_t(t), m_keep(t.bookmark()) { m_t.disableControls(); }
    ~WalkGuard()
    {
        if (m_keep)
            m_t.gotoBookmark(m_keep);
        m_t.enableControls();
    }

private:
    Table &m_t;
    Bookmark m_keep;
};

// The people tables of the activities met while walking the rooms, loaded once each into tables of
// their own, so PeopleSet (the current room's) stays as it is.
class PeopleTables {
public:
    explicit PeopleTables(ProjectDocument &doc) : m_doc(doc) {}

    // Gives nothing for an activity text not in the list, for an index beyond the four slots, or
    // when no loader is set. Each activity's table is loaded at most once, and a failed load
    // (false or an exception) is remembered so it is not retried for later rooms. People counts
    // are rounded, so 2.6 men counts as 3. Any failure of peopleHeat also gives nothing, and the
    // balance then treats RES_PEOPLE as sensible heat.
    std::optional<PeopleHeat> of(const Table &room)
    {
        const qsizetype a = choices::activity().indexOf(room.asString(QStringLiteral("R_ACTIV")));
        if (a < 0 || a >= qsizetype(m_tables.size()) || !m_doc.loadPeople)
            return std::nullopt;
        const size_t i = size_t(a);
        if (!m_tried[i]) {
            m_tried[i] = true;
            m_tables[i] = std::make_unique<Table>();
            definePeopleSet(*m_tables[i]);
            try {
                m_loaded[i] = m_doc.loadPeople(int(a), *m_tables[i]);
            } catch (const std::exception &) {
                m_loaded[i] = false;
            }
        }
        if (!m_loaded[i])
            return std::nullopt;
        try {
            return HeatGainCalculator::peopleHeat(room.asString(QStringLiteral("R_TEMP")), m_tables[i].get(),
                                                  qRound(orZero(room.value(QStringLiteral("R_MAN")))),
                                                  qRound(orZero(room.value(QStringLiteral("R_WOMAN")))),
                                                  qRound(orZero(room.value(QStringLiteral("R_CHILD")))));
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

private:
    ProjectDocument &m_doc;
    // One slot per activity index, filled lazily by of(); m_tried and m_loaded share the same
    // index.
    std::array<std::unique_ptr<Table>, 4> m_tables;
    std::array<bool, 4> m_tried{};
    std::array<bool, 4> m_loaded{};
};

// Тр of the project row; 0 when there is no current project row, and a null Тр also reads as 0.
double projectDesignTemperature(ProjectDocument &doc)
{
    const Table &p = doc.QueryProjectData;
    return p.hasCurrent() ? orZero(p.value(QStringLiteral("Тр"))) : 0.0;
}

}   // namespace

// The peak hour is mapped to an array slot and clamped, so an hour outside the table uses the
// first or last slot. Example: balance.sensible 5000, design window/wall/roof gains 1200/300/0 and
// peak-hour values 900/250/0 give 5000 − 1500 + 1150 = 4650 W sensible.
PeakSplit RoomLoadEntry::peakSplit() const
{
    const size_t slot = size_t(std::clamp(load.peakHour - kFirstHour, 0, kHourSlots - 1));
    double atPeak = 0;
    for (const LoadKind k : {LoadKind::Windows, LoadKind::Walls, LoadKind::Roof})
        atPeak += load.kind(k)[slot];
    // the balance counts the design gains of the envelope (RES_OKNO, RES_STENA, RES_KROVLJA)
    const double design = gains[0] + gains[1] + gains[2];
    PeakSplit s;
    s.sensible = balance.sensible - design + atPeak;
    s.latent = balance.latent;
    s.total = s.sensible + s.latent;
    return s;
}

// The envelope gain is the sum of the stored window, wall and roof results. Without PeopleHeat,
// RES_PEOPLE goes in as both the sensible and the full people gain, with no moisture.
MoistBalance roomBalanceOf(ProjectDocument &doc, const Table &room, const std::optional<PeopleHeat> &people)
{
    const auto f = [&room](const char *name) { return orZero(room.value(QString::fromLatin1(name))); };
    BalanceInputs in;
    in.envelope = f("RES_OKNO") + f("RES_STENA") + f("RES_KROVLJA");
    if (people) {
        in.peopleSensible = people->sensible;
        in.peopleFull = people->full;
        in.peopleMoisture = people->moisture;
    } else {
        in.peopleSensible = in.peopleFull = f("RES_PEOPLE");
    }
    in.lighting = f("RES_LAMP");
    in.other = f("RES_DRUGOE");
    in.air = f("RES_VOZDUX");
    in.flow = f("R_FLOW");
    in.supplyTemp = f("R_FLOWTEMP");
    in.roomTemp = f("R_TEMP");
    in.outdoorHumidity = outdoorDesignHumidity(doc.ProjectData);
    return roomBalance(in, doc.balanceSettings);
}

// Room air temperature is the area-weighted mean over rooms with positive area. Example: 20 m² at
// 22 °C and 10 m² at 25 °C give (440 + 250) / 30 = 23 °C. The plain mean over all rooms is used
// only when no room has an area, and 24 °C only when there are no rooms.
MoistBalance buildingBalanceOf(ProjectDocument &doc, const std::vector<RoomLoadEntry> &rooms)
{
    std::vector<MoistBalance> balances;
    long double area = 0, weighted = 0, plain = 0;
    for (const RoomLoadEntry &r : rooms) {
        balances.push_back(r.balance);
        if (r.area > 0) {
            area += r.area;
            weighted += static_cast<long double>(r.area) * r.balance.room.t;
        }
        plain += r.balance.room.t;
    }
    double roomTemp = 24;   // a building without rooms: a usual room
    if (area > 0)
        roomTemp = double(weighted / area);
    else if (!rooms.empty())
        roomTemp = double(plain / static_cast<long double>(rooms.size()));
    return buildingBalance(balances, projectDesignTemperature(doc), outdoorDesignHumidity(doc.ProjectData), roomTemp,
                           doc.balanceSettings);
}

// Both refusals throw before the cursor is touched or anything is computed.
ProjectLoads projectLoads(ProjectDocument &doc)
{
    if (!doc.hasProject())
        throw std::runtime_error("Нет открытого проекта");
    requireSolarTables(doc);
    Table &rq = doc.RoomQuery;
    rq.checkBrowseOrPost();

    const int posParent = rq.fieldIndexOrThrow(QStringLiteral("R_PARENT"));
    const int posInc = rq.fieldIndexOrThrow(QStringLiteral("R_INC"));
    const int posNumName = rq.fieldIndexOrThrow(QStringLiteral("R_NUMNAME"));
    // Floor rows are those with R_PARENT 0, keyed by their R_INC. A room whose parent key is not
    // among them gets an empty floor caption.
    QHash<int, QString> floors;
    for (int i = 0; i < rq.rowCount(); ++i)
        if (rq.valueAt(i, posParent).toInt() == 0)
            floors.insert(rq.valueAt(i, posInc).toInt(), rq.valueAt(i, posNumName).toString());

    // The calculator writes into this copy, so the document's CalcState, which the charts show,
    // keeps its hourly arrays.
    HeatGainState scratch = doc.CalcState;
    HeatGainCalculator calc(scratch, doc.ProjectData, doc.QueryProjectData, doc.calculator().tables());
    ProjectLoads out;
    std::vector<HourlyLoad> loads;
    PeopleTables people(doc);
    {
        WalkGuard guard(rq);
        // Rows are collected by view index before the cursor moves, then reached by bookmark. A
        // bookmark that can no longer be gone to is skipped.
        std::vector<Bookmark> marks;
        for (int i = 0; i < rq.rowCount(); ++i)
            if (rq.valueAt(i, posParent).toInt() != 0)
                marks.push_back(rq.bookmarkAt(i));
        for (Bookmark b : marks) {
            if (!rq.gotoBookmark(b))
                continue;
            RoomLoadEntry e;
            e.floor = floors.value(rq.value(posParent).toInt());
            e.number = rq.value(QStringLiteral("R_NUM")).toInt();
            e.name = rq.value(QStringLiteral("R_NAME")).toString();
            e.area = orZero(rq.value(QStringLiteral("R_AREA")));
            for (size_t k = 0; k < kRoomGainFields.size(); ++k)
                e.gains[k] = orZero(rq.value(QString::fromLatin1(kRoomGainFields[k])));
            e.total = orZero(rq.value(QStringLiteral("RES_ITOG")));
            e.load = roomHourlyLoad(calc, rq);
            // The per-activity tables leave the document's PeopleSet, which belongs to the current
            // room, unchanged.
            e.balance = roomBalanceOf(doc, rq, people.of(rq));
            e.bookmark = b;
            e.heatLoss = currentRoomHeatLoss(doc);
            loads.push_back(e.load);
            out.rooms.push_back(std::move(e));
        }
    }
    // Computed after the guard's scope ends, so the cursor is back on its original row.
    out.building = buildingHourlyLoad(loads);
    out.buildingBalance = buildingBalanceOf(doc, out.rooms);
    out.buildingHeatLoss = buildingHeatLoss(doc);
    return out;
}

// Works on RoomQuery as it stands, an unposted edit included. Missing solar tables and calculation
// errors give nothing instead of throwing.
std::optional<HourlyLoad> currentRoomLoad(ProjectDocument &doc)
{
    if (!doc.isRoomCurrent() || !doc.calculator().missingSolarTables().isEmpty())
        return std::nullopt;
    HeatGainState scratch = doc.CalcState;
    HeatGainCalculator calc(scratch, doc.ProjectData, doc.QueryProjectData, doc.calculator().tables());
    try {
        return roomHourlyLoad(calc, doc.RoomQuery);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

}   // namespace kelvara

namespace kelvara {

// When loading the people fails, people stays empty and roomBalanceOf counts RES_PEOPLE as
// sensible heat.
std::optional<MoistBalance> currentRoomBalance(ProjectDocument &doc)
{
    if (!doc.isRoomCurrent())
        return std::nullopt;
    std::optional<PeopleHeat> people;
    try {
        people = doc.calculator().peopleOf(doc.RoomQuery);
    } catch (const std::exception &) {
        // no people table: the balance is formed without the people (the table's loading told why)
    }
    return roomBalanceOf(doc, doc.RoomQuery, people);
}

}   // namespace kelvara
