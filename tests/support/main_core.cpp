// Test entry for core tests: a QCoreApplication (a QGuiApplication for the reports, which lay out
// text and paint pages), the Russian locale pinned, nothing of the user's.
#include <QCoreApplication>
#ifdef KELVARA_TEST_GUI_APP
#include <QGuiApplication>
#endif
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // settings, layouts and desktop registrations of the tests go to a private folder, never the user's
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));   // test mode's ~/.qttest included
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
#ifdef KELVARA_TEST_GUI_APP
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // also when the build lists the tests
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("OstrandTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvaraTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
