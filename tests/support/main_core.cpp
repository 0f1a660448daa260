// Test entry for core tests: a QCoreApplication, the Russian locale pinned, nothing of the user's.
#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OstrandTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvaraTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
