/*
 * Fills a nine-field text table with printed lines of winter heat losses and hands it to a report
 * as a data set. Lines cover either the current room or every room grouped by floor.
 * defineHeatLossLines must give the table its fields before either fill runs, and the write
 * functions do that only when the table has none. Each fill empties the table, appends lines
 * through line() and leaves the cursor on the first row. Numbers use the default locale, and watts
 * always print with two fixed decimals and no grouping.
 */
#include "reports/HeatLossReport.h"

#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "model/ProjectModel.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "reports/Report.h"

#include <QLocale>

#include <map>

namespace kelvara {

namespace {

// The field order of every line; each cell list passed to line() follows this order.
const char *const kFields[] = {"ROOM", "ELEMENT", "ORIENT", "AREA", "K", "DT", "N", "BETA", "Q"};

// Rounds to the given decimals before printing in the shortest general form.
QString general(double v, int decimals, const QLocale &loc) { return formatGeneral(roundTo(v, decimals), loc); }

QString watts(double v, const QLocale &loc) { return formatFixed(v, 2, loc, Grouping::Plain); }

void line(Table &t, const QStringList &cells)
{
    t.append();
    // Cells beyond the nine fields are dropped, and a shorter list leaves the remaining fields
    // unset, as with the one-cell floor caption.
    for (int i = 0; i < cells.size() && i < int(std::size(kFields)); ++i)
        t.setValue(QString::fromLatin1(kFields[i]), cells[i]);
    t.post();
}

// The element lines of one room, then Q_в, Q_быт and the room's total; `caption` on the first line.
void roomLines(Table &t, const HeatLossResult &r, const QString &caption, const QString &totalCaption,
               const QLocale &loc)
{
    // The caption appears only on the first element line; after that, ROOM stays blank.
    QString first = caption;
    for (const HeatLossElement &e : r.elements) {
        // An index outside the choice list, negative included, prints as a dash.
        const QString orient = e.orientation >= 0 && e.orientation < choices::windowOrientation().size()
                                   ? choices::windowOrientation().at(e.orientation)
                                   : QStringLiteral("—");
        line(t, {first, heatloss::elementCode(e.kind), orient, general(e.area, 2, loc), general(e.k, 3, loc),
                 general(e.deltaT, 1, loc), general(e.n, 2, loc), general(e.beta, 3, loc), watts(e.q, loc)});
        first.clear();
    }
    // With element lines, `first` is already cleared and the line reads just Нагрев воздуха. With
    // none and a non-empty caption, it reads "caption: нагрев воздуха".
    line(t, {first.isEmpty() ? QStringLiteral("Нагрев воздуха") : first + QStringLiteral(": нагрев воздуха"),
             QStringLiteral("Q_в"), QString(), QString(), QString(), general(r.deltaT, 1, loc), QString(), QString(),
             watts(r.air, loc)});
    // Only a positive household gain gets a line, printed with a leading minus.
    if (r.household > 0)
        line(t, {QStringLiteral("Бытовые теплопоступления"), QStringLiteral("Q_быт"), QString(), QString(), QString(),
                 QString(), QString(), QString(), QStringLiteral("−") + watts(r.household, loc)});
    line(t, {totalCaption, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
             watts(r.total, loc)});
}

QString projectParams(const ProjectDocument &doc, const QLocale &loc)
{
    // Without the outdoor design temperature, the text says the losses are not calculated instead
    // of listing the parameters.
    if (!doc.heatLoss.outdoorTemp)
        return QStringLiteral("Не задана расчетная температура наружного воздуха холодного периода t_н: "
                              "теплопотери не рассчитаны");
    return QStringLiteral("t_н = %1 °C (наиболее холодная пятидневка обеспеченностью 0,92); высота здания H = %2 м")
        .arg(general(*doc.heatLoss.outdoorTemp, 1, loc), general(doc.heatLoss.buildingHeight, 1, loc));
}

}   // namespace

// Every field is text: ROOM is 120 wide and the other eight are 30.
void defineHeatLossLines(Table &t)
{
    std::vector<FieldDef> f;
    for (const char *name : kFields)
        f.push_back(FieldDef::text(QString::fromLatin1(name), name == kFields[0] ? 120 : 30));
    t.setFields(f);
}

void fillRoomHeatLossLines(Table &t, const ProjectDocument &doc)
{
    // Emptied first, so a room without a result leaves no lines from an earlier fill.
    t.emptyTable();
    const std::optional<HeatLossResult> r = currentRoomHeatLoss(doc);
    if (r)
        roomLines(t, *r, QString(), QStringLiteral("Теплопотери помещения Q"), QLocale());
    t.first();
}

void fillHeatLossSheet(Table &t, const ProjectDocument &doc)
{
    t.emptyTable();
    // No outdoor temperature leaves the sheet empty, consistent with the text projectParams
    // prints.
    if (!doc.heatLoss.outdoorTemp)
        return;
    const QLocale loc;
    const Table &rq = doc.RoomQuery;
    const int parentPos = rq.fieldIndex(QStringLiteral("R_PARENT"));
    // floors in the order they were made (their keys), rooms by number as the table holds them
    std::map<int, std::vector<int>> floors;
    std::map<int, QString> floorNames;
    // Rows with R_PARENT 0 are skipped. Every other row is filed under its parent key, so std::map
    // orders floors by ascending key and keeps the table's row order within a floor. A floor's
    // name comes from the last row seen with that key.
    for (int v = 0; v < rq.rowCount(); ++v) {
        const int parent = rq.valueAt(v, parentPos).toInt();
        if (parent == 0)
            continue;
        floors[parent].push_back(v);
        floorNames[parent] = rq.valueAt(v, rq.fieldIndex(QStringLiteral("R_ETAZH"))).toString();
    }
    for (const auto &[floor, rows] : floors) {
        const QString name = floorNames[floor];
        line(t, {QStringLiteral("Этаж «%1»").arg(bidiIsolated(name))});
        // Summed in long double and rounded once by roundWatts for the floor line.
        long double floorTotal = 0;
        for (const int v : rows) {
            const std::optional<HeatLossResult> r = roomHeatLossAt(doc, v);
            // A room without a result is left out of both the lines and the floor total. A floor
            // whose rooms all lack results still prints its caption and a total of 0.
            if (!r)
                continue;
            const QString room = rq.valueAt(v, rq.fieldIndex(QStringLiteral("R_NUMNAME"))).toString();
            roomLines(t, *r, room,
                      QStringLiteral("Итого по помещению %1")
                          .arg(rq.valueAt(v, rq.fieldIndex(QStringLiteral("R_NUM"))).toInt()),
                      loc);
            floorTotal += r->total;
        }
        line(t, {QStringLiteral("Итого по этажу «%1»").arg(bidiIsolated(name)), QString(), QString(), QString(),
                 QString(), QString(), QString(), QString(), watts(heatloss::roundWatts(floorTotal), loc)});
    }
    t.first();
}

void writeRoomHeatLoss(Report &r, const ProjectDocument &doc, Table &lines)
{
    // Fields are defined only on first use of the table.
    if (lines.fieldCount() == 0)
        defineHeatLossLines(lines);
    fillRoomHeatLossLines(lines, doc);
    r.registerDataset(QString::fromLatin1(kRoomHeatLossDataset), &lines);
    if (ReportObject *o = r.findObject(QStringLiteral("HeatLossParams"), ReportObjectKind::Text)) {
        const QLocale loc;
        QString text = projectParams(doc, loc);
        // Only with a room result are t_в and Δt put in front, with the dwelling and corner notes
        // after the project parameters.
        if (const std::optional<HeatLossResult> res = currentRoomHeatLoss(doc)) {
            const Table &rq = doc.RoomQuery;
            // The current room's R_INC keys the stored heat loss values that the second accessor
            // reads.
            const int inc = rq.value(QStringLiteral("R_INC")).toInt();
            const HeatLossRoomInputs in = heatLossInputsOf(
                [&rq](const QString &f) { return rq.value(f); },
                [&doc, inc](const QString &f) { return storedHeatLossValue(doc, inc, f); }, doc.heatLoss);
            text = QStringLiteral("t_в = %1 °C, Δt = %2 °C; ")
                       .arg(general(in.input.indoorTemp, 1, loc), general(res->deltaT, 1, loc)) +
                   text + (in.input.dwelling ? QStringLiteral("; жилое помещение") : QString()) +
                   (res->corner ? QStringLiteral("; угловое помещение") : QString());
        }
        o->setText(text);
    }
}

void writeProjectHeatLoss(Report &r, const ProjectDocument &doc, Table &lines)
{
    if (lines.fieldCount() == 0)
        defineHeatLossLines(lines);
    fillHeatLossSheet(lines, doc);
    r.registerDataset(QString::fromLatin1(kHeatLossSheetDataset), &lines);
    const QLocale loc;
    if (ReportObject *o = r.findObject(QStringLiteral("Memo_HLPARAMS"), ReportObjectKind::Text))
        o->setText(projectParams(doc, loc));
    if (ReportObject *o = r.findObject(QStringLiteral("Memo_HLTOTAL"), ReportObjectKind::Text)) {
        // Without a building result, the total prints as a dash.
        const std::optional<BuildingHeatLoss> b = buildingHeatLoss(doc);
        o->setText(b ? watts(b->total, loc) : QStringLiteral("—"));
    }
}

}   // namespace kelvara
