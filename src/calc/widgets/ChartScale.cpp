/*
 * Picks a rounded value scale for a data range and puts it on an axis. niceScale stretches [lo,
 * hi] to include zero and takes the smallest step of 1, 2, 2.5, 5 or 10 times a power of ten that
 * covers the range in maxIntervals. It then snaps both ends outward to that step. applyNiceScale
 * sets the resulting range, tick count and label format on the axis.
 */
#include "calc/widgets/ChartScale.h"

#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kelvara {

NiceScale niceScale(double lo, double hi, int maxIntervals)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = hi = 0;
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // Non-finite or all-zero input ends here as 0..10; raw 10/6 ≈ 1.67, power 1, step 2, five
    // intervals.
    if (hi - lo < 1e-9)
        hi = lo + 10;   // a flat line at 0 keeps a readable scale of 0..10
    maxIntervals = std::max(maxIntervals, 2);
    const double raw = (hi - lo) / maxIntervals;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    // Example: lo -3, hi 47, six intervals: raw 50/6 ≈ 8.33, power 1, only 10 reaches it, so the
    // scale is -10..50 in six steps of 10.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= raw * (1 - 1e-12)) {
            step = m * power;
            break;
        }
    }
    NiceScale s;
    s.step = step;
    // The 1e-9 nudges keep a bound that lies on a step, up to rounding error, from gaining an
    // extra interval.
    s.min = std::floor(lo / step + 1e-9) * step;
    s.max = std::ceil(hi / step - 1e-9) * step;
    s.intervals = int(std::lround((s.max - s.min) / step));
    return s;
}

void applyNiceScale(QValueAxis *axis, double lo, double hi, int maxIntervals)
{
    const NiceScale s = niceScale(lo, hi, maxIntervals);
    // only what differs is set: each setting lays the chart out again and measures its labels
    if (axis->min() != s.min || axis->max() != s.max)
        axis->setRange(s.min, s.max);
    if (axis->tickCount() != s.intervals + 1)
        axis->setTickCount(s.intervals + 1);
    int decimals = 0;
    // Decimals grow until step times 10^decimals is whole: step 2 gives "%.0f", 2.5 gives "%.1f",
    // 0.25 gives "%.2f", six at most.
    while (decimals < 6 &&
           std::abs(s.step * std::pow(10.0, decimals) - std::round(s.step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    const QString format = QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f');
    if (axis->labelFormat() != format)
        axis->setLabelFormat(format);
}

}   // namespace kelvara
