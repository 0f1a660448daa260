#include "document/HourlyLoads.h"

#include "document/ProjectDocument.h"

#include <QHash>

#include <stdexcept>

namespace kelvara {

namespace {

void requireSolarTables(ProjectDocument &doc)
{
    const QStringList missing = doc.calculator().missingSolarTables();
    if (!missing.isEmpty())
        throw std::runtime_error(QStringLiteral("не загружена таблица солнечной радиации %1")
                                     .arg(missing.join(QStringLiteral(", ")))
                                     .toStdString());
}

double orZero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Restores the cursor and the views however the walk ends.
class WalkGuard {
public:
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

} // namespace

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
    QHash<int, QString> floors;
    for (int i = 0; i < rq.rowCount(); ++i)
        if (rq.valueAt(i, posParent).toInt() == 0)
            floors.insert(rq.valueAt(i, posInc).toInt(), rq.valueAt(i, posNumName).toString());

    HeatGainState scratch = doc.CalcState;
    HeatGainCalculator calc(scratch, doc.ProjectData, doc.QueryProjectData, doc.calculator().tables());
    ProjectLoads out;
    std::vector<HourlyLoad> loads;
    {
        WalkGuard guard(rq);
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
            e.bookmark = b;
            loads.push_back(e.load);
            out.rooms.push_back(std::move(e));
        }
    }
    out.building = buildingHourlyLoad(loads);
    return out;
}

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

} // namespace kelvara
