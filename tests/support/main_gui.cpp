// Test entry for widget tests: a QApplication (offscreen), the Russian locale pinned.
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OstrandTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvaraTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
