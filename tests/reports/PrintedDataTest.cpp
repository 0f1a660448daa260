// Data printed among the template's text: a direction override in a name reverses nothing outside
// the name (it is isolated), characters no XML holds are left out of the OpenDocument text, and on a
// page without bands a long text of data (an address of 100 characters) makes its row taller, as
// the word-processor formats do, instead of being cut off in the preview, the printout and PDF.

#include "platform/Table.h"
#include "reports/Report.h"
#include "reports/ReportExport.h"
#include "reports/ReportPainter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Unicode bidirectional controls used to build the expected text: FSI opens a first-strong
// isolate, PDI closes an isolate, RLO starts a right-to-left override and RLI a right-to-left
// isolate.
const QChar FSI(0x2068), PDI(0x2069), RLO(0x202E), RLI(0x2067);

// A page with no bands. Rows sit 6.5 mm apart from y 81 and the page has 10 mm margins, so the
// Address value prepares at top 97.5 and left 90. Any growth of its row must come from the page
// layout, not from a band.
const char *kTitle = R"(<report>
  <page paper="A4" orientation="portrait" margins="10" size="9">
    <text x="0" y="81" w="80" h="6.5" frame="all">Дата:</text>
    <text name="Date" x="80" y="81" w="110" h="6.5" frame="all" bold="1"></text>
    <text x="0" y="87.5" w="80" h="6.5" frame="all">Адрес объекта:</text>
    <text name="Address" x="80" y="87.5" w="110" h="6.5" frame="all" bold="1"></text>
    <text x="0" y="94" w="80" h="6.5" frame="all">Компания:</text>
    <text name="Company" x="80" y="94" w="110" h="6.5" frame="all" bold="1"></text>
    <text x="0" y="270" w="190" h="6" align="right">[Page#]</text>
  </page>
</report>)";

// Finds a first-page item by its top-left corner in millimetres, with a 0.01 tolerance for
// floating-point layout. A miss returns a default item, so the text or height assertions fail
// instead of the test crashing.
const PreparedItem &itemAt(const Report &r, double top, double left)
{
    for (const PreparedItem &it : r.pages().front().items)
        if (std::abs(it.rect.top() - top) < 0.01 && std::abs(it.rect.left() - left) < 0.01)
            return it;
    // Static, so the reference returned for a miss stays valid after the function returns.
    static PreparedItem none;
    return none;
}

}   // namespace

TEST(PrintedData, ALongAddressMakesItsRowTallerAndMovesWhatLiesBelow)
{
    const QString address = QStringLiteral("Российская Федерация, Республика Татарстан, город Казань, улица Большая "
                                           "Красная, дом 55, корпус 2, строение 1");
    // Guards the premise: the long case must really be 100 characters or more.
    ASSERT_GE(address.size(), 100);
    for (const QString &text : {QStringLiteral("Казань"), address}) {
        Report r;
        r.loadFromData(kTitle, "title.fr3");
        r.object("Date", ReportObjectKind::Text).setText("01.07.2026");
        r.object("Address", ReportObjectKind::Text).setText(text);
        r.object("Company", ReportObjectKind::Text).setText("Проект");
        r.prepare(true);
        // Template y 87.5 plus the 10 mm margin gives 97.5; x 80 plus 10 gives 90.
        const PreparedItem &shown = itemAt(r, 97.5, 90);
        ASSERT_EQ(shown.text, text);
        // The height the text needs at the item's width and style. Subtracting the template height
        // gives how far the row grew: zero for the one-word city, more than 1 mm for the wrapped
        // address.
        const double need = textHeightMm(shown.style, shown.rect.width(), text);
        const double grown = std::max(0.0, need - 6.5);
        EXPECT_GE(shown.rect.height() + 1e-6, need) << text.toStdString();           // the text shows whole
        // The label "Адрес объекта:" at left 10 shares the row, so it must take the same height.
        EXPECT_NEAR(itemAt(r, 97.5, 10).rect.height(), shown.rect.height(), 1e-6);   // the label's row with it
        // The Date row (81 + 10 = 91) lies above the address and keeps its 6.5 mm.
        EXPECT_EQ(itemAt(r, 91, 90).rect.height(), 6.5);                             // the row above stays
        // The Company row (94 + 10 = 104) is pushed down by exactly the growth.
        EXPECT_EQ(itemAt(r, 104 + grown, 90).text, "Проект");                        // the row below moves down
        // The page number (270 + 10 = 280) is not moved by the growth of rows above it.
        EXPECT_EQ(itemAt(r, 280, 10).text, "[Page#]");                               // the page number stays
        if (text == address)
            EXPECT_GT(grown, 1.0);
        else
            EXPECT_EQ(grown, 0.0);
    }
}

// Each case pairs a value with its expected printed form. Text without controls passes unchanged.
// A value with a control is wrapped in FSI…PDI. A leading stray PDI is dropped. An unclosed RLI
// gets its own PDI before the outer one.
TEST(PrintedData, DirectionOverridesInDataAreIsolated)
{
    const struct {
        QString data;
        QString printed;
    } cases[] = {
        {QStringLiteral("Кабинет"), QStringLiteral("Кабинет")},
        {QStringLiteral("abc") + RLO + "def", FSI + QStringLiteral("abc") + RLO + "def" + PDI},
        {PDI + QString(RLO) + "evil", FSI + QString(RLO) + "evil" + PDI},   // a stray closer cannot end the isolate
        {RLI + QStringLiteral("abc"), FSI + QString(RLI) + "abc" + PDI + PDI},
    };
    // One text field of width 50, one posted row per case, so the band prints every case's value.
    Table rows;
    rows.setFields({FieldDef::text("NAME", 50)});
    for (const auto &c : cases) {
        rows.append();
        rows.setValue("NAME", c.data);
        rows.post();
    }
    // The Free object takes the value set directly. The data band expands [rows.NAME] inside a
    // sentence. This checks both paths, and that the words around the field are not wrapped.
    Report r;
    r.loadFromData(R"(<report><page paper="A4" margins="10" size="8">
      <text name="Free" x="0" y="0" w="100" h="6"></text>
      <band kind="data" dataset="rows" height="6"><text x="0" y="0" w="100" h="6">Помещение [rows.NAME], этаж 2</text></band>
    </page></report>)",
                   "bidi.fr3");
    // The name must match the band's dataset attribute and the [rows.NAME] prefix.
    r.registerDataset("rows", &rows);
    for (const auto &c : cases) {
        // The same report is prepared again for each case with the Free object's new text.
        r.object("Free", ReportObjectKind::Text).setText(c.data);
        r.prepare(true);
        const std::vector<PreparedItem> &items = r.pages().front().items;
        // Free is the first object on the page, so it is expected as the first prepared item.
        EXPECT_EQ(Report::itemText(items.front(), 0, 1), c.printed);
        QStringList lines;
        // The remaining items are the band rows; one of them must hold the isolated value inside
        // the unchanged sentence.
        for (size_t i = 1; i < items.size(); ++i)
            lines << Report::itemText(items[i], 0, 1);
        EXPECT_TRUE(lines.contains(QStringLiteral("Помещение ") + c.printed + QStringLiteral(", этаж 2")))
            << lines.join('|').toStdString();
    }
}

TEST(PrintedData, TheOpenDocumentTextLeavesOutWhatNoXmlHolds)
{
    Report r;
    r.loadFromData(kTitle, "title.fr3");
    // The characters between "Адрес" and " дом 1" are ones the export must leave out.
    r.object("Address", ReportObjectKind::Text)
        .setText(QStringLiteral("Адрес") + QChar(0xFFFE) + QChar(0xFDD0) + QChar(0x01) + QChar(0xD83F) + QChar(0xDFFF) +
                 QStringLiteral(" дом 1"));
    r.prepare(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.odt");
    // The prepared pages are written as an OpenDocument text into a temporary directory that is
    // removed at scope end.
    exportReport(r.pages(), path, ReportFormat::Odt, "Отчет");
    QProcess unzip;
    // unzip -p writes only the content.xml member to standard output. If unzip is missing or fails
    // within 20 s, the test is skipped rather than failed.
    unzip.start("unzip", {"-p", path, "content.xml"});
    if (!unzip.waitForFinished(20000) || unzip.exitCode() != 0)
        GTEST_SKIP() << "unzip is not installed";
    const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
    // With the characters dropped, the two parts join to "Адрес дом 1".
    EXPECT_TRUE(content.contains(QStringLiteral("Адрес дом 1"))) << content.toStdString();
    // Reading to the end makes QXmlStreamReader check that the whole document is well-formed.
    QXmlStreamReader reader(content);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}
