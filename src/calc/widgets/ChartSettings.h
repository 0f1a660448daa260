#pragma once
// ChartSettings: the look of the hourly gain charts of the room editor as the settings keep it.
// `IsColor` (colour or monochrome drawing) and `IsSmooth` (soft or sharp colours) live in the
// program's settings (organisation "Ostrand", application "Kelvara1.2"); both default to true.
// Booleans are read with toBool(), so "true"/"1" read as true and "false"/"0" as false.

#include <QString>

class QSettings;

namespace kelvara {

struct ChartSettings {
    static inline const QString kIsColor = QStringLiteral("IsColor");
    static inline const QString kIsSmooth = QStringLiteral("IsSmooth");

    bool colour = true;   // IsColor: false = monochrome drawing
    bool soft = true;     // IsSmooth: soft colours instead of sharp ones

    // From the program's settings.
    static ChartSettings load();
    static ChartSettings load(const QSettings &settings);
    void save(QSettings &settings) const;
};

}   // namespace kelvara
