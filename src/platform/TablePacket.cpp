/*
 * Writes the table's fields and stored values into a checksummed byte packet and reads such a
 * packet back. Writer appends little-endian values to a QByteArray, and Reader reads them within a
 * limit, throwing TableError on any overrun. loadFromBytes checks magic, CRC-32 and version and
 * reads fields and rows into local vectors. It hands them to replaceLoaded only after the whole
 * packet has been read, so a bad packet leaves the table unchanged. replaceLoaded keeps the known
 * attributes of fields the table already has; rowsReplaced then sorts, clears the changed flag and
 * moves the cursor to the first row.
 */
#include "platform/Table.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace kelvara {

// ---- Serialization ------------------------------------------------------------------------------
//
// Packet layout (little-endian):
//   "KVTB" u16 version(=1) u32 fieldCount
//   per field: u16 nameUnits, UTF-16LE name, u8 type, i32 size, u8 flags(1 required, 2 readOnly, 4 calc)
//   i32 nextAutoInc, u32 rowCount
//   per row, per stored field: u8 present, then Integer/AutoInc i32 | Float f64 | Text u32 units +
//   UTF-16LE | Date i64 Julian day | Boolean u8 | Bytes/Picture u32 length + bytes
//   u32 CRC-32 of everything before it

namespace {

constexpr char kMagic[4] = {'K', 'V', 'T', 'B'};
constexpr quint16 kPacketVersion = 1;
// Caps the field count read from a packet before anything is reserved.
constexpr quint32 kMaxFields = 4096;

quint32 crc32(const char *data, qsizetype len)
{
    // the CRC-32 of zlib, eight bytes a step ("slicing by 8")
    static const std::array<std::array<quint32, 256>, 8> table = [] {
        // t[0] is the usual one-byte table.
        std::array<std::array<quint32, 256>, 8> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[s] advances t[s-1] by one more byte, so a byte lying s places before the end of an
        // eight-byte block is looked up in t[s].
        for (quint32 i = 0; i < 256; ++i)
            for (size_t s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
        return t;
    }();
    // Starts and ends inverted, as standard CRC-32 does.
    quint32 c = 0xFFFFFFFFu;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    // The first four bytes are folded into the running CRC and the last four enter their tables
    // directly; the result equals that of the byte-by-byte loop below.
    for (; i + 8 <= len; i += 8) {
        const quint32 lo =
            c ^ (quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 | quint32(p[i + 3]) << 24);
        c = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^ table[4][lo >> 24] ^
            table[3][p[i + 4]] ^ table[2][p[i + 5]] ^ table[1][p[i + 6]] ^ table[0][p[i + 7]];
    }
    for (; i < len; ++i)
        c = table[0][(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    QByteArray out;
    template <typename T>
    void put(T v)
    {
        char b[sizeof(T)];
        // Copied through bytes and reversed on big-endian hosts, so the packet is little-endian on
        // every host.
        std::memcpy(b, &v, sizeof(T));
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            std::reverse(b, b + sizeof(T));
        out.append(b, sizeof(T));
    }
    void putText16(const QString &s, bool shortLength)
    {
        // Names use a 16-bit unit count and text values a 32-bit one.
        if (shortLength)
            put<quint16>(quint16(s.size()));
        else
            put<quint32>(quint32(s.size()));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // the units as they lie in memory, in one block
            out.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        } else {
            for (QChar c : s)
                put<quint16>(c.unicode());
        }
    }
};

class Reader {
public:
    // limit is the end of the readable data; the loader sets it before the CRC, so field data can
    // never read the checksum.
    Reader(const QByteArray &d, qsizetype end) : data(d), limit(end) {}
    const QByteArray &data;
    qsizetype limit;
    qsizetype pos = 0;

    void need(qsizetype n)
    {
        // Rejects negative sizes and any read past the limit.
        if (n < 0 || pos + n > limit)
            throw TableError(QStringLiteral("Пакет таблицы повреждён: неожиданный конец данных"));
    }
    template <typename T>
    T get()
    {
        need(sizeof(T));
        char b[sizeof(T)];
        std::memcpy(b, data.constData() + pos, sizeof(T));
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            std::reverse(b, b + sizeof(T));
        pos += sizeof(T);
        T v;
        std::memcpy(&v, b, sizeof(T));
        return v;
    }
    QString getText16(quint32 units)
    {
        need(qsizetype(units) * 2);
        // the units are little-endian UTF-16: copied as one block
        QString s(qsizetype(units), Qt::Uninitialized);
        if (units > 0)
            std::memcpy(s.data(), data.constData() + pos, size_t(units) * 2);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            for (QChar &c : s)
                c = QChar(qbswap(c.unicode()));
        pos += qsizetype(units) * 2;
        return s;
    }
    QByteArray getBytes(quint32 n)
    {
        need(qsizetype(n));
        QByteArray b = data.mid(pos, qsizetype(n));
        pos += qsizetype(n);
        return b;
    }
};

}   // namespace

QByteArray Table::saveToBytes() const
{
    Writer w;
    w.out.append(kMagic, 4);
    w.put<quint16>(kPacketVersion);
    w.put<quint32>(quint32(m_fields.size()));
    for (const FieldDef &f : m_fields) {
        w.putText16(f.name, true);
        w.put<quint8>(quint8(f.type));
        w.put<qint32>(f.size);
        // Calculated fields are flagged but get no value bytes, not even a presence byte.
        quint8 flags = 0;
        if (f.required)
            flags |= 1;
        if (f.readOnly)
            flags |= 2;
        if (f.isCalculated())
            flags |= 4;
        w.put<quint8>(flags);
    }
    w.put<qint32>(m_nextAutoInc);
    w.put<quint32>(quint32(m_rows.size()));
    // Rows are written in storage order, so loading keeps that order.
    for (const Row &r : m_rows) {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const FieldDef &f = m_fields[i];
            if (f.isCalculated())
                continue;
            const QVariant &v = r.values[int(i)];
            if (v.isNull()) {
                w.put<quint8>(0);
                continue;
            }
            w.put<quint8>(1);
            switch (f.type) {
            case FieldType::Integer:
            case FieldType::AutoInc:
                w.put<qint32>(v.toInt());
                break;
            case FieldType::Float:
                w.put<double>(v.toDouble());
                break;
            case FieldType::Text:
                w.putText16(v.toString(), false);
                break;
            case FieldType::Date:
                w.put<qint64>(v.toDate().toJulianDay());
                break;
            case FieldType::Boolean:
                w.put<quint8>(v.toBool() ? 1 : 0);
                break;
            case FieldType::Bytes:
            case FieldType::Picture: {
                const QByteArray b = v.toByteArray();
                w.put<quint32>(quint32(b.size()));
                w.out.append(b);
                break;
            }
            }
        }
    }
    // The checksum covers everything from the magic to the last row.
    w.put<quint32>(crc32(w.out.constData(), w.out.size()));
    return w.out;
}

void Table::loadFromBytes(const QByteArray &packet, qint64 maxRows)
{
    // The smallest packet is 22 bytes: magic 4, version 2, field count 4, key counter 4, row count
    // 4 and CRC 4.
    if (packet.size() < 4 + 2 + 4 + 4 + 4 + 4 || std::memcmp(packet.constData(), kMagic, 4) != 0)
        throw TableError(QStringLiteral("Пакет таблицы повреждён или имеет неизвестный формат"));
    const qsizetype body = packet.size() - 4;
    {
        // A separate reader over the whole packet reads the trailing CRC; the main reader stops at
        // body.
        Reader tail(packet, packet.size());
        tail.pos = body;
        if (tail.get<quint32>() != crc32(packet.constData(), body))
            throw TableError(QStringLiteral("Пакет таблицы повреждён: контрольная сумма не совпадает"));
    }
    Reader r(packet, body);
    // Skips the magic checked above.
    r.pos = 4;
    const quint16 version = r.get<quint16>();
    if (version != kPacketVersion)
        throw TableError(QStringLiteral("Неподдерживаемая версия пакета таблицы: %1").arg(version));
    const quint32 nFields = r.get<quint32>();
    if (nFields > kMaxFields)
        throw TableError(QStringLiteral("Пакет таблицы повреждён: слишком много полей"));

    std::vector<FieldDef> fields;
    fields.reserve(nFields);
    for (quint32 i = 0; i < nFields; ++i) {
        const quint16 nameLen = r.get<quint16>();
        FieldDef f;
        f.name = r.getText16(nameLen);
        const quint8 type = r.get<quint8>();
        // Type bytes outside the range from Integer to Picture are rejected.
        if (type < quint8(FieldType::Integer) || type > quint8(FieldType::Picture))
            throw TableError(QStringLiteral("Пакет таблицы повреждён: неизвестный тип поля"));
        f.type = FieldType(type);
        f.size = r.get<qint32>();
        const quint8 flags = r.get<quint8>();
        f.required = flags & 1;
        f.readOnly = flags & 2;
        // a calculated field has no stored values; its function is the table's own (replaceLoaded)
        if (flags & 4)
            f.calc = [](const Table &, const QVector<QVariant> &) { return QVariant(); };
        fields.push_back(f);
    }
    const qint32 nextAuto = r.get<qint32>();
    const quint32 nRows = r.get<quint32>();
    // Refuse counts the packet cannot hold before anything is allocated: each row takes at least
    // one byte per stored field (a row of calculated fields only would take none and is refused),
    // and every row holds a value for each field, calculated or not.
    const qint64 stored =
        std::count_if(fields.cbegin(), fields.cend(), [](const FieldDef &f) { return !f.isCalculated(); });
    const qint64 rowBytes = std::max<qint64>(stored, 1);
    const qint64 cells = qint64(nRows) * std::max<qint64>(qint64(fields.size()), 1);
    // Example: with three stored fields, 1000 rows need at least 3000 bytes left in the body, else
    // the count is refused.
    if (qint64(nRows) * rowBytes > qint64(body - r.pos) || cells > kMaxPacketCells || qint64(nRows) > maxRows)
        throw TableError(QStringLiteral("Пакет таблицы повреждён: неверное число записей (%1)").arg(nRows));
    std::vector<Row> rows;
    rows.reserve(nRows);
    qint32 maxAuto = 0;
    // Bookmarks are numbered afresh from 1 for the loaded rows.
    Bookmark nextId = 1;
    for (quint32 k = 0; k < nRows; ++k) {
        Row row;
        row.id = nextId++;
        row.values.resize(int(fields.size()));
        QVariant *values = row.values.data();
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &f = fields[i];
            if (f.isCalculated())
                continue;
            const quint8 present = r.get<quint8>();
            if (present == 0)
                continue;
            // A presence byte other than 0 or 1 marks a damaged packet.
            if (present != 1)
                throw TableError(QStringLiteral("Пакет таблицы повреждён: неверная отметка значения"));
            QVariant v;
            switch (f.type) {
            case FieldType::Integer:
                v = r.get<qint32>();
                break;
            case FieldType::AutoInc: {
                const qint32 a = r.get<qint32>();
                maxAuto = std::max(maxAuto, a);
                v = a;
                break;
            }
            case FieldType::Float:
                v = r.get<double>();
                break;
            case FieldType::Text:
                // need checks the length against the body before any copy.
                v = r.getText16(r.get<quint32>());
                break;
            case FieldType::Date: {
                // A day number that QDate cannot represent gives an invalid date and is refused.
                const QDate d = QDate::fromJulianDay(r.get<qint64>());
                if (!d.isValid())
                    throw TableError(QStringLiteral("Пакет таблицы повреждён: неверная дата"));
                v = d;
                break;
            }
            case FieldType::Boolean:
                v = bool(r.get<quint8>());
                break;
            case FieldType::Bytes:
            case FieldType::Picture:
                v = r.getBytes(r.get<quint32>());
                break;
            }
            values[i] = std::move(v);
        }
        rows.push_back(std::move(row));
    }
    // Reading must end exactly at the CRC; trailing bytes are refused.
    if (r.pos != body)
        throw TableError(QStringLiteral("Пакет таблицы повреждён: лишние данные в конце"));

    // Everything read: replace the table in one step.
    // a key is never handed out twice, even if the packet's counter lags behind its rows; a key at
    // the end of the 32-bit range would leave no next key
    const qint64 next = std::max<qint64>(nextAuto, qint64(maxAuto) + 1);
    // replaceRows clamps the counter, but here a packet whose highest key is the 32-bit maximum is
    // refused, since its next key would be past it.
    if (next > std::numeric_limits<qint32>::max())
        throw TableError(
            QStringLiteral("Пакет таблицы повреждён: ключ записи %1 вне допустимого диапазона").arg(next - 1));
    replaceLoaded(std::move(fields), std::move(rows), qint32(next), nextId);
}

// Takes over the other table's fields, rows and counters, then leaves that table with no fields or
// rows and lets it notify its own views.
void Table::adoptLoaded(Table &loaded)
{
    if (loaded.isEditing())
        loaded.cancel();
    replaceLoaded(std::move(loaded.m_fields), std::move(loaded.m_rows), loaded.m_nextAutoInc, loaded.m_nextId);
    loaded.m_fields.clear();
    loaded.m_fieldIndexCache.clear();
    loaded.m_foldedFieldIndex.clear();
    loaded.m_rows.clear();
    loaded.m_nextId = 1;
    // No fields remain, so there is no sort position either.
    loaded.m_sortPos = -1;
    loaded.rowsReplaced();
}

void Table::replaceLoaded(std::vector<FieldDef> &&fields, std::vector<Row> &&rows, qint32 nextAutoInc, Bookmark nextId)
{
    for (FieldDef &f : fields) {
        // Looked up among the current fields, which is why this loop runs before m_fields is
        // replaced.
        const int existing = fieldIndex(f.name);
        if (existing < 0)
            continue;
        // keep the persistent attributes of the field the table already knows
        const FieldDef &old = m_fields[size_t(existing)];
        f.defaultValue = old.defaultValue;
        f.minValue = old.minValue;
        f.maxValue = old.maxValue;
        f.required = old.required;
        f.readOnly = old.readOnly;
        // A known calculated field gets its function back in place of the placeholder set while
        // loading.
        if (f.isCalculated() && old.calc)
            f.calc = old.calc;
    }
    if (isEditing())
        cancel();
    m_fields = std::move(fields);
    // Field positions may differ now, so both name caches are dropped.
    m_fieldIndexCache.clear();
    m_foldedFieldIndex.clear();
    m_rows = std::move(rows);
    m_nextId = nextId;
    m_nextAutoInc = nextAutoInc;
    // The sort field is found again by name, giving -1 if the new fields lack it.
    m_sortPos = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
    rowsReplaced();
}

}   // namespace kelvara
