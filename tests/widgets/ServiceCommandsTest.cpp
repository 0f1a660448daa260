// The application services as the main window runs them: the "Параметры" dialog (check boxes
// written at once, "Закрыть" refused with an empty text height, the chart look applied at once,
// the logo written only by "Закрыть", the registration buttons), the tip of the day at start-up
// and its switch written on close, the update dialog and its address rule, the customisation of
// the tool bar kept in the layout file and reset, the help window.

#include "MainWindowFixture.h"

#include "app/RoomEditor.h"
#include "app/ServiceCommands.h"
#include "calc/widgets/ElementChart.h"
#include "services/AppSettings.h"
#include "services/DocumentLaunchers.h"
#include "services/FileAssociation.h"
#include "services/QtTranslations.h"
#include "services/TipsOfTheDay.h"
#include "services/LocalHttpServer.h"
#include "services/widgets/HelpWindow.h"
#include "services/widgets/CustomizeCommandsDialog.h"
#include "services/widgets/SettingsDialog.h"
#include "services/widgets/TipOfTheDayDialog.h"
#include "services/widgets/UpdateOfferDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Shell double that launches nothing and only records what it was asked to open. openDocument
// always answers Started and keeps the path, and openUrl always succeeds and keeps the URL. The
// tests read `documents` and `urls` to see what a command tried to open. startProgram always
// fails.
struct RecordingShell : Shell {
    QList<QUrl> urls;
    QStringList documents;
    Result openDocument(const QString &path) override
    {
        documents << path;
        return Result::Started;
    }
    bool startProgram(const QString &) override { return false; }
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
};

// Gives the tool bar's actions in their order, a separator as "-" and any other action by its
// object name. Two layouts can then be compared as plain string lists, so renaming an action's
// object name changes what these tests expect.
QStringList toolBarItems(const MainWindow &w)
{
    QStringList out;
    for (QAction *a : w.toolBar()->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

}   // namespace

// Every window these tests build gets the recording shell. Settings are read back either through
// AppSettings or straight from the INI file, so a test can tell a stored value from a default.
class ServiceCommandsTest : public MainWindowFixture {
protected:
    RecordingShell shell;

    // Keeps everything the base fixture sets and replaces only the shell, pointing it at this
    // fixture's member.
    MainWindowOptions options()
    {
        MainWindowOptions o = MainWindowFixture::options();
        o.shell = &shell;
        return o;
    }
    // Hides the base makeWindow so a plain makeWindow() in these tests always passes the options
    // that carry the recording shell.
    void makeWindow() { MainWindowFixture::makeWindow(options()); }
    // A new AppSettings on each call, so it reads whatever the file holds at that moment rather
    // than a cached copy.
    AppSettings settings() const { return AppSettings(settingsFile()); }
    // Reads the raw key from the INI file. A key never written gives an invalid QVariant, which
    // the tests use to prove that nothing was stored.
    QVariant stored(const char *key) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(QString::fromLatin1(key));
    }
};

TEST_F(ServiceCommandsTest, ParamsDialogWritesCheckBoxesAtOnceAndTheRestOnlyByClose)
{
    makeWindow();
    // The first wall's chart is already open before the dialog, so the test can watch the colour
    // setting reach an open chart without reopening it.
    ElementChartView *chart = window->roomEditor()->elementChart(ElementChart::Wall1);
    ASSERT_TRUE(chart->colourMode());
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры"));
        // the defaults of missing values
        EXPECT_TRUE(f.splashBox()->isChecked());
        EXPECT_FALSE(f.tipsBox()->isChecked());   // the fixture stored 0
        EXPECT_EQ(f.textHeight()->text(), QStringLiteral("220"));
        EXPECT_EQ(f.scale()->currentText(), QStringLiteral("1:1"));
        EXPECT_TRUE(f.colourBox()->isChecked());
        EXPECT_TRUE(f.softBox()->isChecked());

        // A check box is written the moment it is clicked, before any Close. Unticking the splash
        // box stores "0".
        f.splashBox()->click();   // written at once
        EXPECT_EQ(stored("IsAutoRunSplash").toString(), QStringLiteral("0"));

        // A height made only of spaces counts as empty. Scale index 9 and colour off are staged so
        // the test can show they are not written while Close is refused.
        f.textHeight()->setText(QStringLiteral("  "));
        f.scale()->setCurrentIndex(9);
        f.colourBox()->setChecked(false);
        // With an empty height, Close shows a warning and leaves the dialog open and not accepted,
        // so its result stays Rejected.
        f.closeButton()->click();
        EXPECT_EQ(prompt.lastText(), QStringLiteral("Поле высоты текста не может быть пустым"));
        EXPECT_EQ(prompt.lastCaption(), QStringLiteral("Внимание"));
        EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Warning);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(stored("ScaleIndex").isValid());   // nothing else written
        EXPECT_FALSE(stored("IsColor").isValid());
        EXPECT_TRUE(chart->colourMode());

        // Once the height is valid, the second Close writes the staged values. The dialog's result
        // is handed back to the fixture as the exec() value.
        f.textHeight()->setText(QStringLiteral("300"));
        f.closeButton()->click();
        return d.result();
    });
    trigger("Action2");
    // An empty queue proves the dialog was shown and its handler ran.
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(settings().acadText(), QStringLiteral("300"));
    EXPECT_EQ(stored("ScaleIndex").toString(), QStringLiteral("9"));
    EXPECT_FALSE(settings().isColor());
    EXPECT_FALSE(chart->colourMode());   // the open charts follow at once
    // The warning from the refused Close is the only message of the whole exchange.
    EXPECT_EQ(prompt.messages.size(), 1u);

    // the next opening shows what was stored
    dialogs.push_back([&](QDialog &d) {
        // A second opening reads the stored values back: splash off, scale "1:1000" at index 9,
        // colour off.
        auto &f = dynamic_cast<SettingsDialog &>(d);
        EXPECT_FALSE(f.splashBox()->isChecked());
        EXPECT_EQ(f.scale()->currentText(), QStringLiteral("1:1000"));
        EXPECT_FALSE(f.colourBox()->isChecked());
        return d.result();
    });
    trigger("Action2");
}

TEST_F(ServiceCommandsTest, LogoIsWrittenOnlyByCloseAndTipsOffByTheCloseBoxStays)
{
    // A small red BMP on disk, to be picked as the logo through the queued file-dialog answer.
    const QString logo = dir.filePath(QStringLiteral("logo.bmp"));
    QImage image(192, 68, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(logo, "BMP"));
    // Tips are switched on before the window exists, so the dialog opens with the tips box ticked.
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("IsAutoRunTips"), 1);
    makeWindow();
    // The next file dialog answers with this path, so the logo button receives it without any real
    // file picker.
    prompt.openFiles.push_back(logo);
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        EXPECT_TRUE(f.tipsBox()->isChecked());
        f.tipsBox()->click();
        f.logoButton()->click();
        EXPECT_EQ(f.logoPath()->text(), logo);
        EXPECT_EQ(f.logoPath()->toolTip(), logo);
        EXPECT_FALSE(f.logo()->pixmap().isNull());
        // Closing with reject() stands for the close box. The tips box, as a check box, was
        // already written. The logo path is written only by Close, so it is dropped.
        d.reject();   // the close box
        return d.result();
    });
    trigger("Action2");
    ASSERT_FALSE(prompt.fileDialogs.empty());
    EXPECT_EQ(prompt.fileDialogs.back().title, QStringLiteral("Выбор логотипа"));
    EXPECT_EQ(prompt.fileDialogs.back().filter, QStringLiteral("Изображения формата BMP (*.bmp)|*.bmp"));
    // Tips stay off even though the dialog was not accepted, while the logo path stays empty.
    EXPECT_FALSE(settings().isAutoRunTips());
    EXPECT_EQ(settings().imagePath(), QString());

    // The next opening shows neither a path nor a picture, because the picked logo was never
    // stored.
    dialogs.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<SettingsDialog &>(d);
        EXPECT_EQ(f.logoPath()->text(), QString());
        EXPECT_TRUE(f.logo()->pixmap().isNull());
        return d.result();
    });
    trigger("Action2");
}

TEST_F(ServiceCommandsTest, RegisterButtonsFollowTheTypeFile)
{
    // The shipped desktop templates are copied into the temporary folder for the association code
    // to use.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("desktop"))));
    const QDir source(sourcePath(QStringLiteral("data/desktop")));
    for (const QString &f : source.entryList(QDir::Files))
        QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("desktop/") + f));
    makeWindow();
    FileAssociation &a = window->services()->association();
    // the test program's XDG data folder is a private one (see the test main)
    ASSERT_TRUE(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    // The type file must lie under the test's private XDG data folder, so registering never
    // touches the user's own data folder.
    ASSERT_TRUE(a.typeFile().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    // Unregistering first starts the test from a known state, whatever an earlier run left behind.
    a.unregisterType();
    SettingsDialog *f = window->services()->paramForm();
    // Refreshes the two buttons from the files on disk. In each state checked below exactly one of
    // them is enabled.
    f->GetRegisteredState();
    EXPECT_TRUE(f->registerButton()->isEnabled());
    EXPECT_FALSE(f->unregisterButton()->isEnabled());
    // Registering writes both the type file and the desktop file. Unregistering below removes both
    // again.
    f->registerButton()->click();
    EXPECT_TRUE(QFile::exists(a.typeFile()));
    EXPECT_TRUE(QFile::exists(a.desktopFile()));
    EXPECT_FALSE(f->registerButton()->isEnabled());
    EXPECT_TRUE(f->unregisterButton()->isEnabled());
    f->unregisterButton()->click();
    EXPECT_FALSE(QFile::exists(a.typeFile()));
    EXPECT_FALSE(QFile::exists(a.desktopFile()));
    EXPECT_TRUE(f->registerButton()->isEnabled());
    EXPECT_FALSE(f->unregisterButton()->isEnabled());
}

TEST_F(ServiceCommandsTest, TipOfTheDayAtStartUpAndItsSwitchWrittenOnClose)
{
    // The switch is stored on before start-up, so showing the window should bring up the tip.
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("IsAutoRunTips"), 1);
    makeWindow();
    QString firstTip;
    dialogs.push_back([&](QDialog &d) {
        auto &t = dynamic_cast<TipOfTheDayDialog &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Диалог \"Совет дня\""));
        EXPECT_TRUE(t.startUpBox()->isChecked());
        firstTip = t.tipText();
        // "Next" moves to another tip, which the text comparison right after checks.
        t.nextButton()->click();
        EXPECT_NE(t.tipText(), firstTip);
        // The box is unticked and the dialog is closed without accepting. The switch is still
        // written as off when it closes.
        t.startUpBox()->setChecked(false);
        d.reject();
        return d.result();
    });
    // The tip appears only after the window is shown, so the test waits up to 5 seconds for the
    // handler to be used.
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.empty(); }, 5000));
    EXPECT_EQ(firstTip, tipsOfTheDay().first());
    EXPECT_FALSE(settings().isAutoRunTips());
    // Destroying the window lets the next makeWindow behave as a fresh start that reads the stored
    // switch.
    window.reset();

    // the next start shows no tip; the command opens it with the box ticked again
    dialogTitles.clear();
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // the tip would come after the window's first paint: paint it and let what the paint posts run
    window->repaint();
    QCoreApplication::processEvents();
    // No dialog title recorded since the clear means no tip came at this start.
    EXPECT_TRUE(dialogTitles.isEmpty());
    dialogs.push_back([&](QDialog &d) {
        auto &t = dynamic_cast<TipOfTheDayDialog &>(d);
        EXPECT_TRUE(t.startUpBox()->isChecked());
        d.accept();
        return d.result();
    });
    // Opening the tip by command shows the box ticked, and accepting stores the switch back as on.
    trigger("Action11");
    EXPECT_TRUE(settings().isAutoRunTips());
}

TEST_F(ServiceCommandsTest, UpdateDialogShowsTheOfferAndOpensOnlyWebAddresses)
{
    // A local HTTP server stands in for the update site. It serves the update description and the
    // file that description points to on the same server.
    LocalHttpServer server;
    const QByteArray file = server.url(QStringLiteral("/kelvara.bin")).toLatin1();
    server.set(QStringLiteral("/updates.ini"),
               {200, "[Kelvara]\r\nVersion=1.2.5\r\nFile=" + file + "\r\nChg=Новое:\r\n- одно\r\n- другое\r\n", {}});
    server.set(QStringLiteral("/kelvara.bin"), {200, "binary", {}});
    // The update check is pointed at the local server through the stored UpdateUrl.
    QSettings(settingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("UpdateUrl"), server.url(QStringLiteral("/updates.ini")));
    makeWindow();
    dialogs.push_back([&](QDialog &d) {
        auto &u = dynamic_cast<UpdateOfferDialog &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Обновление"));
        EXPECT_EQ(u.currentVersion()->text(), QStringLiteral("1.2.4"));
        EXPECT_TRUE(u.newVersion()->text().startsWith(QStringLiteral("1.2.5")));
        EXPECT_EQ(u.changes()->toPlainText(), QStringLiteral("Новое:\n- одно\n- другое\n"));
        EXPECT_EQ(u.source()->contextMenuPolicy(), Qt::NoContextMenu);
        // "Download" opens the file's web address through the shell. The shell records it instead
        // of starting a browser.
        u.downloadButton()->click();
        EXPECT_EQ(shell.urls, QList<QUrl>{QUrl(QString::fromLatin1(file))});
        // anything but a web address is shown, not opened
        u.source()->setText(QStringLiteral("file:///etc/passwd"));
        u.downloadButton()->click();
        EXPECT_EQ(shell.urls.size(), 1);
        EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("file:///etc/passwd")));
        return d.result();
    });
    trigger("Action21");
    EXPECT_TRUE(dialogs.empty());
    // Over the whole exchange the server is expected to have been asked for the file exactly once.
    EXPECT_EQ(server.hits(QStringLiteral("/kelvara.bin")), 1);
}

TEST_F(ServiceCommandsTest, CustomisedToolBarIsKeptInTheLayoutFileAndReset)
{
    makeWindow();
    // The designed layout is captured before any change, for the later comparisons and the reset.
    const QStringList designed = toolBarItems(*window);
    dialogs.push_back([&](QDialog &d) {
        auto &c = dynamic_cast<CustomizeCommandsDialog &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка панелей инструментов"));
        // Row 0 of the target box is the tool bar. The category "?" must exist exactly once, and
        // so must the "О программе..." command inside it.
        c.target()->setCurrentIndex(0);   // the tool bar
        const auto cats = c.categories()->findItems(QStringLiteral("?"), Qt::MatchExactly);
        EXPECT_EQ(cats.size(), 1);
        c.categories()->setCurrentItem(cats.value(0));
        const auto about = c.commands()->findItems(QStringLiteral("О программе..."), Qt::MatchExactly);
        EXPECT_EQ(about.size(), 1);
        c.commands()->setCurrentItem(about.value(0));
        // With no row current, the added command goes to the end of the tool bar.
        c.targetItems()->setCurrentRow(-1);
        c.addSelectedCommand();   // at the end
        // Removes the first item of the tool bar.
        c.targetItems()->setCurrentRow(0);
        c.removeSelectedItem();   // "Новый проект" goes
        c.largeIcons()->setChecked(true);
        // a command dropped on the first row goes before it
        c.dropCommand(QStringLiteral("Action11"), 0);
        c.dropCommand(QStringLiteral("NoSuchCommand"), 0);
        return d.result();
    });
    trigger("CustomizeActionBars1");
    // Example: designed [A, B, C] becomes [Action11, B, C, HelpAction]. The first item is removed,
    // HelpAction is appended and Action11 is put in front.
    QStringList expected = designed.mid(1);
    expected << QStringLiteral("HelpAction");
    expected.prepend(QStringLiteral("Action11"));
    EXPECT_EQ(toolBarItems(*window), expected);
    const int largeSize = window->toolBar()->iconSize().width();
    // The window must agree to close. The layout and the large icons then have to appear in the
    // next window built from the same folder.
    ASSERT_TRUE(window->close());
    window.reset();

    makeWindow();
    EXPECT_EQ(toolBarItems(*window), expected);
    EXPECT_EQ(window->toolBar()->iconSize().width(), largeSize);
    EXPECT_TRUE(window->commandLayout().largeIcons);

    // "Сброс настроек..." of the settings dialog: the designed layout at once
    window->services()->paramForm()->resetButton()->click();
    EXPECT_EQ(toolBarItems(*window), designed);
    EXPECT_FALSE(window->commandLayout().largeIcons);

    // a damaged layout file leaves the designed layout
    window.reset();
    // A layout file whose header is followed by a broken body must leave the designed layout in
    // place, not a partial one.
    writeAll(dir.filePath(QStringLiteral("layout.dat")), "KELVARA-LAYOUT 2\n{broken");
    makeWindow();
    EXPECT_EQ(toolBarItems(*window), designed);
}

TEST_F(ServiceCommandsTest, HelpOpensTheShippedPagesOrSaysWhatIsMissing)
{
    makeWindow();
    trigger("Action1");
    // With no Help folder yet, the command gives exactly one error naming the missing folder.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("Help")));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);

    const QDir source(sourcePath(QStringLiteral("data/Help")));
    QDir().mkpath(dir.filePath(QStringLiteral("Help")));
    for (const QString &f : source.entryList(QDir::Files))
        QFile::copy(source.filePath(f), dir.filePath(QStringLiteral("Help/") + f));
    trigger("Action1");
    // Once the pages are copied, the same command opens the help window and adds no message.
    EXPECT_EQ(prompt.messages.size(), 1u);
    HelpWindow *help = window->services()->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->documentTitle(), QStringLiteral("Справка Kelvara 1.2"));
    help->close();

    // a missing norm document and lesson have their messages; About is a notice
    trigger("SNIP210199Action");
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Не удалось найти исходный файл.")));
    trigger("Action23");
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Не удается найти соответствующий урок!")));
    trigger("HelpAction");
    EXPECT_EQ(prompt.lastCaption(), QStringLiteral("О программе"));
    // None of the three commands reached the shell's document opener.
    EXPECT_TRUE(shell.documents.isEmpty());
}

TEST(ServicePlugins, TheTwoLibrariesShowTheirWindows)
{
    // the libraries built beside the program
    ScriptedPrompt prompt;
    RecordingShell shell;
    // The launchers look for the plug-in libraries in the build's binary folder and report through
    // the local prompt and shell.
    DocumentLaunchers l(QStringLiteral(KELVARA_BIN_DIR), prompt, shell);
    auto windowsNamed = [](const QString &title) {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title)
                ++n;
        return n;
    };
    ASSERT_TRUE(l.showMoreInfo());
    // A second call brings back the window already open, so only one window with that title is
    // visible.
    ASSERT_TRUE(l.showMoreInfo());   // the same window again, not a second one
    EXPECT_EQ(windowsNamed(QStringLiteral("Подробнее")), 1);
    // the build date in Russian: "13 декабря 2026 г."
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Подробнее")) {
            auto *details = w->findChild<QLabel *>(QStringLiteral("BuildDetails"));
            ASSERT_NE(details, nullptr);
            // Matches the build line: a day of one or two digits, a lower-case Cyrillic month, a
            // four-digit year, then "г." and a space.
            static const QRegularExpression russianDate(QStringLiteral("Собрана: \\d{1,2} [а-я]+ \\d{4} г\\. "));
            EXPECT_TRUE(russianDate.match(details->text()).hasMatch()) << details->text().toStdString();
        }
    ASSERT_TRUE(l.showSolarMap());
    EXPECT_EQ(windowsNamed(QStringLiteral("Карта средней среднемноголетней суммарной солнечной радиации")), 1);
    EXPECT_TRUE(prompt.messages.empty());
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    // the windows by guarded pointers: waiting lets windows closed earlier be deleted meanwhile
    QList<QPointer<QWidget>> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    // A window already closed or deleted is skipped. QPointer turns null once its widget is gone.
    for (const QPointer<QWidget> &w : shown) {
        if (!w || !w->isVisible())
            continue;
        if (!out.isEmpty()) {
            // The short wait lets the window paint before it is grabbed. Events run during the
            // wait, so the pointer is checked again afterwards.
            QTest::qWait(50);
            if (!w)
                continue;
            w->grab().save(QDir(out).filePath(w->windowTitle() == QStringLiteral("Подробнее")
                                                  ? QStringLiteral("more-info.png")
                                                  : QStringLiteral("solar-map.png")));
        }
        // Every window shown is closed, so later tests start without these top-level windows.
        w->close();
    }
}

TEST_F(ServiceCommandsTest, EveryItemOfTheHelpMenuOpensShippedMaterial)
{
    // the installation as the build lays it out: the shipped pages and the two plug-ins
    auto copyTree = [](const QString &from, const QString &to) {
        // Copies every file under `from`, keeping its path relative to `from` and creating
        // subfolders as needed.
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString target = QDir(to).filePath(QDir(from).relativeFilePath(f));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(f, target);
        }
    };
    for (const char *folder : {"Help", "Norms", "Tutorial"})
        copyTree(sourcePath(QStringLiteral("data/") + QLatin1String(folder)), dir.filePath(QLatin1String(folder)));
    const QDir bin(QStringLiteral(KELVARA_BIN_DIR));
    // The two plug-in libraries, found by name pattern, are copied beside the installation.
    for (const QString &lib : bin.entryList({QStringLiteral("*ornavel*"), QStringLiteral("*Tessamar*")}, QDir::Files))
        QFile::copy(bin.filePath(lib), dir.filePath(lib));
    // an update server that does not answer: the check says it failed
    QSettings(settingsFile(), QSettings::IniFormat)
        .setValue(AppSettings::kUpdateUrl, QStringLiteral("http://127.0.0.1:9/updates.ini"));
    makeWindow();

    // The help menu is found by its exact text "?".
    QMenu *help = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->text() == u"?")
            help = a->menu();
    ASSERT_NE(help, nullptr);
    std::vector<std::pair<QAction *, QString>> leaves;   // the item and the title of its menu
    // Collects the leaf items depth-first, each with the title of the menu directly holding it.
    // That title later tells a lesson from a norm page.
    std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu());
            else
                leaves.emplace_back(a, m->title());
        }
    };
    walk(help);
    // At least 20 items, so the checks below cannot pass on a menu that is nearly empty.
    ASSERT_GE(leaves.size(), 20u);

    // Finds a visible top-level window by object name, or returns null when there is none.
    auto visibleWindow = [](const char *name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(name))
                return w;
        return nullptr;
    };
    const QString tutorial = QDir(dir.filePath(QStringLiteral("Tutorial"))).absolutePath();
    const QString norms = QDir(dir.filePath(QStringLiteral("Norms"))).absolutePath();
    QStringList pages;
    for (const auto &[a, menuTitle] : leaves) {
        const QString name = a->objectName();
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(a->isEnabled());
        // The counts are taken before each item is triggered, so each branch sees only what that
        // one item added.
        const size_t messages = prompt.messages.size();
        const qsizetype opened = shell.documents.size(), titles = dialogTitles.size();
        a->trigger();
        // Any item that opened a document must have opened exactly one existing .html page.
        if (shell.documents.size() > opened) {
            // a lesson or a norm page: one shipped HTML page of its folder
            ASSERT_EQ(shell.documents.size(), opened + 1);
            const QString page = shell.documents.last();
            EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
            EXPECT_TRUE(page.endsWith(u".html"));
            // Items under "Учебник" must open pages in the Tutorial folder, and every other opened
            // document must come from the Norms folder.
            const bool lesson = menuTitle == u"Учебник";
            EXPECT_TRUE(page.startsWith(lesson ? tutorial : norms)) << page.toStdString();
            // No two items may open the same page.
            EXPECT_FALSE(pages.contains(page)) << "opened twice: " << page.toStdString();
            pages << page;
            EXPECT_EQ(prompt.messages.size(), messages) << prompt.lastText().toStdString();
        } else if (name == u"Action1") {
            ASSERT_NE(window->services()->helpWindow(), nullptr);
            EXPECT_TRUE(window->services()->helpWindow()->isVisible());
            EXPECT_EQ(prompt.messages.size(), messages);
            window->services()->helpWindow()->close();
        } else if (name == u"Action11") {
            ASSERT_EQ(dialogTitles.size(), titles + 1);
            EXPECT_EQ(dialogTitles.last(), QStringLiteral("Диалог \"Совет дня\""));
        } else if (name == u"KartaRFAction") {
            EXPECT_EQ(prompt.messages.size(), messages) << prompt.lastText().toStdString();
            QWidget *map = visibleWindow("MapWindow");
            ASSERT_NE(map, nullptr);
            auto *list = map->findChild<QListWidget *>(QStringLiteral("MapList"));
            ASSERT_NE(list, nullptr) << "no maps shipped";
            EXPECT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(),
                      QStringLiteral("Расчетная летняя температура наружного воздуха по городам"));
            auto *picture = map->findChild<QLabel *>(QStringLiteral("MapPicture"));
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->pixmap().isNull());
            map->close();
        } else if (name == u"MoreInfoAction") {
            EXPECT_EQ(prompt.messages.size(), messages) << prompt.lastText().toStdString();
            QWidget *info = visibleWindow("MoreInfoWindow");
            ASSERT_NE(info, nullptr);
            info->close();
        } else if (name == u"HelpAction") {
            ASSERT_EQ(prompt.messages.size(), messages + 1);
            EXPECT_EQ(prompt.lastCaption(), QStringLiteral("О программе"));
        } else if (name == u"Action21") {
            // asks the server, not shipped material
            ASSERT_EQ(prompt.messages.size(), messages + 1);
            EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("Не удалось проверить обновления: ")))
                << prompt.lastText().toStdString();
        } else {
            // An item that matches no branch and opened no document fails the test.
            ADD_FAILURE() << "the item opened nothing: " << a->text().toStdString();
        }
    }
    // every lesson and norm page of the lists, and both indexes, were reached from the menu
    EXPECT_EQ(pages.size(), DocumentLaunchers::lessons().size() + 1 + DocumentLaunchers::normDocuments().size());
}

TEST_F(ServiceCommandsTest, TipsNameOnlyMenusAndCommandsThatExist)
{
    // every quoted name in a tip is a menu, a command or the preview's export button
    makeWindow();
    // Two names that are no menu text are accepted from the start.
    QStringList names{QStringLiteral("Экспорт"), QStringLiteral("Фата-моргана")};
    std::function<void(QMenu *)> collect = [&](QMenu *m) {
        // Ampersands are removed because they only mark accelerator keys in menu texts, not in the
        // tips.
        names << m->title().remove(u'&');
        for (QAction *a : m->actions()) {
            names << a->text().remove(u'&');
            if (a->menu())
                collect(a->menu());
        }
    };
    for (QAction *a : window->menuBar()->actions())
        collect(a->menu());
    // Captures the non-empty text between each pair of double quotes.
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    int seen = 0;
    for (const QString &tip : tipsOfTheDay())
        for (auto it = quoted.globalMatch(tip); it.hasNext(); ++seen) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in: " << tip.toStdString();
        }
    // At least 10 quoted names must be checked, so tips without quotes cannot let the test pass
    // with nothing checked.
    EXPECT_GE(seen, 10);
}

TEST(QtTranslations, QtsOwnTextsSpeakRussianAlsoWhereItsCatalogsLackThem)
{
    // Fewer than two installed translators means Qt's Russian catalogs are not available, and the
    // test is skipped.
    const auto translators = installQtRussianTranslations(*QCoreApplication::instance());
    if (translators.size() < 2)
        GTEST_SKIP() << "Qt's Russian catalogs are not installed";
    QTemporaryDir dir;
    // the type column of the file dialog names a folder "Папка" (missing from older catalogs)
    QFileIconProvider icons;
    // QFileIconProvider names the type of a directory as it would appear in the file dialog's type
    // column.
    EXPECT_EQ(icons.type(QFileInfo(dir.path())), QStringLiteral("Папка"));
    // a standard button, from qtbase's catalog
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

TEST(HelpWindowPictures, AClickedPictureShowsThePictureNotItsBytes)
{
    QTemporaryDir dir;
    // 1600 pixels is wider than the 800-pixel help window, so the picture must be scaled down.
    QImage picture(1600, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("shot.png"))));
    writeAll(dir.filePath(QStringLiteral("lesson.html")),
             "<html><head><title>Урок</title></head><body><a href=\"shot.png\">снимок</a></body></html>");
    HelpWindow help;
    help.resize(800, 600);
    ASSERT_TRUE(help.showPage(dir.filePath(QStringLiteral("lesson.html"))));
    // Sets the source straight to the picture, as following the link would.
    help.browser()->setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("shot.png"))));
    const QString html = help.browser()->document()->toHtml();
    // PNG files begin with a signature that contains the letters "PNG", so these letters in the
    // plain text would mean the raw bytes were shown.
    EXPECT_FALSE(help.browser()->toPlainText().contains(QStringLiteral("PNG")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("shot.png")));
    // wider than the window: scaled to its width
    EXPECT_TRUE(html.contains(QStringLiteral("width=\""))) << html.toStdString();
    // and back to the page
    help.browser()->backward();
    EXPECT_EQ(help.browser()->documentTitle(), QStringLiteral("Урок"));
    help.close();
}

TEST_F(ServiceCommandsTest, DialogsDrawNoSizeGripAtTheirFoot)
{
    // the dotted corner a size grip draws at the bottom of a dialog is left to the window frame
    makeWindow();
    int checked = 0;
    // Checks one dialog for a size grip, counts it and rejects it, so nothing is changed.
    const auto noGrip = [&](QDialog &d) {
        EXPECT_FALSE(d.isSizeGripEnabled()) << d.windowTitle().toStdString();
        EXPECT_EQ(d.findChild<QSizeGrip *>(), nullptr) << d.windowTitle().toStdString();
        ++checked;
        return int(QDialog::Rejected);
    };
    dialogs.push_back(noGrip);
    trigger("Action2");
    dialogs.push_back(noGrip);
    trigger("CustomizeActionBars1");
    EXPECT_EQ(checked, 2);
    // The update form is checked directly, without being shown.
    EXPECT_FALSE(window->services()->updateForm()->isSizeGripEnabled());
}
