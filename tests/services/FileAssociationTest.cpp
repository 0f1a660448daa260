// Registering the project file type in a private XDG data folder: the type, desktop entry and icon
// files appear and disappear, "registered" follows the type file, the desktop entry starts this
// executable, and the desktop's own tools then know a project file by name and by content.

#include "services/FileAssociation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

QString desktopFolder() { return sourcePath(QStringLiteral("data/desktop")); }

}   // namespace

TEST(FileAssociation, RegisterAndUnregisterInTheUserDataFolder)
{
    QTemporaryDir home;
    FileAssociation a(QStringLiteral("/opt/my programs/kelvara"), desktopFolder(), home.path());
    EXPECT_FALSE(a.isRegistered());
    EXPECT_EQ(a.registerType(), QStringList());
    EXPECT_TRUE(a.isRegistered());
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("mime/packages/kelvara-qtx2.xml"))));
    for (const QString &icon : a.iconFiles())
        EXPECT_TRUE(QFile::exists(icon)) << icon.toStdString();
    const QByteArray entry = readAll(a.desktopFile());
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my programs/kelvara\" %f\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("MimeType=application/x-kelvara-project;"));
    const QByteArray type = readAll(a.typeFile());
    EXPECT_TRUE(type.contains("Документ Kelvara 1.2"));
    EXPECT_TRUE(type.contains("*.qtx2"));

    EXPECT_EQ(a.unregisterType(), QStringList());
    EXPECT_FALSE(a.isRegistered());
    EXPECT_FALSE(QFile::exists(a.desktopFile()));
    for (const QString &icon : a.iconFiles())
        EXPECT_FALSE(QFile::exists(icon)) << icon.toStdString();

    // an installation without its desktop files registers nothing
    QTemporaryDir empty;
    FileAssociation none(QStringLiteral("/usr/bin/kelvara"), empty.path(), home.path());
    const QStringList nothing = none.registerType();
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_TRUE(nothing[0].contains("нет файлов kelvara-qtx2.xml и kelvara.desktop")) << nothing[0].toStdString();
    EXPECT_FALSE(none.isRegistered());
}

// What could not be written or removed is returned file by file, for the user to be told.
TEST(FileAssociation, FilesThatCannotBeWrittenOrRemovedAreReturned)
{
    QTemporaryDir dir;
    // a data folder that is a file: nothing can be written under it
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    writeAll(blocked, "x");
    FileAssociation a(QStringLiteral("/usr/bin/kelvara"), desktopFolder(), blocked);
    const QStringList failed = a.registerType();
    EXPECT_TRUE(failed.contains(QDir::toNativeSeparators(a.typeFile())));
    EXPECT_TRUE(failed.contains(QDir::toNativeSeparators(a.desktopFile())));
    EXPECT_FALSE(a.isRegistered());

    // a desktop entry that is a folder with a file in it cannot be removed
    FileAssociation b(QStringLiteral("/usr/bin/kelvara"), desktopFolder(), dir.filePath(QStringLiteral("home")));
    ASSERT_EQ(b.registerType(), QStringList());
    ASSERT_TRUE(QFile::remove(b.desktopFile()));
    ASSERT_TRUE(QDir().mkpath(b.desktopFile()));
    writeAll(QDir(b.desktopFile()).filePath(QStringLiteral("inside")), "x");
    EXPECT_EQ(b.unregisterType(), QStringList({QDir::toNativeSeparators(b.desktopFile())}));
    EXPECT_FALSE(b.isRegistered());
}

TEST(FileAssociation, ExecLineIsQuotedAndEscapedAsDesktopEntriesReadIt)
{
    // quoting first ('"', '`', '$', '\' get a backslash, '%' is doubled), then the string escapes
    // double every backslash: a backslash of the path is written as four
    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=kelvara %f\nName=K\n";
    const QByteArray got = FileAssociation::desktopEntryFor(entry, QStringLiteral("/a b/$x\"y%z\\w`v"));
    EXPECT_EQ(
        got,
        QByteArray("[Desktop Entry]\nType=Application\nExec=\"/a b/\\\\$x\\\\\"y%%z\\\\\\\\w\\\\`v\" %f\nName=K\n"));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate not installed (desktop-file-utils)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kelvara.desktop"));
    writeAll(file, got);
    QProcess p;
    p.start(validator, {file});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
}

TEST(FileAssociation, DesktopToolsKnowAProjectByNameAndByContent)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "xdg-utils or shared-mime-info not installed";
    const QString example = QStringLiteral(KELVARA_BIN_DIR "/examples/office.qtx2");
    ASSERT_TRUE(QFile::exists(example));
    QTemporaryDir home;
    const QString renamed = home.filePath(QStringLiteral("office-copy.bin"));
    ASSERT_TRUE(QFile::copy(example, renamed));
    FileAssociation a(QStringLiteral("/usr/bin/kelvara"), desktopFolder(), home.path());
    a.registerType();
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("mime/mime.cache"))));

    auto query = [&](const QString &file) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        // the GNOME branch of xdg-mime asks gio, which reads shared-mime-info
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        p.setProcessEnvironment(env);
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), file});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(query(example), FileAssociation::kMimeType);
    EXPECT_EQ(query(renamed), FileAssociation::kMimeType);
}

TEST(FileAssociation, ShippedDesktopEntryAndAppStreamFileAreValid)
{
    struct Check {
        const char *tool, *package;
        QStringList args;
    };
    const Check checks[] = {
        {"desktop-file-validate", "desktop-file-utils", {sourcePath(QStringLiteral("data/desktop/kelvara.desktop"))}},
        {"appstreamcli",
         "appstream",
         {QStringLiteral("validate"), QStringLiteral("--no-net"),
          sourcePath(QStringLiteral("data/desktop/ru.ostrand.kelvara.metainfo.xml"))}},
    };
    QStringList missing;
    for (const Check &c : checks) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(c.tool));
        if (tool.isEmpty()) {
            missing << QStringLiteral("%1 (%2)").arg(QLatin1String(c.tool), QLatin1String(c.package));
            continue;
        }
        QProcess p;
        p.start(tool, c.args);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.tool;
        EXPECT_EQ(p.exitCode(), 0) << c.tool << ": " << p.readAllStandardOutput().constData()
                                   << p.readAllStandardError().constData();
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "not installed: " << missing.join(QStringLiteral(", ")).toStdString();
}
