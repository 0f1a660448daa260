// Any XML data packet is shown as the data set shows it: every field type with its exact value, the
// change log applied, nested data sets as child rows, the default order; a packet written on a
// Russian system without an encoding declaration reads its Cyrillic right (here and in Xml_db);
// damage is refused naming the file and line. The reviewed outputs are kept in tests/data/packets.

#include "platform/XmlPacket.h"
#include "platform/XmlPacketShow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Reads a file from the packets folder of the test data.
QByteArray fixture(const QString &name) { return test::readAll(test::dataPath("packets/" + name)); }

// Returns the refusal message, or an empty string if the bytes were read; every case is given the
// same file name, bad.xml.
QString errorOf(const QByteArray &bytes)
{
    try {
        readAnyXmlPacket(bytes, QStringLiteral("bad.xml"));
    } catch (const TableError &e) {
        return e.message();
    }
    return QString();
}

QByteArray packet(const QString &fields, const QString &rows, const QString &params = QStringLiteral("<PARAMS/>"))
{
    return QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"
                          "<METADATA><FIELDS>%1</FIELDS>%3</METADATA>\n<ROWDATA>%2</ROWDATA></DATAPACKET>\n")
        .arg(fields, rows, params)
        .toUtf8();
}

}   // namespace

TEST(XmlPacketShow, EveryTypeChangeLogAndNestedSetsMatchTheReviewedOutput)
{
    // The JSON of each fixture must equal its reviewed .json file exactly.
    for (const char *name : {"all_types", "nested"}) {
        const QString xml = QString::fromLatin1(name) + ".xml";
        const ShownPacket p = readAnyXmlPacket(fixture(xml), xml);
        EXPECT_EQ(QString::fromUtf8(shownPacketToJson(p, xml)),
                  QString::fromUtf8(fixture(QString::fromLatin1(name) + ".json")))
            << name;
    }
    const ShownPacket p = readAnyXmlPacket(fixture("all_types.xml"), "all_types.xml");
    EXPECT_EQ(QString::fromUtf8(shownPacketToCsv(p)), QString::fromUtf8(fixture("all_types.csv")));
}

TEST(XmlPacketShow, UndeclaredNonUtf8IsWindows1251AlsoForXmlDb)
{
    // cp1251.xml carries no encoding declaration, so the reader must fall back to Windows-1251.
    const QByteArray cp1251 = fixture("cp1251.xml");
    const ShownPacket p = readAnyXmlPacket(cp1251, "cp1251.xml");
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.fields[0].name, "Город");
    EXPECT_EQ(p.rows[1].values[0].text, "Нижний Новгород — «Ёлка» №1");

    // the reference store's reader takes the same rule
    EXPECT_EQ(parseXmlPacket(cp1251, "cp1251.xml").rows[0][0].toString(), "Москва");

    // a declared code page is honoured; UTF-8, declared or not, stays UTF-8
    QByteArray declared = cp1251;
    // Adding a windows-1251 declaration must give the same text.
    declared.replace("standalone=", "encoding=\"windows-1251\" standalone=");
    EXPECT_EQ(readAnyXmlPacket(declared, "d.xml").rows[1].values[0].text, "Нижний Новгород — «Ёлка» №1");
    // packet() writes UTF-8 without a declaration, so Ёж must still read as UTF-8.
    const QByteArray utf8 = packet("<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"9\"/>", "<ROW T=\"Ёж\"/>");
    EXPECT_EQ(readAnyXmlPacket(utf8, "u.xml").rows[0].values[0].text, "Ёж");
    QByteArray latin = packet("<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"9\"/>", "<ROW T=\"cafe\"/>");
    // With ISO-8859-1 declared, the single byte 0xE9 reads as é.
    latin.replace("standalone=", "encoding=\"ISO-8859-1\" standalone=").replace("cafe", "caf\xE9");
    EXPECT_EQ(readAnyXmlPacket(latin, "l.xml").rows[0].values[0].text, QString::fromUtf8("café"));
}

TEST(XmlPacketShow, DamageIsRefusedNamingFileAndLine)
{
    // 128 is one past the largest signed 8-bit value; the &#10;&#9; case shows newline and tab
    // escaped in the message; -1 is refused for an unsigned field, 20230230 is February 30 and
    // 25:00:00 has no such hour.
    const QString i1 = "<FIELD attrname=\"N\" fieldtype=\"i1\"/>";
    const struct {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {packet(i1, "<ROW N=\"128\"/>"), "строка 3: недопустимое значение \"128\" поля \"N\" (i1)"},
        {packet(i1, "<ROW N=\"1&#10;&#9;x\"/>"), "недопустимое значение \"1\\n\\tx\""},
        {packet("<FIELD attrname=\"N\" fieldtype=\"ui2\"/>", "<ROW N=\"-1\"/>"), "недопустимое значение \"-1\""},
        {packet("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW D=\"20230230\"/>"), "недопустимое значение"},
        {packet("<FIELD attrname=\"T\" fieldtype=\"time\"/>", "<ROW T=\"25:00:00\"/>"), "недопустимое значение"},
        {packet("<FIELD attrname=\"B\" fieldtype=\"bin.hex\"/>", "<ROW B=\"**\"/>"), "недопустимое значение"},
        {packet(i1, "<ROW N=\"1\"/>", "<PARAMS CHANGE_LOG=\"1 0\"/>"), "неверный журнал изменений"},
        {packet("<FIELD attrname=\"S\" fieldtype=\"nested\"/>", ""), "у вложенного набора данных \"S\" нет полей"},
        {packet(i1 + i1, ""), "поле \"N\" описано дважды"},
        {packet(i1, "<ROW N=\"1\">").replace("ROWDATA></DATA", "ROWDATA></DATX"), "bad.xml"},
        {QByteArray("<?xml version=\"1.0\" encoding=\"x-unknown\"?><DATAPACKET/>"),
         "неизвестная кодировка \"x-unknown\""},
        {QByteArray("<NOTAPACKET/>"), "ожидался элемент DATAPACKET"},
        {QByteArray(), "строка 1"},
    };
    for (const auto &c : cases) {
        const QString error = errorOf(c.bytes);
        // Every message starts with the file name and a line number, whatever the fault.
        EXPECT_TRUE(error.startsWith("Ошибка в файле \"bad.xml\", строка ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.message << " / " << error.toStdString();
    }
}

// Hex is taken only when the letters share one case, as 00FF10 and 00ff10 do; AbCd mixes case and
// is base64, blanks and line breaks in base64 are skipped, empty text gives empty bytes and **
// gives no value.
TEST(XmlPacketShow, BinaryTextIsHexInOneCaseOtherwiseBase64)
{
    const struct {
        const char *text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"00FF10", QByteArray::fromHex("00ff10")},   // this program and hex writers
        {"00ff10", QByteArray::fromHex("00ff10")},
        {"AP8Q", QByteArray::fromHex("00ff10")},    // the platform's base64
        {"AbCd", QByteArray::fromBase64("AbCd")},   // mixed case: base64
        {"Qk0e AAAA\r\n", QByteArray::fromBase64("Qk0eAAAA")},
        {"", QByteArray()},
        {"**", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeBinaryText(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(XmlPacketShow, CsvTextThatLooksLikeAFormulaIsKeptAsText)
{
    const ShownPacket p = readAnyXmlPacket(
        packet(
            "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD attrname=\"N\" fieldtype=\"r8\"/>",
            "<ROW T=\"=HYPERLINK(&quot;http://x&quot;)\" N=\"-5\"/><ROW T=\"-1 этаж\" N=\"+3\"/><ROW T=\"Зал\" N=\"2\"/>"),
        QStringLiteral("f.xml"));
    // The text beginning with = gets an apostrophe and, since it holds quotes, is quoted with the
    // inner quotes doubled; -1 этаж gets the apostrophe but needs no quotes; the numbers -5 and +3
    // stay numbers, the plus dropped; rows end in CRLF.
    EXPECT_EQ(QString::fromUtf8(shownPacketToCsv(p)),
              QStringLiteral("T,N\r\n\"'=HYPERLINK(\"\"http://x\"\")\",-5\r\n'-1 этаж,3\r\nЗал,2\r\n"));
}

// "table show" of a packet with memo fields prints their text whole, as the attribute holds it;
// blobs are still shown in base64.
TEST(XmlPacketShow, MemoTextIsShownWhole)
{
    // 24 characters repeated 40 times give 960, long enough that any shortening would show.
    const QString longText = QString(QStringLiteral("Примечание: окна на юг; ")).repeated(40);
    const ShownPacket p =
        readAnyXmlPacket(packet(QStringLiteral("<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                                               "<FIELD attrname=\"W\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>"
                                               "<FIELD attrname=\"G\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"),
                                QStringLiteral("<ROW M=\"%1\" W=\"00FF &lt;теги&gt;\" G=\"00FF10\"/>").arg(longText)),
                         QStringLiteral("memo.xml"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].values[0].text, longText);
    // W begins like hex yet stays text, with &lt; and &gt; resolved.
    EXPECT_EQ(p.rows[0].values[1].text, QStringLiteral("00FF <теги>"));
    // The graphics blob 00FF10 is shown in base64 as AP8Q.
    EXPECT_EQ(p.rows[0].values[2].text, QStringLiteral("AP8Q"));
    EXPECT_TRUE(QString::fromUtf8(shownPacketToCsv(p)).contains(longText));
}
