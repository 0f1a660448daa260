// The heat losses in the reports: the project report's "Ведомость теплопотерь" (rooms by floor, a line
// per element, room, floor and building totals) in the prepared pages and in the HTML, RTF and ODT
// exports, the room report's page of the room's losses, and a template without them printing as before.

#include "document/HeatLossData.h"
#include "document/ProjectJson.h"
#include "model/ProjectModel.h"
#include "reports/HeatLossReport.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::ScriptedPrompt;

namespace {

struct Example {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    CalcReferences refs{kelvara::test::sourcePath("data/Xml_db")};
    ProjectReports reports{doc, kelvara::test::sourcePath("data")};

    Example()
    {
        refs.attach(doc);
        importProject(parseProjectJson(kelvara::test::readAll(kelvara::test::sourcePath("examples/office.json"))), doc,
                      &refs.cities());
    }
    void buildProject(ProjectReports &with)
    {
        with.buildProjectTitle();
        doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        doc.RoomQuery.setFiltered(true);
        with.buildProjectPart();
        doc.RoomQuery.setFiltered(false);
    }
};

QStringList texts(const Report &r)
{
    QStringList out;
    const int n = int(r.pages().size());
    for (int i = 0; i < n; ++i)
        for (const PreparedItem &it : r.pages()[size_t(i)].items)
            if (it.kind == ReportObjectKind::Text)
                out << Report::itemText(it, i, n);
    return out;
}

// printed as the reports print numbers: the locale's decimal separator, not grouped
QString watts(double v)
{
    QLocale plain;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(v, 'f', 2);
}

}   // namespace

TEST(HeatLossReport, ProjectSheetListsRoomsByFloorWithTheirTotalsInEveryFormat)
{
    Example ex;
    ex.buildProject(ex.reports);
    const QStringList t = texts(ex.reports.frxReport1);
    ASSERT_TRUE(t.contains("Ведомость теплопотерь"));
    const std::optional<BuildingHeatLoss> building = buildingHeatLoss(ex.doc);
    ASSERT_TRUE(building);
    EXPECT_DOUBLE_EQ(building->total, 10988.52);
    EXPECT_TRUE(t.contains(watts(building->total)));
    // room 101: the door with its vestibule and the floor on ground, then the room's total
    const qsizetype room = t.indexOf("101 Приемная");
    ASSERT_GE(room, 0);
    EXPECT_TRUE(t.mid(room).contains("ДВ"));
    EXPECT_TRUE(t.mid(room).contains(watts(767.50)));
    const qsizetype total = t.indexOf("Итого по помещению 101");
    ASSERT_GT(total, room);
    EXPECT_EQ(t.at(total + 8), watts(3973.37));
    // the floors in order, each closed by its total
    const qsizetype first = t.indexOf(QRegularExpression("^Этаж «.*»$"));
    const qsizetype firstTotal = t.indexOf(QRegularExpression("^Итого по этажу «.*»$"));
    ASSERT_GE(first, 0);
    EXPECT_GT(firstTotal, total);
    EXPECT_EQ(t.at(firstTotal + 8), watts(3973.37 + 858.62 + 1306.96));

    // the sheet in the word processors' and the browser's formats
    const std::vector<PreparedPage> &pages = ex.reports.frxReport1.pages();
    const QString html = QString::fromUtf8(reportHtml(pages, "Отчет"));
    EXPECT_TRUE(html.contains("Ведомость теплопотерь"));
    EXPECT_TRUE(html.contains("Итого по помещению 101"));
    QTemporaryDir dir;
    const QString odt = dir.filePath("r.odt");
    exportReport(pages, odt, ReportFormat::Odt, "Отчет");
    EXPECT_GT(QFileInfo(odt).size(), 0);
    const QByteArray rtf = reportRtf(pages, "Отчет");
    QByteArray title;   // the sheet's title as RTF writes it, in Unicode escapes
    for (const QChar c : QStringLiteral("Ведомость"))
        title += "\\u" + QByteArray::number(c.unicode()) + '?';
    EXPECT_TRUE(rtf.contains(title));
}

TEST(HeatLossReport, RoomReportHasThePageOfTheRoomsLosses)
{
    Example ex;
    ASSERT_TRUE(ex.doc.RoomQuery.locate("R_NUM", 101, false, false));
    ex.reports.buildRoomReport();
    const QStringList t = texts(ex.reports.frxReport1);
    ASSERT_TRUE(t.contains("ТЕПЛОПОТЕРИ ПОМЕЩЕНИЯ"));
    const qsizetype total = t.indexOf("Теплопотери помещения Q");
    ASSERT_GE(total, 0);
    EXPECT_EQ(t.at(total + 8), watts(3973.37));
    const QString params = ex.reports.frxReport1.object("HeatLossParams", ReportObjectKind::Text).text;
    EXPECT_TRUE(params.contains("t_в = 20 °C, Δt = 48 °C")) << params.toStdString();
    EXPECT_TRUE(params.contains("t_н = -28 °C") || params.contains("t_н = −28 °C")) << params.toStdString();
}

TEST(HeatLossReport, TemplatesWithoutTheSheetPrintAsBeforeAndAnUnknownTnSaysSo)
{
    Example ex;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Report");
    QFile::copy(kelvara::test::sourcePath(QString("data/") + kTitleTemplate), dir.filePath(kTitleTemplate));
    QFile::copy(kelvara::test::sourcePath(QString("data/") + kRoomTemplate), dir.filePath(kRoomTemplate));
    QByteArray db = kelvara::test::readAll(kelvara::test::sourcePath(QString("data/") + kProjectTemplate));
    const qsizetype a = db.indexOf("  <page name=\"HeatLoss\"");
    ASSERT_GT(a, 0);
    db.remove(a, db.indexOf("</report>") - a);
    kelvara::test::writeAll(dir.filePath(kProjectTemplate), db);
    ProjectReports old(ex.doc, dir.path());
    ex.buildProject(old);
    EXPECT_FALSE(texts(old.frxReport1).contains("Ведомость теплопотерь"));
    EXPECT_FALSE(texts(old.frxReport1).isEmpty());

    setHeatLossProject(ex.doc, {std::nullopt, 8.0, false});
    ex.buildProject(ex.reports);
    const QStringList t = texts(ex.reports.frxReport1);
    EXPECT_TRUE(t.contains("Ведомость теплопотерь"));
    EXPECT_FALSE(t.contains("Итого по помещению 101"));
    EXPECT_EQ(ex.reports.frxReport1.object("Memo_HLTOTAL", ReportObjectKind::Text).text, "—");
}
