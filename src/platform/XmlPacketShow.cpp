/*
 * Reads an XML data packet into a ShownPacket of fields, parameters and rows of typed display
 * values, then renders that packet as JSON or CSV. readAnyXmlPacket converts the bytes to UTF-8
 * and splits long start tags before a Reader makes one pass over DATAPACKET, its METADATA (FIELDS,
 * PARAMS) and ROWDATA. Each row attribute is matched to its field and converted by convert
 * according to the field's type; nested data sets recurse through readNestedRows. resolve then
 * applies the change log and DEFAULT_ORDER. Every failure throws TableError through fail, with the
 * source name and line.
 */
#include "platform/XmlPacketShow.h"

#include "platform/Cp1251.h"
#include "platform/CsvText.h"
#include "platform/XmlErrorText.h"
#include "platform/EchoText.h"
#include "platform/Table.h"
#include "platform/XmlLongTags.h"
#include "platform/XmlPacket.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace kelvara {

namespace {

// Escapes the source name and the message so that values from the file cannot put control
// characters into the error text; never returns, so callers need no path after a failed check.
[[noreturn]] void fail(const QString &source, qint64 line, const QString &what)
{
    // values of the file echoed in the message keep their control characters out of it
    throw TableError(QStringLiteral("Ошибка в файле \"%1\", строка %2: %3")
                         .arg(escapeControlCharacters(source))
                         .arg(line)
                         .arg(escapeControlCharacters(what)));
}

// Both helpers make a scalar value with no child rows.
ShownValue string(const QString &text) { return {ShownValue::String, text, {}}; }
ShownValue number(const QString &text) { return {ShownValue::Number, text, {}}; }

// An integer of the field's type, or nothing when the text is not one or out of its range.
std::optional<ShownValue> integerValue(const QString &type, const QString &text)
{
    // The text is trimmed before parsing. The type's byte count gives the range, so "ui1" allows
    // 0..255 and "i2" allows -32768..32767; the 8-byte types rely on the parse itself failing on
    // overflow.
    const QString t = text.trimmed();
    bool ok = false;
    if (type.startsWith(u"ui")) {
        // A leading minus is refused outright, so no negative text is taken as an unsigned value.
        if (t.startsWith(u'-'))
            return std::nullopt;
        const quint64 v = t.toULongLong(&ok);
        const int bits = type.mid(2).toInt() * 8;
        if (!ok || (bits < 64 && v >= (quint64(1) << bits)))
            return std::nullopt;
        return number(QString::number(v));
    }
    const qint64 v = t.toLongLong(&ok);
    const int bits = type.mid(1).toInt() * 8;
    // Two's-complement range for the width; for i1 (bits 8): -128 <= v < 128, so "128" is refused.
    if (!ok || (bits < 64 && (v < -(qint64(1) << (bits - 1)) || v >= (qint64(1) << (bits - 1)))))
        return std::nullopt;
    return number(QString::number(v));
}

std::optional<ShownValue> floatValue(const QString &text)
{
    QString t = text.trimmed();
    // A lone comma is taken as the decimal separator ("6,1" becomes 6.1) only when there is no
    // dot; "1,234.5" keeps its comma and fails to parse.
    if (!t.contains(u'.') && t.count(u',') == 1)
        t.replace(u',', u'.');
    bool ok = false;
    // The C locale is used so the result does not depend on the system's decimal separator.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    // Infinity and NaN have no JSON number form, so they are kept as their text, typed as a
    // string.
    if (!std::isfinite(v))
        return string(t);   // no JSON number for it
    // Shortest round-trip form: "6.10" is shown as 6.1 and "988" stays 988.
    return number(QString::number(v, 'g', QLocale::FloatingPointShortest));
}

// A decimal of fixed / fixedFMT exactly as written, in the plain form of a JSON number.
std::optional<ShownValue> decimalValue(const QString &text)
{
    // Groups: sign, whole digits, fraction after '.' or ',', and an exponent. The value is
    // rewritten textually and never passed through a double, so no digits are lost.
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    // At least one digit is required, so "." or "-" alone is refused.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    // Leading zeros are dropped but one digit is kept: "007.50" gives whole "7" and fraction "5",
    // written as 7.5.
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = m.captured(3);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    // A zero value loses its sign and exponent, so "-0.00e3" is written as 0.
    const bool zero = whole == u"0" && fraction.isEmpty();
    if (m.captured(1) == u"-" && !zero)
        out.prepend(u'-');
    // The exponent is kept as written and not applied: "1.50E+03" becomes 1.5e3, and an exponent
    // of 0 is dropped.
    if (!m.captured(4).isEmpty() && !zero) {
        const int e = m.captured(4).toInt();
        if (e != 0)
            out += QStringLiteral("e%1").arg(e);
    }
    return number(out);
}

std::optional<QDate> dateOf(const QString &text)
{
    // The compact form the packet writes is tried first, then the dashed ISO form.
    QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// "10:30:15", "10:30:15123" (seconds followed by milliseconds), "10:30:15.123", "10:30".
std::optional<QTime> timeOf(const QString &text)
{
    // Hour of one or two digits, two-digit minutes, optional seconds, then one to three
    // millisecond digits with an optional '.' or ',' before them.
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.,]?([0-9]{1,3}))?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Millisecond digits are padded on the right: "10:30:15.5" gives 500 ms and "10:30:15123"
    // gives 123 ms. QTime rejects out-of-range parts such as 25:00.
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, u'0').toInt();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

QString timeText(const QTime &t)
{
    // Milliseconds appear only when they are non-zero.
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

std::optional<ShownValue> dateTimeValue(const QString &text)
{
    const QString t = text.trimmed();
    // The date and time are split at the first 'T' or space. With no split the whole text is the
    // date and the time is midnight.
    const qsizetype split = t.indexOf(QRegularExpression(QStringLiteral("[T ]")));
    const auto date = dateOf(split < 0 ? t : t.left(split));
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    if (split >= 0) {
        const auto parsed = timeOf(t.mid(split + 1));
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    // Always rendered as yyyy-MM-ddTHH:mm:ss, with milliseconds only when present.
    return string(date->toString(QStringLiteral("yyyy-MM-dd")) + u'T' + timeText(time));
}

std::optional<ShownValue> convert(const ShownField &f, const QString &text)
{
    // Type names are compared in lower case, so "fixedFMT" and "dateTime" match.
    const QString type = f.type.toLower();
    if (type == u"string" || type == u"string.uni")
        return string(text);
    if (type == u"i1" || type == u"i2" || type == u"i4" || type == u"i8" || type == u"ui1" || type == u"ui2" ||
        type == u"ui4" || type == u"ui8")
        return integerValue(type, text);
    if (type == u"r8" || type == u"r4")
        return floatValue(text);
    if (type == u"fixed" || type == u"fixedfmt")
        return decimalValue(text);
    // Accepts true/1/yes and false/0/no in any case; anything else is an invalid value.
    if (type == u"boolean") {
        const QString s = text.trimmed().toLower();
        if (s == u"true" || s == u"1" || s == u"yes")
            return ShownValue{ShownValue::Boolean, QStringLiteral("true"), {}};
        if (s == u"false" || s == u"0" || s == u"no")
            return ShownValue{ShownValue::Boolean, QStringLiteral("false"), {}};
        return std::nullopt;
    }
    if (type == u"date") {
        // Any time part after 'T' or a space is dropped before the date is parsed.
        const auto d = dateOf(text.trimmed().section(QRegularExpression(QStringLiteral("[T ]")), 0, 0));
        return d ? std::optional<ShownValue>(string(d->toString(QStringLiteral("yyyy-MM-dd")))) : std::nullopt;
    }
    if (type == u"time") {
        const auto t = timeOf(text.trimmed());
        return t ? std::optional<ShownValue>(string(timeText(*t))) : std::nullopt;
    }
    if (type == u"datetime" || type == u"sqldatetime")
        return dateTimeValue(text);
    if (type == u"bin.hex") {
        // a memo holds its text as it stands in the attribute (the packet's encoding already read)
        if (f.subtype.compare(u"Text", Qt::CaseInsensitive) == 0 ||
            f.subtype.compare(u"WideText", Qt::CaseInsensitive) == 0)
            return string(text);
        // Other bin.hex values are decoded and shown as base64. Text that is neither hex nor
        // base64 yields nothing, which readRow turns into an error.
        const auto bytes = decodeBinaryText(text);
        if (!bytes)
            return std::nullopt;
        return string(QString::fromLatin1(bytes->toBase64()));
    }
    // An unknown type is not refused; its raw text is shown.
    return string(text);   // a type this reader does not know: its text
}

// ---- Reading -------------------------------------------------------------------------------------

struct RawRow {
    // One value per field of the row's field list, by position; Null where the row gave none.
    std::vector<ShownValue> values;
    // RowState flags as read: resolve treats bit 8 as a modification and bit 2 as a deletion.
    int state = 0;
    // Line of the row's start tag.
    qint64 line = 0;
};

// Makes a single forward pass over the document; read must be called once, since the stream cannot
// be rewound.
class Reader {
public:
    Reader(const QByteArray &utf8, const QString &source) : r(utf8), source(source) {}

    ShownPacket read();

private:
    std::vector<ShownField> readFields();
    std::vector<std::pair<QString, QString>> readParams();
    RawRow readRow(const std::vector<ShownField> &fields);
    std::vector<ShownRow> readNestedRows(const ShownField &field);
    std::vector<ShownRow> resolve(std::vector<RawRow> rows, const std::vector<std::pair<QString, QString>> &params,
                                  qint64 paramsLine);
    // Uses the stream's current line, so the message points at the element being read.
    [[noreturn]] void failHere(const QString &what) { fail(source, r.lineNumber(), what); }

    int fieldPosition(const std::vector<ShownField> &fields, QStringView attr);

    QXmlStreamReader r;
    QString source;
    // A lookup cache for one field list. data and size let fieldPosition notice that the vector at
    // that address has changed since the cache was built.
    struct AttrIndex {
        const ShownField *data = nullptr;
        size_t size = 0;
        QHash<QString, int> exact, folded;
    };
    // Keyed by the address of the field list, so top-level and nested lists each get their own
    // index.
    std::unordered_map<const std::vector<ShownField> *, AttrIndex> m_attrIndexes;
};

// Returns the first parameter of that name; a missing parameter and an empty one both give an
// empty string.
QString paramValue(const std::vector<std::pair<QString, QString>> &params, const QString &name)
{
    for (const auto &[key, value] : params)
        if (key == name)
            return value;
    return {};
}

// Called for each FIELDS element, including those inside a nested field, so nested data sets
// recurse here.
std::vector<ShownField> Reader::readFields()
{
    std::vector<ShownField> fields;
    // Names are case-folded, so "City" and "CITY" count as the same field.
    QSet<QString> names;   // case-folded: a name given twice is refused
    while (r.readNextStartElement()) {
        if (r.name() != u"FIELD") {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = r.attributes();
        ShownField f;
        f.attr = a.value(QLatin1String("attrname")).toString();
        // The real name comes from fieldname when present, otherwise from attrname; a missing
        // attrname falls back to the name, so either attribute alone is enough.
        f.name = a.hasAttribute(QLatin1String("fieldname")) ? a.value(QLatin1String("fieldname")).toString() : f.attr;
        if (f.attr.isEmpty())
            f.attr = f.name;
        if (f.name.isEmpty())
            failHere(QStringLiteral("у поля нет имени"));
        f.type = a.value(QLatin1String("fieldtype")).toString().trimmed();
        f.subtype = a.value(QLatin1String("SUBTYPE")).toString().trimmed();
        // WIDTH is optional; when present it must be a non-negative integer.
        if (const QString w = a.value(QLatin1String("WIDTH")).toString().trimmed(); !w.isEmpty()) {
            bool ok = false;
            f.size = w.toInt(&ok);
            if (!ok || f.size < 0)
                failHere(QStringLiteral("неверная ширина поля \"%1\": %2").arg(f.name, w));
        }
        // DECIMALS stays unset unless given, which lets fieldJson leave the key out.
        if (a.hasAttribute(QLatin1String("DECIMALS"))) {
            bool ok = false;
            f.decimals = a.value(QLatin1String("DECIMALS")).toInt(&ok);
            if (!ok || *f.decimals < 0)
                failHere(QStringLiteral("неверное число знаков поля \"%1\"").arg(f.name));
        }
        // Only the text "true", in any case, sets these flags.
        f.required = a.value(QLatin1String("required")).compare(u"true", Qt::CaseInsensitive) == 0;
        f.readonly = a.value(QLatin1String("readonly")).compare(u"true", Qt::CaseInsensitive) == 0;
        // a nested data set declares its own fields (and parameters) inside
        while (r.readNextStartElement()) {
            if (r.name() == u"FIELDS")
                f.fields = readFields();
            else if (r.name() == u"PARAMS")
                f.params = readParams();
            else
                r.skipCurrentElement();
        }
        if (f.type.compare(u"nested", Qt::CaseInsensitive) == 0 && f.fields.empty())
            failHere(QStringLiteral("у вложенного набора данных \"%1\" нет полей").arg(f.name));
        if (names.contains(f.name.toCaseFolded()))
            failHere(QStringLiteral("поле \"%1\" описано дважды").arg(f.name));
        names.insert(f.name.toCaseFolded());
        fields.push_back(std::move(f));
    }
    return fields;
}

// Takes every attribute of PARAMS, in order and with repeats kept, then skips the element's
// content.
std::vector<std::pair<QString, QString>> Reader::readParams()
{
    std::vector<std::pair<QString, QString>> params;
    for (const QXmlStreamAttribute &a : r.attributes())
        params.emplace_back(a.name().toString(), a.value().toString());
    r.skipCurrentElement();
    return params;
}

// The field of a row attribute (or nested element): its attrname as written, else in another letter
// case. Looked up in hashes made once for each field list, so that a packet of many fields is read
// in time proportional to its size.
int Reader::fieldPosition(const std::vector<ShownField> &fields, QStringView attr)
{
    // The index is rebuilt only when this list's storage or size changed, so each list is hashed
    // once per packet.
    AttrIndex &index = m_attrIndexes[&fields];
    if (index.data != fields.data() || index.size != fields.size()) {
        index = AttrIndex{fields.data(), fields.size(), {}, {}};
        // Walks backwards so that inserting an earlier field overwrites a later one; with
        // duplicate attrnames, the first field wins.
        for (size_t i = fields.size(); i-- > 0;) {   // the first field of a name wins
            index.exact.insert(fields[i].attr, int(i));
            index.folded.insert(fields[i].attr.toCaseFolded(), int(i));
        }
    }
    const QString name = attr.toString();
    // An exact match is preferred over a case-insensitive one; -1 means no field has that name.
    const auto hit = index.exact.constFind(name);
    if (hit != index.exact.constEnd())
        return *hit;
    return index.folded.value(name.toCaseFolded(), -1);
}

RawRow Reader::readRow(const std::vector<ShownField> &fields)
{
    RawRow row;
    row.line = r.lineNumber();
    // Every value starts as Null, which means no value.
    row.values.resize(fields.size());
    // Nested fields start as an empty Rows value, so a row with no child elements shows [] rather
    // than null.
    for (size_t k = 0; k < fields.size(); ++k)   // a nested data set without rows is empty
        if (fields[k].type.compare(u"nested", Qt::CaseInsensitive) == 0)
            row.values[k].kind = ShownValue::Rows;
    // a row of very many fields comes split over several tags (XmlLongTags.h)
    QSet<QString> given;
    // A row is treated as split only when its first tag holds kAttributesPerTag or more
    // attributes; only then are names tracked to refuse one repeated across tags, because XML
    // already forbids repeats within one tag.
    bool split = false;
    const auto take = [&](const QXmlStreamAttributes &attributes) {
        for (const QXmlStreamAttribute &a : attributes) {
            if (split) {
                const QString n = a.name().toString();
                if (given.contains(n))
                    failHere(QStringLiteral("атрибут \"%1\" указан дважды").arg(n));
                given.insert(n);
            }
            // RowState is a row flag, not a field. It is read before the field lookup, and a
            // non-integer value fails.
            if (a.name() == u"RowState") {
                bool ok = false;
                row.state = a.value().toInt(&ok);
                if (!ok)
                    failHere(QStringLiteral("неверное состояние записи \"%1\"").arg(a.value().toString()));
                continue;
            }
            const int pos = fieldPosition(fields, a.name());
            // Attributes of no field are ignored, and so are attributes named after a nested
            // field, whose rows come only as child elements.
            if (pos < 0 || fields[size_t(pos)].type.compare(u"nested", Qt::CaseInsensitive) == 0)
                continue;   // an attribute of no declared field
            const ShownField &f = fields[size_t(pos)];
            const QString text = a.value().toString();
            const QString type = f.type.toLower();
            // An empty attribute is no value, except for string types, where it is an empty
            // string.
            if (text.isEmpty() && type != u"string" && type != u"string.uni")
                continue;   // empty: no value
            const auto v = convert(f, text);
            if (!v)
                failHere(
                    QStringLiteral("недопустимое значение \"%1\" поля \"%2\" (%3)").arg(text.left(40), f.name, f.type));
            row.values[size_t(pos)] = *v;
        }
    };
    const QXmlStreamAttributes first = r.attributes();
    split = first.size() >= kAttributesPerTag;
    take(first);
    // Child elements are continuation tags, merged like the first tag; nested-field elements, read
    // as child rows; or anything else, which is skipped.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String(kMoreAttributesElement)) {
            take(r.attributes());
            r.skipCurrentElement();
            continue;
        }
        const int pos = fieldPosition(fields, r.name());
        if (pos < 0 || fields[size_t(pos)].type.compare(u"nested", Qt::CaseInsensitive) != 0) {
            r.skipCurrentElement();
            continue;
        }
        row.values[size_t(pos)] = ShownValue{ShownValue::Rows, {}, readNestedRows(fields[size_t(pos)])};
    }
    return row;
}

std::vector<ShownRow> Reader::readNestedRows(const ShownField &field)
{
    std::vector<RawRow> rows;
    while (r.readNextStartElement()) {
        // Any element whose name begins with ROW counts as a child row.
        if (r.name().startsWith(u"ROW"))
            rows.push_back(readRow(field.fields));
        else
            r.skipCurrentElement();
    }
    // The nested set's own params drive its change log and order. The current line, at the nested
    // element's end, is used for change-log errors.
    return resolve(std::move(rows), field.params, r.lineNumber());
}

// The rows as the data set shows them: modifications merged into their original, deletions and
// the rows they delete left out, then the default order.
std::vector<ShownRow> Reader::resolve(std::vector<RawRow> rows, const std::vector<std::pair<QString, QString>> &params,
                                      qint64 paramsLine)
{
    const qsizetype n = qsizetype(rows.size());
    // origin links a merged modification to the row that absorbed it; root follows the links to
    // the surviving row.
    std::vector<qsizetype> origin(static_cast<size_t>(n));   // the row whose values a row's values are part of
    for (qsizetype i = 0; i < n; ++i)
        origin[size_t(i)] = i;
    auto root = [&](qsizetype i) {
        while (origin[size_t(i)] != i)
            i = origin[size_t(i)];
        return i;
    };
    std::vector<bool> merged(size_t(n), false), deleted(size_t(n), false);
    auto mergeInto = [&](qsizetype delta, qsizetype original) {
        const qsizetype target = root(original);
        // Merging a row into its own root is skipped, so no link can point back to itself.
        if (target == delta)
            return;
        // a modification holds the changed values only (child rows change through their own rows)
        for (size_t k = 0; k < rows[size_t(delta)].values.size(); ++k) {
            const ShownValue &v = rows[size_t(delta)].values[k];
            // Only given values overwrite the original: Null and empty child-row lists are treated
            // as unchanged.
            if (v.kind != ShownValue::Null && !(v.kind == ShownValue::Rows && v.rows.empty()))
                rows[size_t(target)].values[k] = v;
        }
        origin[size_t(delta)] = target;
        merged[size_t(delta)] = true;
    };

    // CHANGE_LOG holds triples of row number, original row number (both from 1) and state. For
    // example, "3 1 8" merges the third row into the first.
    const QString log = paramValue(params, QStringLiteral("CHANGE_LOG")).simplified();
    if (!log.isEmpty()) {
        const QStringList parts = log.split(u' ');
        // A count that is not a multiple of three, or any non-integer, refuses the whole packet.
        if (parts.size() % 3 != 0)
            fail(source, paramsLine, QStringLiteral("неверный журнал изменений (CHANGE_LOG)"));
        for (qsizetype k = 0; k + 2 < parts.size(); k += 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            const qsizetype row = parts[k].toLongLong(&ok1) - 1, orig = parts[k + 1].toLongLong(&ok2) - 1;
            const int state = parts[k + 2].toInt(&ok3);
            if (!ok1 || !ok2 || !ok3)
                fail(source, paramsLine, QStringLiteral("неверный журнал изменений (CHANGE_LOG)"));
            // A triple whose row is out of range is ignored rather than refused.
            if (row < 0 || row >= n)
                continue;
            if ((state & 8) && orig >= 0 && orig < n && orig != row)
                mergeInto(row, orig);
            // A deletion removes both the row and the root of its original, so deleting through a
            // delta also hides the row it changed.
            if (state & 2) {
                deleted[size_t(row)] = true;
                if (orig >= 0 && orig < n)
                    deleted[size_t(root(orig))] = true;
            }
        }
    }
    // rows marked in the rows themselves: a modification without a log entry belongs to the
    // nearest row before it that is not a modification
    for (qsizetype i = 0; i < n; ++i) {
        const int state = rows[size_t(i)].state;
        if ((state & 8) && !merged[size_t(i)]) {
            qsizetype j = i - 1;
            while (j >= 0 && (rows[size_t(j)].state & 8))
                --j;
            if (j >= 0)
                mergeInto(i, j);
            else
                merged[size_t(i)] = true;   // nothing to modify
        }
        // Deletion is applied to the root, so a deleted modification removes the row it was merged
        // into.
        if (state & 2)
            deleted[size_t(root(i))] = true;
    }

    std::vector<ShownRow> out;
    for (qsizetype i = 0; i < n; ++i)
        if (!merged[size_t(i)] && !deleted[size_t(i)])
            out.push_back({std::move(rows[size_t(i)].values)});

    // DEFAULT_ORDER: field numbers from 1, ascending
    std::vector<int> order;
    // DEFAULT_ORDER numbers are checked against the first surviving row's width; every row has one
    // value per field. Non-numbers and out-of-range numbers are ignored.
    for (const QString &p : paramValue(params, QStringLiteral("DEFAULT_ORDER")).split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = p.toInt(&ok);
        if (ok && number >= 1 && !out.empty() && size_t(number) <= out.front().values.size())
            order.push_back(number - 1);
    }
    if (!order.empty()) {
        // Compares key by key: Null sorts first, two numbers compare by value ("9" before "10"),
        // and anything else compares as case-insensitive text.
        auto less = [&](const ShownRow &a, const ShownRow &b) {
            for (int k : order) {
                const ShownValue &x = a.values[size_t(k)], &y = b.values[size_t(k)];
                if ((x.kind == ShownValue::Null) != (y.kind == ShownValue::Null))
                    return x.kind == ShownValue::Null;
                if (x.kind == ShownValue::Number && y.kind == ShownValue::Number) {
                    const double dx = x.text.toDouble(), dy = y.text.toDouble();
                    if (dx != dy)
                        return dx < dy;
                    continue;
                }
                const int c = QString::compare(x.text, y.text, Qt::CaseInsensitive);
                if (c != 0)
                    return c < 0;
            }
            return false;
        };
        // A stable sort keeps file order for rows with equal keys.
        std::stable_sort(out.begin(), out.end(), less);
    }
    return out;
}

ShownPacket Reader::read()
{
    ShownPacket packet;
    bool sawFields = false;
    qint64 paramsLine = 0;
    std::vector<RawRow> rows;
    // When there is no root element, the message separates a malformed file from an empty one.
    if (!r.readNextStartElement()) {
        if (r.hasError())
            failHere(xmlErrorText(r));
        failHere(QStringLiteral("файл пуст или не является пакетом данных"));
    }
    if (r.name() != u"DATAPACKET")
        failHere(QStringLiteral("ожидался элемент DATAPACKET, найден \"%1\"").arg(r.name().toString()));
    while (r.readNextStartElement()) {
        if (r.name() == u"METADATA") {
            while (r.readNextStartElement()) {
                // A second FIELDS replaces the first; the rows read so far keep the width of the
                // earlier list.
                if (r.name() == u"FIELDS") {
                    sawFields = true;
                    packet.fields = readFields();
                } else if (r.name() == u"PARAMS") {
                    paramsLine = r.lineNumber();
                    packet.params = readParams();
                } else {
                    r.skipCurrentElement();
                }
            }
        } else if (r.name() == u"ROWDATA") {
            // Rows are converted by the field list as they are read, so the fields must come
            // first.
            if (!sawFields)
                failHere(QStringLiteral("записи идут раньше описания полей"));
            while (r.readNextStartElement()) {
                if (r.name() == u"ROW")
                    rows.push_back(readRow(packet.fields));
                else
                    r.skipCurrentElement();
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // readNextStartElement also stops on an XML error, so the error is checked only after the
    // loop.
    if (r.hasError())
        failHere(xmlErrorText(r));
    // Comments and whitespace after the root pass; any further element, or malformed trailing
    // text, fails.
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            failHere(xmlErrorText(r));
        if (r.isStartElement())
            failHere(QStringLiteral("лишние данные после пакета"));
    }
    if (!sawFields)
        failHere(QStringLiteral("нет описания полей (METADATA/FIELDS)"));
    // The change log is applied first, then removed from the shown parameters.
    packet.rows = resolve(std::move(rows), packet.params, paramsLine);
    std::erase_if(packet.params, [](const auto &p) { return p.first == u"CHANGE_LOG"; });
    return packet;
}

// ---- Writing -------------------------------------------------------------------------------------

QString jsonString(const QString &s)
{
    // Escapes quotes, backslashes and control characters; U+2028 and U+2029 are escaped too, so
    // the output is also valid JavaScript text.
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// Declared ahead because rowJson and valueJson call each other for nested rows.
QString rowJson(const std::vector<ShownField> &fields, const ShownRow &row);

QString valueJson(const ShownField &f, const ShownValue &v)
{
    switch (v.kind) {
    case ShownValue::Null:
        return QStringLiteral("null");
    case ShownValue::String:
        return jsonString(v.text);
    case ShownValue::Number:
    case ShownValue::Boolean:
        // Number and Boolean texts were already normalised to JSON form on reading, so they are
        // written unquoted.
        return v.text;
    case ShownValue::Rows: {
        QStringList rows;
        for (const ShownRow &child : v.rows)
            rows << rowJson(f.fields, child);
        return u'[' + rows.join(QStringLiteral(", ")) + u']';
    }
    }
    return QStringLiteral("null");
}

QString rowJson(const std::vector<ShownField> &fields, const ShownRow &row)
{
    QStringList parts;
    // Keys are the real field names, not attrnames. The row must hold one value per field.
    for (size_t k = 0; k < fields.size(); ++k)
        parts << jsonString(fields[k].name) + QStringLiteral(": ") + valueJson(fields[k], row.values[k]);
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString paramsJson(const std::vector<std::pair<QString, QString>> &params)
{
    QStringList parts;
    // CHANGE_LOG is left out here as well, since nested fields keep it in their own params.
    for (const auto &[key, value] : params)
        if (key != u"CHANGE_LOG")
            parts << jsonString(key) + QStringLiteral(": ") + jsonString(value);
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString fieldJson(const ShownField &f)
{
    QString out = QStringLiteral("{\"name\": %1, \"type\": %2, \"size\": %3")
                      .arg(jsonString(f.name), jsonString(f.type))
                      .arg(f.size);
    // Optional keys appear only when set, and a field's params only when it has child fields.
    if (f.decimals)
        out += QStringLiteral(", \"decimals\": %1").arg(*f.decimals);
    if (!f.subtype.isEmpty())
        out += QStringLiteral(", \"subtype\": ") + jsonString(f.subtype);
    if (f.required)
        out += QStringLiteral(", \"required\": true");
    if (f.readonly)
        out += QStringLiteral(", \"readonly\": true");
    if (!f.fields.empty()) {
        QStringList children;
        for (const ShownField &c : f.fields)
            children << fieldJson(c);
        out += QStringLiteral(", \"fields\": [") + children.join(QStringLiteral(", ")) + u']';
        if (!f.params.empty())
            out += QStringLiteral(", \"params\": ") + paramsJson(f.params);
    }
    return out + u'}';
}

QString csvCell(const QString &text)
{
    // A cell is quoted when it contains a quote, comma, CR or LF, or has leading or trailing
    // whitespace; quotes inside are doubled, so a"b becomes "a""b".
    if (!text.contains(QRegularExpression(QStringLiteral("[\",\\r\\n]"))) && text.trimmed() == text)
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}   // namespace

ShownPacket readAnyXmlPacket(const QByteArray &bytes, const QString &source)
{
    // The bytes become UTF-8 before long start tags are split, so the splitter and the reader both
    // see UTF-8.
    Reader reader(splitLongStartTags(xmlPacketAsUtf8(bytes, source)), source);
    return reader.read();
}

QByteArray shownPacketToJson(const ShownPacket &packet, const QString &file)
{
    // Fixed layout with four-space indentation; an empty fields or rows array is written as [] on
    // one line.
    QString out = QStringLiteral("{\n    \"file\": ") + jsonString(file) + QStringLiteral(",\n    \"fields\": [");
    for (size_t i = 0; i < packet.fields.size(); ++i)
        out += (i ? QStringLiteral(",\n        ") : QStringLiteral("\n        ")) + fieldJson(packet.fields[i]);
    out += packet.fields.empty() ? QStringLiteral("],\n") : QStringLiteral("\n    ],\n");
    out += QStringLiteral("    \"params\": ") + paramsJson(packet.params) + QStringLiteral(",\n    \"rows\": [");
    for (size_t i = 0; i < packet.rows.size(); ++i)
        out +=
            (i ? QStringLiteral(",\n        ") : QStringLiteral("\n        ")) + rowJson(packet.fields, packet.rows[i]);
    out += packet.rows.empty() ? QStringLiteral("]\n}\n") : QStringLiteral("\n    ]\n}\n");
    return out.toUtf8();
}

QByteArray shownPacketToCsv(const ShownPacket &packet)
{
    QStringList header;
    for (const ShownField &f : packet.fields)
        header << csvCell(spreadsheetText(f.name));
    // The header uses the real field names and ends in CRLF, like every row.
    QString out = header.join(u',') + QStringLiteral("\r\n");
    for (const ShownRow &row : packet.rows) {
        QStringList cells;
        for (size_t k = 0; k < packet.fields.size(); ++k) {
            const ShownValue &v = row.values[k];
            // a text may look like a formula; numbers, dates and booleans stay as they are
            cells << csvCell(v.kind == ShownValue::String ? spreadsheetText(v.text)
                             : v.kind == ShownValue::Rows ? valueJson(packet.fields[k], v)
                                                          : v.text);
        }
        out += cells.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

}   // namespace kelvara
