// Coincident loads, input checks and the CSV of results over imported projects: the peak of a room
// and of the building is the hour of the largest sum of what recalc reports hour by hour; views
// leave the results, the charts' arrays and the cursor as they were; each input check fires on the
// input it names and stays quiet on the example project.

#include "document/HourlyLoads.h"
#include "document/InputChecks.h"
#include "document/ProjectJson.h"
#include "document/ResultsCsv.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;
using kelvara::test::Doc;
using kelvara::test::refs;

namespace {

QJsonObject project(const QJsonArray &rooms)
{
    QJsonArray all{QJsonObject{{"R_INC", 1}, {"R_PARENT", 0}, {"R_NUMNAME", "Этаж 1"}}};
    for (const QJsonValue &r : rooms)
        all.append(r);
    return QJsonObject{
        {"format", "kelvara-project"}, {"version", 1}, {"project", QJsonObject{{"Город", "Казань"}}}, {"rooms", all}};
}

QJsonObject room(int inc, int number, const QJsonObject &fields)
{
    QJsonObject r{{"R_INC", inc},        {"R_PARENT", 1}, {"R_NUM", number},
                  {"R_NAME", "Комната"}, {"R_TEMP", 23},  {"R_AREA", 20.0}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// A room with morning sun (east window) and one with afternoon sun (west window and a roof).
QJsonArray eastAndWest()
{
    const QJsonObject glazing{
        {"R_OKNO1_SHIRINA", 1.5}, {"R_OKNO1_VYSOTA", 1.8},  {"R_OKNO1_NUM", 2},   {"R_OKNO1_NAME", "Стеклопакет"},
        {"R_OKNO1_K", 1.85},      {"R_OKNO1_KALPHA", 0.74}, {"R_OKNO1_KS", 0.56}, {"R_OKNO1_KT", 0.56}};
    QJsonObject east = glazing, west = glazing;
    east.insert("R_OKNO1_ORIENT", "В");
    east.insert("R_MAN", 2);
    west.insert("R_OKNO1_ORIENT", "З");
    west.insert("RES_DRUGOE", 300);
    west.insert("R_STENA1_ORIENT", "З");
    west.insert("R_STENA1_SHIRINA", 5.0);
    west.insert("R_STENA1_VYSOTA", 3.0);
    west.insert("R_STENA1_K", 0.4);
    west.insert("R_STENA1_VES", 500);
    west.insert("R_KROV_AREA", 20.0);
    west.insert("R_KROV_K", 0.3);
    west.insert("R_KROV_VES", 400);
    return {room(2, 101, east), room(3, 102, west)};
}

double r2(double v) { return std::round(v * 100) / 100; }

}   // namespace

TEST(HourlyLoads, PeakIsTheHourOfTheLargestSumOfWhatRecalcReports)
{
    Doc d;
    importProject(project(eastAndWest()), d.doc, &refs().cities());
    const QJsonObject recalc = recalcProject(d.doc);
    const ProjectLoads loads = projectLoads(d.doc);
    ASSERT_EQ(loads.rooms.size(), 2u);

    std::array<double, kHourSlots> building{};
    double designSum = 0;
    const QJsonArray rooms = recalc["rooms"].toArray();
    ASSERT_EQ(rooms.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject r = rooms[i].toObject();
        const double internal = r["RES_PEOPLE"].toDouble() + r["RES_LAMP"].toDouble() + r["RES_VOZDUX"].toDouble() +
                                r["RES_DRUGOE"].toDouble();
        std::array<double, kHourSlots> total{};
        for (int s = 0; s < kHourSlots; ++s) {
            total[size_t(s)] = r2(r["WindowHourlyGains"][s].toDouble()) + r2(r["WallHourlyGains"][s].toDouble()) +
                               r2(r["RoofHourlyGains"][s].toDouble()) + internal;
            building[size_t(s)] += total[size_t(s)];
        }
        const auto peak = std::max_element(total.begin(), total.end());
        const HourlyLoad &got = loads.rooms[size_t(i)].load;
        EXPECT_EQ(got.peakHour, kFirstHour + int(peak - total.begin())) << "room " << i;
        EXPECT_NEAR(got.peakValue, *peak, 0.006) << "room " << i;
        // the same numbers reach recalc's JSON
        EXPECT_EQ(r["peakHour"].toInt(), got.peakHour);
        EXPECT_NEAR(r["peakValue"].toDouble(), got.peakValue, 1e-9);
        EXPECT_LE(got.peakValue, r["RES_ITOG"].toDouble() + 1e-6);
        designSum += r["RES_ITOG"].toDouble();
    }
    // morning and afternoon rooms peak at different hours, so the building is below the sum
    EXPECT_LT(loads.rooms[0].load.peakHour, 12);
    EXPECT_GT(loads.rooms[1].load.peakHour, 12);
    const auto peak = std::max_element(building.begin(), building.end());
    EXPECT_EQ(loads.building.peakHour, kFirstHour + int(peak - building.begin()));
    EXPECT_NEAR(loads.building.peakValue, *peak, 0.02);
    EXPECT_NEAR(loads.building.designSum, designSum, 0.01);
    EXPECT_LT(loads.building.peakValue, loads.building.designSum);
    EXPECT_GT(loads.building.diversity(), 1.0);
    // the coincidence as designers read it: the peak over the sum, below 1, and so in recalc
    EXPECT_LT(loads.building.coincidence(), 1.0);
    EXPECT_DOUBLE_EQ(loads.building.coincidence(), loads.building.peakValue / loads.building.designSum);
    EXPECT_DOUBLE_EQ(recalc["building"]["coincidence"].toDouble(), loads.building.coincidence());
    EXPECT_EQ(recalc["building"]["peakHour"].toInt(), loads.building.peakHour);
    EXPECT_TRUE(
        peakLine(loads.rooms[0].load, QLocale(QLocale::Russian))
            .startsWith(QStringLiteral("Пиковый час: %1 ч, совпадающая нагрузка ").arg(loads.rooms[0].load.peakHour)));
    // a room without gains has no peak hour to name
    EXPECT_TRUE(peakLine(HourlyLoad{}, QLocale(QLocale::Russian)).startsWith(QStringLiteral("Пиковый час: —,")));
}

TEST(HourlyLoads, TheViewChangesNoResultNoChartArrayAndNotTheCursor)
{
    Doc d;
    importProject(parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))), d.doc, &refs().cities());
    Table &rq = d.doc.RoomQuery;
    ASSERT_TRUE(rq.locate(QStringLiteral("R_NUM"), 101, false, false));
    d.doc.showCurrentRoom();
    const HeatGainState before = d.doc.CalcState;
    const QByteArray rows = rq.saveToBytes();
    const Bookmark at = rq.bookmark();

    const ProjectLoads loads = projectLoads(d.doc);
    EXPECT_EQ(loads.rooms.size(), 6u);
    EXPECT_EQ(rq.bookmark(), at);
    EXPECT_EQ(rq.saveToBytes(), rows);
    EXPECT_EQ(d.doc.CalcState.WindowHourlyGains, before.WindowHourlyGains);
    EXPECT_EQ(d.doc.CalcState.RoofHourlyGains, before.RoofHourlyGains);
    // no building hour exceeds the sum of the rooms' design gains
    for (double v : loads.building.total)
        EXPECT_LE(v, loads.building.designSum + 1e-6);
    EXPECT_EQ(loads.rooms.front().floor, QStringLiteral("1 этаж"));
}

// The balance from what recalc reports and the people table, worked by hand for a room with two
// men at light work at 23 °C (Qsence 79, Qfull 147, Wlaga 99) and 150 m³/h of outdoor air; the same
// figures in recalc's JSON; the building's sums; the settings change the balance, never a result.
TEST(MoistBalance, RoomsAndBuildingFromWhatRecalcReports)
{
    Doc d;
    QJsonArray rooms = eastAndWest();
    QJsonObject east = rooms[0].toObject();
    east.insert("R_FLOW", 150);
    east.insert("R_FLOWTEMP", 28);
    east.insert("R_ACTIV", "Легкая работа");
    rooms[0] = east;
    importProject(project(rooms), d.doc, &refs().cities());
    const QJsonObject recalc = recalcProject(d.doc);
    const ProjectLoads loads = projectLoads(d.doc);
    ASSERT_EQ(loads.rooms.size(), 2u);

    const QJsonObject r = recalc["rooms"][0].toObject();
    const double p = 101.325;
    const double dIn = 621.945 * 0.5 * saturationPressure(23) / (p - 0.5 * saturationPressure(23));
    // Казань: the warmest month's humidity at 15 h, 50 % (its mean over the day is 64 %)
    const double phiOut = 0.50;
    EXPECT_EQ(d.doc.ProjectData.Vlazhnost, 64);
    const double dOut = 621.945 * phiOut * saturationPressure(28) / (p - phiOut * saturationPressure(28));
    const double sensible = r["RES_OKNO"].toDouble() + r["RES_STENA"].toDouble() + r["RES_KROVLJA"].toDouble() +
                            2 * 79 + r["RES_LAMP"].toDouble() + r["RES_DRUGOE"].toDouble() + r["RES_VOZDUX"].toDouble();
    const double airMoisture = 1.2 * 150 * (dOut - dIn);
    const double moisture = 2 * 99 + airMoisture;
    const double latent = 2 * (147 - 79) + airMoisture * 2501 / 3600;
    const MoistBalance &b = loads.rooms[0].balance;
    EXPECT_NEAR(b.sensible, sensible, 0.01);
    EXPECT_NEAR(b.moisture, moisture, 0.01);
    EXPECT_NEAR(b.latent, latent, 0.01);
    ASSERT_TRUE(b.epsilon);
    EXPECT_NEAR(*b.epsilon, 3600 * (sensible + latent) / moisture, 0.01);
    EXPECT_NEAR(b.supplyAirflow, sensible / (0.336 * 6), 0.01);
    for (const char *f : {"sensible", "latent", "moisture", "epsilon", "supplyAirflow"})
        EXPECT_TRUE(r.contains(QString::fromLatin1(f))) << f;
    EXPECT_NEAR(r["sensible"].toDouble(), b.sensible, 1e-9);
    EXPECT_NEAR(r["latent"].toDouble(), b.latent, 1e-9);
    EXPECT_NEAR(r["moisture"].toDouble(), b.moisture, 1e-9);
    EXPECT_NEAR(r["epsilon"].toDouble(), *b.epsilon, 1e-9);
    EXPECT_NEAR(r["supplyAirflow"].toDouble(), b.supplyAirflow, 1e-9);

    // the west room gains no moisture: no ε, null in the JSON
    EXPECT_FALSE(loads.rooms[1].balance.epsilon);
    EXPECT_TRUE(recalc["rooms"][1]["epsilon"].isNull());
    const QJsonObject building = recalc["building"].toObject();
    EXPECT_NEAR(building["sensible"].toDouble(), b.sensible + loads.rooms[1].balance.sensible, 1e-6);
    EXPECT_NEAR(building["moisture"].toDouble(), b.moisture, 1e-6);
    EXPECT_NEAR(building["supplyAirflow"].toDouble(), loads.buildingBalance.supplyAirflow, 1e-6);
    ASSERT_TRUE(loads.buildingBalance.epsilon);
    EXPECT_NEAR(building["epsilon"].toDouble(), *loads.buildingBalance.epsilon, 1e-6);

    // other settings: another balance, the same results
    d.doc.balanceSettings.supplyDt = 8;
    d.doc.balanceSettings.roomHumidity = 40;
    const QJsonObject again = recalcProject(d.doc);
    EXPECT_NEAR(again["rooms"][0]["supplyAirflow"].toDouble(), sensible / (0.336 * 8), 0.01);
    EXPECT_GT(again["rooms"][0]["moisture"].toDouble(), moisture);   // drier room air: more moisture to take
    for (const char *f : {"RES_OKNO", "RES_STENA", "RES_KROVLJA", "RES_PEOPLE", "RES_LAMP", "RES_VOZDUX", "RES_ITOG"})
        EXPECT_EQ(again["rooms"][0][QString::fromLatin1(f)], r[QString::fromLatin1(f)]) << f;

    // the current room as the editor shows it
    ASSERT_TRUE(d.doc.RoomQuery.locate(QStringLiteral("R_NUM"), 101, false, false));
    d.doc.loadPeopleForCurrentRoom();
    const std::optional<MoistBalance> current = currentRoomBalance(d.doc);
    ASSERT_TRUE(current);
    EXPECT_NEAR(current->supplyAirflow, sensible / (0.336 * 8), 0.01);

    // a climate without the humidity at 15 h (a file or a city table of an earlier version): the mean
    d.doc.ProjectData.Vlazhnost15 = 0;
    d.doc.balanceSettings.supplyDt = 6;
    d.doc.balanceSettings.roomHumidity = 50;
    const double dMean = 621.945 * 0.64 * saturationPressure(28) / (p - 0.64 * saturationPressure(28));
    EXPECT_NEAR(projectLoads(d.doc).rooms[0].balance.moisture, 2 * 99 + 1.2 * 150 * (dMean - dIn), 0.01);
}

TEST(InputChecks, EachCheckFiresOnItsInputAndIsQuietOnTheExample)
{
    Doc example;
    importProject(parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))), example.doc,
                  &refs().cities());
    for (const InputWarning &w : checkInputs(example.doc))
        ADD_FAILURE() << "example: " << w.room.toStdString() << ": " << w.reason.toStdString();

    const QJsonObject glazed{{"R_OKNO1_ORIENT", "Ю"},
                             {"R_OKNO1_SHIRINA", 3.0},
                             {"R_OKNO1_VYSOTA", 3.0},
                             {"R_OKNO1_NUM", 2},
                             {"R_OKNO1_NAME", "Стеклопакет"},
                             {"R_OKNO1_K", 1.85},
                             {"R_OKNO1_KALPHA", 0.74},
                             {"R_OKNO1_KS", 0.56},
                             {"R_OKNO1_KT", 0.56},
                             {"RES_DRUGOE", 1000}};
    auto with = [&](QJsonObject base, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    const struct {
        const char *what;
        QJsonObject fields;
        const char *reason;   // a part of the message
        EditorPage page;
    } cases[] = {
        {"low specific load", {{"R_AREA", 500.0}, {"RES_DRUGOE", 100}}, "удельная нагрузка", EditorPage::General},
        {"high specific load", {{"R_AREA", 2.0}, {"RES_DRUGOE", 2000}}, "удельная нагрузка", EditorPage::General},
        {"server room beyond its kind",
         {{"R_NAME", "Серверная"}, {"R_AREA", 2.0}, {"RES_DRUGOE", 4000}},
         "вне пределов 50,0…1",
         EditorPage::General},
        {"zero area with gains",
         {{"R_AREA", 0.0}, {"RES_DRUGOE", 500}},
         "площадь помещения равна нулю",
         EditorPage::General},
        {"crowded", {{"R_AREA", 10.0}, {"R_MAN", 15}, {"RES_DRUGOE", 0}}, "чел. на 1 м²", EditorPage::Other},
        {"cold outdoor air",
         {{"R_FLOW", 100}, {"R_FLOWTEMP", 18}, {"RES_DRUGOE", 1000}},
         "ниже температуры",
         EditorPage::Other},
        {"window without glazing",
         with(glazed,
              {{"R_OKNO1_NAME", ""}, {"R_STENA1_ORIENT", "Ю"}, {"R_STENA1_SHIRINA", 10.0}, {"R_STENA1_VYSOTA", 3.0}}),
         "не выбран тип остекления", EditorPage::Windows},
        {"window larger than its wall",
         with(glazed, {{"R_STENA1_ORIENT", "Ю"}, {"R_STENA1_SHIRINA", 2.0}, {"R_STENA1_VYSOTA", 3.0}}),
         "больше площади стены", EditorPage::Windows},
        {"window sized but counted 0", with(glazed, {{"R_OKNO1_NUM", 0}}), "Окно 1: размеры заданы, количество 0",
         EditorPage::Windows},
        {"glazing coefficient near zero", with(glazed, {{"R_OKNO1_KALPHA", 0.04}}),
         "окно 1: Kα = 0,04, проверьте коэффициент теплопропускания", EditorPage::Windows},
    };
    {
        Doc server;   // 600 W/m² is an office's excess but a server room's normal
        importProject(project({room(2, 7, {{"R_NAME", "Серверная 2"}, {"R_AREA", 10.0}, {"RES_DRUGOE", 6000}})}),
                      server.doc, &refs().cities());
        EXPECT_TRUE(checkInputs(server.doc).empty());
    }
    for (const auto &c : cases) {
        Doc d;
        importProject(project({room(2, 7, c.fields)}), d.doc, &refs().cities());
        const std::vector<InputWarning> w = checkInputs(d.doc);
        const auto hit = std::find_if(
            w.begin(), w.end(), [&](const InputWarning &x) { return x.reason.contains(QString::fromUtf8(c.reason)); });
        ASSERT_NE(hit, w.end()) << c.what;
        EXPECT_EQ(hit->number, 7) << c.what;
        EXPECT_EQ(hit->page, c.page) << c.what;
        EXPECT_TRUE(d.doc.RoomQuery.gotoBookmark(hit->bookmark)) << c.what;
    }
    {   // a Kα above one clear pane, as a user's own glazing table can hold it
        Doc d;
        importProject(project({room(2, 7, glazed)}), d.doc, &refs().cities());
        ASSERT_TRUE(d.doc.RoomQuery.locate(QStringLiteral("R_NUM"), 7, false, false));
        d.doc.RoomQuery.edit();
        d.doc.RoomQuery.setValue(QStringLiteral("R_OKNO1_KALPHA"), 1.2);
        d.doc.RoomQuery.post();
        const std::vector<InputWarning> w = checkInputs(d.doc);
        EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](const InputWarning &x) {
            return x.reason == QStringLiteral("окно 1: Kα = 1,2, проверьте коэффициент теплопропускания");
        }));
    }
}

TEST(ResultsCsv, DecimalCommaLocaleGetsBomAndSemicolonsAndQuotesWhatNeedsIt)
{
    ProjectLoads loads;
    RoomLoadEntry r;
    r.floor = QStringLiteral("1 этаж");
    r.number = 101;
    r.name = QStringLiteral("Зал; \"большой\"");
    r.area = 20;
    r.gains = {100.5, 0, 0, 0, 0, 0, 1000};
    r.total = 1100.5;
    r.load.peakHour = 15;
    loads.rooms.push_back(r);

    const QByteArray ru = resultsCsv(loads, false, QLocale(QLocale::Russian));
    ASSERT_TRUE(ru.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(ru.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1],
              QStringLiteral(
                  "1 этаж;101;\"Зал; \"\"большой\"\"\";20,00;100,50;0,00;0,00;0,00;0,00;0,00;"
                  "1000,00;1100,50;55,0;15;-100,50;0,00;-100,50;0,00;0,00;0,00;;0,0;;;;"));   // no t_н: no heat losses
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral(";Пиковый час;Явные в пиковый час, Вт;Скрытые в пиковый час, Вт;"
                                         "Полные в пиковый час, Вт;Явные теплопритоки, Вт;Скрытые теплопритоки, Вт;"
                                         "Влага, г/ч;ε, кДж/кг;Приток, м³/ч;")));
    loads.rooms[0].balance.sensible = 1234.5;
    loads.rooms[0].balance.latent = 100;
    loads.rooms[0].balance.moisture = 50;
    loads.rooms[0].balance.epsilon = 96084.4;
    loads.rooms[0].balance.supplyAirflow = 612.3;
    EXPECT_TRUE(QString::fromUtf8(resultsCsv(loads, false, QLocale::c()))
                    .contains(QStringLiteral(",15,1134.00,100.00,1234.00,1234.50,100.00,50.00,96084,612.3,,,,\r\n")));

    // the byte order mark in every locale, so a spreadsheet reads the Cyrillic as UTF-8
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian)})
        EXPECT_TRUE(resultsCsv(loads, false, l).startsWith("\xEF\xBB\xBF")) << l.name().toStdString();
    const QByteArray c = resultsCsv(loads, true, QLocale::c());
    ASSERT_TRUE(c.startsWith("\xEF\xBB\xBF"));
    const QStringList hourly = QString::fromUtf8(c.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(hourly.size(), 1 + kHourSlots);
    EXPECT_TRUE(hourly[1].startsWith(QStringLiteral("1 этаж,101,\"Зал; \"\"большой\"\"\",6,")))
        << hourly[1].toStdString();
    EXPECT_TRUE(hourly.last().contains(QStringLiteral(",18,")));
}

// The split at the peak hour of a room worked by hand: room 101 (an east window, two men at 23 °C
// doing light work, no outdoor air) gives off 2 × (147 − 79) = 136 W of latent heat at every hour;
// its sensible gain at the peak is the window's gain at that hour, 2 × 79 W of the men, the
// lighting and the other sources; without outdoor air the two add up to the coincident peak.
TEST(ResultsCsv, SensibleLatentAndTotalAtThePeakHourOfARoomWorkedByHand)
{
    Doc d;
    importProject(project(eastAndWest()), d.doc, &refs().cities());
    const QJsonObject r = recalcProject(d.doc)["rooms"].toArray().at(0).toObject();
    ASSERT_EQ(r["R_NUM"].toInt(), 101);
    ASSERT_TRUE(d.doc.RoomQuery.locate(QStringLiteral("R_NUM"), 101, false, false));
    ASSERT_EQ(d.doc.RoomQuery.asString(QStringLiteral("R_ACTIV")), QStringLiteral("Легкая работа"));
    // ';' between cells, so no title is quoted
    const QStringList lines =
        QString::fromUtf8(resultsCsv(projectLoads(d.doc), false, QLocale(QLocale::Russian)).mid(3))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QStringList head = lines[0].split(u';');
    const auto cell = [&](const char *title) {
        const qsizetype i = head.indexOf(QString::fromUtf8(title));
        EXPECT_GE(i, 0) << title;
        return lines[1].split(u';').value(i).replace(u',', u'.').toDouble();
    };
    const int peak = int(cell("Пиковый час"));
    const double window = r2(r["WindowHourlyGains"][peak - kFirstHour].toDouble());
    const double sensible = window + 2 * 79 + r["RES_LAMP"].toDouble() + r["RES_DRUGOE"].toDouble();
    EXPECT_DOUBLE_EQ(cell("Скрытые в пиковый час, Вт"), 136.0);
    EXPECT_NEAR(cell("Явные в пиковый час, Вт"), sensible, 0.005);
    EXPECT_NEAR(cell("Полные в пиковый час, Вт"), sensible + 136, 0.005);
    EXPECT_NEAR(cell("Полные в пиковый час, Вт"), r["peakValue"].toDouble(), 0.005);
    // the balance's own sensible gain counts the window at its maximum, not at the peak hour
    EXPECT_NEAR(cell("Явные теплопритоки, Вт") - cell("Явные в пиковый час, Вт"), r["RES_OKNO"].toDouble() - window,
                0.011);
}

TEST(ResultsCsv, TextThatLooksLikeAFormulaGetsAnApostropheAndNumbersStayNumbers)
{
    const struct {
        const char *name, *cell;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";\"a\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\""},
        {"+7 495", "'+7 495"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tЗал", "'\tЗал"},
        {"\rЗал", "\"'\rЗал\""},
        {"Зал = 1", "Зал = 1"},
    };
    for (const auto &c : cases) {
        ProjectLoads loads;
        RoomLoadEntry r;
        r.floor = QStringLiteral("-1 этаж");
        r.number = -3;
        r.name = QString::fromUtf8(c.name);
        r.area = 10;
        r.gains = {-36, 0, 0, 0, 0, 0, 0};
        r.total = -36;
        r.load.peakHour = 6;
        loads.rooms.push_back(r);
        const QStringList lines =
            QString::fromUtf8(resultsCsv(loads, false, QLocale::c())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << c.name;
        // the balance columns follow the peak hour
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("'-1 этаж,-3,") + QString::fromUtf8(c.cell) +
                                        QStringLiteral(",10.00,-36.00,0.00,0.00,0.00,0.00,0.00,0.00,-36.00,-3.6,6,")))
            << c.name << ": " << lines[1].toStdString();
    }
}
