// Working on many rooms from the main window: "Применить к выделенным помещениям..." takes the
// current room's groups through its dialog to a floor or to the rooms selected in the tree, tells
// how many changed, and one "Отменить" takes it all back; Ctrl+PgDn / Ctrl+PgUp walk the rooms in
// tree order on the same page of the editor; Tab passes over the boxes that only show a value; F1
// opens the help page of the page shown. A picture of the dialog is taken when
// KELVARA_SCREENSHOT_DIR names a folder.

#include "MainWindowFixture.h"

#include "app/RoomEditor.h"
#include "app/RoomInputsCommands.h"
#include "app/ServiceCommands.h"
#include "document/widgets/ApplyRoomInputsDialog.h"
#include "model/widgets/BuildingTreeView.h"
#include "services/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

using namespace kelvara;
using namespace kelvara::test;

namespace {

class RoomInputsWindowTest : public MainWindowFixture {
protected:
    // The example project open, room `number` current and shown.
    void openExample(int number)
    {
        makeWindow();
        ASSERT_TRUE(doc().LoadProject(saveExampleProject()));
        select(number);
    }
    void select(int number)
    {
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), number, false, false)) << number;
        window->buildingTree()->selectCurrentRow();
    }
    QVariant at(int number, const char *field)
    {
        EXPECT_TRUE(rooms().locate(QStringLiteral("R_NUM"), number, false, false)) << number;
        return rooms().value(QString::fromLatin1(field));
    }
    int key(int number) { return at(number, "R_INC").toInt(); }
};

}   // namespace

TEST_F(RoomInputsWindowTest, ApplyToAFloorAndToTheSelectedRoomsIsOneUndoStepEach)
{
    openExample(201);
    const QByteArray before = rooms().saveToBytes();
    const double serverGain = at(202, "RES_ITOG").toDouble();
    select(201);

    // no other room selected: every room of the source's floor, people per m² and air per person
    QString sourceLine, selectedText;
    bool selectedEnabled = true;
    int floorRooms = 0;
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<ApplyRoomInputsDialog &>(d);
        sourceLine = a.findChild<QLabel *>(QStringLiteral("SourceLabel"))->text();
        selectedEnabled = a.selectedRoomsButton()->isEnabled();
        EXPECT_TRUE(a.floorButton()->isChecked());
        floorRooms = int(a.targets().size());
        a.groupBox(RoomInputGroup::Lighting)->setChecked(false);
        a.peopleRateBox()->setCurrentIndex(int(PeopleRate::PerArea));
        a.airRateBox()->setCurrentIndex(int(AirRate::PerPerson));
        EXPECT_TRUE(a.airRateBox()->currentText().contains(QStringLiteral("60 м³/ч")))
            << a.airRateBox()->currentText().toStdString();
        return pressOk(d);
    });
    prompt.messages.clear();
    trigger("ApplyRoomInputsItem");
    EXPECT_EQ(dialogTitles.last(), QStringLiteral("Применить к выделенным помещениям"));
    EXPECT_EQ(sourceLine, QStringLiteral("Данные помещения 201 Открытый офис (площадь 60 м², людей 11):"));
    EXPECT_FALSE(selectedEnabled);
    EXPECT_EQ(floorRooms, 2);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Изменено помещений: 2 из 2"));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Применить к выделенным помещениям"));
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Information);
    // 0.1 men and 1/12 women per m²; 60 m³/h a person
    const struct {
        int number, men, women, flow;
    } expected[] = {{202, 1, 1, 120}, {203, 2, 2, 240}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(at(e.number, "R_MAN").toInt(), e.men);
        EXPECT_EQ(at(e.number, "R_WOMAN").toInt(), e.women);
        EXPECT_EQ(at(e.number, "R_FLOW").toInt(), e.flow);
    }
    EXPECT_NE(at(202, "RES_ITOG").toDouble(), serverGain);   // recalculated

    trigger("UndoAction");
    EXPECT_EQ(rooms().saveToBytes(), before);

    // two rooms picked in the tree: the selection is the default target, the source left out
    const int k102 = key(102), k203 = key(203);
    select(101);
    window->buildingTree()->selectKeys({k102, k203});
    QList<int> targets;
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<ApplyRoomInputsDialog &>(d);
        EXPECT_TRUE(a.selectedRoomsButton()->isChecked());
        targets = a.targets();
        for (int g = 0; g < kRoomInputGroups; ++g)
            a.groupBox(RoomInputGroup(g))->setChecked(RoomInputGroup(g) == RoomInputGroup::RoomTemperature);
        return pressOk(d);
    });
    trigger("ApplyRoomInputsItem");
    EXPECT_EQ(targets, (QList<int>{k102, k203}));
    EXPECT_EQ(at(102, "R_TEMP").toInt(), 23);
    EXPECT_EQ(at(203, "R_TEMP").toInt(), 23);
    EXPECT_EQ(at(103, "R_TEMP").toInt(), 22);
    EXPECT_EQ(prompt.messages.back().text,
              QStringLiteral("Изменено помещений: 1 из 2 (у остальных эти данные уже такие же)"));
    trigger("UndoAction");
    EXPECT_EQ(at(102, "R_TEMP").toInt(), 22);

    // Cancel changes nothing; a floor current has no source to give
    dialogs.push_back([](QDialog &) { return int(QDialog::Rejected); });
    select(101);
    trigger("ApplyRoomInputsItem");
    EXPECT_EQ(rooms().saveToBytes(), before);
    ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUMNAME"), QStringLiteral("1 этаж"), false, false));
    EXPECT_FALSE(enabled("ApplyRoomInputsItem"));
}

TEST_F(RoomInputsWindowTest, CtrlPageKeysWalkTheRoomsInTreeOrderOnTheSamePage)
{
    openExample(103);
    window->resize(1280, 720);
    window->show();
    // the keys reach the window's shortcuts in an active window; where the display has no window
    // manager to activate it, the commands the keys are bound to (EveryActionCarriesItsTableEntry)
    const bool active = QTest::qWaitForWindowActive(window.get());
    const auto press = [&](QWidget *w, Qt::Key key) {
        if (active)
            QTest::keyClick(w, key, Qt::ControlModifier);
        else
            trigger(key == Qt::Key_PageDown ? "NextRoomAction" : "PrevRoomAction");
    };
    QTabWidget *tabs = window->roomEditorTabs();
    tabs->setCurrentIndex(2);   // the walls
    BuildingTreeView *tree = window->buildingTree();
    tree->setFocus();
    // 103 is the last room of "1 этаж": the next is the first of "2 этаж", past the floor's node
    press(tree, Qt::Key_PageDown);
    EXPECT_EQ(rooms().asInt(QStringLiteral("R_NUM")), 201);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(window->roomEditor()->isVisible());
    // from a box of the editor too
    QWidget *box = window->roomEditor()->findChild<QWidget *>(QStringLiteral("R_STENA1_SHIRINA"));
    ASSERT_TRUE(box);
    box->setFocus();
    press(box, Qt::Key_PageDown);
    EXPECT_EQ(rooms().asInt(QStringLiteral("R_NUM")), 202);
    press(tree, Qt::Key_PageUp);
    press(tree, Qt::Key_PageUp);
    EXPECT_EQ(rooms().asInt(QStringLiteral("R_NUM")), 103);
    EXPECT_EQ(tabs->currentIndex(), 2);
    // the first room has none before it: it stays, with a beep
    select(101);
    const int beeps = prompt.beeps;
    trigger("PrevRoomAction");
    EXPECT_EQ(rooms().asInt(QStringLiteral("R_NUM")), 101);
    EXPECT_EQ(prompt.beeps, beeps + 1);
}

TEST_F(RoomInputsWindowTest, TabPassesOverBoxesThatOnlyShowAndF1OpensThePagesHelp)
{
    const QDir source(sourcePath(QStringLiteral("data/Help")));
    QDir().mkpath(dir.filePath(QStringLiteral("Help")));
    for (const QString &f : source.entryList(QDir::Files))
        QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("Help/") + f));
    openExample(101);
    RoomEditor *editor = window->roomEditor();
    ASSERT_TRUE(editor);
    int shown = 0, typed = 0;
    for (QLineEdit *e : editor->findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()))
            continue;   // the line edit inside a spin box or a combo box
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_EQ(bool(e->focusPolicy() & Qt::TabFocus), !e->isReadOnly());
        EXPECT_TRUE(e->focusPolicy() & Qt::ClickFocus);   // a click still selects the text to copy
        ++(e->isReadOnly() ? shown : typed);
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(typed, 10);

    const auto helpPage = [&] {
        trigger("Action1");
        HelpWindow *help = window->services()->helpWindow();
        EXPECT_TRUE(help && help->isVisible());
        return help ? help->browser()->source() : QUrl();
    };
    const struct {
        int tab;
        const char *page, *fragment;
    } pages[] = {{0, "building.html", ""},  {1, "windows.html", ""},  {2, "walls.html", ""},
                 {3, "walls.html", "roof"}, {4, "internal.html", ""}, {5, "heatloss.html", ""}};
    for (const auto &p : pages) {
        editor->tabs()->setCurrentIndex(p.tab);
        const QUrl url = helpPage();
        EXPECT_EQ(url.fileName(), QString::fromLatin1(p.page)) << p.tab;
        EXPECT_EQ(url.fragment(), QString::fromLatin1(p.fragment)) << p.tab;
    }
    // "Содержание" of the help goes to the contents, not to the page it was opened at
    HelpWindow *help = window->services()->helpWindow();
    for (QToolButton *b : help->findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Содержание"))
            b->click();
    EXPECT_EQ(help->browser()->source().fileName(), QStringLiteral("index.html"));
    window->projectTabs()->setCurrentIndex(0);
    EXPECT_EQ(helpPage().fileName(), QStringLiteral("project.html"));
    help->close();
}

TEST_F(RoomInputsWindowTest, ScreenshotOfTheDialog)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    openExample(201);
    const QString size = showForScreenshots();
    const int k202 = key(202), k203 = key(203);
    select(201);
    window->buildingTree()->selectKeys({k202, k203});
    QTest::qWait(80);
    window->grab().save(QDir(out).filePath(QStringLiteral("several-rooms-%1.png").arg(size)));
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<ApplyRoomInputsDialog &>(d);
        a.groupBox(RoomInputGroup::Winter)->setChecked(true);
        a.peopleRateBox()->setCurrentIndex(int(PeopleRate::PerArea));
        grabDialog(d, out, "apply-room-inputs", size);
        return int(QDialog::Rejected);
    });
    trigger("ApplyRoomInputsItem");
    // the room's pop-up menu and the "Редактирование" menu that carry the commands
    QMenu *edit = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->text() == QStringLiteral("Редактирование"))
            edit = a->menu();
    for (const auto &[menu, name] : {std::pair{window->roomMenu(), "room-menu"}, std::pair{edit, "edit-menu"}}) {
        ASSERT_TRUE(menu);
        menu->popup(window->mapToGlobal(QPoint(300, 120)));
        QTest::qWait(80);
        menu->grab().save(QDir(out).filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(name), size)));
        menu->hide();
    }
}
