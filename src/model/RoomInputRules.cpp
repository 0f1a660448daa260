/*
 * Builds the single list of room input rules once, on first use, and serves it both in order and
 * by field name. The builders number, choice and text fill the parts of RoomInputRule that each
 * kind of field uses, and makeRules adds the rows in the order "new room" writes its values.
 * roomInputRule indexes the same static vector by field, so the pointers it returns stay valid for
 * the program's life.
 */
#include "model/RoomInputRules.h"

#include "model/ProjectModel.h"

#include <limits>
#include <map>

namespace kelvara {

namespace {

// The largest double leaves a span open at the top, so a span bounds only from below.
constexpr double kNoMore = std::numeric_limits<double>::max();
// A wider span than the editor's ranges, e.g. R_TEMP accepts 14…28 when typed but a file may hold
// -100…100.
constexpr ValueSpan kTemperatureStored{-100, 100};   // °C
constexpr ValueSpan kNotNegative{0, kNoMore};        // sizes, areas, flows, counts

// No newRoom is set, so "new room" leaves these fields alone unless the caller sets it, as KT and
// KS below do.
RoomInputRule number(const QString &field, ValueSpan range, bool fractional, std::optional<ValueSpan> stored = {},
                     int step = 1)
{
    RoomInputRule r;
    r.field = field;
    r.range = range;
    r.fractional = fractional;
    r.step = step;
    r.stored = stored;
    return r;
}

RoomInputRule choice(const QString &field, const QStringList &items, const QVariant &newRoom,
                     const QString &derivedField = {},
                     std::function<std::optional<double>(const QString &)> derive = {})
{
    RoomInputRule r;
    r.field = field;
    // Stores the address of `items`, not a copy, so the list must live as long as the rule.
    r.choices = &items;
    r.newRoom = newRoom;
    r.derivedField = derivedField;
    r.derive = std::move(derive);
    return r;
}

RoomInputRule text(const QString &field, const QVariant &newRoom)
{
    RoomInputRule r;
    r.field = field;
    r.newRoom = newRoom;
    return r;
}

// Maps an item to its position in the list, e.g. the third orientation gives 2; an unknown item
// gives nothing, so no derived value is written. The list is captured by reference and must
// outlive the function.
std::function<std::optional<double>(const QString &)> indexIn(const QStringList &items)
{
    return [&items](const QString &item) -> std::optional<double> {
        const int i = items.indexOf(item);
        return i >= 0 ? std::optional<double>(i) : std::nullopt;
    };
}

std::vector<RoomInputRule> makeRules()
{
    std::vector<RoomInputRule> rules;
    const auto add = [&rules](RoomInputRule r) { rules.push_back(std::move(r)); };

    // the general page
    add(number(QStringLiteral("R_NUM"), {1, 999}, false));
    // Whole degrees from 14 to 28 when typed; the stored span lets a file hold -100…100.
    add(number(QStringLiteral("R_TEMP"), {14, 28}, false, kTemperatureStored));
    add(number(QStringLiteral("R_AREA"), {0, 5000}, true, kNotNegative));
    add(number(QStringLiteral("R_FLOWTEMP"), {-60, 60}, true, kTemperatureStored));
    add(number(QStringLiteral("R_FLOW"), {0, 9999999}, false, kNotNegative));
    for (const char *people : {"R_MAN", "R_WOMAN", "R_CHILD"})
        add(number(QString::fromLatin1(people), {0, 1000}, false));
    add(number(QStringLiteral("R_LAMPINT"), {0, 9999}, false));
    add(number(QStringLiteral("RES_DRUGOE"), {0, 99999}, true));
    add(number(QStringLiteral("R_KROV_AREA"), {0, 9999999}, true, kNotNegative));
    add(number(QStringLiteral("R_KROV_K"), {0, 50}, true));
    add(number(QStringLiteral("R_KROV_VES"), {0, 10000}, false));

    // the choices and texts "new room" writes, in its order
    add(choice(QStringLiteral("R_EFFECT"), choices::effect(), QStringLiteral("Температура по параметрам Б")));
    add(choice(QStringLiteral("R_TIPLAMP"), choices::lampType(), QStringLiteral("Люминисцентные лампы")));
    add(choice(QStringLiteral("R_LAMPPLACE"), choices::lampPlace(),
               QStringLiteral("В подвесном невентилируемом потолке")));
    add(choice(QStringLiteral("R_ACTIV"), choices::activity(), QStringLiteral("Легкая работа")));
    add(choice(QStringLiteral("R_KROV_POKR"), choices::roofColour(), QStringLiteral("Загрязненная"),
               QStringLiteral("R_KROV_INDX"), &choices::roofChi));
    add(choice(QStringLiteral("R_KROV_TIP"), choices::roofType(), QStringLiteral("Бесчердачная кровля"),
               QStringLiteral("R_KROV_INDY"), &choices::roofGamma));
    add(text(QStringLiteral("R_KROV_NAME"), QString(QLatin1String(""))));
    add(choice(QStringLiteral("R_LAMPNAGRUZKA"), choices::lampLoad(), QStringLiteral("Минимальная"),
               QStringLiteral("R_LAMPINT"), [](const QString &item) -> std::optional<double> {
                   // An item without an intensity gives nothing, so R_LAMPINT is not written for
                   // it.
                   if (const auto v = choices::lampIntensity(item))
                       return double(*v);
                   return std::nullopt;
               }));

    // This loop adds, per wall and window, the choice and text fields that "new room" writes; the
    // loop below adds the sizes and coefficients, which it does not write.
    for (int n = 1; n <= 3; ++n) {
        const QString w = QStringLiteral("R_STENA%1_").arg(n);
        add(choice(w + "TIP", choices::wallType(), QStringLiteral("Темная стена"), w + "KOMEGA", &choices::wallOmega));
        add(text(w + "NAME", QString(QLatin1String(""))));
        add(choice(w + "ORIENT", choices::wallOrientation(), QStringLiteral("С"), w + "ORIND",
                   indexIn(choices::wallOrientation())));
        const QString o = QStringLiteral("R_OKNO%1_").arg(n);
        add(text(o + "NAME", QString(QLatin1String(""))));
        add(choice(o + "ORIENT", choices::windowOrientation(), QStringLiteral("С"), o + "ORIND",
                   indexIn(choices::windowOrientation())));
        add(text(o + "ZASHITATIP", QStringLiteral("Без затеняющих устройств")));
        // KT and KS are the numbers "new room" does write, 0.84 and 0.9.
        RoomInputRule kt = number(o + "KT", {0, 1}, true);
        kt.newRoom = 0.84;
        add(kt);
        RoomInputRule ks = number(o + "KS", {0, 1}, true);
        ks.newRoom = 0.9;
        add(ks);
    }
    for (int n = 1; n <= 3; ++n) {
        const QString w = QStringLiteral("R_STENA%1_").arg(n);
        add(number(w + "SHIRINA", {0, 1000}, true, kNotNegative));
        add(number(w + "VYSOTA", {0, 1000}, true, kNotNegative));
        add(number(w + "K", {0, 50}, true));
        add(number(w + "VES", {0, 10000}, false));
        const QString o = QStringLiteral("R_OKNO%1_").arg(n);
        add(number(o + "SHIRINA", {0, 1000}, true, kNotNegative));
        add(number(o + "VYSOTA", {0, 1000}, true, kNotNegative));
        add(number(o + "K", {0, 50}, true));
        // relative to one clear pane: up to 1.0 by the catalogs; up to 2 taken, above 1.1 remarked
        add(number(o + "KALPHA", {0, 2}, true));
        // Whole degrees in steps of 5, with no stored span of its own.
        add(number(o + "UGOL", {0, 90}, false, std::nullopt, 5));
        add(number(o + "NUM", {0, 80}, false, kNotNegative));
    }
    return rules;
}

}   // namespace

const std::vector<RoomInputRule> &roomInputRules()
{
    // Built on the first call; initialisation of a function-local static happens once, even with
    // concurrent callers.
    static const std::vector<RoomInputRule> rules = makeRules();
    return rules;
}

const RoomInputRule *roomInputRule(const QString &field)
{
    // Holds pointers into the vector above, which is not changed after it is built; with a
    // duplicate field name the later rule would win.
    static const std::map<QString, const RoomInputRule *> byField = [] {
        std::map<QString, const RoomInputRule *> m;
        for (const RoomInputRule &r : roomInputRules())
            m[r.field] = &r;
        return m;
    }();
    const auto it = byField.find(field);
    return it == byField.end() ? nullptr : it->second;
}

}   // namespace kelvara
