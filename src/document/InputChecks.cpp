/*
 * Lists the inputs of each room that the method accepts but that look unintended, reading the
 * stored rows by view index so the cursor never moves. For each room it checks, in order: specific
 * load against the range of the room's kind, people density, supply-air temperature, window groups
 * and glazing against wall area by orientation, then whether its results are stale, its winter
 * inputs, and any remarks an import kept for it. Each warning carries the room's bookmark, number,
 * label, editor page and, for windows, the group number, so the editor can be opened at the value.
 * Nothing is refused or changed.
 */
#include "document/InputChecks.h"

#include "platform/NumberText.h"
#include "calc/HeatGainState.h"
#include "document/BuildingImport.h"
#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace kelvara {

namespace {

// One stored row of the room table, read without moving its cursor.
struct RoomRow {
    const Table &t;
    int viewRow;
    QVariant value(const QString &field) const { return t.valueAt(viewRow, t.fieldIndex(field)); }
    QString text(const QString &field) const { return value(field).toString(); }
};

// A null field counts as 0, so a blank input behaves as zero in every check below.
double num(const RoomRow &r, const QString &field)
{
    const QVariant v = r.value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

// Fills the group number into a field pattern: "R_OKNO%1_AREA" with 2 gives "R_OKNO2_AREA".
QString group(const char *pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

QString text(double v) { return formatFixed(v, 1, QLocale()); }

// The room's bookmark, number and label are read once into base; warn copies it and adds the
// reason, page and window group.
void checkRoom(const RoomRow &rq, const CheckLimits &limits, std::vector<InputWarning> &out)
{
    InputWarning base;
    base.bookmark = rq.t.bookmarkAt(rq.viewRow);
    base.number = rq.value(QStringLiteral("R_NUM")).toInt();
    base.room = QStringLiteral("%1 %2").arg(base.number).arg(rq.text(QStringLiteral("R_NAME"))).trimmed();
    const auto warn = [&](QString reason, EditorPage page, int element = 0) {
        InputWarning w = base;
        w.reason = std::move(reason);
        w.page = page;
        w.element = element;
        out.push_back(std::move(w));
    };

    const double area = num(rq, QStringLiteral("R_AREA"));
    const double total = num(rq, QStringLiteral("RES_ITOG"));
    // With no positive area a specific load cannot be formed, so only the case of gains without
    // area is reported.
    if (area <= 0) {
        if (total != 0)
            warn(QStringLiteral("площадь помещения равна нулю, а теплопритоки %1 Вт").arg(text(total)),
                 EditorPage::General);
    } else {
        const double specific = total / area;
        // The first kind whose prefix starts the name (case-insensitive) wins, so the order of
        // kinds matters. Example: "Серверная 2" at 12000 W over 20 m² is 600 W/m², within 50…1500;
        // under the default 20…250 it would be flagged.
        double lo = limits.minSpecific, hi = limits.maxSpecific;
        const QString name = rq.text(QStringLiteral("R_NAME")).trimmed();
        for (const SpecificRange &k : limits.kinds) {
            if (std::any_of(k.namePrefixes.begin(), k.namePrefixes.end(),
                            [&](const QString &p) { return name.startsWith(p, Qt::CaseInsensitive); })) {
                lo = k.min;
                hi = k.max;
                break;
            }
        }
        if (specific < lo || specific > hi)
            warn(QStringLiteral("удельная нагрузка %1 Вт/м² вне пределов %2…%3 Вт/м²")
                     .arg(text(specific), text(lo), text(hi)),
                 EditorPage::General);
        // Men, women and children are summed. Example: 30 persons in 20 m² is 1.5 per m², above
        // the default 1.0.
        const double people =
            num(rq, QStringLiteral("R_MAN")) + num(rq, QStringLiteral("R_WOMAN")) + num(rq, QStringLiteral("R_CHILD"));
        if (people / area > limits.maxPeopleDensity)
            warn(QStringLiteral("%1 чел. на %2 м²: больше %3 чел. на 1 м²")
                     .arg(people)
                     .arg(text(area), text(limits.maxPeopleDensity)),
                 EditorPage::Other);
    }

    // Only rooms with a positive air flow are checked; with no flow the supply temperature does
    // not matter.
    if (num(rq, QStringLiteral("R_FLOW")) > 0 &&
        num(rq, QStringLiteral("R_FLOWTEMP")) < num(rq, QStringLiteral("R_TEMP")))
        warn(QStringLiteral("температура наружного воздуха %1 °C ниже температуры в помещении %2 °C при расходе %3")
                 .arg(text(num(rq, QStringLiteral("R_FLOWTEMP"))), text(num(rq, QStringLiteral("R_TEMP"))),
                      text(num(rq, QStringLiteral("R_FLOW")))),
             EditorPage::Other);

    // Walls by orientation, to compare the glazing set in them.
    std::array<double, kOrientations> wallArea{};
    // The stored orientation is truncated to an int, and values outside 0..kOrientations−1 are
    // left out of the per-orientation sums.
    for (int n = 1; n <= kElements; ++n) {
        const int o = int(num(rq, group("R_STENA%1_ORIND", n)));
        if (o >= 0 && o < kOrientations)
            wallArea[size_t(o)] += num(rq, group("R_STENA%1_AREA", n));
    }
    std::array<double, kOrientations> windowArea{};
    std::array<int, kOrientations> firstWindow{};
    // The size-without-count warning comes before the area test, because such a group has zero
    // area and would otherwise be skipped silently.
    for (int n = 1; n <= kElements; ++n) {
        // a window with its sizes but no count gives nothing, silently: say so
        if (num(rq, group("R_OKNO%1_SHIRINA", n)) > 0 && num(rq, group("R_OKNO%1_VYSOTA", n)) > 0 &&
            num(rq, group("R_OKNO%1_NUM", n)) <= 0)
            warn(QStringLiteral("Окно %1: размеры заданы, количество 0").arg(n), EditorPage::Windows, n);
        const double a = num(rq, group("R_OKNO%1_AREA", n)) * num(rq, group("R_OKNO%1_NUM", n));
        if (a <= 0)
            continue;
        // Kα is checked only when a glazing is chosen, so one group gets at most one of these two
        // warnings.
        if (rq.text(group("R_OKNO%1_NAME", n)).trimmed().isEmpty())
            warn(QStringLiteral("окно %1: не выбран тип остекления").arg(n), EditorPage::Windows, n);
        // Kα is relative to one clear pane: above 1.1 or near 0 it is a slip (a glazing not chosen is told above)
        else if (const double kAlpha = num(rq, group("R_OKNO%1_KALPHA", n)); kAlpha > 1.1 || kAlpha < 0.05)
            warn(QStringLiteral("окно %1: Kα = %2, проверьте коэффициент теплопропускания")
                     .arg(n)
                     .arg(QLocale().toString(kAlpha, 'g', 3)),
                 EditorPage::Windows, n);
        // firstWindow keeps the lowest group number per orientation; 0 means none yet, since
        // groups start at 1.
        const int o = int(num(rq, group("R_OKNO%1_ORIND", n)));
        if (o >= 0 && o < kOrientations) {
            windowArea[size_t(o)] += a;
            if (!firstWindow[size_t(o)])
                firstWindow[size_t(o)] = n;
        }
    }
    // Orientations without wall area are not compared, so windows on a side with no wall entered
    // are not flagged.
    for (size_t o = 0; o < size_t(kOrientations); ++o)
        if (wallArea[o] > 0 && windowArea[o] > wallArea[o])
            warn(QStringLiteral("площадь окон %1 м² больше площади стены той же ориентации %2 м²")
                     .arg(text(windowArea[o]), text(wallArea[o])),
                 EditorPage::Windows, firstWindow[o]);
}

// The winter inputs: windows or walls with no temperature difference to lose heat through, a floor
// on ground without its zones, a door without its K.
void checkHeatLoss(const RoomRow &rq, const ProjectDocument &doc, std::vector<InputWarning> &out)
{
    // Without the project's winter outdoor temperature the winter inputs are not checked.
    if (!doc.heatLoss.outdoorTemp)
        return;
    const int inc = rq.value(QStringLiteral("R_INC")).toInt();
    // The room's own fields come from the row; the stored winter values are looked up by the
    // room's R_INC.
    const HeatLossRoomInputs in =
        heatLossInputsOf([&rq](const QString &f) { return rq.value(f); },
                         [&doc, inc](const QString &f) { return storedHeatLossValue(doc, inc, f); }, doc.heatLoss);
    InputWarning base;
    base.bookmark = rq.t.bookmarkAt(rq.viewRow);
    base.number = rq.value(QStringLiteral("R_NUM")).toInt();
    base.room = QStringLiteral("%1 %2").arg(base.number).arg(rq.text(QStringLiteral("R_NAME"))).trimmed();
    base.page = EditorPage::HeatLoss;
    const auto warn = [&](const QString &reason) {
        InputWarning w = base;
        w.reason = reason;
        out.push_back(std::move(w));
    };
    const HeatLossInput &h = in.input;
    const bool envelope =
        std::any_of(h.windows.begin(), h.windows.end(), [](const HeatLossSurface &s) { return s.area > 0; }) ||
        std::any_of(h.walls.begin(), h.walls.end(), [](const HeatLossSurface &s) { return s.area > 0; });
    // A non-positive Δt is reported only where a window or wall of positive area would lose heat
    // through it.
    if (envelope && h.indoorTemp - h.outdoorTemp <= 0)
        warn(QStringLiteral("теплопотери: Δt = %1 °C (t_в %2 °C, t_н %3 °C) при наружных окнах или стенах")
                 .arg(text(h.indoorTemp - h.outdoorTemp), text(h.indoorTemp), text(h.outdoorTemp)));
    // !(z > 0) also counts a NaN zone as missing; a floor on ground with every zone missing or
    // zero is flagged.
    if (h.floorKind == FloorKind::OnGround &&
        std::all_of(h.zones.begin(), h.zones.end(), [](double z) { return !(z > 0); }))
        warn(QStringLiteral("теплопотери: пол на грунте без площадей зон I–IV"));
    // A door with area whose K is zero, negative or NaN is flagged.
    if (h.door.area > 0 && !(h.door.k > 0))
        warn(QStringLiteral("теплопотери: у наружной двери не задан коэффициент K"));
}

}   // namespace

// Three kinds: equipment rooms 50…1500, auxiliary rooms 0…150, crowded halls 30…400 W/m². Since
// the first match wins, a name matching prefixes of two kinds takes the earlier range.
std::vector<SpecificRange> CheckLimits::defaultKinds()
{
    return {
        {{QStringLiteral("Серверная"), QStringLiteral("Аппаратная"), QStringLiteral("Электрощитовая"),
          QStringLiteral("Кухня"), QStringLiteral("Лаборатория")},
         50,
         1500},
        {{QStringLiteral("Коридор"), QStringLiteral("Склад"), QStringLiteral("Архив"), QStringLiteral("Санузел"),
          QStringLiteral("Лестничная"), QStringLiteral("Вестибюль"), QStringLiteral("Холл"),
          QStringLiteral("Раздевалка"), QStringLiteral("Ванная"), QStringLiteral("Тамбур")},
         0,
         150},
        {{QStringLiteral("Актовый"), QStringLiteral("Кинозал"), QStringLiteral("Аудитория"),
          QStringLiteral("Конференц"), QStringLiteral("Ресторан"), QStringLiteral("Кафе"), QStringLiteral("Столовая"),
          QStringLiteral("Торговый"), QStringLiteral("Выставочный"), QStringLiteral("Спортивный"),
          QStringLiteral("Фитнес")},
         30,
         400},
    };
}

// With no project the list is empty. Rows with R_PARENT 0 are floors and are passed over.
std::vector<InputWarning> checkInputs(ProjectDocument &doc, const CheckLimits &limits)
{
    std::vector<InputWarning> out;
    if (!doc.hasProject())
        return out;
    const Table &rq = doc.RoomQuery;
    const int posParent = rq.fieldIndexOrThrow(QStringLiteral("R_PARENT"));
    const int posInc = rq.fieldIndexOrThrow(QStringLiteral("R_INC"));
    for (int i = 0; i < rq.rowCount(); ++i) {
        if (rq.valueAt(i, posParent).toInt() == 0)
            continue;
        checkRoom(RoomRow{rq, i}, limits, out);
        // a room whose stored results are not those of its inputs
        const auto notRecalculated = doc.roomsNotRecalculated().find(rq.valueAt(i, posInc).toInt());
        if (notRecalculated != doc.roomsNotRecalculated().end()) {
            InputWarning w;
            w.bookmark = rq.bookmarkAt(i);
            w.number = rq.valueAt(i, rq.fieldIndexOrThrow(QStringLiteral("R_NUM"))).toInt();
            w.room = QStringLiteral("%1 %2")
                         .arg(w.number)
                         .arg(rq.valueAt(i, rq.fieldIndexOrThrow(QStringLiteral("R_NAME"))).toString())
                         .trimmed();
            w.reason = QStringLiteral("результаты не пересчитаны: %1").arg(notRecalculated->second);
            out.push_back(std::move(w));
        }
        checkHeatLoss(RoomRow{rq, i}, doc, out);
        // what an import could not put into the room (sectors beyond the three groups)
        const ImportRemarks *kept = ImportRemarks::of(doc);
        if (!kept)
            continue;
        const auto remarks = kept->remarks.find(rq.valueAt(i, posInc).toInt());
        if (remarks == kept->remarks.end())
            continue;
        for (const QString &remark : remarks->second) {
            InputWarning w;
            w.bookmark = rq.bookmarkAt(i);
            w.number = rq.valueAt(i, rq.fieldIndexOrThrow(QStringLiteral("R_NUM"))).toInt();
            w.room = QStringLiteral("%1 %2")
                         .arg(w.number)
                         .arg(rq.valueAt(i, rq.fieldIndexOrThrow(QStringLiteral("R_NAME"))).toString())
                         .trimmed();
            w.reason = remark;
            // Remarks starting "Окна" open the windows page, and every other remark opens the
            // walls page.
            w.page = remark.startsWith(QStringLiteral("Окна")) ? EditorPage::Windows : EditorPage::Walls;
            out.push_back(std::move(w));
        }
    }
    return out;
}

}   // namespace kelvara
