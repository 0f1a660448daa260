// Test entry for widget tests: a QApplication (offscreen), the Russian locale pinned.
#include <QApplication>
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
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OstrandTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvaraTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
