// Pictures for review, taken only when KELVARA_SCREENSHOT_DIR names a folder: each tab of the
// settings dialog, the tip of the day, the tabs of the customisation dialog, the update dialog and
// the help window.

#include "MainWindowFixture.h"

#include "app/ServiceCommands.h"
#include "services/UpdateCommand.h"
#include "services/widgets/HelpWindow.h"
#include "services/widgets/CustomizeCommandsDialog.h"
#include "services/widgets/SettingsDialog.h"
#include "services/widgets/TipOfTheDayDialog.h"
#include "services/widgets/UpdateOfferDialog.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

class ServicesScreenshotTest : public MainWindowFixture {};

TEST_F(ServicesScreenshotTest, ServiceDialogs)
{
    // When the variable is unset the test is skipped, so ordinary runs write no files and check
    // nothing here.
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    const QDir help(sourcePath(QStringLiteral("data/Help")));
    // Every file of data/Help is copied into a Help folder under the fixture's dir before
    // makeWindow runs. QFile::copy leaves a file that already exists in place.
    QDir().mkpath(dir.filePath(QStringLiteral("Help")));
    for (const QString &f : help.entryList(QDir::Files))
        QFile::copy(help.filePath(f), dir.filePath(QStringLiteral("Help/") + f));
    makeWindow();
    // The fixed size and the short wait let the main window lay out and paint before any dialog
    // opens over it.
    window->resize(1280, 720);
    window->show();
    QTest::qWait(50);
    // Shows the widget, waits 80 ms for it to paint, and saves its grab into the folder named by
    // the variable. For example, index 0 gives settings-1.png.
    auto grab = [&](QWidget &w, const QString &file) {
        w.show();
        QTest::qWait(80);
        w.grab().save(QDir(out).filePath(file));
    };

    // Each handler is pushed before the trigger that opens its dialog. It takes the pictures,
    // hides the dialog and hands back its result.
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        // One picture per tab, numbered from 1, so three tabs give settings-1.png to
        // settings-3.png.
        for (int i = 0; i < f.tabs()->count(); ++i) {
            f.tabs()->setCurrentIndex(i);
            grab(d, QStringLiteral("settings-%1.png").arg(i + 1));
        }
        d.hide();
        return d.result();
    });
    trigger("Action2");

    dialogs.push_back([&](QDialog &d) {
        grab(d, QStringLiteral("tip-of-the-day.png"));
        d.hide();
        return d.result();
    });
    trigger("Action11");

    dialogs.push_back([&](QDialog &d) {
        auto &c = dynamic_cast<CustomizeCommandsDialog &>(d);
        for (int i = 0; i < c.tabs()->count(); ++i) {
            c.tabs()->setCurrentIndex(i);
            // On the second tab the first category and its second command are selected, so the
            // picture shows a filled selection.
            if (i == 1) {
                c.categories()->setCurrentRow(0);
                c.commands()->setCurrentRow(1);
            }
            grab(d, QStringLiteral("customize-%1.png").arg(i + 1));
        }
        d.hide();
        return d.result();
    });
    trigger("CustomizeActionBars1");

    // The update dialog is taken from the services and filled from fixed strings, not opened
    // through a trigger, so its picture is the same on every run.
    UpdateOfferDialog *upd = window->services()->updateForm();
    upd->fill({QStringLiteral("1.2.4"), QStringLiteral("1.2.5\r\n"),
               QStringLiteral("https://www.ostrand.ru/kelvara.new\r\n"),
               QStringLiteral("Исправлено:\n- отчет по помещению с пустым логотипом\n- проверка обновлений с "
                              "ограничением времени ожидания")});
    grab(*upd, QStringLiteral("update.png"));
    upd->hide();

    trigger("Action1");
    HelpWindow *h = window->services()->helpWindow();
    // ASSERT stops the test before a null help window would be used.
    ASSERT_NE(h, nullptr);
    h->resize(900, 640);
    grab(*h, QStringLiteral("help.png"));
    h->close();
}
