/*
 * Converts the open project to and from a JSON document, and recalculates a project into a JSON
 * report of its results. Export writes the climate record, the single project row with its winter
 * values, every floor row, the balance settings, the room defaults and each row of RoomQuery with
 * its winter inputs and equipment list. Import works in two stages. First it checks the whole
 * document: sections, keys, types, ranges, floor and room links, choices and the values they
 * derive. It builds every row in memory. Only then does it fill a BuiltProject's tables,
 * recalculate them and commit them, so an error thrown earlier leaves the open project unchanged.
 * CalcReferences loads the reference tables from a folder once and attaches them to a document
 * through its calculator and its lookup and loading hooks.
 */
#include "document/ProjectJson.h"

#include "calc/CoincidentLoad.h"
#include "document/BuiltProject.h"
#include "document/ProjectSettings.h"
#include "document/HeatLossData.h"
#include "document/HourlyLoads.h"
#include "model/RoomEquipment.h"
#include "model/RoomInputRules.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/SafeText.h"
#include "platform/TableGuards.h"
#include "refdata/HeatSources.h"
#include "refdata/ReferenceLayouts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace kelvara {

namespace {

// Floors and rooms share RoomQuery. R_PARENT is 0 on a floor row and holds the floor's R_INC on a
// room row, as the import's messages require.
const QString kRInc = QStringLiteral("R_INC");
const QString kRParent = QStringLiteral("R_PARENT");
const QString kRNumName = QStringLiteral("R_NUMNAME");
const QString kRNum = QStringLiteral("R_NUM");
const QString kRName = QStringLiteral("R_NAME");

// The climate record under its names in the project file, in record order.
struct ClimateKey {
    // The key under which the value is written to and read from the document's "climate" object.
    const char *name;
    // Import reads this column of the matched city row when the document gives no value. The
    // city's name itself is read from column 0.
    int cityColumn;   // position in the city table
};
// Export writes the keys in this order and import fills them in this order. Shirota and Vlaga are
// whole numbers stored in CShirota and Vlazhnost. The other seven are doubles reached through
// climateField.
constexpr std::array<ClimateKey, 9> kClimate{{{"Shirota", 1},
                                              {"Vlaga", 8},
                                              {"Vnar", 9},
                                              {"T_nar", 2},
                                              {"T_nar95", 3},
                                              {"T_nar98", 4},
                                              {"T_midMax", 7},
                                              {"T_absMax", 5},
                                              {"Ampl", 6}}};

// Latitude bands the solar tables serve (36 interpolated, 68 taken from 64).
bool hasSolarBand(int shirota)
{
    // These two bands pass before the search, so a project at either latitude is accepted without
    // having its own entry in kSolarBands. Import refuses, and recalcProject throws for, any
    // latitude this returns false for.
    if (shirota == 36 || shirota == 68)
        return true;
    return std::find(kSolarBands.begin(), kSolarBands.end(), shirota) != kSolarBands.end();
}

// Gives a pointer into `d` for the seven double climate values. It gives nullptr for Shirota and
// Vlaga, which are ints, and for any other name. Export skips a null result, and import calls it
// only for names other than those two.
double *climateField(TProjectData &d, const QString &name)
{
    if (name == u"Vnar")
        return &d.Vnar;
    if (name == u"T_nar")
        return &d.T_nar;
    if (name == u"T_nar95")
        return &d.T_nar95;
    if (name == u"T_nar98")
        return &d.T_nar98;
    if (name == u"T_midMax")
        return &d.T_midMax;
    if (name == u"T_absMax")
        return &d.T_absMax;
    if (name == u"Ampl")
        return &d.Ampl;
    return nullptr;
}

// ---- Values ------------------------------------------------------------------------------------

QJsonValue toJson(const FieldDef &f, const QVariant &v)
{
    // An empty value becomes JSON null whatever the field's type. fromJson turns null back into an
    // empty QVariant, so an empty field survives the round trip.
    if (v.isNull() || !v.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QJsonValue(v.toInt());
    case FieldType::Float:
        return QJsonValue(v.toDouble());
    case FieldType::Date:
        // The ISO form is zero-padded and exactly 10 characters long, which is the form fromJson
        // demands on the way back.
        return QJsonValue(v.toDate().toString(Qt::ISODate));
    case FieldType::Boolean:
        return QJsonValue(v.toBool());
    case FieldType::Bytes:
    case FieldType::Picture:
        // Binary fields travel as base64 text in Latin-1; fromJson decodes them with
        // QByteArray::fromBase64.
        return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    case FieldType::Text:
        break;
    }
    // Text fields, and any type not handled above, are written as their string form.
    return QJsonValue(v.toString());
}

// Calculated fields are left out because readRow refuses them on import, so an exported row can be
// read back as it stands.
QJsonObject rowToJson(const Table &t, int viewRow)
{
    QJsonObject o;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const FieldDef &f = t.fieldDef(i);
        if (!f.isCalculated())
            o.insert(f.name, toJson(f, t.valueAt(viewRow, i)));
    }
    return o;
}

// A JSON value for field `f`, checked against the field's type, size and range.
// The first character a name or label of the project may not hold: a control character (NUL,
// tab, line breaks, ESC, DEL, the C1 set), a line or paragraph separator, half of a surrogate
// pair, or a noncharacter (U+FFFE, U+FDD0, ...: an XML file cannot hold some of them and readers
// refuse the others). Names are shown on one line in the tree, the reports and the terminal.
std::optional<QChar> forbiddenInName(const QString &text)
{
    // Returns the first offending character, or nothing when the whole text passes. A name that
    // passes fits on one line wherever it is shown.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A well-formed surrogate pair is judged as the single code point it encodes. When that
        // code point is a noncharacter, the high half is what gets returned.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (isNoncharacter(QChar::surrogateToUcs4(c, text.at(i + 1))))
                return c;
            // Steps past the low half so the next iteration does not see it as an unpaired
            // surrogate.
            ++i;
            continue;
        }
        const QChar::Category cat = c.category();
        // isSurrogate catches a half with no partner: a low half on its own, or a high half at the
        // end of the text or before a character that is not a low half.
        if (c.isSurrogate() || isNoncharacter(c.unicode()) || cat == QChar::Other_Control ||
            cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            return c;
    }
    return std::nullopt;
}

// Turns one JSON value into the QVariant stored for field `f`, or throws ProjectJsonError naming
// `where`, the field and the reason. Null is accepted for every type and skips the range check
// below.
QVariant fromJson(const FieldDef &f, const QJsonValue &v, const QString &where)
{
    auto fail = [&](const QString &what) {
        throw ProjectJsonError(QStringLiteral("%1: поле %2 %3").arg(where, f.name, what));
    };
    if (v.isNull())
        return QVariant();
    QVariant out;
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // The NaN default makes a non-number fail the integral test as well. Example: 3.0 becomes
        // 3, while 3.5 and 3e10 are refused. Since |−2147483648| exceeds the bound, the most
        // negative int32 is refused too.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 2147483647.0)
            fail(QStringLiteral("должно быть целым числом"));
        out = int(d);
        // Only AutoInc fields, the row keys, must be at least 1; plain Integer fields may be zero
        // or negative unless their range says otherwise.
        if (f.type == FieldType::AutoInc && out.toInt() < 1)
            fail(QStringLiteral("должно быть не меньше 1"));
        // the last key of 32 bits would leave the table no key for its next row
        if (f.type == FieldType::AutoInc && out.toInt() == std::numeric_limits<qint32>::max())
            fail(QStringLiteral("должно быть меньше %1").arg(std::numeric_limits<qint32>::max()));
        break;
    }
    case FieldType::Float:
        // Accepts only a finite JSON number. An integer-valued number such as 20 is accepted into
        // a Float field.
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            fail(QStringLiteral("должно быть числом"));
        out = v.toDouble();
        break;
    case FieldType::Text:
        if (!v.isString())
            fail(QStringLiteral("должно быть строкой"));
        // The size is counted in UTF-16 code units, so a character outside the Basic Multilingual
        // Plane counts twice. A field size of 0 sets no length limit.
        if (f.size > 0 && v.toString().size() > f.size)
            fail(QStringLiteral("длиннее %1 символов").arg(f.size));
        if (const std::optional<QChar> bad = forbiddenInName(v.toString()))
            fail(QStringLiteral("содержит недопустимый символ %1").arg(escapeControlCharacters(QString(*bad))));
        out = v.toString();
        break;
    case FieldType::Date: {
        // For a non-string value toString() is empty, so the date is invalid and the same message
        // is raised. The length test refuses forms that are valid but not zero-padded.
        const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
        if (!v.isString() || !date.isValid() || v.toString().size() != 10)
            fail(QStringLiteral("должно быть датой вида ГГГГ-ММ-ДД"));
        out = date;
        break;
    }
    case FieldType::Boolean:
        if (!v.isBool())
            fail(QStringLiteral("должно быть true или false"));
        out = v.toBool();
        break;
    case FieldType::Bytes:
    case FieldType::Picture:
        if (!v.isString())
            fail(QStringLiteral("должно быть строкой base64"));
        out = QByteArray::fromBase64(v.toString().toLatin1());
        break;
    }
    // The range is tested on the converted value for every type that has a bound. Example: with a
    // range 1..999, the value 1000 throws "вне допустимого диапазона 1..999".
    if (f.minValue || f.maxValue) {
        const double d = out.toDouble();
        if ((f.minValue && d < *f.minValue) || (f.maxValue && d > *f.maxValue))
            fail(QStringLiteral("вне допустимого диапазона %1..%2")
                     .arg(f.minValue.value_or(0))
                     .arg(f.maxValue.value_or(0)));
    }
    return out;
}

// Every section and row must be a JSON object; `where` names the place in the document for the
// message.
const QJsonObject objectAt(const QJsonValue &v, const QString &where)
{
    if (!v.isObject())
        throw ProjectJsonError(QStringLiteral("%1: ожидается объект JSON").arg(where));
    return v.toObject();
}

// Fields of a stored row from a JSON object; keys the table does not store are refused.
std::map<int, QVariant> readRow(const Table &t, const QJsonObject &o, const QString &where)
{
    // The result maps a field position to its checked value, so callers can tell given fields from
    // missing ones. Keys occur once in each object because parseProjectJson refuses repeated keys.
    std::map<int, QVariant> given;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const int pos = t.fieldIndex(it.key());
        // The exact-name test refuses a key that fieldIndex resolves to a field spelled
        // differently. The calculated-field test refuses results written by hand.
        if (pos < 0 || t.fieldDef(pos).isCalculated() || t.fieldDef(pos).name != it.key())
            throw ProjectJsonError(QStringLiteral("%1: неизвестное поле %2").arg(where, it.key()));
        given[pos] = fromJson(t.fieldDef(pos), it.value(), where);
    }
    return given;
}

// ---- Rooms ---------------------------------------------------------------------------------------

// Climate values of the project: temperatures in °C, wind in m/s, humidity in %.
std::optional<std::pair<double, double>> climateRange(const QString &name)
{
    // climateRange gives the accepted interval for each climate value. Every name not listed,
    // which covers the five temperatures, gets −60..60. Shirota gets no interval, so import's
    // range test skips it and hasSolarBand decides.
    if (name == u"Vnar")
        return std::pair{0.0, 50.0};
    if (name == u"Vlaga")
        return std::pair{0.0, 100.0};
    if (name == u"Ampl")
        return std::pair{0.0, 50.0};
    if (name == u"Shirota")
        return std::nullopt;   // checked against the solar bands
    return std::pair{-60.0, 60.0};
}

// formatGeneral is given the C locale, so the message shows numbers with a decimal point whatever
// the system's locale.
QString outOfRange(const QString &where, const QString &field, double value, double low, double high)
{
    const QLocale c = QLocale::c();
    return QStringLiteral("%1: %2 = %3 вне допустимого диапазона от %4 до %5")
        .arg(where, field, formatGeneral(value, c), formatGeneral(low, c), formatGeneral(high, c));
}

// RowBuild holds one RoomQuery row under construction, built from one element of "rooms" (floor or
// room), with values indexed by RoomQuery's field positions. `given` is what lets the later passes
// tell the document's own values from the ones they fill, and derive and the defaults depend on
// it.
struct RowBuild {
    QString where;
    QVector<QVariant> values;
    std::set<int> given;                      // positions the JSON gave
    std::optional<EquipmentList> equipment;   // the room's "equipment", when given
};

// The optional key of a room: its equipment list as "Дополнительные теплопритоки" keeps it.
const QString kEquipmentKey = QStringLiteral("equipment");

// Writes every item's five keys, even where they hold the values equipmentFromJson would assume if
// they were missing.
QJsonObject equipmentToJson(const EquipmentList &list)
{
    QJsonArray items;
    for (const EquipmentItem &item : list.items)
        items.append(QJsonObject{{QStringLiteral("NAME"), item.name},
                                 {QStringLiteral("TEPLO"), item.perUnit},
                                 {QStringLiteral("KT"), item.kt},
                                 {QStringLiteral("KOLVO"), item.count},
                                 {QStringLiteral("LOKAL"), item.localisation}});
    return QJsonObject{{QStringLiteral("KNEODN"), list.nonSimultaneity}, {QStringLiteral("items"), items}};
}

// {"KNEODN": 0…1 (1), "items": [{"NAME", "TEPLO" W ≥ 0, "KT" ≥ 0 (1), "KOLVO" 1…1000,
// "LOKAL" a localisation ("Без локализации")}]}
EquipmentList equipmentFromJson(const QJsonValue &value, const QString &where)
{
    // The path in messages, for example "rooms[3] (помещение 101).equipment" when rowLabel found a
    // room number.
    const QString at = where + QStringLiteral(".") + kEquipmentKey;
    if (!value.isObject())
        throw ProjectJsonError(QStringLiteral("%1: ожидается объект JSON").arg(at));
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QStringLiteral("KNEODN") && it.key() != QStringLiteral("items"))
            throw ProjectJsonError(QStringLiteral("%1: неизвестное поле %2").arg(at, it.key()));
    // This lambda reads an optional number: a missing key returns `fallback` unchecked, and a
    // present key must be a number within [low, high]. The negated comparison also refuses NaN.
    const auto number = [](const QJsonObject &from, const QString &key, double fallback, double low, double high,
                           const QString &place) {
        const QJsonValue v = from.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble() || !(v.toDouble() >= low && v.toDouble() <= high))
            throw ProjectJsonError(
                QStringLiteral("%1: %2 должно быть числом от %3 до %4")
                    .arg(place, key, formatGeneral(low, QLocale::c()), formatGeneral(high, QLocale::c())));
        return v.toDouble();
    };
    EquipmentList list;
    // A list without KNEODN counts all of its items at full simultaneity (1).
    list.nonSimultaneity = number(o, QStringLiteral("KNEODN"), 1.0, 0.0, 1.0, at);
    const QJsonValue items = o.value(QStringLiteral("items"));
    // The "items" key is required, but an empty array is accepted and gives an empty list.
    if (!items.isArray())
        throw ProjectJsonError(QStringLiteral("%1.items: ожидается массив").arg(at));
    const QJsonArray array = items.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QString place = QStringLiteral("%1.items[%2]").arg(at).arg(i);
        if (!array.at(i).isObject())
            throw ProjectJsonError(QStringLiteral("%1: ожидается объект JSON").arg(place));
        const QJsonObject io = array.at(i).toObject();
        static const QStringList known{"NAME", "TEPLO", "KT", "KOLVO", "LOKAL"};
        for (auto it = io.begin(); it != io.end(); ++it)
            if (!known.contains(it.key()))
                throw ProjectJsonError(QStringLiteral("%1: неизвестное поле %2").arg(place, it.key()));
        EquipmentItem item;
        // The name is trimmed before its checks, so a name made only of spaces counts as empty and
        // is refused.
        item.name = io.value(QStringLiteral("NAME")).toString().trimmed();
        if (item.name.isEmpty() || item.name.size() > 100)
            throw ProjectJsonError(QStringLiteral("%1: NAME должно быть непустой строкой до 100 знаков").arg(place));
        if (const auto bad = forbiddenInName(item.name))
            throw ProjectJsonError(QStringLiteral("%1: NAME содержит управляющий символ U+%2")
                                       .arg(place)
                                       .arg(bad->unicode(), 4, 16, QLatin1Char('0')));
        // TEPLO has no default: it is required here before number() could fall back to 0.
        if (io.value(QStringLiteral("TEPLO")).isUndefined())
            throw ProjectJsonError(QStringLiteral("%1: нет TEPLO (Вт на 1 шт)").arg(place));
        item.perUnit = number(io, QStringLiteral("TEPLO"), 0.0, 0.0, 1e7, place);
        item.kt = number(io, QStringLiteral("KT"), 1.0, 0.0, 10.0, place);
        const double count = number(io, QStringLiteral("KOLVO"), -1.0, 1.0, kMaxEquipmentCount, place);
        // number() checked only the range, so a fractional count such as 2.5 is refused here.
        if (count != std::floor(count))
            throw ProjectJsonError(QStringLiteral("%1: KOLVO должно быть целым числом от 1 до %2 (нет или дробное)")
                                       .arg(place)
                                       .arg(kMaxEquipmentCount));
        item.count = int(count);
        // A missing LOKAL takes the first localisation's text. The result must then match one of
        // heatLocalisations() exactly.
        item.localisation = io.value(QStringLiteral("LOKAL")).toString(heatLocalisations().front().text);
        const auto &choices = heatLocalisations();
        if (std::none_of(choices.begin(), choices.end(),
                         [&](const HeatLocalisation &l) { return l.text == item.localisation; }))
            throw ProjectJsonError(QStringLiteral("%1: LOKAL \"%2\" не является одним из вариантов локализации тепла")
                                       .arg(place, item.localisation));
        list.items.push_back(item);
    }
    return list;
}

// RES_DRUGOE of a list as "Дополнительные теплопритоки" computes it (sourcesGain).
double equipmentGain(const EquipmentList &list)
{
    // Each item adds count × per-unit heat rounded to whole watts, for example 3 × 150.4 = 451.2 →
    // 451. sourcesGain weighs these by the localisation coefficient and KT and applies the list's
    // non-simultaneity.
    std::vector<HeatGainRow> rows;
    for (const EquipmentItem &item : list.items)
        rows.push_back({std::llround(item.count * item.perUnit), localisationCoefficient(item.localisation), item.kt});
    return sourcesGain(rows, list.nonSimultaneity);
}

// rowLabel gives the label used in every later message about this row: "rooms[2] (помещение 101)"
// when R_NUM is given, "rooms[2] ("1 этаж")" when only R_NUMNAME is given, otherwise just
// "rooms[2]".
QString rowLabel(int index, const std::map<int, QVariant> &given, const Table &t)
{
    QString label = QStringLiteral("rooms[%1]").arg(index);
    const auto num = given.find(t.fieldIndex(kRNum));
    if (num != given.end() && !num->second.isNull())
        label += QStringLiteral(" (помещение %1)").arg(num->second.toInt());
    else {
        const auto name = given.find(t.fieldIndex(kRNumName));
        if (name != given.end() && !name->second.isNull())
            label += QStringLiteral(" (\"%1\")").arg(name->second.toString());
    }
    return label;
}

// Sets a derived value from its choice: a given value must agree, a missing one follows.
void derive(const Table &t, RowBuild &r, const QString &choiceField, const QString &derivedField,
            const std::optional<double> &derived)
{
    // A choice item with no derived value leaves the derived field as it is.
    if (!derived)
        return;
    const int pos = t.fieldIndex(derivedField);
    // A derived value the document gives must equal the computed one exactly, and a given null is
    // refused. Example: if the choice derives 0.7 and the document says 0.65, import fails with
    // "(должно быть 0.7)".
    if (r.given.count(pos)) {
        const QVariant v = r.values[pos];
        if (v.isNull() || v.toDouble() != *derived)
            throw ProjectJsonError(QStringLiteral("%1: %2 = %3 не соответствует %4 \"%5\" (должно быть %6)")
                                       .arg(r.where, derivedField, v.isNull() ? QStringLiteral("null") : v.toString(),
                                            choiceField, r.values[t.fieldIndex(choiceField)].toString())
                                       .arg(*derived));
        return;
    }
    // A derived value the document does not give is stored as a double in a Float field and as a
    // truncated int otherwise.
    r.values[pos] = t.fieldDef(pos).type == FieldType::Float ? QVariant(*derived) : QVariant(int(*derived));
}

// The orientation's text and index fields share `prefix`. Whichever of the two the document gives
// sets the other: an index alone picks its text from `items`, and a text gives its position in
// `items`, which a given index must match.
void deriveOrientation(const Table &t, RowBuild &r, const QString &prefix, const QStringList &items)
{
    const int textPos = t.fieldIndex(prefix + "ORIENT");
    const int indexPos = t.fieldIndex(prefix + "ORIND");
    const bool textGiven = r.given.count(textPos) > 0;
    const bool indexGiven = r.given.count(indexPos) > 0;
    if (!textGiven && indexGiven) {
        // only the index: the text follows it
        const QVariant i = r.values[indexPos];
        // Example: with eight items, an index of 8 or −1 throws "должно быть от 0 до 7".
        if (i.isNull() || i.toInt() < 0 || i.toInt() >= items.size())
            throw ProjectJsonError(
                QStringLiteral("%1: %2 должно быть от 0 до %3").arg(r.where, prefix + "ORIND").arg(items.size() - 1));
        r.values[textPos] = items.at(i.toInt());
        return;
    }
    const QVariant text = r.values[textPos];
    // With no text, whether given as null or never filled, the index is left as it is.
    if (text.isNull())
        return;
    const int index = items.indexOf(text.toString());
    if (indexGiven && (r.values[indexPos].isNull() || r.values[indexPos].toInt() != index))
        throw ProjectJsonError(QStringLiteral("%1: %2 не соответствует %3 \"%4\" (должно быть %5)")
                                   .arg(r.where, prefix + "ORIND", prefix + "ORIENT", text.toString())
                                   .arg(index));
    // The index is always rewritten from the text, including when the text came from a default
    // rather than from the document.
    r.values[indexPos] = index;
}

// ---- Winter inputs ---------------------------------------------------------------------------------

QJsonValue heatLossJson(const HeatLossField &f, const QVariant &v)
{
    // A null stays null. The integer winter field is written as a JSON boolean, and
    // takeHeatLossKeys accepts a boolean or 0/1 back.
    if (v.isNull())
        return QJsonValue(QJsonValue::Null);
    if (f.type == FieldType::Text)
        return QJsonValue(v.toString());
    if (f.type == FieldType::Integer)   // W_LIVING, "Жилое": yes or no
        return QJsonValue(v.toInt() != 0);
    return QJsonValue(v.toDouble());
}

// Every winter field of the room is written for each room, null where storedHeatLossValue has no
// value, so a room without winter inputs still shows every key.
void insertHeatLossInputs(QJsonObject &room, const ProjectDocument &doc, int roomInc)
{
    for (const HeatLossField &f : heatLossRoomFields())
        room.insert(QString::fromUtf8(f.name),
                    heatLossJson(f, storedHeatLossValue(doc, roomInc, QString::fromUtf8(f.name))));
}

void insertHeatLossProject(QJsonObject &project, const HeatLossProject &p)
{
    // A project without an outdoor temperature writes null. On import, a null Тн stays unknown
    // rather than taking the city's value.
    project.insert(QStringLiteral("Тн"), p.outdoorTemp ? QJsonValue(*p.outdoorTemp) : QJsonValue(QJsonValue::Null));
    project.insert(QStringLiteral("Нзд"), p.buildingHeight);
    project.insert(QStringLiteral("Жилое"), p.dwelling);
}

// Takes the winter keys out of a room or project object: their values checked and typed, the rest
// of the object left for the table's fields.
std::map<QString, QVariant> takeHeatLossKeys(QJsonObject &o, const std::vector<HeatLossField> &fields,
                                             const QString &where)
{
    // The keys are removed from the object with take(), so readRow later sees only table fields
    // and does not refuse the winter keys as unknown.
    std::map<QString, QVariant> out;
    for (const HeatLossField &f : fields) {
        const QString name = QString::fromUtf8(f.name);
        if (!o.contains(name))
            continue;
        const QJsonValue v = o.take(name);
        QVariant value;
        if (v.isNull()) {
            value = QVariant();
        } else if (f.type == FieldType::Text) {
            if (!v.isString())
                throw ProjectJsonError(QStringLiteral("%1: поле %2 должно быть текстом").arg(where, name));
            value = v.toString();
        } else if (f.type == FieldType::Integer) {
            // For the yes/no field, true and 1 give 1 and false and 0 give 0; 2 or "да" is
            // refused.
            if (v.isBool())
                value = v.toBool() ? 1 : 0;
            else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
                value = int(v.toDouble());
            else
                throw ProjectJsonError(QStringLiteral("%1: поле %2 должно быть true или false").arg(where, name));
        } else {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                throw ProjectJsonError(QStringLiteral("%1: поле %2 должно быть числом").arg(where, name));
            value = v.toDouble();
        }
        // After its type check, each value must also pass heatLossValueRefusal, whose reason
        // becomes the message.
        if (const auto why = heatLossValueRefusal(name, value))
            throw ProjectJsonError(QStringLiteral("%1: %2").arg(where, *why));
        out[name] = value;
    }
    return out;
}

}   // namespace

// ---- Reference tables -----------------------------------------------------------------------------

CalcReferences::CalcReferences(const QString &folder) : m_folder(folder)
{
    // Each table is loaded once, when the object is built. There is one solar-radiation table per
    // entry of kSolarBands, in the same order, and one people table per activity 0..3.
    for (size_t i = 0; i < m_sumRad.size(); ++i)
        m_sumRad[i] = load(ReferenceLayouts::solarFile(kSolarBands[i]));
    m_ratio = load(QStringLiteral("sol_nap_rus.xml"));
    m_tilt = load(QStringLiteral("db_ugol_korect.xml"));
    m_roofSun = load(QStringLiteral("db_equalt.xml"));
    m_roofShade = load(QStringLiteral("db_equalt_ten.xml"));
    m_walls[0] = load(QStringLiteral("db_equalT_stena_lite.xml"));
    m_walls[1] = load(QStringLiteral("db_equalT_stena_mid.xml"));
    m_walls[2] = load(QStringLiteral("db_equalT_stena_hard.xml"));
    for (int a = 0; a < 4; ++a)
        m_people[size_t(a)] = load(ReferenceLayouts::peopleFile(a));
    m_cities = load(QStringLiteral("db_klimat_rus.xml"));
}

CalcReferences::~CalcReferences() = default;

// The table's layout is chosen by file name, and the file is read from the folder given to the
// constructor.
std::unique_ptr<ReferenceTable> CalcReferences::load(const QString &fileName)
{
    auto t = std::make_unique<ReferenceTable>(ReferenceLayouts::forFile(fileName));
    t->loadOnce(QDir(m_folder).filePath(fileName));
    return t;
}

// attach hands out raw pointers and lambdas that capture `this`, so this object must outlive every
// use the document makes of them. The document's tables stay owned here.
void CalcReferences::attach(ProjectDocument &doc)
{
    CalcTables tables;
    for (size_t i = 0; i < m_sumRad.size(); ++i)
        tables.sumRad[i] = m_sumRad[i].get();
    tables.ratio = m_ratio.get();
    tables.tilt = m_tilt.get();
    doc.setCalcTables(tables);
    doc.calculator().fillRoofProfiles(m_roofSun.get(), m_roofShade.get());
    doc.calculator().fillWallProfiles(m_walls[0].get(), m_walls[1].get(), m_walls[2].get());
    // This lookup serves projects whose file has no winter record, giving them the outdoor winter
    // temperature of their city by name.
    doc.cityWinterTempLookup = [this](const QString &city) { return cityOutdoorWinterTempByName(*m_cities, city); };
    // Recalculating a whole project loads the people table of every room in turn; most rooms share
    // an activity, so a table already holding that activity's rows, unedited, is only rewound.
    struct Loaded {
        const Table *set = nullptr;
        int activity = -1;
        int rows = -1;
    };
    // `last` lives inside the mutable lambda and records the table, the activity and the row count
    // of the last copy. Example: ten rooms with activity 1 cost one copy and nine rewinds.
    doc.loadPeople = [this, last = Loaded()](int activity, Table &peopleSet) mutable {
        // m_people holds four tables, so an activity outside 0..3 loads nothing and reports false.
        if (activity < 0 || activity >= int(m_people.size()))
            return false;
        // The rows are reused only when the same table still holds the same activity's rows, with
        // the same count, unchanged since loading and not being edited. Any difference makes it
        // copy afresh.
        if (last.set == &peopleSet && last.activity == activity && last.rows == peopleSet.rowCount() &&
            !peopleSet.changedSinceLoad() && !peopleSet.isEditing()) {
            peopleSet.first();
            return true;
        }
        peopleSet.copyRowsFrom(*m_people[size_t(activity)]);
        last = {&peopleSet, activity, peopleSet.rowCount()};
        return true;
    };
}

// ---- Export ---------------------------------------------------------------------------------------

QJsonObject exportProject(ProjectDocument &doc)
{
    // Both the project row and the room rows are put through checkBrowseOrPost before any value is
    // read.
    if (!doc.hasProject())
        throw ProjectJsonError(QStringLiteral("Нет открытого проекта"));
    doc.RoomQuery.checkBrowseOrPost();
    doc.QueryProjectData.checkBrowseOrPost();

    QJsonObject out;
    out.insert(QStringLiteral("format"), QString::fromLatin1(kProjectJsonFormat));
    out.insert(QStringLiteral("version"), kProjectJsonVersion);

    const TProjectData &d = doc.ProjectData;
    QJsonObject climate;
    climate.insert(QStringLiteral("Shirota"), d.CShirota);
    climate.insert(QStringLiteral("Vlaga"), d.Vlazhnost);
    // Vlaga15 is written only when positive. Without it, import takes the city's value or none, as
    // its own rules decide.
    if (d.Vlazhnost15 > 0)
        climate.insert(QStringLiteral("Vlaga15"), d.Vlazhnost15);
    // climateField needs a non-const record, so the values are read from a copy.
    TProjectData copy = d;
    for (const ClimateKey &k : kClimate)
        if (double *v = climateField(copy, QString::fromLatin1(k.name)))
            climate.insert(QString::fromLatin1(k.name), *v);
    climate.insert(QStringLiteral("IsClear"), d.IsClear);
    out.insert(QStringLiteral("climate"), climate);

    // The winter project keys share this object with the project row's fields; import takes them
    // out again before reading the row.
    QJsonObject project = rowToJson(doc.QueryProjectData, 0);
    insertHeatLossProject(project, doc.heatLoss);
    out.insert(QStringLiteral("project"), project);

    // every floor row, whatever the master link shows
    Table &floors = doc.EtazhDataSet;
    QJsonArray floorArray;
    {
        // Inside this block the floors table shows every floor row, so the loop exports all of
        // them.
        MasterLinkUndone wholeTable(floors);
        for (int r = 0; r < floors.rowCount(); ++r)
            floorArray.append(rowToJson(floors, r));
    }
    out.insert(QStringLiteral("floors"), floorArray);
    out.insert(QStringLiteral("balance"), QJsonObject::fromVariantMap(balanceValues(doc.balanceSettings)));
    out.insert(QStringLiteral("roomDefaults"), QJsonObject::fromVariantMap(doc.roomDefaults.values()));

    const Table &rooms = doc.RoomQuery;
    QJsonArray roomArray;
    for (int r = 0; r < rooms.rowCount(); ++r) {
        QJsonObject room = rowToJson(rooms, r);
        const int key = rooms.valueAt(r, rooms.fieldIndex(kRInc)).toInt();
        // Winter inputs are written for rooms only. Import refuses a non-null winter value on a
        // floor.
        if (rooms.valueAt(r, rooms.fieldIndex(kRParent)).toInt() != 0)
            insertHeatLossInputs(room, doc, key);
        // A room whose equipment list is empty gets no "equipment" key at all.
        if (const EquipmentList list = equipmentOf(doc.RoomEquipment, key); !list.isEmpty())
            room.insert(kEquipmentKey, equipmentToJson(list));
        roomArray.append(room);
    }
    out.insert(QStringLiteral("rooms"), roomArray);
    return out;
}

// ---- Import ---------------------------------------------------------------------------------------

namespace {

// A key given twice in one object: the JSON reader would keep the last value without a word, and
// the document would not say what its author meant. The text is valid JSON when this runs.
void refuseDuplicateKeys(const QByteArray &text)
{
    // Each Level is one open object or array. expectKey is true right after '{' or after a ','
    // inside an object, so the next string met is a key. String values are skipped, and a key
    // repeated in a nested object counts only against that object's own keys.
    struct Level {
        bool object = false;
        bool expectKey = false;
        QSet<QString> keys;
    };
    std::vector<Level> stack;
    int line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char c = text.at(i);
        if (c == '"') {
            const qsizetype start = i++;
            bool escaped = false;
            // A backslash consumes the character after it, so an escaped quote does not end the
            // string. Braces and commas inside strings never reach the structural tests below.
            while (i < n && text.at(i) != '"') {
                if (text.at(i) == '\\') {
                    escaped = true;
                    ++i;
                }
                ++i;
            }
            ++i;   // the closing quote
            if (stack.empty() || !stack.back().object || !stack.back().expectKey)
                continue;
            const QByteArray raw = text.mid(start, i - start);
            const QString key = escaped ? QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString()
                                        : QString::fromUtf8(raw.mid(1, raw.size() - 2));
            // Example: {"a":1,"a":2} reaches the second "a" after a comma with "a" already
            // recorded, and throws "в строке 1: ключ "a" повторяется".
            if (stack.back().keys.contains(key))
                throw ProjectJsonError(
                    QStringLiteral("Ошибка JSON в строке %1: ключ \"%2\" повторяется в одном объекте")
                        .arg(line)
                        .arg(key));
            stack.back().keys.insert(key);
            stack.back().expectKey = false;
            continue;
        }
        if (c == '{')
            stack.push_back({true, true, {}});
        else if (c == '[')
            stack.push_back({false, false, {}});
        else if ((c == '}' || c == ']') && !stack.empty())
            stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().object)
            stack.back().expectKey = true;
        else if (c == '\n')
            ++line;
        ++i;
    }
}

}   // namespace

QJsonObject parseProjectJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // the line of the offset, for the person who edits the file
        const int line = int(text.left(error.offset).count('\n')) + 1;
        throw ProjectJsonError(QStringLiteral("Ошибка JSON в строке %1: %2").arg(line).arg(error.errorString()));
    }
    if (!json.isObject())
        throw ProjectJsonError(QStringLiteral("Документ JSON не является объектом"));
    // The duplicate scan runs after a successful parse because it relies on the text being valid
    // JSON and an object.
    refuseDuplicateKeys(text);
    return json.object();
}

void importProject(const QJsonObject &json, ProjectDocument &doc, const Table *cities)
{
    // Both tests come before any other check, so a document of another kind gets one clear
    // message.
    if (json.value(QStringLiteral("format")).toString() != QLatin1String(kProjectJsonFormat))
        throw ProjectJsonError(QStringLiteral("Документ не является проектом Kelvara (\"format\" должен быть \"%1\")")
                                   .arg(QLatin1String(kProjectJsonFormat)));
    // A missing or non-numeric version reads as −1 and is refused like any other version.
    if (json.value(QStringLiteral("version")).toDouble(-1) != kProjectJsonVersion)
        throw ProjectJsonError(
            QStringLiteral("Неподдерживаемая версия документа (\"version\" должна быть %1)").arg(kProjectJsonVersion));
    // Of the eight sections, "project" and "rooms" are required below. "climate", "floors",
    // "balance" and "roomDefaults" may be absent.
    for (auto it = json.begin(); it != json.end(); ++it) {
        static const QStringList known{"format", "version", "climate", "project",
                                       "floors", "rooms",   "balance", "roomDefaults"};
        if (!known.contains(it.key()))
            throw ProjectJsonError(QStringLiteral("Неизвестный раздел \"%1\"").arg(it.key()));
    }

    // ---- the project's settings: its own blocks, else the program's (as an older file takes them)
    // a key a block does not know is refused, as everywhere in the document
    const auto knownKeys = [](const QJsonObject &block, const QVariantMap &known, const QString &where) {
        for (auto it = block.begin(); it != block.end(); ++it)
            if (!known.contains(it.key()))
                throw ProjectJsonError(QStringLiteral("%1: неизвестное поле \"%2\"").arg(where, it.key()));
    };
    // The block's values are laid over the program's settings, so keys the block leaves out keep
    // the program's values.
    BalanceSettings balance = doc.programBalance;
    if (json.contains(QStringLiteral("balance"))) {
        const QJsonObject block = objectAt(json.value(QStringLiteral("balance")), QStringLiteral("balance"));
        knownKeys(block, balanceValues(balance), QStringLiteral("balance"));
        // The program's altitude is dropped before the block is read, so it never comes from the
        // program's settings.
        balance.altitude.reset();
        if (const auto bad = balanceFromValues(block.toVariantMap(), balance))
            throw ProjectJsonError(QStringLiteral("balance: %1").arg(*bad));
    }
    RoomDefaults defaults = doc.programRoomDefaults;
    if (json.contains(QStringLiteral("roomDefaults"))) {
        const QJsonObject block = objectAt(json.value(QStringLiteral("roomDefaults")), QStringLiteral("roomDefaults"));
        knownKeys(block, defaults.values(), QStringLiteral("roomDefaults"));
        if (const auto bad = RoomDefaults::fromValues(block.toVariantMap(), defaults))
            throw ProjectJsonError(QStringLiteral("roomDefaults: %1").arg(*bad));
    }

    // ---- project row
    QJsonObject projectJson = objectAt(json.value(QStringLiteral("project")), QStringLiteral("project"));
    // The winter project keys are taken out before readRow, which would otherwise refuse them as
    // unknown fields.
    const std::map<QString, QVariant> winterProject =
        takeHeatLossKeys(projectJson, heatLossProjectFields(), QStringLiteral("project"));
    const Table &pq = doc.QueryProjectData;
    const std::map<int, QVariant> projectGiven = readRow(pq, projectJson, QStringLiteral("project"));
    QVector<QVariant> projectRow(pq.fieldCount());
    for (const auto &[pos, v] : projectGiven)
        projectRow[pos] = v;
    // The city name picks the row of the city table that supplies missing climate values. A null
    // or missing name reads as empty and matches no row.
    const QString city = projectRow[pq.fieldIndex(QStringLiteral("Город"))].toString();

    // ---- climate: given values, else the city's
    const QJsonObject climateJson = json.contains(QStringLiteral("climate"))
                                        ? objectAt(json.value(QStringLiteral("climate")), QStringLiteral("climate"))
                                        : QJsonObject();
    for (auto it = climateJson.begin(); it != climateJson.end(); ++it) {
        const bool known = it.key() == u"IsClear" || it.key() == u"Vlaga15" ||
                           std::any_of(kClimate.begin(), kClimate.end(),
                                       [&](const ClimateKey &k) { return it.key() == QLatin1String(k.name); });
        if (!known)
            throw ProjectJsonError(QStringLiteral("climate: неизвестное поле %1").arg(it.key()));
    }
    std::optional<int> cityRow;
    // When several cities share the name, the last matching row is used.
    if (cities && !city.isEmpty()) {
        const int cityPos = 0;
        for (int r = 0; r < cities->rowCount(); ++r)
            if (cities->valueAt(r, cityPos).toString() == city)
                cityRow = r;
    }
    // The record starts from a reset copy of the open one, keeping only its FileVersion, so
    // nothing else of the open project's climate leaks in.
    TProjectData data = doc.ProjectData;
    data.reset();
    data.FileVersion = doc.ProjectData.FileVersion;
    QStringList missing;
    // Each value is taken from the document, or from the city's column, or is listed as missing.
    // Example: with no "climate" block and the city not found, all nine names are reported
    // together.
    for (const ClimateKey &k : kClimate) {
        const QString name = QString::fromLatin1(k.name);
        const QJsonValue v = climateJson.value(name);
        double value = 0;
        if (v.isUndefined()) {
            if (!cityRow) {
                missing << name;
                continue;
            }
            value = cities->valueAt(*cityRow, k.cityColumn).toDouble();
        } else {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                throw ProjectJsonError(QStringLiteral("climate: поле %1 должно быть числом").arg(name));
            value = v.toDouble();
        }
        // Values taken from the city table face the same ranges as values the document gives.
        if (const auto range = climateRange(name); range && !(value >= range->first && value <= range->second))
            throw ProjectJsonError(outOfRange(QStringLiteral("climate"), name, value, range->first, range->second));
        if (name == u"Shirota" || name == u"Vlaga") {
            // The size bound keeps the int conversion defined; Shirota has no range of its own and
            // is checked against the solar bands after this loop.
            if (value != std::floor(value) || std::fabs(value) > 1e6)
                throw ProjectJsonError(QStringLiteral("climate: поле %1 должно быть целым числом").arg(name));
            (name == u"Shirota" ? data.CShirota : data.Vlazhnost) = int(value);
        } else {
            *climateField(data, name) = value;
        }
    }
    if (!missing.isEmpty())
        throw ProjectJsonError(QStringLiteral("climate: нет полей %1, и город \"%2\" не найден в таблице городов")
                                   .arg(missing.join(QStringLiteral(", ")), city));
    // When IsClear is not given, the value left by reset() stands.
    if (climateJson.contains(QStringLiteral("IsClear"))) {
        if (!climateJson.value(QStringLiteral("IsClear")).isBool())
            throw ProjectJsonError(QStringLiteral("climate: поле IsClear должно быть true или false"));
        data.IsClear = climateJson.value(QStringLiteral("IsClear")).toBool();
    }
    // the humidity at 15 h is optional: a climate that gives its humidity without it falls back to the
    // mean; humidity taken from the city takes the city's value at 15 h too
    if (const QJsonValue v = climateJson.value(QStringLiteral("Vlaga15")); !v.isUndefined()) {
        if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
            throw ProjectJsonError(QStringLiteral("climate: поле Vlaga15 должно быть целым числом"));
        if (!(v.toDouble() >= 0 && v.toDouble() <= 100))
            throw ProjectJsonError(
                outOfRange(QStringLiteral("climate"), QStringLiteral("Vlaga15"), v.toDouble(), 0, 100));
        data.Vlazhnost15 = v.toInt();
    } else if (cityRow && !climateJson.contains(QStringLiteral("Vlaga"))) {
        if (const int pos = cities->fieldIndex(QStringLiteral("Vlaga15")); pos >= 0)
            data.Vlazhnost15 = std::clamp(cities->valueAt(*cityRow, pos).toInt(), 0, 100);
    }
    // This check runs after the loop, so it also covers a latitude taken from the city table.
    if (!hasSolarBand(data.CShirota))
        throw ProjectJsonError(QStringLiteral("climate: для широты %1 нет солнечных таблиц").arg(data.CShirota));
    // Example: a document without Тр gets the climate's T_nar. Тр = 75 is refused with "от -60 до
    // 60", and a given null is kept as it is.
    const int trPos = pq.fieldIndex(QStringLiteral("Тр"));
    if (!projectGiven.count(trPos))
        projectRow[trPos] = data.T_nar;   // the design temperature of a new project
    else if (const QVariant tr = projectRow[trPos]; !tr.isNull() && !(std::fabs(tr.toDouble()) <= 60))
        throw ProjectJsonError(outOfRange(QStringLiteral("project"), QStringLiteral("Тр"), tr.toDouble(), -60, 60));

    // ---- rooms and floors
    const Table &rq = doc.RoomQuery;
    const QJsonValue roomsValue = json.value(QStringLiteral("rooms"));
    if (!roomsValue.isArray())
        throw ProjectJsonError(QStringLiteral("rooms: ожидается массив"));
    const QJsonArray roomsJson = roomsValue.toArray();
    std::vector<RowBuild> rows;
    std::vector<std::map<QString, QVariant>> winterRooms;   // the W_* keys of each row
    std::vector<std::map<int, QVariant>> givens;
    std::set<int> incs;
    // The winter keys and "equipment" are taken out first, so readRow sees only RoomQuery fields.
    // The winter values are checked once rowLabel can name the row in their messages.
    for (int i = 0; i < roomsJson.size(); ++i) {
        const QString plain = QStringLiteral("rooms[%1]").arg(i);
        QJsonObject roomJson = objectAt(roomsJson.at(i), plain);
        QJsonObject winterJson;   // the winter keys, checked once the row is named
        for (const HeatLossField &f : heatLossRoomFields())
            if (const QString name = QString::fromUtf8(f.name); roomJson.contains(name))
                winterJson.insert(name, roomJson.take(name));
        const QJsonValue equipmentValue = roomJson.take(kEquipmentKey);
        const auto given = readRow(rq, roomJson, plain);
        RowBuild r;
        r.where = rowLabel(i, given, rq);
        winterRooms.push_back(takeHeatLossKeys(winterJson, heatLossRoomFields(), r.where));
        if (!equipmentValue.isUndefined() && !equipmentValue.isNull())
            r.equipment = equipmentFromJson(equipmentValue, r.where);
        r.values.resize(rq.fieldCount());
        for (const auto &[pos, v] : given) {
            r.values[pos] = v;
            r.given.insert(pos);
        }
        const QVariant inc = r.values[rq.fieldIndex(kRInc)];
        // Keys must be unique among the rows that give one. A row without a key is allowed and is
        // given one below.
        if (!inc.isNull() && !incs.insert(inc.toInt()).second)
            throw ProjectJsonError(QStringLiteral("%1: R_INC %2 повторяется").arg(r.where).arg(inc.toInt()));
        // R_PARENT is the only field every row must give, because it decides whether the row is a
        // floor or a room.
        if (r.values[rq.fieldIndex(kRParent)].isNull())
            throw ProjectJsonError(
                QStringLiteral("%1: нет R_PARENT (0 для этажа, R_INC этажа для помещения)").arg(r.where));
        rows.push_back(std::move(r));
        givens.push_back(given);
    }
    // rows without a key get the next keys in order
    qint64 nextInc = incs.empty() ? 1 : qint64(*incs.rbegin()) + 1;
    for (RowBuild &r : rows) {
        if (!r.values[rq.fieldIndex(kRInc)].isNull())
            continue;
        if (nextInc >= std::numeric_limits<qint32>::max())
            throw ProjectJsonError(QStringLiteral("%1: нет свободного значения R_INC").arg(r.where));
        r.values[rq.fieldIndex(kRInc)] = int(nextInc++);
    }

    // floors: keys and names
    std::map<int, QString> floorNames;   // R_INC -> R_NUMNAME (may still be empty)
    std::map<int, const RowBuild *> floorRows;
    // On a floor row, every stored field other than the key, the parent and the caption must be
    // missing or equal to its default, and a missing one is set to that default. Example: a floor
    // that gives R_TEMP 20 where the default is empty is refused.
    for (RowBuild &r : rows) {
        if (r.values[rq.fieldIndex(kRParent)].toInt() != 0)
            continue;
        for (int pos = 0; pos < rq.fieldCount(); ++pos) {
            const QString name = rq.fieldDef(pos).name;
            if (rq.fieldDef(pos).isCalculated() || name == kRInc || name == kRParent || name == kRNumName)
                continue;
            if (!r.given.count(pos)) {
                r.values[pos] = rq.fieldDef(pos).defaultValue;
                continue;
            }
            const QVariant def = rq.fieldDef(pos).defaultValue;
            const QVariant v = r.values[pos];
            const bool same = def.isNull() ? v.isNull() : (!v.isNull() && v.toDouble() == def.toDouble());
            if (!same)
                throw ProjectJsonError(QStringLiteral("%1: этаж не может иметь значение поля %2").arg(r.where, name));
        }
        // rows and winterRooms were filled in the same order, so the row's position in `rows`
        // finds its winter values.
        const auto &winter = winterRooms[size_t(&r - rows.data())];
        for (const auto &[name, value] : winter)
            if (!value.isNull())
                throw ProjectJsonError(QStringLiteral("%1: этаж не может иметь значение поля %2").arg(r.where, name));
        const int inc = r.values[rq.fieldIndex(kRInc)].toInt();
        // The name may still be empty here; a floors entry can supply it below.
        floorNames[inc] = r.values[rq.fieldIndex(kRNumName)].toString();
        floorRows[inc] = &r;
    }

    Table &etazh = doc.EtazhDataSet;
    std::vector<QVector<QVariant>> floorTable;
    // With a floors section, each entry must point by E_IND to exactly one floor row, and every
    // floor must have an entry. E_NAME and the floor's R_NUMNAME fill each other when one is
    // missing, and must agree when both are given.
    if (json.contains(QStringLiteral("floors"))) {
        const QJsonValue fv = json.value(QStringLiteral("floors"));
        if (!fv.isArray())
            throw ProjectJsonError(QStringLiteral("floors: ожидается массив"));
        std::set<int> seen;
        const QJsonArray fa = fv.toArray();
        for (int i = 0; i < fa.size(); ++i) {
            const QString where = QStringLiteral("floors[%1]").arg(i);
            const auto given = readRow(etazh, objectAt(fa.at(i), where), where);
            QVector<QVariant> row(etazh.fieldCount());
            for (const auto &[pos, v] : given)
                row[pos] = v;
            const QVariant ind = row[etazh.fieldIndex(QStringLiteral("E_IND"))];
            if (ind.isNull() || !floorRows.count(ind.toInt()))
                throw ProjectJsonError(QStringLiteral("%1: E_IND %2 не является R_INC этажа")
                                           .arg(where, ind.isNull() ? QStringLiteral("null") : ind.toString()));
            if (!seen.insert(ind.toInt()).second)
                throw ProjectJsonError(QStringLiteral("%1: второй этаж с E_IND %2").arg(where).arg(ind.toInt()));
            const int namePos = etazh.fieldIndex(QStringLiteral("E_NAME"));
            // floorName is a reference into floorNames, so the assignment below renames the floor
            // for the later passes.
            QString &floorName = floorNames[ind.toInt()];
            if (row[namePos].isNull())
                row[namePos] = floorName;
            const QString eName = row[namePos].toString();
            // E_NAME, cut to the length of R_NUMNAME, sets the floor's name only when the floor
            // row gave no R_NUMNAME. A floor row that gave an empty R_NUMNAME is compared instead.
            if (floorName.isEmpty() && !floorRows[ind.toInt()]->given.count(rq.fieldIndex(kRNumName)))
                floorName = eName.left(rq.fieldDef(rq.fieldIndex(kRNumName)).size);
            else if (eName.left(rq.fieldDef(rq.fieldIndex(kRNumName)).size) != floorName)
                throw ProjectJsonError(QStringLiteral("%1: E_NAME \"%2\" не совпадает с R_NUMNAME этажа \"%3\"")
                                           .arg(where, eName, floorName));
            floorTable.push_back(row);
        }
        for (const auto &[inc, row] : floorRows)
            if (!seen.count(inc))
                throw ProjectJsonError(QStringLiteral("%1: нет строки floors с E_IND %2").arg(row->where).arg(inc));
    } else {
        // Without a floors section, one row per floor is made with its key and name. The map's
        // order puts them in ascending R_INC.
        for (const auto &[inc, name] : floorNames) {
            QVector<QVariant> row(etazh.fieldCount());
            row[etazh.fieldIndex(QStringLiteral("E_IND"))] = inc;
            row[etazh.fieldIndex(QStringLiteral("E_NAME"))] = name;
            floorTable.push_back(row);
        }
    }
    // Each floor must end up with a name that is not blank, from either source. The name is then
    // written into the floor row.
    for (auto &[inc, row] : floorRows) {
        const QString name = floorNames[inc];
        if (name.trimmed().isEmpty())
            throw ProjectJsonError(QStringLiteral("%1: у этажа нет названия (R_NUMNAME)").arg(row->where));
        // floorRows holds const pointers, but they point into `rows`, which is not const, so
        // writing through them is allowed.
        const_cast<RowBuild *>(row)->values[rq.fieldIndex(kRNumName)] = name;
    }

    // rooms: floor, number, name, new-room values, choices and their derived values
    std::set<int> numbers;
    const QVariant tr = projectRow[trPos];
    for (RowBuild &r : rows) {
        const int parent = r.values[rq.fieldIndex(kRParent)].toInt();
        if (parent == 0)
            continue;
        if (!floorRows.count(parent))
            throw ProjectJsonError(QStringLiteral("%1: R_PARENT %2 не является R_INC этажа").arg(r.where).arg(parent));
        const QVariant num = r.values[rq.fieldIndex(kRNum)];
        if (num.isNull())
            throw ProjectJsonError(QStringLiteral("%1: у помещения нет номера (R_NUM)").arg(r.where));
        if (!numbers.insert(num.toInt()).second)
            throw ProjectJsonError(QStringLiteral("%1: помещение с номером %2 уже есть").arg(r.where).arg(num.toInt()));
        const QString name = r.values[rq.fieldIndex(kRName)].toString();
        if (name.trimmed().isEmpty())
            throw ProjectJsonError(QStringLiteral("%1: у помещения нет названия (R_NAME)").arg(r.where));
        if (r.values[rq.fieldIndex(QStringLiteral("R_TEMP"))].isNull())
            throw ProjectJsonError(QStringLiteral("%1: нет температуры помещения (R_TEMP)").arg(r.where));
        // R_NUMNAME is the number, a space and the name, cut to the field's size. Example: 101 and
        // "Офис" give "101 Офис", and a given R_NUMNAME must equal exactly that.
        const QString numName = QStringLiteral("%1 %2").arg(num.toInt()).arg(name);
        const int numNamePos = rq.fieldIndex(kRNumName);
        if (!r.given.count(numNamePos))
            r.values[numNamePos] = numName.left(rq.fieldDef(numNamePos).size);
        else if (r.values[numNamePos].toString() != numName.left(rq.fieldDef(numNamePos).size))
            throw ProjectJsonError(QStringLiteral("%1: R_NUMNAME \"%2\" должно быть \"%3\" (номер, пробел, название)")
                                       .arg(r.where, r.values[numNamePos].toString(), numName));

        // Only values the document gives face the input ranges. Values filled below come from the
        // field defaults, the new-room rules and the project defaults.
        for (const int pos : r.given) {
            const QVariant v = r.values[pos];
            const RoomInputRule *rule = roomInputRule(rq.fieldDef(pos).name);
            if (!rule || !rule->range || v.isNull())
                continue;
            const double d = v.toDouble();
            if (!rule->range->contains(d))
                throw ProjectJsonError(
                    outOfRange(r.where, rq.fieldDef(pos).name, d, rule->range->low, rule->range->high));
        }

        // missing fields: what a new room gets, else the field's default
        for (int pos = 0; pos < rq.fieldCount(); ++pos)
            if (!r.given.count(pos) && !rq.fieldDef(pos).isCalculated() && r.values[pos].isNull())
                r.values[pos] = rq.fieldDef(pos).defaultValue;
        for (const RoomInputRule &rule : roomInputRules()) {
            const int pos = rq.fieldIndex(rule.field);
            if (rule.newRoom.isValid() && !r.given.count(pos))
                r.values[pos] = rule.newRoom;
        }
        // the project's defaults over them; a catalog group only where the room gives none of it
        const auto givenAny = [&](const QStringList &fields) {
            return std::any_of(fields.begin(), fields.end(),
                               [&](const QString &f) { return r.given.count(rq.fieldIndex(f)) > 0; });
        };
        // When a room gives any field of a glazing, wall or roof group, the whole group is kept
        // out of the project defaults. Example: a room that gives one field of glazing group 2
        // gets none of group 2 from the defaults, so the catalog choice is not mixed with another.
        QSet<QString> heldGroups;
        for (int n = 1; n <= 3; ++n)
            for (const QStringList &group : {RoomDefaults::glazingFields(n), RoomDefaults::wallFields(n)})
                if (givenAny(group))
                    for (const QString &f : group)
                        heldGroups.insert(f);
        if (givenAny(RoomDefaults::roofFields()))
            for (const QString &f : RoomDefaults::roofFields())
                heldGroups.insert(f);
        for (const auto &[field, value] : defaults.fieldValues()) {
            const int pos = rq.fieldIndex(field);
            if (!r.given.count(pos) && !heldGroups.contains(field))
                r.values[pos] = value;
        }
        // A room without R_FLOWTEMP takes the project's Тр, which may itself have come from T_nar.
        const int flowTempPos = rq.fieldIndex(QStringLiteral("R_FLOWTEMP"));
        if (!r.given.count(flowTempPos))
            r.values[flowTempPos] = tr;
        // the floor label is the name of the room's floor, whatever the document says
        r.values[rq.fieldIndex(QStringLiteral("R_ETAZH"))] = floorNames[parent];
        // a list without a typed gain gives the gain it computes
        const int otherPos = rq.fieldIndex(QStringLiteral("RES_DRUGOE"));
        // A RES_DRUGOE the document gives is kept even when it differs from what the list
        // computes.
        if (r.equipment && !r.given.count(otherPos))
            r.values[otherPos] = equipmentGain(*r.equipment);

        // choices: one of the items (an earlier spelling read as the current one), and the fields
        // they set follow them
        for (const RoomInputRule &rule : roomInputRules()) {
            if (!rule.choices)
                continue;
            const int pos = rq.fieldIndex(rule.field);
            if (r.given.count(pos) && !r.values[pos].isNull())
                r.values[pos] = choices::currentSpelling(rule.field, r.values[pos].toString());
            const QVariant item = r.values[pos];
            if (r.given.count(pos) && !item.isNull() && !rule.choices->contains(item.toString()))
                throw ProjectJsonError(
                    QStringLiteral("%1: %2 \"%3\" не является одним из вариантов: \"%4\"")
                        .arg(r.where, rule.field, item.toString(), rule.choices->join(QStringLiteral("\", \""))));
        }
        // The orientation pairs go through deriveOrientation. Every other choice with a derived
        // field goes through derive with the value its rule derives from the item.
        for (const RoomInputRule &rule : roomInputRules()) {
            if (!rule.choices || rule.derivedField.isEmpty())
                continue;
            // chopped(6) drops the trailing "ORIENT" and keeps the underscore; deriveOrientation
            // appends "ORIENT" and "ORIND" back onto what remains.
            if (rule.field.endsWith(u"_ORIENT"))
                deriveOrientation(rq, r, rule.field.chopped(6), *rule.choices);
            else
                derive(rq, r, rule.field, rule.derivedField,
                       rule.derive(r.values[rq.fieldIndex(rule.field)].toString()));
        }
    }

    // ---- everything checked: build the project on tables of its own and calculate it there, then
    // let it take the open project's place; a fault up to then leaves the open project untouched
    std::vector<QVector<QVariant>> roomTable;
    // The equipment lists are gathered in a table of their own, defined like RoomEquipment, and
    // copied into the built project below.
    Table lists;
    defineRoomEquipment(lists);
    for (const RowBuild &r : rows) {
        roomTable.push_back(r.values);
        if (r.equipment) {
            // A floor carrying a list is refused only here, after every other check has passed.
            if (r.values[rq.fieldIndex(kRParent)].toInt() == 0)
                throw ProjectJsonError(QStringLiteral("%1: у этажа не может быть %2").arg(r.where, kEquipmentKey));
            setEquipmentOf(lists, r.values[rq.fieldIndex(kRInc)].toInt(), *r.equipment);
        }
    }
    // the winter inputs: a row for each room that gives any; Тн given, else the city's
    std::vector<QVector<QVariant>> winterTable;
    // A winter row is made only for a room that gave at least one winter key, keyed by W_ROOM =
    // R_INC.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].values[rq.fieldIndex(kRParent)].toInt() == 0 || winterRooms[i].empty())
            continue;
        QVector<QVariant> row(doc.HeatLossRooms.fieldCount());
        row[doc.HeatLossRooms.fieldIndex(QStringLiteral("W_ROOM"))] = rows[i].values[rq.fieldIndex(kRInc)];
        for (const auto &[name, value] : winterRooms[i])
            row[doc.HeatLossRooms.fieldIndex(name)] = value;
        winterTable.push_back(row);
    }
    HeatLossProject winterProjectValues;
    // A given Тн is used as it is, and a given null leaves it unknown. Only a missing Тн takes the
    // city's value, and only when the city was found.
    if (const auto it = winterProject.find(QStringLiteral("Тн")); it != winterProject.end()) {
        if (!it->second.isNull())
            winterProjectValues.outdoorTemp = it->second.toDouble();
    } else if (cityRow) {
        winterProjectValues.outdoorTemp = cityOutdoorWinterTemp(*cities, *cityRow);
    }
    if (const auto it = winterProject.find(QStringLiteral("Нзд")); it != winterProject.end())
        winterProjectValues.buildingHeight = it->second.toDouble();
    if (const auto it = winterProject.find(QStringLiteral("Жилое")); it != winterProject.end())
        winterProjectValues.dwelling = it->second.toInt() != 0;

    // The rows are loaded into a separate document, `b`, so the open project stays as it is until
    // commitBuiltProject replaces it.
    BuiltProject built(doc);
    ProjectDocument &b = built.doc();
    b.ProjectData = data;
    // The imported project has no file name yet and gets the untitled name.
    b.ProjectData.ProjectName = ProjectDocument::untitledName();
    b.QueryProjectData.replaceRows({projectRow});
    b.QueryProjectData.first();
    {
        // During the load, the floors table is unlinked from its master on R_PARENT, so every
        // floor row is stored.
        MasterLinkUndone wholeTable(b.EtazhDataSet, QStringLiteral("R_PARENT"));
        b.EtazhDataSet.replaceRows(floorTable);
    }
    // nextInc, one past the highest key in the rows, is handed over with the rooms.
    b.RoomQuery.replaceRows(roomTable, nextInc);
    b.HeatLossRooms.replaceRows(winterTable);
    b.RoomEquipment.copyRowsFrom(lists);
    b.heatLoss = winterProjectValues;
    b.balanceSettings = balance;
    b.roomDefaults = defaults;
    // A failure in the recalculation throws before commitBuiltProject, so the open project stays.
    recalcProject(b);
    commitBuiltProject(doc, b);
}

// ---- Recalculation --------------------------------------------------------------------------------

void recalcRoomAsTyped(ProjectDocument &doc)
{
    // With no room current (a floor, for instance), nothing is recalculated and nothing is thrown.
    if (!doc.isRoomCurrent())
        return;
    Table &rq = doc.RoomQuery;
    // Entering edit mode lets recalcAir and the post that follows treat the row as one the user
    // has just typed into.
    if (!rq.isEditing())
        rq.edit();
    // the flow and supply-temperature boxes: the air gain, then the post of the row
    doc.calculator().recalcAir(rq);
    {
        // QuietRecalc keeps the failure from being shown to the user; this function throws it
        // instead.
        ProjectDocument::QuietRecalc quiet(doc);   // the failure is thrown below instead
        doc.recalcCurrentRoom();
    }
    // A row still in edit mode after the post was not saved.
    if (rq.isEditing())
        throw ProjectJsonError(QStringLiteral("Помещение %1 не удалось сохранить").arg(rq.asString(kRNum)));
    // A post can succeed yet stop before writing every result; the noted cause turns into an
    // exception here.
    const auto failed = doc.roomsNotRecalculated().find(rq.value(kRInc).toInt());
    if (failed != doc.roomsNotRecalculated().end())
        throw ProjectJsonError(
            QStringLiteral("Помещение %1: результаты не пересчитаны: %2").arg(rq.asString(kRNum), failed->second));
}

namespace {

QJsonArray arrayOf(const HourlyProfile &p)
{
    QJsonArray a;
    for (double v : p)
        a.append(v);
    return a;
}

template <size_t N>
QJsonArray arrayOf(const std::array<double, N> &p)
{
    QJsonArray a;
    for (double v : p)
        a.append(v);
    return a;
}

// A gain in W for machines: to 0.01 W, as the building total is rounded (a sum of stored gains
// would otherwise carry the noise of binary addition, 21394.589999999997 for 21394.59).
QJsonValue numberOrNull(const QVariant &v)
{
    // Nulls stay null; every value is rounded to two decimals.
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(roundTo(v.toDouble(), 2));
}

void insertBalance(QJsonObject &o, const MoistBalance &b)
{
    o.insert(QStringLiteral("sensible"), b.sensible);
    o.insert(QStringLiteral("latent"), b.latent);
    o.insert(QStringLiteral("moisture"), b.moisture);
    o.insert(QStringLiteral("epsilon"), b.epsilon ? QJsonValue(*b.epsilon) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("supplyAirflow"), b.supplyAirflow);
}

QJsonValue heatLossSums(double envelope, double air, double household, double total)
{
    QJsonObject o;
    o.insert(QStringLiteral("envelope"), envelope);
    o.insert(QStringLiteral("air"), air);
    o.insert(QStringLiteral("household"), household);
    o.insert(QStringLiteral("total"), total);
    return o;
}

// A room's heat losses: each element, then the four sums; null while Тн is not known.
QJsonValue heatLossOfRoom(const std::optional<HeatLossResult> &r)
{
    // Export gives null when the room has no heat-loss result.
    if (!r)
        return QJsonValue(QJsonValue::Null);
    QJsonArray elements;
    for (const HeatLossElement &e : r->elements) {
        QJsonObject o;
        o.insert(QStringLiteral("kind"), heatloss::elementCode(e.kind));
        // An orientation index outside the window-orientation list, such as one for a roof or
        // floor element, is written as null.
        o.insert(QStringLiteral("orient"), e.orientation >= 0 && e.orientation < choices::windowOrientation().size()
                                               ? QJsonValue(choices::windowOrientation().at(e.orientation))
                                               : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("area"), e.area);
        o.insert(QStringLiteral("K"), e.k);
        o.insert(QStringLiteral("n"), e.n);
        o.insert(QStringLiteral("beta"), e.beta);
        o.insert(QStringLiteral("Q"), e.q);
        elements.append(o);
    }
    // The four sums come first, and the element list is added to the same object.
    QJsonObject o = heatLossSums(r->envelope, r->air, r->household, r->total).toObject();
    o.insert(QStringLiteral("elements"), elements);
    return o;
}

void insertHourlyLoad(QJsonObject &o, const HourlyLoad &load)
{
    // Writes the room's or the building's hourly total, its peak hour and its peak value.
    o.insert(QStringLiteral("hourlyTotal"), arrayOf(load.total));
    o.insert(QStringLiteral("peakHour"), load.peakHour);
    o.insert(QStringLiteral("peakValue"), load.peakValue);
}

}   // namespace

// Recalculates every room and returns its results, the column totals and the building's hourly
// load, moisture balance and winter heat loss. The latitude and solar tables are checked first, so
// no room is touched when a table is missing.
QJsonObject recalcProject(ProjectDocument &doc)
{
    if (!doc.hasProject())
        throw ProjectJsonError(QStringLiteral("Нет открытого проекта"));
    if (!hasSolarBand(doc.ProjectData.CShirota))
        throw ProjectJsonError(
            QStringLiteral("Для широты проекта %1 нет солнечных таблиц").arg(doc.ProjectData.CShirota));
    Table &rq = doc.RoomQuery;
    rq.checkBrowseOrPost();
    doc.loadSolarTables();
    if (!doc.calculator().missingSolarTables().isEmpty())
        throw ProjectJsonError(QStringLiteral("не загружена таблица солнечной радиации %1: теплопритоки через окна "
                                              "не могут быть рассчитаны")
                                   .arg(doc.calculator().missingSolarTables().join(QStringLiteral(", "))));

    static const QStringList resultFields{"RES_OKNO", "RES_STENA",  "RES_KROVLJA", "RES_PEOPLE",
                                          "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE",  "RES_ITOG"};
    QJsonArray rooms;
    std::vector<HourlyLoad> loads;
    std::vector<RoomLoadEntry> balances;   // area and balance of each room, for the building's
    std::vector<Bookmark> marks;
    // Bookmarks are taken before the walk and each row is reached through its own. A row whose
    // bookmark no longer resolves, or that isRoomCurrent refuses, such as a floor, is skipped.
    for (int i = 0; i < rq.rowCount(); ++i)
        marks.push_back(rq.bookmarkAt(i));
    for (Bookmark b : marks) {
        if (!rq.gotoBookmark(b) || !doc.isRoomCurrent())
            continue;
        // Each room uses the people table of its own activity. A missing table stops the whole
        // recalculation and names the room and its R_ACTIV.
        doc.loadPeopleForCurrentRoom();
        if (!doc.calculator().tables().peopleLoaded)
            throw ProjectJsonError(QStringLiteral("Помещение %1: нет таблицы тепловыделений людей для \"%2\"")
                                       .arg(rq.asString(kRNum), rq.asString(QStringLiteral("R_ACTIV"))));
        // recalcRoomAsTyped throws if the room could not be saved or was only partly recalculated,
        // so the values read below are the room's whole results.
        recalcRoomAsTyped(doc);
        const HeatGainState &st = doc.CalcState;
        // inputs of a file written before they were checked may overflow: refuse rather than print
        // an infinite or missing number
        bool finite = true;
        // One non-finite value in any design or hourly array of the room makes the whole
        // recalculation fail.
        const auto check = [&finite](const auto &values) {
            finite = finite && std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
        };
        check(st.WindowDesignGains);
        check(st.WallDesignGains);
        for (const HourlyProfile *p : {&st.WindowHourlyGains, &st.WallHourlyGains, &st.T3Array, &st.RoofHourlyGains})
            check(*p);
        for (const auto &group : {st.EachWindowHourlyGains, st.EachWallHourlyGains})
            for (const HourlyProfile &p : group)
                check(p);
        if (!finite)
            throw ProjectJsonError(QStringLiteral("Помещение %1: результат расчета не является конечным числом; "
                                                  "проверьте исходные данные помещения")
                                       .arg(rq.asString(kRNum)));
        QJsonObject room;
        room.insert(kRInc, rq.value(kRInc).toInt());
        room.insert(kRNum, rq.value(kRNum).toInt());
        room.insert(kRName, rq.asString(kRName));
        for (const QString &f : resultFields)
            room.insert(f, numberOrNull(rq.value(f)));
        room.insert(QStringLiteral("WindowDesignGains"), arrayOf(st.WindowDesignGains));
        room.insert(QStringLiteral("WallDesignGains"), arrayOf(st.WallDesignGains));
        QJsonArray eachWindow, eachWall;
        for (const HourlyProfile &p : st.EachWindowHourlyGains)
            eachWindow.append(arrayOf(p));
        for (const HourlyProfile &p : st.EachWallHourlyGains)
            eachWall.append(arrayOf(p));
        room.insert(QStringLiteral("EachWindowHourlyGains"), eachWindow);
        room.insert(QStringLiteral("WindowHourlyGains"), arrayOf(st.WindowHourlyGains));
        room.insert(QStringLiteral("EachWallHourlyGains"), eachWall);
        room.insert(QStringLiteral("WallHourlyGains"), arrayOf(st.WallHourlyGains));
        room.insert(QStringLiteral("T3Array"), arrayOf(st.T3Array));
        room.insert(QStringLiteral("RoofHourlyGains"), arrayOf(st.RoofHourlyGains));
        // hourlyLoadOf reads the room's state just calculated. `loads` keeps the room order, and
        // the building's hourly load is built from it.
        loads.push_back(hourlyLoadOf(st, rq));   // the arrays above are this room's
        insertHourlyLoad(room, loads.back());
        RoomLoadEntry entry;
        entry.area = rq.value(QStringLiteral("R_AREA")).toDouble();
        // Each room's floor area travels with its balance, for the building balance made from them
        // at the end.
        entry.balance = roomBalanceOf(doc, rq, doc.calculator().peopleOf(rq));
        insertBalance(room, entry.balance);
        room.insert(QStringLiteral("heatLoss"), heatLossOfRoom(currentRoomHeatLoss(doc)));
        balances.push_back(entry);
        rooms.append(room);
    }
    // The cursor is left on the first row after the walk.
    rq.first();

    QJsonObject totals;
    static const QStringList aggregateFields{"RES_OKNO",   "RES_STENA", "RES_KROVLJA", "RES_VOZDUX",
                                             "RES_PEOPLE", "RES_LAMP",  "RES_DRUGOE"};
    // The names are paired with RoomQuery's aggregates by position, so their order must follow the
    // table's aggregates. If the table has fewer aggregates than names, the extra names are left
    // out.
    for (int i = 0; i < aggregateFields.size() && i < rq.aggregateCount(); ++i)
        totals.insert(aggregateFields.at(i), numberOrNull(rq.aggregateValue(i)));
    const auto total = HeatGainCalculator::buildingTotal(rq);
    // When the building total has no value, "total" is null.
    totals.insert(QStringLiteral("total"), total ? QJsonValue(*total) : QJsonValue(QJsonValue::Null));

    QJsonObject out;
    out.insert(QStringLiteral("rooms"), rooms);
    out.insert(QStringLiteral("totals"), totals);
    const HourlyLoad building = buildingHourlyLoad(loads);
    QJsonObject b;
    insertHourlyLoad(b, building);
    b.insert(QStringLiteral("designSum"), building.designSum);
    b.insert(QStringLiteral("coincidence"), building.coincidence());
    b.insert(QStringLiteral("diversity"), building.diversity());
    insertBalance(b, buildingBalanceOf(doc, balances));
    // Building heat loss is null when buildingHeatLoss gives no result.
    const std::optional<BuildingHeatLoss> winter = buildingHeatLoss(doc);
    b.insert(QStringLiteral("heatLoss"),
             winter ? heatLossSums(winter->envelope, winter->air, winter->household, winter->total)
                    : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("building"), b);
    return out;
}

}   // namespace kelvara
