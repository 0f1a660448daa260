#pragma once
// ChartScale: the value scale of the hourly charts. The range covers the data and zero, with
// round steps (1, 2, 2.5 or 5 times a power of ten) and at most six intervals, so a profile that
// dips a little below zero does not halve the height the curve is drawn in.

class QValueAxis;

namespace kelvara {

struct NiceScale {
    double min = 0;
    double max = 10;
    double step = 2;
    int intervals = 5;
};

NiceScale niceScale(double lo, double hi, int maxIntervals = 6);
// Applies the scale of [lo, hi] to the axis: range, tick count and a label format with as many
// decimals as the step needs.
void applyNiceScale(QValueAxis *axis, double lo, double hi, int maxIntervals = 6);

}   // namespace kelvara
