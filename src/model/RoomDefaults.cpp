/*
 * Converts the project's new-room defaults between three forms: the room fields a new room is
 * written with (fieldValues, peopleFor, airFor), a map keyed by D_* names (values, fromValues),
 * and a check against the ranges and item lists of the room input rules (problem). The three
 * catalog groups go through one loop each, driven by the parallel tables kGroups and
 * kGroupMembers, whose entries must stay in the same order. fromValues works on a copy and writes
 * `out` only after problem() finds nothing, so a failed read leaves the caller's defaults as they
 * were.
 */
#include "model/RoomDefaults.h"

#include "model/ProjectModel.h"
#include "model/RoomInputRules.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelvara {

namespace {

// The D_* keys shared by values() and fromValues(); both use these same constants, so a map
// written by one reads back through the other.
const QString kTemp = QStringLiteral("D_TEMP");
const QString kWallColour = QStringLiteral("D_STENA_TIP");
const QString kRoofKind = QStringLiteral("D_KROV_TIP");
const QString kLighting = QStringLiteral("D_LAMPNAGRUZKA");
const QString kPeople = QStringLiteral("D_PEOPLE_PER_M2");
const QString kAir = QStringLiteral("D_AIR_PER_PERSON");

// The three catalog groups: the prefix of their D_* names and the rule fields of their K and third value.
struct Group {
    const char *prefix;        // D_OKNO_, D_STENA_, D_KROV_
    const char *kRule;         // the rule whose range K takes
    const char *thirdRule;     // the rule whose range the third value takes
    const char *thirdSuffix;   // KALPHA or VES
    // problem() rejects a longer name, and also one that is empty after trimming.
    int nameSize;              // the room's name field
};
// Entry g pairs with kGroupMembers[g]: glazing, wall, roof, in that order.
const Group kGroups[3] = {{"D_OKNO_", "R_OKNO1_K", "R_OKNO1_KALPHA", "KALPHA", 200},
                          {"D_STENA_", "R_STENA1_K", "R_STENA1_VES", "VES", 200},
                          {"D_KROV_", "R_KROV_K", "R_KROV_VES", "VES", 100}};

// Pointers to members, so the loops in values(), fromValues() and problem() reach glazing, wall
// and roof by the index of their kGroups entry.
std::optional<CatalogChoice> RoomDefaults::*const kGroupMembers[3] = {&RoomDefaults::glazing, &RoomDefaults::wall,
                                                                      &RoomDefaults::roof};

// Dereferences the rule without a check, so only fields that have a rule in roomInputRules() may
// be passed; it gives the rule's newRoom value as text.
QString itemOf(const QString &field) { return roomInputRule(field)->newRoom.toString(); }

QString outside(const QString &field, double v, const ValueSpan &span)
{
    // The numbers in the message are formatted with the C locale rather than the user's.
    const QLocale c = QLocale::c();
    return QStringLiteral("%1 = %2 вне допустимого диапазона от %3 до %4")
        .arg(field, formatGeneral(v, c), formatGeneral(span.low, c), formatGeneral(span.high, c));
}

}   // namespace

// Starts from default-constructed members and fills only the three texts from the rules' newRoom
// values; the one wall text later serves all three walls in fieldValues().
RoomDefaults RoomDefaults::ofInputRules()
{
    RoomDefaults d;
    d.wallColour = itemOf(QStringLiteral("R_STENA1_TIP"));
    d.roofKind = itemOf(QStringLiteral("R_KROV_TIP"));
    d.lighting = itemOf(QStringLiteral("R_LAMPNAGRUZKA"));
    return d;
}

// Gives the fields in the order name, K, third value, which is the order pick() in fieldValues()
// indexes; n is not checked.
QStringList RoomDefaults::glazingFields(int window)
{
    const QString p = QStringLiteral("R_OKNO%1_").arg(window);
    return {p + QStringLiteral("NAME"), p + QStringLiteral("K"), p + QStringLiteral("KALPHA")};
}

QStringList RoomDefaults::wallFields(int wall)
{
    const QString p = QStringLiteral("R_STENA%1_").arg(wall);
    return {p + QStringLiteral("NAME"), p + QStringLiteral("K"), p + QStringLiteral("VES")};
}

QStringList RoomDefaults::roofFields()
{
    return {QStringLiteral("R_KROV_NAME"), QStringLiteral("R_KROV_K"), QStringLiteral("R_KROV_VES")};
}

std::vector<std::pair<QString, QVariant>> RoomDefaults::fieldValues() const
{
    std::vector<std::pair<QString, QVariant>> out;
    // Writes the item, then, when the field's rule derives a value from it, that value under the
    // derived field, so R_LAMPNAGRUZKA is followed by R_LAMPINT; an item the derive function does
    // not know adds no derived field.
    const auto choice = [&out](const QString &field, const QString &item) {
        out.emplace_back(field, item);
        const RoomInputRule *rule = roomInputRule(field);
        if (rule && rule->derive && !rule->derivedField.isEmpty())
            if (const auto v = rule->derive(item))
                out.emplace_back(rule->derivedField, *v);
    };
    // wholeThird rounds the third value to 0 decimals for the wall and roof VES fields, whose
    // rules take whole numbers; the glazing KALPHA stays fractional.
    const auto pick = [&out](const QStringList &fields, const CatalogChoice &c, bool wholeThird) {
        out.emplace_back(fields.at(0), c.name);
        out.emplace_back(fields.at(1), c.k);
        out.emplace_back(fields.at(2), wholeThird ? QVariant(int(roundHalfEven(c.third, 0))) : QVariant(c.third));
    };
    choice(QStringLiteral("R_LAMPNAGRUZKA"), lighting);
    choice(QStringLiteral("R_KROV_TIP"), roofKind);
    // Every wall takes the same colour item.
    for (int n = 1; n <= 3; ++n)
        choice(QStringLiteral("R_STENA%1_TIP").arg(n), wallColour);
    // A group is written only when the defaults hold a catalog choice; without one, its fields are
    // left out of the list and the room keeps what it has.
    for (int n = 1; n <= 3; ++n) {
        if (glazing)
            pick(glazingFields(n), *glazing, false);
        if (wall)
            pick(wallFields(n), *wall, true);
    }
    if (roof)
        pick(roofFields(), *roof, true);
    return out;
}

int RoomDefaults::peopleFor(double area) const
{
    // Negative areas count as 0; the product is rounded to whole people and capped at R_MAN's
    // upper bound. Example: 42 m² at 0.1 per m² gives 4.2, so 4; 5000 m² at 10 per m² gives 50000,
    // capped at 1000.
    const double people = roundHalfEven(std::max(area, 0.0) * peoplePerArea, 0);
    return int(std::clamp(people, 0.0, roomInputRule(QStringLiteral("R_MAN"))->range->high));
}

int RoomDefaults::airFor(int people) const
{
    // Negative counts count as 0, and the cap is R_FLOW's upper bound. Example: 4 people at 30
    // m³/h gives 120.
    const double air = roundHalfEven(std::max(people, 0) * airPerPerson, 0);
    return int(std::clamp(air, 0.0, roomInputRule(QStringLiteral("R_FLOW"))->range->high));
}

QVariantMap RoomDefaults::values() const
{
    QVariantMap m;
    // An absent temperature or catalog choice is stored as a null QVariant, which fromValues reads
    // back as a reset rather than as a missing key.
    m[kTemp] = roomTemp ? QVariant(*roomTemp) : QVariant();
    m[kWallColour] = wallColour;
    m[kRoofKind] = roofKind;
    m[kLighting] = lighting;
    m[kPeople] = peoplePerArea;
    m[kAir] = airPerPerson;
    for (int g = 0; g < 3; ++g) {
        const std::optional<CatalogChoice> &c = this->*kGroupMembers[g];
        const QString p = QString::fromLatin1(kGroups[g].prefix);
        m[p + QStringLiteral("NAME")] = c ? QVariant(c->name) : QVariant();
        m[p + QStringLiteral("K")] = c ? QVariant(c->k) : QVariant();
        m[p + QString::fromLatin1(kGroups[g].thirdSuffix)] = c ? QVariant(c->third) : QVariant();
    }
    return m;
}

std::optional<QString> RoomDefaults::fromValues(const QVariantMap &values, RoomDefaults &out)
{
    RoomDefaults d = out;
    // Refuses strings and booleans even though QVariant could convert them, and anything that does
    // not convert or is infinite or NaN; on an error `to` is left unchanged.
    const auto number = [&values](const QString &key, double &to) -> std::optional<QString> {
        const QVariant v = values.value(key);
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok || !std::isfinite(x) || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool)
            return QStringLiteral("%1 должно быть числом").arg(key);
        to = x;
        return std::nullopt;
    };
    // Only a QString value is accepted, so a missing key, which gives an invalid QVariant, is an
    // error too.
    const auto text = [&values](const QString &key, QString &to) -> std::optional<QString> {
        const QVariant v = values.value(key);
        if (v.typeId() != QMetaType::QString)
            return QStringLiteral("%1 должно быть текстом").arg(key);
        to = v.toString();
        return std::nullopt;
    };
    if (values.contains(kTemp)) {
        if (values.value(kTemp).isNull()) {
            d.roomTemp.reset();
        } else {
            double t = 0;
            if (auto bad = number(kTemp, t))
                return bad;
            // A fractional temperature such as 20.5 is refused rather than rounded.
            if (t != std::floor(t))
                return QStringLiteral("%1 должно быть целым числом").arg(kTemp);
            // Clamping before the int cast keeps a huge whole number from overflowing int;
            // problem() then reports it, e.g. 1e12 becomes 1e9 and falls outside R_TEMP's 14…28.
            d.roomTemp = int(std::clamp(t, -1e9, 1e9));
        }
    }
    // Each text and rate is read only when its key is present; otherwise the value taken from
    // `out` stays.
    for (const auto &[key, member] :
         {std::pair{kWallColour, &RoomDefaults::wallColour}, std::pair{kRoofKind, &RoomDefaults::roofKind},
          std::pair{kLighting, &RoomDefaults::lighting}})
        if (values.contains(key))
            if (auto bad = text(key, d.*member))
                return bad;
    for (const auto &[key, member] :
         {std::pair{kPeople, &RoomDefaults::peoplePerArea}, std::pair{kAir, &RoomDefaults::airPerPerson}})
        if (values.contains(key))
            if (auto bad = number(key, d.*member))
                return bad;
    for (int g = 0; g < 3; ++g) {
        const QString p = QString::fromLatin1(kGroups[g].prefix);
        const QString nameKey = p + QStringLiteral("NAME"), kKey = p + QStringLiteral("K"),
                      thirdKey = p + QString::fromLatin1(kGroups[g].thirdSuffix);
        // A group whose three keys are all absent keeps its current choice.
        if (!values.contains(nameKey) && !values.contains(kKey) && !values.contains(thirdKey))
            continue;
        std::optional<CatalogChoice> &c = d.*kGroupMembers[g];
        // A null or missing name clears the choice even when K or the third value is given;
        // otherwise all three must be present and valid.
        if (values.value(nameKey).isNull()) {
            c.reset();
            continue;
        }
        CatalogChoice choice;
        if (auto bad = text(nameKey, choice.name))
            return bad;
        if (auto bad = number(kKey, choice.k))
            return bad;
        if (auto bad = number(thirdKey, choice.third))
            return bad;
        c = choice;
    }
    // Checks run on the combined result, so an out-of-range value kept from `out` also makes the
    // read fail.
    if (auto bad = d.problem())
        return bad;
    out = d;
    return std::nullopt;
}

std::optional<QString> RoomDefaults::problem() const
{
    // Reports the first failure in a fixed order: temperature, the three texts, the two rates,
    // then glazing, wall and roof.
    if (roomTemp) {
        const ValueSpan span = *roomInputRule(QStringLiteral("R_TEMP"))->range;
        if (!span.contains(*roomTemp))
            return outside(kTemp, *roomTemp, span);
    }
    for (const auto &[key, field, item] : {std::tuple{kWallColour, QStringLiteral("R_STENA1_TIP"), wallColour},
                                           std::tuple{kRoofKind, QStringLiteral("R_KROV_TIP"), roofKind},
                                           std::tuple{kLighting, QStringLiteral("R_LAMPNAGRUZKA"), lighting}}) {
        const QStringList &items = *roomInputRule(field)->choices;
        // "Иное" of the lighting has no level of its own: a default names one of the levels
        const bool usable = items.contains(item) && (field != u"R_LAMPNAGRUZKA" || choices::lampIntensity(item));
        if (!usable)
            return QStringLiteral("%1 \"%2\" не является одним из вариантов").arg(key, item);
    }
    // Written as a negated range test so that NaN, which fails every comparison, is reported too.
    if (!(peoplePerArea >= 0 && peoplePerArea <= kMaxPeoplePerArea))
        return outside(kPeople, peoplePerArea, {0, kMaxPeoplePerArea});
    if (!(airPerPerson >= 0 && airPerPerson <= kMaxAirPerPerson))
        return outside(kAir, airPerPerson, {0, kMaxAirPerPerson});
    for (int g = 0; g < 3; ++g) {
        const std::optional<CatalogChoice> &c = this->*kGroupMembers[g];
        if (!c)
            continue;
        const QString p = QString::fromLatin1(kGroups[g].prefix);
        // Length is counted in QString units, and a name of only spaces counts as empty.
        if (c->name.trimmed().isEmpty() || c->name.size() > kGroups[g].nameSize)
            return QStringLiteral("%1NAME: название должно быть непустым и не длиннее %2 знаков")
                .arg(p)
                .arg(kGroups[g].nameSize);
        // K and the third value are checked against the rules of window 1, wall 1 or the roof,
        // because the defaults go to all three windows and walls, whose rules have the same
        // ranges.
        const ValueSpan kSpan = *roomInputRule(QString::fromLatin1(kGroups[g].kRule))->range;
        if (!(kSpan.contains(c->k)))
            return outside(p + QStringLiteral("K"), c->k, kSpan);
        const ValueSpan thirdSpan = *roomInputRule(QString::fromLatin1(kGroups[g].thirdRule))->range;
        if (!(thirdSpan.contains(c->third)))
            return outside(p + QString::fromLatin1(kGroups[g].thirdSuffix), c->third, thirdSpan);
    }
    return std::nullopt;
}

}   // namespace kelvara
