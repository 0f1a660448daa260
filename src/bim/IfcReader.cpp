/*
 * Turns the bytes of an IFC (STEP) file into a BuildingModel of storeys, rooms, exterior walls and
 * roofs, windows and doors. A Reader wraps the indexed StepFile and resolves each reference
 * through type-checked lookups that throw BimError on malformed data. It reads units and true
 * north from the first IfcProject before any geometry, because every coordinate is scaled by the
 * length factor. It then runs in a fixed order: relation maps, storeys, spaces with their
 * placement frames and extruded bodies, space boundaries oriented outward, and surfaces carrying
 * their openings. Where a space has no boundaries, windows and doors go to the nearest space body.
 * The free functions at the end check a file header, enforce the size limit and map the file into
 * memory.
 */
#include "bim/IfcReader.h"

#include "bim/GbXmlReader.h"
#include "bim/StepFile.h"
#include "platform/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kelvara {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTouchDistance = 0.8;   // m: a window or door this close to a room's body belongs to it
constexpr int kMaxChain = 256;           // placements and spatial parents followed at most

using Id = std::uint32_t;

// ---- vectors and frames

struct V3 {
    // Plain 3-component value used for points, directions and normals alike; all lengths are
    // already in metres once read.
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(V3 a) { return std::sqrt(dot(a, a)); }
// Returns the zero vector for a near-zero input, so callers detect a failed normalisation by
// testing norm() == 0.
V3 unit(V3 a)
{
    const double n = norm(a);
    return n > 1e-12 ? a * (1 / n) : V3{};
}

// An origin plus three axes expressed in a parent's coordinates: point() maps a local point into
// the parent, dir() maps a local direction without the origin, and toLocal() projects back by dot
// products, which inverts point() only while the axes stay orthonormal.
struct Frame {
    V3 o, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    V3 point(V3 p) const { return o + x * p.x + y * p.y + z * p.z; }
    V3 dir(V3 d) const { return x * d.x + y * d.y + z * d.z; }
    V3 toLocal(V3 p) const
    {
        const V3 d = p - o;
        return {dot(d, x), dot(d, y), dot(d, z)};
    }
    // Composes frames so the result maps the inner frame's local coordinates straight into this
    // frame's parent; e.g. with this origin (10,0,0) and identity axes, an inner origin (1,2,0)
    // lands at (11,2,0).
    Frame then(const Frame &inner) const
    {
        Frame r;
        r.o = point(inner.o);
        r.x = dir(inner.x);
        r.y = dir(inner.y);
        r.z = dir(inner.z);
        return r;
    }
};

using Poly = std::vector<V3>;

// Newell's normal: its direction follows the vertex order by the right-hand rule and its length is
// twice the polygon's area. For the counter-clockwise unit square (0,0),(1,0),(1,1),(0,1) the z
// sum is 0+0+2+0 = 2, so n = (0,0,2). It also works for concave or slightly non-planar loops.
V3 newell(const Poly &p)
{
    V3 n;
    for (size_t i = 0; i < p.size(); ++i) {
        const V3 &a = p[i];
        const V3 &b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Shoelace formula over the XY projection: positive for a counter-clockwise outline, so the unit
// square above gives +1 and the reversed square gives -1.
double area2d(const Poly &p)   // signed, in XY
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V3 &u = p[i];
        const V3 &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Even-odd ray crossing test in XY. Points exactly on an edge may fall either way, and an empty
// polygon gives false because the loop never runs. Holes are not handled here; callers test them
// separately.
bool insideXY(const Poly &p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

// The centre of a planar polygon (by area), or the mean of its points for a degenerate one.
V3 centroid(const Poly &p)
{
    // The vertex mean is kept as the answer for polygons whose area comes out as zero (collinear
    // points, or fewer than three).
    V3 mean;
    for (const V3 &v : p)
        mean = mean + v;
    mean = mean * (1.0 / double(std::max<size_t>(1, p.size())));
    const V3 n = newell(p);
    V3 c;
    double total = 0;
    // Fans triangles from p[0]. Each triangle is weighted by its area projected on the overall
    // normal, so triangles of a concave outline that fold back count negatively. The common scale
    // of `a` cancels in the final division.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const double a = dot(cross(p[i] - p[0], p[i + 1] - p[0]), n);
        c = c + (p[0] + p[i] + p[i + 1]) * (a / 3);
        total += a;
    }
    // A total area below 1e-12 means a degenerate polygon, so the plain mean is returned instead
    // of dividing by almost zero.
    return std::fabs(total) > 1e-12 ? c * (1 / total) : mean;
}

// A point lies on the plane of the polygon inside its outline (projected along the normal).
bool insidePlanar(const Poly &p, V3 n, V3 q)
{
    if (p.size() < 3)
        return false;
    // Builds two in-plane axes from n, using the world z axis unless n is nearly vertical, in
    // which case x is used so the cross product cannot vanish. The 2D test below is unaffected by
    // the length of n.
    const V3 u = unit(std::fabs(n.z) < 0.9 ? cross(V3{0, 0, 1}, n) : cross(V3{1, 0, 0}, n));
    const V3 v = cross(n, u);
    Poly flat;
    flat.reserve(p.size());
    for (const V3 &a : p)
        flat.push_back({dot(a, u), dot(a, v), 0});
    return insideXY(flat, dot(q, u), dot(q, v));
}

// ---- the model's pieces

enum class Kind { Other, Wall, Window, Door, Roof };

// One planar polygon with holes, as read from a boundary's geometry, still in the coordinates of
// the space it belongs to.
struct Face {
    Poly outer;
    std::vector<Poly> holes;
};

// An extruded area solid: the profile lies in the frame's XY plane and is swept along dir over the
// parameter range 0..depth. With unit dir, depth is the length of the sweep.
struct Body {
    bool ok = false;
    Frame frame;   // in the space's coordinates
    Poly outer;    // profile, in the frame's XY
    std::vector<Poly> holes;
    V3 dir{0, 0, 1};   // extrusion, in the frame
    double depth = 0;
    // The profile's net area with holes subtracted, used as a room's floor area when no property
    // gives one.
    double area() const
    {
        double a = std::fabs(area2d(outer));
        for (const Poly &h : holes)
            a -= std::fabs(area2d(h));
        return a;
    }
    // Finds the sweep parameter s from the local z and slides the point back along dir onto the
    // profile plane before the 2D test. For example, with dir (0,0,1), depth 3 and local point
    // (1,1,1.5), s = 1.5 is in range and (1,1) is tested against the outline. A dir with no
    // vertical part cannot be solved and reads as outside.
    bool contains(V3 p) const   // p in the space's coordinates
    {
        if (!ok || std::fabs(dir.z) < 1e-9)
            return false;
        const V3 q = frame.toLocal(p);
        const double s = q.z / dir.z;
        if (s < -1e-6 || s > depth + 1e-6)
            return false;
        const double x = q.x - dir.x * s, y = q.y - dir.y * s;
        if (!insideXY(outer, x, y))
            return false;
        for (const Poly &h : holes)
            if (insideXY(h, x, y))
                return false;
        return true;
    }
};

// What the reader keeps per imported space besides its BimSpace. index reaches the BimSpace in
// model.spaces, and centre is filled in readBoundaries from the vertices of its geometric
// boundaries.
struct SpaceInfo {
    Id id = 0;
    Frame frame;
    Body body;
    V3 centre;   // of its boundaries, when its body gives no answer
    bool hasBoundaries = false;
    size_t index = 0;   // in model.spaces
};

// One planar face of a space boundary after orientation; a boundary made of several faces gives
// several of these, numbered by part from 0.
struct BoundaryFace {
    Id boundary = 0;
    Id space = 0;
    Id element = 0;
    Kind kind = Kind::Other;
    bool external = false;
    int level = 0;
    Id parent = 0;          // ParentBoundary of a 2nd-level boundary
    Id corresponding = 0;   // CorrespondingBoundary
    int part = 0;
    Poly poly;   // world, counter-clockwise seen from outside the space
    V3 normal, centre;
    bool interior = false;   // a party wall: external by its flag, rooms on both sides
};

// A single property value or quantity. For quantities, text holds "area" or "length" so readSpaces
// can find area quantities by that tag.
struct Prop {
    double number = 0;
    bool hasNumber = false;
    QString text;
};

// Holds the file, the model under construction and the lookup maps filled by one read() call; the
// maps and caches are shared by the stages, so read() is meant to run once per Reader.
class Reader {
public:
    explicit Reader(const StepFile &file) : f(file) {}

    BuildingModel read();
    ImportControl *control = nullptr;   // asked between the stages whether to stop

private:
    // A name from the model as the project's fields take it: control characters (a NUL of \X\00, a
    // tab) and noncharacters become blanks, blanks are collapsed; the log counts the names so mended.
    QString cleanName(const QString &text)
    {
        // Each distinct original text is counted once, and the first mended name is kept for the
        // summary warning built in read().
        bool changed = false;
        const QString clean = cleanModelName(text, &changed).simplified();
        if (changed && !cleanedNames.contains(text)) {
            if (cleanedNames.isEmpty())
                firstCleanedName = clean;
            cleanedNames.insert(text);
        }
        return clean;
    }
    QSet<QString> cleanedNames;
    QString firstCleanedName;

    // --- access
    [[noreturn]] void bad(const QString &what) const
    {
        // Every structural error in the file ends the whole import through this exception; nothing
        // is returned partially.
        throw BimError(QStringLiteral("Ошибка в файле IFC: %1").arg(what));
    }
    const StepFile::Entry &entry(Id id, Id from) const
    {
        // An id missing from the file throws; `from` only names the referring record in the
        // message.
        const StepFile::Entry *e = f.find(id);
        if (!e)
            bad(QStringLiteral("ссылка на несуществующую запись #%1 (в записи #%2)").arg(id).arg(from));
        return *e;
    }
    std::string typeOf(Id id, Id from) const { return f.typeNameOf(entry(id, from)); }
    std::vector<StepValue> attrs(Id id, Id from) const { return f.attributes(entry(id, from)); }
    static const StepValue &at(const std::vector<StepValue> &a, size_t i)
    {
        // Attributes beyond the end of a record read as a default StepValue, so optional trailing
        // attributes test as unset instead of running out of range.
        static const StepValue none;
        return i < a.size() ? a[i] : none;
    }
    // The attributes of a referenced instance that must be one of `types` (by prefix when a name
    // ends with '*').
    std::vector<StepValue> expect(Id id, Id from, std::initializer_list<const char *> types,
                                  std::string *type = nullptr) const
    {
        const StepFile::Entry &e = entry(id, from);
        const std::string t = f.typeNameOf(e);
        // When the caller accepts any type through "IFC*", a complex instance returns no
        // attributes, so every at() on it reads as unset. Otherwise it goes on to the name check
        // below.
        if (e.type == StepFile::kComplex) {   // an instance of several types: nothing of it is read
            for (const char *want : types)
                if (std::string(want) == "IFC*")
                    return {};
        }
        for (const char *want : types) {
            const std::string w(want);
            // A wanted name ending in '*' matches by prefix, so "IFC*" accepts any IFC entity and
            // "IFCCONVERSIONBASEDUNIT*" accepts any type name starting with that text.
            if (t == w || (!w.empty() && w.back() == '*' && t.compare(0, w.size() - 1, w, 0, w.size() - 1) == 0)) {
                if (type)
                    *type = t;
                return attrs(id, from);
            }
        }
        // The message names only the first acceptable type, even when several were allowed.
        bad(QStringLiteral("запись #%1, на которую ссылается #%2, имеет тип %3, а ожидался %4")
                .arg(id)
                .arg(from)
                .arg(QString::fromStdString(t), QString::fromLatin1(*types.begin())));
    }
    std::vector<Id> all(const char *type) const
    {
        std::vector<Id> ids;
        // A type name the file never uses yields kComplex here, as read() also relies on for
        // IFCSPACE, so the result is empty; complex instances are never listed.
        const std::uint32_t code = f.typeCode(type);
        if (code == StepFile::kComplex)
            return ids;
        for (const StepFile::Entry &e : f.entries())
            if (e.type == code)
                ids.push_back(e.id);
        return ids;
    }
    static std::vector<Id> refs(const StepValue &v)
    {
        // Takes a single reference or the references directly inside a list; other values and
        // nested lists are skipped, so an unset attribute gives an empty vector.
        std::vector<Id> ids;
        if (v.isRef())
            ids.push_back(v.ref);
        else if (v.isList())
            for (const StepValue &i : v.items)
                if (i.isRef())
                    ids.push_back(i.ref);
        return ids;
    }

    // --- units, geometry
    void readUnits(const std::vector<StepValue> &project, Id projectId);
    std::optional<double> unitFactor(Id unit, Id from, QString *kind, QString *name, int depth = 0) const;
    void readNorth(const std::vector<StepValue> &project, Id projectId);
    V3 point(Id id, Id from) const;
    V3 direction(const StepValue &v, Id from, V3 fallback) const;
    Frame axisPlacement(const StepValue &v, Id from) const;
    Frame placement(const StepValue &v, Id from);
    Poly curve(Id id, Id from, int depth = 0) const;
    bool profile(Id id, Id from, Poly &outer, std::vector<Poly> &holes) const;
    Body body(const StepValue &representation, Id from) const;
    bool solid(Id item, Id from, Body &b, int depth) const;
    std::vector<Face> faces(const StepValue &geometry, Id from) const;
    void faceSet(Id id, Id from, std::vector<Face> &out, int depth) const;

    // --- relations and properties
    void readRelations();
    const std::map<QString, Prop> &props(Id object);
    std::optional<double> number(Id object, std::initializer_list<const char *> names);
    QString typeName(Id element);
    Kind kindOf(Id element, Id from);
    QString thermalRef(Id element, bool window);

    // --- spaces and boundaries
    void readStoreys();
    void readSpaces();
    void readBoundaries();
    void orient(BoundaryFace &face, const SpaceInfo &space, V3 localNormal, const Poly &local);
    void placeOpenings(const std::vector<BoundaryFace> &faces);
    void openingsWithoutBoundaries();

    const StepFile &f;
    BuildingModel model;
    double lengthFactor = 1, areaFactor = 1;
    bool areaDeclared = false;
    std::unordered_map<Id, Frame> frames;
    std::unordered_map<Id, Id> parentOf;      // spatial and roof aggregation: child -> parent
    std::unordered_map<Id, Id> containedIn;   // element -> spatial structure
    std::unordered_map<Id, std::vector<Id>> psetsOf;
    std::unordered_map<Id, Id> typeOfElement;
    std::unordered_map<Id, Id> openingOfFilling;   // window or door -> opening element
    std::unordered_map<Id, Id> hostOfOpening;      // opening element -> wall, slab or roof
    std::unordered_map<Id, Id> fillingOfOpening;
    std::unordered_map<Id, std::map<QString, Prop>> propCache;
    std::unordered_map<Id, SpaceInfo> spaces;
    std::vector<Id> spaceOrder;
    std::unordered_set<Id> elementsWithBoundaries;
    int skippedGeometry = 0;
};

// ---- units

std::optional<double> Reader::unitFactor(Id unit, Id from, QString *kind, QString *name, int depth) const
{
    // More than eight nested conversion units are treated as a reference cycle.
    if (depth > 8)
        bad(QStringLiteral("единицы измерения в записи #%1 ссылаются друг на друга по кругу").arg(unit));
    std::string type;
    const auto a =
        expect(unit, from,
               {"IFCSIUNIT", "IFCCONVERSIONBASEDUNIT*", "IFCDERIVEDUNIT", "IFCMONETARYUNIT", "IFCCONTEXTDEPENDENTUNIT"},
               &type);
    if (type == "IFCSIUNIT") {
        *kind = at(a, 1).text;
        const QString prefix = at(a, 2).text;
        const QString base = at(a, 3).text;
        *name = (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) + base;
        static const QHash<QString, double> prefixes{
            {QStringLiteral("EXA"), 1e18},   {QStringLiteral("PETA"), 1e15},  {QStringLiteral("TERA"), 1e12},
            {QStringLiteral("GIGA"), 1e9},   {QStringLiteral("MEGA"), 1e6},   {QStringLiteral("KILO"), 1e3},
            {QStringLiteral("HECTO"), 1e2},  {QStringLiteral("DECA"), 1e1},   {QStringLiteral("DECI"), 1e-1},
            {QStringLiteral("CENTI"), 1e-2}, {QStringLiteral("MILLI"), 1e-3}, {QStringLiteral("MICRO"), 1e-6},
            {QStringLiteral("NANO"), 1e-9},  {QStringLiteral("PICO"), 1e-12}};
        // An unknown prefix gives no factor, which readUnits turns into an error when the unit is
        // a length or area unit.
        const double p = prefix.isEmpty() ? 1.0 : prefixes.value(prefix, 0.0);
        if (p == 0)
            return std::nullopt;
        // The factor is metres (or m², m³) per unit: MILLI METRE gives 1e-3, CENTI SQUARE_METRE
        // gives 1e-4, MILLI CUBIC_METRE gives 1e-9.
        if (base == u"METRE")
            return p;
        if (base == u"SQUARE_METRE")
            return p * p;
        if (base == u"CUBIC_METRE")
            return p * p * p;
        // Other SI units still report their kind, so the caller can ignore them without failing.
        return std::nullopt;
    }
    if (type.rfind("IFCCONVERSIONBASEDUNIT", 0) == 0) {
        *kind = at(a, 1).text;
        *name = at(a, 2).asText();
        const StepValue &factor = at(a, 3);
        // The conversion factor is the measure's value times the factor of its own unit, resolved
        // recursively; a foot given as 0.3048 METRE yields 0.3048 × 1.
        if (factor.isRef()) {
            const auto m = expect(factor.ref, unit, {"IFCMEASUREWITHUNIT"});
            const StepValue &value = at(m, 0);
            if (value.isNumber() && at(m, 1).isRef()) {
                QString k, n;
                const auto base = unitFactor(at(m, 1).ref, factor.ref, &k, &n, depth + 1);
                if (base && std::isfinite(value.asNumber()) && value.asNumber() > 0)
                    return value.asNumber() * *base;
            }
        }
        // Used when the measure gives no usable factor: the unit's name, upper-cased, is looked up
        // in this table of common imperial units.
        static const QHash<QString, double> known{{QStringLiteral("FOOT"), 0.3048},
                                                  {QStringLiteral("INCH"), 0.0254},
                                                  {QStringLiteral("SQUARE FOOT"), 0.09290304},
                                                  {QStringLiteral("SQUARE INCH"), 0.00064516},
                                                  {QStringLiteral("YARD"), 0.9144}};
        const auto it = known.constFind(name->toUpper());
        return it == known.cend() ? std::nullopt : std::optional<double>(*it);
    }
    *kind = at(a, 1).text;   // derived, monetary and context-dependent units: not lengths or areas
    return std::nullopt;
}

void Reader::readUnits(const std::vector<StepValue> &project, Id projectId)
{
    // Attribute 8 of the project is its unit assignment. If a unit kind is assigned twice, the
    // later one overwrites the earlier.
    const StepValue &units = at(project, 8);
    bool length = false;
    if (units.isRef()) {
        const auto assignment = expect(units.ref, projectId, {"IFCUNITASSIGNMENT"});
        for (Id unit : refs(at(assignment, 0))) {
            QString kind, name;
            const auto factor = unitFactor(unit, units.ref, &kind, &name);
            if (kind == u"LENGTHUNIT") {
                // The negated comparison also rejects NaN; an unknown length or area unit aborts
                // the import rather than silently reading at the wrong scale.
                if (!factor || !(*factor > 0))
                    bad(QStringLiteral("неизвестная единица длины \"%1\"").arg(name));
                lengthFactor = *factor;
                model.lengthUnit = name;
                length = true;
            } else if (kind == u"AREAUNIT") {
                if (!factor || !(*factor > 0))
                    bad(QStringLiteral("неизвестная единица площади \"%1\"").arg(name));
                areaFactor = *factor;
                model.areaUnit = name;
                areaDeclared = true;
            }
        }
    }
    // Without a declared length unit, lengthFactor keeps its initial 1, so coordinates are taken
    // as metres.
    if (!length) {
        model.lengthUnit = QStringLiteral("METRE");
        model.warnings << QStringLiteral("В модели IFC не задана единица длины; приняты метры");
    }
    // With millimetres, lengthFactor 0.001 gives areaFactor 1e-6 and the unit name "(MILLI
    // METRE)²".
    if (!areaDeclared) {   // the square of the length unit
        areaFactor = lengthFactor * lengthFactor;
        model.areaUnit = QStringLiteral("(%1)²").arg(model.lengthUnit);
    }
}

void Reader::readNorth(const std::vector<StepValue> &project, Id projectId)
{
    std::optional<V3> north;
    bool model3d = false;
    // Attribute 7 lists the representation contexts and attribute 5 of a context is its true-north
    // direction. A context whose type is "Model" wins; until one is seen, the first other context
    // with a north is used.
    for (Id context : refs(at(project, 7))) {
        std::string type;
        const auto c = expect(context, projectId,
                              {"IFCGEOMETRICREPRESENTATIONCONTEXT", "IFCGEOMETRICREPRESENTATIONSUBCONTEXT"}, &type);
        if (type != "IFCGEOMETRICREPRESENTATIONCONTEXT" || !at(c, 5).isRef())
            continue;
        const bool isModel = at(c, 1).asText().compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0;
        // Skips once a model context has supplied north, and skips non-model contexts once any
        // north is known.
        if (north && (model3d || !isModel))
            continue;
        north = direction(at(c, 5), context, {0, 1, 0});
        model3d = isModel;
    }
    // A north with no horizontal part leaves model.azimuth as it was.
    if (north && (std::fabs(north->x) > 1e-12 || std::fabs(north->y) > 1e-12)) {
        // Worked values: north (0,1) gives 0; north (1,0) gives -90, wrapped to 270; north (-1,0)
        // gives +90.
        double a = -std::atan2(north->x, north->y) * 180 / kPi;
        a = std::fmod(a + 360, 360);
        // After wrapping, a value within 1e-9 of 360 is stored as 0, so the azimuth stays in [0,
        // 360).
        model.azimuth = std::fabs(a - 360) < 1e-9 ? 0 : a;
    }
}

// ---- geometry

V3 Reader::point(Id id, Id from) const
{
    // Coordinates are scaled to metres by lengthFactor, so readUnits must have run first. A 2D
    // point gets z = 0; more than three or non-numeric coordinates abort the import.
    const auto a = expect(id, from, {"IFCCARTESIANPOINT"});
    const StepValue &c = at(a, 0);
    if (!c.isList() || c.items.empty() || c.items.size() > 3)
        bad(QStringLiteral("точка #%1 без координат").arg(id));
    double xyz[3] = {0, 0, 0};
    for (size_t i = 0; i < c.items.size(); ++i) {
        if (!c.items[i].isNumber())
            bad(QStringLiteral("координата точки #%1 не является числом").arg(id));
        xyz[i] = c.items[i].asNumber() * lengthFactor;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

V3 Reader::direction(const StepValue &v, Id from, V3 fallback) const
{
    // Directions are unitless and are not scaled. An unset attribute or a zero vector returns the
    // caller's fallback, otherwise the result is normalised.
    if (!v.isRef())
        return fallback;
    const auto a = expect(v.ref, from, {"IFCDIRECTION"});
    const StepValue &r = at(a, 0);
    if (!r.isList() || r.items.empty() || r.items.size() > 3)
        bad(QStringLiteral("направление #%1 без составляющих").arg(v.ref));
    double xyz[3] = {0, 0, 0};
    for (size_t i = 0; i < r.items.size(); ++i) {
        if (!r.items[i].isNumber())
            bad(QStringLiteral("составляющая направления #%1 не является числом").arg(v.ref));
        xyz[i] = r.items[i].asNumber();
    }
    const V3 d = unit({xyz[0], xyz[1], xyz[2]});
    return norm(d) > 0 ? d : fallback;
}

Frame Reader::axisPlacement(const StepValue &v, Id from) const
{
    Frame fr;
    if (!v.isRef())
        return fr;
    std::string type;
    const auto a = expect(v.ref, from, {"IFCAXIS2PLACEMENT3D", "IFCAXIS2PLACEMENT2D", "IFCAXIS1PLACEMENT"}, &type);
    // The origin is read the same way for all three placement kinds; without a location it stays
    // at (0,0,0).
    if (at(a, 0).isRef())
        fr.o = point(at(a, 0).ref, v.ref);
    // In a 2D placement, x is kept in the XY plane and y is x turned 90° counter-clockwise, so the
    // frame stays right-handed with z up.
    if (type == "IFCAXIS2PLACEMENT2D") {
        const V3 x = direction(at(a, 1), v.ref, {1, 0, 0});
        fr.x = unit({x.x, x.y, 0});
        if (norm(fr.x) == 0)
            fr.x = {1, 0, 0};
        fr.y = {-fr.x.y, fr.x.x, 0};
        return fr;
    }
    // A 1D axis placement contributes only its origin; its axes stay the identity.
    if (type == "IFCAXIS1PLACEMENT")
        return fr;
    fr.z = direction(at(a, 1), v.ref, {0, 0, 1});
    // The default reference direction is chosen not nearly parallel to z. Gram-Schmidt then
    // removes its component along z: z (0,0,1) with ref (1,0,0) gives x (1,0,0) and y = z × x =
    // (0,1,0).
    V3 x = direction(at(a, 2), v.ref, std::fabs(fr.z.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0});
    x = unit(x - fr.z * dot(x, fr.z));
    // A reference direction parallel to z leaves nothing after projection, so a perpendicular axis
    // is rebuilt from a fixed one.
    if (norm(x) == 0)
        x = unit(cross(std::fabs(fr.z.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0}, fr.z));
    fr.x = unit(x);
    fr.y = cross(fr.z, fr.x);
    return fr;
}

Frame Reader::placement(const StepValue &v, Id from)
{
    if (!v.isRef())
        return {};
    // the chain up to an absolute placement, then down; a chain that returns to itself is refused
    std::vector<std::pair<Id, Id>> chain;   // placement, the record that referred to it
    // Walks PlacementRelTo upward until it meets a frame already cached, an absolute placement or
    // a non-local one. A repeated id or a chain longer than kMaxChain aborts as a loop.
    std::unordered_set<Id> seen;
    Id id = v.ref, by = from;
    Frame base;
    for (;;) {
        if (const auto it = frames.find(id); it != frames.end()) {
            base = it->second;
            break;
        }
        if (!seen.insert(id).second || chain.size() > size_t(kMaxChain))
            bad(QStringLiteral("цепочка размещений (IfcLocalPlacement) от записи #%1 замкнута в кольцо").arg(v.ref));
        std::string type;
        const auto a = expect(id, by, {"IFCLOCALPLACEMENT", "IFCGRIDPLACEMENT", "IFCLINEARPLACEMENT"}, &type);
        chain.emplace_back(id, by);
        // Grid and linear placements end the walk and add no transform of their own; the chain is
        // then built from the identity frame at the top.
        if (type != "IFCLOCALPLACEMENT" || !at(a, 0).isRef())
            break;
        by = id;
        id = at(a, 0).ref;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::string type;
        const auto a =
            expect(it->first, it->second, {"IFCLOCALPLACEMENT", "IFCGRIDPLACEMENT", "IFCLINEARPLACEMENT"}, &type);
        // Each local placement applies its RelativePlacement (attribute 1) on top of its parent's
        // world frame, working from the top of the chain down.
        if (type == "IFCLOCALPLACEMENT")
            base = base.then(axisPlacement(at(a, 1), it->first));
        // Caching every link means later placements that share a parent stop their walk at the
        // first cached ancestor.
        frames[it->first] = base;
    }
    return base;
}

Poly Reader::curve(Id id, Id from, int depth) const
{
    if (depth > 8)
        bad(QStringLiteral("кривая #%1 вложена слишком глубоко").arg(id));
    std::string type;
    // Any other curve type is accepted here but yields an empty polyline, which callers treat as
    // no geometry.
    const auto a = expect(id, from, {"IFCPOLYLINE", "IFCCOMPOSITECURVE", "IFCINDEXEDPOLYCURVE", "IFC*"}, &type);
    Poly out;
    if (type == "IFCPOLYLINE") {
        for (Id p : refs(at(a, 0)))
            out.push_back(point(p, id));
    } else if (type == "IFCCOMPOSITECURVE") {
        for (Id s : refs(at(a, 0))) {
            // Segments are joined in order; a segment with SameSense F is reversed first, and a
            // point equal to the previous one is dropped so joints are not doubled.
            const auto seg = expect(s, id, {"IFCCOMPOSITECURVESEGMENT", "IFCREPARAMETRISEDCOMPOSITECURVESEGMENT"});
            if (!at(seg, 2).isRef())
                continue;
            Poly part = curve(at(seg, 2).ref, s, depth + 1);
            if (at(seg, 1).kind == StepValue::Enum && at(seg, 1).text == u"F")
                std::reverse(part.begin(), part.end());
            for (const V3 &p : part)
                if (out.empty() || norm(out.back() - p) > 1e-9)
                    out.push_back(p);
        }
    } else if (type == "IFCTRIMMEDCURVE" && at(a, 0).isRef()) {
        // a trimmed line (or, by its chord, any curve trimmed at points)
        std::string basisType;
        const auto basis = expect(at(a, 0).ref, id, {"IFC*"}, &basisType);
        // Prefers a trim given as a point. Otherwise a parameter value on an IfcLine is turned
        // into origin + direction × magnitude × parameter: a line at (0,0,0) with direction
        // (1,0,0), magnitude 2 and parameter 3 gives (6,0,0) in metres when lengthFactor is 1.
        auto trim = [&](const StepValue &select) -> std::optional<V3> {
            for (const StepValue &t : select.items) {
                if (t.isRef())
                    return point(t.ref, id);
            }
            for (const StepValue &t : select.items) {
                if (t.kind == StepValue::Typed && t.text == u"IFCPARAMETERVALUE" && t.isNumber() &&
                    basisType == "IFCLINE" && at(basis, 0).isRef() && at(basis, 1).isRef()) {
                    const auto vector = expect(at(basis, 1).ref, at(a, 0).ref, {"IFCVECTOR"});
                    const V3 d = direction(at(vector, 0), at(basis, 1).ref, {1, 0, 0});
                    return point(at(basis, 0).ref, at(a, 0).ref) +
                           d * (at(vector, 1).asNumber() * lengthFactor * t.asNumber());
                }
            }
            return std::nullopt;
        };
        const auto p1 = trim(at(a, 1)), p2 = trim(at(a, 2));
        if (p1 && p2)
            out = {*p1, *p2};   // from the first trim to the second, whatever the sense of the basis
    } else if (type == "IFCINDEXEDPOLYCURVE" && at(a, 0).isRef()) {
        // Takes every point of the indexed list in stored order; the curve's segment list is not
        // read, and a non-numeric coordinate reads as 0.
        const auto list = expect(at(a, 0).ref, id, {"IFCCARTESIANPOINTLIST2D", "IFCCARTESIANPOINTLIST3D"});
        for (const StepValue &c : at(list, 0).items) {
            double xyz[3] = {0, 0, 0};
            for (size_t i = 0; i < c.items.size() && i < 3; ++i)
                xyz[i] = c.items[i].isNumber() ? c.items[i].asNumber() * lengthFactor : 0;
            out.push_back({xyz[0], xyz[1], xyz[2]});
        }
    }
    // a closed polyline repeats its first point
    if (out.size() > 1 && norm(out.front() - out.back()) < 1e-9)
        out.pop_back();
    return out;
}

bool Reader::profile(Id id, Id from, Poly &outer, std::vector<Poly> &holes) const
{
    std::string type;
    const auto a = expect(id, from, {"IFC*"}, &type);
    // A rectangle centred on its position: XDim 4 and YDim 2 give corners (±2, ±1) in
    // counter-clockwise order. Non-positive sizes return false even though the corners were
    // appended.
    if (type == "IFCRECTANGLEPROFILEDEF") {
        const Frame pos = axisPlacement(at(a, 2), id);
        const double x = at(a, 3).asNumber() * lengthFactor / 2, y = at(a, 4).asNumber() * lengthFactor / 2;
        for (V3 p : {V3{-x, -y, 0}, V3{x, -y, 0}, V3{x, y, 0}, V3{-x, y, 0}})
            outer.push_back(pos.point(p));
        return x > 0 && y > 0;
    }
    if (type == "IFCCIRCLEPROFILEDEF") {
        const Frame pos = axisPlacement(at(a, 2), id);
        const double r = at(a, 3).asNumber() * lengthFactor;
        // A circle is approximated by 64 points spaced 5.625° apart, counter-clockwise from the
        // local x axis.
        for (int i = 0; i < 64; ++i)
            outer.push_back(pos.point({r * std::cos(i * kPi / 32), r * std::sin(i * kPi / 32), 0}));
        return r > 0;
    }
    // Arbitrary profiles take their outer curve (attribute 2) and, with voids, the inner curves
    // (attribute 3); fewer than three outer points fails.
    if (type == "IFCARBITRARYCLOSEDPROFILEDEF" || type == "IFCARBITRARYPROFILEDEFWITHVOIDS") {
        if (!at(a, 2).isRef())
            return false;
        outer = curve(at(a, 2).ref, id);
        if (type == "IFCARBITRARYPROFILEDEFWITHVOIDS")
            for (Id c : refs(at(a, 3)))
                holes.push_back(curve(c, id));
        return outer.size() >= 3;
    }
    // Any other profile type is not read, so the solid using it gives no body.
    return false;
}

bool Reader::solid(Id item, Id from, Body &b, int depth) const
{
    if (depth > 8)
        return false;
    std::string type;
    const auto a = expect(item, from, {"IFC*"}, &type);
    // Only extruded area solids fill a body; its frame, direction and depth are in the coordinates
    // of the product's placement.
    if (type == "IFCEXTRUDEDAREASOLID") {
        Poly outer;
        std::vector<Poly> holes;
        if (!at(a, 0).isRef() || !profile(at(a, 0).ref, item, outer, holes))
            return false;
        b.outer = std::move(outer);
        b.holes = std::move(holes);
        b.frame = axisPlacement(at(a, 1), item);
        b.dir = direction(at(a, 2), item, {0, 0, 1});
        b.depth = at(a, 3).asNumber() * lengthFactor;
        // A usable body needs a positive depth and a direction with a vertical part, since
        // Body::contains divides by dir.z.
        b.ok = b.depth > 0 && std::fabs(b.dir.z) > 1e-6;
        return b.ok;
    }
    // For a boolean result only the first operand (attribute 1) is followed, so the body is that
    // operand's extrusion.
    if ((type == "IFCBOOLEANCLIPPINGRESULT" || type == "IFCBOOLEANRESULT") && at(a, 1).isRef())
        return solid(at(a, 1).ref, item, b, depth + 1);
    return false;
}

Body Reader::body(const StepValue &representation, Id from) const
{
    Body b;
    if (!representation.isRef())
        return b;
    const auto shape = expect(representation.ref, from, {"IFCPRODUCTDEFINITIONSHAPE", "IFCPRODUCTREPRESENTATION"});
    // Attribute 2 lists the product's representations. A stable partition moves those identified
    // "Body" to the front while keeping the order within each group.
    std::vector<Id> reps = refs(at(shape, 2));
    // the body first
    std::stable_partition(reps.begin(), reps.end(), [&](Id r) {
        return attrs(r, representation.ref).size() > 1 &&
               at(attrs(r, representation.ref), 1).asText().compare(QLatin1String("Body"), Qt::CaseInsensitive) == 0;
    });
    // The first item of any representation that yields a solid wins. A failed attempt may leave b
    // partly filled, so the no-result path returns a fresh Body.
    for (Id r : reps) {
        const auto rep = expect(r, representation.ref, {"IFCSHAPEREPRESENTATION", "IFC*"});
        for (Id item : refs(at(rep, 3)))
            if (solid(item, r, b, 0))
                return b;
    }
    return Body{};
}

void Reader::faceSet(Id id, Id from, std::vector<Face> &out, int depth) const
{
    if (depth > 8)
        return;
    std::string type;
    const auto a = expect(id, from, {"IFC*"}, &type);
    // Shells and face sets are unpacked recursively into their faces; depth stops runaway nesting
    // silently instead of throwing.
    if (type == "IFCCONNECTEDFACESET" || type == "IFCOPENSHELL" || type == "IFCCLOSEDSHELL") {
        for (Id face : refs(at(a, 0)))
            faceSet(face, id, out, depth + 1);
        return;
    }
    if (type == "IFCFACE" || type == "IFCFACESURFACE" || type == "IFCADVANCEDFACE") {
        Face face;
        for (Id bound : refs(at(a, 0))) {
            std::string boundType;
            const auto fb = expect(bound, id, {"IFCFACEOUTERBOUND", "IFCFACEBOUND"}, &boundType);
            if (!at(fb, 0).isRef())
                continue;
            const auto loop = expect(at(fb, 0).ref, bound, {"IFCPOLYLOOP", "IFC*"});
            Poly poly;
            // Only polyloops give vertices; other loop types leave an empty polygon that the size
            // check below discards.
            if (typeOf(at(fb, 0).ref, bound) == "IFCPOLYLOOP")
                for (Id p : refs(at(loop, 0)))
                    poly.push_back(point(p, at(fb, 0).ref));
            if (at(fb, 1).kind == StepValue::Enum && at(fb, 1).text == u"F")
                std::reverse(poly.begin(), poly.end());
            if (poly.size() < 3)
                continue;
            // The first outer bound becomes the outline, and a face with a single bound takes it
            // as the outline whatever its type; every other loop is a hole.
            if (face.outer.empty() && (boundType == "IFCFACEOUTERBOUND" || refs(at(a, 0)).size() == 1))
                face.outer = poly;
            else
                face.holes.push_back(poly);
        }
        // A face listing only plain bounds promotes its first hole to the outline.
        if (face.outer.empty() && !face.holes.empty()) {
            face.outer = face.holes.front();
            face.holes.erase(face.holes.begin());
        }
        if (face.outer.size() >= 3)
            out.push_back(face);
    }
}

std::vector<Face> Reader::faces(const StepValue &geometry, Id from) const
{
    std::vector<Face> out;
    if (!geometry.isRef())
        return out;
    std::string gtype;
    // Only surface connection geometry is read; curve or volume connections give no faces. The
    // resulting points are in the coordinates of the space's placement.
    const auto g = expect(geometry.ref, from, {"IFCCONNECTIONSURFACEGEOMETRY", "IFCCONNECTION*"}, &gtype);
    if (gtype != "IFCCONNECTIONSURFACEGEOMETRY" || !at(g, 0).isRef())
        return out;
    const Id surface = at(g, 0).ref;
    std::string type;
    const auto s = expect(surface, geometry.ref, {"IFC*"}, &type);
    if (type == "IFCCURVEBOUNDEDPLANE") {
        if (!at(s, 0).isRef())
            return out;
        const auto plane = expect(at(s, 0).ref, surface, {"IFCPLANE"});
        // A curve-bounded plane: its boundary curves are in the plane's 2D coordinates and are
        // mapped into place through the plane's position.
        const Frame pos = axisPlacement(at(plane, 0), at(s, 0).ref);
        Face face;
        if (at(s, 1).isRef())
            for (const V3 &p : curve(at(s, 1).ref, surface))
                face.outer.push_back(pos.point(p));
        for (Id inner : refs(at(s, 2))) {
            Poly hole;
            for (const V3 &p : curve(inner, surface))
                hole.push_back(pos.point(p));
            if (hole.size() >= 3)
                face.holes.push_back(hole);
        }
        if (face.outer.size() >= 3)
            out.push_back(face);
    } else if (type == "IFCSURFACEOFLINEAREXTRUSION") {
        if (!at(s, 0).isRef())
            return out;
        const auto prof =
            expect(at(s, 0).ref, surface,
                   {"IFCARBITRARYOPENPROFILEDEF", "IFCARBITRARYCLOSEDPROFILEDEF", "IFCCENTERLINEPROFILEDEF"});
        if (!at(prof, 2).isRef())
            return out;
        const Poly line = curve(at(prof, 2).ref, at(s, 0).ref);
        const Frame pos = axisPlacement(at(s, 1), surface);
        // The swept curve yields one quad per segment: a line (0,0)-(4,0) with direction z and
        // depth 3 gives (0,0,0),(4,0,0),(4,0,3),(0,0,3).
        const V3 d = direction(at(s, 2), surface, {0, 0, 1}) * (at(s, 3).asNumber() * lengthFactor);
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            Face face;
            face.outer = {pos.point(line[i]), pos.point(line[i + 1]), pos.point(line[i + 1] + d),
                          pos.point(line[i] + d)};
            out.push_back(face);
        }
    } else if (type == "IFCFACEBASEDSURFACEMODEL" || type == "IFCSHELLBASEDSURFACEMODEL") {
        for (Id set : refs(at(s, 0)))
            faceSet(set, surface, out, 0);
    } else if (type == "IFCFACESURFACE") {
        faceSet(surface, geometry.ref, out, 0);
    }
    return out;
}

// ---- relations and properties

void Reader::readRelations()
{
    // Aggregation maps each child to its relating object (attribute 4 relates, 5 lists children).
    // For this and the one-to-one maps below, a later relation overwrites an earlier one for the
    // same key, while property sets accumulate.
    for (Id rel : all("IFCRELAGGREGATES")) {
        const auto a = attrs(rel, rel);
        if (at(a, 4).isRef())
            for (Id child : refs(at(a, 5)))
                parentOf[child] = at(a, 4).ref;
    }
    // Containment lists elements in attribute 4 and the spatial structure in attribute 5, the
    // reverse of aggregation.
    for (Id rel : all("IFCRELCONTAINEDINSPATIALSTRUCTURE")) {
        const auto a = attrs(rel, rel);
        if (at(a, 5).isRef())
            for (Id element : refs(at(a, 4)))
                containedIn[element] = at(a, 5).ref;
    }
    for (Id rel : all("IFCRELDEFINESBYPROPERTIES")) {
        const auto a = attrs(rel, rel);
        const std::vector<Id> sets = refs(at(a, 5));
        for (Id object : refs(at(a, 4))) {
            auto &list = psetsOf[object];
            list.insert(list.end(), sets.begin(), sets.end());
        }
    }
    for (Id rel : all("IFCRELDEFINESBYTYPE")) {
        const auto a = attrs(rel, rel);
        if (at(a, 5).isRef())
            for (Id object : refs(at(a, 4)))
                typeOfElement[object] = at(a, 5).ref;
    }
    // Attribute 4 is the opening and 5 the window or door filling it; both directions are kept so
    // either end can find the other.
    for (Id rel : all("IFCRELFILLSELEMENT")) {
        const auto a = attrs(rel, rel);
        if (at(a, 4).isRef() && at(a, 5).isRef()) {
            openingOfFilling[at(a, 5).ref] = at(a, 4).ref;
            fillingOfOpening[at(a, 4).ref] = at(a, 5).ref;
        }
    }
    // Attribute 4 is the wall, slab or roof and 5 the opening cut in it.
    for (Id rel : all("IFCRELVOIDSELEMENT")) {
        const auto a = attrs(rel, rel);
        if (at(a, 4).isRef() && at(a, 5).isRef())
            hostOfOpening[at(a, 5).ref] = at(a, 4).ref;
    }
}

const std::map<QString, Prop> &Reader::props(Id object)
{
    // The result is cached per object; references into an unordered_map stay valid across
    // rehashing, so the returned reference lasts as long as the Reader.
    if (const auto it = propCache.find(object); it != propCache.end())
        return it->second;
    std::map<QString, Prop> out;
    auto take = [&](Id set, Id from) {
        std::string type;
        const auto s = expect(set, from, {"IFC*"}, &type);
        if (type == "IFCPROPERTYSET") {
            for (Id p : refs(at(s, 4))) {
                std::string ptype;
                const auto pv = expect(p, set, {"IFC*"}, &ptype);
                if (ptype != "IFCPROPERTYSINGLEVALUE")
                    continue;
                const QString name = at(pv, 0).asText();
                // The first value of a name wins, so the occurrence's own sets, read first below,
                // override those of its type.
                if (name.isEmpty() || out.count(name))
                    continue;
                Prop prop;
                const StepValue &v = at(pv, 2);
                prop.hasNumber = v.isNumber();
                prop.number = v.asNumber();
                prop.text = v.asText();
                out.emplace(name, prop);
            }
        } else if (type == "IFCELEMENTQUANTITY") {
            for (Id q : refs(at(s, 5))) {
                std::string qtype;
                const auto qv = expect(q, set, {"IFC*"}, &qtype);
                const QString name = at(qv, 0).asText();
                if (name.isEmpty() || out.count(name))
                    continue;
                Prop prop;
                // Area and length quantities are scaled to m² and m; count, volume and other
                // quantities are skipped.
                if (qtype == "IFCQUANTITYAREA" && at(qv, 3).isNumber()) {
                    prop.number = at(qv, 3).asNumber() * areaFactor;
                    prop.hasNumber = true;
                    prop.text = QStringLiteral("area");
                } else if (qtype == "IFCQUANTITYLENGTH" && at(qv, 3).isNumber()) {
                    prop.number = at(qv, 3).asNumber() * lengthFactor;
                    prop.hasNumber = true;
                    prop.text = QStringLiteral("length");
                } else {
                    continue;
                }
                out.emplace(name, prop);
            }
        }
    };
    if (const auto it = psetsOf.find(object); it != psetsOf.end())
        for (Id set : it->second)
            take(set, object);
    // Type properties come from the type object's HasPropertySets (attribute 5) and then from sets
    // assigned to the type by relations, both after the occurrence's own.
    if (const auto it = typeOfElement.find(object); it != typeOfElement.end()) {
        const Id type = it->second;
        const auto t = attrs(type, object);
        for (Id set : refs(at(t, 5)))
            take(set, type);
        if (const auto jt = psetsOf.find(type); jt != psetsOf.end())
            for (Id set : jt->second)
                take(set, type);
    }
    return propCache.emplace(object, std::move(out)).first->second;
}

std::optional<double> Reader::number(Id object, std::initializer_list<const char *> names)
{
    const auto &p = props(object);
    // Names are tried in the order given; the first with a finite numeric value wins, and a name
    // holding text is passed over.
    for (const char *name : names) {
        const auto it = p.find(QString::fromUtf8(name));
        if (it != p.end() && it->second.hasNumber && std::isfinite(it->second.number))
            return it->second.number;
    }
    return std::nullopt;
}

QString Reader::typeName(Id element)
{
    // Prefers the type object's Name (attribute 2), then the element's ObjectType (attribute 4),
    // then its Name, each cleaned; an empty value falls through to the next.
    if (const auto it = typeOfElement.find(element); it != typeOfElement.end()) {
        const QString name = cleanName(at(attrs(it->second, element), 2).asText());
        if (!name.isEmpty())
            return name;
    }
    const auto a = attrs(element, element);
    const QString objectType = cleanName(at(a, 4).asText());
    return objectType.isEmpty() ? cleanName(at(a, 2).asText()) : objectType;
}

Kind Reader::kindOf(Id element, Id from)
{
    // Kind comes from the entity type name; every type not listed here is Other and is dropped
    // from the boundaries.
    const std::string t = typeOf(element, from);
    if (t == "IFCWALL" || t == "IFCWALLSTANDARDCASE" || t == "IFCWALLELEMENTEDCASE" || t == "IFCCURTAINWALL")
        return Kind::Wall;
    if (t == "IFCWINDOW" || t == "IFCWINDOWSTANDARDCASE")
        return Kind::Window;
    if (t == "IFCDOOR" || t == "IFCDOORSTANDARDCASE")
        return Kind::Door;
    if (t == "IFCROOF")
        return Kind::Roof;
    // A slab counts as roof when its PredefinedType (attribute 8) is ROOF, when it is aggregated
    // into an IfcRoof, or when its type object's PredefinedType (attribute 9) is ROOF.
    if (t == "IFCSLAB" || t == "IFCSLABSTANDARDCASE" || t == "IFCSLABELEMENTEDCASE") {
        if (at(attrs(element, from), 8).text == u"ROOF")
            return Kind::Roof;
        const auto parent = parentOf.find(element);
        if (parent != parentOf.end() && typeOf(parent->second, element) == "IFCROOF")
            return Kind::Roof;
        if (const auto it = typeOfElement.find(element); it != typeOfElement.end())
            if (at(attrs(it->second, element), 9).text == u"ROOF")
                return Kind::Roof;
    }
    if (t == "IFCOPENINGELEMENT") {   // a boundary of the opening itself: what fills it
        const auto it = fillingOfOpening.find(element);
        if (it != fillingOfOpening.end()) {
            const Kind k = kindOf(it->second, element);
            if (k == Kind::Window || k == Kind::Door)
                return k;
        }
    }
    return Kind::Other;
}

// The key of an element's thermal data in the model (window types or constructions), made once.
QString Reader::thermalRef(Id element, bool window)
{
    // The key is "#id". The first call for an element stores its entry in the model and later
    // calls return the key at once, so each window type or construction is created at most once.
    const QString ref = QStringLiteral("#%1").arg(element);
    if (window ? model.windowTypes.contains(ref) : model.constructions.contains(ref))
        return ref;
    std::optional<double> u = number(element, {"ThermalTransmittance", "ThermalTransmittanceSummer",
                                               "Heat Transfer Coefficient (U)", "HeatTransferCoefficient"});
    // U values outside (0, 50] are dropped, leaving the entry without a U value rather than
    // failing.
    if (u && !(*u > 0 && *u <= 50))
        u.reset();
    const QString name = typeName(element);
    if (window) {
        std::optional<double> g = number(element, {"SolarHeatGainTransmittance", "SolarHeatGainCoefficient",
                                                   "Solar Heat Gain Coefficient", "SHGC", "g-value", "GValue"});
        // A solar gain value outside (0, 1] is dropped the same way.
        if (g && !(*g > 0 && *g <= 1))
            g.reset();
        model.windowTypes.insert(ref, BimWindowType{name, u, g});
    } else {
        model.constructions.insert(ref, BimConstruction{name, u});
    }
    return ref;
}

// ---- storeys and spaces

void Reader::readStoreys()
{
    // The name falls back from Name (attribute 2) to LongName (7); the level is Elevation (9) in
    // metres, or else the z of the storey's placement origin.
    for (Id id : all("IFCBUILDINGSTOREY")) {
        const auto a = attrs(id, id);
        BimStorey s;
        s.id = QStringLiteral("#%1").arg(id);
        s.name = cleanName(at(a, 2).asText());
        if (s.name.isEmpty())
            s.name = cleanName(at(a, 7).asText());
        if (at(a, 9).isNumber())
            s.level = at(a, 9).asNumber() * lengthFactor;
        else
            s.level = placement(at(a, 5), id).o.z;
        model.storeys.push_back(s);
    }
}

void Reader::readSpaces()
{
    int outside = 0;
    // Spaces are visited in file order; that order fixes both model.spaces and spaceOrder.
    for (Id id : all("IFCSPACE")) {
        const auto a = attrs(id, id);
        // a space of the outside (IFC2X3 InteriorOrExteriorSpace, IFC4 PredefinedType) is no room
        if (at(a, 9).kind == StepValue::Enum && at(a, 9).text == u"EXTERNAL") {
            ++outside;
            continue;
        }
        BimSpace s;
        s.id = QStringLiteral("#%1").arg(id);
        const QString name = cleanName(at(a, 2).asText());
        const QString longName = cleanName(at(a, 7).asText());
        // LongName is the room's shown name and Name its number: Name "101" with LongName
        // "Kitchen" gives name "Kitchen", number "101".
        s.name = longName.isEmpty() ? name : longName;
        s.number = name;
        // its storey: up the spatial aggregation (a space may be part of a space)
        Id up = id;
        // Climbs aggregation first, then containment, for at most kMaxChain steps and stops at the
        // first storey. A space that never reaches one keeps an empty storeyRef.
        for (int step = 0; step < kMaxChain; ++step) {
            auto it = parentOf.find(up);
            if (it == parentOf.end()) {
                it = containedIn.find(up);
                if (it == containedIn.end())
                    break;
            }
            up = it->second;
            if (typeOf(up, id) == "IFCBUILDINGSTOREY") {
                s.storeyRef = QStringLiteral("#%1").arg(up);
                break;
            }
        }
        SpaceInfo info;
        info.id = id;
        info.frame = placement(at(a, 5), id);
        info.body = body(at(a, 6), id);
        info.index = model.spaces.size();
        // Area sources in order: NetFloorArea, the body's profile area, GrossFloorArea, then any
        // area quantity whose name mentions neither wall nor ceiling. Zero or negative values fall
        // through each time.
        if (const auto net = number(id, {"NetFloorArea"}); net && *net > 0) {
            s.area = *net;
        } else if (info.body.ok && info.body.area() > 0) {
            s.area = info.body.area();
        } else if (const auto gross = number(id, {"GrossFloorArea"}); gross && *gross > 0) {
            s.area = *gross;
        } else {
            // std::map iterates in name order, so the chosen quantity is the alphabetically first
            // that qualifies.
            for (const auto &[propName, prop] : props(id)) {
                if (prop.text == u"area" && prop.number > 0 &&
                    !propName.contains(QLatin1String("Wall"), Qt::CaseInsensitive) &&
                    !propName.contains(QLatin1String("Ceiling"), Qt::CaseInsensitive)) {
                    s.area = prop.number;
                    break;
                }
            }
        }
        // The three containers grow together, so info.index matches this BimSpace's position in
        // model.spaces.
        model.spaces.push_back(s);
        spaces.emplace(id, info);
        spaceOrder.push_back(id);
    }
    if (outside > 0)
        model.warnings
            << QStringLiteral("Наружных пространств (IfcSpace вне здания): %1 — не импортированы").arg(outside);
}

// Orients a face of a boundary outward of its space and puts it into the world: a point a little
// to each side of the face is tested against the space's body; where the body cannot tell, the
// side away from the centre of the space's boundaries is outward.
void Reader::orient(BoundaryFace &face, const SpaceInfo &space, V3 n, const Poly &local)
{
    // Probes are the centroid plus up to seven fan-triangle centres, so a concave face still has a
    // probe on its surface. Steps grow from 5 cm to 60 cm until one probe has the body on exactly
    // one side.
    int sign = 0;
    if (space.body.ok) {
        std::vector<V3> probes{centroid(local)};
        for (size_t i = 1; i + 1 < local.size() && probes.size() < 8; ++i)
            probes.push_back((local[0] + local[i] + local[i + 1]) * (1.0 / 3));
        for (double step : {0.05, 0.25, 0.6}) {
            for (const V3 &c : probes) {
                const bool ahead = space.body.contains(c + n * step);
                const bool behind = space.body.contains(c - n * step);
                if (ahead != behind) {
                    // If the point behind the face is inside the body, the face's normal already
                    // points out of the room and the order is kept; if the point ahead is inside,
                    // the order is reversed.
                    sign = behind ? 1 : -1;
                    break;
                }
            }
            if (sign)
                break;
        }
    }
    // Without a decision from the body, the side away from the space's boundary centre counts as
    // outward; a face through the centre keeps its order.
    if (!sign)
        sign = dot(centroid(local) - space.centre, n) >= 0 ? 1 : -1;
    Poly world;
    world.reserve(local.size());
    for (const V3 &p : local)
        world.push_back(space.frame.point(p));
    // Reversing the vertex order flips the Newell normal, so face.normal below always points
    // outward by the chosen sign.
    if (sign < 0)
        std::reverse(world.begin(), world.end());
    face.poly = world;
    face.normal = unit(newell(world));
    face.centre = centroid(world);
}

void Reader::readBoundaries()
{
    struct Raw {
        Id id, space, element;
        Kind kind;
        bool external;
        int level;
        Id parent, corresponding;
        StepValue geometry;
    };
    std::vector<Raw> raws;
    std::unordered_set<Id> externalWallElements;
    // Scans every record whose type name starts with IFCRELSPACEBOUNDARY, including the level
    // subtypes. Attributes: 4 space, 5 element, 6 geometry, 7 physical or virtual, 8 internal or
    // external, 9 parent, 10 corresponding boundary.
    for (const StepFile::Entry &e : f.entries()) {
        if (e.type == StepFile::kComplex)
            continue;
        const std::string &type = f.typeName(e.type);
        if (type.rfind("IFCRELSPACEBOUNDARY", 0) != 0)
            continue;
        const auto a = f.attributes(e);
        if (!at(a, 4).isRef())
            continue;
        std::string spaceType;
        // Spatial zones and external spatial elements are allowed but skipped. Spaces dropped as
        // external in readSpaces are absent from `spaces` and skipped too.
        expect(at(a, 4).ref, e.id, {"IFCSPACE", "IFCEXTERNALSPATIALELEMENT", "IFCSPATIALZONE"}, &spaceType);
        if (spaceType != "IFCSPACE" || !spaces.count(at(a, 4).ref))
            continue;
        Raw r{e.id, at(a, 4).ref, 0, Kind::Other, false, 0, 0, 0, at(a, 6)};
        // Any boundary of a space, even one later dropped as Other, marks it as having boundaries,
        // so openingsWithoutBoundaries leaves that space alone.
        spaces[r.space].hasBoundaries = true;
        if (at(a, 5).isRef()) {
            r.element = at(a, 5).ref;
            r.kind = kindOf(r.element, e.id);
            elementsWithBoundaries.insert(r.element);
            // When the boundary names an opening, its window or door is marked as well, so it is
            // not placed a second time without boundaries.
            if (const auto it = fillingOfOpening.find(r.element); it != fillingOfOpening.end())
                elementsWithBoundaries.insert(it->second);
        }
        // A virtual boundary becomes Other and is therefore not kept below.
        if (at(a, 7).text == u"VIRTUAL")
            r.kind = Kind::Other;
        r.external = at(a, 8).text == u"EXTERNAL";
        const QString name = at(a, 2).asText(), description = at(a, 3).asText();
        // The level comes from the subtype, a name containing "2ndLevel" or "1stLevel", or a
        // description starting "2a" or "2b"; anything else stays 0.
        if (type == "IFCRELSPACEBOUNDARY2NDLEVEL" || name.contains(QLatin1String("2ndLevel"), Qt::CaseInsensitive) ||
            description.startsWith(QLatin1String("2a")) || description.startsWith(QLatin1String("2b")))
            r.level = 2;
        else if (type == "IFCRELSPACEBOUNDARY1STLEVEL" || name.contains(QLatin1String("1stLevel"), Qt::CaseInsensitive))
            r.level = 1;
        if (type == "IFCRELSPACEBOUNDARY1STLEVEL" || type == "IFCRELSPACEBOUNDARY2NDLEVEL")
            r.parent = at(a, 9).isRef() ? at(a, 9).ref : 0;
        if (type == "IFCRELSPACEBOUNDARY2NDLEVEL")
            r.corresponding = at(a, 10).isRef() ? at(a, 10).ref : 0;
        // Records wall elements that are external from at least one room, so their inner sides can
        // still be read for the party-wall test.
        if (r.external && (r.kind == Kind::Wall))
            externalWallElements.insert(r.element);
        if (r.kind != Kind::Other)
            raws.push_back(r);
    }
    // a space with 2nd-level boundaries is described by them alone (1st-level ones would count twice)
    std::unordered_set<Id> secondLevel;
    for (const Raw &r : raws)
        if (r.level == 2)
            secondLevel.insert(r.space);

    std::unordered_map<Id, Id> spaceOfBoundary;
    for (const Raw &r : raws)
        spaceOfBoundary[r.id] = r.space;

    // the geometry: external envelope boundaries, and every boundary of a wall that is external
    // somewhere (to tell a party wall)
    std::vector<std::pair<Raw, std::vector<Face>>> geometric;
    for (const Raw &r : raws) {
        // In a space described by second-level boundaries, its first-level and unlevelled
        // boundaries are ignored.
        if (secondLevel.count(r.space) && r.level != 2)
            continue;
        // Internal boundaries are kept only for walls that are external elsewhere; every other
        // internal boundary needs no geometry.
        if (!r.external && !(r.kind == Kind::Wall && externalWallElements.count(r.element)))
            continue;
        std::vector<Face> fs = faces(r.geometry, r.id);
        // An external boundary without readable geometry is counted and reported once in read();
        // an internal one is dropped quietly.
        if (fs.empty()) {
            if (r.external)
                ++skippedGeometry;
            continue;
        }
        geometric.emplace_back(r, std::move(fs));
    }
    // the centre of each space's boundaries, for spaces whose body cannot tell a side
    std::unordered_map<Id, std::pair<V3, int>> sums;
    // The centre is a plain mean of all outer vertices of the space's geometric boundaries, so
    // densely sampled faces pull it toward themselves.
    for (const auto &[r, fs] : geometric)
        for (const Face &face : fs)
            for (const V3 &p : face.outer) {
                sums[r.space].first = sums[r.space].first + p;
                ++sums[r.space].second;
            }
    for (auto &[id, sum] : sums)
        spaces[id].centre = sum.first * (1.0 / std::max(1, sum.second));

    std::vector<BoundaryFace> out;
    for (const auto &[r, fs] : geometric) {
        const SpaceInfo &space = spaces[r.space];
        int part = 0;
        for (const Face &face : fs) {
            const V3 n = newell(face.outer);
            // Faces with zero area are skipped, and part numbers count only the faces kept.
            if (norm(n) < 1e-9)
                continue;
            BoundaryFace b;
            b.boundary = r.id;
            b.space = r.space;
            b.element = r.element;
            b.kind = r.kind;
            b.external = r.external;
            b.level = r.level;
            b.parent = r.parent;
            b.corresponding = r.corresponding;
            b.part = part++;
            orient(b, space, unit(n), face.outer);
            out.push_back(std::move(b));
        }
    }
    // party walls: flagged external, yet the same wall bounds another room on its other side
    std::unordered_map<Id, std::vector<size_t>> byElement;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].kind == Kind::Wall)
            byElement[out[i].element].push_back(i);
    for (BoundaryFace &b : out) {
        if (b.kind != Kind::Wall || !b.external)
            continue;
        // A corresponding boundary that belongs to another space makes this wall internal at once,
        // without comparing geometry.
        if (b.corresponding) {
            const auto it = spaceOfBoundary.find(b.corresponding);
            if (it != spaceOfBoundary.end() && it->second != b.space) {
                b.interior = true;
                continue;
            }
        }
        for (size_t j : byElement[b.element]) {
            const BoundaryFace &o = out[j];
            // Another room's face of the same wall qualifies only if it faces the opposite way
            // (normals' dot below -0.9, about 154° apart or more) and their centres are within 1 m
            // across the wall.
            if (o.space == b.space || dot(o.normal, b.normal) > -0.9 ||
                std::fabs(dot(o.centre - b.centre, b.normal)) > 1.0)
                continue;
            // The faces must also overlap, judged by either centre falling inside the other face's
            // outline.
            if (insidePlanar(b.poly, b.normal, o.centre) || insidePlanar(o.poly, o.normal, b.centre)) {
                b.interior = true;
                break;
            }
        }
        if (b.interior)
            model.warnings << QStringLiteral(
                                  "Граница #%1 помещения \"%2\": стена отмечена наружной, но по другую сторону "
                                  "помещение; принята внутренней")
                                  .arg(b.boundary)
                                  .arg(model.spaces[spaces[b.space].index].name);
    }
    // Runs after the party-wall flags are final, since interior faces must not become exterior
    // surfaces.
    placeOpenings(out);
}

void Reader::placeOpenings(const std::vector<BoundaryFace> &faces)
{
    // the walls and roofs first: surfaces of the model
    std::unordered_map<Id, std::vector<size_t>> surfacesOf;   // space -> indexes in model.surfaces
    std::unordered_map<size_t, const BoundaryFace *> faceOf;
    for (const BoundaryFace &b : faces) {
        // First pass: every external wall or roof face that is not a party wall becomes a surface
        // of the model, indexed by its space for the second pass.
        if (!b.external || b.interior || (b.kind != Kind::Wall && b.kind != Kind::Roof))
            continue;
        BimSurface s;
        s.id =
            b.part ? QStringLiteral("#%1/%2").arg(b.boundary).arg(b.part + 1) : QStringLiteral("#%1").arg(b.boundary);
        s.type = b.kind == Kind::Wall ? QStringLiteral("ExteriorWall") : QStringLiteral("Roof");
        s.name = typeName(b.element);
        s.constructionRef = thermalRef(b.element, false);
        s.adjacentSpace = QStringLiteral("#%1").arg(b.space);
        for (const V3 &p : b.poly)
            s.polygon.push_back({p.x, p.y, p.z});
        surfacesOf[b.space].push_back(model.surfaces.size());
        // faceOf points into `faces`, which stays unchanged for the whole call.
        faceOf[model.surfaces.size()] = &b;
        model.surfaces.push_back(std::move(s));
    }
    for (const BoundaryFace &b : faces) {
        if (!b.external || (b.kind != Kind::Window && b.kind != Kind::Door))
            continue;
        // a window or door element behind the boundary (the boundary may name its opening)
        Id element = b.element;
        // A boundary may name the opening element; it is swapped for the window or door that fills
        // it, which supplies the name, sizes and thermal data.
        if (const auto it = fillingOfOpening.find(element); it != fillingOfOpening.end())
            element = it->second;
        Id host = 0;
        // The host wall is found through filling → opening → host; a boundary naming the opening
        // directly overrides it with that opening's host.
        if (const auto it = openingOfFilling.find(element); it != openingOfFilling.end())
            if (const auto jt = hostOfOpening.find(it->second); jt != hostOfOpening.end())
                host = jt->second;
        if (const auto it = hostOfOpening.find(b.element); it != hostOfOpening.end())
            host = it->second;
        Poly poly = b.poly;
        // one exporter extrudes every boundary to the room's height: the opening takes its own
        // height, the rest stays with its wall
        const auto a = attrs(element, b.boundary);
        const double overallHeight = at(a, 8).isNumber() ? at(a, 8).asNumber() * lengthFactor : 0;
        // Only near-vertical faces (|normal.z| < 0.3) are trimmed; skylights keep their boundary
        // outline.
        if (overallHeight > 0 && std::fabs(b.normal.z) < 0.3) {
            const V3 t = unit(cross(V3{0, 0, 1}, b.normal));
            double u0 = 1e300, u1 = -1e300, z0 = 1e300, z1 = -1e300;
            for (const V3 &p : poly) {
                u0 = std::min(u0, dot(p, t));
                u1 = std::max(u1, dot(p, t));
                z0 = std::min(z0, p.z);
                z1 = std::max(z1, p.z);
            }
            // The face is replaced only when it is more than 5 cm taller than the element. The new
            // rectangle keeps the face's full horizontal extent and spans from its bottom z up by
            // the element's OverallHeight: a 3 m face with a 1.5 m door becomes z0 to z0 + 1.5.
            if (z1 - z0 > overallHeight + 0.05) {
                // base is the face centre with its along-wall and vertical parts removed, so base
                // + t·u + z·(0,0,1) stays in the face's plane.
                const V3 base = b.centre - t * dot(b.centre, t) - V3{0, 0, b.centre.z};
                auto at2 = [&](double u, double z) { return base + t * u + V3{0, 0, z}; };
                poly = {at2(u0, z0), at2(u1, z0), at2(u1, z0 + overallHeight), at2(u0, z0 + overallHeight)};
                // Keeps the rebuilt rectangle facing the same way as the oriented boundary.
                if (dot(newell(poly), b.normal) < 0)
                    std::reverse(poly.begin(), poly.end());
            }
        }
        BimOpening op;
        op.id = QStringLiteral("#%1").arg(b.boundary);
        op.name = typeName(element);
        const bool window = b.kind == Kind::Window;
        if (window)
            op.windowTypeRef = thermalRef(element, true);
        for (const V3 &p : poly)
            op.polygon.push_back({p.x, p.y, p.z});
        // its wall or roof: the boundary it is part of, else one of its host, else the nearest in
        // its plane
        long best = -1;
        double bestDistance = 1e300;
        for (size_t i : surfacesOf[b.space]) {
            const BoundaryFace &s = *faceOf[i];
            const double distance = std::fabs(dot(b.centre - s.centre, s.normal));
            // A surface is the opening's own when it is the parent boundary or a face of the host
            // element.
            const bool own = (b.parent && s.boundary == b.parent) || (host && s.element == host);
            // Other surfaces must be nearly parallel (normals' dot at least 0.9) and lie within
            // 0.6 m across their plane.
            if (!own && (dot(b.normal, s.normal) < 0.9 || distance > 0.6))
                continue;
            // Lowest score wins: distance, plus 10 when not its own, plus 5 when the opening's
            // centre is outside the surface's outline. An own surface 0.1 m away with the centre
            // outside scores 5.1 and beats a parallel stranger 0.05 m away scoring 10.05.
            const double score = distance + (own ? 0 : 10) + (insidePlanar(s.poly, s.normal, b.centre) ? 0 : 5);
            if (score < bestDistance) {
                bestDistance = score;
                best = long(i);
            }
        }
        // Without a surface, an opening whose normal has a vertical part above 0.5 is taken to sit
        // in a roof.
        const bool roof = best >= 0 ? model.surfaces[size_t(best)].type == u"Roof" : std::fabs(b.normal.z) > 0.5;
        op.type = !window ? QStringLiteral("NonSlidingDoor")
                  : roof  ? QStringLiteral("FixedSkylight")
                          : QStringLiteral("OperableWindow");
        // With no surface to sit in, the opening gets a carrier surface with its own outline,
        // marked as carrying openings only.
        if (best < 0) {
            BimSurface carrier;
            carrier.id = op.id;
            carrier.type = roof ? QStringLiteral("Roof") : QStringLiteral("ExteriorWall");
            carrier.adjacentSpace = QStringLiteral("#%1").arg(b.space);
            carrier.polygon = op.polygon;
            carrier.openingsOnly = true;
            carrier.openings.push_back(op);
            model.surfaces.push_back(std::move(carrier));
        } else {
            model.surfaces[size_t(best)].openings.push_back(op);
        }
    }
}

// Windows and doors of a model without space boundaries: each to the room whose body it touches.
void Reader::openingsWithoutBoundaries()
{
    // Only spaces without any boundary take part: each gets a note that its walls and roof must be
    // entered by hand, and those with a usable body become candidates.
    std::vector<SpaceInfo *> candidates;
    int withoutBody = 0;
    for (Id id : spaceOrder) {
        SpaceInfo &s = spaces[id];
        if (s.hasBoundaries)
            continue;
        model.spaces[s.index].notes << QStringLiteral("в модели нет границ помещения (IfcRelSpaceBoundary): стены и "
                                                      "кровля не импортированы, задайте их вручную");
        if (s.body.ok)
            candidates.push_back(&s);
        else
            ++withoutBody;
    }
    // Nothing to do when every space has boundaries.
    if (candidates.empty() && withoutBody == 0)
        return;
    if (withoutBody > 0)
        model.warnings << QStringLiteral("Помещений без границ и без объемной геометрии: %1 — окна к ним не отнесены")
                              .arg(withoutBody);
    if (candidates.empty())
        return;
    std::vector<Id> openings = all("IFCWINDOW");
    for (const char *t : {"IFCWINDOWSTANDARDCASE", "IFCDOOR", "IFCDOORSTANDARDCASE"}) {
        const auto more = all(t);
        openings.insert(openings.end(), more.begin(), more.end());
    }
    int unplaced = 0;
    for (Id id : openings) {
        // Windows and doors already met through boundaries are skipped, so none is placed twice.
        if (elementsWithBoundaries.count(id))
            continue;
        const auto a = attrs(id, id);
        // OverallHeight (attribute 8) and OverallWidth (attribute 9) must both be positive and
        // below 1000 m after scaling, or the element is counted as unplaced.
        const double h = at(a, 8).isNumber() ? at(a, 8).asNumber() * lengthFactor : 0;
        const double w = at(a, 9).isNumber() ? at(a, 9).asNumber() * lengthFactor : 0;
        if (!(h > 0 && w > 0 && h < 1000 && w < 1000)) {
            ++unplaced;
            continue;
        }
        const Frame fr = placement(at(a, 5), id);
        // The centre is taken half the width along the placement's x and half the height along its
        // z from the placement origin.
        const V3 centre = fr.point({w / 2, 0, h / 2});
        // The element's vertical range runs from its origin to the point h along its local z,
        // whichever way that axis points.
        const double zLow = std::min(fr.o.z, fr.point({0, 0, h}).z), zHigh = std::max(fr.o.z, fr.point({0, 0, h}).z);
        SpaceInfo *best = nullptr;
        double bestDistance = kTouchDistance;
        V3 bestNormal;
        for (SpaceInfo *s : candidates) {
            const Body &b = s->body;
            const V3 bottom = s->frame.point(b.frame.point({0, 0, 0}));
            const V3 top = s->frame.point(b.frame.point(b.dir * b.depth));
            // Ranges that only touch do not overlap, so a window resting exactly on top of a room
            // is not placed in it.
            if (std::min(zHigh, std::max(bottom.z, top.z)) <= std::max(zLow, std::min(bottom.z, top.z)))
                continue;   // not overlapping in height
            // Brings the centre from world into the space's frame and then into the body's profile
            // plane; the distances below ignore height.
            const V3 q = b.frame.toLocal(s->frame.toLocal(centre));
            // The sign follows the profile's winding so that (e.y, -e.x) points out of the room:
            // for a counter-clockwise profile the edge (0,0)→(1,0) gives (0,-1).
            const double sgn = area2d(b.outer) >= 0 ? 1 : -1;
            double distance = 1e300;
            V3 normal;
            for (size_t i = 0; i < b.outer.size(); ++i) {
                const V3 &p0 = b.outer[i];
                const V3 &p1 = b.outer[(i + 1) % b.outer.size()];
                const V3 e{p1.x - p0.x, p1.y - p0.y, 0};
                const double len2 = e.x * e.x + e.y * e.y;
                if (len2 < 1e-12)
                    continue;
                // Projection onto the edge clamped to [0, 1] gives the nearest point on the
                // segment rather than on its infinite line.
                const double t = std::clamp(((q.x - p0.x) * e.x + (q.y - p0.y) * e.y) / len2, 0.0, 1.0);
                const double d = std::hypot(q.x - (p0.x + e.x * t), q.y - (p0.y + e.y * t));
                if (d < distance) {
                    distance = d;
                    normal = V3{e.y * sgn, -e.x * sgn, 0};
                }
            }
            // Starting from kTouchDistance, a room must lie within 0.8 m to win, and a tie keeps
            // the earlier candidate in spaceOrder.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = s;
                bestNormal = unit(s->frame.dir(b.frame.dir(normal)));
            }
        }
        // Only the horizontal part of the outward normal is kept; a zero result leaves the opening
        // unplaced.
        bestNormal.z = 0;
        bestNormal = unit(bestNormal);
        if (!best || norm(bestNormal) == 0) {
            ++unplaced;
            continue;
        }
        const V3 t = unit(cross(V3{0, 0, 1}, bestNormal));
        // A vertical w × h rectangle centred on the element's centre, its width along the wall
        // direction t, reversed if needed to face outward.
        Poly poly{centre - t * (w / 2) - V3{0, 0, h / 2}, centre + t * (w / 2) - V3{0, 0, h / 2},
                  centre + t * (w / 2) + V3{0, 0, h / 2}, centre - t * (w / 2) + V3{0, 0, h / 2}};
        if (dot(newell(poly), bestNormal) < 0)
            std::reverse(poly.begin(), poly.end());
        // Anything not a window, which here means a door, becomes NonSlidingDoor.
        const bool window = kindOf(id, id) == Kind::Window;
        BimOpening op;
        op.id = QStringLiteral("#%1").arg(id);
        op.name = typeName(id);
        op.type = window ? QStringLiteral("OperableWindow") : QStringLiteral("NonSlidingDoor");
        if (window)
            op.windowTypeRef = thermalRef(id, true);
        for (const V3 &p : poly)
            op.polygon.push_back({p.x, p.y, p.z});
        BimSurface carrier;
        carrier.id = op.id;
        carrier.type = QStringLiteral("ExteriorWall");
        carrier.adjacentSpace = QStringLiteral("#%1").arg(best->id);
        carrier.polygon = op.polygon;
        carrier.openingsOnly = true;
        carrier.openings.push_back(op);
        model.surfaces.push_back(std::move(carrier));
    }
    if (unplaced > 0)
        model.warnings << QStringLiteral("Окон и дверей, не отнесенных ни к одному помещению: %1").arg(unplaced);
}

BuildingModel Reader::read()
{
    // The schema in the header decides the version: IFC2X3 and its variants, or anything beginning
    // IFC4; any other schema is refused before the body is read.
    const QString schema = f.schema();
    if (schema.isEmpty())
        bad(QStringLiteral("в заголовке нет схемы (FILE_SCHEMA)"));
    if (schema == u"IFC2X3" || schema.startsWith(QLatin1String("IFC2X3_")))
        model.version = QStringLiteral("IFC2X3");
    else if (schema.startsWith(QLatin1String("IFC4")))
        model.version = QStringLiteral("IFC4");
    else
        throw BimError(
            QStringLiteral("Схема файла IFC \"%1\" не поддерживается: читаются IFC2X3, IFC4 и IFC4X3").arg(schema));

    const std::vector<Id> projects = all("IFCPROJECT");
    if (projects.empty())
        throw BimError(QStringLiteral("В файле IFC нет проекта (IfcProject): это не модель здания"));
    // Only the first IfcProject is read; its units must be known before any point, placement or
    // quantity is scaled.
    const auto project = attrs(projects.front(), projects.front());
    readUnits(project, projects.front());
    readNorth(project, projects.front());
    // A type code of kComplex here means the file has no IFCSPACE record at all, which ends the
    // import.
    if (f.typeCode("IFCSPACE") == StepFile::kComplex)
        throw BimError(QStringLiteral("В модели IFC нет помещений (IfcSpace): выгрузите модель с помещениями"));
    // a cancel is heard between the stages
    const auto stage = [this] {
        if (control)
            control->check();
    };
    // The order matters: relations feed storeys and spaces, spaces must exist before boundaries,
    // and boundaries mark what openingsWithoutBoundaries must skip.
    readRelations();
    stage();
    readStoreys();
    readSpaces();
    stage();
    readBoundaries();
    stage();
    openingsWithoutBoundaries();
    if (skippedGeometry > 0)
        model.warnings << QStringLiteral("Наружных границ помещений без поддерживаемой геометрии: %1 — не учтены")
                              .arg(skippedGeometry);
    if (!cleanedNames.isEmpty())
        model.warnings << QStringLiteral(
                              "Имена модели с управляющими символами (%1): символы заменены пробелами, первое — \"%2\"")
                              .arg(cleanedNames.size())
                              .arg(firstCleanedName.size() <= 60 ? firstCleanedName
                                                                 : firstCleanedName.left(59) + QChar(0x2026));
    bool anyBoundary = false;
    for (const auto &[id, s] : spaces)
        anyBoundary = anyBoundary || s.hasBoundaries;
    // Prepended so this summary comes before all other warnings.
    if (!anyBoundary)
        model.warnings.prepend(QStringLiteral("В модели IFC нет границ помещений (IfcRelSpaceBoundary): окна и двери "
                                              "отнесены к ближайшим помещениям, стены и кровлю задайте вручную"));
    return std::move(model);
}

}   // namespace

bool looksLikeIfc(const QByteArray &head)
{
    int i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
            ++i;
        if (head.mid(i, 2) == "/*") {
            const int close = int(head.indexOf("*/", i + 2));
            if (close < 0)
                return false;
            i = close + 2;
            continue;
        }
        break;
    }
    return head.mid(i, 13).toUpper() == "ISO-10303-21;";
}

BuildingModel readIfc(const char *data, qint64 size, ImportControl *control)
{
    // The whole file is indexed before the cancel check and the reader run; `data` must stay valid
    // until this returns.
    StepFile file(data, size);
    file.index();
    if (control)
        control->check();
    Reader reader(file);
    reader.control = control;
    return reader.read();
}

BuildingModel readIfc(const QByteArray &bytes) { return readIfc(bytes.constData(), bytes.size()); }

BuildingModel readIfcFile(const QString &path, ImportControl *control)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // Existence, type and size are checked before opening so the messages can name the specific
    // problem.
    if (!info.exists())
        throw BimError(QStringLiteral("Файл \"%1\" не найден.").arg(shown));
    if (!info.isFile())
        throw BimError(QStringLiteral("\"%1\" не является файлом.").arg(shown));
    if (info.size() > kMaxIfcBytes)
        throw BimError(tooLargeMessage(path, info.size(), kMaxIfcBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BimError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(shown, file.errorString()));
    const qint64 size = file.size();
    // The size is checked again after opening, since the file may have changed between the two
    // looks.
    if (size > kMaxIfcBytes)
        throw BimError(tooLargeMessage(path, size, kMaxIfcBytes));
    if (size == 0)
        throw BimError(QStringLiteral("Файл \"%1\" пуст").arg(shown));
    // a memory map: the pages are the file's, read as the index passes and dropped by the system
    // when memory is short; where mapping is not possible, the bytes are read
    if (uchar *mapped = file.map(0, size)) {
        // The mapping is released only after the reader has returned.
        BuildingModel model = readIfc(reinterpret_cast<const char *>(mapped), size, control);
        file.unmap(mapped);
        return model;
    }
    // Fallback when mapping fails: the whole file is read into memory, and its size is checked
    // once more before reading.
    const QByteArray bytes = file.readAll();
    if (bytes.size() > kMaxIfcBytes)
        throw BimError(tooLargeMessage(path, bytes.size(), kMaxIfcBytes));
    return readIfc(bytes.constData(), bytes.size(), control);
}

}   // namespace kelvara
