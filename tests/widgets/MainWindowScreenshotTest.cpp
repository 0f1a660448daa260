// Pictures for review, taken only when KELVARA_SCREENSHOT_DIR names a folder: the main window with
// a project open (tree expanded, a room selected), the new-project and the new-room dialogs.

#include "MainWindowFixture.h"

#include "model/widgets/BuildingTreeView.h"
#include "model/widgets/CityPicker.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"

#include "refdata/ReferenceStore.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

// Builds a small project through the window's own commands and saves pictures of it and of the
// dialogs met on the way. Each dialog is answered by a handler pushed onto the fixture's dialogs
// queue just before the command that opens it: the new-project dialog gets a city search and the
// industrial atmosphere, then two floors are added, each with three rooms. Once the project is
// built, a room is selected and the window is grabbed on its current tab and again on tab 0.
class MainWindowScreenshotTest : public MainWindowFixture {};

TEST_F(MainWindowScreenshotTest, MainWindowAndDialogs)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    // An unset or empty variable skips the test, so ordinary runs write no files.
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    makeWindow();
    // A fixed size gives every run's main-window pictures the same dimensions.
    window->resize(1400, 860);
    window->show();
    // qWait processes pending events, so the window is laid out and painted before anything is
    // grabbed.
    QTest::qWait(50);

    // Shared by the handlers below; a dialog is shown and given time to paint before grab(), and
    // the file lands in the folder named by the variable.
    auto grabDialog = [&](QDialog &d, const QString &file) {
        d.show();
        QTest::qWait(50);
        d.grab().save(QDir(out).filePath(file));
    };
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<NewProjectDialog &>(d);
        f.picker()->searchBox()->setText(QString::fromUtf8("Ека"));
        f.industrialAtmosphere()->setChecked(true);
        grabDialog(d, QStringLiteral("new-project.png"));
        // The handler's return value comes from pressing OK, so the project is created with the
        // values set above.
        return pressOk(d);
    });
    trigger("NewProjAction");
    for (const char *floor : {"1 этаж", "2 этаж"}) {
        dialogs.push_back([=](QDialog &d) {
            dynamic_cast<QLineEdit *>(d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit")))
                ->setText(QString::fromUtf8(floor));
            return pressOk(d);
        });
        // The floor handler is queued before addFloorCommand, which opens the dialog that consumes
        // it.
        window->addFloorCommand();
        for (int i = 0; i < 3; ++i) {
            // i is copied into the handler; the shift passed to moveBy is 5, 8 and 11 for the
            // three rooms, so each room dialog starts from a different name.
            dialogs.push_back([&, i](QDialog &d) {
                auto &f = dynamic_cast<NewRoomDialog &>(d);
                window->store().newRoomNames().moveBy(3 * i + 5);
                // Only the third room of each floor is pictured, so new-room.png is written twice
                // and the second floor's picture remains.
                if (i == 2)
                    grabDialog(d, QStringLiteral("new-room.png"));
                return pressOk(d);
            });
            window->addRoomCommand();
            // Selects the row whose R_NUMNAME is this floor's name again before the next room is
            // added.
            rooms().locate("R_NUMNAME", QString::fromUtf8(floor), false, false);
        }
    }
    // The room numbered 2 is selected so the main-window picture shows a room.
    rooms().locate("R_NUM", 2, false, false);
    QTest::qWait(50);
    window->grab().save(QDir(out).filePath(QStringLiteral("main-window.png")));
    // Tab 0 is pictured separately as project-tab.png.
    window->projectTabs()->setCurrentIndex(0);
    QTest::qWait(50);
    window->grab().save(QDir(out).filePath(QStringLiteral("project-tab.png")));
}
