// Project JSON: import then export keeps every given value and fills the rest as a new room gets
// it; imported rooms carry the results the room editor gives for the same inputs; broken invariants
// are refused with a message naming the row, leaving the open project as it was.

#include "document/BuildingImport.h"
#include "document/CalcBinding.h"
#include "document/ProjectJson.h"
#include "model/RoomInputRules.h"
#include "refdata/ReferenceLayouts.h"
#include "refdata/ReferenceStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvara;
using kelvara::test::Doc;
using kelvara::test::refs;

namespace {

QJsonObject office() { return parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))); }

// A one-floor project with one room given by a few inputs.
QJsonObject smallProject(const QJsonObject &roomFields)
{
    // The room row's R_PARENT of 1 points at the floor row whose R_INC is 1. Each given field is
    // inserted over these four defaults, because insert replaces a key that is already present.
    QJsonObject room{{"R_PARENT", 1}, {"R_NUM", 5}, {"R_NAME", "Офис"}, {"R_TEMP", 23}};
    for (auto it = roomFields.begin(); it != roomFields.end(); ++it)
        room.insert(it.key(), it.value());
    // A minimal document with the format tag, the version, a project block that names only the
    // city, and two rows: the floor (R_PARENT 0) and the room. No climate or floors block is
    // given, so the import has to supply them.
    return QJsonObject{
        {"format", "kelvara-project"},
        {"version", 1},
        {"project", QJsonObject{{"Город", "Казань"}}},
        {"rooms", QJsonArray{QJsonObject{{"R_INC", 1}, {"R_PARENT", 0}, {"R_NUMNAME", "Этаж 1"}}, room}}};
}

// Scans the exported rooms array for the row with the given R_INC. When there is none it returns
// an empty object, so a missing row shows up as failed field comparisons rather than a crash.
QJsonObject roomByInc(const QJsonObject &project, int inc)
{
    for (const QJsonValue &v : project.value("rooms").toArray())
        if (v.toObject().value("R_INC").toInt() == inc)
            return v.toObject();
    return {};
}

}   // namespace

TEST(ProjectJson, ImportExportKeepsEveryGivenValue)
{
    const QJsonObject input = office();
    Doc d;
    importProject(input, d.doc, &refs().cities());
    const QJsonObject out = exportProject(d.doc);

    EXPECT_EQ(out.value("format").toString(), "kelvara-project");
    EXPECT_EQ(out.value("version").toInt(), 1);
    // The climate and project blocks are compared as whole objects, so the export may neither drop
    // nor add a key in them.
    EXPECT_EQ(out.value("climate").toObject(), input.value("climate").toObject());
    EXPECT_EQ(out.value("project").toObject(), input.value("project").toObject());
    // Rooms are checked as a subset: only the keys the input gives are compared, because the
    // export also carries every field the import filled in.
    for (const QJsonValue &v : input.value("rooms").toArray()) {
        const QJsonObject given = v.toObject();
        const QJsonObject got = roomByInc(out, given.value("R_INC").toInt());
        for (auto it = given.begin(); it != given.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value())
                << "R_INC " << given.value("R_INC").toInt() << " " << it.key().toStdString();
    }
    // floors derived from the floor rows
    const QJsonArray floors = out.value("floors").toArray();
    // The floors array is built from the two floor rows. The second entry takes its E_NAME from
    // that floor row's caption.
    ASSERT_EQ(floors.size(), 2);
    EXPECT_EQ(floors[1].toObject().value("E_NAME").toString(), "2 этаж");

    // the exported document imports to itself, also through a project file
    Doc again;
    // A fixed point: importing the exported document and exporting it again must reproduce it
    // exactly, with no city table involved.
    importProject(out, again.doc);
    EXPECT_EQ(exportProject(again.doc), out);
    QTemporaryDir dir;
    // The project is saved to a .qtx2 file and loaded into a third document, so the project file
    // keeps every exported value too.
    again.doc.SaveProject(dir.filePath("p.qtx2"));
    Doc loaded;
    ASSERT_TRUE(loaded.doc.LoadProject(dir.filePath("p.qtx2")));
    EXPECT_EQ(exportProject(loaded.doc), out);
}

TEST(ProjectJson, MissingFieldsTakeNewRoomValuesAndDerivedValuesFollowChoices)
{
    Doc d;
    // Only a few choice and index inputs are given here. Every other room field must come out with
    // the value a new room gets.
    importProject(smallProject({{"R_STENA2_TIP", "Кремовая стена"},
                                {"R_OKNO1_ORIND", 4},
                                {"R_STENA3_ORIENT", "ЮЗ"},
                                {"R_KROV_POKR", "Белая кровля"},
                                {"R_KROV_TIP", "Чердачная хорошо проветриваемая кровля"},
                                {"R_LAMPNAGRUZKA", "Иное"},
                                {"R_LAMPINT", 33}}),
                  d.doc, &refs().cities());
    // smallProject gives no climate block, so the latitude, amplitude and humidities below come
    // from the Казань row of the city table.
    const QJsonObject out = exportProject(d.doc);
    // climate and design temperature of the city
    EXPECT_EQ(out["climate"]["Shirota"].toInt(), 56);
    EXPECT_EQ(out["climate"]["Ampl"].toDouble(), 10.3);
    EXPECT_EQ(out["climate"]["Vlaga15"].toInt(), 50);   // the city's humidity at 15 h
    EXPECT_EQ(out["project"]["Тр"].toDouble(), 27.0);
    const QJsonObject r = roomByInc(out, 2);
    // The caption is the number, a space, then the name: 5 and "Офис" give "5 Офис". R_ETAZH takes
    // the caption of the parent floor row.
    EXPECT_EQ(r["R_NUMNAME"].toString(), "5 Офис");
    EXPECT_EQ(r["R_ETAZH"].toString(), "Этаж 1");
    EXPECT_EQ(r["R_FLOWTEMP"].toDouble(), 27.0);
    EXPECT_EQ(r["R_ACTIV"].toString(), "Легкая работа");
    EXPECT_EQ(r["R_EFFECT"].toString(), "Температура по параметрам Б");
    EXPECT_EQ(r["R_OKNO2_ZASHITATIP"].toString(), "Без затеняющих устройств");
    // Window 3 is never mentioned in the input, so its two coefficients are the new-room values.
    EXPECT_EQ(r["R_OKNO3_KT"].toDouble(), 0.84);
    EXPECT_EQ(r["R_OKNO3_KS"].toDouble(), 0.9);
    // An unset text field exports as an empty string, while an unset R_OKNO1_TIP exports as null.
    // The two kinds of absence stay distinct through the export.
    EXPECT_EQ(r["R_KROV_NAME"].toString(), "");
    EXPECT_TRUE(r["R_OKNO1_TIP"].isNull());
    // derived values
    EXPECT_EQ(r["R_STENA1_KOMEGA"].toDouble(), 1.0);
    EXPECT_EQ(r["R_STENA2_KOMEGA"].toDouble(), 0.63);
    // Orientation and its index derive in both directions. The given index 4 yields "Ю" for window
    // 1, and the given "ЮЗ" yields index 5 for wall 3.
    EXPECT_EQ(r["R_OKNO1_ORIENT"].toString(), "Ю");
    EXPECT_EQ(r["R_STENA3_ORIND"].toInt(), 5);
    // The two roof indices follow from the roof covering and roof type choices given above.
    EXPECT_EQ(r["R_KROV_INDX"].toDouble(), 0.55);
    EXPECT_EQ(r["R_KROV_INDY"].toDouble(), 0.75);
    // With the lamp load set to "Иное", no intensity is derived, so the given 33 survives the
    // import.
    EXPECT_EQ(r["R_LAMPINT"].toInt(), 33);   // "Иное": the given value stays
    // floor rows keep their defaults
    const QJsonObject floor = roomByInc(out, 1);
    // The floor row keeps null in R_NUM, but its result field is the number 0.0, not null.
    EXPECT_TRUE(floor["R_NUM"].isNull());
    EXPECT_EQ(floor["RES_OKNO"].toDouble(), 0.0);
}

// The room editor's road: new room, inputs typed, air from flow, post. Import must give the same.
TEST(ProjectJson, ImportedRoomHasTheResultsOfTheRoomEditor)
{
    // The same inputs feed both paths. On the typed path every string goes through setChoice, so
    // each string here must be a valid choice item for its field.
    const QJsonObject inputs{{"R_AREA", 20.5},
                             {"R_MAN", 2},
                             {"R_WOMAN", 1},
                             {"R_CHILD", 1},
                             {"R_FLOW", 250},
                             {"R_ACTIV", "Работа средней тяжести"},
                             {"R_LAMPNAGRUZKA", "Средняя"},
                             {"RES_DRUGOE", 420.5},
                             {"R_KROV_AREA", 20.5},
                             {"R_KROV_K", 0.32},
                             {"R_KROV_VES", 704},
                             {"R_KROV_POKR", "Серая кровля"},
                             {"R_STENA1_ORIENT", "ЮЗ"},
                             {"R_STENA1_SHIRINA", 5.0},
                             {"R_STENA1_VYSOTA", 3.0},
                             {"R_STENA1_K", 0.46},
                             {"R_STENA1_VES", 302},
                             {"R_STENA1_TIP", "Светлая стена"},
                             {"R_OKNO1_ORIENT", "З"},
                             {"R_OKNO1_SHIRINA", 1.4},
                             {"R_OKNO1_VYSOTA", 1.6},
                             {"R_OKNO1_NUM", 2},
                             {"R_OKNO1_K", 1.85},
                             {"R_OKNO1_KALPHA", 0.74},
                             {"R_OKNO2_ORIENT", "Г"},
                             {"R_OKNO2_SHIRINA", 1.0},
                             {"R_OKNO2_VYSOTA", 1.0},
                             {"R_OKNO2_NUM", 1},
                             {"R_OKNO2_K", 2.78},
                             {"R_OKNO2_KALPHA", 0.9}};
    Doc imported;
    // The import path: one call with the city table, and no explicit people load, air
    // recalculation or post.
    importProject(smallProject(inputs), imported.doc, &refs().cities());

    Doc typed;
    // The typed path loads its own city table straight from the shipped XML and positions it on
    // Казань before starting the project.
    ReferenceTable cities(ReferenceLayouts::forFile("db_klimat_rus.xml"));
    cities.loadOnce(test::sourcePath("data/Xml_db/db_klimat_rus.xml"));
    ASSERT_TRUE(cities.locate("City", "Казань", false, false));
    ProjectDocument &doc = typed.doc;
    // The editor's order: begin the new project, confirm it with the positioned city row, add the
    // floor, then add the room under it. addRoom must report that the room was added.
    doc.beginNewProject();
    doc.confirmNewProject(cities, true);
    doc.addFloor("Этаж 1");
    ASSERT_TRUE(doc.addRoom(5, "Офис", 23, "Этаж 1").added);
    Table &rq = doc.RoomQuery;
    // Puts the current row, the room just added, into edit mode, so the values set below land on
    // room 5.
    rq.edit();
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        if (it.value().isString())
            setChoice(rq, it.key(), it.value().toString());
        else
            rq.setValue(it.key(), it.value().toVariant());
    // On the typed path, people gains and air are computed by these explicit calls before the
    // post. The import has to reach the same results without them.
    doc.loadPeopleForCurrentRoom();
    doc.calculator().recalcAir(rq);
    rq.post();

    // Moves the imported document's cursor to room 5 so that value() reads that row.
    imported.doc.RoomQuery.locate("R_NUM", 5, false, false);
    for (const char *f :
         {"RES_OKNO", "RES_STENA", "RES_KROVLJA", "RES_PEOPLE", "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE", "RES_ITOG"}) {
        EXPECT_EQ(imported.doc.RoomQuery.value(f).toDouble(), rq.value(f).toDouble()) << f;
        // Each result must also be non-zero, so two zeros cannot pass as matching results.
        EXPECT_NE(rq.value(f).toDouble(), 0.0) << f;
    }
    // A worked air gain: flow temperature 27 minus room temperature 23 gives 4, and 4 × 0.336 × a
    // flow of 250 gives 336.
    EXPECT_DOUBLE_EQ(rq.value("RES_VOZDUX").toDouble(), (27 - 23) * 0.336 * 250);
}

TEST(ProjectJson, BrokenInvariantsAreRefusedNamingTheRow)
{
    using Edit = std::function<void(QJsonObject &)>;
    // Rewrites one field of rooms[index]. The array and object are copied out, changed and written
    // back at each level, because the JSON objects are held by value.
    auto room = [](QJsonObject &p, int index, const char *field, const QJsonValue &v) {
        QJsonArray rooms = p["rooms"].toArray();
        QJsonObject r = rooms[index].toObject();
        r[field] = v;
        rooms[index] = r;
        p["rooms"] = rooms;
    };
    // Each case has a label for failure output, an edit applied to a fresh copy of the office
    // example, and a substring the error message must contain.
    const struct {
        const char *name;
        Edit edit;
        const char *message;
    } cases[] = {
        {"room under a room", [&](QJsonObject &p) { room(p, 3, "R_PARENT", 3); },
         "rooms[3] (помещение 102): R_PARENT 3 не является R_INC этажа"},
        {"duplicate number",
         [&](QJsonObject &p) {
             // R_NUMNAME is changed along with R_NUM, so the caption rule still holds and only the
             // repeated number is reported.
             room(p, 4, "R_NUM", 101);
             room(p, 4, "R_NUMNAME", "101 Переговорная");
         },
         "rooms[4] (помещение 101): помещение с номером 101 уже есть"},
        {"caption not number and name", [&](QJsonObject &p) { room(p, 2, "R_NUMNAME", "101 Холл"); },
         "rooms[2] (помещение 101): R_NUMNAME \"101 Холл\" должно быть \"101 Приемная\""},
        {"ω against its wall type", [&](QJsonObject &p) { room(p, 2, "R_STENA1_KOMEGA", 1.0); },
         "R_STENA1_KOMEGA = 1 не соответствует R_STENA1_TIP \"Светлая стена\""},
        {"index against orientation", [&](QJsonObject &p) { room(p, 2, "R_OKNO1_ORIND", 3); },
         "R_OKNO1_ORIND не соответствует R_OKNO1_ORIENT \"Ю\""},
        {"unknown choice item", [&](QJsonObject &p) { room(p, 2, "R_ACTIV", "Бег"); },
         "rooms[2] (помещение 101): R_ACTIV \"Бег\" не является одним из вариантов"},
        {"floor with room inputs", [&](QJsonObject &p) { room(p, 0, "R_TEMP", 20); },
         "rooms[0] (\"1 этаж\"): этаж не может иметь значение поля R_TEMP"},
        {"unknown field", [&](QJsonObject &p) { room(p, 2, "R_COLOR", 1); }, "неизвестное поле R_COLOR"},
        {"tilt out of range", [&](QJsonObject &p) { room(p, 2, "R_OKNO1_UGOL", 95); },
         "поле R_OKNO1_UGOL вне допустимого диапазона 0..90"},
        {"fraction in a whole field", [&](QJsonObject &p) { room(p, 2, "R_MAN", 1.5); },
         "поле R_MAN должно быть целым числом"},
        {"text too long", [&](QJsonObject &p) { room(p, 2, "R_NAME", QString(51, 'x')); },
         "поле R_NAME длиннее 50 символов"},
        {"duplicate key", [&](QJsonObject &p) { room(p, 3, "R_INC", 3); }, "R_INC 3 повторяется"},
        {"floor name differs",
         [&](QJsonObject &p) {
             // An explicit floors block: each E_NAME must equal the R_NUMNAME of its floor row.
             // The next case shows that every floor row also needs its own entry, keyed by E_IND.
             p["floors"] = QJsonArray{QJsonObject{{"E_IND", 1}, {"E_NAME", "Цоколь"}},
                                      QJsonObject{{"E_IND", 2}, {"E_NAME", "2 этаж"}}};
         },
         "floors[0]: E_NAME \"Цоколь\" не совпадает с R_NUMNAME этажа \"1 этаж\""},
        {"floor without its row",
         [&](QJsonObject &p) {
             // Only floor 1 has an entry, so the import refuses because floor 2 has no row in
             // floors.
             p["floors"] = QJsonArray{QJsonObject{{"E_IND", 1}, {"E_NAME", "1 этаж"}}};
         },
         "нет строки floors с E_IND 2"},
        {"not a project", [&](QJsonObject &p) { p["format"] = "something"; }, "не является проектом Kelvara"},
        {"negative window width", [&](QJsonObject &p) { room(p, 2, "R_OKNO1_SHIRINA", -1.5); },
         "rooms[2] (помещение 101): R_OKNO1_SHIRINA = -1.5 вне допустимого диапазона от 0 до 1000"},
        {"negative window count", [&](QJsonObject &p) { room(p, 2, "R_OKNO1_NUM", -2); },
         "R_OKNO1_NUM = -2 вне допустимого диапазона от 0 до 80"},
        {"negative area", [&](QJsonObject &p) { room(p, 2, "R_AREA", -24); }, "R_AREA = -24 вне допустимого диапазона"},
        {"huge area", [&](QJsonObject &p) { room(p, 2, "R_AREA", 1e300); },
         "R_AREA = 1e+300 вне допустимого диапазона"},
        {"huge people count", [&](QJsonObject &p) { room(p, 2, "R_MAN", 2147483647); },
         "R_MAN = 2147483647 вне допустимого диапазона от 0 до 1000"},
        {"room temperature", [&](QJsonObject &p) { room(p, 2, "R_TEMP", 1000); },
         "R_TEMP = 1000 вне допустимого диапазона от 14 до 28"},
        {"equipment gain", [&](QJsonObject &p) { room(p, 2, "RES_DRUGOE", 1e300); },
         "RES_DRUGOE = 1e+300 вне допустимого диапазона от 0 до 99999"},
        {"glazing coefficient", [&](QJsonObject &p) { room(p, 2, "R_OKNO1_K", -2.5); }, "R_OKNO1_K = -2.5"},
        {"humidity",
         [&](QJsonObject &p) {
             // Climate edits copy the block out, change one value and write it back, in the same
             // way as the room helper.
             QJsonObject c = p["climate"].toObject();
             c["Vlaga"] = 500;
             p["climate"] = c;
         },
         "climate: Vlaga = 500 вне допустимого диапазона от 0 до 100"},
        {"humidity at 15 h",
         [&](QJsonObject &p) {
             QJsonObject c = p["climate"].toObject();
             c["Vlaga15"] = 101;
             p["climate"] = c;
         },
         "climate: Vlaga15 = 101 вне допустимого диапазона от 0 до 100"},
        {"design temperature",
         [&](QJsonObject &p) {
             QJsonObject c = p["climate"].toObject();
             c["T_nar"] = 1e300;
             p["climate"] = c;
         },
         "climate: T_nar = 1e+300 вне допустимого диапазона от -60 до 60"},
        {"key at the integer limit", [&](QJsonObject &p) { room(p, 2, "R_INC", 2147483647); },
         "поле R_INC должно быть меньше 2147483647"},
        {"latitude without tables",
         [&](QJsonObject &p) {
             // The latitude value itself is an ordinary number. It is refused because the message
             // reports no solar tables for band 50.
             QJsonObject c = p["climate"].toObject();
             c["Shirota"] = 50;
             p["climate"] = c;
         },
         "для широты 50 нет солнечных таблиц"},
    };
    // Each case starts from a fresh parse of the example, so the edits of one case never reach the
    // next.
    for (const auto &c : cases) {
        QJsonObject p = office();
        c.edit(p);
        Doc d;
        importProject(smallProject({}), d.doc, &refs().cities());   // the open project
        const QJsonObject before = exportProject(d.doc);
        try {
            // A case passes only if a ProjectJsonError is thrown. Any other exception type escapes
            // the loop and fails the whole test.
            importProject(p, d.doc, &refs().cities());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ProjectJsonError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.name << ": " << e.message().toStdString();
        }
        // This runs for accepted and refused cases alike, so even an accepted case must not have
        // replaced the open project.
        EXPECT_EQ(exportProject(d.doc), before) << c.name;
    }
}

TEST(ProjectJson, RecalcGivesEveryRoomWithItsHourlyArraysAndTotals)
{
    Doc d;
    importProject(office(), d.doc, &refs().cities());
    // recalcProject returns a rooms array with per-room results and hourly arrays, plus a totals
    // object.
    const QJsonObject r = recalcProject(d.doc);
    const QJsonArray rooms = r["rooms"].toArray();
    // The office example yields six room entries. Floor rows get no entry of their own.
    ASSERT_EQ(rooms.size(), 6);
    double itogSum = 0;
    for (const QJsonValue &v : rooms) {
        const QJsonObject room = v.toObject();
        // Each office room gets one design-gain entry per window and per wall, three of each. Each
        // per-element hourly array holds 13 values.
        for (const char *f : {"WindowDesignGains", "WallDesignGains"})
            EXPECT_EQ(room[f].toArray().size(), 3) << f;
        for (const char *f : {"EachWindowHourlyGains", "EachWallHourlyGains"}) {
            ASSERT_EQ(room[f].toArray().size(), 3) << f;
            for (const QJsonValue &a : room[f].toArray())
                EXPECT_EQ(a.toArray().size(), 13) << f;
        }
        for (const char *f : {"WindowHourlyGains", "WallHourlyGains", "T3Array", "RoofHourlyGains"})
            EXPECT_EQ(room[f].toArray().size(), 13) << f;
        double sum = 0;
        for (const char *f :
             {"RES_OKNO", "RES_STENA", "RES_KROVLJA", "RES_PEOPLE", "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE"})
            sum += room[f].toDouble();
        // RES_ITOG must equal the sum of the seven component gains to within 1e-9, so the total is
        // summed from the same values that are printed.
        EXPECT_NEAR(room["RES_ITOG"].toDouble(), sum, 1e-9);
        // the window result is the peak of the room's hourly window sum
        double peak = 0;
        for (const QJsonValue &h : room["WindowHourlyGains"].toArray())
            peak = std::max(peak, h.toDouble());
        // The tolerance of 0.005 is half a hundredth. It allows for RES_OKNO being rounded to two
        // decimals.
        EXPECT_NEAR(room["RES_OKNO"].toDouble(), peak, 0.005);
        itogSum += room["RES_ITOG"].toDouble();
    }
    // The project total may differ from the sum of the rounded room totals by rounding only, hence
    // the tolerance of 0.01.
    EXPECT_NEAR(r["totals"]["total"].toDouble(), itogSum, 0.01);
    EXPECT_EQ(rooms[0]["R_NUM"].toInt(), 101);

    // the gains and their sums as the method rounds them: their JSON text has at most two decimals
    const QString text = QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
    static const QRegularExpression gain(QStringLiteral("\"(RES_[A-Z]+|total)\":(-?[0-9.e+-]+)"));
    int seen = 0;
    for (auto m = gain.globalMatch(text); m.hasNext(); ++seen) {
        const QRegularExpressionMatch g = m.next();
        EXPECT_FALSE(g.captured(2).contains(QRegularExpression("\\.[0-9]{3}"))) << g.captured(0).toStdString();
    }
    // The count must exceed 48, which is six rooms times eight RES fields. At least one total key
    // therefore has to be matched as well.
    EXPECT_GT(seen, 6 * 8);
}

TEST(ProjectJson, DoublesSurviveTheJsonText)
{
    // Each double must read back bit-equal after a trip through the JSON text. 0.1 + 0.2 differs
    // from 0.3 and needs all 17 significant digits.
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 2496.2000000000003, 1e-300, 123456789.123456789, -0.0001})
        EXPECT_EQ(QJsonDocument::fromJson(QJsonDocument(QJsonArray{v}).toJson()).array()[0].toDouble(), v);
}

// Reference tables that load but hold nonsense are refused by name, row and field, so no result is
// computed from them: the command line refuses before it reads a project.
TEST(ProjectJson, BrokenCalculationTablesAreRefusedByName)
{
    const QDir source(test::sourcePath("data/Xml_db"));
    struct Case {
        const char *file;
        std::function<void(QString &)> damage;
        const char *message;
    };
    // Each case damages one table's text with a regular expression and gives a fragment of the
    // expected message, which names the file and, where it applies, the row and field.
    const Case cases[] = {
        {"db_sumrad56.xml", [](QString &x) { x.replace(QRegularExpression("<ROW [^>]*/>"), QString()); },
         "Файл \"db_sumrad56.xml\": строк 0, а нужно не менее 13"},
        {"db_sumrad56.xml", [](QString &x) { x.replace(QRegularExpression("IntS=\"[0-9]+\""), "IntS=\"-500\""); },
         "Файл \"db_sumrad56.xml\", строка 1, поле IntS: значение -500 вне допустимого диапазона"},
        {"db_sumrad44.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Chas=\"12\"[^>]*/>")); },
         "строк 12, а нужно не менее 13"},
        {"people_1.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Temp=\"2[0-9]\"[^>]*/>")); },
         "Файл \"people_1.xml\": нет строки с Temp = 20"},
        {"db_ugol_korect.xml", [](QString &x) { x.replace("K3=\"", "K3=\"-"); }, "поле K3: значение -"},
        // equivalent temperatures: the full row set, read by position
        {"db_equalt.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Vid_Pokrytija=\"3[^>]*/>")); },
         "Файл \"db_equalt.xml\": нет строк классов покрытия \"3\""},
        {"db_equalt_ten.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Vid_Pokrytija=\"1[^>]*/>")); },
         "Файл \"db_equalt_ten.xml\": нет строк классов покрытия \"1\""},
        {"db_equalT_stena_mid.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Orientacija=\"ЮЗ\"[^>]*/>")); },
         "Файл \"db_equalT_stena_mid.xml\": нет строк ориентаций \"ЮЗ\""},
        {"db_equalT_stena_hard.xml", [](QString &x) { x.remove(QRegularExpression("<ROW Orientacija=\"0[^>]*/>")); },
         "Файл \"db_equalT_stena_hard.xml\": строки ориентаций"},
        {"db_equalT_stena_lite.xml",
         [](QString &x) {
             // Inserts a whole extra row with the orientation "Вверх" ahead of the "В" row. The
             // refusal shows that the set of orientation rows is checked, not only that each
             // expected row is present.
             x.replace("<ROW Orientacija=\"В\"",
                       "<ROW Orientacija=\"Вверх\" F6=\"0\" F7=\"0\" F8=\"0\" F9=\"0\" F10=\"0\" "
                       "F11=\"0\" F12=\"0\" F13=\"0\" F14=\"0\" F15=\"0\" F16=\"0\" F17=\"0\" F18=\"0\"/>"
                       "\n<ROW Orientacija=\"В\"");
         },
         "Файл \"db_equalT_stena_lite.xml\": строки ориентаций"},
    };
    // Every case copies all the shipped XML files into a new temporary folder, so exactly one file
    // is damaged at a time.
    for (const Case &c : cases) {
        QTemporaryDir dir;
        for (const QString &f : source.entryList({"*.xml"}, QDir::Files))
            QFile::copy(source.filePath(f), dir.filePath(f));
        QString text = QString::fromUtf8(test::readAll(dir.filePath(c.file)));
        const QString before = text;
        c.damage(text);
        // Guards against a pattern that matches nothing, because an undamaged file would make the
        // case meaningless.
        ASSERT_NE(text, before) << c.file;
        // The damaged text replaces the copied file under the same name.
        QFile::remove(dir.filePath(c.file));
        test::writeAll(dir.filePath(c.file), text.toUtf8());
        try {
            // Constructing CalcReferences on the folder must itself throw TableError. No project
            // is read or calculated here.
            CalcReferences broken(dir.path());
            ADD_FAILURE() << c.file << ": accepted";
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// A project file written before inputs were checked may hold values that overflow: the recalculation
// refuses with the room's number instead of printing infinite or missing numbers.
TEST(ProjectJson, RecalcRefusesResultsThatAreNotFinite)
{
    Doc d;
    importProject(office(), d.doc, &refs().cities());
    Table &rq = d.doc.RoomQuery;
    ASSERT_TRUE(rq.locate("R_NUM", 101, false, false));
    // The post hook is saved and cleared, so the input check it would run lets 1e300 through, as
    // the old file described above would. It is restored before recalculating.
    const auto hook = rq.beforePost;
    rq.beforePost = nullptr;
    rq.edit();
    // A width and height of 1e300 each multiply to infinity in double arithmetic, so the window
    // gain cannot be finite.
    rq.setValue("R_OKNO1_SHIRINA", 1e300);
    rq.setValue("R_OKNO1_VYSOTA", 1e300);
    rq.post();
    rq.beforePost = hook;
    try {
        recalcProject(d.doc);
        FAIL() << "infinite results were printed";
    } catch (const ProjectJsonError &e) {
        // The message must begin with the room's number, so the failing room can be found in the
        // project.
        EXPECT_TRUE(e.message().startsWith("Помещение 101:")) << e.message().toStdString();
    }
}

TEST(ProjectJson, ControlCharactersAndBrokenSurrogatesInNamesAreRefused)
{
    // the room's name as it stands in the JSON text: raw bytes and escapes
    const struct {
        // name is the raw byte text that replaces the placeholder in the JSON, escapes included.
        // shown is how the error message prints the offending character.
        QByteArray name;
        const char *shown;
    } cases[] = {
        {QByteArray("Of\0fice", 7), "\\x00"},   // a raw NUL inside the string
        {"Of\\u0000fice", "\\x00"},
        {"Of\\ud800fice", "\\uD800"},   // half of a surrogate pair
        {"Of\\udc00", "\\uDC00"},
        {"Of\\u001b[2Jfice", "\\x1B"},
        {"Of\\rfice", "\\r"},
        {"Of\\tfice", "\\t"},
        {"Of\\u0085fice", "\\x85"},
        {"Of\\u2028fice", "\\u2028"},
        {"Of\\ufffefice", "\\uFFFE"},   // noncharacters
        {"Of\\ufdd0fice", "\\uFDD0"},
        {"Of\\ud83f\\udffffice", "\\uD83F"},   // U+1FFFF
    };
    // Serializes a project whose R_NAME is a placeholder. Swapping the placeholder at byte level
    // puts each escape sequence in front of the JSON parser untouched.
    const QByteArray base = QJsonDocument(smallProject({{"R_NAME", "@NAME@"}})).toJson(QJsonDocument::Compact);
    for (const auto &c : cases) {
        QByteArray text = base;
        text.replace("@NAME@", c.name);
        Doc d;
        QString error;
        try {
            // Parsing and importing share one try block, so an error from either is captured. An
            // accepted name leaves error empty, and the check below then fails.
            importProject(parseProjectJson(text), d.doc, &refs().cities());
        } catch (const ProjectJsonError &e) {
            error = e.message();
        }
        EXPECT_TRUE(error.contains("R_NAME") && error.contains(QStringLiteral("недопустимый символ ") + c.shown))
            << c.shown << ": " << error.toStdString();
        // A refused name must leave the fresh document with no room rows at all.
        EXPECT_EQ(d.doc.RoomQuery.rowCount(), 0) << c.shown;
    }
    // a pair that makes one character outside the basic plane is a letter like any other
    QByteArray text = base;
    // A high and a low surrogate that form one valid pair are accepted, unlike the lone halves and
    // the noncharacter pair above.
    text.replace("@NAME@", "Office \\ud83d\\ude00");
    Doc d;
    EXPECT_NO_THROW(importProject(parseProjectJson(text), d.doc, &refs().cities()));
}

// A key given twice in one object is refused naming it and its line (the JSON reader would keep
// the last value silently); the same key in two objects is fine.
TEST(ProjectJson, DuplicateKeysAreRefusedNamingTheKey)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"{\"format\": \"kelvara-project\",\n \"format\": \"x\"}",
         "Ошибка JSON в строке 2: ключ \"format\" повторяется"},
        {"{\"rooms\": [{\"R_NUM\": 1},\n {\"R_NUM\": 2,\n \"R_N\\u0055M\": 3}]}",
         "строке 3: ключ \"R_NUM\" повторяется"},
        {"{\"a\": {\"b\": 1, \"c\": [1, {\"b\": 2}]}, \"b\": 3, \"dA\": {}, \"d\\u0041\": 1}",
         "ключ \"dA\" повторяется"},
    };
    for (const auto &c : cases) {
        try {
            parseProjectJson(QByteArray(c.text));
            ADD_FAILURE() << c.text << ": accepted";
        } catch (const ProjectJsonError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    // The same key in sibling objects, and repeated strings inside an array, are not duplicates.
    EXPECT_NO_THROW(parseProjectJson("{\"a\": {\"b\": 1}, \"c\": {\"b\": 1}, \"b\": [\"b\", \"b\"]}"));
}

// An import is one step: a project whose calculation cannot be made (here a damaged solar table of
// its band) is refused before it touches the open project; the saved project that was open keeps
// its rows, climate, file name and unmodified state, for the JSON import and the building import.
TEST(ProjectJson, ImportThatCannotBeCalculatedLeavesTheSavedProjectOpen)
{
    QTemporaryDir data;
    const QDir source(test::sourcePath("data/Xml_db"));
    for (const QString &f : source.entryList({"*.xml"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(f), data.filePath(f)));
    QString sumrad48 = QString::fromUtf8(test::readAll(data.filePath("db_sumrad48.xml")));
    // Removing every row from the latitude-48 solar table makes any Volgograd project impossible
    // to calculate, while Kazan's band 56 table stays intact.
    sumrad48.replace(QRegularExpression("<ROW [^>]*/>"), QString());
    QFile::remove(data.filePath("db_sumrad48.xml"));
    test::writeAll(data.filePath("db_sumrad48.xml"), sumrad48.toUtf8());

    test::ScriptedPrompt prompt;
    ReferenceStore store(&prompt);
    store.setDataFolder(data.path());
    store.openOnDemand();
    // Loads the city table that both imports below draw from.
    ASSERT_TRUE(store.reopenNewProjectCities());
    ProjectDocument doc(&prompt);
    // Binds the store's calculation tables to the document. The damaged table matters only when a
    // band 48 project is calculated.
    bindCalculation(store, doc);

    // a saved project of Kazan (band 56) is open
    QTemporaryDir work;
    const QString saved = work.filePath("kazan.qtx2");
    // A Kazan project with one window, so that its RES_OKNO is positive and can be checked after
    // each refused import.
    importProject(smallProject({{"R_OKNO1_ORIENT", "Ю"},
                                {"R_OKNO1_SHIRINA", 2},
                                {"R_OKNO1_VYSOTA", 1.5},
                                {"R_OKNO1_NUM", 1},
                                {"R_OKNO1_K", 2.5}}),
                  doc, &store.newProjectCities());
    // Saving and then loading gives a document with a file name that is not modified, which is the
    // state the refused imports must keep.
    doc.SaveProject(saved);
    ASSERT_TRUE(doc.LoadProject(saved));
    ASSERT_FALSE(doc.modified());
    const QJsonObject before = exportProject(doc);
    const QString caption = doc.caption();

    // Checks file name, caption, modified flag, latitude, full export and the window gain all at
    // once, and labels failures with the import kind.
    const auto expectUntouched = [&](const char *what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(doc.FFileName, saved);
        EXPECT_EQ(doc.caption(), caption);
        EXPECT_FALSE(doc.modified());
        EXPECT_EQ(doc.ProjectData.CShirota, 56);
        EXPECT_EQ(exportProject(doc), before);
        // the room keeps its window gain (read without moving the cursor, which marks the
        // project modified)
        const Table &rq = doc.RoomQuery;
        // Walks the rows by index with valueAt, because moving the cursor with locate would mark
        // the project modified.
        bool found = false;
        for (int i = 0; i < rq.rowCount(); ++i)
            if (rq.valueAt(i, rq.fieldIndex("R_NUM")).toInt() == 5) {
                found = true;
                EXPECT_GT(rq.valueAt(i, rq.fieldIndex("RES_OKNO")).toDouble(), 0);
            }
        EXPECT_TRUE(found);
    };

    // JSON: a project of Volgograd (band 48), whose solar table is damaged
    QJsonObject volgograd = smallProject({{"R_OKNO1_ORIENT", "З"},
                                          {"R_OKNO1_SHIRINA", 3},
                                          {"R_OKNO1_VYSOTA", 2},
                                          {"R_OKNO1_NUM", 1},
                                          {"R_OKNO1_K", 2.5}});
    // Replacing the project block switches the city to Волгоград. The refusal must name the
    // damaged file db_sumrad48.xml.
    volgograd["project"] = QJsonObject{{"Город", "Волгоград"}};
    try {
        importProject(volgograd, doc, &store.newProjectCities());
        ADD_FAILURE() << "imported without its solar table";
    } catch (const ProjectJsonError &e) {
        EXPECT_TRUE(e.message().contains("db_sumrad48.xml")) << e.message().toStdString();
    }
    expectUntouched("JSON");

    // a building model in the same city
    MappedBuilding building;
    MappedRoom room;
    room.number = 7;
    room.name = "Зал";
    room.area = 30;
    building.floors.push_back(MappedFloor{"Этаж 1", {room}});
    const int volgogradRow = findCity(store.newProjectCities(), "Волгоград");
    // The building import must throw the same error type and leave the saved project untouched,
    // just as the JSON import does.
    EXPECT_THROW(importBuilding(building, doc, store.newProjectCities(), volgogradRow), ProjectJsonError);
    expectUntouched("building");

    // with its table repaired, the same import replaces the project as a new, unsaved one
    QFile::remove(data.filePath("db_sumrad48.xml"));
    ASSERT_TRUE(QFile::copy(source.filePath("db_sumrad48.xml"), data.filePath("db_sumrad48.xml")));
    ReferenceStore fresh(&prompt);
    fresh.setDataFolder(data.path());
    fresh.openOnDemand();
    ASSERT_TRUE(fresh.reopenNewProjectCities());
    ProjectDocument other(&prompt);
    bindCalculation(fresh, other);
    // The second document starts from the same saved Kazan project, so the successful import
    // visibly replaces it.
    ASSERT_TRUE(other.LoadProject(saved));
    importProject(volgograd, other, &fresh.newProjectCities());
    // After a successful import the project is new: untitled, modified, latitude 48, and with a
    // window gain for room 5.
    EXPECT_EQ(other.FFileName, ProjectDocument::untitledName());
    EXPECT_TRUE(other.modified());
    EXPECT_EQ(other.ProjectData.CShirota, 48);
    ASSERT_TRUE(other.RoomQuery.locate("R_NUM", 5, false, false));
    EXPECT_GT(other.RoomQuery.value("RES_OKNO").toDouble(), 0);
}

// The one table of room input rules: each rule names a stored field, and what it says is what the
// JSON import, "new room" and the stored-value check of a project file do.
TEST(RoomInputRules, ImportNewRoomAndStoredCheckFollowTheTable)
{
    Doc d;
    const Table &layout = d.doc.RoomQuery;
    // For each rule: its field exists in the room layout and is not calculated; the lookup returns
    // this same rule object; a new-room choice is one of its items; its derived field exists; and
    // its range lies inside its stored span.
    for (const RoomInputRule &rule : roomInputRules()) {
        SCOPED_TRACE(rule.field.toStdString());
        const int pos = layout.fieldIndex(rule.field);
        ASSERT_GE(pos, 0);
        EXPECT_FALSE(layout.fieldDef(pos).isCalculated());
        EXPECT_EQ(roomInputRule(rule.field), &rule);
        if (rule.choices && rule.newRoom.isValid())
            EXPECT_TRUE(rule.choices->contains(rule.newRoom.toString()));
        if (!rule.derivedField.isEmpty())
            EXPECT_GE(layout.fieldIndex(rule.derivedField), 0);
        if (rule.range && rule.stored)
            EXPECT_TRUE(rule.stored->contains(rule.range->low) && rule.stored->contains(rule.range->high));
    }
    // A name with no rule looks up to nullptr.
    EXPECT_EQ(roomInputRule("R_RES_NOTHING"), nullptr);

    // the import takes each range's ends and refuses beyond them, naming the field
    for (const RoomInputRule &rule : roomInputRules()) {
        // R_NUM is left out of this loop. Every other rule that has a range is tested.
        if (!rule.range || rule.field == u"R_NUM")
            continue;
        SCOPED_TRACE(rule.field.toStdString());
        // Steps just past the high end: 0.01 for a fractional field and 1 for a whole one. R_AREA,
        // whose high end is 5000, gets 5000.01.
        const double beyond = rule.range->high + (rule.fractional ? 0.01 : 1);
        try {
            // Each refused import leaves d.doc as it was, so the same document is reused for every
            // rule.
            importProject(smallProject({{rule.field, beyond}}), d.doc, &refs().cities());
            ADD_FAILURE() << "accepted " << beyond;
        } catch (const ProjectJsonError &e) {
            EXPECT_TRUE(e.message().contains(rule.field)) << e.message().toStdString();
        }
    }
    // The ends themselves are accepted. R_AREA and the tilt sit at their high ends, and R_MAN at
    // its low end.
    importProject(smallProject({{"R_AREA", roomInputRule("R_AREA")->range->high},
                                {"R_OKNO2_UGOL", roomInputRule("R_OKNO2_UGOL")->range->high},
                                {"R_MAN", roomInputRule("R_MAN")->range->low}}),
                  d.doc, &refs().cities());
    Table &rq = d.doc.RoomQuery;
    ASSERT_TRUE(rq.locate("R_NUM", 5, false, false));
    EXPECT_EQ(rq.value("R_AREA").toDouble(), 5000);
    EXPECT_EQ(rq.value("R_OKNO2_UGOL").toInt(), 90);

    // an imported room and a new room take every value the table gives a new room, and the
    // values the choices derive
    const auto expectNewRoomValues = [&](const char *what) {
        SCOPED_TRACE(what);
        for (const RoomInputRule &rule : roomInputRules()) {
            if (!rule.newRoom.isValid())
                continue;
            EXPECT_EQ(rq.value(rule.field).toString(), rule.newRoom.toString()) << rule.field.toStdString();
            if (rule.derive)
                EXPECT_EQ(rq.value(rule.derivedField).toDouble(), *rule.derive(rule.newRoom.toString()))
                    << rule.derivedField.toStdString();
        }
    };
    // Room 5 was imported with only area, tilt and men given. Every other field with a new-room
    // value must hold that value, and its derived field must hold the value derive gives for it.
    expectNewRoomValues("import");
    // The editor's road for a second room: beginAddRoom, then addRoom under the same floor. It
    // must end up with the same new-room values.
    ASSERT_TRUE(d.doc.beginAddRoom());
    ASSERT_TRUE(d.doc.addRoom(6, "Склад", 22, "Этаж 1").added);
    ASSERT_TRUE(rq.locate("R_NUM", 6, false, false));
    expectNewRoomValues("new room");

    // a project file may hold what earlier versions let through, within the stored span
    Table loaded;
    // A bare table with the room layout. It is filled directly below without going through the
    // import.
    defineRoomQuery(loaded);
    loaded.setFiltered(false);
    // One row where every field is null except the three keys set next.
    std::vector<QVector<QVariant>> rows(1, QVector<QVariant>(loaded.fieldCount()));
    rows[0][loaded.fieldIndex("R_INC")] = 1;
    rows[0][loaded.fieldIndex("R_PARENT")] = 1;
    rows[0][loaded.fieldIndex("R_NUM")] = 1;
    // 6000 is above the import's high end of 5000 but inside the stored span, so checkStoredValues
    // returns no message. −1 lies outside the span and is refused.
    rows[0][loaded.fieldIndex("R_AREA")] = 6000.0;   // above the box, not negative
    loaded.replaceRows(rows);
    EXPECT_FALSE(checkStoredValues(loaded, layout, "RoomQuery").has_value());
    rows[0][loaded.fieldIndex("R_AREA")] = -1.0;
    loaded.replaceRows(rows);
    const auto refused = checkStoredValues(loaded, layout, "RoomQuery");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("R_AREA")) << refused->toStdString();
    // without a stored span, what the import takes: a wall K of −1000 or two billion people refuse the file
    rows[0][loaded.fieldIndex("R_AREA")] = 20.0;
    const struct {
        const char *field;
        QVariant value;
    } absurd[] = {{"R_STENA1_K", -1000.0}, {"R_MAN", 2147483647}, {"R_OKNO2_KALPHA", 5.0}, {"R_KROV_K", 1e9}};
    for (const auto &a : absurd) {
        // Each case changes a copy of the row set, so one field's bad value never carries into the
        // next case.
        auto bad = rows;
        bad[0][loaded.fieldIndex(a.field)] = a.value;
        loaded.replaceRows(bad);
        const auto why = checkStoredValues(loaded, layout, "RoomQuery");
        ASSERT_TRUE(why) << a.field;
        // These four fields have no stored span. The check falls back to the import range and
        // reports the field together with the range message.
        EXPECT_TRUE(why->contains(QString::fromLatin1(a.field)) && why->contains("вне допустимого диапазона"))
            << why->toStdString();
    }
}
