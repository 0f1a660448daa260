#pragma once
// Small helpers shared by the tests: temporary folders and fixture paths.

#include <QString>
#include <QTemporaryDir>

namespace kelvara::test {

QString dataPath(const QString &relative);     // tests/data/<relative>
QString sourcePath(const QString &relative);   // <repository>/<relative>
QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);

}   // namespace kelvara::test
