#include "calc/HeatGainCalculator.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace kelvara {

namespace {

// Positions of the orientation columns in a solar-heat table (north-west is stored before west).
constexpr std::array<int, kOrientations> kSumRadColumn{1, 3, 5, 7, 9, 11, 15, 13, 17};
// Positions of the orientation columns in the ratio table.
constexpr std::array<int, kOrientations> kRatioColumn{1, 2, 3, 4, 5, 6, 7, 8, 9};
// Row p(i) (1-based, Orientacija order) of a wall table for the wall orientation index i.
constexpr std::array<int, kWallOrientations> kWallRow{4, 5, 2, 8, 7, 9, 3, 6};
constexpr int kWallRowsNeeded = 9;

struct BandSource {
    int band;
    int table;      // index into kSolarBands; -1 for the interpolated band 36
    int ratioPos;   // 1-based row of the ratio table
};

constexpr std::array<BandSource, 11> kBands{{
    {24, 0, 1},
    {32, 1, 2},
    {36, -1, 3},
    {40, 2, 4},
    {44, 3, 5},
    {48, 4, 6},
    {52, 5, 7},
    {56, 6, 8},
    {60, 7, 9},
    {64, 8, 10},
    {68, 8, 10},
}};

long double rnd2(long double x) { return roundHalfEven(x, 2); }

// A value of the current row by position; a position the table does not have counts as empty.
QVariant valueAtPos(const Table &t, int pos)
{
    if (pos < 0 || pos >= t.fieldCount() || !t.hasCurrent())
        return {};
    return t.value(pos);
}

double num(const Table &t, const QString &name) { return t.value(name).toDouble(); }
int whole(const Table &t, const QString &name) { return t.value(name).toInt(); }

QString group(const char *pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

double maxOf(const HourlyProfile &p) { return *std::max_element(p.begin(), p.end()); }

// The hourly sum of the three elements (windows or walls), added in element order; the result
// is the maximum of the sum, rounded to 0.01 W.
double sumOfElements(const std::array<HourlyProfile, kElements> &each, HourlyProfile &sum)
{
    for (size_t s = 0; s < size_t(kHourSlots); ++s) {
        long double total = each[0][s];
        total += each[1][s];
        total += each[2][s];
        sum[s] = double(total);
    }
    return double(rnd2(maxOf(sum)));
}

bool isRoom(const Table &room) { return room.hasCurrent() && room.value(QStringLiteral("R_PARENT")).toInt() != 0; }

}   // namespace

void CalcTables::setSolarTable(int band, Table *t)
{
    for (size_t i = 0; i < kSolarBands.size(); ++i)
        if (kSolarBands[i] == band)
            sumRad[i] = t;
}

HeatGainCalculator::HeatGainCalculator(HeatGainState &state, const TProjectData &project, const Table &projectRow,
                                       CalcTables tables)
    : m_state(state), m_project(project), m_projectRow(projectRow), m_tables(tables)
{}

void HeatGainCalculator::takeReferencesOf(const HeatGainCalculator &other)
{
    CalcTables t = other.m_tables;
    t.people = m_tables.people;
    t.peopleLoaded = m_tables.peopleLoaded;
    m_tables = t;
    m_state.RoofSunProfiles = other.m_state.RoofSunProfiles;
    m_state.RoofShadeProfiles = other.m_state.RoofShadeProfiles;
    m_state.WallProfiles = other.m_state.WallProfiles;
    m_missingRoofTables = other.m_missingRoofTables;
    m_missingWallTables = other.m_missingWallTables;
    m_roofFilled = other.m_roofFilled;
    m_wallFilled = other.m_wallFilled;
}

double HeatGainCalculator::tOut() const
{
    if (!m_projectRow.hasCurrent())
        return 0;
    return m_projectRow.value(QStringLiteral("Тр")).toDouble();
}

void HeatGainCalculator::redraw(ElementChart c) const
{
    if (redrawChart)
        redrawChart(c);
}

void HeatGainCalculator::notifyBoxes() const
{
    if (boxesChanged)
        boxesChanged();
}

// ---- Solar tables of the band --------------------------------------------------------------------

std::vector<int> HeatGainCalculator::solarTablesOfBand(int sh)
{
    const auto it = std::find_if(kBands.begin(), kBands.end(), [sh](const BandSource &b) { return b.band == sh; });
    if (it == kBands.end())
        return {};
    return it->table >= 0 ? std::vector<int>{it->table} : std::vector<int>{1, 2};
}

void HeatGainCalculator::loadSolarBand(int sh)
{
    const auto it = std::find_if(kBands.begin(), kBands.end(), [sh](const BandSource &b) { return b.band == sh; });
    if (it == kBands.end())
        return;
    // A solar table of the band that did not load (or lacks hour rows) must not leave the window
    // gains to another band's values or to zeros: the windows are refused until a band loads whole.
    m_missingSolar.clear();
    const auto usable = [](const Table *t) {
        return t && t->fieldCount() > kSumRadColumn[kHorizontal] && t->rowCount() >= kHourSlots;
    };
    const std::vector<int> sources = solarTablesOfBand(sh);
    for (int i : sources)
        if (!usable(m_tables.sumRad[size_t(i)]))
            m_missingSolar << QStringLiteral("db_sumrad%1.xml").arg(kSolarBands[size_t(i)]);
    if (!m_missingSolar.isEmpty()) {
        for (auto &row : m_state.SumArray)
            row.fill(0);
        loadRatio(it->ratioPos);
        return;
    }
    if (it->table >= 0)
        loadBand(m_tables.sumRad[size_t(it->table)], it->ratioPos);
    else
        loadInterpolated(m_tables.sumRad[1], m_tables.sumRad[2], it->ratioPos);
}

void HeatGainCalculator::loadBand(Table *table, int ratioPos)
{
    // The k-th row in Chas order feeds slot k whatever its hour; rows past the 13th are ignored,
    // slots without a row keep their values.
    if (table && table->fieldCount() > kSumRadColumn[kHorizontal]) {
        table->first();
        for (int k = 0; !table->eof(); ++k) {
            if (k < kHourSlots)
                for (int o = 0; o < kOrientations; ++o)
                    m_state.SumArray[size_t(o)][size_t(k)] = table->value(kSumRadColumn[size_t(o)]).toInt();
            table->next();
        }
    }
    loadRatio(ratioPos);
}

void HeatGainCalculator::loadInterpolated(Table *a, Table *b, int ratioPos)
{
    // Band 36 lies midway between 32 and 40: each slot is the mean of the two tables' rows at the
    // same position, rounded to a whole number (halves to even). Slots that either table lacks
    // keep their values.
    const int need = kSumRadColumn[kHorizontal];
    if (a && b && a->fieldCount() > need && b->fieldCount() > need) {
        const int rows = std::min({a->rowCount(), b->rowCount(), kHourSlots});
        for (int k = 0; k < rows; ++k)
            for (int o = 0; o < kOrientations; ++o) {
                const long double x = a->valueAt(k, kSumRadColumn[size_t(o)]).toInt();
                const long double y = b->valueAt(k, kSumRadColumn[size_t(o)]).toInt();
                m_state.SumArray[size_t(o)][size_t(k)] = qint32(roundHalfEven((x + y) / 2.0L, 0));
            }
    }
    loadRatio(ratioPos);
}

void HeatGainCalculator::loadRatio(int ratioPos)
{
    Table *t = m_tables.ratio;
    if (!t)
        return;   // not loaded: the ratios stay as they are
    if (t->rowCount() < ratioPos || t->fieldCount() <= kRatioColumn[kHorizontal]) {
        // The band has no row: no ratios of another latitude are taken.
        m_state.NaprArray.fill(0.0);
        return;
    }
    t->setRecNo(ratioPos);
    for (int o = 0; o < kOrientations; ++o)
        m_state.NaprArray[size_t(o)] = t->value(kRatioColumn[size_t(o)]).toDouble();
}

double HeatGainCalculator::tiltValue(int ugol, int pos)
{
    Table *t = m_tables.tilt;
    if (!t || t->rowCount() == 0 || t->fieldCount() <= pos)
        throw TableError(QStringLiteral("Таблица коэффициентов коррекции не загружена"));
    if (t->locate(QStringLiteral("Ugol"), ugol, true, false))
        return t->value(pos).toDouble();
    // An angle between two rows takes the coefficient interpolated linearly between them (never the
    // row another lookup left current); outside the table's span the nearest end row holds.
    const int ugolPos = t->fieldIndexOrThrow(QStringLiteral("Ugol"));
    std::optional<std::pair<int, double>> below, above;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QVariant a = t->valueAt(r, ugolPos);
        if (a.isNull())
            continue;
        const int angle = a.toInt();
        const double v = t->valueAt(r, pos).toDouble();
        if (angle < ugol && (!below || angle > below->first))
            below = std::pair{angle, v};
        if (angle > ugol && (!above || angle < above->first))
            above = std::pair{angle, v};
    }
    if (below && above) {
        const long double f = static_cast<long double>(ugol - below->first) / (above->first - below->first);
        return double(below->second + (above->second - below->second) * f);
    }
    if (below || above)
        return (below ? below : above)->second;
    throw TableError(QStringLiteral("Таблица коэффициентов коррекции не содержит углов"));
}

double HeatGainCalculator::GetK3(int ugolNaklona) { return tiltValue(ugolNaklona, 1); }
double HeatGainCalculator::GetK4(int ugolNaklona) { return tiltValue(ugolNaklona, 2); }

// ---- Equivalent temperature profiles -------------------------------------------------------------

namespace {

QString profileTableName(const Table *t, const char *fallback)
{
    return t && !t->tableName().isEmpty() ? t->tableName() : QString::fromLatin1(fallback);
}

}   // namespace

void HeatGainCalculator::fillRoofProfiles(Table *sun, Table *shade)
{
    // A table without the rows of all three classes (missing, or refused when it loaded) fills
    // nothing: roof gains are then not computed rather than computed from zeros.
    m_missingRoofTables.clear();
    m_roofFilled = true;
    auto fill = [&](Table *t, std::array<HourlyProfile, 3> &out, const char *fallback) {
        for (auto &p : out)
            p.fill(0.0);
        if (!t || t->rowCount() < 3 || t->fieldCount() < 2 + kHourSlots) {
            m_roofFilled = false;
            m_missingRoofTables << profileTableName(t, fallback);
            return;
        }
        for (int c = 0; c < 3; ++c) {
            t->setRecNo(c + 1);
            for (int k = 0; k < kHourSlots; ++k)
                out[size_t(c)][size_t(k)] = valueAtPos(*t, 2 + k).toDouble();
        }
    };
    fill(sun, m_state.RoofSunProfiles, "db_equalt.xml");
    fill(shade, m_state.RoofShadeProfiles, "db_equalt_ten.xml");
}

bool HeatGainCalculator::wallsComputable(const Table &room) const
{
    for (int g = 1; g <= kElements; ++g)
        if (!m_wallFilled[size_t(massClassOf(whole(room, group("R_STENA%1_VES", g))))])
            return false;
    return true;
}

void HeatGainCalculator::fillWallProfiles(Table *light, Table *medium, Table *heavy)
{
    auto &profiles = m_state.WallProfiles;
    m_missingWallTables.clear();
    // A class whose table lacks a row the filling needs (missing, or refused when it loaded) fills
    // nothing: the walls of that class are then not computed rather than computed from zeros or
    // from another class's profiles.
    auto fillClass = [&](Table *t, MassClass c, const char *fallback) {
        auto &out = profiles[size_t(c)];
        for (auto &p : out)
            p.fill(0.0);
        m_wallFilled[size_t(c)] = t && t->rowCount() >= kWallRowsNeeded && t->fieldCount() >= 1 + kHourSlots;
        if (!m_wallFilled[size_t(c)]) {
            m_missingWallTables << profileTableName(t, fallback);
            return;
        }
        for (int i = 0; i < kWallOrientations; ++i) {
            t->setRecNo(kWallRow[size_t(i)]);
            for (int k = 0; k < kHourSlots; ++k)
                out[size_t(i)][size_t(k)] = valueAtPos(*t, 1 + k).toDouble();
        }
    };
    fillClass(light, MassClass::Light, "db_equalT_stena_lite.xml");
    fillClass(medium, MassClass::Medium, "db_equalT_stena_mid.xml");
    fillClass(heavy, MassClass::Heavy, "db_equalT_stena_hard.xml");
}

// ---- Envelope ------------------------------------------------------------------------------------

double HeatGainCalculator::profileCorrection(int ves, double tOut, double tIn, double ampl)
{
    const long double d = static_cast<long double>(tOut) - tIn;
    double delta = 0;
    double lo = 0, hi = 0;
    switch (massClassOf(ves)) {
    case MassClass::Light:
        return 0.0;
    case MassClass::Medium:
        delta = double(d - 0.25L * ampl - 5.5L);
        lo = -2;
        hi = 2;
        break;
    case MassClass::Heavy:
        delta = double(d - 0.5L * ampl - 2.75L);
        lo = -3;
        hi = 3;
        break;
    }
    if (delta > hi)
        return hi;
    if (delta < lo)
        return lo;
    return delta;
}

double HeatGainCalculator::windowGains(const Table &room, double &q1, double &q2, double &q3)
{
    auto &st = m_state;
    st.WindowHourlyGains.fill(0.0);
    st.WindowDesignGains.fill(0.0);
    if (!m_missingSolar.isEmpty())
        throw TableError(QStringLiteral("Не загружена таблица солнечной радиации %1").arg(m_missingSolar.join(u", ")));
    const long double n = m_project.IsClear ? 1.0L : 1.15L;
    const long double tout = tOut();
    const long double tin = whole(room, QStringLiteral("R_TEMP"));
    std::array<double *, kElements> out{&q1, &q2, &q3};

    for (int w = 0; w < kElements; ++w) {
        const int g = w + 1;
        const int ugol = whole(room, group("R_OKNO%1_UGOL", g));
        const long double k3 = GetK3(ugol);
        const long double k4 = GetK4(ugol);
        HourlyProfile &p = st.EachWindowHourlyGains[size_t(w)];
        const int o = whole(room, group("R_OKNO%1_ORIND", g));
        if (o < 0 || o >= kOrientations) {
            p.fill(0.0);   // damaged orientation: no gain rather than another room's profile
        } else {
            const long double ks = num(room, group("R_OKNO%1_KS", g));
            const long double kalpha = num(room, group("R_OKNO%1_KALPHA", g));
            const long double k = num(room, group("R_OKNO%1_K", g));
            const long double area = num(room, group("R_OKNO%1_AREA", g));
            const long double count = whole(room, group("R_OKNO%1_NUM", g));
            for (int s = 0; s < kHourSlots; ++s) {
                const long double ig = st.SumArray[kHorizontal][size_t(s)];
                long double solar;
                if (o == kHorizontal) {
                    solar = ig;
                } else {
                    const long double io = st.SumArray[size_t(o)][size_t(s)];
                    solar = io * k3 + ig * k4;
                }
                long double q = ks * n;
                q = q * solar;
                q = q * kalpha;
                q = q + (tout - tin) * k;
                q = q * area;
                q = q * count;
                p[size_t(s)] = double(q);
            }
        }
        redraw(ElementChart(int(ElementChart::Window1) + w));
        st.WindowDesignGains[size_t(w)] = double(rnd2(maxOf(p)));
        *out[size_t(w)] = st.WindowDesignGains[size_t(w)];
    }
    return sumOfElements(st.EachWindowHourlyGains, st.WindowHourlyGains);
}

double HeatGainCalculator::windowGains(const Table &room)
{
    double a, b, c;
    return windowGains(room, a, b, c);
}

double HeatGainCalculator::wallGains(const Table &room, double &q1, double &q2, double &q3)
{
    auto &st = m_state;
    if (!wallsComputable(room))
        throw TableError(QStringLiteral("Не загружена таблица эквивалентных температур стен %1")
                             .arg(m_missingWallTables.join(u", ")));
    st.WallHourlyGains.fill(0.0);
    st.WallDesignGains.fill(0.0);
    const double tout = tOut();
    const double tin = whole(room, QStringLiteral("R_TEMP"));
    std::array<double *, kElements> out{&q1, &q2, &q3};

    for (int w = 0; w < kElements; ++w) {
        const int g = w + 1;
        const int ves = whole(room, group("R_STENA%1_VES", g));
        const long double delta = profileCorrection(ves, tout, tin, m_project.Ampl);
        HourlyProfile &p = st.EachWallHourlyGains[size_t(w)];
        const int o = whole(room, group("R_STENA%1_ORIND", g));
        if (o < 0 || o >= kWallOrientations) {
            p.fill(0.0);   // damaged orientation: no gain rather than another room's profile
        } else {
            const long double k = num(room, group("R_STENA%1_K", g));
            const long double area = num(room, group("R_STENA%1_AREA", g));
            const long double omega = num(room, group("R_STENA%1_KOMEGA", g));
            const long double mu = st.NaprArray[size_t(o)];
            const HourlyProfile &wp = st.wallProfile(massClassOf(ves), o);
            for (int s = 0; s < kHourSlots; ++s) {
                const long double bracket = mu * static_cast<long double>(wp[size_t(s)]) + mu + delta;
                long double q = k * area;
                q = q * bracket;
                q = q * omega;
                p[size_t(s)] = double(q);
            }
        }
        redraw(ElementChart(int(ElementChart::Wall1) + w));
        st.WallDesignGains[size_t(w)] = double(rnd2(maxOf(p)));
        *out[size_t(w)] = st.WallDesignGains[size_t(w)];
    }
    return sumOfElements(st.EachWallHourlyGains, st.WallHourlyGains);
}

double HeatGainCalculator::wallGains(const Table &room)
{
    double a, b, c;
    return wallGains(room, a, b, c);
}

void HeatGainCalculator::fillRoofProfile(double kokras, int ves)
{
    const size_t c = size_t(massClassOf(ves));
    const long double factor = static_cast<long double>(kokras) * m_state.NaprArray[kHorizontal];
    for (size_t s = 0; s < size_t(kHourSlots); ++s) {
        const long double a = m_state.RoofSunProfiles[c][s];
        const long double b = m_state.RoofShadeProfiles[c][s];
        m_state.T3Array[s] = double(factor * (a - b) + b);
    }
}

double HeatGainCalculator::roofGains(const Table &room)
{
    if (!m_roofFilled)
        throw TableError(QStringLiteral("Не загружена таблица эквивалентных температур кровли %1")
                             .arg(m_missingRoofTables.join(u", ")));
    const int ves = whole(room, QStringLiteral("R_KROV_VES"));
    const long double delta = profileCorrection(ves, tOut(), whole(room, QStringLiteral("R_TEMP")), m_project.Ampl);
    fillRoofProfile(num(room, QStringLiteral("R_KROV_INDX")), ves);
    const long double k = num(room, QStringLiteral("R_KROV_K"));
    const long double area = num(room, QStringLiteral("R_KROV_AREA"));
    const long double gamma = num(room, QStringLiteral("R_KROV_INDY"));
    for (size_t s = 0; s < size_t(kHourSlots); ++s) {
        long double q = k * area;
        q = q * gamma;
        q = q * (delta + static_cast<long double>(m_state.T3Array[s]));
        m_state.RoofHourlyGains[s] = double(q);
    }
    redraw(ElementChart::Roof);
    return double(rnd2(maxOf(m_state.RoofHourlyGains)));
}

// ---- Internal and air gains ----------------------------------------------------------------------

PeopleHeat HeatGainCalculator::peopleHeat(const QString &tempText, Table *people, int men, int women, int children)
{
    if (!people)
        throw TableError(QStringLiteral("Таблица тепловыделений людей не загружена"));
    const QString text = tempText.trimmed();
    if (!text.isEmpty()) {
        // Temp is a whole number: a text that is not one matches no row.
        bool ok = false;
        const int temp = text.toInt(&ok);
        if (ok)
            people->locate(QStringLiteral("Temp"), temp, true, false);
    }
    const long double n = static_cast<long double>(men) + 0.85L * women + 0.75L * children;
    const bool row = people->hasCurrent();
    auto field = [&](const char *name) -> long double {
        return row ? people->value(QString::fromLatin1(name)).toInt() : 0;
    };
    PeopleHeat h;
    h.sensible = double(n * field("Qsence"));
    h.full = double(n * field("Qfull"));
    h.moisture = double(n * field("Wlaga"));
    return h;
}

double HeatGainCalculator::lightingGain(int lampType, int lampPlace, double e, double area)
{
    static constexpr std::array<long double, 2> kType{0.94L, 0.55L};
    static constexpr std::array<long double, 4> kPlace{1.0L, 0.65L, 0.5L, 0.4L};
    const long double kt = (lampType >= 0 && lampType < 2) ? kType[size_t(lampType)] : 0.0L;
    const long double kp = (lampPlace >= 0 && lampPlace < 4) ? kPlace[size_t(lampPlace)] : 0.0L;
    long double q = static_cast<long double>(e) * kt;
    q = q * area;
    q = q * kp;
    return double(q);
}

double HeatGainCalculator::outdoorAirGain(double tSupply, double tIn, double flow)
{
    long double q = static_cast<long double>(tSupply) - tIn;
    q = q * 0.336L;
    q = q * flow;
    return double(roundHalfEven(q, 1));
}

std::optional<PeopleHeat> HeatGainCalculator::peopleOf(const Table &room) const
{
    if (!m_tables.peopleLoaded || !m_tables.people)
        return std::nullopt;
    return peopleHeat(room.asString(QStringLiteral("R_TEMP")), m_tables.people, whole(room, QStringLiteral("R_MAN")),
                      whole(room, QStringLiteral("R_WOMAN")), whole(room, QStringLiteral("R_CHILD")));
}

namespace {

int lampPlaceIndex(const Table &room)
{
    const QString stored = room.asString(QStringLiteral("R_LAMPPLACE"));
    return int(choices::lampPlace().indexOf(choices::currentSpelling(QStringLiteral("R_LAMPPLACE"), stored)));
}

}   // namespace

double HeatGainCalculator::lampOf(const Table &room)
{
    return lightingGain(int(choices::lampType().indexOf(room.asString(QStringLiteral("R_TIPLAMP")))),
                        lampPlaceIndex(room), num(room, QStringLiteral("R_LAMPINT")),
                        num(room, QStringLiteral("R_AREA")));
}

double HeatGainCalculator::lampSpecificOf(const Table &room)
{
    return lightingGain(int(choices::lampType().indexOf(room.asString(QStringLiteral("R_TIPLAMP")))),
                        lampPlaceIndex(room), num(room, QStringLiteral("R_LAMPINT")), 1.0);
}

double HeatGainCalculator::airOf(const Table &room)
{
    return outdoorAirGain(num(room, QStringLiteral("R_FLOWTEMP")), whole(room, QStringLiteral("R_TEMP")),
                          num(room, QStringLiteral("R_FLOW")));
}

// ---- Room recalculation --------------------------------------------------------------------------

void HeatGainCalculator::recalcRoomOnPost(Table &room)
{
    m_postFailure.clear();
    try {
        // 1. People; a people table that could not be loaded skips this step only.
        if (const auto people = peopleOf(room)) {
            room.setValue(QStringLiteral("RES_PEOPLE"), people->full);
            m_boxes.people = *people;
        }
        // 2. Other sources: an emptied box stands for 0.
        const QVariant other = room.value(QStringLiteral("RES_DRUGOE"));
        room.setValue(QStringLiteral("RES_DRUGOE"), other.isNull() ? QVariant(0.0) : other);
        // 3. Lighting.
        m_boxes.lamp = lampOf(room);
        room.setValue(QStringLiteral("RES_LAMP"), m_boxes.lamp);
        // Untreated air: it depends on the room temperature too, so a change of R_TEMP must not
        // leave the stored gain of the old temperature behind.
        m_boxes.air = airOf(room);
        room.setValue(QStringLiteral("RES_VOZDUX"), m_boxes.air);
        // 4. Roof; a gain whose equivalent-temperature table did not load keeps its stored value
        // (the user was told at start-up) and the steps after it still run.
        if (m_roofFilled)
            room.setValue(QStringLiteral("RES_KROVLJA"), roofGains(room));
        // 5. Walls.
        auto &b = m_boxes;
        if (wallsComputable(room))
            room.setValue(QStringLiteral("RES_STENA"), wallGains(room, b.walls[0], b.walls[1], b.walls[2]));
        // 6. Windows.
        room.setValue(QStringLiteral("RES_OKNO"), windowGains(room, b.windows[0], b.windows[1], b.windows[2]));
        // 7. The roof once more for its result box.
        if (m_roofFilled)
            b.roof = roofGains(room);
    } catch (const TableError &e) {
        // A failing step ends the recalculation; the fields written so far keep their values, and
        // the cause is kept for the document to tell.
        m_postFailure = e.message();
    } catch (const std::exception &e) {
        m_postFailure = QString::fromUtf8(e.what());
    }
    notifyBoxes();
}

void HeatGainCalculator::installPostingHook(Table &roomQuery)
{
    roomQuery.beforePost = [this](Table &t) { recalcRoomOnPost(t); };
}

void HeatGainCalculator::roomSelected(Table &room)
{
    try {
        if (const auto people = peopleOf(room))
            m_boxes.people = *people;
        auto &b = m_boxes;
        if (wallsComputable(room))
            wallGains(room, b.walls[0], b.walls[1], b.walls[2]);
        windowGains(room, b.windows[0], b.windows[1], b.windows[2]);
    } catch (const std::exception &) {
        // selecting writes nothing: the boxes keep what the last run computed
    }
    notifyBoxes();
}

void HeatGainCalculator::roomChanged(Table &room)
{
    try {
        if (!isRoom(room))
            return;
        m_boxes.roof = roofGains(room);
    } catch (const std::exception &) {
        return;
    }
    notifyBoxes();
}

bool HeatGainCalculator::chooseWindowOrientation(Table &room, int window, int index)
{
    return chooseOrientation(room, true, window, index);
}

bool HeatGainCalculator::chooseWallOrientation(Table &room, int wall, int index)
{
    return chooseOrientation(room, false, wall, index);
}

// An orientation choice puts the row into edit state, writes the text and its index and
// recomputes the windows (or walls) of the room; the row stays in edit state until posted.
bool HeatGainCalculator::chooseOrientation(Table &room, bool window, int element, int index)
{
    const QStringList &items = window ? choices::windowOrientation() : choices::wallOrientation();
    const char *orient = window ? "R_OKNO%1_ORIENT" : "R_STENA%1_ORIENT";
    const char *orind = window ? "R_OKNO%1_ORIND" : "R_STENA%1_ORIND";
    if (element < 1 || element > kElements || index < 0 || index >= items.size())
        return false;
    try {
        if (!room.isEditing())
            room.edit();
        setChoice(room, group(orient, element), items.at(index));
        room.setValue(group(orind, element), index);
        auto &b = m_boxes;
        if (window)
            room.setValue(QStringLiteral("RES_OKNO"), windowGains(room, b.windows[0], b.windows[1], b.windows[2]));
        else
            room.setValue(QStringLiteral("RES_STENA"), wallGains(room, b.walls[0], b.walls[1], b.walls[2]));
    } catch (const std::exception &) {
        return false;
    }
    notifyBoxes();
    return true;
}

bool HeatGainCalculator::chooseWallType(Table &room, int wall, int typeIndex)
{
    const QStringList &items = choices::wallType();
    if (wall < 1 || wall > kElements || typeIndex < 0 || typeIndex >= items.size())
        return false;   // an index outside the items writes nothing
    try {
        // The type choice does not start an edit: outside edit state the write is refused.
        if (!room.isEditing())
            return false;
        setChoice(room, group("R_STENA%1_TIP", wall), items.at(typeIndex));
        room.setValue(group("R_STENA%1_KOMEGA", wall), *choices::wallOmega(items.at(typeIndex)));
        auto &b = m_boxes;
        room.setValue(QStringLiteral("RES_STENA"), wallGains(room, b.walls[0], b.walls[1], b.walls[2]));
    } catch (const std::exception &) {
        return false;
    }
    notifyBoxes();
    return true;
}

bool HeatGainCalculator::recalcPeople(Table &room)
{
    try {
        const auto people = peopleOf(room);
        if (!people || !room.isEditing())
            return false;
        m_boxes.people = *people;
        room.setValue(QStringLiteral("RES_PEOPLE"), people->full);
    } catch (const std::exception &) {
        return false;
    }
    notifyBoxes();
    return true;
}

bool HeatGainCalculator::recalcLamp(Table &room)
{
    // RES_LAMP first, then the box: a refused write leaves both as they were.
    try {
        const double q = lampOf(room);
        if (!room.isEditing())
            return false;
        room.setValue(QStringLiteral("RES_LAMP"), q);
        m_boxes.lamp = q;
    } catch (const std::exception &) {
        return false;
    }
    notifyBoxes();
    return true;
}

bool HeatGainCalculator::recalcAir(Table &room)
{
    // The box shows the new value first; RES_VOZDUX follows when the row is being edited.
    try {
        m_boxes.air = airOf(room);
    } catch (const std::exception &) {
        return false;
    }
    notifyBoxes();
    try {
        if (!room.isEditing())
            return false;
        room.setValue(QStringLiteral("RES_VOZDUX"), m_boxes.air);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// ---- Totals and status texts ---------------------------------------------------------------------

std::optional<double> HeatGainCalculator::buildingTotal(const Table &roomQuery)
{
    if (roomQuery.aggregateCount() < 7)
        return std::nullopt;
    long double total = 0;
    for (int i = 0; i < 7; ++i) {
        const QVariant v = roomQuery.aggregateValue(i);
        if (v.isNull())
            return std::nullopt;
        total += v.toDouble();
    }
    return double(rnd2(total));
}

QString HeatGainCalculator::roomNumberStatus(const Table &room)
{
    return QStringLiteral("Номер помещения: ") + room.asString(QStringLiteral("R_NUM"));
}

QString HeatGainCalculator::roomGainsStatus(const Table &room, const QLocale &locale)
{
    const QVariant total = room.value(QStringLiteral("RES_ITOG"));
    const QString text = total.isNull() ? QString() : formatGrouped(total.toDouble(), locale);
    return QStringLiteral("Теплопритоки: ") + text + QStringLiteral(" Вт");
}

std::optional<QString> HeatGainCalculator::buildingTotalStatus(const Table &roomQuery, const QLocale &locale)
{
    const auto total = buildingTotal(roomQuery);
    if (!total)
        return std::nullopt;
    return QStringLiteral("Итого: ") + formatGrouped(*total, locale) + QStringLiteral(" Вт");
}

}   // namespace kelvara
