// What a gbXML model says of a space beyond its envelope reaches the room: the mass of walls and
// roofs from the layers of their constructions (else the class chosen for the import), people,
// lighting and equipment power; the room number from Number or a leading token that is wholly a
// number (which then leaves the name); of sectors of equal area the afternoon sun decides.

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "document/BuildingImport.h"
#include "document/ProjectJson.h"
#include "model/RoomEquipment.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::refs;

namespace {

// Builds one CartesianPoint element whose three Coordinate children hold x, y and z in that order.
QString point(double x, double y, double z)
{
    return QStringLiteral("<CartesianPoint><Coordinate>%1</Coordinate><Coordinate>%2</Coordinate>"
                          "<Coordinate>%3</Coordinate></CartesianPoint>")
        .arg(x)
        .arg(y)
        .arg(z);
}

// Wraps the points in a single PolyLoop under PlanarGeometry, so each surface has exactly one
// outline and one adjacent space. The order of the points sets which way the surface faces.
QString surface(const QString &id, const QString &type, const QString &construction, const QString &space,
                const QList<std::array<double, 3>> &points)
{
    QString loop;
    for (const auto &p : points)
        loop += point(p[0], p[1], p[2]);
    // Arguments fill %1 to %5 in turn: id, surfaceType, constructionIdRef, spaceIdRef and the
    // loop.
    return QStringLiteral("<Surface id=\"%1\" surfaceType=\"%2\" constructionIdRef=\"%3\">"
                          "<AdjacentSpaceId spaceIdRef=\"%4\"/><PlanarGeometry><PolyLoop>%5</PolyLoop>"
                          "</PlanarGeometry></Surface>")
        .arg(id, type, construction, space, loop);
}

// A 5 × 5 × 3 m room with four walls of 15 m² (north, east and west of brick with layers, south
// of a construction without them), a roof without layers; and a hall without storey.
QByteArray model()
{
    // All lengths are in metres, matching the model's lengthUnit, so no conversion applies.
    const double w = 5, d = 5, h = 3;
    QString surfaces;
    // The south outline runs (0,0,0) → (5,0,0) → (5,0,3). The cross product of the first two
    // edges, (5,0,0) × (0,0,3) = (0,−15,0), faces −Y. With no CADModelAzimuth, −Y is south. Each
    // wall is 5 × 3 = 15 m².
    surfaces += surface("south", "ExteriorWall", "cPanel", "sp1", {{0, 0, 0}, {w, 0, 0}, {w, 0, h}, {0, 0, h}});
    surfaces += surface("north", "ExteriorWall", "cBrick", "sp1", {{w, d, 0}, {0, d, 0}, {0, d, h}, {w, d, h}});
    surfaces += surface("east", "ExteriorWall", "cBrick", "sp1", {{w, 0, 0}, {w, d, 0}, {w, d, h}, {w, 0, h}});
    surfaces += surface("west", "ExteriorWall", "cBrick", "sp1", {{0, d, 0}, {0, 0, 0}, {0, 0, h}, {0, d, h}});
    surfaces += surface("roof", "Roof", "cRoof", "sp1", {{0, 0, h}, {w, 0, h}, {w, d, h}, {0, d, h}});
    // sp2 has no buildingStoreyIdRef. sp3 has a Number, and sp1's leading token "1-03" is not
    // wholly a number. The Brick layer's mass is 0.51 m × 1800 + 20 mm = 0.02 m × 1700 = 918 + 34
    // = 952 kg/m². The Millimeters unit on m2 checks the thickness conversion.
    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\"?><gbXML version=\"0.37\" lengthUnit=\"Meters\" areaUnit=\"SquareMeters\">"
            "<Campus><Building>"
            "<BuildingStorey id=\"s1\"><Name>1 этаж</Name><Level>0</Level></BuildingStorey>"
            "<Space id=\"sp1\" buildingStoreyIdRef=\"s1\"><Name>1-03 Analytical Space</Name><Area>25</Area>"
            "<PeopleNumber unit=\"NumberOfPeople\">4</PeopleNumber>"
            "<LightPowerPerArea unit=\"WattPerSquareMeter\">10.76</LightPowerPerArea>"
            "<EquipPowerPerArea unit=\"WattPerSquareFoot\">1</EquipPowerPerArea></Space>"
            "<Space id=\"sp2\"><Name>1 Вестибюль</Name><Area>10</Area></Space>"
            "<Space id=\"sp3\" buildingStoreyIdRef=\"s1\"><Name>12 Склад</Name><Number>12</Number><Area>8</Area></Space>"
            "</Building>%1</Campus>"
            "<Construction id=\"cBrick\"><U-value unit=\"WPerSquareMeterK\">1.06</U-value><LayerId layerIdRef=\"l1\"/>"
            "<Name>Кирпич 510</Name></Construction>"
            "<Construction id=\"cPanel\"><U-value unit=\"WPerSquareMeterK\">0.5</U-value><Name>Панель</Name></Construction>"
            "<Construction id=\"cRoof\"><U-value unit=\"WPerSquareMeterK\">0.3</U-value><Name>Кровля</Name></Construction>"
            "<Layer id=\"l1\"><MaterialId materialIdRef=\"m1\"/><MaterialId materialIdRef=\"m2\"/></Layer>"
            "<Material id=\"m1\"><Name>Кирпич</Name><Thickness unit=\"Meters\">0.51</Thickness>"
            "<Density unit=\"KgPerCubicM\">1800</Density></Material>"
            "<Material id=\"m2\"><Name>Штукатурка</Name><Thickness unit=\"Millimeters\">20</Thickness>"
            "<Density unit=\"KgPerCubicM\">1700</Density></Material>"
            "</gbXML>")
            .arg(surfaces);
    return xml.toUtf8();
}

// Searches the floors in order and returns the first room with exactly that name, or nullptr when
// none matches.
const MappedRoom *roomNamed(const MappedBuilding &b, const QString &name)
{
    for (const MappedFloor &f : b.floors)
        for (const MappedRoom &r : f.rooms)
            if (r.name == name)
                return &r;
    return nullptr;
}

// Sector indices for the four walls the model faces, compared directly with
// MappedWall::orientation.
enum { N = 0, E = 2, S = 4, W = 6 };

}   // namespace

TEST(GbXmlLoads, MassFromLayersElseTheChosenClassLogged)
{
    const BuildingModel m = readGbXml(model());
    // The optional mass is present only for a construction with layers; cPanel lists none.
    EXPECT_DOUBLE_EQ(*constructionMass(m, m.constructions.value("cBrick")), 0.51 * 1800 + 0.02 * 1700);
    EXPECT_FALSE(constructionMass(m, m.constructions.value("cPanel")));

    // Each import class has a fixed mass: Medium 150, Heavy 400, Light 30. It is used only where
    // layers are absent.
    for (const auto &[choice, mass] : {std::pair{ImportMass::Medium, 150.0}, std::pair{ImportMass::Heavy, 400.0},
                                       std::pair{ImportMass::Light, 30.0}}) {
        MapOptions options;
        options.defaultMass = choice;
        const MappedBuilding b = mapBuilding(m, options);
        const MappedRoom *r = roomNamed(b, "1-03 Analytical Space");
        ASSERT_NE(r, nullptr);
        for (const MappedWall &w : r->walls) {
            // Only the south wall lacks layers, so it alone takes the class mass. North, east and
            // west keep 952.
            EXPECT_EQ(w.massFromLayers, w.orientation != S) << w.orientation;
            EXPECT_DOUBLE_EQ(w.mass, w.orientation == S ? mass : 952.0) << w.orientation;
        }
        // The roof construction has no layers either, so it follows the class on every pass.
        EXPECT_DOUBLE_EQ(r->roofMass, mass);
        EXPECT_FALSE(r->roofMassFromLayers);
        EXPECT_TRUE(b.converted.join('\n').contains(importMassText(choice))) << b.converted.join('\n').toStdString();
    }
    // Without options the medium class applies, which is why the project import below expects 150.
    EXPECT_EQ(MapOptions().defaultMass, ImportMass::Medium);
}

TEST(GbXmlLoads, EqualSectorsKeepTheAfternoonSunAndNumbersComeWhole)
{
    const MappedBuilding b = mapBuilding(readGbXml(model()));
    const MappedRoom *r = roomNamed(b, "1-03 Analytical Space");
    ASSERT_NE(r, nullptr);
    QList<int> kept;
    for (const MappedWall &w : r->walls)
        kept << w.orientation;
    std::sort(kept.begin(), kept.end());
    // All four walls are 15 m², so area alone cannot pick three sectors. North is the one dropped,
    // and a remark names its sector.
    EXPECT_EQ(kept, (QList<int>{E, S, W})) << "of four equal walls the north one goes";
    EXPECT_TRUE(r->remarks.join(' ').contains("ориентации С")) << r->remarks.join(' ').toStdString();

    // "1-03" is no number: the hall's "1" is free for it, and its name does not repeat it
    const MappedRoom *hall = roomNamed(b, "Вестибюль");
    ASSERT_NE(hall, nullptr);
    // The hall's leading "1" is wholly a number, so it becomes the number and leaves the name
    // "Вестибюль".
    EXPECT_EQ(hall->number, 1);
    // 1 is taken and sp1's token is not a number, so it gets the next free number, 2, and keeps
    // its full name.
    EXPECT_EQ(r->number, 2);
    const MappedRoom *store = roomNamed(b, "Склад");
    ASSERT_NE(store, nullptr);
    // Number wins over the name's token. Both are 12 here, and the name is stripped to "Склад".
    EXPECT_EQ(store->number, 12);
}

TEST(GbXmlLoads, PeopleLightingAndEquipmentReachTheRooms)
{
    const MappedBuilding b = mapBuilding(readGbXml(model()));
    const MappedRoom *r = roomNamed(b, "1-03 Analytical Space");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->people.value_or(-1), 4);
    EXPECT_DOUBLE_EQ(r->lightingPerArea.value_or(-1), 10.76);
    // 1 W/ft² over 0.09290304 m²/ft² is about 10.764 W/m².
    EXPECT_NEAR(r->equipmentPerArea.value_or(-1), 1 / 0.09290304, 1e-9);
    // No PeopleNumber in the model leaves the optional empty rather than zero.
    EXPECT_FALSE(roomNamed(b, "Вестибюль")->people);

    test::ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    refs().attach(doc);
    // The room checks below read sp1 by its assigned number 2 from the numbering test.
    const int kazan = findCity(refs().cities(), "Казань");
    importBuilding(b, doc, refs().cities(), kazan);
    Table &rq = doc.RoomQuery;
    ASSERT_TRUE(rq.locate("R_NUM", 2, false, false));
    EXPECT_EQ(rq.value("R_NAME").toString(), "1-03 Analytical Space");
    EXPECT_EQ(rq.value("R_MAN").toInt(), 4);
    EXPECT_EQ(rq.value("R_LAMPNAGRUZKA").toString(), "Иное");
    // 10.76 W/m² is stored as a whole number, 11.
    EXPECT_EQ(rq.value("R_LAMPINT").toInt(), 11);
    EXPECT_GT(rq.value("RES_LAMP").toDouble(), 0.0);
    EXPECT_GT(rq.value("RES_PEOPLE").toDouble(), 0.0);
    // 1 W/ft² = 10,76 W/m² × 25 m² = 269 W, listed as the room's equipment
    EXPECT_DOUBLE_EQ(rq.value("RES_DRUGOE").toDouble(), 269.0);
    // The equipment load is a single list entry keyed by the room's R_INC, with its per-unit power
    // equal to the room total.
    const EquipmentList list = equipmentOf(doc.RoomEquipment, rq.value("R_INC").toInt());
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_DOUBLE_EQ(list.items[0].perUnit, 269.0);
    EXPECT_TRUE(list.items[0].name.startsWith("Оборудование по модели")) << list.items[0].name.toStdString();
    // wall and roof masses: 952 from the layers, the medium class elsewhere
    for (int n = 1; n <= 3; ++n) {
        // Walls are written in groups 1 to 3 with prefixes R_STENA1_ to R_STENA3_. The check keys
        // on each group's orientation text, not on its slot.
        const QString p = QStringLiteral("R_STENA%1_").arg(n);
        // "Ю" is the south group, whose construction has no layers, so it takes the medium 150.
        // The rest take 952.
        EXPECT_EQ(rq.value(p + "VES").toInt(), rq.value(p + "ORIENT").toString() == "Ю" ? 150 : 952) << n;
    }
    // The layerless roof also gets the medium class mass.
    EXPECT_EQ(rq.value("R_KROV_VES").toInt(), 150);
}
