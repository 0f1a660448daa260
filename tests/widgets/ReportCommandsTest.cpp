// The two report commands of the main window over the example project: while the preview is open
// the main window is disabled, the preparation window shown and (project report) the room table
// filtered; afterwards the window is enabled again, the preparation window closed and the same room
// selected. The preview opens at 100 % on the first page and exports in the format of the file
// name or, without an extension, of the chosen filter. With KELVARA_SCREENSHOT_DIR set, the
// preview is pictured at 1280x720 and on a large screen.

#include "MainWindowFixture.h"

#include "document/ProjectJson.h"
#include "model/widgets/BuildingTreeView.h"
#include "reports/ProjectReports.h"
#include "reports/widgets/ReportPreview.h"
#include "reports/widgets/ReportProgressSplash.h"

#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

using namespace kelvara;
using namespace kelvara::test;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

class ReportCommandsTest : public MainWindowFixture {
protected:
    QString project;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QDir source(sourcePath(QStringLiteral("data/Report")));
        QDir().mkpath(dir.filePath(QStringLiteral("Report")));
        for (const QString &f : source.entryList(QDir::Files))
            QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("Report/") + f));
        project = saveExampleProject();
    }

    void openExample()
    {
        makeWindow();
        window->openStartupFile(project);
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 201, false, false));
    }
    QString currentNode() { return window->buildingTree()->currentIndex().data().toString(); }
};

}   // namespace

TEST_F(ReportCommandsTest, ProjectReportDisablesTheWindowUntilThePreviewClosesAndKeepsTheRoom)
{
    openExample();
    const QString nodeBefore = currentNode();
    ASSERT_TRUE(nodeBefore.contains(u("201"))) << nodeBefore.toStdString();
    ASSERT_TRUE(enabled("FullReportAct"));

    bool seen = false;
    dialogs.push_back([&](QDialog &d) {
        seen = true;
        auto *preview = dynamic_cast<ReportPreview *>(&d);
        EXPECT_TRUE(preview);
        EXPECT_FALSE(window->isEnabled());
        // the preparation is over: its window is not left on top of the preview
        EXPECT_FALSE(window->splashForm()->isVisible());
        EXPECT_EQ(window->splashForm()->windowTitle(), u(" Подготовка отчета..."));
        EXPECT_TRUE(rooms().isFiltered());
        EXPECT_FALSE(window->buildingTree()->isEnabled());
        if (preview) {
            EXPECT_TRUE(preview->isEnabled());   // the user works in it while the window is disabled
            EXPECT_DOUBLE_EQ(preview->zoom(), 1.0);
            EXPECT_EQ(preview->currentPage(), 0);
            EXPECT_EQ(preview->pageCount(), 5);   // title and rooms, the rooms' balance, two of the heat losses
            // an export ends with the file's name in the status bar
            prompt.saveFiles.push_back(dir.filePath(QStringLiteral("Общий отчет.pdf")));
            EXPECT_TRUE(preview->exportReport());
            EXPECT_TRUE(window->statusBar()->currentMessage().contains(u("Общий отчет.pdf")))
                << window->statusBar()->currentMessage().toStdString();
        }
        return int(QDialog::Rejected);
    });
    prompt.answers = {PromptAnswer::Ok};
    trigger("FullReportAct");
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompt.messages.at(0).text, u("Запустить генерацию полного отчета?"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->buildingTree()->isEnabled());
    EXPECT_FALSE(window->splashForm()->isVisible());
    EXPECT_FALSE(rooms().isFiltered());
    EXPECT_EQ(rooms().asInt(QStringLiteral("R_NUM")), 201);
    EXPECT_EQ(currentNode(), nodeBefore);
    EXPECT_GT(rooms().rowCount(), 6);   // floors are back in the table
}

TEST_F(ReportCommandsTest, RoomReportShowsFourPagesAndCancelShowsNothing)
{
    openExample();
    prompt.answers = {PromptAnswer::Cancel};
    trigger("SingleReportAct");
    EXPECT_TRUE(dialogTitles.isEmpty());
    EXPECT_TRUE(window->isEnabled());

    int pages = 0;
    dialogs.push_back([&](QDialog &d) {
        auto *preview = dynamic_cast<ReportPreview *>(&d);
        pages = preview ? preview->pageCount() : -1;
        EXPECT_FALSE(window->isEnabled());
        if (preview) {
            preview->goToPage(2);
            EXPECT_EQ(preview->currentPage(), 2);
            // Ctrl with the wheel zooms in steps, keeping the page
            QWidget *viewport = preview->findChild<QScrollArea *>()->viewport();
            QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
            EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
            EXPECT_EQ(preview->currentPage(), 2);
            // export: a name without extension takes the chosen filter's
            prompt.saveFiles.push_back(dir.filePath(QStringLiteral("room201")));
            prompt.saveFilters.push_back(2);
            EXPECT_TRUE(preview->exportReport());
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("room201.odt"))));
            EXPECT_EQ(prompt.fileDialogs.back().initialName, u("Отчет по помещению 201 Открытый офис.pdf"));
            prompt.saveFiles.push_back(dir.filePath(QStringLiteral("room201.pdf")));
            prompt.saveFilters.push_back(1);
            EXPECT_TRUE(preview->exportReport());
            EXPECT_TRUE(readAll(dir.filePath(QStringLiteral("room201.pdf"))).startsWith("%PDF"));
        }
        return int(QDialog::Rejected);
    });
    prompt.answers = {PromptAnswer::Ok};
    trigger("SingleReportAct");
    EXPECT_EQ(pages, 6);   // title, room, inputs, hours, heat losses, balance
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->splashForm()->isVisible());
    EXPECT_EQ(window->reports().frxReport1.object("RoomNumReport", ReportObjectKind::Text).text, u("201"));
}

TEST_F(ReportCommandsTest, ScreenshotsOfThePreview)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    QDir().mkpath(out);
    openExample();
    window->resize(1280, 720);
    window->show();
    for (const bool full : {false, true}) {
        dialogs.push_back([&](QDialog &d) {
            auto &preview = dynamic_cast<ReportPreview &>(d);
            const QString name = full ? QStringLiteral("project") : QStringLiteral("room");
            for (const QSize size : {QSize(1280, 720), QSize(1900, 1160)}) {
                preview.resize(size);
                preview.show();
                preview.goToPage(1);
                QTest::qWait(80);
                preview.grab().save(
                    QDir(out).filePath(QStringLiteral("report_preview_%1_%2.png").arg(name).arg(size.width())));
            }
            preview.goToPage(full ? 0 : 2);
            QTest::qWait(50);
            preview.grab().save(QDir(out).filePath(QStringLiteral("report_preview_%1_last.png").arg(name)));
            window->splashForm()->grab().save(QDir(out).filePath(QStringLiteral("report_splash.png")));
            return int(QDialog::Rejected);
        });
        prompt.answers = {PromptAnswer::Ok};
        trigger(full ? "FullReportAct" : "SingleReportAct");
    }
}
