/*
 * Reads and writes XML data packets: a DATAPACKET whose METADATA/FIELDS describe the fields and
 * whose ROWDATA holds one ROW per record, with field values as attributes. Reading runs
 * xmlPacketAsUtf8, then splitLongStartTags, then parseXmlPacket, which applies the CHANGE_LOG and
 * drops deleted rows. loadXmlPacket then merges the result with the table's existing field
 * settings. Writing goes from a Table's stored fields and rows to the packet text and invents
 * valid attribute names where needed. Every reading fault throws TableError through fail, naming
 * the file and line.
 */
#include "platform/XmlPacket.h"

#include "platform/Cp1251.h"
#include "platform/EchoText.h"
#include "platform/SafeText.h"
#include "platform/XmlErrorText.h"
#include "platform/XmlLongTags.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace kelvara {

namespace {

// Where a reading error happened: the file and the line.
[[noreturn]] void fail(const QString &source, qint64 line, const QString &what)
{
    // values of the file echoed in the message keep their control characters out of it
    throw TableError(QStringLiteral("Ошибка в файле \"%1\", строка %2: %3")
                         .arg(escapeControlCharacters(source))
                         .arg(line)
                         .arg(escapeControlCharacters(what)));
}

// attr is the row attribute that holds this field's value. def.name is the field name given to the
// table, and the two differ when fieldname is present. uniWidth marks string.uni, whose WIDTH is
// halved into def.size.
struct PacketField {
    FieldDef def;
    QString attr;
    QString subtype;   // bin.hex SUBTYPE (Text/WideText: a memo, its text as it stands)
    bool uniWidth = false;
};

// White space around the number is allowed. Anything else that is not a whole number, including a
// value beyond the qint64 range, gives nullopt.
std::optional<qint64> parseInteger(const QString &s)
{
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> parseFloat(QString s)
{
    s = s.trimmed();
    // A single comma with no point is taken as the decimal separator, so "3,5" becomes 3.5.
    if (!s.contains(QLatin1Char('.')) && s.count(QLatin1Char(',')) == 1)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // Infinite or NaN results are refused like unreadable text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QString s = text.trimmed();
    // yyyyMMdd is tried on the first 8 characters, then yyyy-MM-dd on the first 10. Any time
    // written after the date is therefore ignored, and only the date is kept.
    QDate d = QDate::fromString(s.left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Converts the text of one attribute to the value of its field; nullopt = not a valid value.
std::optional<QVariant> convertValue(const PacketField &f, const QString &text)
{
    switch (f.def.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const auto v = parseInteger(text);
        // Only 32-bit int values are kept, whatever the declared width, so a ui4 value above
        // INT32_MAX is refused.
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            return std::nullopt;
        return QVariant(int(*v));
    }
    case FieldType::Float: {
        const auto v = parseFloat(text);
        if (!v)
            return std::nullopt;
        return QVariant(*v);
    }
    case FieldType::Boolean: {
        const QString s = text.trimmed().toLower();
        // Matching ignores case. Any other text, such as "y", is not a valid value.
        if (s == u"true" || s == u"1" || s == u"yes")
            return QVariant(true);
        if (s == u"false" || s == u"0" || s == u"no")
            return QVariant(false);
        return std::nullopt;
    }
    case FieldType::Date: {
        const auto d = parseDate(text);
        if (!d)
            return std::nullopt;
        return QVariant(*d);
    }
    case FieldType::Bytes:
    case FieldType::Picture: {
        // Accepts hex or base64 text; see decodeBinaryText.
        const auto b = decodeBinaryText(text);
        if (!b)
            return std::nullopt;
        return QVariant(*b);
    }
    case FieldType::Text:
        // a memo (bin.hex with SUBTYPE Text or WideText) holds its text as it stands in the
        // attribute, like a string: the packet's encoding has already been read
        return QVariant(text);
    }
    return std::nullopt;
}

PacketField readField(QXmlStreamReader &r, const QString &source)
{
    // The line is taken before skipCurrentElement moves the reader past the element.
    const qint64 line = r.lineNumber();
    const QXmlStreamAttributes a = r.attributes();
    PacketField f;
    const QString attr = a.value(QLatin1String("attrname")).toString();
    // When fieldname is absent, attrname serves as the field name too. When attrname is empty, the
    // field name serves as the attribute.
    const QString name =
        a.hasAttribute(QLatin1String("fieldname")) ? a.value(QLatin1String("fieldname")).toString() : attr;
    if (attr.isEmpty() && name.isEmpty())
        fail(source, line, QStringLiteral("у поля нет имени"));
    f.attr = attr.isEmpty() ? name : attr;
    f.def.name = name;
    const QString type = a.value(QLatin1String("fieldtype")).toString().trimmed().toLower();
    f.subtype = a.value(QLatin1String("SUBTYPE")).toString().trimmed();
    const QString width = a.value(QLatin1String("WIDTH")).toString().trimmed();
    int widthValue = 0;
    if (!width.isEmpty()) {
        bool ok = false;
        widthValue = width.toInt(&ok);
        if (!ok || widthValue < 0)
            fail(source, line, QStringLiteral("неверная ширина поля \"%1\": %2").arg(name, width));
    }
    if (type == u"string" || type == u"string.uni") {
        f.def.type = FieldType::Text;
        f.uniWidth = type == u"string.uni";
        // WIDTH of a string.uni field is halved, rounding up: WIDTH 21 gives size 11.
        f.def.size = f.uniWidth ? (widthValue + 1) / 2 : widthValue;
    } else if (type == u"i1" || type == u"i2" || type == u"i4" || type == u"ui1" || type == u"ui2" || type == u"ui4") {
        // Signed and unsigned types of 1 to 4 bytes all become Integer, and SUBTYPE Autoinc makes
        // them AutoInc.
        f.def.type = f.subtype.compare(u"Autoinc", Qt::CaseInsensitive) == 0 ? FieldType::AutoInc : FieldType::Integer;
    } else if (type == u"i8" || type == u"r8" || type == u"r4" || type == u"fixed" || type == u"fixedfmt") {
        // i8 goes into a Float field, so its values pass through double.
        f.def.type = FieldType::Float;
    } else if (type == u"boolean") {
        f.def.type = FieldType::Boolean;
    } else if (type == u"date" || type == u"datetime" || type == u"sqldatetime") {
        f.def.type = FieldType::Date;
    } else if (type == u"bin.hex") {
        if (f.subtype.compare(u"Graphics", Qt::CaseInsensitive) == 0)
            f.def.type = FieldType::Picture;
        else if (f.subtype.compare(u"Text", Qt::CaseInsensitive) == 0 ||
                 f.subtype.compare(u"WideText", Qt::CaseInsensitive) == 0)
            f.def.type = FieldType::Text;
        else
            f.def.type = FieldType::Bytes;
    } else {
        // An unknown type stops the whole read; the field is not simply dropped.
        fail(source, line, QStringLiteral("неизвестный тип поля \"%1\": \"%2\"").arg(name, type));
    }
    // Only "true", in any letter case, sets these flags. Any other value leaves them false.
    if (a.value(QLatin1String("required")).toString().compare(u"true", Qt::CaseInsensitive) == 0)
        f.def.required = true;
    if (a.value(QLatin1String("readonly")).toString().compare(u"true", Qt::CaseInsensitive) == 0)
        f.def.readOnly = true;
    // Any content of FIELD is skipped, so the reader stands after the field's end tag for the next
    // readNextStartElement.
    r.skipCurrentElement();
    return f;
}

// rowState holds the RowState attribute, or 0 when it is absent. Bits 2 and 8 of it are tested
// when rows are kept or dropped.
struct RawRow {
    QVector<QVariant> values;
    int rowState = 0;
};

// The field of a row attribute: its attrname as written, else in another letter case; both looked
// up in a hash, so that a packet of many fields is read in time proportional to its size.
class AttrIndex {
public:
    void build(const std::vector<PacketField> &fields)
    {
        m_exact.clear();
        m_folded.clear();
        m_size = fields.size();
        // Insertion runs from the last field to the first, so an earlier field overwrites the
        // entry of a later field with the same attrname. The first one therefore wins in both
        // hashes.
        for (size_t i = fields.size(); i-- > 0;) {   // the first field of a name wins
            m_exact.insert(fields[i].attr, int(i));
            m_folded.insert(fields[i].attr.toCaseFolded(), int(i));
        }
    }
    size_t size() const { return m_size; }
    int position(QStringView attr) const
    {
        const auto hit = m_exact.constFind(attr.toString());
        if (hit != m_exact.constEnd())
            return *hit;
        // The case-folded lookup is only a fallback after an exact miss. -1 means no field has
        // this name.
        return m_folded.value(attr.toString().toCaseFolded(), -1);
    }

private:
    QHash<QString, int> m_exact, m_folded;
    // size_t(-1) matches no real field count, so the first readRow always builds the index.
    size_t m_size = size_t(-1);
};

// The encoding named in the XML declaration at the start of the text, or nothing.
std::optional<QString> declaredEncoding(const QByteArray &bytes)
{
    // Only the first 256 bytes are searched, read as Latin-1 so that every byte maps to one
    // character whatever the encoding.
    const QString head = QString::fromLatin1(bytes.left(256));
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = declaration.match(head);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).trimmed();
}

// The text with its encoding declaration saying UTF-8, as UTF-8 bytes.
QByteArray asUtf8Declared(const QString &text)
{
    QString out = text;
    // Only the value is replaced, with the attribute text before it kept. For example,
    // encoding='windows-1251' becomes encoding="UTF-8", so the reader does not decode the
    // converted UTF-8 bytes under the old name.
    static const QRegularExpression encoding(QStringLiteral("(<\\?xml\\s[^>]*?encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    out.replace(encoding, QStringLiteral("\\1\"UTF-8\""));
    return out.toUtf8();
}

}   // namespace

std::optional<QByteArray> decodeBinaryText(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which neither the hex check nor base64
    // accepts.
    QByteArray compact = text.toLatin1();
    compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    bool digits = compact.size() % 2 == 0, upper = false, lower = false;
    for (char c : compact) {
        digits = digits && std::isxdigit(static_cast<unsigned char>(c));
        upper = upper || (c >= 'A' && c <= 'F');
        lower = lower || (c >= 'a' && c <= 'f');
    }
    // Hex is taken first when every character is a hex digit, the count is even, and all letters
    // share one case. Mixed case such as "aB12" is tried as base64 first. An empty text passes the
    // hex test and gives an empty array.
    if (digits && !(upper && lower))
        return QByteArray::fromHex(compact);
    if (auto r = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors))
        return *r;
    // Hex digits that base64 refuses are still read as hex.
    if (digits)
        return QByteArray::fromHex(compact);
    return std::nullopt;
}

QByteArray xmlPacketAsUtf8(const QByteArray &bytes, const QString &source)
{
    // a byte-order mark or UTF-16 text: the reader knows them
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')))
        return bytes;
    const std::optional<QString> declared = declaredEncoding(bytes);
    if (declared) {
        const QString name = declared->toLower();
        // When UTF-8 is declared the bytes pass unchanged, even invalid ones, and the reader
        // reports any fault.
        if (name == u"utf-8" || name == u"utf8")
            return bytes;
        // The common names of Windows-1251 go through decodeCp1251. Any other name goes through
        // QStringDecoder, and the declaration is rewritten to UTF-8.
        if (name == u"windows-1251" || name == u"cp1251" || name == u"x-cp1251" || name == u"cp-1251")
            return asUtf8Declared(decodeCp1251(bytes));
        QStringDecoder decoder(declared->toLatin1().constData());
        if (!decoder.isValid())
            fail(source, 1, QStringLiteral("неизвестная кодировка \"%1\"").arg(*declared));
        return asUtf8Declared(decoder.decode(bytes));
    }
    // With no declaration, the decoded text is discarded and only the error flag is used. Valid
    // UTF-8 passes unchanged, and anything else is taken as Windows-1251.
    QStringDecoder utf8(QStringConverter::Utf8);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return bytes;
    return decodeCp1251(bytes).toUtf8();
}

// ---- Reading ------------------------------------------------------------------------------------

XmlPacketContent parseXmlPacket(const QByteArray &bytes, const QString &source)
{
    // The bytes are brought to UTF-8 before splitting, because the split scan reads markup as
    // single-byte characters and the reader must see the converted text.
    QXmlStreamReader r(splitLongStartTags(xmlPacketAsUtf8(bytes, source)));
    std::vector<PacketField> fields;
    bool sawFields = false;
    std::vector<RawRow> rows;
    QString changeLog;
    qint64 changeLogLine = 0;

    AttrIndex attrIndex;
    // Reads the current ROW. Its attributes, and those of any kMoreAttributesElement children,
    // fill one RawRow that has a slot for each declared field.
    auto readRow = [&]() {
        // The index is rebuilt only when the number of fields has changed since it was last built.
        if (attrIndex.size() != fields.size())
            attrIndex.build(fields);
        const qint64 line = r.lineNumber();
        RawRow row;
        // Slots that receive no attribute stay as null QVariants, which stand for no value.
        row.values.resize(int(fields.size()));
        // a row of very many fields comes split over several tags (XmlLongTags.h)
        QSet<QString> given;
        bool split = false;
        // Duplicate names are tracked only for a split row. Within one tag the reader itself
        // refuses a repeated attribute, but across the split tags only `given` can catch one.
        const auto take = [&](const QXmlStreamAttributes &attributes) {
            for (const QXmlStreamAttribute &a : attributes) {
                const QStringView an = a.name();
                if (split) {
                    const QString n = an.toString();
                    if (given.contains(n))
                        fail(source, line, QStringLiteral("атрибут \"%1\" указан дважды").arg(n));
                    given.insert(n);
                }
                // RowState gives the row's state and is never looked up as a field.
                if (an == u"RowState") {
                    const auto s = parseInteger(a.value().toString());
                    if (!s)
                        fail(source, line,
                             QStringLiteral("неверное состояние записи \"%1\"").arg(a.value().toString()));
                    row.rowState = int(*s);
                    continue;
                }
                const int pos = attrIndex.position(an);
                // An attribute that matches no declared field is ignored.
                if (pos < 0)
                    continue;   // an attribute of no declared field
                const PacketField &f = fields[size_t(pos)];
                const QString text = a.value().toString();
                // An empty attribute leaves a non-text field null, while an empty text is stored
                // as an empty string.
                if (text.isEmpty() && f.def.type != FieldType::Text)
                    continue;
                const auto v = convertValue(f, text);
                // The message quotes at most the first 40 characters of the value.
                if (!v)
                    fail(source, line,
                         QStringLiteral("недопустимое значение \"%1\" поля \"%2\"").arg(text.left(40), f.def.name));
                row.values[pos] = *v;
            }
        };
        const QXmlStreamAttributes first = r.attributes();
        // A split tag keeps exactly kAttributesPerTag attributes, so a tag with fewer has no
        // children carrying more attributes.
        split = first.size() >= kAttributesPerTag;
        take(first);
        // Other children are skipped. readNextStartElement returns false at ROW's end tag, which
        // leaves the reader after the row.
        while (r.readNextStartElement()) {   // nested packets of a row are not used
            if (r.name() == QLatin1String(kMoreAttributesElement))
                take(r.attributes());
            r.skipCurrentElement();
        }
        rows.push_back(std::move(row));
    };

    // No root element means either a parse error or a file with no element at all.
    if (!r.readNextStartElement()) {
        if (r.hasError())
            fail(source, r.lineNumber(), xmlErrorText(r));
        fail(source, r.lineNumber(), QStringLiteral("файл пуст или не является пакетом данных"));
    }
    if (r.name() != u"DATAPACKET")
        fail(source, r.lineNumber(),
             QStringLiteral("ожидался элемент DATAPACKET, найден \"%1\"").arg(r.name().toString()));
    // The children of DATAPACKET are taken in any order, and unknown ones are skipped.
    while (r.readNextStartElement()) {
        if (r.name() == u"METADATA") {
            while (r.readNextStartElement()) {
                if (r.name() == u"FIELDS") {
                    sawFields = true;
                    while (r.readNextStartElement()) {
                        if (r.name() == u"FIELD")
                            fields.push_back(readField(r, source));
                        else
                            r.skipCurrentElement();
                    }
                } else if (r.name() == u"PARAMS") {
                    // CHANGE_LOG is applied only after every row has been read. Its line is kept
                    // for error messages.
                    changeLog = r.attributes().value(QLatin1String("CHANGE_LOG")).toString();
                    changeLogLine = r.lineNumber();
                    r.skipCurrentElement();
                } else {
                    r.skipCurrentElement();
                }
            }
        } else if (r.name() == u"ROWDATA") {
            // Rows are converted as they are read, so the field list must already be complete.
            if (!sawFields)
                fail(source, r.lineNumber(), QStringLiteral("записи идут раньше описания полей"));
            while (r.readNextStartElement()) {
                if (r.name() == u"ROW")
                    readRow();
                else
                    r.skipCurrentElement();
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // readNextStartElement also returns false on an error, so the loops above end early, and the
    // error is reported here.
    if (r.hasError())
        fail(source, r.lineNumber(), xmlErrorText(r));
    // nothing but white space and comments may follow the packet
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            fail(source, r.lineNumber(), xmlErrorText(r));
        if (r.isStartElement())
            fail(source, r.lineNumber(), QStringLiteral("лишние данные после пакета"));
    }
    // A packet with a FIELDS element but no FIELD passes and gives a table with no fields.
    if (!sawFields)
        fail(source, r.lineNumber(), QStringLiteral("нет описания полей (METADATA/FIELDS)"));

    // Duplicate names would make the rows ambiguous.
    {
        QSet<QString> names;
        names.reserve(qsizetype(fields.size()));
        for (const PacketField &f : fields) {
            const QString folded = f.def.name.toCaseFolded();
            if (names.contains(folded))
                fail(source, 0, QStringLiteral("поле \"%1\" описано дважды").arg(f.def.name));
            names.insert(folded);
        }
    }

    // Change log: triples "row original state" (rows counted from 1). A modification row carries
    // the changed values of its original row; deleted rows and originals of deletions are dropped.
    std::vector<bool> drop(rows.size(), false);
    // Each triple is row number, original row number, state. For example, "3 1 8" means row 3
    // holds changes to row 1: its non-null values are copied over row 1, and row 3 is dropped.
    if (!changeLog.trimmed().isEmpty()) {
        const QStringList parts = changeLog.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A word count that is not a multiple of three is refused before any triple is applied.
        if (parts.size() % 3 != 0)
            fail(source, changeLogLine, QStringLiteral("неверный журнал изменений"));
        for (qsizetype k = 0; k + 2 < parts.size(); k += 3) {
            const auto row = parseInteger(parts[k]), orig = parseInteger(parts[k + 1]),
                       state = parseInteger(parts[k + 2]);
            if (!row || !orig || !state)
                fail(source, changeLogLine, QStringLiteral("неверный журнал изменений"));
            // A triple that points outside the rows is ignored, not treated as an error.
            if (*row < 1 || *row > qint64(rows.size()) || *orig < 0 || *orig > qint64(rows.size()))
                continue;
            if ((*state & 8) && *orig > 0 && *orig != *row) {
                RawRow &target = rows[size_t(*orig - 1)];
                const RawRow &delta = rows[size_t(*row - 1)];
                // Only non-null values overwrite, so a field the change left empty keeps the
                // original's value.
                for (int i = 0; i < delta.values.size(); ++i)
                    if (!delta.values[i].isNull())
                        target.values[i] = delta.values[i];
                drop[size_t(*row - 1)] = true;
            }
        }
    }
    XmlPacketContent out;
    for (PacketField &f : fields)
        out.fields.push_back(f.def);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int st = rows[i].rowState;
        // Bit 2 drops deleted rows. Bit 8 drops every modification row, whether it was merged or
        // not.
        if (drop[i] || (st & 2) || (st & 8))
            continue;   // deleted, or a modification already merged (or without its original)
        // a text longer than its declared width widens the field rather than losing characters
        for (size_t k = 0; k < out.fields.size(); ++k) {
            FieldDef &f = out.fields[k];
            // A text field of WIDTH 10 holding a 14-character value leaves with size 14. A size of
            // 0 stays 0.
            if (f.type == FieldType::Text && f.size > 0 && !rows[i].values[int(k)].isNull())
                f.size = std::max<int>(f.size, int(rows[i].values[int(k)].toString().size()));
        }
        out.rows.push_back(std::move(rows[i].values));
    }
    return out;
}

void loadXmlPacket(Table &table, const QByteArray &bytes, const QString &source)
{
    // The packet is parsed completely before the table is touched, so a faulty file throws and
    // leaves the table as it was.
    const XmlPacketContent packet = parseXmlPacket(bytes, source);

    // The file's stored fields in its order, with the persistent attributes the table knows.
    std::vector<FieldDef> merged;
    std::vector<int> fromFile;   // merged position -> packet position (-1: calculated)
    for (size_t i = 0; i < packet.fields.size(); ++i) {
        FieldDef f = packet.fields[i];
        // Fields are matched by name through fieldIndex. Type and order come from the file,
        // default, minimum and maximum from the table, and required or readOnly is set when either
        // side sets it.
        const int known = table.fieldIndex(f.name);
        if (known >= 0) {
            const FieldDef &old = table.fieldDef(known);
            if (old.isCalculated())
                continue;   // the table computes this field; a stored copy is not used
            f.defaultValue = old.defaultValue;
            f.minValue = old.minValue;
            f.maxValue = old.maxValue;
            f.required = f.required || old.required;
            f.readOnly = f.readOnly || old.readOnly;
            // A text field takes the table's larger width unless the file gives a width of 0.
            if (f.type == FieldType::Text && old.type == FieldType::Text && old.size > f.size && f.size > 0)
                f.size = old.size;
        }
        merged.push_back(f);
        fromFile.push_back(int(i));
    }
    // Calculated fields at their own positions.
    for (int p = 0; p < table.fieldCount(); ++p) {
        const FieldDef &f = table.fieldDef(p);
        if (!f.isCalculated())
            continue;
        // Each calculated field goes back at its old index, or at the end if fewer fields come
        // before it. With table fields A, Calc, B and file fields A, B, the result is A, Calc, B.
        const size_t at = std::min<size_t>(size_t(p), merged.size());
        merged.insert(merged.begin() + qsizetype(at), f);
        fromFile.insert(fromFile.begin() + qsizetype(at), -1);
    }
    std::vector<QVector<QVariant>> rows;
    rows.reserve(packet.rows.size());
    for (const QVector<QVariant> &src : packet.rows) {
        // Calculated slots stay null. Every other slot copies the packet value at its mapped
        // position.
        QVector<QVariant> row(int(merged.size()));
        for (size_t k = 0; k < merged.size(); ++k)
            if (fromFile[k] >= 0)
                row[int(k)] = src[fromFile[k]];
        rows.push_back(std::move(row));
    }
    // The rows are built for the merged field list, so they are given only after setFields.
    table.emptyTable();
    table.setFields(merged);
    table.replaceRows(rows);
}

// ---- Writing ------------------------------------------------------------------------------------

bool isXmlName(const QString &name)
{
    // Accepts a letter or underscore, followed by letters, digits, _, ., - or combining marks. A
    // colon is refused, as is any name that starts with xml in any case.
    if (name.isEmpty())
        return false;
    const QChar first = name.at(0);
    if (!(first.isLetter() || first == u'_'))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c.isMark()))
            return false;
    return !name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive);
}

QString xmlAttrNameFor(const QString &name, const QStringList &taken)
{
    static const QHash<QChar, QString> translit = [] {
        // The Russian lower-case letters in order. `to` holds the Latin spelling of each at the
        // same index, with ъ and ь mapped to empty strings.
        const char16_t *from = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
        const char *to[] = {"a", "b", "v", "g", "d", "e", "e", "zh", "z",  "i",    "j", "k", "l", "m", "n",  "o", "p",
                            "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
        QHash<QChar, QString> h;
        for (int i = 0; from[i]; ++i)
            h.insert(QChar(from[i]), QString::fromLatin1(to[i]));
        return h;
    }();
    // A name made only of digits gets an F in front, so "123" becomes "F123".
    bool allDigits = !name.isEmpty();
    for (QChar c : name)
        allDigits = allDigits && c.isDigit();
    QString base;
    if (allDigits) {
        base = QStringLiteral("F") + name;
    } else {
        for (QChar ch : name) {
            const QChar low = ch.toLower();
            if (translit.contains(low)) {
                QString t = translit.value(low);
                // An upper-case letter capitalises the first Latin letter of its spelling, so Щ
                // gives Shch.
                if (ch != low && !t.isEmpty())
                    t[0] = t[0].toUpper();
                base += t;
            } else if (ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == u'_')) {
                base += ch;
            } else {
                base += u'_';
            }
        }
        // Runs of _ shrink to one and _ at either end is removed, so "Цена, руб." gives
        // "Cena_rub".
        while (base.contains(QStringLiteral("__")))
            base.replace(QStringLiteral("__"), QStringLiteral("_"));
        while (base.startsWith(u'_'))
            base.remove(0, 1);
        while (base.endsWith(u'_'))
            base.chop(1);
        if (base.isEmpty())
            base = QStringLiteral("F");
        // A result that is still not a valid name is prefixed, so "XmlData" gives "F_XmlData" and
        // "1st" gives "F_1st".
        if (!isXmlName(base))
            base = QStringLiteral("F_") + base;
    }
    QString candidate = base;
    // A suffix numbered from 2 is added until the name is free, so a second "Cena_rub" becomes
    // "Cena_rub_2".
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    return candidate;
}

// to_chars without a precision gives the shortest digits that read back to the same double.
// Exponents from -4 to 15 are written in plain form, the rest in scientific form. 1.5 gives "1.5",
// 100 gives "100.0", 0.00012 gives "0.00012", and 1e20 gives "1e+20".
QString xmlFloatText(double v)
{
    // -0.0 compares equal to 0, so both are written as "0.0".
    if (v == 0)
        return QStringLiteral("0.0");   // no negative zero in the files
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    // sci is "d[.ddd]e±XX": split into sign, digits and exponent
    const size_t e = sci.find('e');
    std::string mant = sci.substr(0, e);
    const int exp10 = std::stoi(sci.substr(e + 1));
    bool neg = false;
    if (!mant.empty() && mant[0] == '-') {
        neg = true;
        mant.erase(0, 1);
    }
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits += c;
    std::string out;
    if (exp10 >= -4 && exp10 < 16) {
        const int point = exp10 + 1;   // digits before the decimal point
        // A value below 1 is padded with zeros after the point: with exponent -4, point is -3 and
        // three zeros come before the digits.
        if (point <= 0) {
            out = "0." + std::string(size_t(-point), '0') + digits;
        } else if (point >= int(digits.size())) {
            out = digits + std::string(size_t(point) - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char eb[16];
        // %02d pads the exponent to at least two digits, so 1e-7 gives "1e-07".
        std::snprintf(eb, sizeof eb, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    }
    return QString::fromLatin1((neg ? "-" : "") + out);
}

QByteArray writeXmlPacket(const XmlPacketContent &content)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    // A standalone document. The newlines written as characters put each FIELD and each ROW on its
    // own line.
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    w.writeCharacters(QStringLiteral("\n"));

    // Names that are already valid are reserved first, so a generated attribute name never takes a
    // real field's name.
    QStringList taken;
    for (const FieldDef &f : content.fields)
        if (isXmlName(f.name))
            taken << f.name;
    QStringList attrs;
    for (const FieldDef &f : content.fields) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        QString attr = f.name;
        // A field whose name is not valid XML is written under a generated attrname, and its real
        // name goes into fieldname, which readField reads back.
        if (!isXmlName(f.name)) {
            attr = xmlAttrNameFor(f.name, taken);
            taken << attr;
            w.writeAttribute(QStringLiteral("fieldname"), xmlSafeText(f.name));
        }
        attrs << attr;
        w.writeAttribute(QStringLiteral("attrname"), attr);
        switch (f.type) {
        case FieldType::Text:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
            // WIDTH is written only for a positive size, and 0 means the width is left open.
            if (f.size > 0)
                w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size));
            break;
        case FieldType::Integer:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
            break;
        case FieldType::AutoInc:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Autoinc"));
            break;
        case FieldType::Float:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("r8"));
            break;
        case FieldType::Boolean:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("boolean"));
            break;
        case FieldType::Date:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("date"));
            break;
        case FieldType::Bytes:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("bin.hex"));
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Binary"));
            break;
        case FieldType::Picture:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("bin.hex"));
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Graphics"));
            break;
        }
        w.writeCharacters(QStringLiteral("\n"));
    }
    w.writeEndElement();   // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();   // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    w.writeCharacters(QStringLiteral("\n"));
    for (const QVector<QVariant> &row : content.rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (size_t i = 0; i < content.fields.size(); ++i) {
            // row.value returns a null QVariant past the end of the row, so a short row writes
            // nothing for the missing fields.
            const QVariant &v = row.value(int(i));
            if (v.isNull())
                continue;
            QString text;
            switch (content.fields[i].type) {
            case FieldType::Text:
                text = xmlSafeText(v.toString());
                break;
            case FieldType::Integer:
            case FieldType::AutoInc:
                text = QString::number(v.toInt());
                break;
            case FieldType::Float:
                text = xmlFloatText(v.toDouble());
                break;
            case FieldType::Boolean:
                text = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case FieldType::Date:
                text = v.toDate().toString(QStringLiteral("yyyyMMdd"));
                break;
            case FieldType::Bytes:
            case FieldType::Picture:
                // Upper-case hex is a single case, so decodeBinaryText reads it back as hex.
                text = QString::fromLatin1(v.toByteArray().toHex().toUpper());
                break;
            }
            // An empty text writes no attribute, so an empty string reads back as null.
            if (text.isEmpty())
                continue;
            w.writeAttribute(attrs[qsizetype(i)], text);
        }
        w.writeCharacters(QStringLiteral("\n"));
    }
    w.writeEndElement();   // ROWDATA
    w.writeEndElement();   // DATAPACKET
    w.writeEndDocument();
    buffer.close();
    // The file always ends with a newline.
    if (!out.endsWith('\n'))
        out.append('\n');
    return out;
}

QByteArray writeXmlPacket(const Table &table)
{
    // The rows of the whole table: a narrowed view is widened through a copy of the table.
    std::unique_ptr<Table> copy;
    const Table *src = &table;
    // Only the copy is read in this case, and the original table is left as it is.
    if (table.rowCount() != table.totalRowCount()) {
        copy = std::make_unique<Table>();
        copy->loadFromBytes(table.saveToBytes());
        src = copy.get();
    }
    XmlPacketContent content;
    std::vector<int> positions;
    for (int p = 0; p < src->fieldCount(); ++p) {
        // Calculated fields are not written, because loadXmlPacket restores them from the table.
        if (src->fieldDef(p).isCalculated())
            continue;
        content.fields.push_back(src->fieldDef(p));
        positions.push_back(p);
    }
    content.rows.reserve(size_t(src->rowCount()));
    for (int r = 0; r < src->rowCount(); ++r) {
        QVector<QVariant> row;
        row.reserve(int(positions.size()));
        for (int p : positions)
            row.push_back(src->valueAt(r, p));
        content.rows.push_back(std::move(row));
    }
    return writeXmlPacket(content);
}

}   // namespace kelvara
