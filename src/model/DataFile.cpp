/*
 * Reads and writes a keyed container of records, each a fixed header plus data, scrambled
 * byte-wise with the code key; every call works on the device directly with no cache. Lookups walk
 * the headers from offset 0 through ReadHeader, which also rejects damage, and FindValue leaves
 * the device positioned at the matching record's data. Writes check the whole file first, append
 * the new record and only then remove the old one, so a name keeps at most one record. The typed
 * readers and writers only encode values as bytes and pass them through ReadData / ReadScalar and
 * WriteData.
 */
#include "model/DataFile.h"

#include "platform/Cp1251.h"
#include "platform/Extended80.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelvara {

namespace {

const QString kInvalidFormat = QStringLiteral("Invalid file format.");

// Text up to the first zero unit of little-endian UTF-16 bytes (an odd last byte is ignored).
QString utf16UpToZero(const char *data, qsizetype bytes)
{
    // Each unit is appended as it stands, so surrogate pairs come back as pairs; a buffer without
    // a zero unit yields all its whole units.
    QString text;
    const qsizetype units = bytes / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(data + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// No terminator is added: WriteData pads the name fields with zeros, and WriteString and WriteFont
// append the zero unit themselves.
void appendUtf16(QByteArray &out, const QString &text)
{
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
}

// Splits text into lines at CR LF, CR or LF; a break at the very end adds no empty line.
QStringList splitLines(const QString &text)
{
    // Example: "a\r\n\r\nb" gives "a", "" and "b", while "a\r\nb\r\n" gives just "a" and "b",
    // which matches what WriteStrings produces from ["a", "b"].
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

}   // namespace

// ---- Open and close --------------------------------------------------------------------------

TDataFile::TDataFile(const QString &FileName)
    : FFile(std::make_unique<QFile>(FileName)), FFileName(FileName), FCodeKey(kDefaultCodeKey)
{
    // ReadWrite creates a missing file and keeps an existing one as it is.
    if (!FFile->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw DataFileError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(FileName, FFile->errorString()));
}

// The buffer is opened over the caller's array, so writes grow and truncations shrink that array
// itself.
TDataFile::TDataFile(QByteArray *Bytes) : FFile(std::make_unique<QBuffer>(Bytes)), FCodeKey(kDefaultCodeKey)
{
    FFile->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TDataFile::~TDataFile() = default;

// ---- Scrambling ------------------------------------------------------------------------------

void TDataFile::EncryptBuf(void *pBuf, int BufLen) { DecryptBuf(pBuf, BufLen); }

void TDataFile::DecryptBuf(void *pBuf, int BufLen)
{
    // The XOR is its own inverse, which is why EncryptBuf can simply call this; an empty key
    // leaves the bytes unchanged.
    const qsizetype keyLength = FCodeKey.size();
    if (keyLength == 0 || !pBuf)
        return;
    // The low bytes of the key, applied in turn from byte 1 on. The key is laid out repeatedly in
    // a block of whole keys so that the bytes are scrambled a block at a time.
    auto *bytes = static_cast<unsigned char *>(pBuf);
    constexpr qsizetype kBlock = 4096;
    // A key longer than the block cannot fit in the pattern, so each byte takes its key byte
    // directly.
    if (keyLength > kBlock) {
        for (int i = 1; i < BufLen; ++i)
            bytes[i] ^= static_cast<unsigned char>(FCodeKey.at((i - 1) % keyLength).unicode() & 0xFF);
        return;
    }
    // The block is a whole number of keys, so every block starts again at key character 0; with a
    // 3-character key the period is 1365 * 3 = 4095, and bytes 1 and 4096 both take key[0].
    const qsizetype period = (kBlock / keyLength) * keyLength;
    unsigned char pattern[kBlock];
    // Only as much pattern as the buffer needs is built; a buffer of 0 or 1 bytes builds none and
    // changes nothing, since byte 0 is never scrambled.
    const qsizetype used = std::min<qsizetype>(period, qsizetype(std::max(BufLen - 1, 0)));
    for (qsizetype k = 0, j = 0; k < used; ++k, j = j + 1 == keyLength ? 0 : j + 1)
        pattern[k] = static_cast<unsigned char>(FCodeKey.at(j).unicode() & 0xFF);
    // Blocks start at byte 1, so pattern[k] lands on byte i + k, which takes key character (i + k
    // - 1) mod key length.
    for (qsizetype i = 1; i < BufLen; i += period) {
        const qsizetype n = std::min<qsizetype>(period, BufLen - i);
        unsigned char *block = bytes + i;
        // eight bytes a step, the rest one at a time
        qsizetype k = 0;
        for (; k + 8 <= n; k += 8) {
            quint64 b, p;
            std::memcpy(&b, block + k, 8);
            std::memcpy(&p, pattern + k, 8);
            b ^= p;
            std::memcpy(block + k, &b, 8);
        }
        for (; k < n; ++k)
            block[k] ^= pattern[k];
    }
}

// ---- Low-level file access -------------------------------------------------------------------

void TDataFile::InvalidFormat() { throw DataFileError(kInvalidFormat); }

bool TDataFile::SameName(const QString &a, const QString &b)
{
    // Names are matched case-insensitively by Qt's comparison, so "Rooms" and "ROOMS" name the
    // same section.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

void TDataFile::Seek(qint64 pos)
{
    if (!FFile->seek(pos))
        throw DataFileError(
            QStringLiteral("Ошибка позиционирования в файле \"%1\": %2").arg(FFileName, FFile->errorString()));
}

void TDataFile::Truncate(qint64 size)
{
    // A real file is resized on disk; a memory buffer has its position returned to 0 and the array
    // it wraps cut to `size`.
    if (auto *file = qobject_cast<QFileDevice *>(FFile.get())) {
        if (!file->resize(size))
            throw DataFileError(QStringLiteral("Ошибка записи в файл \"%1\": %2").arg(FFileName, file->errorString()));
    } else if (auto *buffer = qobject_cast<QBuffer *>(FFile.get())) {
        buffer->seek(0);
        buffer->buffer().resize(size);
    }
}

void TDataFile::WriteAt(qint64 pos, const QByteArray &bytes)
{
    Seek(pos);
    // A short write counts as a failure, so the caller can roll back (see WriteData).
    if (FFile->write(bytes) != bytes.size())
        throw DataFileError(QStringLiteral("Ошибка записи в файл \"%1\": %2").arg(FFileName, FFile->errorString()));
}

bool TDataFile::ReadHeader(qint64 pos, Header &header)
{
    const qint64 size = FFile->size();
    // A shortfall here is not damage: the callers treat it as the end of the records, and
    // CheckWholeFile decides whether stray bytes are tolerated.
    if (size - pos < kHeaderSize)
        return false;   // cut short (or the end): the scan ends here
    Seek(pos);
    char raw[kHeaderSize];
    if (FFile->read(raw, kHeaderSize) != kHeaderSize)
        return false;
    // The header is unscrambled as a block of its own, starting at its byte 0, just as WriteData
    // scrambled it.
    DecryptBuf(raw, kHeaderSize);
    if (qFromLittleEndian<qint32>(raw) != kMarker)
        InvalidFormat();
    // Offsets follow the layout: marker at 0, section name at 4 (36 units = 72 bytes), value name
    // at 76, length at 76 + 72 = 148.
    const qint32 length = qFromLittleEndian<qint32>(raw + 148);
    // A length that is negative or runs past the end of the file marks a damaged record.
    if (length < 0 || length > size - pos - kHeaderSize)
        InvalidFormat();
    header.pos = pos;
    // The fields hold at most 35 units plus a zero, so reading up to the first zero recovers the
    // name.
    header.section = utf16UpToZero(raw + 4, 2 * kNameUnits);
    header.ident = utf16UpToZero(raw + 76, 2 * kNameUnits);
    header.length = length;
    return true;
}

bool TDataFile::FindValue(const QString &Section, const QString &Ident, Header &header)
{
    // With "$test" any value name matches, so the first record of the section in file order is
    // found.
    const bool anyValue = Ident == kAnyValue;
    qint64 pos = 0;
    Header h;
    while (ReadHeader(pos, h)) {
        if (SameName(h.section, Section) && (anyValue || SameName(h.ident, Ident))) {
            header = h;
            // Leaves the device at the data start; callers still seek again before reading.
            Seek(h.dataPos());
            return true;
        }
        // Records are visited in file order, and the first match wins.
        pos = h.end();
    }
    return false;
}

QByteArray TDataFile::ReadBlock(const Header &header, qint64 count)
{
    // Unscrambling depends only on the offset from the data start, so a prefix of the data decodes
    // correctly on its own.
    count = std::clamp<qint64>(count, 0, header.length);
    Seek(header.dataPos());
    QByteArray data = FFile->read(count);
    if (data.size() != count)
        throw DataFileError(QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(FFileName, FFile->errorString()));
    DecryptBuf(data.data(), int(data.size()));
    return data;
}

std::optional<QByteArray> TDataFile::ReadScalar(const QString &Section, const QString &Ident, int need)
{
    Header h;
    // A record shorter than the type needs, for example 2 bytes for ReadInteger's 4, counts as
    // missing, and the reader returns its Default.
    if (!FindValue(Section, Ident, h) || h.length < need)
        return std::nullopt;
    // Like a fixed 2048-byte buffer: a longer record is cut to it and unscrambled as such.
    return ReadBlock(h, std::min<qint64>(h.length, kScalarBufferSize));
}

void TDataFile::CheckWholeFile()
{
    const qint64 size = FFile->size();
    qint64 pos = 0;
    Header h;
    // Unlike a scan, any leftover bytes too short for a header are refused, because a record
    // appended after them would never be found.
    while (pos < size) {
        if (!ReadHeader(pos, h))
            InvalidFormat();   // stray bytes at the end
        pos = h.end();
    }
}

// 35 units plus the zero terminator fill the 36-unit field; an embedded zero would end the name
// early on reading.
void TDataFile::CheckName(const QString &Name) const
{
    if (Name.size() > kMaxNameLength)
        throw DataFileError(QStringLiteral("Имя \"%1\" длиннее %2 символов").arg(Name).arg(kMaxNameLength));
    if (Name.contains(QChar(0)))
        throw DataFileError(QStringLiteral("Имя \"%1\" содержит нулевой символ").arg(Name));
}

void TDataFile::DeleteRecord(const Header &header)
{
    const qint64 size = FFile->size();
    // Example: in a 1000-byte file, a record at 200 with 48 data bytes ends at 400; the 600-byte
    // tail is copied to 200 and the file is cut to 800.
    Seek(header.end());
    const QByteArray tail = FFile->read(size - header.end());
    if (tail.size() != size - header.end())
        throw DataFileError(QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(FFileName, FFile->errorString()));
    WriteAt(header.pos, tail);
    // The truncation runs after the tail is copied, so the bytes past the new end are only
    // duplicates of data that has already moved.
    Truncate(size - (header.end() - header.pos));
}

// ---- Names and counts ------------------------------------------------------------------------

int TDataFile::SectionCount()
{
    int count = 0;
    qint64 pos = 0;
    Header h;
    while (ReadHeader(pos, h)) {
        ++count;
        pos = h.end();
    }
    return count;
}

void TDataFile::GetSectionNames(QStringList &List)
{
    // Each name appears once, in the spelling of its first record, in file order; later spellings
    // that differ only in case are dropped.
    List.clear();
    qint64 pos = 0;
    Header h;
    while (ReadHeader(pos, h)) {
        const bool known =
            std::any_of(List.cbegin(), List.cend(), [&](const QString &name) { return SameName(name, h.section); });
        if (!known)
            List.append(h.section);
        pos = h.end();
    }
}

void TDataFile::GetValueNames(const QString &Section, QStringList &List)
{
    List.clear();
    qint64 pos = 0;
    Header h;
    while (ReadHeader(pos, h)) {
        // Names are listed as stored, one per record.
        if (SameName(h.section, Section))
            List.append(h.ident);
        pos = h.end();
    }
}

bool TDataFile::SectionExists(const QString &Section)
{
    Header h;
    // The "$test" wildcard matches the section's first record, whatever its value name.
    return FindValue(Section, kAnyValue, h);
}

bool TDataFile::ValueExists(const QString &Section, const QString &Ident)
{
    Header h;
    return FindValue(Section, Ident, h);
}

// ---- Reading ---------------------------------------------------------------------------------

int TDataFile::ReadData(const QString &Section, const QString &Ident, void *pBuf, int BufSize)
{
    const std::optional<QByteArray> data = ReadData(Section, Ident);
    if (!data)
        return -1;
    // A negative BufSize is treated as 0, so nothing is copied and 0 is returned for an existing
    // record.
    const int count = int(std::min<qsizetype>(data->size(), std::max(BufSize, 0)));
    if (count > 0)
        std::memcpy(pBuf, data->constData(), size_t(count));
    return count;
}

std::optional<QByteArray> TDataFile::ReadData(const QString &Section, const QString &Ident)
{
    Header h;
    if (!FindValue(Section, Ident, h))
        return std::nullopt;
    return ReadBlock(h, h.length);
}

int TDataFile::ReadStream(const QString &Section, const QString &Ident, QIODevice &Stream)
{
    const std::optional<QByteArray> data = ReadData(Section, Ident);
    if (!data)
        return -1;
    // A QBuffer gets the data as its whole array, whatever it held before, and is opened first if
    // needed.
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        if (!buffer->isOpen())
            buffer->open(QIODevice::ReadWrite);
        buffer->buffer() = *data;
        buffer->seek(0);
        return int(data->size());
    }
    // Any other device is opened read-write if it is closed, a file is emptied first, and the data
    // is written; a random-access device is then rewound to its start.
    if (!Stream.isOpen() && !Stream.open(QIODevice::ReadWrite))
        throw DataFileError(QStringLiteral("Поток не открыт для записи"));
    if (auto *file = qobject_cast<QFileDevice *>(&Stream))
        file->resize(0);
    if (!Stream.isSequential())
        Stream.seek(0);
    if (Stream.write(*data) != data->size())
        throw DataFileError(QStringLiteral("Ошибка записи в поток: %1").arg(Stream.errorString()));
    if (!Stream.isSequential())
        Stream.seek(0);
    return int(data->size());
}

int TDataFile::ReadStream(const QString &Section, const QString &Ident, QByteArray &Stream)
{
    std::optional<QByteArray> data = ReadData(Section, Ident);
    if (!data)
        return -1;
    Stream = std::move(*data);
    return int(Stream.size());
}

QString TDataFile::ReadString(const QString &Section, const QString &Ident, const QString &Default)
{
    const std::optional<QByteArray> data = ReadData(Section, Ident);
    if (!data)
        return Default;
    // Reading stops at the first zero unit, so a string that held U+0000 comes back cut there.
    return utf16UpToZero(data->constData(), data->size());
}

int TDataFile::ReadInteger(const QString &Section, const QString &Ident, int Default)
{
    const std::optional<QByteArray> data = ReadScalar(Section, Ident, 4);
    // The first 4 bytes are read as a little-endian signed integer; any bytes beyond them are
    // ignored.
    return data ? qFromLittleEndian<qint32>(data->constData()) : Default;
}

double TDataFile::ReadDouble(const QString &Section, const QString &Ident, double Default)
{
    const std::optional<QByteArray> data = ReadScalar(Section, Ident, 8);
    if (!data)
        return Default;
    // The 8 little-endian bytes are the double's bit pattern, copied back rather than converted.
    const quint64 bits = qFromLittleEndian<quint64>(data->constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

long double TDataFile::ReadExtended(const QString &Section, const QString &Ident, long double Default)
{
    const std::optional<QByteArray> data = ReadScalar(Section, Ident, kExtendedSize);
    // Needs kExtendedSize bytes, which decodeExtended turns from the stored 80-bit form.
    return data ? decodeExtended(data->constData()) : Default;
}

QDateTime TDataFile::ReadDateTime(const QString &Section, const QString &Ident, const QDateTime &Default)
{
    const std::optional<QByteArray> data = ReadScalar(Section, Ident, 8);
    if (!data)
        return Default;
    const quint64 bits = qFromLittleEndian<quint64>(data->constData());
    double days;
    std::memcpy(&days, &bits, sizeof days);
    // The stored double is in days since 30 December 1899; see DaysToDateTime.
    return DaysToDateTime(days);
}

bool TDataFile::ReadBoolean(const QString &Section, const QString &Ident, bool Default)
{
    const std::optional<QByteArray> data = ReadScalar(Section, Ident, 1);
    // Any nonzero first byte reads as true.
    return data ? data->at(0) != 0 : Default;
}

void TDataFile::ReadStrings(const QString &Section, const QString &Ident, QStringList &List)
{
    List.clear();
    const std::optional<QByteArray> data = ReadData(Section, Ident);
    if (!data)
        return;
    QString text;
    // A UTF-8 or UTF-16 byte-order mark selects that encoding and is itself dropped; without one
    // the bytes are read as Windows-1251, the form WriteStrings writes.
    if (data->startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data->mid(3));
    } else if (data->startsWith("\xFF\xFE") || data->startsWith("\xFE\xFF")) {
        const bool little = data->startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder.decode(data->mid(2));
    } else {
        text = DecodeCp1251(*data);
    }
    List = splitLines(text);
}

bool TDataFile::ReadFont(const QString &Section, const QString &Ident, DataFileFont &Font)
{
    const std::optional<QByteArray> data = ReadData(Section, Ident);
    // The fixed fields occupy bytes 0 to 8, so 10 bytes are enough for them; the name is read only
    // when there are bytes past the 18-byte head.
    if (!data || data->size() < 10)
        return false;
    const char *p = data->constData();
    DataFileFont font;
    font.charset = quint8(p[0]);
    font.color = qFromLittleEndian<quint32>(p + 1);
    font.pitch = quint8(p[5]);
    font.size = qFromLittleEndian<quint16>(p + 6);
    font.style = quint8(p[8]);
    if (data->size() > 18)
        font.name = utf16UpToZero(p + 18, data->size() - 18);
    // Font is left untouched on every return-false path, so a short record changes none of its
    // fields.
    Font = font;   // all six at once
    return true;
}

// ---- Writing ---------------------------------------------------------------------------------

int TDataFile::WriteData(const QString &Section, const QString &Ident, const void *pBuf, int Count)
{
    CheckName(Section);
    CheckName(Ident);
    // "$test" is refused in any letter case, because a search for it would match every value in
    // the section.
    if (SameName(Ident, kAnyValue))
        throw DataFileError(QStringLiteral("Имя \"%1\" зарезервировано").arg(Ident));
    // Zero bytes with a null buffer are allowed and write an empty record.
    if (Count < 0 || (Count > 0 && !pBuf))
        throw DataFileError(QStringLiteral("Неверная длина данных: %1").arg(Count));

    // A damaged file is refused before anything in it changes.
    CheckWholeFile();
    Header old;
    const bool replacing = FindValue(Section, Ident, old);

    // The header is built unscrambled (marker, two 72-byte zero-padded name fields, length) and
    // then scrambled as one 152-byte block, apart from the data.
    QByteArray header(kHeaderSize, '\0');
    qToLittleEndian<qint32>(kMarker, header.data());
    QByteArray names;
    appendUtf16(names, Section);
    names.resize(2 * kNameUnits, '\0');
    appendUtf16(names, Ident);
    names.resize(4 * kNameUnits, '\0');
    std::memcpy(header.data() + 4, names.constData(), size_t(names.size()));
    qToLittleEndian<qint32>(Count, header.data() + 148);
    EncryptBuf(header.data(), kHeaderSize);

    // The data is copied before scrambling, so the caller's buffer stays unchanged.
    QByteArray data(static_cast<const char *>(pBuf), Count);
    EncryptBuf(data.data(), Count);

    // The new record goes to the end first and the old one is removed after it: the result is the
    // same as removing first, but a failed write leaves the old value in place. On failure the
    // file is cut back to where it ended.
    const qint64 end = FFile->size();
    // Header and data go out in a single write at the old end of the file.
    try {
        WriteAt(end, header + data);
    } catch (...) {
        try {
            // Cutting back to `end` restores the file exactly, because nothing before `end` was
            // touched.
            Truncate(end);
        } catch (...) {
            // the write's failure is the one reported (below); a tail left behind is refused on open
        }
        throw;
    }
    // The old record lies before `end`, so its header position is still valid after the append,
    // and removing it moves the new record up with the rest of the tail.
    if (replacing)
        DeleteRecord(old);
    return Count;
}

int TDataFile::WriteStream(const QString &Section, const QString &Ident, QIODevice &Stream)
{
    QByteArray content;
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        // A QBuffer contributes its whole array, whatever its position or open mode.
        content = buffer->data();
    } else {
        // Any other device must already be readable; it is rewound if it allows seeking, and
        // everything from there to its end is stored.
        if (!Stream.isOpen() || !Stream.isReadable())
            throw DataFileError(QStringLiteral("Поток не открыт для чтения"));
        if (!Stream.isSequential())
            Stream.seek(0);
        content = Stream.readAll();
    }
    return WriteStream(Section, Ident, content);
}

int TDataFile::WriteStream(const QString &Section, const QString &Ident, const QByteArray &Stream)
{
    // The header's length field is a 32-bit signed number, so larger data cannot be recorded.
    if (Stream.size() > std::numeric_limits<qint32>::max())
        throw DataFileError(QStringLiteral("Слишком большой объем данных для записи"));
    return WriteData(Section, Ident, Stream.constData(), int(Stream.size()));
}

void TDataFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    QByteArray data;
    appendUtf16(data, Value);
    // A zero UTF-16 unit ends the text, which ReadString relies on to find the end.
    data.append(2, '\0');
    WriteStream(Section, Ident, data);
}

void TDataFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    char data[4];
    qToLittleEndian<qint32>(Value, data);
    WriteData(Section, Ident, data, 4);
}

void TDataFile::WriteDouble(const QString &Section, const QString &Ident, double Value)
{
    quint64 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    char data[8];
    qToLittleEndian<quint64>(bits, data);
    WriteData(Section, Ident, data, 8);
}

void TDataFile::WriteExtended(const QString &Section, const QString &Ident, long double Value)
{
    char data[kExtendedSize];
    encodeExtended(Value, data);
    WriteData(Section, Ident, data, kExtendedSize);
}

void TDataFile::WriteDateTime(const QString &Section, const QString &Ident, const QDateTime &Value)
{
    WriteDouble(Section, Ident, DateTimeToDays(Value));
}

void TDataFile::WriteBoolean(const QString &Section, const QString &Ident, bool Value)
{
    const char data = Value ? 1 : 0;
    WriteData(Section, Ident, &data, 1);
}

void TDataFile::WriteStrings(const QString &Section, const QString &Ident, const QStringList &List)
{
    QString text;
    for (const QString &line : List)
        text += line + QStringLiteral("\r\n");
    WriteStream(Section, Ident, EncodeCp1251(text));
}

void TDataFile::WriteFont(const QString &Section, const QString &Ident, const DataFileFont &Font)
{
    // Bytes 9 to 17 of the head stay zero; ReadFont reads the name from byte 18, after them.
    QByteArray data(18, '\0');
    data[0] = char(Font.charset);
    qToLittleEndian<quint32>(Font.color, data.data() + 1);
    data[5] = char(Font.pitch);
    qToLittleEndian<quint16>(Font.size, data.data() + 6);
    data[8] = char(Font.style);
    appendUtf16(data, Font.name);
    data.append(2, '\0');
    WriteStream(Section, Ident, data);
}

// ---- Deleting --------------------------------------------------------------------------------

void TDataFile::Delete(const QString &Section, const QString &Ident)
{
    Header h;
    // A missing record is not an error; nothing changes.
    if (FindValue(Section, Ident, h))
        DeleteRecord(h);
}

void TDataFile::DeleteSection(const QString &Section)
{
    Header h;
    // Each pass scans again from the start, because removing a record moves the ones after it.
    while (FindValue(Section, kAnyValue, h))
        DeleteRecord(h);
}

// ---- Conversions -----------------------------------------------------------------------------

namespace {
// Day 0 of the day count: day 1 is 31 December 1899, day -1 is 29 December 1899.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;
}   // namespace

double TDataFile::DateTimeToDays(const QDateTime &Value)
{
    // An invalid date-time is stored as 0, which reads back as 30 December 1899 at midnight.
    if (!Value.isValid())
        return 0;
    const qint64 days = kDayZero.daysTo(Value.date());
    const double fraction = double(Value.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // The time of day always counts forward from midnight, so before day 0 it is subtracted: 29
    // December 1899 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime TDataFile::DaysToDateTime(double Days)
{
    // Beyond some million years either way the value is not a date.
    if (!std::isfinite(Days) || std::fabs(Days) > 1e9)
        return {};
    double whole = std::trunc(Days);
    // The fraction's absolute value gives the time of day whatever the sign: -1.25 gives whole -1
    // and 0.25 * 86400000 = 21600000 ms, which is 06:00.
    qint64 msecs = std::llround(std::fabs(Days - whole) * kMsecsPerDay);
    // Example: 0.9999999999 rounds to 86400000 ms, so it becomes day 1 at 00:00 and not an
    // out-of-range time.
    if (msecs >= kMsecsPerDay) {   // rounded up to the next midnight
        msecs = 0;
        whole += 1;
    }
    return QDateTime(kDayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QByteArray TDataFile::EncodeCp1251(const QString &Text) { return encodeCp1251(Text); }

QString TDataFile::DecodeCp1251(const QByteArray &Bytes) { return decodeCp1251(Bytes); }

}   // namespace kelvara
