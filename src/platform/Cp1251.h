#pragma once
// Windows-1251, the ANSI code page of Russian Windows systems: text lists of project files and
// XML packets written there without an encoding declaration.

#include <QByteArray>
#include <QString>

namespace kelvara {

// Characters outside the code page become '?'.
QByteArray encodeCp1251(const QString &text);
// Every byte has a character (0x98, which has none, stands for U+0098), so bytes read back as they were.
QString decodeCp1251(const QByteArray &bytes);

}   // namespace kelvara
