#pragma once
// The I-d chart of moist air (enthalpy against moisture content) with the air process of a room or
// of the building: lines of constant enthalpy running obliquely, lines of constant temperature,
// the curves of relative humidity 10 to 100 %, the outdoor point, the room point, the process ray
// through the room point with the slope ε and the supply point where the ray meets t_in − Δt, and
// the cooling of the outdoor air: Н to the coil's leaving state О (and its apparatus dew point А),
// then О to П along d = const, with the coil's load in the legend.
//
// The chart is painted on any QPainter (the dialog's widget, a PNG or SVG file, the report's
// picture), so screen, files and reports show the same drawing. The skewed frame of the chart:
// across, the moisture content d; up, I − 2.501·d, so the isotherms run nearly level and the
// isenthalps fall obliquely to the right.

#include "calc/MoistAir.h"

#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace kelvara {

struct IdChartData {
    QString subject;   // "Помещение 101 Офис", "Здание"
    MoistBalance balance;
    BalanceSettings settings;
    QString outdoorNote;   // where the outdoor point's humidity comes from, under the settings
};

// Where the chart put its texts: the labels on the plot (curves of φ, isenthalps) with their
// rectangles, and the lines of the legend.
struct IdChartTexts {
    struct Label {
        QString text;
        QRectF rect;
    };
    std::vector<Label> labels;
    QStringList legend;
};

// Paints the chart into `area` (device units); fonts and pens scale with the area. No label is
// drawn over another: an isenthalp's label that would cover a curve's label is left out.
void paintIdChart(QPainter &p, const QRectF &area, const IdChartData &data, const QLocale &locale = QLocale(),
                  IdChartTexts *texts = nullptr);
// The chart as an image of that many pixels on a white ground.
QImage renderIdChart(const IdChartData &data, const QSize &pixels, const QLocale &locale = QLocale());

}   // namespace kelvara
