// The core folders form a stack: each includes only itself and the folders below it
// (platform -> model -> refdata -> calc -> bim -> document -> reports/cad/services), and none includes a widget header;
// the widget folder of each sits on it and on the folders below it.

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelvara::test;

namespace {

// Rank of each core folder; folders of equal rank may not include each other.
const QList<QPair<QString, int>> kCoreRanks = {
    {QStringLiteral("platform"), 0}, {QStringLiteral("model"), 1}, {QStringLiteral("refdata"), 2},
    {QStringLiteral("calc"), 3},     {QStringLiteral("bim"), 4},   {QStringLiteral("document"), 5},
    {QStringLiteral("reports"), 6},  {QStringLiteral("cad"), 6},   {QStringLiteral("services"), 6},
};

int rankOf(const QString &folder)
{
    for (const auto &[name, rank] : kCoreRanks)
        if (name == folder)
            return rank;
    return -1;
}

}   // namespace

TEST(Layering, CoreFoldersIncludeOnlyFoldersBelowThemAndNoWidgets)
{
    const QRegularExpression include(QStringLiteral(R"(#\s*include\s*"([a-z]+)/)"));
    const QRegularExpression widgets(
        QStringLiteral(R"(#\s*include\s*[<"](QtWidgets|QtCharts|QWidget|QDialog|QChart|QApplication|QMessageBox)\b)"));
    int checked = 0;
    for (const auto &[folder, rank] : kCoreRanks) {
        const QDir dir(sourcePath(QStringLiteral("src/") + folder));
        if (!dir.exists())
            continue;
        // widgets/ sub-folders sit on top of every core folder, so only the folder's own files are checked
        for (const QString &f : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString text = QString::fromUtf8(readAll(dir.filePath(f)));
            ++checked;
            EXPECT_FALSE(widgets.match(text).hasMatch()) << qPrintable(folder + u'/' + f);
            for (auto it = include.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                const int targetRank = rankOf(target);
                EXPECT_TRUE(targetRank >= 0 && (target == folder || targetRank < rank))
                    << qPrintable(folder + u'/' + f + QStringLiteral(" includes ") + target);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The dialogs of a folder sit on that folder: a file of X/widgets includes the core folders and the
// widget folders of X and of the folders below X, never those of a folder above it.
TEST(Layering, WidgetFoldersIncludeOnlyTheirFolderAndThoseBelow)
{
    const QRegularExpression include(QStringLiteral(R"(#\s*include\s*"([a-z]+)/(widgets/)?)"));
    int checked = 0;
    for (const auto &[folder, rank] : kCoreRanks) {
        const QDir dir(sourcePath(QStringLiteral("src/") + folder + QStringLiteral("/widgets")));
        if (!dir.exists())
            continue;
        for (const QString &f : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString text = QString::fromUtf8(readAll(dir.filePath(f)));
            ++checked;
            for (auto it = include.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QString target =
                    m.captured(1) + (m.captured(2).isEmpty() ? QString() : QStringLiteral("/widgets"));
                const int targetRank = rankOf(m.captured(1));
                EXPECT_TRUE(targetRank >= 0 && (m.captured(1) == folder || targetRank < rank))
                    << qPrintable(folder + QStringLiteral("/widgets/") + f + QStringLiteral(" includes ") + target);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// In the application folder the main window creates and owns the command classes; they get what
// they need of it through narrow hosts, so none includes the main window's header back. The three
// named here still use the window directly.
TEST(Layering, CommandClassesDoNotIncludeTheMainWindowThatOwnsThem)
{
    const QStringList stillReachingIntoTheWindow = {QStringLiteral("BimCommands"), QStringLiteral("CadCommands"),
                                                    QStringLiteral("InsightCommands")};
    const QDir app(sourcePath(QStringLiteral("src/app")));
    const QString window = QString::fromUtf8(readAll(app.filePath(QStringLiteral("MainWindow.cpp"))));
    const QRegularExpression owned(QStringLiteral(R"(#\s*include\s*"app/(\w+Commands)\.h")"));
    const QRegularExpression back(QStringLiteral(R"(#\s*include\s*"app/MainWindow\.h")"));
    int checked = 0;
    for (auto it = owned.globalMatch(window); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (stillReachingIntoTheWindow.contains(name))
            continue;
        for (const QString &ext : {QStringLiteral(".h"), QStringLiteral(".cpp")}) {
            const QString text = QString::fromUtf8(readAll(app.filePath(name + ext)));
            ++checked;
            EXPECT_FALSE(back.match(text).hasMatch())
                << qPrintable(name + ext + QStringLiteral(" includes MainWindow.h"));
        }
    }
    EXPECT_GE(checked, 6);   // the service, catalog and reference commands at least
}
