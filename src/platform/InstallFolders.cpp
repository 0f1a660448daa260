/*
 * Derives the install folders from the executable's folder, using the running program's folder
 * when the argument is empty. The user's table folder comes from the standard application data
 * location.
 */
#include "platform/InstallFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvara {

namespace {

QString programFolderOr(const QString &programFolder)
{
    return programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
}

QString sharedFolder(const QString &programFolder)
{
    // cleanPath resolves the ".." as text, so "/usr/bin" gives "/usr/share/kelvara".
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/kelvara")));
}

}   // namespace

bool isSystemInstall(const QString &programFolder)
{
    const QString bin = programFolderOr(programFolder);
    // An Xml_db beside the executable wins, so a build tree or portable copy is never a system
    // install, even when ../share/kelvara also exists.
    if (QFileInfo(QDir(bin).filePath(QStringLiteral("Xml_db"))).isDir())
        return false;
    return QFileInfo(QDir(sharedFolder(bin)).filePath(QStringLiteral("Xml_db"))).isDir();
}

QString installDataFolder(const QString &programFolder)
{
    const QString bin = programFolderOr(programFolder);
    return isSystemInstall(bin) ? sharedFolder(bin) : bin;
}

QStringList pluginFolders(const QString &programFolder)
{
    const QDir bin(programFolderOr(programFolder));
    return {bin.absolutePath(), bin.absoluteFilePath(QStringLiteral("plugins")),
            QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../lib/kelvara")))};
}

QString userTablesFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a writable location, the result stays empty instead of becoming "/Xml_db".
    return base.isEmpty() ? QString() : base + QStringLiteral("/Xml_db");
}

}   // namespace kelvara
