// The file work of the largest project a designer can make (999 rooms), each beside its baseline:
// open, recalculation of every room and save against reading the file's bytes; the project report
// to PDF against a one-page PDF. The project file is made by scripts/bench (KELVARA_BENCH_PROJECT).
// The import of a 4 MB gbXML model (made here: storeys of box rooms, every outer wall with two
// windows) against reading its bytes. The import of a 20 MB IFC4 model (made here: the same
// building with 2nd-level space boundaries, and walls and windows with the faceted bodies exporters
// write, which the reader passes over) against reading its bytes.
//   KELVARA_BENCH_PROJECT=big.qtx2 build/bin/bench_project [--benchmark_filter=...]

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "bim/IfcReader.h"
#include "document/BuildingImport.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kelvara;

namespace {

// Lets the benchmarks run with no one present: each question is written to stderr with a
// "bench_project:" prefix and takes its default answer, and each file choice returns an empty
// path.
class SilentPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override
    {
        std::fprintf(stderr, "bench_project: %s\n", qPrintable(m.text));
        return m.defaultAnswer;
    }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

// Read again at each call and empty when the variable is unset; main refuses to run any benchmark
// in that case.
QString projectPath() { return qEnvironmentVariable("KELVARA_BENCH_PROJECT"); }

// The project shared by the open, recalculation, save and report benchmarks. Members are built in
// declaration order, so the prompt exists before the document gets its address, and the reference
// tables exist before the body attaches them.
struct OpenProject {
    SilentPrompt prompt;
    CalcReferences refs{QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db")};
    ProjectDocument doc{&prompt};

    OpenProject()
    {
        // Attached before the load, so the project is read with the reference tables already in
        // place.
        refs.attach(doc);
        // A project that cannot be opened ends the whole process with status 1, because none of
        // the benchmarks that share it could give a figure.
        if (!doc.LoadProject(projectPath())) {
            std::fprintf(stderr, "bench_project: cannot open %s\n", qPrintable(projectPath()));
            std::exit(1);
        }
    }
};

// A function-local static: the file is opened on the first call only. Every later caller gets the
// same document, so whatever one benchmark leaves in it, such as a reload or a filter, is what the
// next one sees.
OpenProject &project()
{
    static OpenProject p;
    return p;
}

// A gbXML model of about 4 MB: 14 storeys of 50 rooms 6 × 5 × 3 m in a row; each room has a south
// and a north wall with two windows 1.5 × 1.8 m, the end rooms an east or west wall, the rooms of
// the top storey a roof, every room a floor slab and partition walls.
QByteArray benchModel()
{
    // Reserved at 5 MB so that the text of about 4 MB is appended without repeated regrowth.
    QByteArray xml;
    xml.reserve(5 * 1024 * 1024);
    // Appends one point with three coordinates in QByteArray::number's shortest form, e.g. 6
    // becomes "6" and 0.75 stays "0.75".
    auto pt = [&](double x, double y, double z) {
        xml += "<CartesianPoint><Coordinate>" + QByteArray::number(x) + "</Coordinate><Coordinate>" +
               QByteArray::number(y) + "</Coordinate><Coordinate>" + QByteArray::number(z) +
               "</Coordinate></CartesianPoint>";
    };
    // Wraps any number of points in one PolyLoop; the first point is not repeated at the end.
    auto poly = [&](std::initializer_list<std::array<double, 3>> points) {
        xml += "<PlanarGeometry><PolyLoop>";
        for (const auto &p : points)
            pt(p[0], p[1], p[2]);
        xml += "</PolyLoop></PlanarGeometry>";
    };
    // The size block that every surface and opening carries; surfaces always pass 6 × 3, floors
    // and roofs included.
    auto rect = [&](double w, double h) {
        xml += "<RectangularGeometry><Azimuth>0</Azimuth><Tilt>90</Tilt><Width>" + QByteArray::number(w) +
               "</Width><Height>" + QByteArray::number(h) + "</Height></RectangularGeometry>";
    };
    // 14 × 50 gives 700 spaces. Their ids run from sp0 to sp699 (s * perStorey + r), while their
    // names run from 1 to 700.
    constexpr int storeys = 14, perStorey = 50;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gbXML xmlns=\"http://www.gbxml.org/schema\" "
           "version=\"0.37\" lengthUnit=\"Meters\" areaUnit=\"SquareMeters\">\n<Campus id=\"c\">"
           "<Location><CADModelAzimuth>10</CADModelAzimuth></Location><Building id=\"b\" buildingType=\"Office\">\n";
    // Each storey writes its 50 spaces and then its BuildingStorey, whose Level is s * 3, e.g. 39
    // for the 14th storey (s = 13).
    for (int s = 0; s < storeys; ++s) {
        for (int r = 0; r < perStorey; ++r)
            xml += "<Space id=\"sp" + QByteArray::number(s * perStorey + r) + "\" buildingStoreyIdRef=\"st" +
                   QByteArray::number(s) + "\" conditionType=\"HeatedAndCooled\"><Name>" +
                   QByteArray::number(s * perStorey + r + 1) + " Кабинет</Name><Area>30</Area></Space>\n";
        xml += "<BuildingStorey id=\"st" + QByteArray::number(s) + "\"><Name>Этаж " + QByteArray::number(s + 1) +
               "</Name><Level>" + QByteArray::number(s * 3) + "</Level></BuildingStorey>\n";
    }
    // Surfaces follow after the Building closes, still inside the Campus.
    xml += "</Building>\n";
    // One counter serves surfaces and openings alike, so no id repeats: the first room's south
    // wall is su1 with openings op2 and op3, and its north wall is su4 with op5 and op6.
    int id = 0;
    // Writes one surface bound to a single space and to the one construction cw. The polygon and
    // the windows come from the two callables, so each call supplies its own parts between the
    // fixed ones.
    auto surface = [&](const char *type, int space, auto geometry, auto openings) {
        xml += "<Surface id=\"su" + QByteArray::number(++id) + "\" surfaceType=\"" + type +
               "\" constructionIdRef=\"cw\"><AdjacentSpaceId spaceIdRef=\"sp" + QByteArray::number(space) + "\"/>";
        rect(6, 3);
        geometry();
        openings();
        xml += "</Surface>\n";
    };
    // A window 1.5 m wide and 1.8 m high in the wall plane y. It starts at x0 and runs 1.5 m in
    // direction dir (+1 or -1), so a north window is traced in the opposite turn to a south one.
    auto window = [&](double x0, double y, double z0, double dir) {
        xml += "<Opening id=\"op" + QByteArray::number(++id) +
               "\" openingType=\"OperableWindow\" "
               "windowTypeIdRef=\"wt\">";
        rect(1.5, 1.8);
        poly({{x0, y, z0}, {x0 + dir * 1.5, y, z0}, {x0 + dir * 1.5, y, z0 + 1.8}, {x0, y, z0 + 1.8}});
        xml += "</Opening>";
    };
    for (int s = 0; s < storeys; ++s)
        for (int r = 0; r < perStorey; ++r) {
            // e.g. s = 2 and r = 7 give space 107 at x = 42 and z = 6.
            const int space = s * perStorey + r;
            const double x = r * 6, z = s * 3;
            // The south wall lies at y = 0 and is traced so that its normal points out of the
            // room: the edges (6, 0, 0) and (6, 0, 3) give the cross product (0, -18, 0).
            surface(
                "ExteriorWall", space,
                [&] {
                    poly({{x, 0, z}, {x + 6, 0, z}, {x + 6, 0, z + 3}, {x, 0, z + 3}});
                },
                [&] {
                    // The two windows span 0.75–2.25 m and 3.75–5.25 m along the room and 0.9–2.7
                    // m above the floor, inside the 6 × 3 m wall.
                    window(x + 0.75, 0, z + 0.9, 1);
                    window(x + 3.75, 0, z + 0.9, 1);
                });
            surface(
                "ExteriorWall", space,
                [&] {
                    poly({{x + 6, 5, z}, {x, 5, z}, {x, 5, z + 3}, {x + 6, 5, z + 3}});
                },
                [&] {
                    // The same two spans, traced from the east end westward to match the reversed
                    // wall.
                    window(x + 5.25, 5, z + 0.9, -1);
                    window(x + 2.25, 5, z + 0.9, -1);
                });
            // Only the first and last rooms of a row have an end wall: at x for r = 0 and at x + 6
            // for r = 49. Each end wall is traced the other way round from the other, so both
            // point outward.
            if (r == 0 || r == perStorey - 1) {
                const double xe = r == 0 ? x : x + 6;
                surface(
                    "ExteriorWall", space,
                    [&] {
                        if (r == 0)
                            poly({{xe, 5, z}, {xe, 0, z}, {xe, 0, z + 3}, {xe, 5, z + 3}});
                        else
                            poly({{xe, 0, z}, {xe, 5, z}, {xe, 5, z + 3}, {xe, 0, z + 3}});
                    },
                    [] {});
            } else {
                // Every other room gets one partition, on its west side at x. The wall it shares
                // with the room to its east is written once only, bound to that neighbour.
                surface(
                    "InteriorWall", space,
                    [&] {
                        poly({{x, 5, z}, {x, 0, z}, {x, 0, z + 3}, {x, 5, z + 3}});
                    },
                    [] {});
            }
            // The ground storey gets a slab on grade and the storeys above get interior floors.
            // Floors are traced to point down, their first edges giving (0, 0, -30), while the top
            // storey's roof is traced to point up.
            surface(
                s == 0 ? "SlabOnGrade" : "InteriorFloor", space,
                [&] {
                    poly({{x, 0, z}, {x, 5, z}, {x + 6, 5, z}, {x + 6, 0, z}});
                },
                [] {});
            if (s == storeys - 1)
                surface(
                    "Roof", space,
                    [&] {
                        poly({{x, 0, z + 3}, {x + 6, 0, z + 3}, {x + 6, 5, z + 3}, {x, 5, z + 3}});
                    },
                    [] {});
        }
    // The one construction and the one window type that every surface and opening refers to,
    // written after the Campus closes.
    xml += "</Campus>\n<Construction id=\"cw\"><U-value unit=\"WPerSquareMeterK\">0.35</U-value><Name>Стена</Name>"
           "</Construction>\n<WindowType id=\"wt\"><Name>Стеклопакет</Name><U-value unit=\"WPerSquareMeterK\">1.6"
           "</U-value><SolarHeatGainCoeff unit=\"Fraction\">0.5</SolarHeatGainCoeff></WindowType>\n</gbXML>\n";
    return xml;
}

// A generated model written once into a temporary folder for the run.
QString writtenModel(const QString &name, const QByteArray &bytes)
{
    // Static, so both generated models share one folder, which is removed when the program ends; a
    // second call with the same name overwrites that file.
    static QTemporaryDir dir;
    const QString p = dir.filePath(name);
    QFile f(p);
    // A folder or write failure ends the process with status 1, since the benchmarks that read the
    // model would have no file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0) {
        std::fprintf(stderr, "bench_project: cannot write the model %s\n", qPrintable(name));
        std::exit(1);
    }
    return p;
}

// Reads the file whole at every iteration (the cost under any reader); its size in bytes.
qint64 readWholeFile(benchmark::State &state, const QString &path)
{
    // Holds the size of the last read, which the caller turns into a counter.
    qint64 size = 0;
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the model");
        const QByteArray bytes = f.readAll();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    return size;
}

const QString &benchModelPath()
{
    // Built and written on the first call only; later calls return the stored path.
    static const QString path = writtenModel(QStringLiteral("model.xml"), benchModel());
    return path;
}

void BM_ReadModelBytes(benchmark::State &state)
{
    // The argument is evaluated before readWholeFile starts its loop, so building and writing the
    // model fall outside the timed iterations.
    state.counters["kB"] = double(readWholeFile(state, benchModelPath())) / 1024.0;
}

// What kelvara-cli import does with a model: read, map, build the project, recalculate every room.
template <class Read>
void importModel(benchmark::State &state, Read read)
{
    // The prompt and reference tables are made once, outside the loop. Each iteration makes a new
    // document, so no import adds rooms to those of the one before.
    SilentPrompt prompt;
    CalcReferences refs(QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db"));
    int rooms = 0;
    for (auto _ : state) {
        ProjectDocument doc(&prompt);
        refs.attach(doc);
        // The gbXML and IFC runs differ only in the callable that produces what mapBuilding takes.
        const MappedBuilding building = mapBuilding(read());
        // The city is looked up by the name Москва in the reference tables' city list.
        importBuilding(building, doc, refs.cities(), findCity(refs.cities(), QStringLiteral("Москва")));
        rooms = building.roomCount();
    }
    // The room count of the last iteration, reported beside the time.
    state.counters["rooms"] = rooms;
}

void BM_ImportGbXml(benchmark::State &state)
{
    importModel(state, [] { return readGbXmlFile(benchModelPath()); });
}

// A crafted gbXML model of 64 MB: a space whose name is one value of 64 MB, the reading cut to
// what a project holds (a refusal of deep nesting or many attributes costs less: it stops at the tag).
void BM_ReadGbXmlHugeValue(benchmark::State &state)
{
    // Built once outside the loop and parsed from memory, so the time holds no file reading: 64 ×
    // 1024 × 1024 = 67,108,864 bytes of 'x' in one Name.
    const QByteArray xml = "<gbXML lengthUnit=\"Meters\" areaUnit=\"SquareMeters\"><Campus><Building>"
                           "<Space id=\"p\"><Name>" +
                           QByteArray(64 * 1024 * 1024, 'x') +
                           "</Name><Area>12</Area></Space></Building></Campus></gbXML>";
    size_t spaces = 0;
    for (auto _ : state)
        spaces = readGbXml(xml).spaces.size();
    state.counters["spaces"] = double(spaces);
}

// An IFC4 model of about 20 MB: 14 storeys of 50 rooms 6 × 5 × 3 m in a row (millimetres); each
// room has an extruded body, its net floor area, a south and a north wall boundary (a curve-bounded
// plane with three holes) with three window boundaries each; every wall and window has a body of two
// faceted boxes and a common property set with its U-value, as exporters write them.
QByteArray benchIfcModel()
{
    QByteArray s;
    // Reserved at 24 MB for a text of about 20 MB.
    s.reserve(24 * 1024 * 1024);
    int next = 0;
    // Appends one entity as "#n=text;" and returns its reference "#n". Numbers follow the order of
    // calls, so an entity built inside another's argument is always numbered before the entity
    // that contains it.
    auto e = [&](const QByteArray &text) {
        s += '#' + QByteArray::number(++next) + '=' + text + ";\n";
        return '#' + QByteArray::number(next);
    };
    // One decimal in fixed notation, e.g. 6000 becomes "6000.0" and 900 becomes "900.0".
    auto num = [](double v) { return QByteArray::number(v, 'f', 1); };
    auto pt = [&](double x, double y, double z) {
        return e("IFCCARTESIANPOINT((" + num(x) + "," + num(y) + "," + num(z) + "))");
    };
    auto pt2 = [&](double x, double y) { return e("IFCCARTESIANPOINT((" + num(x) + "," + num(y) + "))"); };
    auto dir = [&](double x, double y, double z) {
        return e("IFCDIRECTION((" + num(x) + "," + num(y) + "," + num(z) + "))");
    };
    // A placement at a point, where "$" stands for an axis that is left out.
    auto axis = [&](double x, double y, double z, const QByteArray &zAxis = "$", const QByteArray &xAxis = "$") {
        return e("IFCAXIS2PLACEMENT3D(" + pt(x, y, z) + "," + zAxis + "," + xAxis + ")");
    };
    // A closed 2D polyline in which each point is its own entity and the first reference is
    // repeated at the end. Four corners therefore give five references, and five entities counting
    // the polyline.
    auto loop2 = [&](std::initializer_list<std::array<double, 2>> points) {
        QByteArray list;
        QByteArray first;
        for (const auto &p : points) {
            const QByteArray id = pt2(p[0], p[1]);
            if (first.isEmpty())
                first = id;
            list += id + ",";
        }
        return e("IFCPOLYLINE((" + list + first + "))");
    };
    // a body of two faceted boxes (8 points, 6 loops, bounds and faces each), as exporters write a
    // wall's layers or a window's frame and glass
    auto brep = [&](double x, double y, double z, double dx, double dy, double dz) {
        // Each part makes 8 points, 6 loops, 6 bounds and 6 faces, plus a shell and a brep: 28
        // entities. Two parts and the two shape entities make 58 entities per call.
        QByteArray solids;
        for (int part = 0; part < 2; ++part) {
            // The second box starts halfway through the thickness, so the two lie side by side
            // along y; a 300 mm wall gives two layers of 150.
            const double y0 = y + part * dy / 2;
            QByteArray p[8];
            for (int i = 0; i < 8; ++i)
                p[i] = pt(x + (i & 1 ? dx : 0), y0 + (i & 2 ? dy / 2 : 0), z + (i & 4 ? dz : 0));
            const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
            QByteArray list;
            for (const auto &f : faces) {
                const QByteArray poly =
                    e("IFCPOLYLOOP((" + p[f[0]] + "," + p[f[1]] + "," + p[f[2]] + "," + p[f[3]] + "))");
                list += e("IFCFACE((" + e("IFCFACEOUTERBOUND(" + poly + ",.T.)") + "))") + ",";
            }
            // Drops the trailing comma after the last face.
            list.chop(1);
            solids += e("IFCFACETEDBREP(" + e("IFCCLOSEDSHELL((" + list + "))") + ")") + ",";
        }
        solids.chop(1);
        return e("IFCPRODUCTDEFINITIONSHAPE($,$,(" + e("IFCSHAPEREPRESENTATION(#7,'Body','Brep',(" + solids + "))") +
                 "))");
    };
    s += "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');\n"
         "FILE_NAME('bench.ifc','2026-01-01T00:00:00',(''),(''),'bench','bench','');\nFILE_SCHEMA(('IFC4'));\n"
         "ENDSEC;\nDATA;\n";
    const QByteArray owner = e("IFCOWNERHISTORY($,$,$,.NOCHANGE.,$,$,$,0)");   // #1
    const QByteArray units = e("IFCUNITASSIGNMENT((" + e("IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.)") + "))");
    const QByteArray world = axis(0, 0, 0);   // #6 (#3..#6)
    e("IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05," + world + "," + e("IFCDIRECTION((0.17,0.98))") + ")");
    // #1, #3 and #7 are written as fixed numbers for the owner history, the unit assignment and
    // the context. They match only while the entities above are made in exactly this order, each
    // inner e call numbered first.
    const QByteArray project = e("IFCPROJECT('0',#1,'Bench',$,$,$,$,(#7),#" + QByteArray::number(3) + ")");
    Q_UNUSED(owner);
    Q_UNUSED(units);
    const QByteArray site = e("IFCLOCALPLACEMENT($," + axis(0, 0, 0) + ")");
    QByteArray storeyList;
    int gid = 0;
    // A 22-character id made from a counter padded with zeros, e.g. the fifth call gives
    // '0000000000000000000005'; each call gives a new one.
    auto g = [&] { return "'" + QByteArray::number(++gid).rightJustified(22, '0') + "'"; };
    // the common property set of an element, with its U-value among the others
    auto pset = [&](const QByteArray &element, const char *name, double u) {
        QByteArray props;
        const std::pair<const char *, QByteArray> values[] = {
            {"Reference", "IFCIDENTIFIER('Type 1')"},
            {"IsExternal", "IFCBOOLEAN(.T.)"},
            {"ThermalTransmittance", "IFCTHERMALTRANSMITTANCEMEASURE(" + QByteArray::number(u) + ")"},
            {"FireRating", "IFCLABEL('EI 60')"},
            {"AcousticRating", "IFCLABEL('45 dB')"},
            {"Status", "IFCLABEL('New')"}};
        for (const auto &[n, v] : values)
            props += e("IFCPROPERTYSINGLEVALUE('" + QByteArray(n) + "',$," + v + ",$)") + ",";
        props.chop(1);
        e("IFCRELDEFINESBYPROPERTIES(" + g() + ",#1,$,$,(" + element + ")," +
          e("IFCPROPERTYSET(" + g() + ",#1,'" + name + "',$,(" + props + "))") + ")");
    };
    constexpr int storeys = 14, perStorey = 50;
    // Millimetres, matching the unit assignment: every room is 6000 × 5000 × 3000.
    constexpr double w = 6000, d = 5000, h = 3000;
    const QByteArray z = dir(0, 0, 1), xDir = dir(1, 0, 0), north = dir(0, -1, 0), south = dir(0, 1, 0);
    for (int st = 0; st < storeys; ++st) {
        // Each storey's placement lifts it by st * h, e.g. 39000 for the 14th storey.
        const QByteArray storeyPlacement = e("IFCLOCALPLACEMENT(" + site + "," + axis(0, 0, st * h) + ")");
        const QByteArray storey = e("IFCBUILDINGSTOREY(" + g() + ",#1,'Этаж " + QByteArray::number(st + 1) + "',$,$," +
                                    storeyPlacement + ",$,$,.ELEMENT.," + num(st * h) + ")");
        storeyList += storey + ",";
        QByteArray spaces;
        for (int r = 0; r < perStorey; ++r) {
            const double x0 = r * w;
            const QByteArray profile =
                e("IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$," + loop2({{0, 0}, {w, 0}, {w, d}, {0, d}}) + ")");
            const QByteArray solid =
                e("IFCEXTRUDEDAREASOLID(" + profile + "," + axis(0, 0, 0) + "," + z + "," + num(h) + ")");
            const QByteArray shape = e("IFCPRODUCTDEFINITIONSHAPE($,$,(" +
                                       e("IFCSHAPEREPRESENTATION(#7,'Body','SweptSolid',(" + solid + "))") + "))");
            const QByteArray placement = e("IFCLOCALPLACEMENT(" + storeyPlacement + "," + axis(x0, 0, 0) + ")");
            const QByteArray space = e("IFCSPACE(" + g() + ",#1,'" + QByteArray::number(st * perStorey + r + 1) +
                                       "',$,$," + placement + "," + shape + ",'Кабинет',.ELEMENT.,.SPACE.,$)");
            spaces += space + ",";
            // 6000 × 5000 mm = 30,000,000 mm², the 30 m² floor of every room.
            const QByteArray area = e("IFCQUANTITYAREA('NetFloorArea',$,$,30000000.,$)");
            e("IFCRELDEFINESBYPROPERTIES(" + g() + ",#1,$,$,(" + space + ")," +
              e("IFCELEMENTQUANTITY(" + g() + ",#1,'Qto_SpaceBaseQuantities',$,$,(" + area + "))") + ")");
            // south (y = 0) and north (y = d) walls, each with three windows 1500 × 1800
            for (int side = 0; side < 2; ++side) {
                // Side 0 is the south wall at y = 0; side 1 is the north wall at y = d = 5000.
                const double y = side ? d : 0;
                const QByteArray wall = e("IFCWALL(" + g() + ",#1,'Wall',$,$," + placement + "," +
                                          brep(0, y, 0, w, 300, h) + ",$,.STANDARD.)");
                pset(wall, "Pset_WallCommon", 0.28);
                const QByteArray plane = e("IFCPLANE(" + axis(0, y, 0, side ? north : south, xDir) + ")");
                // plane axes: x along the wall, y = z × x (down for the south side, up for the north)
                const double up = side ? 1 : -1;
                // The outer boundary in plane coordinates: the wall length along x and the height
                // toward up × h, e.g. corner (6000, -3000) on the south side.
                const QByteArray outer = loop2({{0, 0}, {w, 0}, {w, up * h}, {0, up * h}});
                QByteArray holes;
                for (int k = 0; k < 3; ++k) {
                    // The holes start at 500, 2300 and 4100 mm and each spans 1500, so the last
                    // ends at 5600, short of 6000. They rise from 900 to 2700 within the 3000
                    // storey.
                    const double a = 500 + k * 1800;
                    holes += loop2({{a, up * 900}, {a + 1500, up * 900}, {a + 1500, up * 2700}, {a, up * 2700}}) + ",";
                }
                holes.chop(1);
                const QByteArray cbp = e("IFCCURVEBOUNDEDPLANE(" + plane + "," + outer + ",(" + holes + "))");
                // Ties the space, the wall and the plane with its three holes together as one
                // physical, external 2nd-level boundary.
                e("IFCRELSPACEBOUNDARY2NDLEVEL(" + g() + ",#1,'2ndLevel',$," + space + "," + wall + "," +
                  e("IFCCONNECTIONSURFACEGEOMETRY(" + cbp + ",$)") + ",.PHYSICAL.,.EXTERNAL.,$,$)");
                for (int k = 0; k < 3; ++k) {
                    const double a = 500 + k * 1800;
                    const QByteArray window =
                        e("IFCWINDOW(" + g() + ",#1,'Window',$,$," + placement + "," +
                          brep(a, y, 900, 1500, 100, 1800) + ",$,1800.,1500.,.WINDOW.,.SINGLE_PANEL.,$)");
                    pset(window, "Pset_WindowCommon", 1.4);
                    // Each window boundary gets its own plane and a loop equal to its hole, with
                    // an empty list of inner boundaries.
                    const QByteArray wplane = e("IFCPLANE(" + axis(0, y, 0, side ? north : south, xDir) + ")");
                    const QByteArray wcbp =
                        e("IFCCURVEBOUNDEDPLANE(" + wplane + "," +
                          loop2({{a, up * 900}, {a + 1500, up * 900}, {a + 1500, up * 2700}, {a, up * 2700}}) + ",())");
                    e("IFCRELSPACEBOUNDARY2NDLEVEL(" + g() + ",#1,'2ndLevel',$," + space + "," + window + "," +
                      e("IFCCONNECTIONSURFACEGEOMETRY(" + wcbp + ",$)") + ",.PHYSICAL.,.EXTERNAL.,$,$)");
                }
            }
        }
        spaces.chop(1);
        // The storey aggregates its 50 spaces, once all of them are written.
        e("IFCRELAGGREGATES(" + g() + ",#1,$,$," + storey + ",(" + spaces + "))");
    }
    storeyList.chop(1);
    // The building and the two top aggregations come last, after every storey they refer to.
    const QByteArray building = e("IFCBUILDING(" + g() + ",#1,'B',$,$," + site + ",$,$,.ELEMENT.,$,$,$)");
    e("IFCRELAGGREGATES(" + g() + ",#1,$,$," + building + ",(" + storeyList + "))");
    e("IFCRELAGGREGATES(" + g() + ",#1,$,$," + project + ",(" + building + "))");
    s += "ENDSEC;\nEND-ISO-10303-21;\n";
    return s;
}

const QString &benchIfcPath()
{
    // Built and written on the first call only, like the gbXML model.
    static const QString path = writtenModel(QStringLiteral("model.ifc"), benchIfcModel());
    return path;
}

void BM_ReadIfcBytes(benchmark::State &state)
{
    state.counters["MB"] = double(readWholeFile(state, benchIfcPath())) / (1024.0 * 1024.0);
}

// The IFC reader and the mapping alone.
void BM_ReadIfc(benchmark::State &state)
{
    // Times the reader and the mapping only; no document is made.
    int rooms = 0;
    for (auto _ : state) {
        const MappedBuilding building = mapBuilding(readIfcFile(benchIfcPath()));
        rooms = building.roomCount();
    }
    state.counters["rooms"] = rooms;
}

void BM_ImportIfc(benchmark::State &state)
{
    importModel(state, [] { return readIfcFile(benchIfcPath()); });
}

// The baseline for opening: a plain whole read of the project file at each iteration, with a
// failure marking the benchmark skipped.
void BM_ReadFileBytes(benchmark::State &state)
{
    qint64 size = 0;
    for (auto _ : state) {
        QFile f(projectPath());
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the project file");
        const QByteArray bytes = f.readAll();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["kB"] = double(size) / 1024.0;
}

void BM_OpenProject(benchmark::State &state)
{
    // Each iteration reloads into the shared document, replacing what it held.
    OpenProject &p = project();
    for (auto _ : state)
        if (!p.doc.LoadProject(projectPath()))
            state.SkipWithError("the project does not open");
    // The RoomQuery row count after the last load.
    state.counters["rows"] = double(p.doc.RoomQuery.rowCount());
}

void BM_RecalcEveryRoom(benchmark::State &state)
{
    OpenProject &p = project();
    // The result goes to DoNotOptimize so that the call cannot be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(recalcProject(p.doc));
}

void BM_SaveProject(benchmark::State &state)
{
    OpenProject &p = project();
    // Lives for this function only. Every iteration overwrites the same path, and the folder is
    // removed when the benchmark returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.qtx2"));
    for (auto _ : state)
        p.doc.SaveProject(path);
}

void BM_OnePagePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.pdf"));
    for (auto _ : state) {
        // The painter is destroyed before the writer, in reverse order of declaration. That ends
        // painting, so each iteration writes a complete file.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Общий отчет"));
    }
}

void BM_ProjectReportPdf(benchmark::State &state)
{
    OpenProject &p = project();
    // Made once, outside the loop, with templates read under the data folder.
    ProjectReports reports(p.doc, QStringLiteral(KELVARA_SOURCE_DIR "/data"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.pdf"));
    for (auto _ : state) {
        reports.buildProjectTitle();
        p.doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        p.doc.RoomQuery.setFiltered(true);
        reports.buildProjectPart();
        // Cleared before the export, so the shared RoomQuery is left unfiltered for the benchmarks
        // that follow.
        p.doc.RoomQuery.setFiltered(false);
        exportReport(reports.frxReport1.pages(), path, ReportFormat::Pdf, QStringLiteral("Общий отчет"));
    }
    // The page count of the last iteration.
    state.counters["pages"] = double(reports.frxReport1.pages().size());
}

// Benchmarks run in order of registration, each baseline beside the work it is compared with, and
// report times in milliseconds.
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcEveryRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePagePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModelBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGbXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGbXmlHugeValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIfcBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIfc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIfc)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is set, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the application is made, so every locale-aware step sees the Russian defaults.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Made before benchmark::Initialize, so QGuiApplication takes its own options out of argc and
    // argv first; the painter and the PDF writer need it to exist.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Without a project file, the program exits with status 2 before any benchmark runs.
    if (projectPath().isEmpty()) {
        std::fprintf(stderr, "bench_project: set KELVARA_BENCH_PROJECT to a project file (scripts/bench makes one)\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
