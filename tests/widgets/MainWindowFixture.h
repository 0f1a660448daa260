#pragma once
// A main window over a private copy of Xml_db and a scripted prompt; the modal dialogs are run by
// scripts queued by the test (each gets the dialog and returns its result).

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "model/widgets/CityPicker.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace kelvara::test {

// Presses "ОК" of a dialog if it is enabled; the dialog's result afterwards.
inline int pressOk(QDialog &d)
{
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("OkButton"));
    if (ok && ok->isEnabled())
        ok->click();
    return d.result();
}

class MainWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<MainWindow> window;
    std::deque<std::function<int(QDialog &)>> dialogs;
    QStringList dialogTitles;   // the caption of every dialog shown, in order

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.prompt = &prompt;
        o.programFolder = dir.path();
        o.dataFolder = dir.filePath(QStringLiteral("Xml_db"));
        o.layoutFile = dir.filePath(QStringLiteral("layout.dat"));
        o.settingsFile = settingsFile();
        return o;
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.conf")); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // settings of this test only: tests run side by side and must not see each other's
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        // a quiet start: no tip of the day unless a test asks for it
        QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("IsAutoRunTips"), 0);
        const QDir source(sourcePath(QStringLiteral("data/Xml_db")));
        QDir().mkpath(dir.filePath(QStringLiteral("Xml_db")));
        for (const QString &f : source.entryList({QStringLiteral("*.xml")}, QDir::Files))
            QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("Xml_db/") + f));
    }

    void makeWindow(MainWindowOptions o)
    {
        window = std::make_unique<MainWindow>(o);
        window->runDialog = [this](QDialog &d) {
            dialogTitles << d.windowTitle();
            d.setResult(QDialog::Rejected);
            if (dialogs.empty())
                return int(QDialog::Rejected);
            auto script = std::move(dialogs.front());
            dialogs.pop_front();
            return script(d);
        };
    }
    void makeWindow() { makeWindow(options()); }

    void TearDown() override { window.reset(); }

    // The example project imported, recalculated and saved in this test's folder, as the user would
    // open it; `adjust` may change its JSON first. The file's path.
    QString saveExampleProject(const std::function<void(QJsonObject &)> &adjust = {})
    {
        ScriptedPrompt p;
        ProjectDocument d(&p);
        CalcReferences refs(dir.filePath(QStringLiteral("Xml_db")));
        refs.attach(d);
        QJsonObject office = parseProjectJson(readAll(sourcePath(QStringLiteral("examples/office.json"))));
        if (adjust)
            adjust(office);
        importProject(office, d, &refs.cities());
        const QString project = dir.filePath(QStringLiteral("office.qtx2"));
        d.SaveProject(project);
        return project;
    }

    ProjectDocument &doc() { return window->document(); }
    Table &rooms() { return window->document().RoomQuery; }
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }

    // The screenshot tests: the window shown at 1400×860 or the available screen if smaller; the
    // screen's size as the file names carry it ("1366x768").
    QString showForScreenshots()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        window->resize(std::min(1400, available.width()), std::min(860, available.height()));
        window->show();
        return QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
    }
    // Shows a dialog and checks that it fits the screen; with a folder, saves it as
    // "<name>-<size>.png" there. Without one (the default run, offscreen) the screen it must fit is
    // 1280×720 less a task bar, the smallest the program is laid out for.
    static void grabDialog(QDialog &d, const QString &folder, const char *name, const QString &size)
    {
        const bool pictures = !folder.isEmpty();
        const QRect available =
            pictures ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 680);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_LE(d.frameGeometry().width(), available.width()) << name;
        EXPECT_LE(d.frameGeometry().height(), available.height()) << name;
        if (pictures) {
            // the window manager draws the frame before the picture is taken
            (void)QTest::qWaitForWindowExposed(&d);
            QTest::qWait(80);
            d.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(name), size)));
        }
        d.hide();
    }

    // "Новый проект" with the first city starting with the prefix and a clear atmosphere.
    void newProject(const char *cityPrefix)
    {
        dialogs.push_back([=](QDialog &d) {
            auto &f = dynamic_cast<NewProjectDialog &>(d);
            f.picker()->searchBox()->setText(QString::fromUtf8(cityPrefix));
            f.clearAtmosphere()->setChecked(true);
            return pressOk(d);
        });
        trigger("NewProjAction");
    }
    // Floor "1 этаж" and room 7 "Кабинет" on it, through their dialogs; the room is current after.
    void addFloorAndRoom()
    {
        dialogs.push_back([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(QString::fromUtf8("1 этаж"));
            return pressOk(d);
        });
        window->addFloorCommand();
        dialogs.push_back([](QDialog &d) {
            auto &f = dynamic_cast<NewRoomDialog &>(d);
            f.numberBox()->setText(QStringLiteral("7"));
            f.nameBox()->setText(QString::fromUtf8("Кабинет"));
            return pressOk(d);
        });
        window->addRoomCommand();
        ASSERT_TRUE(doc().isRoomCurrent());
    }
    bool enabled(const char *name) { return window->action(QString::fromLatin1(name))->isEnabled(); }
};

}   // namespace kelvara::test
