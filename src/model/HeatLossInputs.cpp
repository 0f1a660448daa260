/*
 * Describes the winter-calculation inputs as two static tables and derives the table layouts and
 * value checks from them. heatLossRoomFields and heatLossProjectFields are the only source of
 * these inputs. heatLossField looks a name up in both tables. heatLossRangeRefusal checks a number
 * against one entry. defineHeatLossRooms and defineHeatLossProject turn each entry into a FieldDef
 * through fieldDefOf. The vectors are function-local statics, so the pointers and references
 * handed out stay valid for the whole run.
 */
#include "model/HeatLossInputs.h"

#include "platform/NumberText.h"

#include <cmath>

namespace kelvara {

const std::vector<HeatLossField> &heatLossRoomFields()
{
    // The order here is the column order of HeatLossRooms after W_ROOM, so reordering entries
    // changes the stored layout.
    static const std::vector<HeatLossField> fields{
        {"W_TEMP", FieldType::Float, 5, 35, 1, "Температура в помещении зимой t_в", "°C", true},
        {"W_LIVING", FieldType::Integer, 0, 1, 0, "Жилое помещение", "", true},
        {"W_AIR", FieldType::Float, 0, 9999999, 1, "Воздух, нагреваемый отоплением L", "м³/ч", true},
        {"W_FLOOR_KIND", FieldType::Text, 0, 0, 0, "Пол", "", false},
        {"W_FLOOR_AREA", FieldType::Float, 0, 5000, 2, "Площадь пола", "м²", true},
        {"W_FLOOR_K", FieldType::Float, 0, 50, 3, "K пола", "Вт/(м²·°C)", false},
        {"W_ZONE1", FieldType::Float, 0, 5000, 2, "Зона I", "м²", false},
        {"W_ZONE2", FieldType::Float, 0, 5000, 2, "Зона II", "м²", false},
        {"W_ZONE3", FieldType::Float, 0, 5000, 2, "Зона III", "м²", false},
        {"W_ZONE4", FieldType::Float, 0, 5000, 2, "Зона IV", "м²", false},
        {"W_DOOR_AREA", FieldType::Float, 0, 1000, 2, "Площадь наружной двери", "м²", false},
        {"W_DOOR_K", FieldType::Float, 0, 50, 3, "K двери", "Вт/(м²·°C)", false},
        {"W_DOOR_ORIENT", FieldType::Text, 0, 0, 0, "Ориентация двери", "", false},
        {"W_DOOR_KIND", FieldType::Text, 0, 0, 0, "Тип двери", "", false},
        {"W_ROOF_N", FieldType::Float, 0, 1, 2, "Коэффициент n покрытия", "", true},
    };
    return fields;
}

const std::vector<HeatLossField> &heatLossProjectFields()
{
    static const std::vector<HeatLossField> fields{
        {"Тн", FieldType::Float, -70, 30, 1, "Расчетная температура наружного воздуха (холодный период) t_н", "°C",
         true},
        {"Нзд", FieldType::Float, 0, 500, 1, "Высота здания H", "м", false},
        {"Жилое", FieldType::Integer, 0, 1, 0, "Жилое здание (помещения жилые по умолчанию)", "", false},
    };
    return fields;
}

const HeatLossField *heatLossField(const QString &name)
{
    // Room fields are searched before project fields, so a name present in both would resolve to
    // the room entry. The returned pointer points into the static vector.
    for (const auto *list : {&heatLossRoomFields(), &heatLossProjectFields()})
        for (const HeatLossField &f : *list)
            if (name == QString::fromUtf8(f.name))
                return &f;
    return nullptr;
}

std::optional<QString> heatLossRangeRefusal(const HeatLossField &field, double value, const QLocale &locale)
{
    if (field.type == FieldType::Text)
        return std::nullopt;
    // NaN and infinities are refused here too and are shown as "?" instead of a formatted number.
    // For example, W_TEMP = 40 is refused as outside 5..35.
    if (!std::isfinite(value) || value < field.minimum || value > field.maximum)
        return QStringLiteral("%1 = %2 вне допустимого диапазона от %3 до %4")
            .arg(QString::fromUtf8(field.name),
                 std::isfinite(value) ? formatGrouped(value, locale) : QStringLiteral("?"),
                 formatGrouped(field.minimum, locale), formatGrouped(field.maximum, locale));
    // This runs only after the range check, so W_LIVING = 0.5 passes 0..1 and is then refused as
    // not a whole number.
    if (field.type == FieldType::Integer && value != std::floor(value))
        return QStringLiteral("%1 = %2 должно быть целым числом")
            .arg(QString::fromUtf8(field.name), formatGrouped(value, locale));
    return std::nullopt;
}

namespace {

// Only the name, type and range reach the FieldDef; decimals, caption, unit and defaultWhenEmpty
// stay in HeatLossField alone. Text fields get size 60 and no range.
FieldDef fieldDefOf(const HeatLossField &f)
{
    const QString name = QString::fromUtf8(f.name);
    switch (f.type) {
    case FieldType::Text:
        return FieldDef::text(name, 60);
    case FieldType::Integer:
        return FieldDef::integer(name).range(f.minimum, f.maximum);
    default:
        return FieldDef::floating(name).range(f.minimum, f.maximum);
    }
}

}   // namespace

void defineHeatLossRooms(Table &t)
{
    // W_ROOM comes first as the key, limited to 1..2147483647, the largest int, and the table is
    // sorted on it.
    std::vector<FieldDef> fields{FieldDef::integer(QStringLiteral("W_ROOM")).range(1, 2147483647)};
    for (const HeatLossField &f : heatLossRoomFields())
        fields.push_back(fieldDefOf(f));
    t.setFields(fields);
    t.setSortField(QStringLiteral("W_ROOM"));
}

void defineHeatLossProject(Table &t)
{
    // The project table gets neither a key nor a sort field, only the project inputs in their
    // listed order.
    std::vector<FieldDef> fields;
    for (const HeatLossField &f : heatLossProjectFields())
        fields.push_back(fieldDefOf(f));
    t.setFields(fields);
}

namespace choices {

const QStringList &floorKind()
{
    static const QStringList l{QStringLiteral("Над отапливаемым помещением"),
                               QStringLiteral("На грунте"),
                               QStringLiteral("Над неотапливаемым подвалом со световыми проемами"),
                               QStringLiteral("Над неотапливаемым подвалом без световых проемов"),
                               QStringLiteral("Над техподпольем ниже уровня земли"),
                               QStringLiteral("Над проездом или наружным воздухом")};
    return l;
}

const QStringList &doorKind()
{
    static const QStringList l{QStringLiteral("Одинарная"), QStringLiteral("Двойная без тамбура"),
                               QStringLiteral("Двойная с тамбуром"), QStringLiteral("Тройная с двумя тамбурами")};
    return l;
}

}   // namespace choices

}   // namespace kelvara
