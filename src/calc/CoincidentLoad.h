#pragma once
// Coincident hourly loads: what a room and the whole building take at each hour 6..18 h.
//
// The design gain of a room (RES_ITOG) adds each element's own maximum; the plant sees the sum at
// one hour. Here the hourly windows, walls and roof of a room are recomputed into a scratch copy of
// the calculation state (the charts' arrays of "the room calculated last" stay untouched), each
// rounded to 0.01 W as its design value is, and the internal and air gains stored in the row
// (people, lighting, air, other sources) are added as constant over the day. Rounding each kind
// first keeps an hour's total at or below the room's design gain.

#include "calc/HeatGainCalculator.h"
#include "calc/HeatGainState.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace kelvara {

// The kinds of gain of a coincident load, in the order of the building chart's stacks.
enum class LoadKind { Windows, Walls, Roof, People, Lighting, Air, Other };
inline constexpr int kLoadKinds = 7;

struct HourlyLoad {
    std::array<HourlyProfile, kLoadKinds> byKind{};   // W, [kind][slot]
    HourlyProfile total{};                            // W, sum of the kinds
    int peakHour = kFirstHour;                        // first hour of the largest total
    double peakValue = 0;                             // W
    double designSum = 0;                             // RES_ITOG of the room, or the sum over the rooms of the building

    const HourlyProfile &kind(LoadKind k) const { return byKind[size_t(k)]; }
    // A load peaks only when some hour takes heat in: a room without gains has no peak hour.
    bool hasPeak() const { return peakValue > 0; }
    // Coincidence ("коэффициент одновременности"), as designers read it: the coincident peak over
    // the sum of the design gains, at most 1 for results that are up to date; 0 without a peak or
    // a positive sum.
    double coincidence() const { return hasPeak() && designSum > 0 ? peakValue / designSum : 0.0; }
    // Its inverse, the sum of design gains over the coincident peak; 0 when the peak is not
    // positive. Kept for the readers of recalc's "diversity".
    double diversity() const { return hasPeak() ? designSum / peakValue : 0.0; }
    // Fills total, peakHour and peakValue from byKind.
    void settle();
};

// A room's coincident load from the current row of `room`, its windows, walls and roof computed
// anew by `calc`, whose state is overwritten (give it a scratch copy). Throws what the element
// calculations throw.
HourlyLoad roomHourlyLoad(HeatGainCalculator &calc, const Table &room);
// The same from the hourly arrays of a state that holds `room` as the room calculated last.
HourlyLoad hourlyLoadOf(const HeatGainState &state, const Table &room);
// The building's load: the rooms added hour by hour and kind by kind.
HourlyLoad buildingHourlyLoad(const std::vector<HourlyLoad> &rooms);

// "Пиковый час: 15 ч, совпадающая нагрузка 2 345,6 Вт"; without a peak "Пиковый час: —, ..."
QString peakLine(const HourlyLoad &load, const QLocale &locale = QLocale());
// Russian name of a kind, as in the chart legend and the report.
QString loadKindName(LoadKind k);

}   // namespace kelvara
