// The views beside the method in the main window over the example project: the room editor's peak
// line follows the current room; the building load dialog opens from the "Проект" tab; the input
// checks list names rooms and a double click selects the room and the page of the value; Ctrl+Z
// undoes a renumber in the tree; the last projects survive a restart and a missing one is dropped
// with a message. With KELVARA_SCREENSHOT_DIR set, the peak line, the building chart and the checks
// list are pictured at 1280x720 and on a large screen.

#include "MainWindowFixture.h"

#include "app/InsightCommands.h"
#include "app/ProjectTab.h"
#include "app/RoomEditor.h"
#include "calc/widgets/BuildingLoadDialog.h"
#include "document/ProjectJson.h"
#include "model/widgets/BuildingTreeView.h"

#include <QChart>
#include <QDockWidget>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace kelvara;
using namespace kelvara::test;

namespace {

class InsightCommandsTest : public MainWindowFixture {
protected:
    QString project;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        project = saveExampleProject([](QJsonObject &office) {
            // one room with a window and no glazing chosen, so the checks have something to say
            QJsonArray rooms = office["rooms"].toArray();
            for (int i = 0; i < rooms.size(); ++i) {
                QJsonObject r = rooms[i].toObject();
                if (r["R_NUM"].toInt() == 102) {
                    r.insert("R_OKNO2_SHIRINA", 1.0);
                    r.insert("R_OKNO2_VYSOTA", 1.0);
                    r.insert("R_OKNO2_NUM", 1);
                    r.insert("R_OKNO2_KALPHA", 0.8);
                    rooms[i] = r;
                }
            }
            office.insert("rooms", rooms);
        });
    }

    void openExample()
    {
        makeWindow();
        window->openStartupFile(project);
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 201, false, false));
    }
    InsightCommands &insight() { return *window->insight(); }
    QString currentNode() { return window->buildingTree()->currentIndex().data().toString(); }
};

}   // namespace

TEST_F(InsightCommandsTest, PeakLineFollowsTheRoomAndTheBuildingLoadOpensFromTheProjectTab)
{
    openExample();
    QLabel *line = window->roomEditor()->peakLine();
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Пиковый час: "))) << line->text().toStdString();
    EXPECT_TRUE(line->text().endsWith(QStringLiteral(" Вт")));
    const QString room201 = line->text();
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 101, false, false));
    EXPECT_NE(line->text(), room201);
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_PARENT"), 0, false, false));
    EXPECT_TRUE(line->text().isEmpty()) << "a floor has no peak";

    bool shown = false;
    dialogs.push_back([&](QDialog &d) {
        auto &b = dynamic_cast<BuildingLoadDialog &>(d);
        shown = true;
        EXPECT_TRUE(b.chart()->title().startsWith(QStringLiteral("Пиковый час: ")));
        EXPECT_TRUE(b.summary()->text().contains(QStringLiteral("Помещений: 6")));
        // coincidence as designers read it: the peak over the sum of the design gains, below 1
        EXPECT_TRUE(b.summary()->text().contains(QStringLiteral("коэффициент одновременности (максимум ÷ сумма): 0,")))
            << b.summary()->text().toStdString();
        EXPECT_FALSE(b.summary()->text().contains(QStringLiteral("разновременности")));
        EXPECT_EQ(b.table()->columnCount(), 13);
        EXPECT_EQ(b.table()->verticalHeaderItem(7)->text(), QStringLiteral("Итого"));
        return int(QDialog::Rejected);
    });
    window->projectTab()->buildingLoadButton()->click();
    EXPECT_TRUE(shown);
}

TEST_F(InsightCommandsTest, ChecksListNamesTheRoomAndADoubleClickOpensItsPage)
{
    openExample();
    trigger("CheckInputsAction");
    QTreeWidget *list = insight().checksList();
    ASSERT_FALSE(insight().checksDock()->isHidden());
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem *item = list->topLevelItem(0);
    EXPECT_TRUE(item->text(0).startsWith(QStringLiteral("102 ")));
    EXPECT_EQ(item->text(1), QStringLiteral("окно 2: не выбран тип остекления"));

    insight().goToWarning(item);
    EXPECT_EQ(rooms().value(QStringLiteral("R_NUM")).toInt(), 102);
    EXPECT_TRUE(currentNode().startsWith(QStringLiteral("102")));
    EXPECT_EQ(window->projectTabs()->currentIndex(), 1);
    EXPECT_EQ(window->roomEditorTabs()->currentIndex(), 1);
    auto *windowsPages = qobject_cast<QTabWidget *>(window->roomEditorTabs()->widget(1));
    ASSERT_TRUE(windowsPages);
    EXPECT_EQ(windowsPages->currentIndex(), 1);

    // choosing a glazing clears the remark once the list follows the change
    rooms().edit();
    rooms().setValue(QStringLiteral("R_OKNO2_NAME"), QStringLiteral("Стеклопакет"));
    rooms().post();
    QTRY_COMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Замечаний нет"));
}

TEST_F(InsightCommandsTest, CtrlZUndoesARenumberInTheTreeAndRedoDoesItAgain)
{
    openExample();
    EXPECT_FALSE(enabled("UndoAction"));
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 101, false, false));
    ASSERT_TRUE(doc().renumberRoom(111));
    EXPECT_TRUE(currentNode().startsWith(QStringLiteral("111")));
    ASSERT_TRUE(enabled("UndoAction"));
    EXPECT_EQ(window->action(QStringLiteral("UndoAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    trigger("UndoAction");
    EXPECT_EQ(rooms().value(QStringLiteral("R_NUM")).toInt(), 101);
    EXPECT_TRUE(currentNode().startsWith(QStringLiteral("101"))) << currentNode().toStdString();
    EXPECT_FALSE(doc().modified());
    trigger("RedoAction");
    EXPECT_TRUE(currentNode().startsWith(QStringLiteral("111")));
    EXPECT_TRUE(doc().modified());
}

// "Сохранить как" puts the project on the list, as opening it does.
TEST_F(InsightCommandsTest, SaveAsAddsTheProjectToTheRecentOnes)
{
    openExample();
    const QString copy = dir.filePath(QStringLiteral("copy.qtx2"));
    prompt.saveFiles.push_back(copy);
    trigger("SaveProjAction");
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(insight().recentFiles().value(0), QDir::toNativeSeparators(copy));
    EXPECT_EQ(insight().recentFiles().size(), 2);
}

TEST_F(InsightCommandsTest, RecentProjectsSurviveARestartAndAMissingOneIsDropped)
{
    openExample();
    EXPECT_EQ(insight().recentFiles(), QStringList{QDir::toNativeSeparators(project)});
    window.reset();
    makeWindow();   // a new start of the program
    QMenu *menu = insight().recentMenu();
    ASSERT_TRUE(menu->isEnabled());
    ASSERT_GE(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("&1 office.qtx2"));
    menu->actions().first()->trigger();
    EXPECT_TRUE(doc().hasProject());
    EXPECT_EQ(doc().FFileName, project);

    const QString moved = dir.filePath(QStringLiteral("moved.qtx2"));
    ASSERT_TRUE(QFile::rename(project, moved));
    insight().openRecent(QDir::toNativeSeparators(project));
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Последние проекты"));
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("удален из списка")));
    EXPECT_TRUE(insight().recentFiles().isEmpty());
    EXPECT_FALSE(menu->isEnabled());
}

TEST_F(InsightCommandsTest, Screenshots)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    QDir().mkpath(out);
    openExample();
    trigger("CheckInputsAction");
    for (const QSize size : {QSize(1280, 720), QSize(1900, 1160)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        window->resize(size);
        window->show();
        QTest::qWait(50);
        window->grab().save(out + QStringLiteral("/insight-window") + suffix);
        window->projectTabs()->setCurrentIndex(0);
        QTest::qWait(50);
        window->grab().save(out + QStringLiteral("/insight-project-tab") + suffix);
        window->projectTabs()->setCurrentIndex(1);
        dialogs.push_back([&](QDialog &d) {
            d.resize(d.size().boundedTo(size - QSize(40, 60)));
            d.show();
            QTest::qWait(50);
            d.grab().save(out + QStringLiteral("/building-load") + suffix);
            return int(QDialog::Rejected);
        });
        trigger("BuildingLoadAction");
    }
}
