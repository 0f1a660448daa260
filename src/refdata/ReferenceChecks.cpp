#include "refdata/ReferenceChecks.h"

#include "platform/NumberText.h"

#include <QLocale>

#include <set>

namespace kelvara {
namespace {

struct Range {
    double low;
    double high;
};

QString where(const QString &fileName, int row, const QString &field)
{
    return QStringLiteral("Файл \"%1\", строка %2, поле %3").arg(fileName).arg(row + 1).arg(field);
}

// Every value of the given fields lies within the range (an empty cell counts as missing).
std::optional<QString> checkValues(const QString &fileName, const Table &t, const QStringList &fields, Range r)
{
    const QLocale c = QLocale::c();
    for (const QString &field : fields) {
        const int pos = t.fieldIndex(field);
        if (pos < 0)
            return QStringLiteral("Файл \"%1\": нет поля %2").arg(fileName, field);
        for (int row = 0; row < t.rowCount(); ++row) {
            const QVariant v = t.valueAt(row, pos);
            if (v.isNull())
                return where(fileName, row, field) + QStringLiteral(": нет значения");
            const double d = v.toDouble();
            if (!(d >= r.low && d <= r.high))
                return where(fileName, row, field) +
                       QStringLiteral(": значение %1 вне допустимого диапазона от %2 до %3")
                           .arg(formatGeneral(d, c), formatGeneral(r.low, c), formatGeneral(r.high, c));
        }
    }
    return std::nullopt;
}

std::optional<QString> checkRowCount(const QString &fileName, const Table &t, int needed)
{
    if (t.rowCount() >= needed)
        return std::nullopt;
    return QStringLiteral("Файл \"%1\": строк %2, а нужно не менее %3").arg(fileName).arg(t.rowCount()).arg(needed);
}

// A row for each of the keys (whole numbers in the key field).
std::optional<QString> checkKeys(const QString &fileName, const Table &t, const QString &keyField,
                                 const std::vector<int> &keys)
{
    const int pos = t.fieldIndex(keyField);
    if (pos < 0)
        return QStringLiteral("Файл \"%1\": нет поля %2").arg(fileName, keyField);
    std::set<int> present;
    for (int row = 0; row < t.rowCount(); ++row)
        if (const QVariant v = t.valueAt(row, pos); !v.isNull())
            present.insert(v.toInt());
    for (int k : keys)
        if (!present.count(k))
            return QStringLiteral("Файл \"%1\": нет строки с %2 = %3").arg(fileName, keyField).arg(k);
    return std::nullopt;
}

// The rows the equivalent-temperature profiles are filled from, by position (from 1) in the
// table's sort order, and the name each must carry.
struct NamedRow {
    int position;
    const char16_t *name;
};
constexpr NamedRow kRoofClassRows[] = {{1, u"1"}, {2, u"2"}, {3, u"3"}};
constexpr NamedRow kWallOrientationRows[] = {{2, u"В"},  {3, u"З"}, {4, u"С"},  {5, u"СВ"},
                                             {6, u"СЗ"}, {7, u"Ю"}, {8, u"ЮВ"}, {9, u"ЮЗ"}};

// Every named row is where the filling reads it: the name at that position equals it (or, for
// the roof classes, begins with the class number). The message names what is missing.
template <size_t N>
std::optional<QString> checkOrderedRows(const QString &fileName, const Table &t, const QString &keyField,
                                        const NamedRow (&rows)[N], bool prefix)
{
    const int pos = t.fieldIndex(keyField);
    if (pos < 0)
        return QStringLiteral("Файл \"%1\": нет поля %2").arg(fileName, keyField);
    const auto matches = [&](int row, const QString &name) {
        const QString key = t.valueAt(row, pos).toString().trimmed();
        return prefix ? key.startsWith(name) && (key.size() == name.size() || !key.at(name.size()).isDigit())
                      : key.compare(name, Qt::CaseInsensitive) == 0;
    };
    QStringList missing, misplaced;
    for (const NamedRow &r : rows) {
        const QString name = QString::fromUtf16(r.name);
        if (r.position <= t.rowCount() && matches(r.position - 1, name))
            continue;
        bool present = false;
        for (int row = 0; row < t.rowCount() && !present; ++row)
            present = matches(row, name);
        (present ? misplaced : missing) << QStringLiteral("\"%1\"").arg(name);
    }
    const QString what = prefix ? QStringLiteral("классов покрытия") : QStringLiteral("ориентаций");
    if (!missing.isEmpty())
        return QStringLiteral("Файл \"%1\": нет строк %2 %3").arg(fileName, what, missing.join(QStringLiteral(", ")));
    if (!misplaced.isEmpty())
        return QStringLiteral("Файл \"%1\": строки %2 %3 стоят не на своих местах (лишние строки в таблице)")
            .arg(fileName, what, misplaced.join(QStringLiteral(", ")));
    return std::nullopt;
}

QStringList fieldsExcept(const Table &t, const QStringList &skip, FieldType type)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (!skip.contains(t.fieldDef(i).name) && t.fieldDef(i).type == type)
            out << t.fieldDef(i).name;
    return out;
}

std::vector<int> every(int from, int to, int step)
{
    std::vector<int> out;
    for (int v = from; v <= to; v += step)
        out.push_back(v);
    return out;
}

}   // namespace

std::optional<QString> checkReferenceTable(const QString &fileName, const Table &t)
{
    const QString f = fileName.toLower();
    std::optional<QString> why;
    if (f.startsWith(u"db_sumrad")) {
        // 13 hour rows (6..18 h) of solar heat, W per m² of glazing: never negative
        if (!(why = checkRowCount(fileName, t, 13)))
            why = checkValues(fileName, t, fieldsExcept(t, {QStringLiteral("Chas")}, FieldType::Integer), {0, 5000});
    } else if (f == u"sol_nap_rus.xml") {
        // one row of ratios µ for every latitude band, read by position
        if (!(why = checkKeys(fileName, t, QStringLiteral("Shirota"), {24, 32, 36, 40, 44, 48, 52, 56, 60, 64})))
            why = checkValues(fileName, t, fieldsExcept(t, {QStringLiteral("Shirota")}, FieldType::Float), {0, 5});
    } else if (f == u"db_ugol_korect.xml") {
        // a row every 5 degrees from 0 to 90, the tilt box's steps
        if (!(why = checkKeys(fileName, t, QStringLiteral("Ugol"), every(0, 90, 5))))
            why = checkValues(fileName, t, {QStringLiteral("K3"), QStringLiteral("K4")}, {0, 2});
    } else if (f.startsWith(u"people_")) {
        // a row for every room temperature the editor allows
        if (!(why = checkKeys(fileName, t, QStringLiteral("Temp"), every(14, 28, 1))))
            why = checkValues(fileName, t, {QStringLiteral("Qsence"), QStringLiteral("Qfull"), QStringLiteral("Wlaga")},
                              {0, 5000});
    } else if (f == u"db_equalt.xml" || f == u"db_equalt_ten.xml") {
        // equivalent temperature differences of roofs, °C: the rows of the three mass classes,
        // read by position in the order of the covering's name
        if (!(why = checkOrderedRows(fileName, t, QStringLiteral("Vid_Pokrytija"), kRoofClassRows, true)))
            why = checkValues(fileName, t, fieldsExcept(t, {}, FieldType::Float), {-100, 100});
    } else if (f.startsWith(u"db_equalt_stena_")) {
        // equivalent temperature differences of walls, °C: a row for every orientation, read by
        // position in the order of the orientation's name (row 1, the horizontal, is not read)
        if (!(why = checkOrderedRows(fileName, t, QStringLiteral("Orientacija"), kWallOrientationRows, false)))
            why = checkValues(fileName, t, fieldsExcept(t, {}, FieldType::Float), {-100, 100});
    }
    return why;
}

}   // namespace kelvara
