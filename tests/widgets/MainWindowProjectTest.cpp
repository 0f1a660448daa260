// The main window over a project: new project → floor from a template → room, with the tree,
// status panels, enabling, tab visibility and tree pop-up following the rows; save as, close and
// reopen give the same tree; the tree and the cursor follow each other; the tree commands run
// through their dialogs; dropped files, the command-line file and Cancel in the save question.

#include "MainWindowFixture.h"

#include "app/ProjectTab.h"
#include "app/RoomEditor.h"
#include "platform/NumberText.h"
#include "refdata/ReferenceStore.h"
#include "calc/HeatGainCalculator.h"
#include "model/widgets/BuildingTreeView.h"
#include "model/widgets/CityPicker.h"
#include "calc/widgets/ElementChart.h"
#include "model/widgets/RenameFloorDialog.h"
#include "document/widgets/ChangeCityDialog.h"
#include "document/widgets/RenumberRoomDialog.h"
#include "model/widgets/NewFloorDialog.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QApplication>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QPushButton>

using namespace kelvara;
using namespace kelvara::test;

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
}

class MainWindowProjectTest : public MainWindowFixture {
protected:
    void newProject(const char *cityPrefix, bool industrial)
    {
        dialogs.push_back([=](QDialog &d) {
            auto &f = dynamic_cast<NewProjectDialog &>(d);
            f.picker()->searchBox()->setText(u(cityPrefix));
            (industrial ? f.industrialAtmosphere() : f.clearAtmosphere())->setChecked(true);
            return pressOk(d);
        });
        trigger("NewProjAction");
    }
    void addFloor(const char *templateName)
    {
        dialogs.push_back([=](QDialog &d) {
            auto &f = dynamic_cast<NewFloorDialog &>(d);
            f.rebuildTemplateMenu();
            for (QAction *a : f.templateMenu()->actions())
                if (a->text() == u(templateName))
                    a->trigger();
            return pressOk(d);
        });
        window->addFloorCommand();
    }
    void addRoom(int number, const char *name = nullptr)
    {
        dialogs.push_back([=](QDialog &d) {
            auto &f = dynamic_cast<NewRoomDialog &>(d);
            f.numberBox()->setText(QString::number(number));
            if (name)
                f.nameBox()->setText(u(name));
            return pressOk(d);
        });
        window->addRoomCommand();
    }
    // The captions of the tree: top-level nodes, each followed by its children indented.
    QStringList treeCaptions()
    {
        QStringList out;
        BuildingTreeModel *m = window->buildingTree()->treeModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex floor = m->index(r, 0);
            out << floor.data().toString();
            for (int c = 0; c < m->rowCount(floor); ++c)
                out << QStringLiteral("  ") + m->index(c, 0, floor).data().toString();
        }
        return out;
    }
    void selectNode(const QString &caption)
    {
        BuildingTreeModel *m = window->buildingTree()->treeModel();
        const QModelIndexList hits =
            m->match(m->index(0, 0), Qt::DisplayRole, caption, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(hits.size(), 1) << caption.toStdString();
        window->buildingTree()->setCurrentIndex(hits.first());
    }
    QString currentNode() { return window->buildingTree()->currentIndex().data().toString(); }
};

TEST_F(MainWindowProjectTest, NewProjectFloorAndRoomDriveTreePanelsAndEnabling)
{
    makeWindow();
    newProject("моск", true);
    EXPECT_EQ(dialogTitles, QStringList{u("Новый проект")});
    EXPECT_EQ(window->windowTitle(), u("Безымянный - Kelvara версия 1.2"));
    EXPECT_TRUE(window->projectTabs()->isVisibleTo(window.get()));
    EXPECT_EQ(window->projectTabs()->tabText(window->projectTabs()->currentIndex()), u("Помещения"));
    EXPECT_EQ(window->projectTab()->cityBox()->text(), u("Москва"));
    EXPECT_TRUE(window->projectTab()->industrialAtmosphere()->isChecked());
    EXPECT_FALSE(doc().ProjectData.IsClear);
    // empty building: the project reaction ran last, so Close and Save are on
    EXPECT_TRUE(enabled("CloseAction"));
    EXPECT_TRUE(enabled("SaveAction"));
    EXPECT_TRUE(doc().modified());
    EXPECT_EQ(window->statusPanelText(2), u("Итого: 0 Вт"));
    EXPECT_EQ(window->treeMenu(), window->floorMenu());

    addFloor("1 этаж");
    EXPECT_EQ(treeCaptions(), QStringList{u("1 этаж")});
    EXPECT_EQ(currentNode(), u("1 этаж"));

    addRoom(1);   // the first name of the room list, "Актовый зал"
    addRoom(7, "Кабинет");
    EXPECT_EQ(treeCaptions(), (QStringList{u("1 этаж"), u("  1 Актовый зал"), u("  7 Кабинет")}));
    EXPECT_EQ(currentNode(), u("7 Кабинет"));
    EXPECT_TRUE(window->roomEditorTabs()->isVisibleTo(window.get()));
    EXPECT_EQ(window->treeMenu(), window->roomMenu());
    EXPECT_EQ(window->statusPanelText(4), u("Номер помещения: 7"));
    EXPECT_EQ(window->statusPanelText(3), u("Этаж: 1 этаж"));
    EXPECT_TRUE(window->statusPanelText(5).startsWith(u("Теплопритоки: ")));
    EXPECT_TRUE(window->statusPanelText(5).endsWith(u(" Вт")));
    EXPECT_TRUE(window->statusPanelText(2).startsWith(u("Итого: ")));
    EXPECT_TRUE(window->statusPanelText(2).endsWith(u("Вт")));
    EXPECT_TRUE(enabled("SingleReportAct"));   // while a room is current

    selectNode(u("1 этаж"));
    EXPECT_FALSE(enabled("SingleReportAct"));
    EXPECT_FALSE(window->roomEditorTabs()->isVisibleTo(window.get()));
    EXPECT_EQ(window->statusPanelText(4), QString());
    EXPECT_EQ(window->statusPanelText(5), QString());
    EXPECT_EQ(window->statusPanelText(3), u("Этаж: 1 этаж"));
    EXPECT_EQ(window->treeMenu(), window->floorMenu());
    EXPECT_EQ(rooms().value("R_PARENT").toInt(), 0);
}

// Start-up builds no dialog and reads no reference table; a new project reads what its calculation
// needs (the Moscow band's solar table, not the other eight); a dialog is made when its command
// first runs and kept; the room editor is made when a room is first current.
TEST_F(MainWindowProjectTest, DialogsAndReferenceTablesAreMadeAndReadOnFirstUse)
{
    makeWindow();
    EXPECT_TRUE(window->findChildren<QDialog *>().isEmpty());
    EXPECT_TRUE(window->store().loadReports().empty());
    newProject("моск", false);
    auto *form = window->findChild<NewProjectDialog *>();
    ASSERT_NE(form, nullptr);
    int solar = 0;
    for (const TableLoadReport &r : window->store().loadReports())
        solar += r.fileName.startsWith(QStringLiteral("db_sumrad"));
    EXPECT_EQ(solar, 1);
    EXPECT_NE(window->store().loadReport(QStringLiteral("db_sumrad56.xml")), nullptr);
    EXPECT_EQ(window->store().loadReport(QStringLiteral("db_tip_stenycomposit.xml")), nullptr);
    EXPECT_GT(doc().calculator().tables().tilt->rowCount(), 0);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(window->newProjectForm(), form);
    // the room editor comes with the first current room
    EXPECT_EQ(window->findChild<RoomEditor *>(), nullptr);
    addFloor("1 этаж");
    addRoom(7, "Кабинет");
    ASSERT_NE(window->findChild<RoomEditor *>(), nullptr);
    EXPECT_TRUE(window->findChild<RoomEditor *>()->isVisibleTo(window.get()));
}

TEST_F(MainWindowProjectTest, SaveAsCloseAndReopenShowTheSameTree)
{
    makeWindow();
    newProject("Сочи", false);
    addFloor("Подвал");
    addRoom(3, "Архив");
    addFloor("2 этаж");
    addRoom(12, "Кафе");
    const QStringList tree = treeCaptions();
    ASSERT_EQ(tree, (QStringList{u("Подвал"), u("  3 Архив"), u("2 этаж"), u("  12 Кафе")}));

    const QString path = dir.filePath(QStringLiteral("office.qtx2"));
    prompt.saveFiles.push_back(path);
    trigger("SaveProjAction");
    EXPECT_EQ(window->windowTitle(), u("office.qtx2 - Kelvara версия 1.2"));
    EXPECT_FALSE(doc().modified());

    EXPECT_FALSE(window->statusPanelText(2).isEmpty());
    prompt.messages.clear();
    trigger("CloseAction");
    EXPECT_TRUE(prompt.messages.empty()) << prompt.lastText().toStdString();   // nothing to ask
    EXPECT_EQ(window->statusPanelText(2), QString()) << "no project, no building total";
    EXPECT_EQ(window->windowTitle(), u("Kelvara версия 1.2"));
    EXPECT_FALSE(window->projectTabs()->isVisibleTo(window.get()));
    EXPECT_TRUE(treeCaptions().isEmpty());
    EXPECT_FALSE(enabled("CloseAction"));
    EXPECT_FALSE(enabled("SaveAction"));

    prompt.openFiles.push_back(path);
    trigger("OpenProjAction");
    EXPECT_EQ(treeCaptions(), tree);
    EXPECT_EQ(window->windowTitle(), u("office.qtx2 - Kelvara версия 1.2"));
    EXPECT_TRUE(window->projectTabs()->isVisibleTo(window.get()));
    EXPECT_EQ(window->projectTab()->cityBox()->text(), u("Сочи"));
    EXPECT_TRUE(window->projectTab()->clearAtmosphere()->isChecked());
    EXPECT_EQ(currentNode(), u("Подвал"));   // the first row after a load
}

TEST_F(MainWindowProjectTest, TreeSelectionAndTableCursorFollowEachOther)
{
    makeWindow();
    newProject("Омск", false);
    addFloor("1 этаж");
    addRoom(1, "Класс");
    addRoom(2, "Кафе");

    ASSERT_TRUE(rooms().locate("R_NUM", 1, false, false));
    EXPECT_EQ(currentNode(), u("1 Класс"));
    rooms().first();
    EXPECT_EQ(currentNode(), u("1 этаж"));

    selectNode(u("2 Кафе"));
    EXPECT_EQ(rooms().asString("R_NUMNAME"), u("2 Кафе"));
    EXPECT_EQ(window->statusPanelText(4), u("Номер помещения: 2"));

    // a rename shows at once, and the selection stays on its node
    rooms().edit();
    rooms().setValue("R_NUMNAME", u("2 Буфет"));
    rooms().post();
    EXPECT_EQ(currentNode(), u("2 Буфет"));

    // a deleted row leaves the tree; the floor keeps its node
    prompt.answers.push_back(PromptAnswer::Ok);
    trigger("DeleteRoomItem");
    EXPECT_EQ(treeCaptions(), (QStringList{u("1 этаж"), u("  1 Класс")}));
}

TEST_F(MainWindowProjectTest, TreeCommandsThroughTheirDialogs)
{
    makeWindow();
    newProject("Тула", false);
    addFloor("1 этаж");

    // rename floor: caption set by the command, the tree shows the new name
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<RenameFloorDialog &>(d).nameBox()->setText(u("Первый этаж"));
        return pressOk(d);
    });
    trigger("RenameFloorItem");
    EXPECT_EQ(dialogTitles.last(), u("Переименовать этаж"));
    EXPECT_EQ(treeCaptions(), QStringList{u("Первый этаж")});

    trigger("DeleteFloorItem");
    EXPECT_EQ(prompt.lastText(), ProjectDocument::floorDeletionText());
    EXPECT_EQ(prompt.lastCaption(), u("Удаление этажа"));
    EXPECT_EQ(treeCaptions().size(), 1);

    addRoom(5, "Кабинет");
    // a second room with the same number: refused, the dialog stays open with a new proposal
    QString proposed;
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewRoomDialog &>(d);
        f.numberBox()->setText(QStringLiteral("5"));
        const int r = pressOk(d);
        proposed = f.numberBox()->text();
        return r;
    });
    selectNode(u("Первый этаж"));
    trigger("AddRoomItem");
    EXPECT_EQ(prompt.lastText(), u("Помещение с данным номером уже существует!"));
    EXPECT_EQ(prompt.lastCaption(), u("Ошибка ввода"));
    EXPECT_EQ(proposed, QStringLiteral("6"));
    EXPECT_EQ(treeCaptions(), (QStringList{u("Первый этаж"), u("  5 Кабинет")}));

    // rename, renumber (own number refused, then a free one), copy
    selectNode(u("5 Кабинет"));
    dialogs.push_back([](QDialog &d) {
        auto *box = dynamic_cast<RenameFloorDialog &>(d).nameBox();
        EXPECT_EQ(box->maxLength(), 50) << "the box takes no more than the room name holds";
        QTest::keyClicks(box, QString(60, QLatin1Char('x')));
        EXPECT_EQ(box->text().size(), 50);
        box->setText(u("Кабинет врача"));
        return pressOk(d);
    });
    trigger("RenameRoomItem");
    EXPECT_EQ(dialogTitles.last(), u("Переименовать помещение"));
    EXPECT_EQ(currentNode(), u("5 Кабинет врача"));

    QString prefilled;
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<RenumberRoomDialog &>(d);
        prefilled = f.numberBox()->text();
        EXPECT_EQ(pressOk(d), int(QDialog::Rejected));   // its own number: a duplicate
        f.numberBox()->setText(QStringLiteral("9"));
        return pressOk(d);
    });
    trigger("RenumberRoomItem");
    EXPECT_EQ(prefilled, QStringLiteral("5"));
    EXPECT_EQ(currentNode(), u("9 Кабинет врача"));

    trigger("CopyRoomItem");
    EXPECT_EQ(treeCaptions(), (QStringList{u("Первый этаж"), u("  9 Кабинет врача"), u("  10 Кабинет врача")}));
}

TEST_F(MainWindowProjectTest, AddingFromTheProjectTabShowsTheNewNodeSelected)
{
    makeWindow();
    newProject("моск", true);
    QTabWidget *tabs = window->projectTabs();
    const auto showProjectTab = [&] {
        tabs->setCurrentIndex(0);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), u("Проект"));
    };
    showProjectTab();
    addFloor("1 этаж");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), u("Помещения"));
    EXPECT_EQ(currentNode(), u("1 этаж"));
    showProjectTab();
    addRoom(7, "Кабинет");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), u("Помещения"));
    EXPECT_EQ(currentNode(), u("7 Кабинет"));
    EXPECT_TRUE(window->buildingTree()->selectionModel()->isSelected(window->buildingTree()->currentIndex()));
}

TEST_F(MainWindowProjectTest, SeveralRoomsSelectedAreNamedAndDeletedTogether)
{
    makeWindow();
    newProject("моск", true);
    addFloor("1 этаж");
    addRoom(1);
    addRoom(7, "Кабинет");
    const int rows = rooms().rowCount();
    QList<int> keys;
    for (const int number : {1, 7}) {
        ASSERT_TRUE(rooms().locate("R_NUM", number, false, false));
        keys << rooms().value("R_INC").toInt();
    }
    // a click on one room and a Ctrl+click on the other, as the user selects them
    window->resize(1280, 720);
    window->show();
    BuildingTreeView *tree = window->buildingTree();
    const auto rectOf = [&](const char *caption) {
        const QModelIndexList hits = tree->treeModel()->match(tree->treeModel()->index(0, 0), Qt::DisplayRole,
                                                              u(caption), 1, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QRect() : tree->visualRect(hits.first());
    };
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rectOf("1 Актовый зал").center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, rectOf("7 Кабинет").center());
    EXPECT_EQ(tree->selectedKeys(), keys);
    EXPECT_EQ(currentNode(), u("7 Кабинет"));
    auto *note = window->findChild<QLabel *>(QStringLiteral("SelectedRoomsNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(window.get()));
    EXPECT_TRUE(note->text().startsWith(u("Выбрано помещений: 2")));
    EXPECT_FALSE(window->roomEditorTabs()->isVisibleTo(window.get()));
    // commands of one room are off; deleting works on both after one question naming them
    for (const char *name : {"RenameRoomItem", "RenumberRoomItem", "CopyRoomItem", "DiagramItem"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("DeleteRoomItem"));
    trigger("DeleteRoomItem");
    EXPECT_EQ(prompt.lastText(), u("Вы действительно хотите удалить помещения (2): 1 Актовый зал, 7 Кабинет?\r\n"));
    EXPECT_EQ(rooms().rowCount(), rows - 2);
    EXPECT_EQ(treeCaptions(), QStringList{u("1 этаж")});
    EXPECT_FALSE(note->isVisibleTo(window.get()));
    // one undo step brings both back
    trigger("UndoAction");
    EXPECT_EQ(rooms().rowCount(), rows);
    // a plain click on one room selects it alone: its commands are back
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rectOf("7 Кабинет").center());
    EXPECT_EQ(tree->selectedKeys(), QList<int>{keys[1]});
    EXPECT_TRUE(enabled("RenameRoomItem"));
    EXPECT_FALSE(note->isVisibleTo(window.get()));
    EXPECT_TRUE(window->roomEditorTabs()->isVisibleTo(window.get()));
}

TEST_F(MainWindowProjectTest, AddRoomWithoutFloorIsExplained)
{
    makeWindow();
    newProject("Тула", false);
    window->addRoomCommand();
    EXPECT_EQ(prompt.lastText(), u("Необходимо добавить по крайней мере один этаж\r\n\r\n"));
    EXPECT_EQ(prompt.lastCaption(), u("Добавить помещение"));
    EXPECT_EQ(dialogTitles, QStringList{u("Новый проект")});   // no new-room dialog
}

TEST_F(MainWindowProjectTest, CancelInTheSaveQuestionKeepsTheProjectOpen)
{
    makeWindow();
    newProject("Тула", false);
    addFloor("1 этаж");
    addRoom(1, "Класс");
    ASSERT_TRUE(doc().modified());

    prompt.answers.push_back(PromptAnswer::Cancel);
    trigger("CloseAction");
    EXPECT_EQ(prompt.lastText(), u("Сохранить изменения в файле Безымянный?"));
    EXPECT_EQ(treeCaptions().size(), 2);
    EXPECT_TRUE(window->projectTabs()->isVisibleTo(window.get()));

    // the window itself: Cancel keeps it open, No lets it close
    prompt.answers.push_back(PromptAnswer::Cancel);
    EXPECT_FALSE(window->close());
    prompt.answers.push_back(PromptAnswer::No);
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowProjectTest, DroppedFilesAndTheCommandLineFile)
{
    makeWindow();
    newProject("Тула", false);
    addFloor("1 этаж");
    addRoom(1, "Класс");
    const QString path = dir.filePath(QStringLiteral("a.qtx2"));
    prompt.saveFiles.push_back(path);
    trigger("SaveProjAction");
    const QString upper = dir.filePath(QStringLiteral("B.QTX2"));
    ASSERT_TRUE(QFile::copy(path, upper));
    trigger("CloseAction");
    ASSERT_TRUE(treeCaptions().isEmpty());

    // another extension: the message, nothing opened
    prompt.messages.clear();
    window->handleDrop({dir.filePath(QStringLiteral("plan.dwg")), path});
    EXPECT_EQ(prompt.lastText(), u("К сожалению данный формат файла не поддерживается. Следует выбрать файл с "
                                   "расширением \".qtx2\""));
    EXPECT_EQ(prompt.lastCaption(), u("Ошибка открытия файла"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);
    EXPECT_TRUE(treeCaptions().isEmpty());

    // capitals in the extension are accepted; only the first file counts
    window->handleDrop({upper, dir.filePath(QStringLiteral("plan.dwg"))});
    EXPECT_EQ(window->windowTitle(), u("B.QTX2 - Kelvara версия 1.2"));
    EXPECT_EQ(treeCaptions(), (QStringList{u("1 этаж"), u("  1 Класс")}));
    window.reset();

    // the first command-line argument opens once the window is shown; the others are ignored
    MainWindowOptions o = options();
    o.arguments = QStringList{path, upper};
    makeWindow(o);
    EXPECT_TRUE(treeCaptions().isEmpty());
    window->show();
    QTest::qWait(50);
    EXPECT_EQ(window->windowTitle(), u("a.qtx2 - Kelvara версия 1.2"));
    EXPECT_EQ(treeCaptions(), (QStringList{u("1 этаж"), u("  1 Класс")}));
}

TEST_F(MainWindowProjectTest, ProjectTabTypingEditsTheProjectRow)
{
    makeWindow();
    newProject("Тула", false);
    trigger("SaveProjAction");   // the save dialog is cancelled: still modified
    QLineEdit *executor = window->projectTab()->executorBox();
    executor->setFocus();
    QTest::sendKeyEvent(QTest::Click, executor, Qt::Key_unknown, u("Иванов"), Qt::NoModifier);
    EXPECT_TRUE(doc().QueryProjectData.isEditing());
    EXPECT_EQ(doc().QueryProjectData.asString("Исполнитель"), u("Иванов"));
    EXPECT_EQ(executor->text(), u("Иванов"));
    EXPECT_TRUE(window->projectTab()->addressBookButton()->isEnabled());
    EXPECT_EQ(window->projectTab()->changeCityButton()->toolTip(), u("Изменить населенный пункт..."));
}

TEST_F(MainWindowProjectTest, EditorInTheWindowDrivesPanelsAndTheSaveCheck)
{
    makeWindow();
    newProject("моск", false);
    addFloor("1 этаж");
    addRoom(5, "Кабинет");
    auto *editor = window->roomEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisibleTo(window.get()));

    // typing a window and leaving its box posts the row: the room total and the panels follow
    // the glazing as its catalog would give it
    rooms().edit();
    rooms().setValue("R_OKNO1_K", 2.0);
    rooms().setValue("R_OKNO1_KALPHA", 0.7);
    rooms().post();
    auto *count = editor->findChild<QSpinBox *>("R_OKNO1_NUM");
    ASSERT_NE(count, nullptr);
    count->setValue(2);
    for (const char *box : {"R_OKNO1_VYSOTA", "R_OKNO1_SHIRINA"}) {
        auto *e = editor->findChild<QLineEdit *>(box);
        ASSERT_NE(e, nullptr) << box;
        e->selectAll();
        QTest::keyClicks(e, u(std::string(box) == "R_OKNO1_VYSOTA" ? "1,5" : "2"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    EXPECT_EQ(rooms().state(), TableState::Browse);
    const double okno = rooms().value("RES_OKNO").toDouble();
    EXPECT_GT(okno, 0.0) << "a north window of 6 m² gains in Moscow";
    EXPECT_DOUBLE_EQ(rooms().value("R_OKNO1_AREA").toDouble(), 3.0);
    const double total = rooms().value("RES_ITOG").toDouble();
    EXPECT_EQ(window->statusPanelText(5), u("Теплопритоки: ") + formatGrouped(total, QLocale()) + u(" Вт"));

    // the save check reads the editor's own name box
    auto *name = editor->findChild<QLineEdit *>("R_NAME");
    ASSERT_NE(name, nullptr);
    name->clear();
    prompt.messages.clear();
    trigger("SaveAction");
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.front().text, u("Поля \"Наименование\" и \"Номер помещения\" не могут быть пустыми\r\n"));
}

// After a command that walks every room (change of city) or a load, the result boxes and the element
// charts show the current room, not the last room the walk passed.
TEST_F(MainWindowProjectTest, ResultsFollowTheCurrentRoomAfterAChangeOfCity)
{
    makeWindow();
    newProject("моск", false);
    addFloor("1 этаж");
    addRoom(1, "Малый");
    addRoom(2, "Большой");
    for (int n : {1, 2}) {   // room 2 has three times the glazing of room 1
        ASSERT_TRUE(rooms().locate("R_NUM", n, false, false));
        rooms().edit();
        rooms().setValue("R_OKNO1_K", 2.0);
        rooms().setValue("R_OKNO1_KALPHA", 0.7);
        rooms().setValue("R_OKNO1_SHIRINA", 1.0 * n * n);
        rooms().setValue("R_OKNO1_VYSOTA", 1.5);
        rooms().setValue("R_OKNO1_NUM", 1);
        rooms().post();
    }
    auto *result = window->roomEditor()->findChild<QLineEdit *>("Edit19");
    auto *chart = window->roomEditor()->findChild<ElementChartView *>("NiceChart1");
    ASSERT_TRUE(result && chart);
    auto shown = [&] { return std::pair{result->text(), chart->profile()}; };

    selectNode(u("1 Малый"));
    const auto room1 = shown();
    selectNode(u("2 Большой"));
    ASSERT_NE(shown().first, room1.first);
    selectNode(u("1 Малый"));

    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<ChangeCityDialog &>(d);
        f.picker()->searchBox()->setText(u("Сочи"));
        return pressOk(d);
    });
    window->changeCityCommand();
    ASSERT_EQ(doc().QueryProjectData.value("Город").toString(), u("Сочи"));
    EXPECT_EQ(currentNode(), u("1 Малый"));
    const auto afterWalk = shown();
    selectNode(u("2 Большой"));
    selectNode(u("1 Малый"));
    EXPECT_EQ(afterWalk.first, shown().first) << "the box shows room 1 in the new city";
    EXPECT_EQ(afterWalk.second, shown().second) << "the chart draws room 1 in the new city";
    EXPECT_NE(afterWalk.first, room1.first) << "the new city changes the window gain";
}

// What a designer meets at once: result boxes that hold a five-digit gain, the new-project search
// starting clear, an empty date opening its calendar at today, the zero put into a cleared box
// selected for typing, and every floor expanded after a project is opened.
TEST_F(MainWindowProjectTest, EditorPolishAtFirstUse)
{
    makeWindow();
    window->resize(1280, 720);
    newProject("моск", false);
    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<NewProjectDialog &>(d);
        EXPECT_TRUE(f.picker()->searchBox()->text().isEmpty()) << "the search of the last opening is gone";
        return int(QDialog::Rejected);
    });
    prompt.answers.push_back(PromptAnswer::No);   // the save question of the new project
    trigger("NewProjAction");
    newProject("моск", false);
    addFloor("1 этаж");
    addRoom(1, "Кабинет");
    addFloor("2 этаж");
    addRoom(2, "Зал");

    for (const char *name : {"Edit19", "Edit10", "Edit13"}) {
        auto *box = window->roomEditor()->findChild<QLineEdit *>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_GE(box->minimumWidth(), box->fontMetrics().horizontalAdvance(u("12 345,67")) + 4) << name;
    }

    auto *date = window->projectTab()->findChild<QDateEdit *>("DateEdit");
    ASSERT_NE(date, nullptr);
    date->calendarWidget()->window()->show();   // the popup
    EXPECT_EQ(date->calendarWidget()->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(date->calendarWidget()->yearShown(), QDate::currentDate().year());
    date->calendarWidget()->window()->hide();

    auto *other = window->roomEditor()->findChild<QLineEdit *>("DBNumberEditEh13");
    ASSERT_NE(other, nullptr);
    other->setFocus();
    other->selectAll();
    QTest::keyClick(other, Qt::Key_Delete);
    EXPECT_EQ(other->text(), "0");
    EXPECT_EQ(other->selectedText(), "0") << "typing replaces the 0";

    // fold a floor, save, open: every floor is expanded again
    const QString path = dir.filePath(QStringLiteral("two.qtx2"));
    prompt.saveFiles.push_back(path);
    trigger("SaveProjAction");
    BuildingTreeModel *m = window->buildingTree()->treeModel();
    window->buildingTree()->setExpanded(m->index(0, 0), false);
    prompt.openFiles.push_back(path);
    trigger("OpenProjAction");
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_TRUE(window->buildingTree()->isExpanded(m->index(r, 0))) << r;
}
