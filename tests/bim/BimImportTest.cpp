// Building models from outside: the gbXML reader gives polygons in metres whatever the model's
// units, refuses what is not a gbXML model or could expand entities; the mapping gives floors in
// ascending level, rooms with the areas and sectors worked out by hand below, never drops a sector
// silently, and the import builds a recalculated project whose rooms hold exactly those groups.

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "document/BuildingImport.h"
#include "document/InputChecks.h"
#include "document/ProjectJson.h"
#include "support/ScriptedPrompt.h"
#include "MappedLookup.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::refs;
using namespace kelvara::test;

namespace {

constexpr double kFt = 0.3048;
constexpr double kSqFt = kFt * kFt;

BuildingModel feetModel() { return readGbXmlFile(test::dataPath("bim/two_storeys_feet.xml")); }
BuildingModel metresModel() { return readGbXmlFile(test::dataPath("bim/office_metres.xml")); }

}   // namespace

TEST(GbXml, SectorsOfAzimuthFollowTheWallOrientationList)
{
    const std::pair<double, int> cases[] = {{0, N},    {22.49, N}, {22.5, NE}, {337.5, N},  {337.49, NW},
                                            {90, E},   {180, S},   {200, S},   {202.5, SW}, {270, W},
                                            {-45, NW}, {405, NE},  {135, SE}};
    for (const auto &[azimuth, sector] : cases)
        EXPECT_EQ(sectorOfAzimuth(azimuth), sector) << azimuth;
}

TEST(GbXml, LooksLikeXmlTellsAModelFromAJsonProject)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"<?xml version=\"1.0\"?><gbXML/>", true},
        {"\xEF\xBB\xBF \r\n<gbXML/>", true},
        {QByteArray("\xFF\xFE<\0g\0", 6), true},   // UTF-16, little-endian
        {QByteArray("\xFE\xFF\0<\0g", 6), true},   // UTF-16, big-endian
        {"{\"format\": \"kelvara-project\"}", false},
        {"  [1]", false},
        {"", false},
    };
    for (const auto &[head, xml] : cases)
        EXPECT_EQ(looksLikeXml(head), xml) << head.toHex().toStdString();
}

TEST(GbXml, ReaderConvertsFeetAndKeepsOnlyPlanarPolygons)
{
    const BuildingModel m = feetModel();
    EXPECT_EQ(m.lengthUnit, "Feet");
    ASSERT_EQ(m.storeys.size(), 2u);
    EXPECT_DOUBLE_EQ(m.storeys[0].level, 10 * kFt);
    ASSERT_EQ(m.spaces.size(), 5u);
    EXPECT_DOUBLE_EQ(*m.spaces[0].area, 400 * kSqFt);
    EXPECT_EQ(m.spaces[0].number, "201");
    // the shell geometry of 101 is not its floor polygon; 102 has only its planar geometry
    EXPECT_TRUE(m.spaces[2].floorPolygon.empty());
    EXPECT_EQ(m.spaces[3].floorPolygon.size(), 4u);
    const BimSurface &south = m.surfaces.front();
    EXPECT_EQ(south.id, "w101s");
    EXPECT_EQ(south.polygon.size(), 4u);   // not the rectangular geometry's point
    EXPECT_DOUBLE_EQ(south.polygon[1].x, 20 * kFt);
    EXPECT_EQ(south.openings.size(), 3u);
    // U-values in Btu/(h·ft²·°F) and a coefficient in percent
    EXPECT_NEAR(*m.constructions.value("croof").u, 0.05 * 5.678263, 1e-9);
    EXPECT_NEAR(*m.windowTypes.value("wt2").shgc, 0.40, 1e-12);
}

TEST(GbXml, ReaderRefusesWhatIsNotAModelAndNeverExpandsEntities)
{
    const struct {
        const char *xml;
        const char *message;
    } cases[] = {
        {"<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"/>", "корневой элемент <DATAPACKET>"},
        {"<!DOCTYPE gbXML [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><gbXML>&x;</gbXML>", "DTD"},
        {"<!DOCTYPE gbXML [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><gbXML>&b;</gbXML>", "DTD"},
        {"<gbXML lengthUnit=\"Furlongs\"/>", "lengthUnit=\"Furlongs\""},
        {"<gbXML><Campus><Surface></Campus></gbXML>", "Ошибка XML в строке 1"},
        {"", "нет элементов XML"},
    };
    for (const auto &c : cases) {
        try {
            readGbXml(QByteArray(c.xml));
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const BimError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(GbXml, ReaderRefusesAFileAbove200MegabytesUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxModelBytes + 1));   // sparse: no 200 MB are written
    f.close();
    try {
        readGbXmlFile(path);
        ADD_FAILURE() << "a file above 200 MB was read";
    } catch (const BimError &e) {
        EXPECT_TRUE(e.message().contains("больше 200 МБ")) << e.message().toStdString();
    }
}

TEST(GbXml, FeetModelMapsOntoFloorsAndRoomsWithHandComputedAreas)
{
    const MappedBuilding b = mapBuilding(feetModel());
    // floors in ascending level though the model lists the upper storey first
    ASSERT_EQ(b.floors.size(), 2u);
    EXPECT_EQ(b.floors[0].name, "Этаж 1");
    EXPECT_EQ(b.floors[1].name, "Этаж 2");
    ASSERT_EQ(b.roomCount(), 5);

    // numbers: <Number>, else the name's leading token when it is wholly a number, else the next
    // free from 1; the name does not repeat the number it leads with
    const MappedRoom *r101 = room(b, 101);
    ASSERT_TRUE(r101);
    EXPECT_EQ(r101->name, "Офис");
    ASSERT_TRUE(room(b, 102) && room(b, 201));
    EXPECT_EQ(room(b, 1)->name, "Склад");
    EXPECT_EQ(room(b, 2)->name, "Атриум");
    EXPECT_TRUE(room(b, 1)->unconditioned);

    // 101: 20 × 20 ft; south wall 20 × 10 ft with two windows 4 × 5 ft and an opaque door 3 × 7 ft
    // (the door stays wall); west wall a trapezoid 20 ft long, 10 ft and 14 ft high; north wall
    // 20 × 10 ft with a window 6 × 4 ft; the east wall is interior.
    EXPECT_NEAR(r101->area, 400 * kSqFt, 0.005);   // to 0.01 m²
    ASSERT_EQ(r101->walls.size(), 3u);
    const MappedWall *south = wall(*r101, S);
    ASSERT_TRUE(south);
    EXPECT_NEAR(south->area, (200 - 2 * 20) * kSqFt, 1e-9);
    EXPECT_NEAR(south->height, 3.05, 1e-12);   // 10 ft to the centimetre
    EXPECT_NEAR(south->width * south->height, south->area, 0.005);
    const MappedWall *west = wall(*r101, W);
    ASSERT_TRUE(west);
    EXPECT_NEAR(west->area, 20 * (10 + 14) / 2.0 * kSqFt, 1e-9);   // not 20 × 14 of its bounding box
    EXPECT_NEAR(west->height, 4.27, 1e-12);
    EXPECT_NEAR(west->width * west->height, west->area, 0.005);
    const MappedWall *north = wall(*r101, N);
    ASSERT_TRUE(north);
    EXPECT_NEAR(north->area, (200 - 24) * kSqFt, 1e-9);
    EXPECT_EQ(north->k, 0.35);
    EXPECT_EQ(north->name, "Стена кирпичная");
    ASSERT_EQ(r101->windows.size(), 2u);
    const MappedWindow *southWindows = window(*r101, S);
    ASSERT_TRUE(southWindows);
    EXPECT_EQ(southWindows->count, 2);
    EXPECT_NEAR(southWindows->height, 1.52, 1e-12);
    EXPECT_NEAR(southWindows->width * southWindows->height * southWindows->count, 40 * kSqFt, 0.005);
    EXPECT_EQ(southWindows->tilt, 0);
    EXPECT_EQ(southWindows->k, 1.8);
    // the model's SHGC 0.60 is a fraction of the incident radiation: Kα = 0.60 ⁄ 0.87 = 0.69
    EXPECT_EQ(southWindows->shgc, 0.6);
    EXPECT_EQ(southWindows->kAlpha, 0.69);
    EXPECT_EQ(southWindows->name, "Двухкамерный стеклопакет");
    const MappedWindow *northWindow = window(*r101, N);
    ASSERT_TRUE(northWindow);
    EXPECT_EQ(northWindow->count, 1);
    EXPECT_NEAR(northWindow->area, 24 * kSqFt, 1e-9);
    EXPECT_EQ(r101->roofArea, 0);

    // 102: floor area from its polygon; east wall 20 × 10 ft less a glazed sliding door 6 × 7 ft
    const MappedRoom *r102 = room(b, 102);
    EXPECT_NEAR(r102->area, 400 * kSqFt, 0.005);
    EXPECT_NEAR(wall(*r102, E)->area, (200 - 42) * kSqFt, 1e-9);
    const MappedWindow *door = window(*r102, E);
    ASSERT_TRUE(door);
    EXPECT_NEAR(door->area, 42 * kSqFt, 1e-9);
    EXPECT_EQ(door->k, 2.839);       // 0.5 Btu/(h·ft²·°F)
    EXPECT_EQ(door->kAlpha, 0.46);   // 40 % ⁄ 0.87
    EXPECT_TRUE(b.converted.join('\n').contains("окна ориентации Ю — Kα 0,69 из SHGC модели 0,6 (Kα = g ⁄ 0,87)"))
        << b.converted.join('\n').toStdString();

    // 201: roof 20 × 20 ft less a skylight 4 × 4 ft; the skylight is the horizontal group, tilt 90
    const MappedRoom *r201 = room(b, 201);
    EXPECT_NEAR(r201->roofArea, (400 - 16) * kSqFt, 0.005);
    EXPECT_EQ(r201->roofK, 0.284);
    EXPECT_EQ(r201->roofName, "Кровля плоская");
    const MappedWindow *sky = window(*r201, H);
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->count, 1);
    EXPECT_EQ(sky->tilt, 90);
    EXPECT_NEAR(sky->width * sky->height, 16 * kSqFt, 0.005);
    EXPECT_NEAR(window(*r201, S)->area, 25 * kSqFt, 1e-9);
    EXPECT_NEAR(wall(*r201, S)->area, (200 - 25) * kSqFt, 1e-9);
}

TEST(GbXml, SectorsBeyondThreeAndBadSurfacesAreNamedNeverDroppedSilently)
{
    const MappedBuilding b = mapBuilding(feetModel());
    // Атриум: walls 10 ft high facing N (10 ft long), NE (8), E (12), SE (6), S (14)
    const MappedRoom *atrium = room(b, 2);
    ASSERT_TRUE(atrium);
    ASSERT_EQ(atrium->walls.size(), 3u);
    EXPECT_NEAR(wall(*atrium, S)->area, 140 * kSqFt, 1e-9);
    EXPECT_NEAR(wall(*atrium, E)->area, 120 * kSqFt, 1e-9);
    EXPECT_NEAR(wall(*atrium, N)->area, 100 * kSqFt, 1e-9);
    EXPECT_FALSE(atrium->walls[0].k);   // no construction in the model: left to the catalog
    EXPECT_EQ(atrium->remarks, QStringList({"Стены ориентации СВ, 7,4 м², не учтены: не более трех ориентаций",
                                            "Стены ориентации ЮВ, 5,6 м², не учтены: не более трех ориентаций"}));
    const QString log = b.leftOut.join('\n');
    EXPECT_TRUE(log.contains("Помещение 2 Атриум: Стены ориентации СВ, 7,4 м², не учтены")) << log.toStdString();
    EXPECT_TRUE(log.contains("Поверхность bad1 (ExteriorWall) пропущена: в контуре менее трех точек"));
    EXPECT_TRUE(log.contains("Поверхность bad2 (Roof) пропущена: координата не является конечным числом"));
    EXPECT_TRUE(log.contains("Поверхности InteriorWall: 1"));
    EXPECT_TRUE(log.contains("Поверхности Shade: 1"));
    EXPECT_TRUE(b.merged.join('\n').contains("Помещение 101 Офис: непрозрачных дверей и проемов 1"));
    EXPECT_TRUE(b.warnings.join('\n').contains("Помещение 1 Склад: неотапливаемое"));
}

TEST(GbXml, MetresModelTurnedByItsAzimuthAndWithoutStorey)
{
    const MappedBuilding b = mapBuilding(metresModel());
    ASSERT_EQ(b.floors.size(), 1u);
    EXPECT_EQ(b.floors[0].name, "Без этажа");
    const MappedRoom &r = b.floors[0].rooms.at(0);
    EXPECT_EQ(r.number, 1);
    EXPECT_DOUBLE_EQ(r.area, 20);   // its 5 × 4 m floor polygon
    // model +Y is true east (CADModelAzimuth 90): the wall facing +Y is east, the one facing -X north
    ASSERT_EQ(r.walls.size(), 2u);
    EXPECT_EQ(r.walls[0].orientation, N);
    EXPECT_DOUBLE_EQ(r.walls[0].area, 12);
    EXPECT_DOUBLE_EQ(r.walls[0].height, 3);
    EXPECT_DOUBLE_EQ(r.walls[0].width, 4);
    EXPECT_EQ(r.walls[1].orientation, E);
    EXPECT_DOUBLE_EQ(r.walls[1].area, 15 - 3);
    ASSERT_EQ(r.windows.size(), 1u);
    EXPECT_EQ(r.windows[0].orientation, E);
    EXPECT_DOUBLE_EQ(r.windows[0].width, 1.5);
    EXPECT_DOUBLE_EQ(r.windows[0].height, 2);
    EXPECT_DOUBLE_EQ(r.roofArea, 20);
}

TEST(GbXml, StoreyOptionAndTheRoomLimit)
{
    MapOptions one;
    one.storey = "этаж 2";
    const MappedBuilding b = mapBuilding(feetModel(), one);
    ASSERT_EQ(b.floors.size(), 1u);
    EXPECT_EQ(b.floors[0].name, "Этаж 2");
    EXPECT_EQ(b.roomCount(), 2);

    one.storey = "Подвал";
    EXPECT_THROW(mapBuilding(feetModel(), one), BimError);

    BuildingModel many;
    for (int i = 0; i < 1000; ++i)
        many.spaces.push_back(BimSpace{QString::number(i), {}, QStringLiteral("П%1").arg(i), {}, {}, 10.0, {}});
    try {
        mapBuilding(many);
        ADD_FAILURE() << "1000 spaces accepted";
    } catch (const BimError &e) {
        EXPECT_TRUE(e.message().contains("1000 помещений")) << e.message().toStdString();
    }
}

TEST(GbXml, ImportBuildsARecalculatedProjectWithTheRemarksAsInputChecks)
{
    test::ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    refs().attach(doc);
    const MappedBuilding b = mapBuilding(feetModel());
    importBuilding(b, doc, refs().cities(), findCity(refs().cities(), " москва "));
    EXPECT_EQ(doc.QueryProjectData.asString("Город"), "Москва");
    EXPECT_EQ(doc.FFileName, ProjectDocument::untitledName());
    EXPECT_TRUE(doc.modified());

    Table &rq = doc.RoomQuery;
    ASSERT_EQ(rq.rowCount(), 2 + 5);
    ASSERT_TRUE(rq.locate("R_NUM", 101));
    EXPECT_EQ(rq.asString("R_NUMNAME"), "101 Офис");
    EXPECT_EQ(rq.asString("R_ETAZH"), "Этаж 1");
    // the groups in sector order: north, south, west
    EXPECT_EQ(rq.asString("R_STENA1_ORIENT"), "С");
    EXPECT_EQ(rq.asInt("R_STENA2_ORIND"), S);
    EXPECT_EQ(rq.asString("R_STENA3_ORIENT"), "З");
    EXPECT_NEAR(rq.value("R_STENA3_AREA").toDouble(), 240 * kSqFt, 0.005);
    EXPECT_EQ(rq.asString("R_OKNO2_ORIENT"), "Ю");
    EXPECT_EQ(rq.asInt("R_OKNO2_NUM"), 2);
    EXPECT_EQ(rq.value("R_OKNO2_KALPHA").toDouble(), 0.69);
    EXPECT_EQ(rq.asString("R_OKNO2_ZASHITATIP"), "Без затеняющих устройств");   // what a new room gets
    EXPECT_GT(rq.value("RES_OKNO").toDouble(), 0);
    EXPECT_GT(rq.value("RES_STENA").toDouble(), 0);
    ASSERT_TRUE(rq.locate("R_NUM", 201));
    EXPECT_EQ(rq.asString("R_OKNO2_ORIENT"), "Г");
    EXPECT_EQ(rq.asInt("R_OKNO2_UGOL"), 90);
    EXPECT_NEAR(rq.value("R_KROV_AREA").toDouble(), 384 * kSqFt, 0.005);
    EXPECT_GT(rq.value("RES_KROVLJA").toDouble(), 0);

    QStringList remarks;
    for (const InputWarning &w : checkInputs(doc))
        if (w.number == 2)
            remarks << w.reason;
    EXPECT_TRUE(remarks.contains("Стены ориентации СВ, 7,4 м², не учтены: не более трех ориентаций"))
        << remarks.join('\n').toStdString();

    // an unknown city names near matches, and the open project stays
    try {
        findCity(refs().cities(), "Масква");
        ADD_FAILURE() << "unknown city accepted";
    } catch (const ProjectJsonError &e) {
        EXPECT_TRUE(e.message().contains("Москва")) << e.message().toStdString();
    }
}

TEST(GbXml, SlopedSkylightTakesTheTiltOfTheWindowTiltField)
{
    // a roof 4 × 2 m sloped 30° facing south with a skylight 1 × 1 m in its plane: the glazing is
    // 60° from vertical (0 vertical, 90 horizontal), in the horizontal group "Г"
    const double c = std::cos(30 * 3.14159265358979323846 / 180), s = 0.5;
    BuildingModel m;
    m.spaces.push_back(BimSpace{"sp", {}, "Мансарда", {}, {}, 20.0, {}});
    BimSurface roof;
    roof.id = "r";
    roof.type = "Roof";
    roof.adjacentSpace = "sp";
    roof.polygon = {{0, 0, 3}, {4, 0, 3}, {4, 2 * c, 3 + 2 * s}, {0, 2 * c, 3 + 2 * s}};
    BimOpening sky;
    sky.type = "OperableSkylight";
    sky.polygon = {
        {1, 0.5 * c, 3 + 0.5 * s}, {2, 0.5 * c, 3 + 0.5 * s}, {2, 1.5 * c, 3 + 1.5 * s}, {1, 1.5 * c, 3 + 1.5 * s}};
    roof.openings.push_back(sky);
    m.surfaces.push_back(roof);
    const MappedBuilding b = mapBuilding(m);
    const MappedRoom &r = b.floors.at(0).rooms.at(0);
    EXPECT_DOUBLE_EQ(r.roofArea, 7);
    ASSERT_EQ(r.windows.size(), 1u);
    EXPECT_EQ(r.windows[0].orientation, H);
    EXPECT_EQ(r.windows[0].tilt, 60);
    EXPECT_DOUBLE_EQ(r.windows[0].height, 1);   // along the slope
    EXPECT_DOUBLE_EQ(r.windows[0].width, 1);
}

// What a model gives that cannot be so is cut or left out, and said: an azimuth beyond a turn, a
// second space of one id, a second outline of one surface, openings larger than their wall (cut to
// it: the wall no longer vanishes into 195 m² of window) and a K no construction has.
TEST(BimMapping, AbsurdModelDataIsCutOrLeftOutAndSaid)
{
    const auto poly = [](std::initializer_list<std::array<double, 3>> points) {
        QByteArray loop = "<PolyLoop>";
        for (const auto &p : points)
            loop += "<CartesianPoint><Coordinate>" + QByteArray::number(p[0]) + "</Coordinate><Coordinate>" +
                    QByteArray::number(p[1]) + "</Coordinate><Coordinate>" + QByteArray::number(p[2]) +
                    "</Coordinate></CartesianPoint>";
        return loop + "</PolyLoop>";
    };
    const QByteArray north = poly({{5, 4, 0}, {0, 4, 0}, {0, 4, 3}, {5, 4, 3}});   // 15 m², facing +Y
    const QByteArray west = poly({{0, 4, 0}, {0, 0, 0}, {0, 0, 3}, {0, 4, 3}});    // 12 m², facing −X
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gbXML version=\"6.01\" lengthUnit=\"Meters\" areaUnit=\"SquareMeters\">"
        "<Campus id=\"c\"><Location><CADModelAzimuth>1e308</CADModelAzimuth></Location><Building id=\"b\">"
        "<Space id=\"s\"><Name>Офис</Name><Area>20</Area></Space>"
        "<Space id=\"s\"><Name>Склад</Name><Area>30</Area></Space></Building>"
        "<Surface id=\"wN\" surfaceType=\"ExteriorWall\" constructionIdRef=\"cW\"><AdjacentSpaceId spaceIdRef=\"s\"/>"
        "<PlanarGeometry>" +
        north +
        "</PlanarGeometry>"
        "<Opening id=\"big\" openingType=\"FixedWindow\"><PlanarGeometry>" +
        poly({{15, 4, 0}, {0, 4, 0}, {0, 4, 13}, {15, 4, 13}}) +
        "</PlanarGeometry></Opening></Surface>"
        "<Surface id=\"wW\" surfaceType=\"ExteriorWall\" constructionIdRef=\"cX\"><AdjacentSpaceId spaceIdRef=\"s\"/>"
        "<PlanarGeometry>" +
        west + west +
        "</PlanarGeometry></Surface></Campus>"
        "<Construction id=\"cW\"><Name>Стена</Name><U-value unit=\"WPerSquareMeterK\">0.4</U-value></Construction>"
        "<Construction id=\"cX\"><Name>Абсурд</Name><U-value unit=\"WPerSquareMeterK\">1000000</U-value></Construction>"
        "</gbXML>";
    const BuildingModel model = readGbXml(xml);
    const MappedBuilding b = mapBuilding(model);
    const QString said = (model.warnings + b.warnings + b.leftOut).join('\n');
    // both rooms stay (their areas are the model's); the surfaces go to the first of the id
    ASSERT_EQ(b.roomCount(), 2) << said.toStdString();
    const auto &rooms = b.floors.front().rooms;
    const auto office = std::find_if(rooms.begin(), rooms.end(), [](const MappedRoom &m) { return m.name == "Офис"; });
    ASSERT_NE(office, rooms.end());
    const MappedRoom &r = *office;
    for (const MappedRoom &other : rooms)
        if (&other != &r)
            EXPECT_TRUE(other.walls.empty() && other.windows.empty());
    EXPECT_TRUE(said.contains("одним идентификатором \"s\"")) << said.toStdString();
    EXPECT_TRUE(said.contains("Азимут модели")) << said.toStdString();
    EXPECT_TRUE(said.contains("Поверхность wW: второй контур геометрии не учтен")) << said.toStdString();

    // the azimuth left out: the model's +Y is north, −X west
    const MappedWindow *w = window(r, N);
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->area, 15.0, 1e-9);   // cut to its wall
    const MappedWall *n = wall(r, N);
    EXPECT_TRUE(!n || n->area < 1e-9);
    const MappedWall *wWall = wall(r, W);
    ASSERT_TRUE(wWall);
    EXPECT_NEAR(wWall->area, 12.0, 1e-9);   // one outline, not two
    EXPECT_FALSE(wWall->k);
    EXPECT_TRUE(r.remarks.join('\n').contains("больше ее площади 15,0 м²: уменьшены до нее"))
        << r.remarks.join('\n').toStdString();
    EXPECT_TRUE(r.remarks.join('\n').contains("K конструкции \"Абсурд\" из модели"))
        << r.remarks.join('\n').toStdString();
}
