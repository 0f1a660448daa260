/*
 * Builds the coincident hourly loads of a room and of the building. roomHourlyLoad runs the
 * window, wall and roof calculations so that calc's state holds this room's hourly arrays.
 * hourlyLoadOf then copies those arrays, each slot rounded to 0.01 W, and spreads the four stored
 * gains evenly over every slot. settle adds the kinds slot by slot and picks the peak.
 * buildingHourlyLoad adds the room loads kind by kind and hour by hour, then settles the result
 * the same way.
 */
#include "calc/CoincidentLoad.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace kelvara {

namespace {

// An empty field counts as 0 W, so a room without a stored gain adds nothing to any hour.
double stored(const Table &room, const char *field)
{
    const QVariant v = room.value(QString::fromLatin1(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

void roundedInto(const HourlyProfile &from, HourlyProfile &to)
{
    for (size_t s = 0; s < size_t(kHourSlots); ++s)
        to[s] = roundTo(from[s], 2);
}

}   // namespace

void HourlyLoad::settle()
{
    for (size_t s = 0; s < size_t(kHourSlots); ++s) {
        long double sum = 0;
        for (const HourlyProfile &p : byKind)
            sum += p[s];
        total[s] = roundTo(double(sum), 2);
    }
    size_t best = 0;
    // The strict comparison keeps the earliest slot on a tie: totals 5, 9, 9 give best = 1 and
    // peakHour = kFirstHour + 1.
    for (size_t s = 1; s < size_t(kHourSlots); ++s)
        if (total[s] > total[best])
            best = s;
    peakHour = kFirstHour + int(best);
    peakValue = total[best];
}

HourlyLoad hourlyLoadOf(const HeatGainState &st, const Table &room)
{
    HourlyLoad load;
    roundedInto(st.WindowHourlyGains, load.byKind[size_t(LoadKind::Windows)]);
    roundedInto(st.WallHourlyGains, load.byKind[size_t(LoadKind::Walls)]);
    roundedInto(st.RoofHourlyGains, load.byKind[size_t(LoadKind::Roof)]);
    load.byKind[size_t(LoadKind::People)].fill(stored(room, "RES_PEOPLE"));
    load.byKind[size_t(LoadKind::Lighting)].fill(stored(room, "RES_LAMP"));
    load.byKind[size_t(LoadKind::Air)].fill(stored(room, "RES_VOZDUX"));
    load.byKind[size_t(LoadKind::Other)].fill(stored(room, "RES_DRUGOE"));
    load.designSum = stored(room, "RES_ITOG");
    load.settle();
    return load;
}

HourlyLoad roomHourlyLoad(HeatGainCalculator &calc, const Table &room)
{
    // These calls overwrite calc's state, and hourlyLoadOf reads the arrays they have just
    // written; an exception from any of them passes to the caller.
    calc.windowGains(room);
    calc.wallGains(room);
    calc.roofGains(room);
    return hourlyLoadOf(calc.state(), room);
}

HourlyLoad buildingHourlyLoad(const std::vector<HourlyLoad> &rooms)
{
    HourlyLoad b;
    long double design = 0;
    for (size_t k = 0; k < size_t(kLoadKinds); ++k) {
        for (size_t s = 0; s < size_t(kHourSlots); ++s) {
            long double sum = 0;
            for (const HourlyLoad &r : rooms)
                sum += r.byKind[k][s];
            // Each kind's sum over the rooms is rounded before settle adds the kinds together.
            b.byKind[k][s] = roundTo(double(sum), 2);
        }
    }
    for (const HourlyLoad &r : rooms)
        design += r.designSum;
    b.designSum = roundTo(double(design), 2);
    b.settle();
    return b;
}

QString peakLine(const HourlyLoad &load, const QLocale &locale)
{
    // hasPeak is false when peakValue is not positive, so a load without gains shows a dash for
    // the hour.
    const QString hour = load.hasPeak() ? QStringLiteral("%1 ч").arg(load.peakHour) : QStringLiteral("—");
    return QStringLiteral("Пиковый час: %1, совпадающая нагрузка %2 Вт")
        .arg(hour, formatFixed(load.peakValue, 1, locale));
}

QString loadKindName(LoadKind k)
{
    switch (k) {
    case LoadKind::Windows:
        return QStringLiteral("Окна");
    case LoadKind::Walls:
        return QStringLiteral("Стены");
    case LoadKind::Roof:
        return QStringLiteral("Кровля");
    case LoadKind::People:
        return QStringLiteral("Люди");
    case LoadKind::Lighting:
        return QStringLiteral("Освещение");
    case LoadKind::Air:
        return QStringLiteral("Наружный воздух");
    case LoadKind::Other:
        return QStringLiteral("Дополнительные источники");
    }
    return {};
}

}   // namespace kelvara
