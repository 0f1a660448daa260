#pragma once
// Small reference tables and a project for the calculation tests, built with the table engine the
// way the reference store lays them out (fields in stored order, the same sort fields).

#include "calc/HeatGainCalculator.h"
#include "model/ProjectModel.h"
#include "platform/Table.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelvara::test {

// Orientation column names of a solar-heat table by orientation index (the names, not positions:
// the table stores north-west before west).
inline const char *const kSolarColumn[9] = {"IntS", "IntSV", "IntV", "IntUV", "IntU", "IntUZ", "IntZ", "IntSZ", "IntG"};

// Solar-heat table: `rows` rows with Chas = firstHour + row, value(o, row) in o's column. Rows are
// appended from the last hour down so that the Chas sort has work to do.
inline std::unique_ptr<Table> solarTable(const std::function<int(int o, int row)> &value, int rows = 13,
                                         int firstHour = 6)
{
    auto t = std::make_unique<Table>(QStringLiteral("sumrad"));
    std::vector<FieldDef> f{FieldDef::integer(QStringLiteral("Chas"))};
    const char *const names[8] = {"S", "SV", "V", "UV", "U", "UZ", "SZ", "Z"};
    for (const char *n : names) {
        f.push_back(FieldDef::integer(QStringLiteral("Int") + QLatin1String(n)));
        f.push_back(FieldDef::boolean(QStringLiteral("Ten") + QLatin1String(n)));
    }
    f.push_back(FieldDef::integer(QStringLiteral("IntG")));
    t->setFields(f);
    t->setSortField(QStringLiteral("Chas"));
    for (int r = rows - 1; r >= 0; --r) {
        t->append();
        t->setValue(QStringLiteral("Chas"), firstHour + r);
        for (int o = 0; o < 9; ++o)
            t->setValue(QString::fromLatin1(kSolarColumn[o]), value(o, r));
        t->post();
    }
    t->first();
    return t;
}

// Ratio table with one row per latitude in `latitudes`, value(latitude, o) in o's column; appended
// in descending latitude order (the table sorts by Shirota).
inline std::unique_ptr<Table> ratioTable(const std::vector<int> &latitudes,
                                         const std::function<double(int lat, int o)> &value)
{
    auto t = std::make_unique<Table>(QStringLiteral("sol_nap"));
    std::vector<FieldDef> f{FieldDef::integer(QStringLiteral("Shirota"))};
    const char *const names[9] = {"IntS", "IntSV", "IntV", "IntUV", "IntU", "IntUZ", "IntZ", "IntSZ", "IntG"};
    for (const char *n : names)
        f.push_back(FieldDef::floating(QString::fromLatin1(n)));
    t->setFields(f);
    t->setSortField(QStringLiteral("Shirota"));
    for (auto it = latitudes.rbegin(); it != latitudes.rend(); ++it) {
        t->append();
        t->setValue(QStringLiteral("Shirota"), *it);
        for (int o = 0; o < 9; ++o)
            t->setValue(QString::fromLatin1(names[o]), value(*it, o));
        t->post();
    }
    t->first();
    return t;
}

inline const std::vector<int> kRatioLatitudes{24, 32, 36, 40, 44, 48, 52, 56, 60, 64};

struct TiltRow {
    int ugol;
    double k3;
    double k4;
};

inline std::unique_ptr<Table> tiltTable(const std::vector<TiltRow> &rows)
{
    auto t = std::make_unique<Table>(QStringLiteral("ugol"));
    t->setFields({FieldDef::integer(QStringLiteral("Ugol")), FieldDef::floating(QStringLiteral("K3")),
                  FieldDef::floating(QStringLiteral("K4"))});
    t->setSortField(QStringLiteral("Ugol"));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        t->append();
        t->setValue(0, it->ugol);
        t->setValue(1, it->k3);
        t->setValue(2, it->k4);
        t->post();
    }
    t->first();
    return t;
}

struct PeopleRow {
    int temp, qsence, qfull, wlaga;
};

inline std::unique_ptr<Table> peopleTable(const std::vector<PeopleRow> &rows)
{
    auto t = std::make_unique<Table>(QStringLiteral("PeopleSet"));
    definePeopleSet(*t);
    for (const PeopleRow &r : rows) {
        t->append();
        t->setValue(QStringLiteral("Temp"), r.temp);
        t->setValue(QStringLiteral("Qsence"), r.qsence);
        t->setValue(QStringLiteral("Qfull"), r.qfull);
        t->setValue(QStringLiteral("Wlaga"), r.wlaga);
        t->post();
    }
    t->first();
    return t;
}

using NamedProfile = std::pair<QString, HourlyProfile>;

// Wall table (Orientacija, "6".."18") or roof table (Vid_Pokrytija, Ves_pokrytija, Chas6..Chas18);
// rows appended in the order given, the table sorted by its first field.
inline std::unique_ptr<Table> wallTable(const std::vector<NamedProfile> &rows)
{
    auto t = std::make_unique<Table>(QStringLiteral("stena"));
    std::vector<FieldDef> f{FieldDef::text(QStringLiteral("Orientacija"), 20)};
    for (int h = 6; h <= 18; ++h)
        f.push_back(FieldDef::floating(QString::number(h)));
    t->setFields(f);
    t->setSortField(QStringLiteral("Orientacija"));
    for (const auto &[name, p] : rows) {
        t->append();
        t->setValue(0, name);
        for (int k = 0; k < 13; ++k)
            t->setValue(1 + k, p[size_t(k)]);
        t->post();
    }
    t->first();
    return t;
}

inline std::unique_ptr<Table> roofTable(const std::vector<NamedProfile> &rows)
{
    auto t = std::make_unique<Table>(QStringLiteral("equalt"));
    std::vector<FieldDef> f{FieldDef::text(QStringLiteral("Vid_Pokrytija"), 20),
                            FieldDef::text(QStringLiteral("Ves_pokrytija"), 20)};
    for (int h = 6; h <= 18; ++h)
        f.push_back(FieldDef::floating(QStringLiteral("Chas%1").arg(h)));
    t->setFields(f);
    t->setSortField(QStringLiteral("Vid_Pokrytija"));
    for (const auto &[name, p] : rows) {
        t->append();
        t->setValue(0, name);
        for (int k = 0; k < 13; ++k)
            t->setValue(2 + k, p[size_t(k)]);
        t->post();
    }
    t->first();
    return t;
}

inline HourlyProfile profile(const std::function<double(int k)> &f)
{
    HourlyProfile p{};
    for (int k = 0; k < 13; ++k)
        p[size_t(k)] = f(k);
    return p;
}

inline HourlyProfile constant(double v)
{
    return profile([v](int) { return v; });
}

// A project with one floor, the project row and a calculator over the given state.
struct Project {
    HeatGainState state;
    TProjectData data;
    Table projectRow{QStringLiteral("QueryProjectData")};
    Table rooms{QStringLiteral("RoomQuery")};
    HeatGainCalculator calc{state, data, projectRow};
    int floorKey = 0;

    explicit Project(double tr)
    {
        defineQueryProjectData(projectRow);
        projectRow.append();
        projectRow.setValue(QStringLiteral("Тр"), tr);
        projectRow.post();
        defineRoomQuery(rooms);
        rooms.append();
        rooms.setValue(QStringLiteral("R_PARENT"), 0);
        rooms.setValue(QStringLiteral("R_NUMNAME"), QStringLiteral("Этаж 1"));
        rooms.post();
        floorKey = rooms.value(QStringLiteral("R_INC")).toInt();
    }

    // Appends a room row in insert state (not posted).
    void appendRoom(int number, int temp)
    {
        rooms.append();
        rooms.setValue(QStringLiteral("R_PARENT"), floorKey);
        rooms.setValue(QStringLiteral("R_NUM"), number);
        rooms.setValue(QStringLiteral("R_NAME"), QStringLiteral("Офис"));
        rooms.setValue(QStringLiteral("R_NUMNAME"), QStringLiteral("%1 Офис").arg(number));
        rooms.setValue(QStringLiteral("R_TEMP"), temp);
    }

    void set(const QString &field, const QVariant &v) { rooms.setValue(field, v); }
    double get(const QString &field) const { return rooms.value(field).toDouble(); }
};

}   // namespace kelvara::test
