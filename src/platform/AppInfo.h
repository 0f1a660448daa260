#pragma once
// Program identity shown in captions, reports and the command line.

#include <QString>

namespace kelvara {

inline QString programTitle() { return QStringLiteral("Kelvara версия 1.2"); }
inline QString programName() { return QStringLiteral("Kelvara"); }
inline QString programVersion() { return QStringLiteral(KELVARA_VERSION); }

}   // namespace kelvara
