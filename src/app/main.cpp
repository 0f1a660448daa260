#include "app/MainWindow.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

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
    return app.exec();
}
