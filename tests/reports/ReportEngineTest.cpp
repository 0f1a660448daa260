// The report engine on small templates: bands laid out over pages (title once, page header on
// every page, rows that do not fit moved to the next page, summary after the rows, footers with
// page numbers over the whole report), field macros in the display form, templates that are not
// templates, the logo of the title part, exports that are written whole or not at all, and the pages
// as a word processor takes them: tables inside the margins with their spans, footers with the page
// number, a page style (ODT) or section (RTF) per page that opens and closes with a paragraph.

#include "document/ProjectDocument.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"
#include "reports/ReportFlow.h"
#include "reports/ReportPainter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

const char *kBandTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page name="P" paper="A5" orientation="portrait" margins="10" size="8">
    <band kind="title" height="20"><text name="Head" x="0" y="0" w="50" h="10">Заголовок</text></band>
    <band kind="pageheader" height="10"><text x="0" y="0" w="50" h="10">Шапка</text></band>
    <band kind="data" dataset="rows" height="10">
      <text x="0" y="0" w="20" h="10">[rows.N]</text>
      <text x="20" y="0" w="20" h="10" decimals="1">[rows.V / rows.N]</text>
    </band>
    <band kind="summary" height="15"><text name="Sum" x="0" y="0" w="50" h="10">Итого</text></band>
    <band kind="pagefooter" height="8"><text x="0" y="0" w="50" h="8">[Page#] из [TotalPages#]</text></band>
  </page>
</report>)";

struct Rows {
    Table t;
    explicit Rows(int n)
    {
        t.setFields({FieldDef::integer("N"), FieldDef::floating("V")});
        for (int i = 1; i <= n; ++i) {
            t.append();
            t.setValue("N", i);
            t.setValue("V", i == 3 ? QVariant() : QVariant(i * 2.5));
            t.post();
        }
    }
};

QStringList pageTexts(const Report &r, int page)
{
    QStringList out;
    const PreparedPage &p = r.pages()[size_t(page)];
    for (const PreparedItem &it : p.items)
        out << Report::itemText(it, page, int(r.pages().size()));
    return out;
}

}   // namespace

TEST(ReportEngine, BandsFlowOverPagesWithHeadersFootersAndPageNumbers)
{
    Rows rows(40);
    Report r;
    r.loadFromData(kBandTemplate, "band.fr3");
    r.registerDataset("rows", &rows.t);
    r.prepare(true);
    // A5: 210 mm high, 190 inside the margins, 8 for the footer; title 20 + header 10 on page 1
    ASSERT_EQ(r.pages().size(), 3u);
    const QStringList p1 = pageTexts(r, 0), p2 = pageTexts(r, 1), p3 = pageTexts(r, 2);
    EXPECT_EQ(p1.mid(0, 4), (QStringList{"Заголовок", "Шапка", "1", "2,5"}));
    EXPECT_EQ(p1.count("Шапка"), 1);
    EXPECT_TRUE(p1.contains("1 из 3"));
    EXPECT_EQ(p1.at(p1.indexOf("3") + 1), "");   // an empty field: no quotient
    EXPECT_EQ(p1.at(p1.indexOf("2") + 1), "2,5");
    EXPECT_FALSE(p2.contains("Заголовок"));
    EXPECT_EQ(p2.first(), "Шапка");
    EXPECT_TRUE(p2.contains("2 из 3"));
    EXPECT_TRUE(p3.contains("Итого"));
    EXPECT_TRUE(p3.contains("40"));
    // rows of page 1: (182 - 30) / 10 = 15, of page 2: (182 - 10) / 10 = 17, the rest on page 3
    EXPECT_TRUE(p1.contains("15"));
    EXPECT_FALSE(p1.contains("16"));
    EXPECT_EQ(p2.at(1), "16");
    EXPECT_TRUE(p2.contains("32"));
    EXPECT_EQ(p3.at(1), "33");

    // appending keeps the earlier pages, and the numbers then run over all of them
    r.prepare(false);
    ASSERT_EQ(r.pages().size(), 6u);
    EXPECT_TRUE(pageTexts(r, 4).contains("5 из 6"));
    r.prepare(true);
    EXPECT_EQ(r.pages().size(), 3u);
}

TEST(ReportEngine, BadTemplatesAreRefusedWithTheFileNamed)
{
    Report r;
    r.loadFromData(kBandTemplate, "good.fr3");
    const struct {
        QByteArray xml;
        const char *expected;
    } cases[] = {
        {"not xml at all", "не является шаблоном отчета"},
        {"<report version=\"1\"></report>", "нет ни одной страницы"},
        {"<report><page><band kind=\"side\"/></page></report>", "неизвестный вид полосы"},
        {"<report><page><text x=\"1\">a</page></report>", "не является шаблоном отчета"},
    };
    for (const auto &c : cases) {
        try {
            r.loadFromData(c.xml, "/tmp/bad.fr3");
            ADD_FAILURE() << c.xml.constData();
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains("bad.fr3")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(r.fileName(), "good.fr3");   // the loaded template stays
    EXPECT_TRUE(r.findObject("Head", ReportObjectKind::Text));
    EXPECT_FALSE(r.findObject("Head", ReportObjectKind::Picture));   // found by name and kind

    // a data band over a data set the program did not register, a field that does not exist
    Rows rows(2);
    EXPECT_THROW(r.prepare(true), ReportError);
    Report r2;
    QByteArray t(kBandTemplate);
    t.replace("rows.N]</text>\n      <text", "rows.X]</text>\n      <text");
    r2.loadFromData(t, "x.fr3");
    r2.registerDataset("rows", &rows.t);
    try {
        r2.prepare(true);
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains("\"X\"")) << e.message().toStdString();
    }
}

TEST(ReportEngine, TitleShowsTheChosenLogoOnlyWhenItsFileReads)
{
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString logoFile = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(logoFile));
    test::ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    ProjectReports reports(doc, test::sourcePath("data"));
    for (const QString &path : {logoFile, dir.filePath("missing.bmp"), QString()}) {
        reports.logoPath = path;
        reports.fillTitle(nullptr);
        reports.frxReport1.prepare(true);
        bool shown = false;
        for (const PreparedItem &it : reports.frxReport1.pages()[0].items)
            if (it.kind == ReportObjectKind::Picture && !it.image.isNull())
                shown = true;
        EXPECT_EQ(shown, path == logoFile) << path.toStdString();
    }
}

TEST(ReportEngine, ExportsAreWrittenWholeOrNotAtAll)
{
    Rows rows(3);
    Report r;
    r.loadFromData(kBandTemplate, "band.fr3");
    r.registerDataset("rows", &rows.t);
    r.prepare(true);
    QTemporaryDir dir;
    for (const char *name : {"a.pdf", "a.html", "a.odt", "a.rtf"}) {
        const QString path = dir.filePath(name);
        const auto format = reportFormatOf(path);
        ASSERT_TRUE(format);
        exportReport(r.pages(), path, *format, "Отчет");
        EXPECT_GT(QFileInfo(path).size(), 200) << name;
    }
    EXPECT_TRUE(QString::fromUtf8(reportHtml(r.pages(), "Отчет")).contains("Заголовок"));
    // Cyrillic in RTF as Unicode escapes: "И" is \u1048
    EXPECT_TRUE(reportRtf(r.pages()).contains("\\u1048?"));
    EXPECT_FALSE(reportFormatOf("a.docx"));
    EXPECT_EQ(reportFormatOf("A.PDF"), ReportFormat::Pdf);
    EXPECT_EQ(reportFormatOf("a.htm"), ReportFormat::Html);

    const QString blocked = dir.filePath("no/such/folder/a.pdf");
    EXPECT_THROW(exportReport(r.pages(), blocked, ReportFormat::Pdf, "Отчет"), ReportError);
    EXPECT_FALSE(QFile::exists(blocked));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);   // no temporary left
}

TEST(ReportEngine, AStretchingRowGrowsToItsWrappedTextAndKeepsItsFramesInOneGrid)
{
    Table t;
    t.setFields({FieldDef::text("NAME", 200), FieldDef::integer("N")});
    for (const char *name :
         {"Зал", "Помещение с очень длинным названием, которое не уместится в одну строку колонки", "Склад"}) {
        t.append();
        t.setValue("NAME", QString::fromUtf8(name));
        t.setValue("N", 1);
        t.post();
    }
    Report r;
    r.loadFromData(R"(<report><page paper="A4" margins="10">
        <band kind="data" dataset="d" height="5" stretch="1">
          <text x="0" y="0" w="30" h="5" frame="all">[d.NAME]</text>
          <text x="30" y="0" w="10" h="5" frame="all">[d.N]</text>
          <text x="40" y="1" w="10" h="3">[d.N]</text>
        </band></page></report>)",
                   "s.fr3");
    r.registerDataset("d", &t);
    r.prepare(true);
    const auto &items = r.pages().at(0).items;
    ASSERT_EQ(items.size(), 9u);
    EXPECT_DOUBLE_EQ(items[0].rect.height(), 5.0);                      // one line fits the band
    EXPECT_GT(items[3].rect.height(), 10.0);                            // the long name wraps
    EXPECT_DOUBLE_EQ(items[4].rect.height(), items[3].rect.height());   // its neighbour grows with it
    EXPECT_DOUBLE_EQ(items[5].rect.height(), 3.0);                      // an object above the foot keeps its size
    EXPECT_DOUBLE_EQ(items[6].rect.top(), items[3].rect.bottom());      // the next row follows
}

namespace {

// Two pages as a word processor will take them: a portrait page with a table whose last column
// spans three rows, an object reaching into the right margin and a page number; a landscape page.
const char *kFlowTemplate = R"(<report>
  <page paper="A4" orientation="portrait" margins="10" size="8">
    <text x="0" y="0" w="60" h="6" frame="all">Стена 1</text>
    <text x="60" y="0" w="40" h="6" frame="all">12</text>
    <text x="0" y="6" w="60" h="6" frame="all">Стена 2</text>
    <text x="60" y="6" w="40" h="6" frame="all">0</text>
    <text x="0" y="12" w="60" h="6" frame="all">Кровля</text>
    <text x="60" y="12" w="40" h="6" frame="all">30</text>
    <text name="T" x="100" y="0" w="30" h="18" frame="all">27</text>
    <text x="150" y="40" w="60" h="6">за полем</text>
    <line x="0" y="30" w="190" h="0"/>
    <text x="0" y="271" w="190" h="6" align="right">Лист [Page#] из [TotalPages#]</text>
  </page>
  <page paper="A4" orientation="landscape" margins="12 10 12 10" size="8">
    <text x="0" y="20" w="277" h="8" bold="1">Часы</text>
  </page>
</report>)";

}   // namespace

TEST(ReportFlow, ItemsBecomeTablesInsideTheMarginsWithSpansAndPageFooters)
{
    Report r;
    r.loadFromData(kFlowTemplate, "flow.fr3");
    r.prepare(true);
    const FlowDocument doc = flowOf(r.pages());
    ASSERT_EQ(doc.pages.size(), 2u);
    ASSERT_EQ(doc.pageStyles.size(), 2u);   // portrait with its footer, landscape without
    const FlowPage &p = doc.pages[0];
    ASSERT_EQ(p.footer.size(), 1u);
    EXPECT_DOUBLE_EQ(p.footerMm, 6.0);
    ASSERT_EQ(p.tables.size(), 2u);   // the line is not exported
    const FlowTable &t = p.tables[0];
    EXPECT_EQ(t.rowsMm.size(), 3u);
    EXPECT_EQ(t.columnsMm.size(), 3u);
    EXPECT_DOUBLE_EQ(t.spaceAboveMm, 0.0);
    const FlowCell &tall = t.at(2, 2);
    ASSERT_TRUE(tall.item);
    EXPECT_EQ(tall.item->text, "27");
    EXPECT_EQ(tall.row, 0);
    EXPECT_EQ(tall.rowSpan, 3);
    // the object that reached into the margin is moved inside it, 22 mm below the table
    const FlowTable &u = p.tables[1];
    EXPECT_DOUBLE_EQ(u.spaceAboveMm, 22.0);
    EXPECT_LE(u.leftMm + u.widthMm(), p.textAreaMm().width() + 1e-9);
    const FlowPage &q = doc.pages[1];
    EXPECT_TRUE(q.landscape);
    EXPECT_EQ(q.pageStyle, 1);
    EXPECT_DOUBLE_EQ(q.tables.at(0).spaceAboveMm, 20.0);
    EXPECT_DOUBLE_EQ(q.tables.at(0).widthMm(), 273.0);   // 12 mm on the left and on the right

    const auto parts = footerParts("Лист [Page#] из [TotalPages#]");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].kind, FooterPart::PageNumber);
    EXPECT_EQ(parts[3].kind, FooterPart::PageCount);
}

TEST(ReportRtf, EachPageIsASectionWithItsPaperAndMarginsOpenedAndClosedByAParagraph)
{
    Report r;
    r.loadFromData(kFlowTemplate, "flow.fr3");
    r.prepare(true);
    const QByteArray rtf = reportRtf(r.pages(), "Отчет");
    const QByteArray &text = rtf;
    EXPECT_EQ(text.count("\\sectd"), 2);
    EXPECT_EQ(text.count("\\sect\n"), 1);
    EXPECT_TRUE(text.contains("\\sectd\\sbkpage\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn680\\margrsxn680"));
    EXPECT_TRUE(
        text.contains("\\pgwsxn11906\\pghsxn16838\\marglsxn567\\margrsxn567\\margtsxn567\\margbsxn907\\footery567"));
    EXPECT_TRUE(text.contains("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"));
    EXPECT_TRUE(text.contains("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}"));
    EXPECT_TRUE(text.contains("\\clvmgf"));
    EXPECT_EQ(text.count("\\clvmrg"), 2);
    // a section neither starts nor ends with a table row
    qsizetype from = 0;
    while ((from = text.indexOf("\\sectd", from)) >= 0) {
        const qsizetype row = text.indexOf("\\trowd", from);
        const qsizetype para = text.indexOf("\\pard\\plain\\sb0\\sa0\\sl-", from);
        ASSERT_GE(row, 0);
        ASSERT_GE(para, 0);
        EXPECT_LT(para, row) << "a plain paragraph opens the section";
        ++from;
    }
    for (qsizetype end = text.indexOf("\\sect\n"); end >= 0; end = text.indexOf("\\sect\n", end + 1))
        EXPECT_TRUE(text.left(end).endsWith("\\par\n")) << "a plain paragraph closes the section";
    EXPECT_TRUE(text.endsWith("\\par\n}\n"));
    // every cell ends inside the text area: 190 mm = 10772 twips on the portrait page
    static const QRegularExpression cellx("\\\\cellx(\\d+)");
    auto it = cellx.globalMatch(QString::fromLatin1(text));
    int widest = 0;
    while (it.hasNext())
        widest = std::max(widest, it.next().captured(1).toInt());
    EXPECT_EQ(widest, 15477);   // the landscape page: 273 mm
    EXPECT_TRUE(text.contains("\\cellx10772"));
}

TEST(ReportOdt, ThePackageNamesAPageStylePerGeometryAndTheFirstTableOfEachPageTakesIt)
{
    Report r;
    r.loadFromData(kFlowTemplate, "flow.fr3");
    r.prepare(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.odt");
    exportReport(r.pages(), path, ReportFormat::Odt, "Отчет");
    const QByteArray bytes = kelvara::test::readAll(path);
    // the mimetype comes first and stored, as readers look for it
    EXPECT_EQ(bytes.mid(30, 8), "mimetype");
    EXPECT_EQ(bytes.mid(38, 39), "application/vnd.oasis.opendocument.text");
    auto part = [&](const char *name) {
        QProcess unzip;
        unzip.start("unzip", {"-p", path, name});
        if (!unzip.waitForFinished(20000) || unzip.exitCode() != 0)
            return QString();
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString styles = part("styles.xml"), content = part("content.xml");
    if (styles.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_TRUE(
        styles.contains("fo:page-width=\"297.00mm\" fo:page-height=\"210.00mm\" style:print-orientation=\"landscape\""
                        " fo:margin-left=\"12.00mm\""));
    EXPECT_TRUE(styles.contains("<text:page-number text:select-page=\"current\">"));
    EXPECT_EQ(content.count("style:master-page-name=\"Page"), 2);
    EXPECT_TRUE(content.contains("table:number-rows-spanned=\"3\""));
    for (const QString &xml : {styles, content}) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
}

TEST(ReportFlow, AWordTooLongForANarrowCellIsSetSmallerNotBroken)
{
    ReportStyle style;
    style.sizePt = 8;
    style.paddingMm = 0.5;
    const struct {
        double widthMm;
        const char *text;
        bool smaller;
    } cases[] = {
        {60, "Теплопритоки через ограждения", false},   // every word fits
        {14, "Теплопритоки через ограждения", true},    // "Теплопритоки" does not
        {14, "", false},
        {2, "ограждения", true},   // far too narrow: the least size
    };
    for (const auto &c : cases) {
        const double size = wordFittingSizePt(style, c.widthMm, QString::fromUtf8(c.text));
        EXPECT_EQ(size < style.sizePt, c.smaller) << c.widthMm << " " << c.text;
        EXPECT_GE(size, 4.0);
        if (!c.smaller)
            continue;
        // at the size found the longest word fits with the reserve a word processor needs
        ReportStyle fitted = style;
        fitted.sizePt = size;
        if (size > 4.0)
            EXPECT_EQ(wordFittingSizePt(fitted, c.widthMm, QString::fromUtf8(c.text)), size) << c.text;
    }
}
