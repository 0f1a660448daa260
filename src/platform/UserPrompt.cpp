/*
 * Builds the text of the notice shown after an export. Also chooses the path a file dialog opens
 * at, falling back in turn through the project's folder, the last chosen folder, the documents
 * folder and the home folder.
 */
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvara {

QString UserPrompt::fileWrittenText(const QString &path)
{
    return QStringLiteral("Файл записан:\r\n%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void UserPrompt::fileWritten(const QString &path, const QString &caption)
{
    notify(fileWrittenText(path), caption, PromptIcon::Information);
}

QString UserPrompt::initialPath(const FileChoice &choice) const
{
    const QString name = choice.initialName;
    // A proposed absolute name is used unchanged. Each fallback below is taken only when the one
    // before it is empty or is not an existing folder.
    if (!name.isEmpty() && QFileInfo(name).isAbsolute())
        return name;
    QString folder = m_startFolder ? m_startFolder() : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = m_lastFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void UserPrompt::rememberChosen(const QString &path)
{
    // Only the folder is kept. The empty result of a cancelled dialog leaves the last folder as it
    // was.
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
}

}   // namespace kelvara
