// The project's own settings: the balance settings and the defaults of new rooms are kept in two
// optional records of the project file and blocks of the JSON document and read back as written;
// a file or document without them takes the program's settings once; an edit is one undo step; a
// new room, the blanks of a copied room and the rooms of a model import take the defaults.

#include "document/BuildingImport.h"
#include "document/ProjectJson.h"
#include "document/ProjectSettings.h"
#include "document/UndoJournal.h"
#include "model/DataFile.h"
#include "refdata/ReferenceLayouts.h"
#include "support/ShippedReferences.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Balance settings that the file, JSON and undo tests compare whole against what comes back, so
// every field set here must survive a save and a load.
BalanceSettings customBalance()
{
    BalanceSettings b;
    b.roomHumidity = 45;
    b.supplyDt = 7.5;
    // Goes through setAltitude, not a plain field, because a loaded project is then expected to
    // report its pressure as taken from a city altitude of 650 m and to hold the pressure derived
    // from it.
    b.setAltitude(650);
    b.bypassFactor = 0.15;
    return b;
}

// Starts from ofInputRules, so every field left alone keeps that value; the undo test relies on
// this when it compares an undone project back to ofInputRules.
RoomDefaults customDefaults()
{
    RoomDefaults d = RoomDefaults::ofInputRules();
    d.roomTemp = 24;
    d.wallColour = QStringLiteral("Светлая стена");
    d.roofKind = QStringLiteral("Чердачная хорошо проветриваемая кровля");
    d.lighting = QStringLiteral("Средняя");
    // 0.125 people per m² gives a 40 m² room 5 people, and 60 m³/h each gives it a flow of 300.
    // The copy and import tests expect both figures.
    d.peoplePerArea = 0.125;
    d.airPerPerson = 60;
    // The 2.8 reappears as a copied room's R_OKNO1_K, and the 0.8 reappears as R_OKNO3_KALPHA of a
    // new room and as R_OKNO1_KALPHA of an imported room.
    d.glazing = CatalogChoice{QStringLiteral("Двойное остекление в раздельных переплетах"), 2.8, 0.8};
    // The mass 918.4 is read back from the room's integer field R_STENA1_VES as 918.
    d.wall = CatalogChoice{QStringLiteral("Кирпичная стена 510 мм"), 1.05, 918.4};
    d.roof = CatalogChoice{QStringLiteral("Плита с утеплителем"), 0.4, 350};
    return d;
}

// A fixture with a new project: Moscow is located in the shipped climate table before the project
// is confirmed with that table, and the project has one floor to hold rooms.
struct Project : test::Doc {
    // Lives as long as the fixture. QTemporaryDir removes its directory on destruction, so saved
    // project files do not outlast the test.
    QTemporaryDir dir;
    Project()
    {
        ReferenceTable cities(ReferenceLayouts::forFile(QStringLiteral("db_klimat_rus.xml")));
        cities.loadOnce(test::sourcePath(QStringLiteral("data/Xml_db/db_klimat_rus.xml")));
        EXPECT_TRUE(cities.locate(QStringLiteral("City"), QStringLiteral("Москва"), false, false));
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);
        doc.addFloor(QStringLiteral("1 этаж"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Moves RoomQuery to its first row, the only floor here, before asking for a floor to add
    // under. An ASSERT failure ends only this helper, not the calling test.
    void addRoom(int number)
    {
        doc.RoomQuery.first();
        const auto floor = doc.beginAddRoom();
        ASSERT_TRUE(floor);
        ASSERT_TRUE(doc.addRoom(number, QStringLiteral("Офис"), 22, *floor).added);
    }
};

}   // namespace

// Covers four steps: a project saved with its own settings, the same file opened by a document
// with other program settings, the file stripped of both records, and a record written out of
// range.
TEST(ProjectSettings, AreKeptInTheFileAndReadBackAndAnOlderFileTakesTheProgramsOnce)
{
    Project p;
    p.addRoom(101);
    p.doc.balanceSettings = customBalance();
    p.doc.roomDefaults = customDefaults();
    const QString file = p.path("p.qtx2");
    p.doc.SaveProject(file);
    {
        // Reads the saved bytes directly to show that both records exist under DataSet,
        // independently of what LoadProject reads back.
        QByteArray bytes = test::readAll(file);
        TDataFile data(&bytes);
        EXPECT_TRUE(data.ReadData("DataSet", "BalanceSettings"));
        EXPECT_TRUE(data.ReadData("DataSet", "RoomDefaults"));
    }

    // another machine's program settings do not change a project that keeps its own
    test::Doc other;
    // Program values that differ from the custom ones, so any leak of them into a project that
    // keeps its own settings would break the equality checks below.
    other.doc.programBalance.roomHumidity = 60;
    other.doc.programRoomDefaults.roomTemp = 18;
    ASSERT_TRUE(other.doc.LoadProject(file));
    EXPECT_EQ(other.doc.balanceSettings, customBalance());
    EXPECT_EQ(other.doc.balanceSettings.pressureSource(QLocale::c()), "по высоте города, 650 м");
    // 101.325 · (1 − 2.25577e-5 · 650)^5.25588 = 101.325 · 0.985337^5.25588 = 101.325 · 0.925302
    EXPECT_NEAR(other.doc.balanceSettings.pressure, 93.756, 0.001);
    EXPECT_EQ(other.doc.roomDefaults, customDefaults());

    // a file of an earlier version: no records; it takes the program's, and keeps them once saved
    {
        QByteArray bytes = test::readAll(file);
        TDataFile data(&bytes);
        // Removing both records makes the file look like one from before these settings existed.
        data.Delete("DataSet", "BalanceSettings");
        data.Delete("DataSet", "RoomDefaults");
        test::writeAll(file, bytes);
    }
    ASSERT_TRUE(other.doc.LoadProject(file));
    EXPECT_EQ(other.doc.balanceSettings.roomHumidity, 60);
    EXPECT_EQ(other.doc.roomDefaults.roomTemp, 18);
    // Taking the program's settings on load does not count as an edit of the project.
    EXPECT_FALSE(other.doc.modified());
    other.doc.SaveProject(file);
    // Once saved, the file holds humidity 60, so the program's new 35 no longer reaches the
    // project on the next load.
    other.doc.programBalance.roomHumidity = 35;
    ASSERT_TRUE(other.doc.LoadProject(file));
    EXPECT_EQ(other.doc.balanceSettings.roomHumidity, 60);

    // a record out of its range refuses the file, naming it; the open project stays
    {
        QByteArray bytes = test::readAll(file);
        TDataFile data(&bytes);
        // Rewrites the record with humidity 95, outside the range of 10 to 90 % that the error
        // message is expected to state.
        QVariantMap values = balanceValues(customBalance());
        values["B_ROOM_PHI"] = 95.0;
        data.WriteStream("DataSet", "BalanceSettings", settingsPacket(values));
        test::writeAll(file, bytes);
    }
    EXPECT_FALSE(other.doc.LoadProject(file));
    EXPECT_TRUE(other.prompt.messages.back().text.contains("BalanceSettings"))
        << other.prompt.messages.back().text.toStdString();
    EXPECT_TRUE(other.prompt.messages.back().text.contains("от 10 до 90 %"));
    // The refused load leaves the project that was already open untouched.
    EXPECT_EQ(other.doc.balanceSettings.roomHumidity, 60);
}

// Covers JSON in three ways: a round trip of both blocks, a document without them that falls back
// to the program settings, and blocks with a bad value or an unknown key that are refused with
// ProjectJsonError.
TEST(ProjectSettings, AreInTheJsonDocumentAndADocumentWithoutThemTakesTheProgramsOnes)
{
    Project p;
    p.addRoom(101);
    p.doc.balanceSettings = customBalance();
    p.doc.roomDefaults = customDefaults();
    const QJsonObject json = exportProject(p.doc);
    ASSERT_TRUE(json.contains("balance"));
    // The altitude travels as the key B_ALTITUDE with the value 650.
    EXPECT_EQ(json["balance"].toObject()["B_ALTITUDE"].toDouble(), 650);

    test::Doc other;
    importProject(json, other.doc, &test::refs().cities());
    EXPECT_EQ(other.doc.balanceSettings, customBalance());
    EXPECT_EQ(other.doc.roomDefaults, customDefaults());

    QJsonObject bare = json;
    bare.remove("balance");
    bare.remove("roomDefaults");
    // Set before the bare import so the program value 9 can be told apart from the 7.5 of the
    // earlier import.
    other.doc.programBalance.supplyDt = 9;
    importProject(bare, other.doc, &test::refs().cities());
    EXPECT_EQ(other.doc.balanceSettings.supplyDt, 9);
    // A document without a balance block leaves the altitude unset.
    EXPECT_FALSE(other.doc.balanceSettings.altitude);
    EXPECT_EQ(other.doc.roomDefaults, RoomDefaults::ofInputRules());

    QJsonObject wrong = json;
    QJsonObject block = wrong["roomDefaults"].toObject();
    // A wall colour that is not one of the catalogue's choices; the message must name the block,
    // the key and the value.
    block["D_STENA_TIP"] = "Зеленая стена";
    wrong["roomDefaults"] = block;
    try {
        importProject(wrong, other.doc, &test::refs().cities());
        ADD_FAILURE() << "an unknown wall colour was taken";
    } catch (const ProjectJsonError &e) {
        EXPECT_EQ(e.message(), "roomDefaults: D_STENA_TIP \"Зеленая стена\" не является одним из вариантов");
    }
    QJsonObject unknown = json;
    QJsonObject balanceBlock = unknown["balance"].toObject();
    // An unknown key in a block is refused as well, not ignored.
    balanceBlock["B_FOG"] = 1;
    unknown["balance"] = balanceBlock;
    EXPECT_THROW(importProject(unknown, other.doc, &test::refs().cities()), ProjectJsonError);
    // The failed imports left the settings from the bare import in place.
    EXPECT_EQ(other.doc.balanceSettings.supplyDt, 9);
}

TEST(ProjectSettings, AnEditIsOneUndoStepAndAnnouncedEachWay)
{
    Project p;
    // The document is marked saved and clean here, so the check after both undos can expect it
    // unmodified.
    p.doc.undoJournal().markSaved();
    p.doc.SetModified(false);
    const int steps = p.doc.undoJournal().stack().count();
    QSignalSpy balance(&p.doc, &ProjectDocument::balanceSettingsChanged);
    QSignalSpy defaults(&p.doc, &ProjectDocument::roomDefaultsChanged);
    const BalanceSettings before = p.doc.balanceSettings;
    setProjectBalance(p.doc, customBalance());
    // The second call with equal settings adds no step and emits no signal.
    setProjectBalance(p.doc, customBalance());   // unchanged: no step
    setProjectRoomDefaults(p.doc, customDefaults());
    EXPECT_TRUE(p.doc.modified());
    // Two steps, one for the balance and one for the defaults; the repeated balance call adds
    // none.
    EXPECT_EQ(p.doc.undoJournal().stack().count(), steps + 2);
    EXPECT_EQ(p.doc.undoJournal().stack().undoText(), "Значения по умолчанию");
    p.doc.undoJournal().undo();
    EXPECT_EQ(p.doc.roomDefaults, RoomDefaults::ofInputRules());
    p.doc.undoJournal().undo();
    EXPECT_EQ(p.doc.balanceSettings, before);
    // Undoing both steps returns to the saved mark, so the document counts as unmodified.
    EXPECT_FALSE(p.doc.modified());
    p.doc.undoJournal().redo();
    EXPECT_EQ(p.doc.balanceSettings, customBalance());
    // Three balance signals come from the set, the undo and the redo; the two defaults signals
    // come from the set and the undo.
    EXPECT_EQ(balance.count(), 3);
    EXPECT_EQ(defaults.count(), 2);
}

TEST(RoomDefaults, ANewRoomAndTheBlanksOfACopyTakeThem)
{
    Project p;
    // The defaults are set before the room is added, so the new room takes them.
    p.doc.roomDefaults = customDefaults();
    p.addRoom(101);
    Table &rq = p.doc.RoomQuery;
    ASSERT_TRUE(rq.locate("R_NUM", 101, false, false));
    EXPECT_EQ(rq.asString("R_STENA2_TIP"), "Светлая стена");
    EXPECT_EQ(rq.value("R_STENA2_KOMEGA").toDouble(), 0.63);   // the colour's coefficient follows
    EXPECT_EQ(rq.asString("R_KROV_TIP"), "Чердачная хорошо проветриваемая кровля");
    EXPECT_EQ(rq.value("R_KROV_INDY").toDouble(), 0.75);
    EXPECT_EQ(rq.asString("R_LAMPNAGRUZKA"), "Средняя");
    // The lighting level "Средняя" brings its intensity of 40 into the room.
    EXPECT_EQ(rq.asInt("R_LAMPINT"), 40);
    EXPECT_EQ(rq.asString("R_OKNO3_NAME"), "Двойное остекление в раздельных переплетах");
    EXPECT_EQ(rq.value("R_OKNO3_KALPHA").toDouble(), 0.8);
    EXPECT_EQ(rq.value("R_STENA1_K").toDouble(), 1.05);
    EXPECT_EQ(rq.asInt("R_STENA1_VES"), 918);
    EXPECT_EQ(rq.asString("R_KROV_NAME"), "Плита с утеплителем");
    EXPECT_EQ(rq.asInt("R_MAN"), 0);   // no area yet

    // a room of an older project: blanks where the defaults did not exist; typed values stay
    rq.edit();
    rq.setValue("R_AREA", 40.0);
    rq.setValue("R_MAN", QVariant());
    rq.setValue("R_FLOW", QVariant());
    rq.setValue("R_STENA1_TIP", QVariant());
    rq.setValue("R_OKNO1_NAME", QString());
    rq.setValue("R_OKNO1_K", QVariant());
    rq.setValue("R_OKNO2_NAME", QString());
    rq.setValue("R_OKNO2_K", 3.2);   // typed by hand: not a blank group
    rq.setValue("R_KROV_TIP", "Бесчердачная кровля");
    rq.setValue("R_KROV_INDY", 1.0);
    rq.post();
    // The copy gets the number 102. Its blank groups are filled from the defaults, and the rest
    // are copied as they stand.
    p.doc.copyRoom();
    ASSERT_TRUE(rq.locate("R_NUM", 102, false, false));
    EXPECT_EQ(rq.asInt("R_MAN"), 5);      // 40 m² × 0.125
    EXPECT_EQ(rq.asInt("R_FLOW"), 300);   // 5 × 60 m³/h
    EXPECT_EQ(rq.asString("R_STENA1_TIP"), "Светлая стена");
    EXPECT_EQ(rq.value("R_OKNO1_K").toDouble(), 2.8);
    // R_OKNO2_K holds a typed 3.2, so the second window group is not blank and its empty name is
    // not filled.
    EXPECT_EQ(rq.asString("R_OKNO2_NAME"), "");
    EXPECT_EQ(rq.value("R_OKNO2_K").toDouble(), 3.2);
    // The roof kind was typed on the source, so the default kind does not replace it on the copy.
    EXPECT_EQ(rq.asString("R_KROV_TIP"), "Бесчердачная кровля");
    EXPECT_EQ(rq.value("R_KROV_INDY").toDouble(), 1.0);
}

TEST(RoomDefaults, AModelImportTakesTheOpenProjectsDefaultsWhereTheModelIsSilent)
{
    MappedBuilding b;
    MappedFloor floor;
    floor.name = QStringLiteral("Этаж 1");
    MappedRoom bare;   // no K anywhere, no people
    bare.number = 1;
    bare.name = QStringLiteral("Холл");
    bare.area = 40;
    bare.walls.push_back({0, 6, 3, 18, std::nullopt, {}, 150, false});
    bare.windows.push_back({4, 1.5, 1.5, 2, 0, 4.5, std::nullopt, std::nullopt, std::nullopt, {}});
    bare.roofArea = 40;
    bare.roofMass = 420;
    // Marks the roof mass as coming from the model's layers, so the imported room keeps 420 rather
    // than the default's 350.
    bare.roofMassFromLayers = true;
    // A copy of the bare room that is then given the model's own K values and people, which must
    // win over the defaults.
    MappedRoom described = bare;   // the model's K and people stand
    described.number = 2;
    described.walls[0].k = 0.35;
    described.walls[0].name = QStringLiteral("Стена модели");
    described.windows[0].k = 1.6;
    described.windows[0].kAlpha = 0.5;
    described.roofK = 0.25;
    described.people = 3;
    floor.rooms = {bare, described};
    b.floors.push_back(floor);

    Project p;
    p.doc.roomDefaults = customDefaults();
    // The room temperature 21 differs from the 24 of customDefaults, to show the import reads the
    // open project's defaults at the time of import.
    p.doc.roomDefaults.roomTemp = 21;
    p.doc.balanceSettings = customBalance();
    // Builds the project from the model with Moscow as its city.
    importBuilding(b, p.doc, test::refs().cities(), findCity(test::refs().cities(), "Москва"));
    EXPECT_EQ(p.doc.roomDefaults.roomTemp, 21);   // the new project keeps them
    EXPECT_EQ(p.doc.balanceSettings, customBalance());
    Table &rq = p.doc.RoomQuery;
    ASSERT_TRUE(rq.locate("R_NUM", 1, false, false));
    EXPECT_EQ(rq.asInt("R_TEMP"), 21);
    EXPECT_EQ(rq.asString("R_STENA1_NAME"), "Кирпичная стена 510 мм");
    EXPECT_EQ(rq.value("R_STENA1_K").toDouble(), 1.05);
    EXPECT_EQ(rq.asInt("R_STENA1_VES"), 918);   // the import's class gives way to the construction
    EXPECT_EQ(rq.value("R_OKNO1_KALPHA").toDouble(), 0.8);
    EXPECT_EQ(rq.value("R_KROV_K").toDouble(), 0.4);
    EXPECT_EQ(rq.asInt("R_KROV_VES"), 420);   // the model's layers stand
    EXPECT_EQ(rq.asString("R_STENA1_TIP"), "Светлая стена");
    EXPECT_EQ(rq.asInt("R_MAN"), 5);   // 40 m² × 0.125
    EXPECT_EQ(rq.asInt("R_FLOW"), 5 * 60);
    ASSERT_TRUE(rq.locate("R_NUM", 2, false, false));
    EXPECT_EQ(rq.value("R_STENA1_K").toDouble(), 0.35);
    EXPECT_EQ(rq.asString("R_STENA1_NAME"), "Стена модели");
    EXPECT_EQ(rq.value("R_OKNO1_K").toDouble(), 1.6);
    EXPECT_EQ(rq.value("R_KROV_K").toDouble(), 0.25);
    EXPECT_EQ(rq.asInt("R_MAN"), 3);
    // 180 comes from the model's 3 people times the default 60 m³/h per person.
    EXPECT_EQ(rq.asInt("R_FLOW"), 180);
}
