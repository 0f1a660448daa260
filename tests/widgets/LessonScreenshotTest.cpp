// The pictures of the lessons (data/Tutorial/img), taken through the real windows at 1280×720 when
// KELVARA_LESSON_DIR names a folder; scripts/lesson-pictures runs it under Xvfb and copies them into
// data/Tutorial/img (the CAD lesson's pictures come from CadLinkWindowTest). Each picture's name is the
// one its lesson shows.

#include "MainWindowFixture.h"

#include "app/RoomEditor.h"
#include "document/CalcBinding.h"
#include "document/ProjectJson.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "refdata/widgets/EnvelopeKindPicker.h"
#include "refdata/widgets/CatalogTree.h"
#include "refdata/widgets/WallCatalogDialog.h"
#include "refdata/widgets/MaterialPickerDialog.h"
#include "refdata/widgets/LayerConstructionDialog.h"
#include "reports/widgets/ReportPreview.h"

#include <QTabWidget>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

// Fixture for the lesson pictures; `out` is set at the start of each test and must name the target
// folder before `save` is called.
class LessonScreenshotTest : public MainWindowFixture {
protected:
    // Folder the pictures are written to, read from KELVARA_LESSON_DIR; both tests skip while it
    // is empty.
    QString out;

    // Grabs a widget into "<out>/<name>.png", and the name is also added to the failure message
    // when saving fails.
    void save(QWidget &w, const char *name)
    {
        // Dialogs reach their scripts through runDialog without being shown, so they are shown
        // here; otherwise the grab would capture a widget that was never laid out on screen.
        if (auto *d = qobject_cast<QDialog *>(&w))
            d->show();
        // Gives the event loop 80 ms to paint before the grab.
        QTest::qWait(80);
        EXPECT_TRUE(w.grab().save(QDir(out).filePath(QString::fromLatin1(name) + QStringLiteral(".png")))) << name;
    }
    // Sets the 1280×720 size the lessons are drawn at; the exposure result is discarded, so a
    // window that never gets exposed still goes on to be grabbed.
    void showWindow()
    {
        window->resize(1280, 720);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    // Copies only the top-level files of data/<name> into the same-named folder of the test's
    // temporary dir, which options() passes as the program folder; subfolders are not copied.
    void copyFolder(const char *name)
    {
        const QDir source(sourcePath(QStringLiteral("data/") + QLatin1String(name)));
        QDir().mkpath(dir.filePath(QLatin1String(name)));
        for (const QString &f : source.entryList(QDir::Files))
            QFile::copy(source.filePath(f), dir.filePath(QLatin1String(name) + QStringLiteral("/") + f));
    }
    // The example project, its room 201 selected.
    void openExample()
    {
        window->openStartupFile(saveExampleProject());
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 201, false, false));
    }
    // Shows tab `tab` of the room editor, after first switching the project tabs to index 1 so
    // that the editor's page is the one on screen.
    void page(int tab, int sub = -1)
    {
        QTabWidget *tabs = window->roomEditor()->tabs();
        window->projectTabs()->setCurrentIndex(1);
        tabs->setCurrentIndex(tab);
        // `sub` is given only for tabs whose page is itself a QTabWidget (1 and 2 in these tests);
        // for any other page qobject_cast yields null.
        if (sub >= 0)
            qobject_cast<QTabWidget *>(tabs->widget(tab))->setCurrentIndex(sub);
    }
};

TEST_F(LessonScreenshotTest, NewProjectFloorsAndRooms)
{
    out = qEnvironmentVariable("KELVARA_LESSON_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures of the lessons, not a check: set KELVARA_LESSON_DIR to take them";
    QDir().mkpath(out);
    makeWindow();
    showWindow();
    save(*window, "lesson1-empty");
    // Scripts are taken from the front of `dialogs` in the order the dialogs open, so each one is
    // queued before the command that opens its dialog. This one fills the dialog, grabs it filled,
    // then presses OK.
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewProjectDialog &>(d);
        f.picker()->searchBox()->setText(QString::fromUtf8("Кострома"));
        f.clearAtmosphere()->setChecked(true);
        save(d, "lesson1-new-project");
        return pressOk(d);
    });
    trigger("NewProjAction");
    // After a new project the rooms tab is current; index 0 brings the project page forward for
    // its picture.
    window->projectTabs()->setCurrentIndex(0);
    save(*window, "lesson1-project");

    dialogs.push_back([&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(QString::fromUtf8("1 этаж"));
        save(d, "lesson2-new-floor");
        return pressOk(d);
    });
    window->addFloorCommand();
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewRoomDialog &>(d);
        f.numberBox()->setText(QStringLiteral("101"));
        f.nameBox()->setText(QString::fromUtf8("Кабинет"));
        save(d, "lesson2-new-room");
        return pressOk(d);
    });
    window->addRoomCommand();
    page(0);
    save(*window, "lesson2-room");
}

TEST_F(LessonScreenshotTest, WindowsWallsGainsAndReports)
{
    out = qEnvironmentVariable("KELVARA_LESSON_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures of the lessons, not a check: set KELVARA_LESSON_DIR to take them";
    QDir().mkpath(out);
    // Copied before makeWindow, so the Report files are already in the program folder when the
    // window is made.
    copyFolder("Report");
    makeWindow();
    showWindow();
    openExample();

    page(1, 0);
    save(*window, "lesson3-window-page");
    dialogs.push_back([&](QDialog &d) {
        dynamic_cast<EnvelopeKindPicker &>(d).tree()->selectPosition(2);
        save(d, "lesson3-glazing-picker");
        // Rejected, so the position picked for the picture is not applied to the room.
        return int(QDialog::Rejected);
    });
    window->roomEditor()->pickerButton(RoomEditor::Picker::Glazing1)->click();

    // the layer dialog over the first wall of the catalog, and its material picker
    dialogs.push_back([&](QDialog &d) {
        // The catalog script is already popped when the edit button opens the layer dialog, so
        // that nested dialog takes the next queued script. Accepted is returned only after the
        // nested dialog has finished.
        dynamic_cast<WallCatalogDialog &>(d).editButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<LayerConstructionDialog &>(d);
        save(d, "lesson4-layer-dialog");
        // push_front puts the material picker's script ahead of anything still queued, so the
        // picker that plusButton opens gets it next.
        dialogs.push_front([&](QDialog &p) {
            dynamic_cast<MaterialPickerDialog &>(p).select(3, 4);
            save(p, "lesson4-material-picker");
            return int(QDialog::Rejected);
        });
        f.plusButton()->click();
        // Rejecting leaves the wall's layers as they were.
        return int(QDialog::Rejected);
    });
    trigger("Action6");
    page(2, 0);
    save(*window, "lesson4-wall-page");

    page(4);
    save(*window, "lesson5-other-page");
    page(0);
    save(*window, "lesson5-general-page");

    dialogs.push_back([&](QDialog &d) {
        auto &preview = dynamic_cast<ReportPreview &>(d);
        // The preview is sized like the lesson pictures before its page is drawn.
        preview.resize(1280, 720);
        preview.goToPage(0);
        save(d, "lesson6-room-report");
        return int(QDialog::Rejected);
    });
    // Any question the report command asks is answered Ok, so the preview dialog is reached.
    prompt.answers = {PromptAnswer::Ok};
    trigger("SingleReportAct");
}
