// A gbXML model from anywhere is answered in bounded time and memory: nesting, attributes and tags
// beyond their limits refuse it with one Russian line naming the element and the line before the
// XML reader sees them; long values, comments and CDATA are cut (a cut number is no number) and
// never copied whole into a message or the log; names with control characters are imported with
// blanks and a log line; UTF-16 models pass the same checks; a reader asked to stop stops.

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gbXML lengthUnit=\"Meters\" areaUnit=\"SquareMeters\">\n<Campus>\n<Building>\n";
const QByteArray kTail = "</Building>\n</Campus>\n</gbXML>\n";

QByteArray storeyAndSpace(const QByteArray &storeyName = "Этаж 1", const QByteArray &spaceName = "Кабинет")
{
    return "<BuildingStorey id=\"s1\"><Name>" + storeyName +
           "</Name><Level>0</Level></BuildingStorey>\n"
           "<Space id=\"p1\" buildingStoreyIdRef=\"s1\"><Name>" +
           spaceName + "</Name><Area>12</Area></Space>\n";
}

QString refusal(const QByteArray &xml)
{
    try {
        readGbXml(xml);
    } catch (const BimError &e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

QByteArray utf16le(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8).replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    QByteArray out("\xFF\xFE");
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

}   // namespace

TEST(GbXmlBounds, CraftedStructuresAreRefusedNamingElementAndLine)
{
    QByteArray deep = kHead;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    QByteArray wide = kHead + "<Space";
    for (int i = 0; i < 10000; ++i)
        wide += " a" + QByteArray::number(i) + "=\"1\"";
    wide += "/>" + kTail;
    const QByteArray longTag = kHead + "<Space id=\"" + QByteArray(kMaxModelTagChars + 10, 'x') + "\"/>" + kTail;
    const QByteArray openQuote = kHead + "<Space id=\"" + QByteArray(3 * kMaxModelTagChars, '>') + kTail;
    const struct {
        QByteArray xml;
        const char *says;
    } cases[] = {
        {deep, "элементы вложены глубже 64 уровней (элемент <a> в строке 5)"},
        {utf16le(deep), "элементы вложены глубже 64 уровней (элемент <a> в строке 5)"},
        {wide, "у элемента <Space> в строке 5 больше 256 атрибутов"},
        {utf16le(wide), "у элемента <Space> в строке 5 больше 256 атрибутов"},
        {longTag, "тег <Space> в строке 5 длиннее 65536 знаков"},
        {openQuote, "тег <Space> в строке 5 длиннее 65536 знаков"},
        {kHead + "<!DOCTYPE gbXML [" + QByteArray(1000000, ' ') + "]>", "описание типа документа (DTD)"},
    };
    for (const auto &c : cases) {
        const QString message = refusal(c.xml);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_FALSE(message.contains(u'\n'));
        EXPECT_LT(message.size(), 200);
    }
    // a syntax error before the offending element is told first, at its line
    EXPECT_TRUE(refusal(kHead + "<Campus></Building>\n" + deep.mid(kHead.size())).contains("Ошибка XML в строке 5"));
    // the limits themselves are read
    QByteArray nested = kHead + storeyAndSpace();
    for (int i = 0; i < kMaxModelDepth - 3; ++i)
        nested += "<a>";
    for (int i = 0; i < kMaxModelDepth - 3; ++i)
        nested += "</a>";
    EXPECT_EQ(readGbXml(nested + kTail).spaces.size(), 1u);
}

TEST(GbXmlBounds, LongValuesAreCutWhileReadingAndNeverLoggedWhole)
{
    const QByteArray huge(8 * 1024 * 1024, 'x');
    const QByteArray xml = kHead + storeyAndSpace("Этаж 1", "Кабинет" + huge) + "<!--" + huge + "-->\n<![CDATA[" +
                           huge + "]]>\n<?pi " + huge + "?>\n" +
                           "<Space id=\"p2\" buildingStoreyIdRef=\"s1\"><Name>Склад</Name><Area>1" +
                           QByteArray(5000, '0') + "</Area></Space>\n" + kTail;
    const BuildingModel m = readGbXml(xml);
    ASSERT_EQ(m.spaces.size(), 2u);
    EXPECT_EQ(m.spaces[0].name.size(), kMaxModelValueChars);
    EXPECT_TRUE(m.spaces[0].name.startsWith("Кабинетxxx"));
    EXPECT_EQ(m.spaces[1].name, "Склад");
    EXPECT_FALSE(m.spaces[1].area.has_value());   // a cut number is no number
    const QString log = m.warnings.join('\n');
    EXPECT_TRUE(log.contains("Значения длиннее 1024 знаков обрезаны (2), первое — у элемента <Name> в строке 6"))
        << log.toStdString();
    EXPECT_LT(log.size(), 2000);

    // the same in UTF-16
    const BuildingModel wide =
        readGbXml(utf16le(kHead + storeyAndSpace("Этаж 1", "Кабинет" + QByteArray(100000, 'x')) + kTail));
    ASSERT_EQ(wide.spaces.size(), 1u);
    EXPECT_EQ(wide.spaces[0].name.size(), kMaxModelValueChars);

    // an emoji at the cut stays whole or goes whole
    const QByteArray emoji = "\xF0\x9F\x98\x80";
    const BuildingModel e =
        readGbXml(kHead + storeyAndSpace("Этаж 1", QByteArray(kMaxModelValueChars - 1, 'a') + emoji) + kTail);
    EXPECT_FALSE(e.spaces[0].name.back().isHighSurrogate());

    // a line after a cut is told as the file's line
    const QByteArray lines = kHead + "<!--" + QByteArray(100000, '\n') + "-->\n<Campus></Building>" + kTail;
    EXPECT_TRUE(refusal(lines).contains("Ошибка XML в строке 100006")) << refusal(lines).toStdString();
}

TEST(GbXmlBounds, ControlCharactersInModelNamesBecomeBlanksWithALogLine)
{
    const BuildingModel m = readGbXml(kHead + storeyAndSpace("Этаж&#9;1", "Каби\xEF\xB7\x90нет") + kTail);
    ASSERT_EQ(m.storeys.size(), 1u);
    EXPECT_EQ(m.storeys[0].name, "Этаж 1");
    EXPECT_EQ(m.spaces[0].name, "Каби нет");   // U+FDD0, a noncharacter
    EXPECT_TRUE(m.warnings.join('\n').contains("Имена модели с управляющими символами (2)"))
        << m.warnings.join('\n').toStdString();
    const MappedBuilding b = mapBuilding(m);
    ASSERT_EQ(b.floors.size(), 1u);
    EXPECT_EQ(b.floors[0].name, "Этаж 1");

    // a storey without a name is named by its id, which is mended the same way (and still referred to)
    const BuildingModel byId = readGbXml(kHead +
                                         "<BuildingStorey id=\"s&#9;1\"><Level>0</Level></BuildingStorey>\n"
                                         "<Space id=\"p1\" buildingStoreyIdRef=\"s&#9;1\"><Area>12</Area></Space>\n" +
                                         kTail);
    const MappedBuilding c = mapBuilding(byId);
    ASSERT_EQ(c.floors.size(), 1u);
    EXPECT_EQ(c.floors[0].rooms.size(), 1u);
    EXPECT_FALSE(c.floors[0].name.contains(u'\t')) << c.floors[0].name.toStdString();
}

TEST(GbXmlBounds, ManyWarningsAreCountedNotListed)
{
    QByteArray xml = kHead + storeyAndSpace();
    for (int i = 0; i < 3000; ++i)
        xml += "<Space id=\"q" + QByteArray::number(i) +
               "\"><LightPowerPerArea unit=\"Lux\">1</LightPowerPerArea></Space>\n";
    const BuildingModel m = readGbXml(xml + kTail);
    EXPECT_EQ(m.warnings.size(), kMaxModelWarnings + 1);
    EXPECT_EQ(m.warnings.back(), "И еще замечаний: 2000");
}

TEST(GbXmlBounds, AReaderAskedToStopStops)
{
    QByteArray xml = kHead + storeyAndSpace();
    for (int i = 0; i < 20000; ++i)
        xml += "<Space id=\"q" + QByteArray::number(i) + "\"><Name>x</Name></Space>\n";
    xml += kTail;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    ImportControl control;
    control.cancel = true;
    EXPECT_THROW(readGbXml(buffer, &control), BimCancelled);

    QBuffer again(&xml);
    again.open(QIODevice::ReadOnly);
    ImportControl whole;
    EXPECT_EQ(readGbXml(again, &whole).spaces.size(), 20001u);
    EXPECT_EQ(whole.done.load(), xml.size());
    EXPECT_EQ(whole.total.load(), xml.size());
}
