#include "app/MainWindow.h"

#include "platform/AppInfo.h"
#include "platform/InstallFolders.h"
#include "services/AppSettings.h"
#include "services/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QSvgRenderer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The start-up picture: the program's icon, its name and what is being done.
QPixmap splashPicture(const QString &iconFile)
{
    QPixmap pm(420, 180);
    pm.fill(QColor(0x1f, 0x5f, 0x8b));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer icon(iconFile);
    if (icon.isValid())
        icon.render(&p, QRectF(24, 30, 120, 120));
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(160, 40, 250, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelvara 1.2"));
    QFont text = p.font();
    text.setPointSize(10);
    text.setBold(false);
    p.setFont(text);
    p.drawText(QRect(160, 84, 250, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Расчет теплопритоков от солнечной радиации"));
    return pm;
}

// For scripts/bench: the wall clock (ns since the epoch) and the process's CPU time (ns) at the
// end of the first paint, on stdout.
void reportFirstPaint()
{
    const auto wall =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    const double cpu = double(std::clock()) / CLOCKS_PER_SEC;
    std::printf("first-paint %lld %lld\n", static_cast<long long>(wall.count()), static_cast<long long>(cpu * 1e9));
    std::fflush(stdout);
}

class FirstPaintQuit : public QObject {
public:
    FirstPaintQuit(QWidget *window, bool waitForProject, QObject *parent)
        : QObject(parent), m_window(window), m_title(window->windowTitle()), m_waitForProject(waitForProject)
    {}

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_done && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window &&
            (!m_waitForProject || m_window->windowTitle() != m_title)) {
            m_done = true;
            // the rest of this paint pass completes before the time is taken
            QTimer::singleShot(0, qApp, [this] {
                if (m_reported)
                    return;
                m_reported = true;
                reportFirstPaint();
                // exit() ends the loops running now, also before the main loop runs; a dialog
                // opened later (the tip of the day during the splash screen's close) gets one too
                auto *again = new QTimer(qApp);
                QObject::connect(again, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
                again->start(10);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
    bool reported() const { return m_reported; }

private:
    QWidget *m_window;
    QString m_title;
    bool m_waitForProject;
    bool m_done = false;
    bool m_reported = false;
};

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrand"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvara1.2"));
    const QString iconFile = QDir(kelvara::installDataFolder()).filePath(QStringLiteral("desktop/kelvara.svg"));
    QApplication::setWindowIcon(QIcon(iconFile));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvara"));
    // the update check goes through the proxy the system is set up with
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    // Standard buttons and dialogs speak Russian, as every text of the program does.
    const auto qtTranslators = kelvara::installQtRussianTranslations(app);

    // a short splash while the windows are created and the reference tables load
    std::unique_ptr<QSplashScreen> splash;
    if (kelvara::AppSettings().isAutoRunSplash()) {
        splash = std::make_unique<QSplashScreen>(splashPicture(iconFile));
        splash->showMessage(QStringLiteral("Загрузка справочных данных..."), Qt::AlignBottom | Qt::AlignRight,
                            Qt::white);
        splash->show();
        app.processEvents();
    }

    kelvara::MainWindowOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
    kelvara::MainWindow window(options);
    // Start-up timing (scripts/bench): with KELVARA_QUIT_AFTER_FIRST_PAINT set, the program ends once
    // the main window has painted with the project of the command line opened (its name in the
    // caption), or at its first paint when no project is given. Watched from before the window is
    // shown: the splash screen and the tip of the day let it paint before the main loop runs.
    FirstPaintQuit *timing = nullptr;
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        timing = new FirstPaintQuit(&window, !options.arguments.isEmpty(), &app);
        app.installEventFilter(timing);
    }
    // maximised, and as large as the screen where no window manager maximises it
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    if (splash)
        splash->finish(&window);
    if (timing && timing->reported())
        return 0;   // the first paint came while the splash screen closed (a quit there ends no loop)
    return app.exec();
}
