// The report engine on small templates: bands laid out over pages (title once, page header on
// every page, rows that do not fit moved to the next page, summary after the rows, footers with
// page numbers over the whole report), field macros in the display form, templates that are not
// templates, the logo of the title part, and exports that are written whole or not at all.

#include "document/ProjectDocument.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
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

} // namespace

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
    for (const char *name : {"Зал", "Помещение с очень длинным названием, которое не уместится в одну строку колонки",
                             "Склад"}) {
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
    EXPECT_DOUBLE_EQ(items[0].rect.height(), 5.0);                 // one line fits the band
    EXPECT_GT(items[3].rect.height(), 10.0);                       // the long name wraps
    EXPECT_DOUBLE_EQ(items[4].rect.height(), items[3].rect.height());   // its neighbour grows with it
    EXPECT_DOUBLE_EQ(items[5].rect.height(), 3.0);                 // an object above the foot keeps its size
    EXPECT_DOUBLE_EQ(items[6].rect.top(), items[3].rect.bottom());  // the next row follows
}
