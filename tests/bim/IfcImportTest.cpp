// IFC models: the STEP reader decodes every string encoding and value form an exporter writes and
// refuses damaged and hostile files with one line; the two hand-made models (IFC2X3 in millimetres
// with 2nd-level boundaries whose normals point inwards, an L-shaped room, a party wall flagged
// external and a north along +X; IFC4 in metres without boundaries) give the rooms, areas, sectors
// and thermal data worked out by hand beside each expectation.

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "bim/IfcReader.h"
#include "bim/StepFile.h"
#include "MappedLookup.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

BuildingModel office() { return readIfcFile(test::dataPath("bim/office_ifc2x3_mm.ifc")); }
BuildingModel house() { return readIfcFile(test::dataPath("bim/house_ifc4_no_boundaries.ifc")); }

std::vector<StepValue> decode(const QByteArray &entity)
{
    const QByteArray file =
        "ISO-10303-21;HEADER;FILE_SCHEMA(('IFC4'));ENDSEC;DATA;" + entity + "ENDSEC;END-ISO-10303-21;";
    StepFile f(file.constData(), file.size());
    f.index();
    EXPECT_EQ(f.entries().size(), 1u);
    return f.attributes(f.entries().front());
}

// The smallest model the reader takes: a project in metres and one space.
const QByteArray kBase = "ISO-10303-21;\n"
                         "HEADER;FILE_DESCRIPTION((''),'2;1');FILE_NAME('','',(''),(''),'','','');\n"
                         "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
                         "#1=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"
                         "#2=IFCUNITASSIGNMENT((#1));\n"
                         "#3=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);\n"
                         "#4=IFCCARTESIANPOINT((0.,0.,0.));\n"
                         "#5=IFCAXIS2PLACEMENT3D(#4,$,$);\n"
                         "#6=IFCLOCALPLACEMENT($,#5);\n"
                         "#7=IFCSPACE('s',$,'1',$,$,#6,$,'Room',.ELEMENT.,.SPACE.,$);\n"
                         "ENDSEC;\nEND-ISO-10303-21;\n";

QByteArray replaced(const char *from, const QByteArray &to)
{
    QByteArray b = kBase;
    EXPECT_TRUE(b.contains(from)) << from;
    return b.replace(from, to);
}

}   // namespace

TEST(Ifc, StringsDecodeEveryEncodingOfTheStandardAndRawUtf8)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"'It''s'", QStringLiteral("It's")},
        {"'a\\\\b'", QStringLiteral("a\\b")},
        {"'Caf\\X\\E9'", QStringLiteral("Café")},
        {"'\\X2\\041A043E0440\\X0\\идор'", QStringLiteral("Коридор")},
        {"'\\X4\\0001F600\\X0\\!'", QString::fromUtf8("\xF0\x9F\x98\x80!")},
        {"'\\PE\\\\S\\:\\S\\[\\S\\P\\S\\T\\S\\^\\S\\R\\S\\P\\S\\o'", QStringLiteral("Кладовая")},
        {"'\\S\\i'", QStringLiteral("é")},   // page 1 by default
        {"'Холл 3'", QStringLiteral("Холл 3")},
        {"'\\X2\\04\\X0\\'", QString()},                      // a broken group is dropped, never read past
        {"'\\X2\\D800\\X0\\a'", QStringLiteral("\uFFFDa")},   // half a character is none
    };
    for (const auto &[text, expected] : cases) {
        const auto v = decode("#1=IFCLABEL(" + text + ");");
        ASSERT_EQ(v.size(), 1u) << text.constData();
        EXPECT_EQ(v[0].text, expected) << text.constData();
    }
}

TEST(Ifc, ValuesOfEveryFormInAnyCaseWithComments)
{
    const auto v = decode("#12 = ifcWall ( $ , * , 2. , -1.5E-3 , 7 , .t. , #44 , "
                          "IFCLENGTHMEASURE(2.5) , ((1.,2.),(3.,4.)) , /* a comment */ \"0FF\" , () );");
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[0].kind, StepValue::Null);
    EXPECT_EQ(v[1].kind, StepValue::Derived);
    EXPECT_EQ(v[2].kind, StepValue::Real);
    EXPECT_DOUBLE_EQ(v[2].number, 2.0);
    EXPECT_DOUBLE_EQ(v[3].number, -0.0015);
    EXPECT_EQ(v[4].kind, StepValue::Integer);
    EXPECT_EQ(v[5].kind, StepValue::Enum);
    EXPECT_EQ(v[5].text, "T");
    EXPECT_EQ(v[6].ref, 44u);
    EXPECT_EQ(v[7].kind, StepValue::Typed);
    EXPECT_EQ(v[7].text, "IFCLENGTHMEASURE");
    EXPECT_DOUBLE_EQ(v[7].asNumber(), 2.5);
    ASSERT_EQ(v[8].items.size(), 2u);
    EXPECT_DOUBLE_EQ(v[8].items[1].items[0].number, 3.0);
    EXPECT_EQ(v[9].kind, StepValue::Binary);
    EXPECT_TRUE(v[10].isList() && v[10].items.empty());
}

TEST(Ifc, LooksLikeIfcTellsAStepFileFromXmlAndJson)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"ISO-10303-21;\nHEADER;", true},
        {"\xEF\xBB\xBF  /* exported */\r\niso-10303-21;", true},
        {"<?xml version=\"1.0\"?><gbXML/>", false},
        {"{\"format\": \"kelvara-project\"}", false},
        {"ISO-10303-28", false},
        {"", false},
    };
    for (const auto &[head, expected] : cases)
        EXPECT_EQ(looksLikeIfc(head), expected) << head.constData();
}

TEST(Ifc, Ifc2x3InMillimetresWithInwardBoundariesMapsToHandComputedRooms)
{
    const BuildingModel model = office();
    EXPECT_EQ(model.version, "IFC2X3");
    EXPECT_DOUBLE_EQ(model.azimuth, 270);   // TrueNorth along +X: the model's +Y points west
    const MappedBuilding b = mapBuilding(model);

    // the upper storey comes first in the file, the floors by elevation all the same
    ASSERT_EQ(b.floors.size(), 2u);
    EXPECT_EQ(b.floors[0].name, "Этаж 1");
    EXPECT_EQ(b.floors[1].name, "Этаж 2");

    // 101 "Кабинет" (LongName in \X2\): the L of 10 × 3 m and 3 × 5 m, area from its body (45 m²,
    // no quantity, mm coordinates and no area unit), 3 m high; north along +X, so -Y faces east,
    // +Y west, -X south, +X north
    const MappedRoom *r101 = room(b, 101);
    ASSERT_NE(r101, nullptr);
    EXPECT_EQ(r101->name, "Кабинет");
    EXPECT_DOUBLE_EQ(r101->area, 45.0);
    // east: 10 × 3 = 30 less W1 1.5 × 1.5 (its hole in the wall's boundary) = 27.75
    ASSERT_NE(wall(*r101, E), nullptr);
    EXPECT_NEAR(wall(*r101, E)->area, 27.75, 1e-6);
    EXPECT_EQ(wall(*r101, E)->k, 0.3);
    EXPECT_EQ(wall(*r101, E)->name, "Наружная стена 510");
    // west: the inner corner's 7 × 3 and the end's 3 × 3 less W3 2 × 1.5 = 27
    ASSERT_NE(wall(*r101, W), nullptr);
    EXPECT_NEAR(wall(*r101, W)->area, 27.0, 1e-6);
    // south: 8 × 3 = 24 less W2, whose boundary runs the room's height but which is 1.5 m high:
    // 1.2 × 1.5 = 1.8, the rest stays with the wall: 22.2
    ASSERT_NE(wall(*r101, S), nullptr);
    EXPECT_NEAR(wall(*r101, S)->area, 22.2, 1e-6);
    // north: only the inner corner's 5 × 3 = 15 (the 3 × 3 party wall with 102 is flagged external
    // but is interior); the fourth sector, named and left out
    EXPECT_EQ(wall(*r101, N), nullptr);
    EXPECT_EQ(r101->remarks, QStringList{"Стены ориентации С, 15,0 м², не учтены: не более трех ориентаций"});
    ASSERT_NE(window(*r101, E), nullptr);
    EXPECT_NEAR(window(*r101, E)->area, 2.25, 1e-6);
    ASSERT_NE(window(*r101, S), nullptr);
    EXPECT_NEAR(window(*r101, S)->width, 1.2, 1e-6);
    EXPECT_NEAR(window(*r101, S)->height, 1.5, 1e-6);
    ASSERT_NE(window(*r101, W), nullptr);
    EXPECT_NEAR(window(*r101, W)->area, 3.0, 1e-6);
    EXPECT_EQ(window(*r101, W)->k, 1.6);   // of its window style
    EXPECT_EQ(window(*r101, W)->name, "Окно ПВХ 2К");
    // the roof: the ceiling's L (its stored normal points down), U of the slab
    EXPECT_DOUBLE_EQ(r101->roofArea, 45.0);
    EXPECT_EQ(r101->roofK, 0.2);
    bool shgc = false;
    for (const BimWindowType &t : model.windowTypes)
        if (t.name == u"Окно ПВХ 2К")
            shgc = t.shgc == 0.6 && t.u == 1.6;
    EXPECT_TRUE(shgc) << "the style's g reaches the model as its SHGC";

    // 102: NetFloorArea 11 500 000 mm² = 11.5 m² (before its body's 12); 1st-level boundaries with
    // outward normals; its door stays part of its north wall of 3 × 3
    const MappedRoom *r102 = room(b, 102);
    ASSERT_NE(r102, nullptr);
    EXPECT_EQ(r102->name, "102");
    EXPECT_DOUBLE_EQ(r102->area, 11.5);
    ASSERT_EQ(r102->walls.size(), 1u);
    EXPECT_EQ(r102->walls[0].orientation, N);
    EXPECT_NEAR(r102->walls[0].area, 9.0, 1e-6);
    EXPECT_TRUE(r102->windows.empty());

    // "7 Кладовая" (\S\ on the Cyrillic page): no boundaries, so its window by proximity: W4
    // 1.0 × 1.5 m 0.1 m east of its 5 × 4 m body, facing +X, north
    const MappedRoom *r7 = room(b, 7);
    ASSERT_NE(r7, nullptr);
    EXPECT_EQ(r7->name, "Кладовая");   // the number is the room's number, not repeated in its name
    EXPECT_DOUBLE_EQ(r7->area, 20.0);
    EXPECT_TRUE(r7->walls.empty());
    ASSERT_EQ(r7->windows.size(), 1u);
    EXPECT_EQ(r7->windows[0].orientation, N);
    EXPECT_NEAR(r7->windows[0].area, 1.5, 1e-6);
    EXPECT_TRUE(b.warnings.contains("Помещение 7 Кладовая: в модели нет границ помещения (IfcRelSpaceBoundary): "
                                    "стены и кровля не импортированы, задайте их вручную"))
        << b.warnings.join('\n').toStdString();
    EXPECT_TRUE(b.warnings.filter("принята внутренней").size() == 1);
}

TEST(Ifc, Ifc4WithoutBoundariesGivesRoomsAndTheirWindowsByProximity)
{
    const BuildingModel model = house();
    EXPECT_EQ(model.version, "IFC4");
    EXPECT_DOUBLE_EQ(model.azimuth, 0);
    const MappedBuilding b = mapBuilding(model);
    ASSERT_EQ(b.floors.size(), 1u);
    EXPECT_EQ(b.floors[0].name, "Level 1");

    const MappedRoom *r1 = room(b, 1);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->name, "Café и гостиная");   // \X\ and \X2\ in one LongName
    EXPECT_DOUBLE_EQ(r1->area, 23.5);         // NetFloorArea, not the GrossFloorArea of 24
    EXPECT_TRUE(r1->walls.empty());
    ASSERT_EQ(r1->windows.size(), 1u);
    EXPECT_EQ(r1->windows[0].orientation, S);   // WA 0.1 m south of it
    EXPECT_NEAR(r1->windows[0].area, 2.25, 1e-6);

    const MappedRoom *r2 = room(b, 2);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->name, "Bedroom");
    EXPECT_DOUBLE_EQ(r2->area, 16.0);   // its rectangle profile 4 × 4
    ASSERT_EQ(r2->windows.size(), 1u);
    EXPECT_EQ(r2->windows[0].orientation, E);
    EXPECT_NEAR(r2->windows[0].width, 1.2, 1e-6);
    EXPECT_NEAR(r2->windows[0].height, 1.4, 1e-6);
    EXPECT_EQ(r2->windows[0].k, 1.1);   // of its window type
    EXPECT_EQ(r2->windows[0].name, "Triple glazing 1200");
    EXPECT_EQ(model.windowTypes.value("#68").shgc, 0.5);

    // the model says it has no boundaries; WC, far from both rooms, is named
    EXPECT_TRUE(b.warnings.filter("нет границ помещений (IfcRelSpaceBoundary)").size() == 1);
    EXPECT_TRUE(b.warnings.contains("Окон и дверей, не отнесенных ни к одному помещению: 1"));
    EXPECT_EQ(b.warnings.filter("стены и кровля не импортированы").size(), 2);
}

TEST(Ifc, ABoundaryOfTrimmedLinesInACompositeCurveGivesItsWall)
{
    // a 4 × 3 m room; its wall on y = 0 bounded by four trimmed lines, two trimmed by parameters on
    // their lines and two by points: 4 × 3 = 12 m² facing -Y, south (no TrueNorth: +Y is north)
    const QByteArray space =
        "#10=IFCCARTESIANPOINT((0.,0.));#11=IFCCARTESIANPOINT((4.,0.));"
        "#12=IFCCARTESIANPOINT((4.,3.));#13=IFCCARTESIANPOINT((0.,3.));"
        "#14=IFCPOLYLINE((#10,#11,#12,#13,#10));#15=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#14);"
        "#16=IFCDIRECTION((0.,0.,1.));#17=IFCEXTRUDEDAREASOLID(#15,#5,#16,3.);"
        "#18=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#17));"
        "#19=IFCPRODUCTDEFINITIONSHAPE($,$,(#18));"
        "#7=IFCSPACE('s',$,'1',$,$,#6,#19,'Room',.ELEMENT.,.SPACE.,$);\n"
        "#20=IFCWALL('w',$,'W',$,$,$,$,$,$);"
        "#21=IFCDIRECTION((1.,0.));#22=IFCVECTOR(#21,1.);#23=IFCLINE(#10,#22);"
        "#24=IFCTRIMMEDCURVE(#23,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(4.)),.T.,.PARAMETER.);"
        "#25=IFCTRIMMEDCURVE(#23,(#11),(#12),.T.,.CARTESIAN.);"
        "#26=IFCTRIMMEDCURVE(#23,(#12),(#13),.T.,.CARTESIAN.);"
        "#27=IFCDIRECTION((0.,-1.));#28=IFCVECTOR(#27,1.);#29=IFCLINE(#13,#28);"
        "#30=IFCTRIMMEDCURVE(#29,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(3.)),.T.,.PARAMETER.);"
        "#31=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#24);#32=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#25);"
        "#33=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#26);#34=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#30);"
        "#35=IFCCOMPOSITECURVE((#31,#32,#33,#34),.F.);"
        "#36=IFCDIRECTION((0.,-1.,0.));#37=IFCDIRECTION((1.,0.,0.));"
        "#38=IFCAXIS2PLACEMENT3D(#4,#36,#37);#39=IFCPLANE(#38);"
        "#40=IFCCURVEBOUNDEDPLANE(#39,#35,());#41=IFCCONNECTIONSURFACEGEOMETRY(#40,$);"
        "#42=IFCRELSPACEBOUNDARY('b',$,'2ndLevel',$,#7,#20,#41,.PHYSICAL.,.EXTERNAL.);\n";
    const BuildingModel model =
        readIfc(replaced("#7=IFCSPACE('s',$,'1',$,$,#6,$,'Room',.ELEMENT.,.SPACE.,$);\n", space));
    const MappedBuilding b = mapBuilding(model);
    const MappedRoom *r = room(b, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->area, 12.0);
    ASSERT_EQ(r->walls.size(), 1u);
    EXPECT_EQ(r->walls[0].orientation, S);
    EXPECT_NEAR(r->walls[0].area, 12.0, 1e-9);
}

TEST(Ifc, ControlCharactersInNamesBecomeBlanksWithALogLine)
{
    const BuildingModel model = readIfc(replaced("'Room'", "'Ro\\X\\09om'"));
    ASSERT_EQ(model.spaces.size(), 1u);
    EXPECT_EQ(model.spaces[0].name, "Ro om");
    EXPECT_TRUE(model.warnings.join('\n').contains("Имена модели с управляющими символами (1): символы заменены "
                                                   "пробелами, первое — \"Ro om\""))
        << model.warnings.join('\n').toStdString();
}

TEST(Ifc, AReaderAskedToStopStops)
{
    ImportControl control;
    control.cancel = true;
    EXPECT_THROW(readIfc(kBase.constData(), kBase.size(), &control), BimCancelled);
    ImportControl going;
    EXPECT_EQ(readIfc(kBase.constData(), kBase.size(), &going).spaces.size(), 1u);
}

TEST(Ifc, DamagedAndHostileFilesAreRefusedWithOneLineNamingTheCause)
{
    ASSERT_EQ(readIfc(kBase).spaces.size(), 1u);   // the base itself is read
    QByteArray deep = "#8=IFCCARTESIANPOINT(";
    deep += QByteArray(200000, '(') + QByteArray(200000, ')') + ");\n";
    const struct {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {kBase.left(kBase.indexOf("#7=") + 18), "обрывается внутри записи #7"},
        {kBase.left(kBase.indexOf("#7=") + 13), "строка в записи #7 не закрыта"},
        {kBase.left(kBase.indexOf("ENDSEC;\nEND")), "END-ISO-10303-21"},
        {replaced("#6=IFCLOCALPLACEMENT($,#5)", "#6=IFCLOCALPLACEMENT($,#55)"), "несуществующую запись #55"},
        {replaced("#6=IFCLOCALPLACEMENT($,#5)", "#6=IFCLOCALPLACEMENT($,#4)"), "имеет тип IFCCARTESIANPOINT"},
        {replaced("#4=", "#2147483648=IFCCARTESIANPOINT((0.,0.,0.));\n#4="), "больше 2147483647"},
        {replaced("#4=", deep + "#4="), "глубже 100"},
        {replaced("#6=IFCLOCALPLACEMENT($,#5)", "#6=IFCLOCALPLACEMENT(#8,#5);#8=IFCLOCALPLACEMENT(#6,#5)"), "кольцо"},
        {replaced("#3=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);", ""), "нет проекта (IfcProject)"},
        {replaced("#7=IFCSPACE('s',$,'1',$,$,#6,$,'Room',.ELEMENT.,.SPACE.,$);", ""), "нет помещений (IfcSpace)"},
        {replaced("#5=", "#4=IFCCARTESIANPOINT((1.,0.,0.));#5="), "#4 встречается дважды"},
        {replaced("'IFC4'", "'CONFIG_CONTROL_DESIGN'"), "не поддерживается"},
        {replaced("(0.,0.,0.)", "(0.,0.,1.E99999)"), "неверное значение"},
        {"<?xml version=\"1.0\"?><gbXML/>", "не является моделью IFC"},
    };
    for (const auto &c : cases) {
        try {
            readIfc(c.bytes);
            ADD_FAILURE() << "read: " << c.message;
        } catch (const BimError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains('\n')) << e.message().toStdString();
        }
    }
}

TEST(Ifc, AFileAbove500MegabytesIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.ifc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxIfcBytes + 1));   // sparse: nothing is written
    file.close();
    try {
        readIfcFile(path);
        ADD_FAILURE();
    } catch (const BimError &e) {
        EXPECT_TRUE(e.message().contains("слишком велик")) << e.message().toStdString();
    }
    EXPECT_THROW(readIfcFile(dir.path()), BimError);   // a folder
}
