// The import of a building model in the program: the file, the city dialog and the summary lead to
// a new unsaved project with the model's floors and rooms; a model that cannot be read is refused
// with its reason and leaves the open project. "Назначить конструкцию..." gives a catalog entry to
// every group with an area of the rooms selected in the tree (a floor meaning its rooms), recalculated,
// and one undo takes it all back. Pictures of the summary and of the imported project are taken when
// KELVARA_SCREENSHOT_DIR names a folder.

#include "MainWindowFixture.h"

#include "app/BimCommands.h"
#include "bim/widgets/BimImportDialogs.h"
#include "document/UndoJournal.h"
#include "model/widgets/BuildingTreeView.h"
#include "refdata/EnvelopePick.h"
#include "refdata/ReferenceStore.h"
#include "document/widgets/AssignConstructionDialog.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QTabWidget>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Adds two helpers to MainWindowFixture for the tests below: a scripted import of the feet model
// through the menu, and a lookup that turns captions shown in the building tree into room keys.
class BimImportWindowTest : public MainWindowFixture {
protected:
    // Imports the feet model in Kazan through the menu; `summary` sees the summary dialog.
    void importFeetModel(const std::function<void(ImportSummaryDialog &)> &summary = {})
    {
        // The file prompt hands out this path when the import asks for a file. The two scripts
        // queued next answer, in this order, the city dialog and then the summary dialog.
        prompt.openFiles.push_back(dataPath("bim/two_storeys_feet.xml"));
        dialogs.push_back([](QDialog &d) {
            // The cast to a reference throws if the dialog shown is not the city dialog, so a
            // change in the dialog order fails the test instead of typing into the wrong dialog.
            auto &f = dynamic_cast<ImportModelDialog &>(d);
            // Typing the city into the picker's search box selects it. The tests later find
            // "Город: Казань" in the summary and in the project data.
            f.picker()->searchBox()->setText(QString::fromUtf8("Казань"));
            return pressOk(d);
        });
        // The callback is captured by copy, so the script stays valid even if it runs only after
        // importFeetModel has returned.
        dialogs.push_back([=](QDialog &d) {
            auto &s = dynamic_cast<ImportSummaryDialog &>(d);
            // An empty std::function, the default argument, is skipped, because calling it would
            // throw std::bad_function_call.
            if (summary)
                summary(s);
            return pressOk(d);
        });
        // Runs the import through the window's action, found by its object name. The queued
        // scripts are used up as the dialogs open.
        trigger("ImportGbXmlAction");
    }
    // Returns the R_INC keys of rows found by their R_NUMNAME caption, the form that selectKeys of
    // the building tree takes. A floor is found by its own caption, such as "Этаж 1".
    QList<int> keysOf(const QStringList &captions)
    {
        QList<int> keys;
        for (const QString &c : captions) {
            // locate moves the current row of the rooms table to the match, so the next line reads
            // that row. If a caption is not found, the failure names it, and the key of whatever
            // row is current is still appended.
            EXPECT_TRUE(rooms().locate("R_NUMNAME", c, false, false)) << c.toStdString();
            keys << rooms().asInt("R_INC");
        }
        return keys;
    }
};

}   // namespace

TEST_F(BimImportWindowTest, ImportOpensTheModelAsANewUnsavedProject)
{
    makeWindow();
    QString summaryText;
    // The summary and its details are joined so that one contains check finds a line in either
    // part.
    importFeetModel([&](ImportSummaryDialog &s) { summaryText = s.summaryText() + '\n' + s.detailsText(); });
    // dialogTitles records every dialog shown, in order: the city dialog first, then the summary.
    EXPECT_EQ(dialogTitles, QStringList({"Импорт модели здания (IFC, gbXML)", "Импорт модели здания"}));
    EXPECT_TRUE(summaryText.contains("Город: Казань")) << summaryText.toStdString();
    EXPECT_TRUE(summaryText.contains("Помещений: 5, этажей: 2"));
    // The summary names a wall group that was left out and gives the reason together with its
    // orientation and area.
    EXPECT_TRUE(summaryText.contains("Стены ориентации СВ, 7,4 м², не учтены: не более трех ориентаций"));

    ASSERT_TRUE(doc().hasProject());
    EXPECT_EQ(doc().QueryProjectData.asString("Город"), "Казань");
    EXPECT_EQ(doc().FFileName, ProjectDocument::untitledName());
    EXPECT_TRUE(doc().modified());
    // Under the offscreen platform the window may be hidden, so the tab check counts only when the
    // window is shown.
    EXPECT_TRUE(window->projectTabs()->isVisible() || !window->isVisible());
    // The floors are rows of the same rooms table: two floor rows plus five room rows.
    EXPECT_EQ(rooms().rowCount(), 2 + 5);
    EXPECT_EQ(window->buildingTree()->model()->rowCount(), 2);   // two floors at the top

    // a file that is not a model: refused with its reason, the project stays
    const int before = rooms().rowCount();
    // Cleared so that the size check below counts only the message from this import.
    prompt.messages.clear();
    // A catalog XML file from the sources: it is XML, but not a gbXML model.
    prompt.openFiles.push_back(sourcePath("data/Xml_db/db_ugol_korect.xml"));
    trigger("ImportGbXmlAction");
    // Exactly one message is expected and no dialog is scripted. The refusal comes before the city
    // dialog, so no room row is added.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.messages[0].text.contains("не является моделью gbXML")) << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].caption, "Ошибка");
    EXPECT_EQ(rooms().rowCount(), before);

    // Cancel in the city dialog or the summary changes nothing either
    prompt.openFiles.push_back(dataPath("bim/office_metres.xml"));
    // A single Rejected script answers the city dialog. The summary never opens and nothing is
    // left queued.
    dialogs.push_back([](QDialog &) { return int(QDialog::Rejected); });
    trigger("ImportGbXmlAction");
    EXPECT_EQ(rooms().rowCount(), before);
}

// The model is read behind a progress window; its Cancel leaves the open project, its rooms, file
// name and modified flag exactly as they were, and no dialog of the import follows.
TEST_F(BimImportWindowTest, CancelInTheProgressWindowLeavesTheProjectAsItWas)
{
    makeWindow();
    importFeetModel();
    ASSERT_EQ(rooms().rowCount(), 7);
    // Cleared here so the check at the end can show that a cancelled import does not mark the
    // project modified.
    doc().SetModified(false);
    const QString fileName = doc().FFileName;
    // BimCommands is found as a child of the window. Its onProgress hook receives the progress
    // dialog while the import reads the model.
    auto *bim = window->findChild<BimCommands *>();
    ASSERT_TRUE(bim);
    QString label, title;
    bim->onProgress = [&](QProgressDialog &p) {
        label = p.labelText();
        title = p.windowTitle();
        // Cancelling from inside the hook stands for the user pressing Cancel while the model is
        // being read.
        p.cancel();
    };
    prompt.messages.clear();
    prompt.openFiles.push_back(dataPath("bim/office_metres.xml"));
    // The queue size is counted so the test can see that the queued OK script stays unused.
    const int dialogsBefore = int(dialogs.size());
    dialogs.push_back([](QDialog &d) { return pressOk(d); });   // would be the city dialog
    trigger("ImportGbXmlAction");
    EXPECT_EQ(label, "Импорт модели «office_metres.xml»...");
    EXPECT_EQ(title, "Импорт модели здания");
    EXPECT_EQ(int(dialogs.size()), dialogsBefore + 1);   // no dialog of the import was shown
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(rooms().rowCount(), 7);
    EXPECT_FALSE(doc().modified());
    EXPECT_EQ(doc().FFileName, fileName);
    // Drops the unused city script so it cannot answer a dialog of the next import.
    dialogs.clear();

    // without a cancel the next import runs to its end behind the same window
    bim->onProgress = {};
    // With the hook cleared, importFeetModel queues its usual two scripts. The row count stays 7
    // because the model opens as a new project, not on top of the old one.
    importFeetModel();
    EXPECT_EQ(rooms().rowCount(), 7);
    // Unlike the cancelled import, a completed import leaves the project modified again.
    EXPECT_TRUE(doc().modified());
}

TEST_F(BimImportWindowTest, AModelAboveTheRoomLimitIsImportedOneStoreyAtATime)
{
    // 1000 spaces: 600 on "Этаж 1", 400 on "Этаж 2"
    QByteArray xml = "<gbXML lengthUnit=\"Meters\" areaUnit=\"SquareMeters\"><Campus><Building>"
                     "<BuildingStorey id=\"s1\"><Name>Этаж 1</Name><Level>0</Level></BuildingStorey>"
                     "<BuildingStorey id=\"s2\"><Name>Этаж 2</Name><Level>3</Level></BuildingStorey>";
    // The model is built in memory. Spaces with i below 600 go to storey s1 and the other 400 go
    // to s2, each with an area of 12.
    for (int i = 0; i < 1000; ++i)
        xml += "<Space id=\"p" + QByteArray::number(i) + "\" buildingStoreyIdRef=\"s" + (i < 600 ? "1" : "2") +
               "\"><Name>Кабинет</Name><Area>12</Area></Space>";
    xml += "</Building></Campus></gbXML>";
    // dir is the fixture's temporary folder. writeAll saves the bytes there so the file prompt can
    // hand out a real path.
    const QString path = dir.filePath("big.xml");
    writeAll(path, xml);
    makeWindow();
    QString label;
    prompt.openFiles.push_back(path);
    // Above the room limit, a QInputDialog asks for a storey before the city dialog. The script
    // records its label and picks "Этаж 2" by name.
    dialogs.push_back([&](QDialog &d) {
        auto &choice = dynamic_cast<QInputDialog &>(d);
        label = choice.labelText();
        choice.setTextValue(QString::fromUtf8("Этаж 2"));
        // accept sets the result to Accepted, and the script returns that result as the dialog's
        // answer.
        d.accept();
        return d.result();
    });
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<ImportModelDialog &>(d).picker()->searchBox()->setText(QString::fromUtf8("Казань"));
        return pressOk(d);
    });
    // The summary is accepted as it is shown.
    dialogs.push_back([](QDialog &d) { return pressOk(d); });
    trigger("ImportGbXmlAction");
    EXPECT_TRUE(label.startsWith("В модели 1000 помещений, в проекте может быть не более 999.")) << label.toStdString();
    // Only the chosen storey is imported: one floor row and its 400 rooms, which is under the 999
    // named in the label.
    EXPECT_EQ(rooms().rowCount(), 1 + 400);
    EXPECT_TRUE(rooms().locate("R_NUMNAME", QString::fromUtf8("Этаж 2"), false, false));
}

TEST_F(BimImportWindowTest, AssignConstructionToAFloorAndRoomsIsOneUndoStep)
{
    makeWindow();
    importFeetModel();
    ASSERT_EQ(rooms().rowCount(), 7);
    auto *bim = window->findChild<BimCommands *>();
    ASSERT_TRUE(bim);
    EXPECT_FALSE(doc().undoJournal().canUndo());   // the import itself is no step

    // the walls of every room of "Этаж 1" (101 and 102 have walls, the store room none)
    BuildingTreeView *tree = window->buildingTree();
    // This yields the floor's own key. In the assignment, a selected floor stands for all of its
    // rooms.
    const QList<int> floor = keysOf({"Этаж 1"});
    ASSERT_TRUE(rooms().locate("R_NUM", 102, false, false));
    // Room 102's wall gain is read before the assignment, so the recalculation can be seen
    // afterwards.
    const double wallGainBefore = rooms().asFloat("RES_STENA");
    // Cleared first so that the selection holds only the floor.
    tree->selectionModel()->clearSelection();
    tree->selectKeys(floor);
    Table &walls = window->store().walls();
    // Takes the name of the third catalog entry. value(2) gives an empty string when the catalog
    // is shorter, which the next assertion catches.
    const QString wallName = catalogEntries(walls).value(2);
    ASSERT_FALSE(wallName.isEmpty());
    int roomsShown = 0;
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<AssignConstructionDialog &>(d);
        a.setKind(AssignKind::Walls);
        // The last word of the label is read as a number: the count of rooms the assignment will
        // touch.
        roomsShown = a.findChild<QLabel *>("RoomsLabel")->text().split(' ').last().toInt();
        // Row 2 of the dialog's list is the entry whose name was read into wallName.
        a.entries()->setCurrentRow(2);
        return pressOk(d);
    });
    // The command is called directly on BimCommands, not through a menu action.
    bim->assignConstructionCommand();
    EXPECT_EQ(roomsShown, 3);
    for (const int number : {101, 102}) {
        ASSERT_TRUE(rooms().locate("R_NUM", number, false, false));
        // Each room has three wall groups. A group gets the catalog name only when its SHIRINA
        // times VYSOTA is positive; the others stay empty.
        for (int n = 1; n <= 3; ++n) {
            const QString p = QStringLiteral("R_STENA%1_").arg(n);
            const bool hasArea = rooms().asFloat(p + "SHIRINA") * rooms().asFloat(p + "VYSOTA") > 0;
            EXPECT_EQ(rooms().asString(p + "NAME"), hasArea ? wallName : QString()) << number << " " << n;
        }
    }
    ASSERT_TRUE(rooms().locate("R_NUM", 102, false, false));
    EXPECT_NE(rooms().asFloat("RES_STENA"), wallGainBefore);   // recalculated with the catalog's K
    ASSERT_TRUE(rooms().locate("R_NUM", 201, false, false));
    EXPECT_EQ(rooms().asString("R_STENA1_NAME"), "Стена кирпичная");   // another floor: untouched

    // one undo takes the whole assignment back
    ASSERT_TRUE(doc().undoJournal().canUndo());
    // One undo follows one assignment. Had the assignment been recorded as several steps, canUndo
    // would still be true at the end of this block.
    doc().undoJournal().undo();
    for (const int number : {101, 102}) {
        ASSERT_TRUE(rooms().locate("R_NUM", number, false, false));
        EXPECT_EQ(rooms().asString("R_STENA1_NAME"), "Стена кирпичная");
    }
    ASSERT_TRUE(rooms().locate("R_NUM", 102, false, false));
    EXPECT_EQ(rooms().asFloat("RES_STENA"), wallGainBefore);
    EXPECT_FALSE(doc().undoJournal().canUndo());

    // glazing of two rooms picked in the tree: only the window groups with an area
    const QList<int> two = keysOf({"201 Зал совещаний", "2 Атриум"});
    tree->selectionModel()->clearSelection();
    tree->selectKeys(two);
    Table &glazing = window->store().glazing();
    // The first glazing entry, picked below as row 0.
    const QString glass = catalogEntries(glazing).value(0);
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<AssignConstructionDialog &>(d);
        a.setKind(AssignKind::Glazing);
        a.entries()->setCurrentRow(0);
        return pressOk(d);
    });
    bim->assignConstructionCommand();
    ASSERT_TRUE(rooms().locate("R_NUM", 201, false, false));
    EXPECT_EQ(rooms().asString("R_OKNO1_NAME"), glass);
    EXPECT_EQ(rooms().asString("R_OKNO2_NAME"), glass);   // the skylight
    // Window group 3 of room 201 has no area, so it keeps an empty name.
    EXPECT_EQ(rooms().asString("R_OKNO3_NAME"), QString());
    ASSERT_TRUE(rooms().locate("R_NUM", 2, false, false));
    EXPECT_EQ(rooms().asString("R_OKNO1_NAME"), QString());   // the atrium has no windows
}

TEST_F(BimImportWindowTest, Screenshots)
{
    // With the variable unset or empty the test is skipped, so ordinary runs take no pictures.
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    makeWindow();
    // showForScreenshots shows the window and returns the size text that goes into every file
    // name.
    const QString size = showForScreenshots();
    auto *bim = window->findChild<BimCommands *>();
    ASSERT_TRUE(bim);
    bool progressTaken = false;
    // The hook runs on each progress update. The flag keeps only the first picture.
    bim->onProgress = [&](QProgressDialog &p) {
        if (progressTaken)
            return;
        progressTaken = true;
        // A fixed 400 of 1000 makes the picture show a part-filled bar, whatever the real progress
        // is.
        p.setMaximum(1000);
        p.setValue(400);
        grabDialog(p, out, "bim-import-progress", size);
    };
    prompt.openFiles.push_back(dataPath("bim/two_storeys_feet.xml"));
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<ImportModelDialog &>(d);
        f.picker()->searchBox()->setText(QString::fromUtf8("Казань"));
        // The dialog is grabbed after the city is typed, so the picture shows the search.
        grabDialog(d, out, "bim-import-city", size);
        return pressOk(d);
    });
    dialogs.push_back([&](QDialog &d) {
        grabDialog(d, out, "bim-import-summary", size);
        return pressOk(d);
    });
    trigger("ImportGbXmlAction");
    ASSERT_TRUE(rooms().locate("R_NUM", 101, false, false));
    BuildingTreeView *tree = window->buildingTree();
    const QList<int> other = keysOf({"102 Лаборатория"});
    // keysOf left the current row on room 102, so room 101 is located again before the tree
    // selection is set.
    ASSERT_TRUE(rooms().locate("R_NUM", 101, false, false));
    tree->selectKeys(other);
    // The waits let the event loop update the editor before each grab.
    QTest::qWait(100);
    window->grab().save(QDir(out).filePath(QStringLiteral("bim-imported-project-%1.png").arg(size)));
    // roomEditorTabs may return null; in that case the two tab pictures are skipped.
    if (QTabWidget *tabs = window->roomEditorTabs()) {
        tabs->setCurrentIndex(2);   // walls
        QTest::qWait(80);
        window->grab().save(QDir(out).filePath(QStringLiteral("bim-imported-walls-%1.png").arg(size)));
        tabs->setCurrentIndex(1);   // windows
        QTest::qWait(80);
        window->grab().save(QDir(out).filePath(QStringLiteral("bim-imported-windows-%1.png").arg(size)));
    }
    const QList<int> floor = keysOf({"Этаж 1"});
    tree->selectKeys(floor);
    dialogs.push_back([&](QDialog &d) {
        auto &a = dynamic_cast<AssignConstructionDialog &>(d);
        a.setKind(AssignKind::Walls);
        a.entries()->setCurrentRow(1);
        grabDialog(d, out, "bim-assign-construction", size);
        // The dialog is rejected after the grab, so taking the picture assigns nothing.
        return int(QDialog::Rejected);
    });
    window->findChild<BimCommands *>()->assignConstructionCommand();
}

TEST_F(BimImportWindowTest, AnIfcModelIsToldByItsHeaderAndImportedTheSameWay)
{
    makeWindow();
    QString summaryText;
    // An IFC file goes through the same import action as gbXML, and the program tells the two
    // formats apart by the file header.
    prompt.openFiles.push_back(dataPath("bim/office_ifc2x3_mm.ifc"));
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<ImportModelDialog &>(d).picker()->searchBox()->setText(QString::fromUtf8("Казань"));
        return pressOk(d);
    });
    dialogs.push_back([&](QDialog &d) {
        auto &s = dynamic_cast<ImportSummaryDialog &>(d);
        summaryText = s.summaryText() + '\n' + s.detailsText();
        return pressOk(d);
    });
    trigger("ImportGbXmlAction");
    EXPECT_TRUE(summaryText.contains("Помещений: 3, этажей: 2")) << summaryText.toStdString();
    // A space without boundaries is reported in the details but still counts among the three
    // rooms.
    EXPECT_TRUE(summaryText.contains("Помещение 7 Кладовая: в модели нет границ помещения"))
        << summaryText.toStdString();
    ASSERT_TRUE(doc().hasProject());
    // Two floor rows plus three room rows.
    EXPECT_EQ(rooms().rowCount(), 2 + 3);
    ASSERT_TRUE(rooms().locate("R_NUM", 101, false, false));
    EXPECT_EQ(rooms().asString("R_NAME"), "Кабинет");
    EXPECT_DOUBLE_EQ(rooms().asFloat("R_AREA"), 45.0);

    // a damaged IFC file: its reason in a message box, the project stays
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.ifc");
    QByteArray bytes = readAll(dataPath("bim/office_ifc2x3_mm.ifc"));
    // Keeping the first half preserves the start of the file, so the refusal names an error in an
    // IFC file rather than an unknown format.
    bytes.truncate(bytes.size() / 2);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Counted so the test can see that the refused import adds no rows.
    const int before = rooms().rowCount();
    prompt.messages.clear();
    prompt.openFiles.push_back(broken);
    trigger("ImportGbXmlAction");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Ошибка в файле IFC")) << prompt.messages[0].text.toStdString();
    EXPECT_EQ(rooms().rowCount(), before);
}

TEST_F(BimImportWindowTest, IfcScreenshots)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "KELVARA_SCREENSHOT_DIR not set";
    makeWindow();
    const QString size = showForScreenshots();
    prompt.openFiles.push_back(dataPath("bim/office_ifc2x3_mm.ifc"));
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<ImportModelDialog &>(d).picker()->searchBox()->setText(QString::fromUtf8("Казань"));
        return pressOk(d);
    });
    dialogs.push_back([&](QDialog &d) {
        grabDialog(d, out, "ifc-import-summary", size);
        return pressOk(d);
    });
    trigger("ImportGbXmlAction");
    ASSERT_TRUE(rooms().locate("R_NUM", 101, false, false));
    // Selects room 101 by its R_INC, read from the row that locate made current.
    window->buildingTree()->selectKeys({rooms().asInt("R_INC")});
    QTest::qWait(100);
    if (QTabWidget *tabs = window->roomEditorTabs()) {
        tabs->setCurrentIndex(2);   // walls
        QTest::qWait(80);
    }
    // The project picture is taken whether or not the tabs exist.
    window->grab().save(QDir(out).filePath(QStringLiteral("ifc-imported-project-%1.png").arg(size)));
}
