#include "app/MainWindow.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

namespace {

class FirstPaintQuit : public QObject {
public:
    FirstPaintQuit(QWidget *window, bool waitForProject, QObject *parent)
        : QObject(parent), m_window(window), m_title(window->windowTitle()), m_waitForProject(waitForProject) {}

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_done && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window
            && (!m_waitForProject || m_window->windowTitle() != m_title)) {
            m_done = true;
            // the rest of this paint pass completes before the loop ends
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *m_window;
    QString m_title;
    bool m_waitForProject;
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrand"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvara1.2"));

    // Standard buttons and dialogs speak Russian, as every text of the program does.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    kelvara::MainWindowOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
    kelvara::MainWindow window(options);
    // maximised, and as large as the screen where no window manager maximises it
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();

    // Start-up timing (scripts/bench): with KELVARA_QUIT_AFTER_FIRST_PAINT set, the program ends once
    // the main window has painted with the project of the command line opened (its name in the
    // caption), or at its first paint when no project is given.
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT"))
        app.installEventFilter(new FirstPaintQuit(&window, !options.arguments.isEmpty(), &app));
    return app.exec();
}
