// Container file: the on-disk record layout and scrambling are exactly as built by hand here; a
// write leaves one record per name, last in the file; lookups ignore letter case; damage (wrong
// marker, bad length, stray tail) is refused with "Invalid file format." and changes nothing.

#include "model/DataFile.h"
#include "platform/Extended80.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;
using kelvara::test::readAll;
using kelvara::test::writeAll;

namespace {

// Scrambling key the tests expect TDataFile to report as its default CodeKey; it is used here only
// through scramble below.
const QByteArray kKey = "Qw7tLmRvB3nXcPzKj8FyEaUo2WsGk";

// The scrambling rule, written out independently of the class.
QByteArray scramble(QByteArray block)
{
    // Byte 0 of each block stays as it is; byte i from 1 on is XORed with key byte i-1, the key
    // starting over after its last byte. The XOR undoes itself, so scrambling twice gives back the
    // block.
    for (qsizetype i = 1; i < block.size(); ++i)
        block[i] = char(block[i] ^ kKey[(i - 1) % kKey.size()]);
    return block;
}

QByteArray utf16Field(const QString &name)
{
    // A name field is 72 bytes: up to 36 UTF-16 units, little-endian, with the unused tail left
    // zero. A 36-unit name fills the field with no terminator, and longer names are cut.
    QByteArray field(72, '\0');
    for (qsizetype i = 0; i < name.size() && i < 36; ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), field.data() + 2 * i);
    return field;
}

// Unscrambled header of 4 + 72 + 72 + 4 = 152 bytes: marker, section name, value name and data
// length, with integers little-endian. The marker 274 is 0x0112, so its bytes are 12 01 00 00.
QByteArray plainHeader(const QString &section, const QString &ident, qint32 length, qint32 marker = 274)
{
    QByteArray h(4, '\0');
    qToLittleEndian<qint32>(marker, h.data());
    h += utf16Field(section);
    h += utf16Field(ident);
    QByteArray len(4, '\0');
    qToLittleEndian<qint32>(length, len.data());
    h += len;
    return h;
}

// One record as it lies on disk.
QByteArray diskRecord(const QString &section, const QString &ident, const QByteArray &data)
{
    // Header and data are scrambled as two separate blocks, so each restarts at key byte 0 and
    // leaves its own byte 0 as it is.
    return scramble(plainHeader(section, ident, qint32(data.size()))) + scramble(data);
}

// Four-byte little-endian integer, the stored form the tests expect from WriteInteger.
QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

class DataFileTest : public ::testing::Test {
protected:
    // Each test has its own temporary folder, so files written by one test never reach another.
    QString path(const QString &name = QStringLiteral("project.qtx2")) const { return dir.filePath(name); }

    // Passes only when f throws DataFileError with the format message. No throw is a failure, and
    // any other exception escapes and fails the test.
    template <typename F>
    void expectInvalidFormat(F &&f)
    {
        try {
            f();
            ADD_FAILURE() << "no error raised";
        } catch (const DataFileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format."));
        }
    }

    QTemporaryDir dir;
};

}   // namespace

TEST_F(DataFileTest, RecordLayoutOnDiskIsTheHandBuiltOne)
{
    {
        // Scoped so the file object is destroyed before the bytes are read back from disk.
        TDataFile file(path());
        EXPECT_EQ(file.CodeKey(), QString::fromLatin1(kKey));
        file.WriteInteger("Data", "FileVersion", 3);
        file.WriteString("Проект", "Имя", "Здание №1");
    }
    const QByteArray disk = readAll(path());
    QByteArray text;
    for (QChar c : QStringLiteral("Здание №1"))
        text += char(c.unicode() & 0xFF), text += char(c.unicode() >> 8);
    text += QByteArray(2, '\0');
    EXPECT_EQ(disk, diskRecord("Data", "FileVersion", int32(3)) + diskRecord("Проект", "Имя", text));

    // First header bytes: the marker's low byte as it is, then the marker bytes XOR 'Q', 'w', '7'.
    ASSERT_GE(disk.size(), 156);
    // Byte 0 is never scrambled, while bytes 1 to 3 are XORed with the first three key bytes.
    EXPECT_EQ(quint8(disk[0]), 0x12);
    EXPECT_EQ(quint8(disk[1]), 0x01 ^ 'Q');
    EXPECT_EQ(quint8(disk[2]), 0x00 ^ 'w');
    EXPECT_EQ(quint8(disk[3]), 0x00 ^ '7');
    // Data starts right after the 152-byte header. As its own block, its byte 0 is left as is, so
    // the integer 3 shows in the clear.
    EXPECT_EQ(quint8(disk[152]), 3);   // the data block starts unscrambled too
}

TEST_F(DataFileTest, MissingFileIsCreatedEmpty)
{
    // Opening a missing path creates an empty file, and every read then yields the caller's
    // default.
    TDataFile file(path());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);
    EXPECT_EQ(file.FileName(), path());
    EXPECT_EQ(file.SectionCount(), 0);
    EXPECT_EQ(file.ReadInteger("Data", "FileVersion", 1), 1);
    EXPECT_EQ(file.ReadString("Data", "X", "нет"), QStringLiteral("нет"));
    QByteArray stream = "keep";
    // -1 reports a missing value, and the caller's stream keeps its content.
    EXPECT_EQ(file.ReadStream("DataSet", "RoomDatabase", stream), -1);
    EXPECT_EQ(stream, "keep");
    EXPECT_FALSE(file.SectionExists("Data"));
}

TEST_F(DataFileTest, OpenFailureNamesThePath)
{
    const QString bad = dir.filePath("no/such/folder/p.qtx2");
    // The constructor itself throws when the file can't be opened, and its message must contain
    // the full path.
    try {
        TDataFile file(bad);
        ADD_FAILURE() << "opened";
    } catch (const DataFileError &e) {
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
}

TEST_F(DataFileTest, TypedValuesReadBackAfterReopening)
{
    const QDateTime when(QDate(2024, 3, 15), QTime(13, 45, 30, 250));
    DataFileFont font;
    font.charset = 204;
    font.color = 0x00FF8040;
    font.pitch = DataFileFont::FixedPitch;
    font.size = 12;
    font.style = DataFileFont::Bold | DataFileFont::Underline;
    font.name = QStringLiteral("Шрифт Arial");
    const long double extended = 1.0L / 3.0L;
    {
        TDataFile file(path());
        file.WriteInteger("Data", "Int", -123456789);
        file.WriteDouble("Data", "Double", -28.4);
        file.WriteExtended("Data", "Ext", extended);
        file.WriteExtended("Data", "T_nar", 36.7);
        file.WriteDateTime("Data", "When", when);
        file.WriteBoolean("Data", "IsClear", true);
        file.WriteBoolean("Data", "False", false);
        file.WriteString("Data", "Text", "Теплопритоки ёЁ");
        file.WriteString("Data", "Empty", "");
        file.WriteStrings("Data", "List", {"Первая строка", "", "third"});
        file.WriteFont("Data", "Font", font);
        QBuffer buffer;
        buffer.setData(QByteArray("\x00\x01\x02stream", 9));
        EXPECT_EQ(file.WriteStream("DataSet", "RoomDatabase", buffer), 9);
        EXPECT_EQ(file.WriteData("DataSet", "Raw", "abc", 3), 3);
    }
    TDataFile file(path());
    // SectionCount counts records, not distinct sections: 11 under "Data" plus 2 under "DataSet"
    // give 13.
    EXPECT_EQ(file.SectionCount(), 13);
    EXPECT_EQ(file.ReadInteger("Data", "Int", 0), -123456789);
    EXPECT_EQ(file.ReadDouble("Data", "Double", 0), -28.4);
    EXPECT_EQ(file.ReadExtended("Data", "Ext", 0), extended);
    // Written as extended and read back, 36.7 converts to exactly the same double.
    EXPECT_EQ(double(file.ReadExtended("Data", "T_nar", 0)), 36.7);
    EXPECT_EQ(file.ReadDateTime("Data", "When", {}), when);
    EXPECT_TRUE(file.ReadBoolean("Data", "IsClear", false));
    EXPECT_FALSE(file.ReadBoolean("Data", "False", true));
    EXPECT_EQ(file.ReadString("Data", "Text", {}), QStringLiteral("Теплопритоки ёЁ"));
    // A present but empty string value wins over the default "x".
    EXPECT_EQ(file.ReadString("Data", "Empty", "x"), QString());
    QStringList list{"old"};
    // ReadStrings replaces the list rather than adding to "old".
    file.ReadStrings("Data", "List", list);
    EXPECT_EQ(list, QStringList({"Первая строка", "", "third"}));
    DataFileFont readFont;
    EXPECT_TRUE(file.ReadFont("Data", "Font", readFont));
    EXPECT_EQ(readFont, font);

    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // The old content is longer than the stream. The checks below therefore prove that it is
    // replaced, not partly overwritten, and that the position is rewound to 0.
    target.write("previous content that is longer");
    EXPECT_EQ(file.ReadStream("DataSet", "RoomDatabase", target), 9);
    EXPECT_EQ(target.data(), QByteArray("\x00\x01\x02stream", 9));
    EXPECT_EQ(target.pos(), 0);
    char raw[8] = {};
    EXPECT_EQ(file.ReadData("DataSet", "Raw", raw, sizeof raw), 3);
    EXPECT_STREQ(raw, "abc");
    // The return is the number of bytes copied, capped at the given buffer size: 2 of the 3
    // stored.
    EXPECT_EQ(file.ReadData("DataSet", "Raw", raw, 2), 2);   // never past the caller's buffer
    EXPECT_EQ(file.ReadData("DataSet", "Missing", raw, sizeof raw), -1);
}

TEST_F(DataFileTest, StoredEncodingsOfScalarsAndTexts)
{
    TDataFile file(path());
    file.WriteStrings("S", "List", {"Ёж", "a"});
    file.WriteExtended("S", "E", 1.0);
    file.WriteBoolean("S", "B", true);
    file.WriteDateTime("S", "D", QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    // Lines are encoded in code page 1251, and each line ends in CR LF, the last one too: "Ёж"
    // becomes A8 E6.
    EXPECT_EQ(*file.ReadData("S", "List"), QByteArray("\xA8\xE6\r\na\r\n"));
    // Extended values are 10-byte x87 reals stored little-endian: 1.0 has mantissa
    // 0x8000000000000000 followed by exponent 0x3FFF.
    EXPECT_EQ(*file.ReadData("S", "E"), QByteArray::fromHex("0000000000000080ff3f"));
    EXPECT_EQ(*file.ReadData("S", "B"), QByteArray("\x01"));
    // A date-time is stored as a double count of days, so ReadDouble can read it: 2024-01-01 12:00
    // is 45292 days plus half a day.
    EXPECT_EQ(file.ReadDouble("S", "D", 0), 45292.5);
}

TEST(DataFileDates, DaysSinceTheEndOf1899)
{
    struct Case {
        double days;
        QDateTime when;
    };
    // For negative values the whole days and the time of day are kept apart: -1.25 is day -1,
    // 1899-12-29, plus a quarter day, 06:00. It is not 1.25 days back from the start.
    const Case cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {45292.5, QDateTime(QDate(2024, 1, 1), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
    };
    for (const Case &c : cases) {
        // Exact equality works because every fraction used here is exact in binary.
        EXPECT_EQ(TDataFile::DateTimeToDays(c.when), c.days);
        EXPECT_EQ(TDataFile::DaysToDateTime(c.days), c.when);
    }
    // A value that is not a number, or one far outside any date, gives an invalid date-time rather
    // than an error.
    EXPECT_FALSE(TDataFile::DaysToDateTime(std::nan("")).isValid());
    EXPECT_FALSE(TDataFile::DaysToDateTime(1e300).isValid());
}

TEST(DataFileCodePage, Cp1251CoversCyrillicAndMarksTheRest)
{
    const QString text = QStringLiteral("АЯаяЁёЇїЎў№€—«» abc");
    const QByteArray bytes = TDataFile::EncodeCp1251(text);
    EXPECT_EQ(bytes, QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8\xAF\xBF\xA1\xA2\xB9\x88\x97\xAB\xBB abc"));
    EXPECT_EQ(TDataFile::DecodeCp1251(bytes), text);
    // A character with no byte in the code page becomes "?".
    EXPECT_EQ(TDataFile::EncodeCp1251(QStringLiteral("中")), QByteArray("?"));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // Every one of the 256 byte values survives a decode followed by a re-encode.
    EXPECT_EQ(TDataFile::EncodeCp1251(TDataFile::DecodeCp1251(all)), all);
}

TEST_F(DataFileTest, TextListReaderHonoursByteOrderMarks)
{
    TDataFile file(path());
    const QString text = QStringLiteral("Строка 1\r\nline 2\rline 3\nlast");
    const QStringList expected{"Строка 1", "line 2", "line 3", "last"};
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : text)
        utf16le += char(c.unicode() & 0xFF), utf16le += char(c.unicode() >> 8);
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : text)
        utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xFF);
    // One stored form per detection path: a UTF-8 mark, a UTF-16LE mark, a UTF-16BE mark, and no
    // mark at all, which reads as code page 1251. CR LF, a lone CR and a lone LF each end a line.
    const QByteArray stored[] = {"\xEF\xBB\xBF" + text.toUtf8(), utf16le, utf16be, TDataFile::EncodeCp1251(text)};
    for (const QByteArray &data : stored) {
        // Each pass overwrites the same value, so only the current form is read back.
        file.WriteStream("S", "L", data);
        QStringList list;
        file.ReadStrings("S", "L", list);
        EXPECT_EQ(list, expected) << data.toHex().constData();
    }
}

TEST_F(DataFileTest, RewritingAValueLeavesOneRecordAtTheEnd)
{
    TDataFile file(path());
    file.WriteInteger("Data", "Shirota", 55);
    file.WriteInteger("Data", "Vlaga", 1);
    // Rewriting removes the old record and appends a new one, so "Shirota" now comes after
    // "Vlaga".
    file.WriteInteger("Data", "Shirota", 60);
    EXPECT_EQ(file.SectionCount(), 2);
    QStringList names;
    file.GetValueNames("Data", names);
    EXPECT_EQ(names, QStringList({"Vlaga", "Shirota"}));
    EXPECT_EQ(file.ReadInteger("Data", "Shirota", 0), 60);
    EXPECT_EQ(readAll(path()), diskRecord("Data", "Vlaga", int32(1)) + diskRecord("Data", "Shirota", int32(60)));
}

TEST_F(DataFileTest, NamesMatchWithoutRegardToCase)
{
    TDataFile file(path());
    file.WriteInteger("Data", "FileVersion", 3);
    file.WriteInteger("Раздел", "Ёмкость", 7);
    // "DATA" matches the existing section, so the section list below shows it once, as "Data".
    file.WriteInteger("DATA", "Other", 1);
    EXPECT_EQ(file.ReadInteger("DATA", "FILEVERSION", 0), 3);
    EXPECT_EQ(file.ReadInteger("data", "fileversion", 0), 3);
    EXPECT_EQ(file.ReadInteger("РАЗДЕЛ", "ёмкость", 0), 7);
    EXPECT_TRUE(file.ValueExists("раздел", "ЁМКОСТЬ"));
    // Value names are matched only within the given section, and "Ёмкость" lives in another
    // section.
    EXPECT_FALSE(file.ValueExists("Data", "Ёмкость"));
    EXPECT_TRUE(file.SectionExists("data"));
    EXPECT_TRUE(file.SectionExists("Раздел"));
    EXPECT_FALSE(file.SectionExists("DataSet"));

    QStringList sections;
    file.GetSectionNames(sections);
    EXPECT_EQ(sections, QStringList({"Data", "Раздел"}));
    QStringList values;
    file.GetValueNames("data", values);
    EXPECT_EQ(values, QStringList({"FileVersion", "Other"}));

    // Writing under another spelling replaces the value rather than adding one.
    file.WriteInteger("data", "FILEVERSION", 4);
    // Still three records: the replaced record is removed, not kept beside the new one.
    EXPECT_EQ(file.SectionCount(), 3);
    EXPECT_EQ(file.ReadInteger("Data", "FileVersion", 0), 4);
}

TEST_F(DataFileTest, RecordsTooShortForTheTypeReadTheDefault)
{
    TDataFile file(path());
    // Two bytes are too few for an integer, a double or an extended, so those reads give the
    // default. A boolean needs one byte, and 0x05 reads as true.
    file.WriteData("Data", "Short", "\x05\x00", 2);
    file.WriteData("Data", "Empty", nullptr, 0);
    EXPECT_EQ(file.ReadInteger("Data", "Short", -1), -1);
    EXPECT_EQ(file.ReadDouble("Data", "Short", 2.5), 2.5);
    EXPECT_EQ(file.ReadExtended("Data", "Short", 1.5L), 1.5L);
    EXPECT_TRUE(file.ReadBoolean("Data", "Short", false));
    // An empty record is too short even for a boolean, so the default comes back.
    EXPECT_TRUE(file.ReadBoolean("Data", "Empty", true));
    DataFileFont font;
    font.name = "keep";
    // ReadFont reports failure and leaves the passed font as it was.
    EXPECT_FALSE(file.ReadFont("Data", "Short", font));
    EXPECT_EQ(font.name, "keep");
    EXPECT_EQ(file.ReadData("Data", "Empty"), QByteArray());
}

TEST_F(DataFileTest, LongRecordsReadThroughScalarReadersUseTheirStart)
{
    TDataFile file(path());
    // Scalar readers use only the first bytes of a longer record, while ReadData still returns all
    // of it.
    QByteArray data = int32(42) + QByteArray(5000, 'x');
    file.WriteStream("Data", "Long", data);
    EXPECT_EQ(file.ReadInteger("Data", "Long", 0), 42);
    EXPECT_EQ(*file.ReadData("Data", "Long"), data);
    const QString longText(3000, QChar(u'ж'));
    // 3000 UTF-16 units make a data block of 6002 bytes with the terminator.
    file.WriteString("Data", "LongText", longText);
    EXPECT_EQ(file.ReadString("Data", "LongText", {}), longText);
}

TEST_F(DataFileTest, DeleteMovesTheTailUpAndCutsTheFile)
{
    {
        TDataFile file(path());
        file.WriteInteger("A", "One", 1);
        file.WriteString("B", "Two", "два");
        file.WriteInteger("A", "Three", 3);
        file.WriteBoolean("C", "Four", true);
        // Delete matches names regardless of case. The second call finds nothing and leaves the
        // file unchanged.
        file.Delete("b", "two");
        file.Delete("B", "Two");   // already gone: nothing happens
    }
    // Records after the deleted one move up, and the file shrinks by the removed record's full
    // length.
    EXPECT_EQ(readAll(path()), diskRecord("A", "One", int32(1)) + diskRecord("A", "Three", int32(3)) +
                                   diskRecord("C", "Four", QByteArray("\x01")));
    {
        TDataFile file(path());
        // DeleteSection removes every record of the section, here both records under "A".
        file.DeleteSection("a");
        EXPECT_FALSE(file.SectionExists("A"));
        EXPECT_TRUE(file.ReadBoolean("C", "Four", false));
    }
    EXPECT_EQ(readAll(path()), diskRecord("C", "Four", QByteArray("\x01")));
}

TEST(DataFileInMemory, WritesReplacesDeletesAndRefusesDamageLikeAFile)
{
    // The in-memory container starts from the record already in the array and writes straight into
    // it.
    QByteArray bytes = diskRecord("Extra", "Note", QByteArray("x"));
    {
        TDataFile file(&bytes);
        file.WriteInteger("A", "One", 1);
        file.WriteString("B", "Two", "два");
        file.WriteInteger("A", "One", 11);   // replaced: moves to the end
        file.Delete("Extra", "Note");
        EXPECT_EQ(file.ReadInteger("a", "one", 0), 11);
        EXPECT_EQ(file.ReadString("B", "Two", ""), "два");
    }
    EXPECT_EQ(bytes,
              diskRecord("B", "Two", QByteArray::fromHex("3404320430040000")) + diskRecord("A", "One", int32(11)));
    QByteArray damaged = bytes + "stray";
    TDataFile file(&damaged);
    // The stray tail makes the array an invalid container, so the write throws and the array keeps
    // its bytes.
    EXPECT_THROW(file.WriteInteger("A", "Two", 2), DataFileError);
    EXPECT_EQ(damaged, bytes + "stray");
}

TEST_F(DataFileTest, WrongMarkerFailsEveryReadAndChangesNothing)
{
    // Same layout as a good record, but with marker 275.
    QByteArray bad = scramble(plainHeader("Data", "Shirota", 4, 275)) + scramble(int32(55));
    const QByteArray disk = bad + diskRecord("Data", "FileVersion", int32(3));
    writeAll(path(), disk);

    TDataFile file(path());
    // The damaged record comes first, so even the good record behind it can't be reached: every
    // read, count and write throws.
    expectInvalidFormat([&] { file.ReadInteger("Data", "FileVersion", 1); });
    expectInvalidFormat([&] { file.SectionExists("Data"); });
    expectInvalidFormat([&] { file.SectionCount(); });
    expectInvalidFormat([&] {
        QStringList l;
        file.GetSectionNames(l);
    });
    expectInvalidFormat([&] { file.WriteInteger("Data", "FileVersion", 3); });
    expectInvalidFormat([&] { file.Delete("Data", "FileVersion"); });
    EXPECT_EQ(readAll(path()), disk);

    // A file that is not a container at all.
    writeAll(path("text.qtx2"), QByteArray(400, 'z'));
    TDataFile text(path("text.qtx2"));
    expectInvalidFormat([&] { text.ReadInteger("Data", "FileVersion", 1); });
}

TEST_F(DataFileTest, DamagedDataLengthIsRefusedWithoutAllocation)
{
    const QByteArray good = diskRecord("Data", "FileVersion", int32(3));
    // A length reaching exactly the end of the file: the bad record's own 4 data bytes plus the
    // whole good record.
    const qint32 toTheEnd = qint32(4 + good.size());   // the bad record swallows the good one
    // The cases are a negative length; -152, which would send the next record back to offset 0,
    // the same header; one byte past the end; and two lengths far beyond the file size.
    for (qint32 length : {-1, -152, toTheEnd + 1, 1 << 30, 0x7FFFFFFF}) {
        SCOPED_TRACE(length);
        // A record claiming `length` bytes while 4 follow, then the good record.
        const QByteArray disk = scramble(plainHeader("Data", "Bad", length)) + scramble(int32(1)) + good;
        writeAll(path(), disk);
        TDataFile file(path());
        expectInvalidFormat([&] { file.ReadData("Data", "Bad"); });
        expectInvalidFormat([&] { file.ReadInteger("Data", "FileVersion", 0); });
        expectInvalidFormat([&] { file.SectionCount(); });
        expectInvalidFormat([&] { file.WriteInteger("Data", "X", 1); });
        EXPECT_EQ(readAll(path()), disk);
    }
    // Exactly up to the end of the file is a whole record.
    writeAll(path(), scramble(plainHeader("Data", "Bad", toTheEnd)) + scramble(int32(1)) + good);
    TDataFile file(path());
    // The good record is now data inside "Bad", so only one record is seen.
    EXPECT_EQ(file.SectionCount(), 1);
    EXPECT_EQ(file.ReadData("Data", "Bad")->size(), toTheEnd);
}

TEST_F(DataFileTest, HeaderCutShortEndsTheScanButRefusesWrites)
{
    // The 100 stray bytes are fewer than a 152-byte header, so the scan stops there and reads
    // still work.
    const QByteArray disk = diskRecord("Data", "FileVersion", int32(3)) + QByteArray(100, '\x12');
    writeAll(path(), disk);
    TDataFile file(path());
    EXPECT_EQ(file.ReadInteger("Data", "FileVersion", 0), 3);
    EXPECT_EQ(file.ReadInteger("Data", "Shirota", -1), -1);
    EXPECT_EQ(file.SectionCount(), 1);
    // A record appended after the stray bytes could never be found again.
    expectInvalidFormat([&] { file.WriteInteger("Data", "Shirota", 55); });
    EXPECT_EQ(readAll(path()), disk);
}

TEST_F(DataFileTest, NamesBeyondTheHeaderFieldAreRefused)
{
    TDataFile file(path());
    const QString longest(35, QChar(u'Щ'));
    // 35 units plus the zero terminator fill the 72-byte field. One unit more is refused when
    // writing.
    file.WriteInteger(longest, longest, 35);
    EXPECT_EQ(file.ReadInteger(longest, longest, 0), 35);
    EXPECT_THROW(file.WriteInteger(longest + "x", "v", 1), DataFileError);
    EXPECT_THROW(file.WriteInteger("s", longest + "x", 1), DataFileError);
    EXPECT_THROW(file.WriteInteger("s", "$test", 1), DataFileError);   // would match every value
    EXPECT_EQ(file.SectionCount(), 1);
}

TEST_F(DataFileTest, NameFillingTheWholeFieldReadsAsAllItsUnits)
{
    const QString full(36, QChar(u'n'));
    // A 36-unit name with no terminator can only come from a hand-built file, yet it reads in
    // full.
    writeAll(path(), diskRecord("Data", full, int32(9)));
    TDataFile file(path());
    QStringList values;
    file.GetValueNames("Data", values);
    EXPECT_EQ(values, QStringList({full}));
}

namespace {
// A container whose scrambling is switched off by overriding DecryptBuf alone.
class PlainDataFile : public TDataFile {
public:
    using TDataFile::TDataFile;
    // Writing and reading both go through DecryptBuf, so a no-op override leaves the file
    // unscrambled while it still reads back.
    void DecryptBuf(void *, int) override {}
};
}   // namespace

TEST_F(DataFileTest, ScramblingFollowsDecryptBufAndTheCodeKey)
{
    {
        PlainDataFile file(path("plain.qtx2"));
        file.WriteInteger("Data", "FileVersion", 3);
        EXPECT_EQ(file.ReadInteger("Data", "FileVersion", 0), 3);
    }
    EXPECT_EQ(readAll(path("plain.qtx2")), plainHeader("Data", "FileVersion", 4) + int32(3));
    {
        TDataFile file(path("nokey.qtx2"));
        file.SetCodeKey(QString());
        file.WriteInteger("Data", "FileVersion", 3);
    }
    // With the key cleared, the file matches the unscrambled layout byte for byte.
    EXPECT_EQ(readAll(path("nokey.qtx2")), plainHeader("Data", "FileVersion", 4) + int32(3));
    // Read with the default key, the unscrambled file's marker is wrong.
    TDataFile file(path("nokey.qtx2"));
    // Reading with the default key XORs the plain marker bytes, so the marker check fails.
    expectInvalidFormat([&] { file.ReadInteger("Data", "FileVersion", 0); });
}
