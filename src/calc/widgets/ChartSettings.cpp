/*
 * Reads and writes the two chart-look flags under their keys; a missing key reads as true, and
 * save stores 1 or 0, which toBool reads back as the same flag.
 */
#include "calc/widgets/ChartSettings.h"

#include <QSettings>

namespace kelvara {

ChartSettings ChartSettings::load()
{
    QSettings settings;   // the application's organisation and name
    return load(settings);
}

ChartSettings ChartSettings::load(const QSettings &settings)
{
    ChartSettings s;
    s.colour = settings.value(kIsColor, true).toBool();
    s.soft = settings.value(kIsSmooth, true).toBool();
    return s;
}

void ChartSettings::save(QSettings &settings) const
{
    settings.setValue(kIsColor, colour ? 1 : 0);
    settings.setValue(kIsSmooth, soft ? 1 : 0);
}

}   // namespace kelvara
