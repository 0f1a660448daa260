#pragma once
// TDataFile: the keyed container file a project is saved in.
//
// A container is a flat run of records and nothing else. Each record is a 152-byte header
// (marker 274, section name and value name as 36 UTF-16 units each, data length; little-endian)
// followed by its data. Header and data are scrambled separately with the code key: byte 0 stays,
// byte i is XORed with the low byte of key character (i - 1) mod key length.
//
// Every operation works on the open file directly: a search scans from the start, a write removes
// the old record of the same name (moving the tail of the file) and appends the new one at the end.
// Section and value names are compared without regard to letter case; the value name "$test" in a
// search matches every value of the section.
//
// Damage is refused, never guessed at: a wrong marker, a negative data length or data running past
// the end of the file raise DataFileError("Invalid file format."). A header cut short at the end of
// the file ends a search as if the file ended there; a write refuses such a file, since a record
// appended after the stray bytes could never be found again.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

#include <QIODevice>

namespace kelvara {

class DataFileError : public std::runtime_error {
public:
    explicit DataFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The font description a container stores: 18-byte head and the name.
struct DataFileFont {
    enum Style : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    enum Pitch : quint8 { DefaultPitch = 0, VariablePitch = 1, FixedPitch = 2 };

    quint8 charset = 1;   // character set number (1: default)
    quint32 color = 0;    // 32-bit colour value
    quint8 pitch = DefaultPitch;
    quint16 size = 8;   // points
    quint8 style = 0;   // Style bits
    QString name;

    bool operator==(const DataFileFont &) const = default;
};

class TDataFile {
public:
    static constexpr qint32 kMarker = 274;
    static constexpr int kHeaderSize = 152;
    static constexpr int kNameUnits = 36;   // per name field, the zero unit included
    static constexpr int kMaxNameLength = 35;
    static constexpr int kScalarBufferSize = 2048;
    static inline const QString kDefaultCodeKey = QStringLiteral("Qw7tLmRvB3nXcPzKj8FyEaUo2WsGk");
    static inline const QString kAnyValue = QStringLiteral("$test");

    // Opens FileName for reading and writing, creating an empty container when it is missing.
    // Raises DataFileError naming the path when the file cannot be opened or created.
    explicit TDataFile(const QString &FileName);
    // A container held in memory: every read and write works on *Bytes, which must outlive the
    // object. Used to read a project from its bytes and to build a project before it is saved.
    explicit TDataFile(QByteArray *Bytes);
    virtual ~TDataFile();

    TDataFile(const TDataFile &) = delete;
    TDataFile &operator=(const TDataFile &) = delete;

    QString CodeKey() const { return FCodeKey; }
    void SetCodeKey(const QString &Value) { FCodeKey = Value; }
    QString FileName() const { return FFileName; }
    // Number of records (a section with three values counts three times).
    int SectionCount();

    void GetSectionNames(QStringList &List);
    void GetValueNames(const QString &Section, QStringList &List);
    bool SectionExists(const QString &Section);
    bool ValueExists(const QString &Section, const QString &Ident);

    // Copies the record's unscrambled data into pBuf, at most BufSize bytes; returns the number of
    // bytes copied, or -1 when the record does not exist.
    int ReadData(const QString &Section, const QString &Ident, void *pBuf, int BufSize);
    // The record's whole unscrambled data, or nothing when the record does not exist.
    std::optional<QByteArray> ReadData(const QString &Section, const QString &Ident);
    // Replaces the stream's content with the record's data and positions it at its start; returns
    // the data length, or -1 (stream untouched) when the record does not exist.
    int ReadStream(const QString &Section, const QString &Ident, QIODevice &Stream);
    int ReadStream(const QString &Section, const QString &Ident, QByteArray &Stream);

    // Typed readers: the stored value, or Default when the record is missing or too short.
    QString ReadString(const QString &Section, const QString &Ident, const QString &Default);
    int ReadInteger(const QString &Section, const QString &Ident, int Default);
    double ReadDouble(const QString &Section, const QString &Ident, double Default);
    long double ReadExtended(const QString &Section, const QString &Ident, long double Default);
    QDateTime ReadDateTime(const QString &Section, const QString &Ident, const QDateTime &Default);
    bool ReadBoolean(const QString &Section, const QString &Ident, bool Default);
    // Clears the list, then fills it from the record if it exists.
    void ReadStrings(const QString &Section, const QString &Ident, QStringList &List);
    // Sets the whole font from the record when it exists and is at least 10 bytes long; returns
    // whether it did.
    bool ReadFont(const QString &Section, const QString &Ident, DataFileFont &Font);

    // Replaces the record of this name by a new one at the end of the file; returns Count.
    int WriteData(const QString &Section, const QString &Ident, const void *pBuf, int Count);
    // Writes the stream's whole content (from its start); returns the number of bytes written.
    int WriteStream(const QString &Section, const QString &Ident, QIODevice &Stream);
    int WriteStream(const QString &Section, const QString &Ident, const QByteArray &Stream);
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    void WriteDouble(const QString &Section, const QString &Ident, double Value);
    void WriteExtended(const QString &Section, const QString &Ident, long double Value);
    void WriteDateTime(const QString &Section, const QString &Ident, const QDateTime &Value);
    void WriteBoolean(const QString &Section, const QString &Ident, bool Value);
    // Each line followed by CR LF, in the Windows-1251 code page.
    void WriteStrings(const QString &Section, const QString &Ident, const QStringList &List);
    void WriteFont(const QString &Section, const QString &Ident, const DataFileFont &Font);

    // Removes the record if it exists: the rest of the file moves up and the file is cut.
    void Delete(const QString &Section, const QString &Ident);
    void DeleteSection(const QString &Section);

    // Scramble / unscramble a block in place. Writes use EncryptBuf, reads DecryptBuf; EncryptBuf
    // calls DecryptBuf, so overriding DecryptBuf changes both.
    virtual void EncryptBuf(void *pBuf, int BufLen);
    virtual void DecryptBuf(void *pBuf, int BufLen);

    // Days since 30 December 1899 with the time of day as the fraction (before that day the
    // fraction still counts forward from midnight: -1.25 is 29 December 1899, 06:00).
    static double DateTimeToDays(const QDateTime &Value);
    static QDateTime DaysToDateTime(double Days);

    // The text-list code page: Windows-1251, characters outside it become '?'.
    static QByteArray EncodeCp1251(const QString &Text);
    static QString DecodeCp1251(const QByteArray &Bytes);

private:
    struct Header {
        qint64 pos = 0;   // start of the header
        QString section;
        QString ident;
        qint32 length = 0;   // data bytes after the header
        qint64 dataPos() const { return pos + kHeaderSize; }
        qint64 end() const { return dataPos() + length; }
    };

    // Reads and unscrambles the header at `pos`. False when fewer than 152 bytes remain there;
    // raises "Invalid file format." for a wrong marker or a length that does not fit the file.
    bool ReadHeader(qint64 pos, Header &header);
    bool FindValue(const QString &Section, const QString &Ident, Header &header);
    // Reads `count` data bytes of the record (count <= length) and unscrambles them as one block.
    QByteArray ReadBlock(const Header &header, qint64 count);
    // Scalar readers: up to kScalarBufferSize bytes of the record, or nothing when it is missing
    // or shorter than `need`.
    std::optional<QByteArray> ReadScalar(const QString &Section, const QString &Ident, int need);
    // Checks that the whole file is well formed before it is changed.
    void CheckWholeFile();
    void CheckName(const QString &Name) const;
    void DeleteRecord(const Header &header);
    void Seek(qint64 pos);
    void Truncate(qint64 size);
    void WriteAt(qint64 pos, const QByteArray &bytes);

    static bool SameName(const QString &a, const QString &b);
    [[noreturn]] static void InvalidFormat();

    std::unique_ptr<QIODevice> FFile;   // the file, or a buffer over bytes in memory
    QString FFileName;
    QString FCodeKey;
};

}   // namespace kelvara
