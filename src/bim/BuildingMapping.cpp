/*
 * Turns a parsed building model into rooms for the project: each space becomes a room with up to
 * three opaque wall groups and up to three window groups, keyed by compass sector, plus a net roof
 * area. mapBuilding first picks the spaces (all of them, or those of one storey), orders the
 * floors and gives the rooms unique numbers. It then walks every exterior wall and roof surface,
 * adding areas, heights, tilts, U-values, SHGC and masses into per-space RoomSums. The makeRoom
 * lambda then reduces those sums to groups that fit the limits of the room editor's boxes.
 * Everything cut, merged, converted or dropped on the way is reported in the result's text lists,
 * and importLogJson serialises the result.
 */
#include "bim/BuildingMapping.h"

#include "bim/GbXmlReader.h"
#include "calc/GlazingCoefficient.h"
#include "model/RoomInputRules.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kelvara {

namespace {

// Converts the radians from asin and atan2 into degrees.
constexpr double kPi = 3.14159265358979323846;
// Indexes 0…7 are the eight 45° compass sectors in the order sectorOfAzimuth returns them,
// clockwise from north; index 8 is the horizontal group.
const std::array<const char *, 9> kOrientations{"С", "СВ", "В", "ЮВ", "Ю", "ЮЗ", "З", "СЗ", "Г"};
// Only roofs and their glazing land in this group: sectorOfAzimuth never returns more than 7, so
// walls never do.
constexpr int kHorizontal = 8;
// the largest values the room editor's boxes take (a larger U-value is no construction's)
double maxInput(const char *field) { return roomInputRule(QString::fromLatin1(field))->range->high; }
// Every limit is looked up again on each call. The field's rule is dereferenced along with its
// range, so each of these field names needs a rule with a range. The window count is truncated to
// int.
int maxWindowCount() { return int(maxInput("R_OKNO1_NUM")); }
double maxLength() { return maxInput("R_OKNO1_SHIRINA"); }   // m
double maxRoomArea() { return maxInput("R_AREA"); }          // m²
double maxRoofArea() { return maxInput("R_KROV_AREA"); }     // m²
// The roof's U limit also bounds walls and windows in Thermal::add and in the remarks written for
// out-of-range U-values.
double maxU() { return maxInput("R_KROV_K"); }               // W/(m²·°C)

// No bounds check: callers pass sector indexes 0…8 only.
QString orientationText(int index) { return QString::fromUtf8(kOrientations[size_t(index)]); }

// One decimal in the Russian locale, so 12.34 prints as "12,3" in the remarks.
QString area1(double v) { return QLocale(QLocale::Russian, QLocale::Russia).toString(v, 'f', 1); }

// One type serves as both a normal and a direction; planeOf builds a unit "up" vector from it.
struct Vec {
    double x = 0, y = 0, z = 0;
};

// Newell's normal: its length is twice the polygon's area, its direction by the right-hand rule.
Vec newell(const BimPolygon &p)
{
    // A polygon with fewer than three points gives a zero vector; planeOf rejects such polygons
    // before calling.
    Vec n;
    // The modulo closes the polygon through the last edge. For the unit square
    // (0,0,0),(1,0,0),(1,1,0),(0,1,0) only the edge from (1,1) to (0,1) adds to z: (1−0)(1+1) = 2,
    // giving area 1 and a normal of +Z.
    for (size_t i = 0; i < p.size(); ++i) {
        const BimPoint &a = p[i];
        const BimPoint &b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// One flat surface or opening as the mapping needs it; its height becomes the wall or window
// height.
struct Plane {
    double area = 0;
    Vec normal;          // unit, outward
    double height = 0;   // extent along the plane's upward direction (along +Y for a level plane)
};

// The polygon's area, normal and height; nullopt with the reason for one that cannot be taken.
std::optional<Plane> planeOf(const BimPolygon &p, bool badCoordinate, QString *why)
{
    // Coordinates the reader flagged are refused before any arithmetic, so NaN never reaches the
    // sums.
    if (badCoordinate) {
        *why = QStringLiteral("координата не является конечным числом");
        return std::nullopt;
    }
    if (p.size() < 3) {
        *why = QStringLiteral("в контуре менее трех точек");
        return std::nullopt;
    }
    // The area is half the Newell length. A collinear or repeated-point outline gives length 0,
    // and the check below keeps the division by len from running.
    const Vec n = newell(p);
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const double area = len / 2;
    // A NaN or infinite area, from huge coordinates, fails here too, because the negated
    // comparison lets non-finite values through to the rejection.
    if (!std::isfinite(area) || area <= 1e-9) {
        *why = QStringLiteral("нулевая площадь");
        return std::nullopt;
    }
    Plane plane;
    plane.area = area;
    plane.normal = {n.x / len, n.y / len, n.z / len};
    // Up is world +Z projected onto the plane, z − (n·z)n, which is the expression on the next
    // lines. For a wall with normal (1,0,0) it stays (0,0,1), so height is the Z extent. Near |nz|
    // = 1 the projection shrinks to zero, so level planes measure along +Y instead.
    Vec up{0, 0, 1};
    if (std::fabs(plane.normal.z) > 0.999) {
        up = {0, 1, 0};
    } else {
        up = {-plane.normal.z * plane.normal.x, -plane.normal.z * plane.normal.y, 1 - plane.normal.z * plane.normal.z};
        const double l = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
        up = {up.x / l, up.y / l, up.z / l};
    }
    // lo and hi start from the first point's projection, so an offset of the whole polygon does
    // not change the height.
    double lo = 0, hi = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double d = p[i].x * up.x + p[i].y * up.y + p[i].z * up.z;
        lo = i == 0 ? d : std::min(lo, d);
        hi = i == 0 ? d : std::max(hi, d);
    }
    plane.height = hi - lo;
    return plane;
}

// Tilt of glazing in degrees from vertical (the window tilt field), in steps of 5.
int tiltFromVertical(const Vec &normal)
{
    // A downward normal counts as vertical (0°); a level upward one gives 90°.
    const double up = std::clamp(normal.z, 0.0, 1.0);
    const double degrees = std::asin(up) * 180 / kPi;
    // Rounded to the nearest 5° and kept within 0…90. Example: nz = 0.4 gives asin = 23.58°,
    // 23.58/5 = 4.72, lround gives 5, so 25°.
    return std::clamp(int(std::lround(degrees / 5)) * 5, 0, 90);
}

bool isGlazed(const QString &type)
{
    // Any other opening type, including an empty one, is counted as an opaque door and stays in
    // its wall's area.
    static const QSet<QString> glazed{QStringLiteral("FixedWindow"), QStringLiteral("OperableWindow"),
                                      QStringLiteral("SlidingDoor"), QStringLiteral("FixedSkylight"),
                                      QStringLiteral("OperableSkylight")};
    return glazed.contains(type);
}

// Sums of one wall sector, one window group or the roof, with the thermal data by area.
struct Thermal {
    double area = 0;
    double uArea = 0;   // Σ U·A of the parts that have a U
    // Compared with area to tell whether every part carried a U; the same holds for shgcKnownArea.
    double uKnownArea = 0;
    double shgcArea = 0;
    double shgcKnownArea = 0;
    // An ordered map, so nameList is alphabetical, and name() prefers the alphabetically first of
    // equal areas.
    std::map<QString, double> names;   // name -> area

    void add(double a, std::optional<double> u, std::optional<double> shgc, const QString &name)
    {
        // A U above maxU is dropped, and so is a NaN one, because the negated comparison is true
        // for NaN. The part then counts as unknown, which makes u() nullopt for the whole group.
        if (u && !(*u <= maxU()))
            u.reset();
        area += a;
        if (u) {
            uArea += *u * a;
            uKnownArea += a;
        }
        if (shgc) {
            shgcArea += *shgc * a;
            shgcKnownArea += a;
        }
        // Unnamed parts add area but no name, so name() can return an empty string.
        if (!name.isEmpty())
            names[name] += a;
    }
    // The mean over the parts, only when every part has a value.
    // (to three decimals, as the catalogs give them)
    std::optional<double> u() const
    {
        // The relative tolerance absorbs floating sums. Example: 10 m² at U 0.3 and 5 m² at U 0.6
        // give 6/15 = 0.4. If either part had no U, the result is nullopt, not a mean over part of
        // the area.
        return area > 0 && uKnownArea >= area * (1 - 1e-9) ? std::optional<double>(round3(uArea / uKnownArea))
                                                           : std::nullopt;
    }
    std::optional<double> shgc() const
    {
        return area > 0 && shgcKnownArea >= area * (1 - 1e-9) ? std::optional<double>(round3(shgcArea / shgcKnownArea))
                                                              : std::nullopt;
    }
    // mass per m² by area, only when every part has one
    double massArea = 0;
    // Mass keeps its own area total because only addMass feeds it; window groups never call it.
    double massKnownArea = 0;
    double massTotalArea = 0;
    void addMass(double a, std::optional<double> mass)
    {
        massTotalArea += a;
        if (mass) {
            massArea += *mass * a;
            massKnownArea += a;
        }
    }
    std::optional<double> mass() const
    {
        // Unlike u() and shgc(), the mass mean is not rounded.
        return massTotalArea > 0 && massKnownArea >= massTotalArea * (1 - 1e-9)
                   ? std::optional<double>(massArea / massKnownArea)
                   : std::nullopt;
    }
    // Example: 0.40049 → 400.49 → 400 → 0.4.
    static double round3(double v) { return std::round(v * 1000) / 1000; }
    QString nameList() const
    {
        QStringList list;
        for (const auto &[n, a] : names)
            list << n;
        return list.join(QStringLiteral(", "));
    }
    QString name() const
    {
        // The strict comparison keeps the first, that is alphabetical, of names with equal area.
        // With no names the result is empty.
        QString best;
        double bestArea = -1;
        for (const auto &[n, a] : names)
            if (a > bestArea) {
                best = n;
                bestArea = a;
            }
        return best;
    }
};

// gross is the surfaces' full area, and glazed is the part of it taken by windows. heightArea sums
// height × area so that dividing by gross gives an area-weighted mean height.
struct WallSector {
    double gross = 0, glazed = 0, heightArea = 0;
    int surfaces = 0;
    Thermal thermal;   // by gross area
};

// heightArea and tiltArea are area-weighted sums, divided by area in makeRoom; count is the number
// of openings.
struct WindowSector {
    double area = 0, heightArea = 0, tiltArea = 0;
    int count = 0;
    Thermal thermal;
};

// Indexed by sector: 8 wall sectors, and 9 window sectors, the last holding roof glazing.
struct RoomSums {
    std::array<WallSector, 8> walls;
    std::array<WindowSector, 9> windows;
    double roofGross = 0, roofGlazed = 0;
    Thermal roofThermal;
    int roofs = 0;
    int doors = 0;
    QStringList remarks;   // values of the model cut or left out, said to the room
};

// Height to the centimetre, width to the millimetre from the area: the boxes show short numbers and
// width × height × count keeps the area to a few cm².
// False when the group is larger than the boxes hold (then width and height are the largest).
bool fitGroup(double area, int count, double &width, double &height)
{
    // The height is rounded to centimetres and kept between 0.01 and the box limit, so the
    // division below never divides by zero.
    height = std::clamp(std::round(height * 100) / 100, 0.01, maxLength());
    // Example: area 12.5, count 1, height 2.847 → 2.85. Then width = 12.5/2.85 = 4.38596 → 4.386,
    // and 4.386 × 2.85 = 12.5001 m².
    width = std::round(area / (height * count) * 1000) / 1000;
    // The negated comparison also sends a NaN width here. Both sides then take the largest value,
    // and width × height × count no longer equals the area.
    if (!(width <= maxLength())) {
        width = maxLength();
        height = maxLength();
        return false;
    }
    return true;
}

// The leading token of a name (up to the first blank) and the rest.
std::pair<QString, QString> leadingToken(const QString &name)
{
    // simplified collapses runs of whitespace, so the split below falls on a single space.
    const QString t = name.simplified();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? std::pair{t, QString()} : std::pair{t.left(blank), t.mid(blank + 1)};
}

// A room number a text stands for as a whole ("101"; not "1-03", not "12a"); 0 for none.
int wholeNumber(const QString &text)
{
    // Example: " 7 " → 7; "1000", "12a" and "" → 0. "0" also gives 0, which callers treat as no
    // number.
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}$"));
    return re.match(text.trimmed()).hasMatch() ? text.trimmed().toInt() : 0;
}

// Of sectors of equal area, the one with more afternoon sun first: the horizontal group, then
// З, ЮЗ, Ю, СЗ, ЮВ, В, СВ, С.
int afternoonRank(int orientation)
{
    // A lower rank sorts first; the horizontal group's −1 puts it ahead of every sector.
    static const std::array<int, 9> rank{8, 6, 5, 4, 2, 1, 0, 3, -1};   // by index С … Г
    // The clamp guards the table lookup against an out-of-range orientation.
    return rank[size_t(std::clamp(orientation, 0, 8))];
}

}   // namespace

int sectorOfAzimuth(double azimuth)
{
    // fmod keeps the sign of its argument, so a negative result is wrapped into 0…360.
    double a = std::fmod(azimuth, 360.0);
    if (a < 0)
        a += 360;
    // The +22.5 centres each sector on its direction. Examples: 350° → 372.5/45 = 8.3 → 8 % 8 = 0
    // (north); 100° → 2.72 → 2 (east); −90° → 270° → 6.5 → 6 (west).
    return int(std::floor((a + 22.5) / 45)) % 8;
}

double importMassValue(ImportMass c)
{
    switch (c) {
    case ImportMass::Light:
        return 30;
    case ImportMass::Medium:
        return 150;
    case ImportMass::Heavy:
        return 400;
    }
    // Reached only for a value outside the three enumerators; it falls back to the medium class.
    return 150;
}

QString importMassText(ImportMass c)
{
    switch (c) {
    case ImportMass::Light:
        return QStringLiteral("легкая, 30 кг/м²");
    case ImportMass::Medium:
        return QStringLiteral("средняя, 150 кг/м²");
    case ImportMass::Heavy:
        return QStringLiteral("тяжелая, 400 кг/м²");
    }
    return QString();
}

// A mass given on the construction wins. Otherwise the mass is the sum of thickness × density over
// every material of every referenced layer. A missing layer, an empty layer, or a material without
// thickness or density makes the whole result nullopt, so a partial sum is never returned.
std::optional<double> constructionMass(const BuildingModel &model, const BimConstruction &construction)
{
    if (construction.mass)
        return construction.mass;
    if (construction.layerRefs.isEmpty())
        return std::nullopt;
    // The sum is kept in long double, and the finiteness check below rejects overflow before the
    // result is narrowed.
    long double sum = 0;
    int materials = 0;
    for (const QString &layer : construction.layerRefs) {
        const auto it = model.layers.constFind(layer);
        if (it == model.layers.cend() || it->isEmpty())
            return std::nullopt;
        for (const QString &id : *it) {
            const auto m = model.materials.constFind(id);
            if (m == model.materials.cend() || !m->thickness || !m->density)
                return std::nullopt;
            sum += (long double)*m->thickness * *m->density;
            ++materials;
        }
    }
    if (materials == 0 || !std::isfinite(double(sum)))
        return std::nullopt;
    return double(sum);
}

// Counts the rooms of every floor, the floor for spaces without a storey included.
int MappedBuilding::roomCount() const
{
    int n = 0;
    for (const MappedFloor &f : floors)
        n += int(f.rooms.size());
    return n;
}

MappedBuilding mapBuilding(const BuildingModel &model, const MapOptions &options)
{
    MappedBuilding out;
    // The reader's warnings come first, and mapping adds its own after them.
    out.warnings = model.warnings;

    // ---- storeys and the spaces taken
    QHash<QString, const BimStorey *> storeys;
    // QHash::insert replaces, so of storeys sharing an id the later one is kept.
    for (const BimStorey &s : model.storeys)
        storeys.insert(s.id, &s);
    auto storeyName = [](const BimStorey &s) { return s.name.isEmpty() ? s.id : s.name; };
    const BimStorey *only = nullptr;
    // Names are matched case-insensitively, with the id standing in for an empty name. If several
    // storeys match, the last one is kept; all names are collected for the error message.
    if (!options.storey.isEmpty()) {
        QStringList names;
        for (const BimStorey &s : model.storeys) {
            names << storeyName(s);
            if (storeyName(s).compare(options.storey, Qt::CaseInsensitive) == 0)
                only = &s;
        }
        if (!only)
            throw BimError(
                QStringLiteral("В модели нет этажа \"%1\"; этажи модели: %2")
                    .arg(options.storey, names.isEmpty() ? QStringLiteral("нет") : names.join(QStringLiteral(", "))));
    }
    std::vector<const BimSpace *> spaces;
    for (const BimSpace &s : model.spaces) {
        // An unknown storey reference yields nullptr, so with a storey filter such spaces are
        // excluded; without one they are kept.
        const BimStorey *storey = storeys.value(s.storeyRef);
        if (!only || storey == only)
            spaces.push_back(&s);
    }
    if (spaces.empty())
        throw BimError(only ? QStringLiteral("На этаже \"%1\" модели нет помещений (Space)").arg(options.storey)
                            : QStringLiteral("В модели нет помещений (Space)"));
    // The limit also makes every number given out below fall within 1…kMaxImportedRooms.
    if (int(spaces.size()) > kMaxImportedRooms)
        throw BimError(QStringLiteral("В модели %1 помещений (Space), в проекте может быть не более %2: "
                                      "импортируйте модель по этажам")
                           .arg(spaces.size())
                           .arg(kMaxImportedRooms));

    // floors in ascending level, the spaces without a known storey last
    std::vector<const BimStorey *> floorOrder;
    // floorOrder keeps the order in which storeys were first seen, and the stable sort keeps that
    // order among equal levels.
    std::map<const BimStorey *, std::vector<const BimSpace *>> byStorey;
    std::vector<const BimSpace *> noStorey;
    for (const BimSpace *s : spaces) {
        const BimStorey *storey = storeys.value(s->storeyRef);
        if (!storey) {
            // A space with no storey reference at all goes to the storeyless floor without a
            // warning.
            if (!s->storeyRef.isEmpty())
                out.warnings
                    << QStringLiteral("Помещение \"%1\": этаж \"%2\" не найден в модели").arg(s->name, s->storeyRef);
            noStorey.push_back(s);
            continue;
        }
        if (!byStorey.count(storey))
            floorOrder.push_back(storey);
        byStorey[storey].push_back(s);
    }
    std::stable_sort(floorOrder.begin(), floorOrder.end(),
                     [](const BimStorey *a, const BimStorey *b) { return a->level < b->level; });

    // ---- numbers: the space's number or the leading number of its name when free, else the next free
    QSet<int> used;
    QHash<const BimSpace *, int> numbers;
    std::vector<const BimSpace *> ordered;
    // Numbering follows floor order, so lower floors claim contested numbers first and storeyless
    // spaces come last.
    for (const BimStorey *st : floorOrder)
        for (const BimSpace *s : byStorey[st])
            ordered.push_back(s);
    ordered.insert(ordered.end(), noStorey.begin(), noStorey.end());
    QHash<const BimSpace *, QString> names;   // the name without a leading token that is the number
    // The space's own number is tried first, then the first token of its name. Example: name "101
    // Office" with no number gives 101, and the room is named "Office". Number "5" with that name
    // gives 5 and keeps the full name, since 101 ≠ 5. A taken or out-of-range number leaves the
    // space for the second pass.
    for (const BimSpace *s : ordered) {
        const auto [token, rest] = leadingToken(s->name);
        int n = wholeNumber(s->number);
        if (n == 0)
            n = wholeNumber(token);
        if (n >= 1 && n <= kMaxImportedRooms && !used.contains(n)) {
            used.insert(n);
            numbers.insert(s, n);
            // the name does not repeat the number it leads with
            if (!rest.isEmpty() && wholeNumber(token) == n)
                names.insert(s, rest);
        }
    }
    // nextFree only moves forward, and each space takes the smallest number still unused. At most
    // as many numbers are taken as there are spaces, so none exceeds kMaxImportedRooms.
    int nextFree = 1;
    for (const BimSpace *s : ordered) {
        if (numbers.contains(s))
            continue;
        while (used.contains(nextFree))
            ++nextFree;
        used.insert(nextFree);
        numbers.insert(s, nextFree);
    }

    // ---- envelope sums per space
    // one space to an id: the surfaces of a second space of the same id would go to one of them
    // at random, so the first keeps the id and the others are named
    QHash<QString, const BimSpace *> spaceById;
    // A QHash lookup cannot return two spaces, so the first space with an id keeps it and the
    // others receive no surfaces.
    for (const BimSpace *s : spaces) {
        if (spaceById.contains(s->id)) {
            out.warnings << QStringLiteral("Помещения модели с одним идентификатором \"%1\": поверхности отнесены к "
                                           "первому (\"%2\")")
                                .arg(s->id, spaceById.value(s->id)->name);
            continue;
        }
        spaceById.insert(s->id, s);
    }
    // Holds every space of the model, so a surface belonging to another storey is skipped
    // silently, while one with no space at all is reported.
    QHash<QString, bool> allSpaceIds;
    for (const BimSpace &s : model.spaces)
        allSpaceIds.insert(s.id, true);
    std::map<const BimSpace *, RoomSums> sums;
    std::map<QString, int> otherTypes;
    // the model's turn to true north: a value beyond a full turn (or none at all) is no azimuth
    double turn = model.azimuth;
    // NaN fails isfinite, so a model without an azimuth falls back to 0 with the warning.
    if (!std::isfinite(turn) || std::fabs(turn) > 360) {
        out.warnings << QStringLiteral("Азимут модели %1° вне пределов −360…360°: не учтен, север модели принят "
                                       "за истинный")
                            .arg(QLocale(QLocale::Russian, QLocale::Russia).toString(model.azimuth, 'g', 6));
        turn = 0;
    }
    for (const BimSurface &surface : model.surfaces) {
        // Only exterior walls and roofs carry heat into the rooms. Every other type is counted by
        // name and reported once, after the loop.
        const bool wall = surface.type == u"ExteriorWall";
        const bool roof = surface.type == u"Roof";
        if (!wall && !roof) {
            ++otherTypes[surface.type.isEmpty() ? QStringLiteral("(без типа)") : surface.type];
            continue;
        }
        const BimSpace *space = spaceById.value(surface.adjacentSpace);
        if (!space) {
            if (!allSpaceIds.contains(surface.adjacentSpace))
                out.leftOut << QStringLiteral("Поверхность %1 (%2) пропущена: нет смежного помещения")
                                   .arg(surface.id, surface.type);
            continue;   // a space of another storey
        }
        QString why;
        const auto plane = planeOf(surface.polygon, surface.badCoordinate, &why);
        if (!plane) {
            out.leftOut << QStringLiteral("Поверхность %1 (%2) пропущена: %3").arg(surface.id, surface.type, why);
            continue;
        }
        RoomSums &room = sums[space];
        const BimConstruction construction = model.constructions.value(surface.constructionRef);
        // Roofs keep the horizontal group; walls get a compass sector below.
        int sector = kHorizontal;
        if (wall) {
            const double horizontal = std::hypot(plane->normal.x, plane->normal.y);
            // A wall whose normal points straight up or down has no compass direction.
            if (horizontal < 1e-6) {
                out.leftOut << QStringLiteral("Поверхность %1 (%2) пропущена: горизонтальная стена не имеет ориентации")
                                   .arg(surface.id, surface.type);
                continue;
            }
            // atan2(x, y) measures clockwise from +Y, the model's north, so normal (1,0,0) gives
            // 90° (east). Example: normal (0,−1,0) gives 180°; with a turn of 30° that is 210° →
            // sector 5.
            const double azimuth = std::atan2(plane->normal.x, plane->normal.y) * 180 / kPi + turn;
            sector = sectorOfAzimuth(azimuth);
        }
        // Glazed openings and their planes are collected first, so the total can be checked
        // against the surface before any of it is added.
        std::vector<std::pair<const BimOpening *, Plane>> glazedOpenings;
        double glazed = 0;
        for (const BimOpening &opening : surface.openings) {
            if (!isGlazed(opening.type)) {
                // Door areas are not subtracted, so their area stays in the wall's net area.
                ++room.doors;   // an opaque door or opening stays part of its wall
                continue;
            }
            QString whyOpening;
            const auto op = planeOf(opening.polygon, opening.badCoordinate, &whyOpening);
            if (!op) {
                out.leftOut << QStringLiteral("Проем %1 (%2) поверхности %3 пропущен: %4")
                                   .arg(opening.id, opening.type, surface.id, whyOpening);
                continue;
            }
            glazed += op->area;
            glazedOpenings.emplace_back(&opening, *op);
        }
        // openings are never larger than their surface: a model's error would otherwise take the wall
        // away and put the excess in as windows
        double cut = 1;
        // Example: a 10 m² wall with 12.5 m² of openings gets cut = 0.8, so each opening is scaled
        // down and glazed becomes 10. The wall's net area is then 0, and the wall group is skipped
        // later. Opening-only surfaces have no area of their own to compare with.
        if (!surface.openingsOnly && glazed > plane->area) {
            cut = plane->area / glazed;
            const QString remark =
                QStringLiteral("проемы поверхности %1, %2 м², больше ее площади %3 м²: уменьшены до нее")
                    .arg(surface.id, area1(glazed), area1(plane->area));
            room.remarks << remark;
            glazed = plane->area;
        }
        for (const auto &[opening, op] : glazedOpenings) {
            const double area = op.area * cut;
            // On a roof the sector is the horizontal one, so skylights form group 8.
            WindowSector &w = room.windows[size_t(sector)];
            const BimWindowType type = model.windowTypes.value(opening->windowTypeRef);
            w.area += area;
            w.heightArea += op.height * area;
            // Roof glazing takes its own opening's tilt, so sloped skylights keep their slope;
            // wall glazing takes the wall's normal.
            w.tiltArea += tiltFromVertical(roof ? op.normal : plane->normal) * area;
            ++w.count;
            // Only the remark is written here; Thermal::add drops a U above maxU itself.
            if (type.u && !(*type.u >= 0 && *type.u <= maxU()))
                room.remarks
                    << QStringLiteral("K окна %1 из модели, %2 Вт/(м²·°C), не учтен").arg(opening->id).arg(*type.u);
            // An unknown window type reference yields a default-constructed type.
            w.thermal.add(area, type.u, type.shgc, type.name);
        }
        if (surface.openingsOnly)
            continue;   // no wall or roof of its own
        if (construction.u && !(*construction.u >= 0 && *construction.u <= maxU()))
            room.remarks << QStringLiteral("K конструкции \"%1\" из модели, %2 Вт/(м²·°C), не учтен")
                                .arg(construction.name)
                                .arg(*construction.u);
        // Walls sum their gross area and their glazed area separately; the net opaque area is
        // taken per sector in makeRoom.
        if (wall) {
            WallSector &s = room.walls[size_t(sector)];
            s.gross += plane->area;
            s.glazed += glazed;
            s.heightArea += plane->height * plane->area;
            ++s.surfaces;
            // Walls carry no SHGC, so only the U part of their thermal sums is used.
            s.thermal.add(plane->area, construction.u, std::nullopt, construction.name);
            s.thermal.addMass(plane->area, constructionMass(model, construction));
        } else {
            room.roofGross += plane->area;
            room.roofGlazed += glazed;
            ++room.roofs;
            room.roofThermal.add(plane->area, construction.u, std::nullopt, construction.name);
            room.roofThermal.addMass(plane->area, constructionMass(model, construction));
        }
    }
    // One line per type, in the map's alphabetical order.
    for (const auto &[type, count] : otherTypes)
        out.leftOut
            << QStringLiteral("Поверхности %1: %2 — не теплопритоки через наружные ограждения").arg(type).arg(count);

    // ---- rooms
    const double defaultMass = importMassValue(options.defaultMass);
    // Counted across all rooms and reported once, after every room is built.
    int massByClass = 0;   // wall and roof groups without the layers of their construction
    // Captures by reference and writes into out's lists while building each room.
    auto makeRoom = [&](const BimSpace &s, const QString &floorName) {
        MappedRoom r;
        r.spaceId = s.id;
        r.number = numbers.value(&s);
        // The name without its leading number, if the first pass stored one; otherwise the space's
        // full name.
        const QString ownName = names.value(&s, s.name);
        // An empty name falls back to the id, then is cut to 50 characters; if even the id is
        // blank, a generated name is used.
        r.name = (ownName.trimmed().isEmpty() ? s.id : ownName.simplified()).left(50);
        if (r.name.trimmed().isEmpty())
            r.name = QStringLiteral("Помещение %1").arg(r.number);
        const QString label = QStringLiteral("Помещение %1 %2").arg(r.number).arg(r.name);
        // The model's area wins; otherwise the floor outline's Newell area is used; if neither
        // exists, the area stays as initialised and a warning is written.
        if (s.area) {
            r.area = *s.area;
        } else if (QString why; const auto plane = planeOf(s.floorPolygon, false, &why)) {
            r.area = plane->area;
        } else {
            out.warnings << QStringLiteral("%1: площадь не задана в модели").arg(label);
        }
        // Example: 23.456 → 23.46.
        r.area = std::round(r.area * 100) / 100;   // to the box's 0.01 m²
        if (r.area > maxRoomArea()) {
            out.warnings << QStringLiteral("%1: площадь %2 м² больше %3 м², записано %3")
                                .arg(label, area1(r.area))
                                .arg(maxRoomArea());
            r.area = maxRoomArea();
        }
        // The count is capped at 9999 before rounding, so lround works on a bounded value.
        if (s.people)
            r.people = int(std::lround(std::min(*s.people, 9999.0)));
        r.lightingPerArea = s.lightingPerArea;
        r.equipmentPerArea = s.equipmentPerArea;
        r.unconditioned = s.conditionType == u"Unconditioned";
        if (r.unconditioned)
            out.warnings << QStringLiteral("%1: неотапливаемое и неохлаждаемое помещение (Unconditioned)").arg(label);
        Q_UNUSED(floorName);
        for (const QString &note : s.notes)
            out.warnings << QStringLiteral("%1: %2").arg(label, note);

        // A space with no exterior wall or roof keeps only its area, loads and notes.
        const auto it = sums.find(&s);
        if (it == sums.end())
            return r;
        const RoomSums &sum = it->second;
        // Identical remarks from several surfaces are kept and reported once.
        for (const QString &remark : sum.remarks) {
            if (r.remarks.contains(remark))
                continue;
            r.remarks << remark;
            out.warnings << QStringLiteral("%1: %2").arg(label, remark);
        }
        if (sum.doors > 0)
            out.merged << QStringLiteral("%1: непрозрачных дверей и проемов %2 — входят в площадь стен")
                              .arg(label)
                              .arg(sum.doors);

        // walls: net opaque area by sector, the three largest kept
        std::vector<MappedWall> walls;
        for (int o = 0; o < 8; ++o) {
            const WallSector &w = sum.walls[size_t(o)];
            // A sector whose windows fill its whole wall has no net area and is skipped.
            const double net = w.gross - w.glazed;
            if (w.surfaces == 0 || net <= 1e-6)
                continue;
            MappedWall g;
            g.orientation = o;
            g.area = net;
            // The area-weighted mean height of the sector's surfaces; a zero result falls back to
            // a square of the net area.
            g.height = w.heightArea / w.gross;
            if (g.height <= 1e-6)
                g.height = std::sqrt(net);
            // If the width at this height would exceed the box limit, the height is raised so the
            // width lands exactly on the limit.
            if (net / g.height > maxLength())
                g.height = net / maxLength();
            if (!fitGroup(net, 1, g.width, g.height))
                out.warnings << QStringLiteral(
                                    "%1: стены ориентации %2, %3 м², больше, чем вмещают поля ширины и высоты")
                                    .arg(label, orientationText(o), area1(net));
            g.k = w.thermal.u();
            g.name = w.thermal.name();
            // A layer-derived mass is used only when every surface in the sector has one;
            // otherwise the class mass chosen at import is used and counted.
            if (const auto mass = w.thermal.mass()) {
                g.mass = *mass;
                g.massFromLayers = true;
            } else {
                g.mass = defaultMass;
                ++massByClass;
            }
            if (w.thermal.names.size() > 1)
                out.merged << QStringLiteral("%1: стены ориентации %2 разных конструкций объединены (%3)")
                                  .arg(label, orientationText(o), w.thermal.nameList());
            if (w.surfaces > 1)
                out.merged << QStringLiteral("%1: стены ориентации %2 — %3 поверхности, %4 м²")
                                  .arg(label, orientationText(o))
                                  .arg(w.surfaces)
                                  .arg(area1(net));
            walls.push_back(g);
        }
        std::vector<MappedWindow> windows;
        for (int o = 0; o < 9; ++o) {
            const WindowSector &w = sum.windows[size_t(o)];
            if (w.count == 0 || w.area <= 1e-9)
                continue;
            MappedWindow g;
            g.orientation = o;
            g.area = w.area;
            g.count = w.count;
            g.height = w.heightArea / w.area;
            // With no height known, each window is taken as a square of its mean area.
            if (g.height <= 1e-6)
                g.height = std::sqrt(w.area / w.count);
            // The area stays the group's total, so a capped count makes each remaining window
            // larger.
            if (g.count > maxWindowCount()) {
                out.merged << QStringLiteral("%1: окон ориентации %2 — %3, записано %4 окон той же площади")
                                  .arg(label, orientationText(o))
                                  .arg(g.count)
                                  .arg(maxWindowCount());
                g.count = maxWindowCount();
            } else if (g.count > 1) {
                out.merged << QStringLiteral("%1: окна ориентации %2 — %3 проема, %4 м²")
                                  .arg(label, orientationText(o))
                                  .arg(g.count)
                                  .arg(area1(w.area));
            }
            // The same width guard as for walls, per window: the width is area / (height × count).
            if (w.area / (g.height * g.count) > maxLength())
                g.height = w.area / (maxLength() * g.count);
            if (!fitGroup(w.area, g.count, g.width, g.height))
                out.warnings << QStringLiteral(
                                    "%1: окна ориентации %2, %3 м², больше, чем вмещают поля ширины и высоты")
                                    .arg(label, orientationText(o), area1(w.area));
            // Example: 2 m² at 0° and 1 m² at 45° give 45/3 = 15°, and 15/5 = 3 → 15°.
            g.tilt = std::clamp(int(std::lround(w.tiltArea / w.area / 5)) * 5, 0, 90);
            g.k = w.thermal.u();
            // the model's SHGC is a fraction of the incident radiation; Kα is relative to one clear pane
            if ((g.shgc = w.thermal.shgc())) {
                g.kAlpha = glazingCoefficientFromSolarGain(*g.shgc);
                out.converted << QStringLiteral("%1: окна ориентации %2 — Kα %3 из SHGC модели %4 (Kα = g ⁄ 0,87)")
                                     .arg(label, orientationText(o),
                                          QLocale(QLocale::Russian, QLocale::Russia).toString(*g.kAlpha, 'f', 2),
                                          QLocale(QLocale::Russian, QLocale::Russia).toString(*g.shgc, 'g', 3));
            }
            g.name = w.thermal.name();
            if (w.thermal.names.size() > 1)
                out.merged << QStringLiteral("%1: окна ориентации %2 разных типов объединены (%3)")
                                  .arg(label, orientationText(o), w.thermal.nameList());
            windows.push_back(g);
        }
        // Works on a sorted copy. The kept groups stay in their original sector order, and each
        // orientation appears once per list, so the set of orientations identifies them.
        auto keepLargest = [&](auto &groups, const QString &what) {
            if (groups.size() <= 3)
                return;
            auto byArea = groups;
            // Areas within 0.005 m² count as equal, and the afternoon rank decides between them.
            std::stable_sort(byArea.begin(), byArea.end(), [](const auto &a, const auto &b) {
                // equal areas (to 0.01 m²): the sector with more afternoon sun first
                if (std::fabs(a.area - b.area) > 0.005)
                    return a.area > b.area;
                return afternoonRank(a.orientation) < afternoonRank(b.orientation);
            });
            QSet<int> kept;
            for (size_t i = 0; i < 3; ++i)
                kept.insert(byArea[i].orientation);
            std::decay_t<decltype(groups)> result;
            for (const auto &g : groups) {
                if (kept.contains(g.orientation)) {
                    result.push_back(g);
                    continue;
                }
                const QString remark = QStringLiteral("%1 ориентации %2, %3 м², не учтены: не более трех ориентаций")
                                           .arg(what, orientationText(g.orientation), area1(g.area));
                r.remarks << remark;
                out.leftOut << QStringLiteral("%1: %2").arg(label, remark);
            }
            groups = result;
        };
        keepLargest(walls, QStringLiteral("Стены"));
        keepLargest(windows, QStringLiteral("Окна"));
        r.walls = walls;
        r.windows = windows;

        // Skylight area is subtracted from the gross roof area, floored at 0 and rounded to 0.01
        // m².
        r.roofArea = std::round(std::max(0.0, sum.roofGross - sum.roofGlazed) * 100) / 100;
        if (r.roofArea > maxRoofArea()) {
            out.warnings << QStringLiteral("%1: площадь кровли %2 м² больше %3 м², записано %3")
                                .arg(label, area1(r.roofArea))
                                .arg(maxRoofArea());
            r.roofArea = maxRoofArea();
        }
        r.roofK = sum.roofThermal.u();
        r.roofName = sum.roofThermal.name();
        // A room without roof area gets no roof mass and adds nothing to massByClass.
        if (r.roofArea > 0) {
            if (const auto mass = sum.roofThermal.mass()) {
                r.roofMass = *mass;
                r.roofMassFromLayers = true;
            } else {
                r.roofMass = defaultMass;
                ++massByClass;
            }
        }
        return r;
    };

    // Floors come out in sorted level order, and the storeyless spaces' floor, if any, comes last.
    for (const BimStorey *st : floorOrder) {
        MappedFloor f;
        // Floor names are cut to 54 characters.
        f.name = storeyName(*st).left(54);
        for (const BimSpace *s : byStorey[st])
            f.rooms.push_back(makeRoom(*s, f.name));
        out.floors.push_back(std::move(f));
    }
    if (!noStorey.empty()) {
        MappedFloor f;
        f.name = QString::fromUtf8(kNoStoreyFloor);
        for (const BimSpace *s : noStorey)
            f.rooms.push_back(makeRoom(*s, f.name));
        out.floors.push_back(std::move(f));
    }
    // Within each floor the rooms follow their numbers, not the model's order.
    for (MappedFloor &f : out.floors)
        std::stable_sort(f.rooms.begin(), f.rooms.end(),
                         [](const MappedRoom &a, const MappedRoom &b) { return a.number < b.number; });
    if (massByClass > 0)
        out.converted << QStringLiteral("Масса стен и кровли: у %1 групп конструкция без слоев в модели — принят класс "
                                        "массивности \"%2\" (выбран при импорте)")
                             .arg(massByClass)
                             .arg(importMassText(options.defaultMass));
    return out;
}

// Each room is written with its floor name in one flat list beside the floor summary. Optional
// values without a value become JSON null.
QJsonObject importLogJson(const MappedBuilding &building, const QString &source)
{
    // Absent optional values are written as JSON null.
    auto optional = [](const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    QJsonArray floors, rooms;
    for (const MappedFloor &f : building.floors) {
        floors.append(QJsonObject{{"name", f.name}, {"rooms", int(f.rooms.size())}});
        for (const MappedRoom &r : f.rooms) {
            QJsonArray walls, windows;
            for (const MappedWall &w : r.walls)
                walls.append(QJsonObject{{"orientation", orientationText(w.orientation)},
                                         {"area", w.area},
                                         {"width", w.width},
                                         {"height", w.height},
                                         {"k", optional(w.k)},
                                         {"construction", w.name},
                                         {"mass", w.mass},
                                         {"massSource", w.massFromLayers ? "layers" : "class"}});
            for (const MappedWindow &w : r.windows)
                windows.append(QJsonObject{{"orientation", orientationText(w.orientation)},
                                           {"area", w.area},
                                           {"width", w.width},
                                           {"height", w.height},
                                           {"count", w.count},
                                           {"tilt", w.tilt},
                                           {"k", optional(w.k)},
                                           {"kAlpha", optional(w.kAlpha)},
                                           {"shgc", optional(w.shgc)},
                                           {"glazing", w.name}});
            rooms.append(
                QJsonObject{{"floor", f.name},
                            {"number", r.number},
                            {"name", r.name},
                            {"space", r.spaceId},
                            {"area", r.area},
                            {"unconditioned", r.unconditioned},
                            {"walls", walls},
                            {"windows", windows},
                            {"roofArea", r.roofArea},
                            {"roofK", optional(r.roofK)},
                            {"roofConstruction", r.roofName},
                            {"roofMass", r.roofMass},
                            {"roofMassSource", r.roofArea > 0 ? (r.roofMassFromLayers ? "layers" : "class") : ""},
                            {"people", r.people ? QJsonValue(*r.people) : QJsonValue(QJsonValue::Null)},
                            {"lightingPerArea", optional(r.lightingPerArea)},
                            {"equipmentPerArea", optional(r.equipmentPerArea)},
                            {"remarks", QJsonArray::fromStringList(r.remarks)}});
        }
    }
    // The text lists are written as they stand, in the order mapping added them.
    return QJsonObject{{"source", source},
                       {"floors", floors},
                       {"rooms", rooms},
                       {"merged", QJsonArray::fromStringList(building.merged)},
                       {"leftOut", QJsonArray::fromStringList(building.leftOut)},
                       {"converted", QJsonArray::fromStringList(building.converted)},
                       {"warnings", QJsonArray::fromStringList(building.warnings)}};
}

}   // namespace kelvara
