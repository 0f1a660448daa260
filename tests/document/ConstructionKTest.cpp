// One K for one construction: the catalog's computed K (its layers' resistance at the project's
// wind speed) is what a pick, an assignment and a room that already holds the construction get,
// also after a change of city changed the wind, and whatever order the catalog file keeps its
// fields in.

#include "document/CalcBinding.h"
#include "document/ConstructionAssign.h"
#include "document/ProjectDocument.h"
#include "refdata/ConstructionK.h"
#include "refdata/EnvelopePick.h"
#include "refdata/ReferenceStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

const QString kBrick = QStringLiteral("Кирпич 510 мм + штукатурка");

struct Project {
    QTemporaryDir dir;
    test::ScriptedPrompt prompt;
    std::unique_ptr<ReferenceStore> store;
    std::unique_ptr<ProjectDocument> doc;

    explicit Project(const std::function<void(const QString &folder)> &prepareData = {})
    {
        const QDir src(test::sourcePath("data/Xml_db"));
        for (const QString &f : src.entryList({"*.xml"}, QDir::Files))
            QFile::copy(src.filePath(f), dir.filePath(f));
        if (prepareData)
            prepareData(dir.path());
        store = std::make_unique<ReferenceStore>(&prompt);
        store->setDataFolder(dir.path());
        store->openOnDemand();
        doc = std::make_unique<ProjectDocument>(&prompt);
        bindCalculation(*store, *doc);
        EXPECT_TRUE(store->reopenNewProjectCities());
        Table &cities = store->newProjectCities();
        EXPECT_TRUE(cities.locate("City", "Москва"));   // no wind in summer
        doc->beginNewProject();
        doc->confirmNewProject(cities, true);
        doc->addFloor("1 этаж");
        const auto floor = doc->beginAddRoom();
        EXPECT_TRUE(floor);
        EXPECT_TRUE(doc->addRoom(1, "Офис", 22, *floor).added);
        Table &r = doc->RoomQuery;
        r.edit();
        r.setValue("R_STENA1_SHIRINA", 6.0);
        r.setValue("R_STENA1_VYSOTA", 3.0);
        r.setValue("R_STENA2_SHIRINA", 4.0);
        r.setValue("R_STENA2_VYSOTA", 3.0);
        r.post();
    }
    int brickPosition()
    {
        const QStringList entries = catalogEntries(store->walls());
        return int(entries.indexOf(kBrick));
    }
    double catalogK() { return constructionKOf(store->walls(), kBrick).value_or(-1); }
};

double brickRatio()
{
    return 0.7834586466165414;   // Σ δ/λ of its layers, as the catalog keeps it
}

}   // namespace

TEST(ConstructionKEverywhere, PickAssignAndTheRoomAgreeWithTheCatalogAfterAChangeOfCity)
{
    Project p;
    ASSERT_GE(p.brickPosition(), 0);
    EXPECT_DOUBLE_EQ(p.catalogK(), ConstructionK(brickRatio(), 0.0));
    copyEnvelope(p.store->walls(), p.brickPosition(), EnvelopeKind::Walls, 1, p.doc->RoomQuery);
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA1_K").toDouble(), p.catalogK());
    EXPECT_EQ(p.doc->RoomQuery.value("R_STENA1_VES").toInt(), 988);

    // another city, another wind: the catalog's K changes, and so does the room's
    ASSERT_TRUE(p.store->reopenChangeCityCities());
    Table &cities = p.store->changeCityCities();
    ASSERT_TRUE(cities.locate("City", "Санкт-Петербург"));   // 2,2 m/s
    p.doc->changeCity(cities);
    const double windy = ConstructionK(brickRatio(), 2.2);
    EXPECT_NE(windy, ConstructionK(brickRatio(), 0.0));
    EXPECT_DOUBLE_EQ(p.catalogK(), windy);
    ASSERT_TRUE(p.doc->RoomQuery.locate("R_NUM", 1, false, false));
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA1_K").toDouble(), windy);
    // a wall of a construction the catalog does not know keeps its K
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA2_K").toDouble(), 0.0);

    // the assignment gives the same K to every wall with an area
    const int key = p.doc->RoomQuery.value("R_INC").toInt();
    assignConstruction(*p.doc, p.store->walls(), p.brickPosition(), AssignKind::Walls, {key});
    ASSERT_TRUE(p.doc->RoomQuery.locate("R_NUM", 1, false, false));
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA1_K").toDouble(), windy);
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA2_K").toDouble(), windy);
}

TEST(ConstructionKEverywhere, ACatalogFileWithItsFieldsInAnotherOrderGivesTheSameValues)
{
    // the walls file with its mass before the name and the resistance first
    Project p([](const QString &folder) {
        const QString path = QDir(folder).filePath("db_tip_stenycomposit.xml");
        QByteArray xml = test::readAll(path);
        const QByteArray name = "<FIELD attrname=\"NAME_OGR\" fieldtype=\"string\" WIDTH=\"100\"/>\n";
        const QByteArray mass = "<FIELD attrname=\"MASSA_UD\" fieldtype=\"r8\"/>\n";
        ASSERT_TRUE(xml.contains(name + mass));
        xml.replace(name + mass, mass + name);
        test::writeAll(path, xml);
    });
    ASSERT_EQ(p.store->walls().fieldIndex("NAME_OGR"), 2) << "the file's order is kept";
    ASSERT_GE(p.brickPosition(), 0);
    copyEnvelope(p.store->walls(), p.brickPosition(), EnvelopeKind::Walls, 1, p.doc->RoomQuery);
    EXPECT_EQ(p.doc->RoomQuery.value("R_STENA1_NAME").toString(), kBrick);
    EXPECT_DOUBLE_EQ(p.doc->RoomQuery.value("R_STENA1_K").toDouble(), ConstructionK(brickRatio(), 0.0));
    EXPECT_EQ(p.doc->RoomQuery.value("R_STENA1_VES").toInt(), 988);
}
