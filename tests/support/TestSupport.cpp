/*
 * Builds test file paths from configured folder prefixes and reads or writes whole files.
 */
#include "support/TestSupport.h"

#include <QFile>

namespace kelvara::test {

QString dataPath(const QString &relative) { return QStringLiteral(KELVARA_TEST_DATA_DIR "/") + relative; }

QString sourcePath(const QString &relative) { return QStringLiteral(KELVARA_SOURCE_DIR "/") + relative; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

}   // namespace kelvara::test
