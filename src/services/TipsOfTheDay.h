#pragma once
// The tips of the "Совет дня" dialog, in the order they are shown.

#include <QStringList>

namespace kelvara {

QStringList tipsOfTheDay();

}   // namespace kelvara
