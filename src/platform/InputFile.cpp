/*
 * Reads a user-named file whole. It first checks existence, kind and size through QFileInfo, then
 * reads in pieces so that the cap also holds for a file changed after the check. Every failure
 * becomes an InputFileError whose message shows the path with native separators.
 */
#include "platform/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvara {

QString tooLargeMessage(const QString &path, qint64 size, qint64 maxSize)
{
    // Sizes are shown in MiB with one decimal, so 33554432 bytes appear as 32.0.
    const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 1); };
    return QStringLiteral("Файл \"%1\" слишком велик (%2 МБ): допускается не более %3 МБ")
        .arg(QDir::toNativeSeparators(path), megabytes(size), megabytes(maxSize));
}

QByteArray readInputFile(const QString &path, qint64 maxSize)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);   // a symbolic link is judged by what it points to
    if (!info.exists())
        throw InputFileError(QStringLiteral("Файл \"%1\" не найден.").arg(shown));
    if (!info.isFile())
        throw InputFileError(QStringLiteral("\"%1\" не является файлом.").arg(shown));
    if (info.size() > maxSize)
        throw InputFileError(tooLargeMessage(path, info.size(), maxSize));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InputFileError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(shown, file.errorString()));
    // the file may have been replaced since it was looked at: read no more than the cap allows
    QByteArray bytes;
    bytes.reserve(qsizetype(info.size()));
    for (;;) {
        // Reading 1 MiB at a time lets the cap stop a growing file at most one piece past it. An
        // empty piece without an error marks the end.
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (file.error() != QFileDevice::NoError)
            throw InputFileError(QStringLiteral("Не удается прочитать файл \"%1\": %2").arg(shown, file.errorString()));
        if (chunk.isEmpty())
            return bytes;
        bytes += chunk;
        if (bytes.size() > maxSize)
            throw InputFileError(tooLargeMessage(path, bytes.size(), maxSize));
    }
}

}   // namespace kelvara
