// The XML data packet reads every Xml_db file and writes it back to the same bytes; values of every
// type round-trip; odd but valid packets are read tolerantly; damaged ones fail naming file and line.

#include "platform/XmlPacket.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace kelvara;

namespace {

QByteArray packet(const QString &fields, const QString &rows, const QString &params = QStringLiteral("<PARAMS/>"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\">"
                          "<METADATA><FIELDS>%1</FIELDS>%3</METADATA><ROWDATA>%2</ROWDATA></DATAPACKET>\n")
        .arg(fields, rows, params)
        .toUtf8();
}

// Returns the parse error message, or an empty string if the bytes were read.
QString errorOf(const QByteArray &bytes)
{
    try {
        parseXmlPacket(bytes, QStringLiteral("bad.xml"));
    } catch (const TableError &e) {
        return e.message();
    }
    return QString();
}

}   // namespace

TEST(XmlPacket, EveryDataFileRoundTripsToTheSameBytes)
{
    const QDir dir(test::sourcePath(QStringLiteral("data/Xml_db")));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // The folder must hold exactly 35 packets, so a file lost from the data set fails here.
    ASSERT_EQ(files.size(), 35);
    for (const QString &name : files) {
        const QByteArray original = test::readAll(dir.filePath(name));
        Table t(name);
        loadXmlPacket(t, original, name);
        // Writing the loaded table must reproduce the original bytes exactly.
        EXPECT_EQ(writeXmlPacket(t), original) << name.toStdString();
    }
}

TEST(XmlPacket, ValuesOfEveryTypeRoundTrip)
{
    Table t;
    t.setFields({FieldDef::text(QStringLiteral("Имя поля"), 30), FieldDef::integer(QStringLiteral("6")),
                 FieldDef::floating(QStringLiteral("F")), FieldDef::boolean(QStringLiteral("B")),
                 FieldDef::date(QStringLiteral("D")), FieldDef::bytes(QStringLiteral("Blob")),
                 FieldDef::picture(QStringLiteral("Pic")), FieldDef::autoInc(QStringLiteral("Id"))});
    // The largest double and the smallest denormal check that float text survives at both ends of
    // the range.
    const double floats[] = {0.1,
                             -6.1,
                             1e16,
                             1.5e-5,
                             123456789.125,
                             1.0 / 3,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
    for (double f : floats) {
        t.append();
        // XML special characters, CR, LF, tab and Cyrillic must all survive escaping.
        t.setValue(0, QStringLiteral("a<b & \"c\"\r\n\tд"));
        // -2147483647 is one above the smallest 32-bit integer.
        t.setValue(1, -2147483647);
        t.setValue(2, f);
        t.setValue(3, true);
        // A leap day, so date text must hold February 29.
        t.setValue(4, QDate(2024, 2, 29));
        t.setValue(5, QByteArray("\x00\x01\xff", 3));
        t.setValue(6, QByteArray("BM"));
        t.post();
    }
    t.append();   // a row of empty values
    t.post();
    const QByteArray bytes = writeXmlPacket(t);
    // The Cyrillic name stays as fieldname while attrname is transliterated, and a name starting
    // with a digit gets an F in front.
    EXPECT_TRUE(bytes.contains("fieldname=\"Имя поля\" attrname=\"Imya_polya\""));
    EXPECT_TRUE(bytes.contains("fieldname=\"6\" attrname=\"F6\""));
    Table back;
    loadXmlPacket(back, bytes, QStringLiteral("t.xml"));
    ASSERT_EQ(back.fieldCount(), t.fieldCount());
    ASSERT_EQ(back.rowCount(), t.rowCount());
    for (int p = 0; p < t.fieldCount(); ++p) {
        EXPECT_EQ(back.fieldDef(p).name, t.fieldDef(p).name);
        EXPECT_EQ(back.fieldDef(p).type, t.fieldDef(p).type);
        EXPECT_EQ(back.fieldDef(p).size, t.fieldDef(p).size);
    }
    for (int r = 0; r < t.rowCount(); ++r)
        for (int p = 0; p < t.fieldCount(); ++p)
            EXPECT_EQ(back.valueAt(r, p), t.valueAt(r, p)) << r << "/" << p;
    // The last row, appended empty, reads back F as empty instead of 0.
    EXPECT_TRUE(back.valueAt(t.rowCount() - 1, 2).isNull());
}

TEST(XmlPacket, CharactersNoXmlHoldsAreLeftOutSoThePacketReadsBack)
{
    Table t;
    t.setFields({FieldDef::text(QStringLiteral("Name"), 30)});
    t.append();
    t.setValue(0, QString::fromUtf8("a\x01"
                                    "b") +
                      QChar(0xFFFE) + QChar(0xFDD0) + QChar(0xD800) + u'c' + QChar(0xD83D) + QChar(0xDE00) +
                      QChar(0xD83F) + QChar(0xDFFF) + u'\t');
    t.post();
    Table back;
    loadXmlPacket(back, writeXmlPacket(t), QStringLiteral("t.xml"));
    ASSERT_EQ(back.rowCount(), 1);
    // The control character, the noncharacters U+FFFE, U+FDD0 and U+1FFFF (the D83F DFFF pair) and
    // the lone surrogate D800 are dropped; the pair for U+1F600 and the tab stay.
    EXPECT_EQ(back.valueAt(0, 0).toString(), QStringLiteral("abc\U0001F600\t"));
}

TEST(XmlPacket, FloatTextIsShortestWithPointAndPythonForm)
{
    // The shortest digits that read back; whole values keep .0; exponents carry a sign and at
    // least two digits; exponent form starts at 1e16 and below 1e-4, as 1e15 and 0.0001 show; -0.0
    // loses its sign.
    const std::pair<double, const char *> cases[] = {
        {988.0, "988.0"},   {-6.1, "-6.1"},       {0.0, "0.0"},
        {-0.0, "0.0"},      {1e16, "1e+16"},      {1.5e-5, "1.5e-05"},
        {0.0001, "0.0001"}, {123.456, "123.456"}, {1e15, "1000000000000000.0"}};
    for (const auto &[v, text] : cases)
        EXPECT_EQ(xmlFloatText(v), QString::fromLatin1(text));
}

TEST(XmlPacket, ReadsTolerantly)
{
    // attribute order, unknown attributes and elements, string.uni width in bytes, i2, dateTime,
    // base64 in bin.hex, a change log with a modification and a deletion
    const QByteArray bytes =
        packet(QStringLiteral("<FIELD WIDTH=\"20\" fieldtype=\"string.uni\" attrname=\"N\" extra=\"x\"/>"
                              "<FIELD fieldtype=\"i2\" attrname=\"K\"><PARAM/></FIELD>"
                              "<FIELD attrname=\"D\" fieldtype=\"dateTime\"/>"
                              "<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/><UNKNOWN/>"),
               QStringLiteral("<ROW K=\"1\" N=\"один\" D=\"20240115T12:30:00000\" B=\"AAEC/w==\" zz=\"1\"/>"
                              "<ROW N=\"два\" K=\"2\"/><ROW N=\"три\" K=\"3\" RowState=\"4\"/>"
                              "<ROW K=\"20\" RowState=\"8\"/><ROW N=\"удалено\" RowState=\"2\"/><OTHER/>"),
               QStringLiteral("<PARAMS CHANGE_LOG=\"3 0 4 4 2 8 5 0 2\" LCID=\"1049\"/>"));
    // Unknown attributes such as zz and extra, and the UNKNOWN, PARAM and OTHER elements, are
    // skipped without error.
    const XmlPacketContent c = parseXmlPacket(bytes, QStringLiteral("t.xml"));
    ASSERT_EQ(c.fields.size(), 4u);
    EXPECT_EQ(c.fields[0].type, FieldType::Text);
    // WIDTH 20 on string.uni counts bytes, so the field holds 10 characters.
    EXPECT_EQ(c.fields[0].size, 10);
    EXPECT_EQ(c.fields[1].type, FieldType::Integer);
    EXPECT_EQ(c.fields[2].type, FieldType::Date);
    ASSERT_EQ(c.rows.size(), 3u);
    // dateTime becomes a Date field, so only the date is kept.
    EXPECT_EQ(c.rows[0][2].toDate(), QDate(2024, 1, 15));
    // AAEC/w== is base64 in a bin.hex field and is still decoded.
    EXPECT_EQ(c.rows[0][3].toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(c.rows[1][0].toString(), QStringLiteral("два"));
    EXPECT_EQ(c.rows[1][1].toInt(), 20);   // the modification merged into row 2
    EXPECT_EQ(c.rows[2][0].toString(), QStringLiteral("три"));
}

TEST(XmlPacket, LoadKeepsCalculatedFieldsAndAttributesOfKnownFields)
{
    Table t;
    FieldDef calc = FieldDef::floating(QStringLiteral("K_TP"));
    // row[2] is R in the table's own field order, not the packet's, where R comes second.
    calc.calc = [](const Table &, const QVector<QVariant> &row) { return QVariant(row[2].toDouble() * 2); };
    t.setFields(
        {FieldDef::text(QStringLiteral("NAME"), 10).setRequired(), calc, FieldDef::floating(QStringLiteral("R"))});
    // The packet lacks K_TP; NAME and R are matched by name and the table keeps its three fields.
    loadXmlPacket(t,
                  packet(QStringLiteral("<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"10\"/>"
                                        "<FIELD attrname=\"R\" fieldtype=\"r8\"/>"),
                         QStringLiteral("<ROW NAME=\"a\" R=\"1.5\"/>")),
                  QStringLiteral("t.xml"));
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.fieldDef(1).name, QStringLiteral("K_TP"));
    EXPECT_TRUE(t.fieldDef(0).required);
    // 1.5 × 2 = 3.0.
    EXPECT_DOUBLE_EQ(t.valueAt(0, 1).toDouble(), 3.0);
    // A load does not count as a change.
    EXPECT_FALSE(t.changedSinceLoad());
}

TEST(XmlPacket, DamagedPacketsFailNamingFileAndLine)
{
    const QByteArray good = test::readAll(test::sourcePath(QStringLiteral("data/Xml_db/db_ugol_korect.xml")));
    ASSERT_FALSE(good.isEmpty());
    QByteArray badNumber = good;
    // Putting x in front makes the first K3 value of the file not a number.
    badNumber.replace("K3=\"", "K3=\"x");
    QByteArray wrongTags = good;
    wrongTags.replace("</ROWDATA>", "</ROWDATAX>");
    QByteArray badRoot = good;
    // replace changes every occurrence, so both the opening and closing root tags are renamed.
    badRoot.replace("DATAPACKET", "PACKET");
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *line;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2), nullptr},
        {"wrong closing tag", wrongTags, nullptr},
        {"wrong root", badRoot, "строка 2"},
        {"bad number", badNumber, "строка 7"},
        {"empty", QByteArray(), nullptr},
        {"not xml", QByteArray("\x00\x01garbage", 9), nullptr},
        {"no fields", QByteArray("<DATAPACKET><ROWDATA/></DATAPACKET>"), nullptr},
        {"bad integer",
         packet(QStringLiteral("<FIELD attrname=\"I\" fieldtype=\"i4\"/>"), QStringLiteral("<ROW I=\"99999999999\"/>")),
         nullptr},
        {"bad type", packet(QStringLiteral("<FIELD attrname=\"I\" fieldtype=\"zzz\"/>"), QString()), nullptr},
        {"bad boolean",
         packet(QStringLiteral("<FIELD attrname=\"I\" fieldtype=\"boolean\"/>"), QStringLiteral("<ROW I=\"maybe\"/>")),
         nullptr},
        {"bad date",
         packet(QStringLiteral("<FIELD attrname=\"I\" fieldtype=\"date\"/>"), QStringLiteral("<ROW I=\"20241399\"/>")),
         nullptr},
    };
    for (const Case &c : cases) {
        const QString err = errorOf(c.bytes);
        EXPECT_TRUE(err.startsWith(QStringLiteral("Ошибка в файле \"bad.xml\", строка ")))
            << c.what << ": " << err.toStdString();
        if (c.line)
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.line))) << c.what << ": " << err.toStdString();
    }
    // the table is left as it was
    Table t;
    loadXmlPacket(t, good, QStringLiteral("db_ugol_korect.xml"));
    const int rows = t.rowCount();
    // After a good load, a failed one leaves the rows and the three fields as they were.
    EXPECT_THROW(loadXmlPacket(t, badNumber, QStringLiteral("bad.xml")), TableError);
    EXPECT_EQ(t.rowCount(), rows);
    EXPECT_EQ(t.fieldCount(), 3);
}

// Memo fields (bin.hex with SUBTYPE Text or WideText) hold their text as it stands in the
// attribute: text that happens to look like hex or base64 stays text, XML escapes are resolved,
// a Windows-1251 packet reads its Cyrillic; a memo read and written again reads back the same.
// Binary and graphics blobs are still decoded.
TEST(XmlPacket, MemoTextStandsAsItIsAndBlobsAreDecoded)
{
    const QString fields = QStringLiteral("<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                                          "<FIELD attrname=\"W\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>"
                                          "<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>");
    // M and B both hold CAFE, yet only B is decoded as hex; AbCd in M stays text though it is
    // valid base64.
    const XmlPacketContent c = parseXmlPacket(
        packet(fields,
               QStringLiteral("<ROW M=\"CAFE\" W=\"Окна на юг &amp; &quot;запад&quot;&#10;вторая строка\" B=\"CAFE\"/>"
                              "<ROW M=\"AbCd\" W=\"\"/>")),
        QStringLiteral("m.xml"));
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.fields[0].type, FieldType::Text);
    EXPECT_EQ(c.fields[1].type, FieldType::Text);
    EXPECT_EQ(c.rows[0][0].toString(), "CAFE");
    EXPECT_EQ(c.rows[0][1].toString(), QStringLiteral("Окна на юг & \"запад\"\nвторая строка"));
    EXPECT_EQ(c.rows[0][2].toByteArray(), QByteArray::fromHex("cafe"));
    EXPECT_EQ(c.rows[1][0].toString(), "AbCd");

    // written by the program and read again: the same text
    const XmlPacketContent again = parseXmlPacket(writeXmlPacket(c), QStringLiteral("again.xml"));
    ASSERT_EQ(again.rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        for (int k = 0; k < 2; ++k)   // an empty text is written as no value
            EXPECT_EQ(again.rows[r][k].toString(), c.rows[r][k].toString()) << r << "," << k;
        EXPECT_EQ(again.rows[r][2].toByteArray(), c.rows[r][2].toByteArray()) << r;
    }

    // a packet in Windows-1251 without a declaration: the memo's Cyrillic is read in that code page
    QByteArray cp1251 = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS><PARAMS/></METADATA>"
                        "<ROWDATA><ROW M=\"\xCE\xEA\xED\xE0\"/></ROWDATA></DATAPACKET>";
    EXPECT_EQ(parseXmlPacket(cp1251, "c.xml").rows.at(0).at(0).toString(), QStringLiteral("Окна"));
}

// A packet of many fields is read by looking its attributes up by name: every value lands in its
// field, whichever letter case the row uses (the time is measured by hand, not here).
TEST(XmlPacket, ManyFieldsLandInTheirFieldsByName)
{
    constexpr int kFields = 40000;
    QString fields, row;
    for (int i = 0; i < kFields; ++i) {
        fields += QStringLiteral("<FIELD attrname=\"F%1\" fieldtype=\"i4\"/>").arg(i);
        // Even indexes use f and odd ones F, so half the row's attributes differ in case from the
        // declared names.
        row += QStringLiteral(" %1%2=\"%2\"").arg(i % 2 ? "F" : "f").arg(i);
    }
    const XmlPacketContent c = parseXmlPacket(packet(fields, "<ROW" + row + "/>"), QStringLiteral("wide.xml"));
    ASSERT_EQ(c.fields.size(), size_t(kFields));
    ASSERT_EQ(c.rows.size(), 1u);
    // The first, second, a middle and the last field.
    for (int i : {0, 1, 12345, kFields - 1})
        EXPECT_EQ(c.rows[0][i].toInt(), i);
    Table t;
    loadXmlPacket(t, packet(fields, "<ROW" + row + "/>"), QStringLiteral("wide.xml"));
    // fieldIndex ignores case: f39999 finds F39999.
    EXPECT_EQ(t.fieldIndex("f39999"), kFields - 1);
    EXPECT_EQ(t.value("F20000").toInt(), 20000);

    // A 40001st field f7 clashes with F7 across case and is refused as described twice.
    EXPECT_TRUE(errorOf(packet(fields + "<FIELD attrname=\"f7\" fieldtype=\"i4\"/>", "")).contains("описано дважды"));
    // the row is read in groups of attributes: a name given twice is still refused, and a fault in
    // a later row still names its line
    EXPECT_TRUE(errorOf(packet(fields, "<ROW" + row + " F3=\"1\"/>")).contains("атрибут \"F3\" указан дважды"));
    EXPECT_TRUE(errorOf(packet(fields, "<ROW" + row + "/>\n\n<ROW F1=\"x\"/>"))
                    .contains("строка 4: недопустимое значение \"x\""))
        << errorOf(packet(fields, "<ROW" + row + "/>\n\n<ROW F1=\"x\"/>")).toStdString();
}

// A broken XML file is refused in Russian: what is wrong, never the XML reader's English words.
TEST(XmlPacket, ReaderErrorsAreToldInRussian)
{
    const QString utf32 = QStringLiteral("<?xml version=\"1.0\"?><DATAPACKET/>");
    QByteArray wide;
    // Each character becomes three zero bytes followed by its code, a four-byte form the load must
    // refuse; its case expects no particular words.
    for (const QChar c : utf32)
        wide += QByteArray::fromRawData("\0\0\0", 3) + char(c.unicode());
    const struct {
        QByteArray bytes;
        const char *said;
    } cases[] = {
        {"<DATAPACKET Version=\"2.0\"><METADATA>", "файл обрывается до конца документа XML"},
        {"<DATAPACKET><METADATA></ROWDATA></DATAPACKET>", "открывающий и закрывающий теги не совпадают"},
        {"<DATAPACKET a=\"&#xFFFFFFF;\"/>", "неверная ссылка на символ"},
        {"   text before", "ожидается открывающий тег"},
        {"<DATAPACKET/><DATAPACKET/>", "лишнее содержимое после конца документа"},
        {wide, ""},
    };
    for (const auto &c : cases) {
        Table t(QStringLiteral("x.xml"));
        try {
            loadXmlPacket(t, c.bytes, QStringLiteral("x.xml"));
            ADD_FAILURE() << "accepted: " << c.bytes.left(40).toStdString();
        } catch (const TableError &e) {
            // The text after the first ": " is the reader's part, after the file-and-line prefix;
            // it must hold the expected Russian and no run of three lowercase Latin letters.
            const QString told = e.message().section(QStringLiteral(": "), 1);
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.said))) << told.toStdString();
            EXPECT_FALSE(told.contains(QRegularExpression(QStringLiteral("[a-z]{3,}"))))
                << "English in: " << told.toStdString();
        }
    }
}
