// The winter inputs of a project: the worked example through JSON import and recalc, the JSON round
// trip of every W_* field and the project's values, their refusals, the two records of the project
// file (round trip, a file saved before them opening with the defaults, a damaged one refused), the
// copy of a room and the editor's setter.

#include "document/HeatLossData.h"
#include "document/ProjectJson.h"
#include "document/ResultsCsv.h"
#include "document/HourlyLoads.h"
#include "document/InputChecks.h"
#include "model/DataFile.h"
#include "support/CornerOffice.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::cornerOffice;
using kelvara::test::Doc;
using kelvara::test::refs;

namespace {

QJsonObject roomOf(const QJsonObject &project, int inc)
{
    for (const QJsonValue &v : project.value("rooms").toArray())
        if (v.toObject().value("R_INC").toInt() == inc)
            return v.toObject();
    return {};
}

void setProjectKey(QJsonObject &json, const QString &key, const QJsonValue &value)
{
    QJsonObject p = json["project"].toObject();
    p[key] = value;
    json["project"] = p;
}

}   // namespace

// Walks the corner-office example from JSON through recalculation to the CSV export. It then
// imports it again as a dwelling to check the living-room defaults.
TEST(HeatLossData, WorkedExampleThroughImportRecalcAndCsv)
{
    Doc d;
    // The cities table is passed so that the project's outdoor temperature comes from the chosen
    // city. The room's JSON gives no outdoor value.
    importProject(cornerOffice(), d.doc, &refs().cities());
    EXPECT_EQ(d.doc.heatLoss.outdoorTemp, -23.0);   // the city's T5_092

    const QJsonObject out = recalcProject(d.doc);
    const QJsonObject room = out["rooms"].toArray().at(0).toObject();
    const QJsonObject loss = room["heatLoss"].toObject();
    // The parts add up to the total: 697.0 + 1160.44 + 0 = 1857.44. The building figures below
    // must match this, since the project holds one room.
    EXPECT_DOUBLE_EQ(loss["envelope"].toDouble(), 697.0);
    EXPECT_DOUBLE_EQ(loss["air"].toDouble(), 1160.44);
    EXPECT_DOUBLE_EQ(loss["household"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(loss["total"].toDouble(), 1857.44);
    const QJsonArray elements = loss["elements"].toArray();
    ASSERT_EQ(elements.size(), 3);
    const QJsonObject window = elements.at(0).toObject();
    EXPECT_EQ(window["kind"].toString(), "ОК");
    EXPECT_EQ(window["orient"].toString(), "С");
    EXPECT_DOUBLE_EQ(window["area"].toDouble(), 2.7);
    EXPECT_DOUBLE_EQ(window["K"].toDouble(), 1.85);
    EXPECT_DOUBLE_EQ(window["n"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(window["beta"].toDouble(), 1.15);
    // Q = area × K × n × beta × Δt. Here 2.7 × 1.85 × 1 × 1.15 ≈ 5.744, and 247 / 5.744 ≈ 43 °C,
    // which is the room's temperature minus the city's −23 °C.
    EXPECT_DOUBLE_EQ(window["Q"].toDouble(), 247.0);
    EXPECT_EQ(elements.at(2).toObject()["orient"].toString(), "В");
    const QJsonObject building = out["building"].toObject()["heatLoss"].toObject();
    EXPECT_DOUBLE_EQ(building["total"].toDouble(), 1857.44);
    EXPECT_DOUBLE_EQ(building["envelope"].toDouble(), 697.0);

    // the CSV's winter columns, last in each row
    const QString csv = QString::fromUtf8(resultsCsv(projectLoads(d.doc), false, QLocale::c()));
    // Rows end in CRLF, so splitting on it while skipping empties leaves the header and the single
    // room's row.
    const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("\"Теплопотери через ограждения, Вт\",\"Нагрев воздуха, Вт\","
                                  "\"Бытовые теплопоступления, Вт\",\"Теплопотери, Вт\""))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",697.00,1160.44,0.00,1857.44")) << lines[1].toStdString();

    // the same room as a dwelling of the project: 22 °C in the corner, 3 m³/h per m², 10 W/m² deducted
    QJsonObject dwelling = cornerOffice();
    setProjectKey(dwelling, "Жилое", true);
    QJsonArray rooms = dwelling["rooms"].toArray();
    QJsonObject r = rooms[1].toObject();
    r.remove("W_AIR");
    rooms[1] = r;
    dwelling["rooms"] = rooms;
    importProject(dwelling, d.doc, &refs().cities());
    const QJsonObject living = recalcProject(d.doc)["rooms"].toArray().at(0).toObject()["heatLoss"].toObject();
    // Both deductions point to a 20 m² room. The household gain is 200 W = 10 W/m² × 20 m², and
    // the air figure is 60 m³/h = 3 m³/h × 20 m².
    EXPECT_DOUBLE_EQ(living["envelope"].toDouble(), 697.70);
    EXPECT_DOUBLE_EQ(living["air"].toDouble(), 904.64);   // 60 m³/h at 22 °C
    EXPECT_DOUBLE_EQ(living["household"].toDouble(), 200);
}

TEST(HeatLossData, JsonRoundTripOfEveryWinterField)
{
    // Each winter key is set to a value that differs from its default. A key that is dropped or
    // reset by the round trip therefore shows up in the loop below.
    const QJsonObject given{{"W_TEMP", 18.5},        {"W_LIVING", true},
                            {"W_AIR", 45.5},         {"W_FLOOR_KIND", "На грунте"},
                            {"W_FLOOR_AREA", 19.5},  {"W_FLOOR_K", 0.4},
                            {"W_ZONE1", 8},          {"W_ZONE2", 6},
                            {"W_ZONE3", 4},          {"W_ZONE4", 1.5},
                            {"W_DOOR_AREA", 2.1},    {"W_DOOR_K", 1.6},
                            {"W_DOOR_ORIENT", "ЮВ"}, {"W_DOOR_KIND", "Двойная с тамбуром"},
                            {"W_ROOF_N", 0.9}};
    QJsonObject input = cornerOffice(given);
    setProjectKey(input, "Тн", -31.5);
    setProjectKey(input, "Нзд", 12.5);
    setProjectKey(input, "Жилое", false);
    Doc d;
    importProject(input, d.doc, &refs().cities());
    const QJsonObject out = exportProject(d.doc);
    const QJsonObject room = roomOf(out, 2);
    for (auto it = given.begin(); it != given.end(); ++it)
        EXPECT_EQ(room.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(out["project"]["Тн"].toDouble(), -31.5);
    EXPECT_EQ(out["project"]["Нзд"].toDouble(), 12.5);
    EXPECT_EQ(out["project"]["Жилое"].toBool(), false);
    // a floor carries no winter keys; a room without inputs exports them as null (the defaults)
    EXPECT_FALSE(roomOf(out, 1).contains("W_TEMP"));
    Doc e;
    importProject(cornerOffice(), e.doc, &refs().cities());
    EXPECT_TRUE(roomOf(exportProject(e.doc), 2).value("W_TEMP").isNull());
    // and the export imports to the same
    Doc f;
    importProject(out, f.doc, &refs().cities());
    // Importing the export and exporting again must give the identical object, so the export is a
    // fixed point of import.
    EXPECT_EQ(exportProject(f.doc), out);
}

TEST(HeatLossData, WinterValuesOutsideTheirRangesAreRefusedNamingTheRow)
{
    // Each case either puts bad winter keys on the room, or sets a project key when projectKey is
    // not null. message holds only the expected start of the error text, because the check uses
    // startsWith.
    const struct {
        const char *what;
        QJsonObject room;
        const char *projectKey;
        QJsonValue projectValue;
        QString message;
    } cases[] = {
        {"room temperature",
         {{"W_TEMP", 100}},
         nullptr,
         {},
         "rooms[1] (помещение 101): W_TEMP = 100 вне допустимого диапазона от 5 до 35"},
        {"negative air",
         {{"W_AIR", -1}},
         nullptr,
         {},
         "rooms[1] (помещение 101): W_AIR = -1 вне допустимого диапазона от 0 до 9999999"},
        {"roof factor",
         {{"W_ROOF_N", 2}},
         nullptr,
         {},
         "rooms[1] (помещение 101): W_ROOF_N = 2 вне допустимого диапазона от 0 до 1"},
        {"floor kind",
         {{"W_FLOOR_KIND", "Пол"}},
         nullptr,
         {},
         "rooms[1] (помещение 101): W_FLOOR_KIND \"Пол\" не является одним из вариантов"},
        {"door kind as a number",
         {{"W_DOOR_KIND", 2}},
         nullptr,
         {},
         "rooms[1] (помещение 101): поле W_DOOR_KIND должно быть текстом"},
        {"outdoor temperature", {}, "Тн", -100, "project: Тн = -100 вне допустимого диапазона от -70 до 30"},
        {"building height", {}, "Нзд", 1000, "project: Нзд = 1000 вне допустимого диапазона от 0 до 500"},
    };
    for (const auto &c : cases) {
        QJsonObject input = cornerOffice(c.room);
        if (c.projectKey)
            setProjectKey(input, QString::fromUtf8(c.projectKey), c.projectValue);
        Doc d;
        try {
            importProject(input, d.doc, &refs().cities());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ProjectJsonError &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << c.what << ": " << e.message().toStdString();
        }
        // A refused import must leave the document without a project, not half-filled.
        EXPECT_FALSE(d.doc.hasProject()) << c.what;
    }
    // a floor row cannot carry a room's winter input
    QJsonObject input = cornerOffice();
    QJsonArray rooms = input["rooms"].toArray();
    QJsonObject floor = rooms[0].toObject();
    floor["W_TEMP"] = 20;
    rooms[0] = floor;
    input["rooms"] = rooms;
    Doc d;
    EXPECT_THROW(importProject(input, d.doc, &refs().cities()), ProjectJsonError);
}

TEST(HeatLossData, ProjectFileKeepsTheWinterRecordsAndOlderFilesOpenWithDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.qtx2");
    Doc d;
    importProject(cornerOffice({{"W_DOOR_AREA", 2.0}, {"W_DOOR_KIND", "Одинарная"}}), d.doc, &refs().cities());
    // The fields are in the order outdoor temperature, building height, living. The refused record
    // below places 1000 second, and the error names Нзд.
    setHeatLossProject(d.doc, {-25.0, 9.0, true});
    d.doc.SaveProject(file);

    Doc back;
    ASSERT_TRUE(back.doc.LoadProject(file));
    EXPECT_EQ(back.doc.heatLoss, (HeatLossProject{-25.0, 9.0, true}));
    // The import above gave only door keys, so 80 for W_AIR comes from the example's room and is
    // stored as it is. W_TEMP stays null, which stands for the default.
    EXPECT_EQ(storedHeatLossValue(back.doc, 2, "W_AIR").toDouble(), 80);
    EXPECT_EQ(storedHeatLossValue(back.doc, 2, "W_DOOR_AREA").toDouble(), 2.0);
    EXPECT_TRUE(storedHeatLossValue(back.doc, 2, "W_TEMP").isNull());

    // the file without the two records: the defaults, Тн of the project's city
    QByteArray bytes = test::readAll(file);
    {
        TDataFile container(&bytes);
        container.Delete("DataSet", "HeatLossProject");
        container.Delete("DataSet", "HeatLossRooms");
    }
    const QString old = dir.filePath("old.qtx2");
    test::writeAll(old, bytes);
    Doc older;
    ASSERT_TRUE(older.doc.LoadProject(old)) << older.prompt.lastText().toStdString();
    // Without the two records the project falls back to the city's −23 °C, a height of 0 and not
    // living.
    EXPECT_EQ(older.doc.heatLoss, (HeatLossProject{-23.0, 0.0, false}));
    EXPECT_TRUE(storedHeatLossValue(older.doc, 2, "W_AIR").isNull());

    // a damaged record refuses the file whole
    Table project;
    defineHeatLossProject(project);
    project.replaceRows({{-25.0, 1000.0, 0}});
    QByteArray damaged = test::readAll(file);
    {
        TDataFile container(&damaged);
        container.WriteStream("DataSet", "HeatLossProject", project.saveToBytes());
    }
    const QString bad = dir.filePath("bad.qtx2");
    test::writeAll(bad, damaged);
    // `older` already holds old.qtx2. The refused load must report through the prompt and keep
    // that project open, which the FFileName check confirms.
    EXPECT_FALSE(older.doc.LoadProject(bad));
    EXPECT_TRUE(older.prompt.lastText().contains("Нзд = 1000 вне допустимого диапазона"))
        << older.prompt.lastText().toStdString();
    EXPECT_EQ(older.doc.FFileName, old);   // the open project stays
    // so does a rooms record without its project record
    QByteArray halfway = test::readAll(file);
    {
        TDataFile container(&halfway);
        container.Delete("DataSet", "HeatLossProject");
    }
    test::writeAll(bad, halfway);
    EXPECT_FALSE(older.doc.LoadProject(bad));
    EXPECT_TRUE(older.prompt.lastText().contains("нет таблицы HeatLossProject"))
        << older.prompt.lastText().toStdString();
}

TEST(HeatLossData, EditorSetterChecksMarksModifiedAndTheCopyOfARoomTakesTheInputs)
{
    Doc d;
    importProject(cornerOffice(), d.doc, &refs().cities());
    // The flag is cleared first, so the modified checks below show the effect of the setter alone.
    d.doc.SetModified(false);
    int announced = 0;
    QObject::connect(&d.doc, &ProjectDocument::heatLossChanged, [&] { ++announced; });
    // An out-of-range value throws before anything is stored. That is why modified stays false,
    // and the count reads 1 after the single accepted change.
    try {
        setHeatLossValue(d.doc, 2, "W_TEMP", 40.0);
        ADD_FAILURE() << "accepted";
    } catch (const TableRangeError &e) {
        EXPECT_EQ(e.message(), "W_TEMP = 40 вне допустимого диапазона от 5 до 35");
    }
    EXPECT_FALSE(d.doc.modified());
    setHeatLossValue(d.doc, 2, "W_TEMP", 18.0);
    EXPECT_TRUE(d.doc.modified());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(storedHeatLossValue(d.doc, 2, "W_TEMP").toDouble(), 18.0);
    // A null QVariant clears the stored value, so the room goes back to the default instead of
    // storing a number.
    setHeatLossValue(d.doc, 2, "W_TEMP", QVariant());   // back to the default
    EXPECT_TRUE(storedHeatLossValue(d.doc, 2, "W_TEMP").isNull());

    // copyRoom works on the current row, so the room is located first. The copy gets its own R_INC
    // and must carry room 2's W_AIR of 80.
    ASSERT_TRUE(d.doc.RoomQuery.locate("R_INC", 2, false, false));
    d.doc.copyRoom();
    const int copy = d.doc.RoomQuery.value("R_INC").toInt();
    ASSERT_NE(copy, 2);
    EXPECT_EQ(storedHeatLossValue(d.doc, copy, "W_AIR").toDouble(), 80);
}

TEST(HeatLossData, InputChecksRemarkTheWinterInputs)
{
    // A null outdoor value leaves Тн to the city. Each case expects a warning whose text contains
    // the reason, filed on the heat-loss page for room 101.
    const struct {
        const char *what;
        QJsonObject room;
        std::optional<double> outdoor;
        const char *reason;
    } cases[] = {
        {"no temperature difference", {{"W_TEMP", 18}}, 18.0, "теплопотери: Δt = 0,0 °C"},
        {"floor on ground without zones", {{"W_FLOOR_KIND", "На грунте"}}, -23.0, "пол на грунте без площадей зон"},
        {"door without K", {{"W_DOOR_AREA", 2.0}}, -23.0, "у наружной двери не задан коэффициент K"},
    };
    for (const auto &c : cases) {
        Doc d;
        importProject(cornerOffice(c.room), d.doc, &refs().cities());
        setHeatLossProject(d.doc, {c.outdoor, 0, false});
        const std::vector<InputWarning> w = checkInputs(d.doc);
        const auto hit = std::find_if(
            w.begin(), w.end(), [&](const InputWarning &x) { return x.reason.contains(QString::fromUtf8(c.reason)); });
        ASSERT_NE(hit, w.end()) << c.what;
        EXPECT_EQ(hit->page, EditorPage::HeatLoss) << c.what;
        EXPECT_EQ(hit->number, 101) << c.what;
    }
    // the example's winter inputs are complete
    Doc d;
    // The shipped office example must raise no heat-loss warning at all. Its winter inputs count
    // as complete.
    importProject(parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))), d.doc, &refs().cities());
    for (const InputWarning &w : checkInputs(d.doc))
        EXPECT_NE(w.page, EditorPage::HeatLoss) << w.reason.toStdString();
}
