// The reports of the example project in a real word processor: the room report and the project
// report are written as PDF, ODT and RTF; LibreOffice converts the ODT and the RTF to PDF. In every
// PDF each page has the size and orientation of the prepared page (so the landscape pages are
// landscape and the pages break where ours do), and every number and every word of a prepared page
// stands, whole (a narrow table head broken inside a word shows as a missing word) and inside the
// paper, on the same page. Runs where `soffice`, `pdftotext` and `pdfinfo` are
// installed (scripts/bootstrap office); skipped with a message elsewhere.

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "reports/ProjectReports.h"
#include "reports/ReportExport.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>

using namespace kelvara;

namespace {

struct PdfPage {
    double width = 0, height = 0;   // points
    QStringList numbers;            // of the words that lie whole on the page
    QStringList words;              // their runs of four letters or more
};

const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("-?\\d+(?:,\\d+)?"));
    return re;
}

QStringList numbersIn(const QString &text)
{
    QStringList out;
    auto it = numberPattern().globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

QStringList wordsIn(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("\\p{L}{4,}"));
    QStringList out;
    auto it = letters.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

QString run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("<timeout>");
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF: sizes from pdfinfo, words with their boxes from pdftotext -bbox.
std::vector<PdfPage> readPdf(const QString &pdf, const QString &scratch)
{
    std::vector<PdfPage> pages;
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("999"), pdf});
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    auto it = size.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
    }
    const QString html = scratch + QStringLiteral(".bbox.html");
    run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    QXmlStreamReader xml(kelvara::test::readAll(html));
    int page = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word" && page >= 0 && page < int(pages.size())) {
            const auto a = xml.attributes();
            const double x0 = a.value("xMin").toDouble(), x1 = a.value("xMax").toDouble();
            const double y0 = a.value("yMin").toDouble(), y1 = a.value("yMax").toDouble();
            const QString word = xml.readElementText();
            PdfPage &p = pages[size_t(page)];
            if (x0 >= -0.5 && y0 >= -0.5 && x1 <= p.width + 0.5 && y1 <= p.height + 0.5) {
                p.numbers << numbersIn(word);
                p.words << wordsIn(word);
            }
        }
    }
    return pages;
}

// The numbers (or the words) of each prepared page, as the pages show them.
std::vector<QStringList> reportNumbers(const Report &r, QStringList (*of)(const QString &) = numbersIn)
{
    std::vector<QStringList> out;
    const int n = int(r.pages().size());
    for (int i = 0; i < n; ++i) {
        QStringList numbers;
        for (const PreparedItem &it : r.pages()[size_t(i)].items)
            if (it.kind == ReportObjectKind::Text)
                numbers << of(Report::itemText(it, i, n));
        out.push_back(numbers);
    }
    return out;
}

// Each number as often on the PDF page as on the prepared page.
QStringList missingNumbers(const QStringList &wanted, const QStringList &got)
{
    QMap<QString, int> count;
    for (const QString &g : got)
        ++count[g];
    QStringList missing;
    for (const QString &w : wanted)
        if (count[w]-- <= 0)
            missing << w;
    return missing;
}

struct Example {
    test::ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    CalcReferences refs{test::sourcePath("data/Xml_db")};
    ProjectReports reports{doc, test::sourcePath("data")};

    Example()
    {
        refs.attach(doc);
        importProject(parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))), doc, &refs.cities());
    }
    void roomReport(int number)
    {
        Table &rooms = doc.RoomQuery;
        ASSERT_TRUE(rooms.locate(QStringLiteral("R_NUM"), number, false, false));
        doc.loadPeopleForCurrentRoom();
        doc.calculator().roomSelected(rooms);
        doc.calculator().roomChanged(rooms);
        reports.buildRoomReport();
    }
    void projectReport()
    {
        reports.buildProjectTitle();
        doc.RoomQuery.setFilterText(QString::fromLatin1(kRoomFilter));
        doc.RoomQuery.setFiltered(true);
        reports.buildProjectPart();
        doc.RoomQuery.setFiltered(false);
    }
};

}   // namespace

TEST(OfficeRoundTrip, RoomAndProjectReportsKeepTheirPagesAndNumbersInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils not installed: run scripts/bootstrap office";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!qEnvironmentVariableIsEmpty("KELVARA_KEEP_REPORTS")) {   // to look at the pages afterwards
        dir.setAutoRemove(false);
        std::printf("reports kept in %s\n", qPrintable(dir.path()));
    }
    Example ex;
    struct Made {
        QString name;
        std::vector<PreparedPage> pages;
        std::vector<QStringList> numbers;
        std::vector<QStringList> words;
    };
    std::vector<Made> made;
    ex.roomReport(101);
    made.push_back({QStringLiteral("room"), ex.reports.frxReport1.pages(), reportNumbers(ex.reports.frxReport1),
                    reportNumbers(ex.reports.frxReport1, wordsIn)});
    ex.projectReport();
    made.push_back({QStringLiteral("project"), ex.reports.frxReport1.pages(), reportNumbers(ex.reports.frxReport1),
                    reportNumbers(ex.reports.frxReport1, wordsIn)});

    QStringList toConvert;
    for (const Made &m : made) {
        for (const char *ext : {"pdf", "odt", "rtf"}) {
            const QString path =
                dir.filePath(QStringLiteral("%1-%2.%3").arg(m.name, QLatin1String(ext), QLatin1String(ext)));
            exportReport(m.pages, path, *reportFormatOf(path), m.name);
            if (qstrcmp(ext, "pdf") != 0)
                toConvert << path;
        }
    }
    // a profile of its own: another LibreOffice running for the user does not take the job
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    run(soffice,
        QStringList{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                    dir.filePath(QStringLiteral("out"))} +
            toConvert,
        300000);

    for (const Made &m : made) {
        ASSERT_GE(m.pages.size(), 2u) << m.name.toStdString();
        for (const char *ext : {"pdf", "odt", "rtf"}) {
            const QString base = QStringLiteral("%1-%2").arg(m.name, QLatin1String(ext));
            const QString pdf = qstrcmp(ext, "pdf") == 0
                                    ? dir.filePath(base + QStringLiteral(".pdf"))
                                    : dir.filePath(QStringLiteral("out/") + base + QStringLiteral(".pdf"));
            const std::string what = base.toStdString();
            ASSERT_TRUE(QFile::exists(pdf)) << what << ": not converted";
            const std::vector<PdfPage> pages = readPdf(pdf, dir.filePath(base));
            ASSERT_EQ(pages.size(), m.pages.size()) << what << ": the pages break elsewhere";
            for (size_t i = 0; i < pages.size(); ++i) {
                const PreparedPage &want = m.pages[i];
                const bool landscape = pages[i].width > pages[i].height;
                EXPECT_EQ(landscape, want.landscape) << what << " page " << i + 1;
                EXPECT_NEAR(pages[i].width * 25.4 / 72, want.sizeMm.width(), 1.0) << what << " page " << i + 1;
                const QStringList missing = missingNumbers(m.numbers[i], pages[i].numbers);
                EXPECT_TRUE(missing.isEmpty())
                    << what << " page " << i + 1 << " lacks " << missing.join(QStringLiteral(" ")).toStdString();
                const QStringList broken = missingNumbers(m.words[i], pages[i].words);
                EXPECT_TRUE(broken.isEmpty()) << what << " page " << i + 1 << " lacks the words "
                                              << broken.join(QStringLiteral(" ")).toStdString();
            }
        }
    }
}
