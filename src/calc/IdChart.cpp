/*
 * Paints an I-d chart of moist air for one moisture balance on any QPainter. It gathers the
 * outdoor, room, supply and coil states and widens the usual range to hold them. A skewed Frame
 * then maps (d, I) to the plot. It draws the title, the grid clipped to the saturation curve, the
 * φ curves, axes, enthalpy labels, process lines, points and legend in that order, with later
 * labels avoiding the rectangles of earlier ones. The texts placed can be handed back through
 * IdChartTexts, and renderIdChart paints the same chart into an image.
 */
#include "calc/IdChart.h"

#include "platform/NumberText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara {

namespace {

constexpr double kSkew = 2.501;   // kJ/kg per g/kg: the isotherm of 0 °C runs level

// Up-coordinate of the skewed frame.
double upOf(double i, double d) { return i - kSkew * d; }

class Frame {
public:
    Frame(const QRectF &plot, double tMin, double tMax, double dMax)
        : m_plot(plot), m_dMax(dMax), m_y0(upOf(enthalpy(tMin, 0), 0)), m_y1(upOf(enthalpy(tMax, 0), 0))
    {}
    QPointF at(double d, double i) const
    {
        return {m_plot.left() + d / m_dMax * m_plot.width(),
                m_plot.bottom() - (upOf(i, d) - m_y0) / (m_y1 - m_y0) * m_plot.height()};
    }
    QPointF state(const AirState &s) const { return at(s.d, s.i); }
    const QRectF &plot() const { return m_plot; }
    double dMax() const { return m_dMax; }

private:
    QRectF m_plot;
    double m_dMax;
    double m_y0, m_y1;
};

QString number(const QLocale &loc, double v, int decimals) { return formatFixed(v, decimals, loc); }

// One legend line per state; φ is a fraction printed as a whole percent, e.g. 0.55 gives 55 %.
QString stateText(const QLocale &loc, const QString &label, const QString &name, const AirState &s)
{
    return QStringLiteral("%1 — %2: t = %3 °C; φ = %4 %; d = %5 г/кг; I = %6 кДж/кг")
        .arg(label, name, number(loc, s.t, 1), number(loc, s.phi * 100, 0), number(loc, s.d, 2), number(loc, s.i, 1));
}

// The temperature of saturated air of enthalpy i, by bisection over the chart's range.
double saturatedTemperature(double i, double tLo, double tHi, double p)
{
    // Sixty halvings shrink even a 140 K interval far below a pixel. The bisection needs saturated
    // enthalpy to rise with t, and an enthalpy outside the interval ends at its nearer end.
    for (int k = 0; k < 60; ++k) {
        const double t = (tLo + tHi) / 2;
        if (enthalpy(t, moistureContent(t, 1.0, p)) < i)
            tLo = t;
        else
            tHi = t;
    }
    return (tLo + tHi) / 2;
}

}   // namespace

void paintIdChart(QPainter &p, const QRectF &area, const IdChartData &data, const QLocale &loc, IdChartTexts *texts)
{
    std::vector<IdChartTexts::Label> labels;   // the texts on the plot, none over another
    const MoistBalance &b = data.balance;
    const double pressure = data.settings.pressure;
    // These states set the range and keep enthalpy labels off their points.
    std::vector<AirState> states{b.outdoor, b.room};
    if (b.supply)
        states.push_back(*b.supply);
    // the cooling of the outdoor air: Н → О in the coil, О → П along d = const
    const std::optional<CoilProcess> coil = coilProcess(b, data.settings);
    if (coil) {
        states.push_back(coil->leaving);
        states.push_back(coil->apparatus);
    }

    // the range: the usual summer field, widened to hold every state
    double lowT = 10, highT = 35, highD = 20;
    // Each state widens the field: 2 K below it, 3 K above it, and its d plus 20 % and 1 g/kg.
    for (const AirState &s : states) {
        lowT = std::min(lowT, s.t - 2);
        highT = std::max(highT, s.t + 3);
        highD = std::max(highD, s.d * 1.2 + 1);
    }
    // Both ends are rounded out to 5 °C and held within −20 to 60 °C, so tMin stays at most 10 and
    // tMax at least 35.
    double tMin = std::max(-20.0, std::floor(lowT / 5) * 5);
    const double tMax = std::min(60.0, std::ceil(highT / 5) * 5);
    // the legend takes the lowest fifth of the plot: the states stand above it
    const double lowest = std::min_element(states.begin(), states.end(), [](const AirState &a, const AirState &z) {
                              return a.t < z.t;
                          })->t;
    // Example: states from 12 to 32 °C give tMin 10 and tMax 35. Here 12 − 10 = 2 is under a
    // quarter of 25, so tMin drops to 5. Then 7 is under 7.5, so it drops to 0, and 12 is not
    // under 8.75, so it stops.
    while (tMin > -20 && lowest - tMin < 0.25 * (tMax - tMin))
        tMin -= 5;
    const double dMax = std::min(60.0, std::ceil(highD / 5) * 5);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    // One text line is a sixtieth of the height or a ninetieth of the width, whichever is less.
    // E.g. 900 × 600 px gives 10 px, and so fonts of 11, 10 and 13 px after their minimums.
    const double unit = std::min(area.height() / 60.0, area.width() / 90.0);   // one text line
    QFont font = p.font();
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setPixelSize(std::max(11, int(std::lround(unit * 0.95))));   // readable on a small screen
    QFont small = font;
    small.setPixelSize(std::max(10, int(std::lround(unit * 0.8))));
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(std::max(13, int(std::lround(unit * 1.2))));

    // Margins in units: 5 at the left for temperature labels, 2 at the right, 4.5 above for the
    // title lines and 4.5 below for the d axis.
    const QRectF plot(area.left() + unit * 5, area.top() + unit * 4.5, area.width() - unit * 7,
                      area.height() - unit * 9);
    const Frame f(plot, tMin, tMax, dMax);
    const double thin = std::max(0.5, unit / 14);

    // title
    p.setFont(bold);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRectF(area.left(), area.top() + unit * 0.3, area.width(), unit * 1.8),
               Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("I-d диаграмма влажного воздуха: %1").arg(data.subject));
    p.setFont(small);
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left(), area.top() + unit * 1.95, area.width(), unit * 1.15),
               Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Барометрическое давление p = %1 кПа (%2); φ в помещении %3 %; Δt притока %4 К; "
                              "коэффициент обвода охладителя β = %5")
                   .arg(number(loc, pressure, 3), data.settings.pressureSource(loc),
                        number(loc, data.settings.roomHumidity, 0), number(loc, data.settings.supplyDt, 1),
                        loc.toString(data.settings.bypassFactor, 'g', 3)));
    if (!data.outdoorNote.isEmpty())
        p.drawText(QRectF(area.left(), area.top() + unit * 3.1, area.width(), unit * 1.15),
                   Qt::AlignHCenter | Qt::AlignVCenter, data.outdoorNote);

    // the unsaturated field: left of the curve φ = 100 %
    QPainterPath saturation;
    QPolygonF satLine;
    // Sampled every 0.25 K; the 1e-9 lets the step land on tMax despite accumulated rounding.
    for (double t = tMin; t <= tMax + 1e-9; t += 0.25) {
        const double d = moistureContent(t, 1.0, pressure);
        satLine << f.at(d, enthalpy(t, d));
    }
    {
        // The path runs from dry air at tMin along the saturation curve, then up far above the
        // plot and back to the left edge. Cut to the plot rectangle, it is the region left of φ =
        // 100 %, which clips the grid.
        QPainterPath field;
        field.moveTo(f.at(0, enthalpy(tMin, 0)));
        for (const QPointF &q : satLine)
            field.lineTo(q);
        field.lineTo(QPointF(satLine.last().x(), plot.top() - plot.height()));
        field.lineTo(QPointF(plot.left(), plot.top() - plot.height()));
        field.closeSubpath();
        QPainterPath frame;
        frame.addRect(plot);
        saturation = field.intersected(frame);
    }

    // isotherms every 5 °C (every 1 °C thin), isenthalps every 5 kJ/kg
    p.save();
    p.setClipPath(saturation);
    // Each isotherm is drawn as a straight segment between its points at d = 0 and d = dMax.
    for (int t = int(tMin); t <= int(tMax); ++t) {
        const bool major = t % 5 == 0;
        p.setPen(QPen(major ? QColor(60, 60, 60) : QColor(200, 200, 200), major ? thin * 1.6 : thin));
        p.drawLine(f.at(0, enthalpy(t, 0)), f.at(dMax, enthalpy(t, dMax)));
    }
    // Isenthalps span dry air at tMin to saturated air at tMax, rounded out to 5 kJ/kg; multiples
    // of 10 are major.
    const double iLo = std::floor(enthalpy(tMin, 0) / 5) * 5;
    const double iHi = std::ceil(enthalpy(tMax, moistureContent(tMax, 1.0, pressure)) / 5) * 5;
    for (double i = iLo; i <= iHi + 1e-9; i += 5) {
        const bool major = std::fmod(std::abs(i), 10) < 1e-9;
        p.setPen(QPen(QColor(40, 110, 40, major ? 220 : 140), major ? thin * 1.3 : thin, Qt::SolidLine));
        p.drawLine(f.at(0, i), f.at(dMax, i));
    }
    p.restore();

    // curves of φ 10..100 %
    p.save();
    p.setClipRect(plot);
    // Each curve is sampled like the saturation curve and clipped to the plot; φ = 100 % is drawn
    // three times the thin width.
    for (int phi = 10; phi <= 100; phi += 10) {
        QPolygonF curve;
        for (double t = tMin; t <= tMax + 1e-9; t += 0.25) {
            const double d = moistureContent(t, phi / 100.0, pressure);
            curve << f.at(d, enthalpy(t, d));
        }
        p.setPen(QPen(QColor(0, 70, 200), phi == 100 ? thin * 3 : thin * 1.3));
        p.drawPolyline(curve);
        // the label where the curve leaves the plot (or at its top end)
        QPointF tip = curve.first();
        // The tip is the last sample inside the plot, or the first sample when none is inside.
        for (const QPointF &q : curve)
            if (plot.contains(q))
                tip = q;
        p.setFont(small);
        p.setPen(QColor(0, 70, 200));
        const QString text = QStringLiteral("%1 %").arg(phi);
        const double w = QFontMetricsF(small).horizontalAdvance(text);
        QPointF at = tip + QPointF(2, unit * 0.9);
        // Near the top edge the label is centred under the tip; it is also pulled in from the
        // right edge.
        if (tip.y() < plot.top() + unit * 1.5)
            at = tip + QPointF(-w / 2, unit * 1.2);
        if (at.x() + w > plot.right())
            at.setX(plot.right() - w - 2);
        p.drawText(at, text);
        const QFontMetricsF m(small);
        // Recorded so the enthalpy labels drawn later do not cover it.
        labels.push_back({text, QRectF(at.x(), at.y() - m.ascent(), w, m.height())});
    }
    p.restore();

    // frame and axes
    p.setPen(QPen(Qt::black, thin * 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.setFont(small);
    // Tick step by range: 1 g/kg up to 25, 2 up to 50, 5 above; e.g. dMax 20 gives 21 ticks.
    const double dStep = dMax <= 25 ? 1 : dMax <= 50 ? 2 : 5;
    for (double d = 0; d <= dMax + 1e-9; d += dStep) {
        const double x = plot.left() + d / dMax * plot.width();
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + unit * 0.4));
        p.drawText(QRectF(x - unit * 2, plot.bottom() + unit * 0.4, unit * 4, unit), Qt::AlignHCenter | Qt::AlignTop,
                   number(loc, d, 0));
    }
    p.setFont(font);
    p.drawText(QRectF(plot.left(), plot.bottom() + unit * 1.6, plot.width(), unit * 1.4),
               Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Влагосодержание d, г/кг сухого воздуха"));
    p.setFont(small);
    // Labels sit where each 5 °C isotherm meets d = 0, skipped when that point is over a pixel
    // outside the plot.
    for (int t = int(tMin); t <= int(tMax); t += 5) {
        const QPointF q = f.at(0, enthalpy(t, 0));
        if (q.y() < plot.top() - 1 || q.y() > plot.bottom() + 1)
            continue;
        p.drawText(QRectF(area.left(), q.y() - unit * 0.6, unit * 4.6, unit * 1.2), Qt::AlignRight | Qt::AlignVCenter,
                   number(loc, t, 0));
    }
    p.save();
    p.setFont(font);
    p.translate(area.left() + unit * 1.2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -unit * 0.8, plot.height(), unit * 1.6), Qt::AlignCenter,
               QStringLiteral("Температура t, °C"));
    p.restore();
    // enthalpy labels where the isenthalps meet the curve φ = 100 %
    p.setPen(QColor(40, 110, 40));
    // Every second isenthalp from iLo is labelled at its saturated point, searched over a range 20
    // K wider each side than the chart.
    for (double i = iLo; i <= iHi + 1e-9; i += 10) {
        const double t = saturatedTemperature(i, tMin - 20, tMax + 20, pressure);
        const QPointF q = f.at(moistureContent(t, 1.0, pressure), i);
        // Points too near the plot's edges (one unit, three at the right) get no label.
        if (!plot.adjusted(unit, unit, -unit * 3, -unit).contains(q))
            continue;
        const QString text = number(loc, i, 0);
        const QPointF at = q + QPointF(unit * 0.4, -unit * 0.3);
        const QFontMetricsF m(small);
        const QRectF rect(at.x(), at.y() - m.ascent(), m.horizontalAdvance(text), m.height());
        // the label of a curve of φ (the "100 %" at the top) and the points of the process keep their places
        if (std::any_of(labels.begin(), labels.end(), [&](const auto &l) { return l.rect.intersects(rect); }))
            continue;
        // A state point inside this enlarged box (2.5 units to the left, 1.5 on the other sides)
        // also drops the label.
        const QRectF clear = rect.adjusted(-unit * 2.5, -unit * 1.5, unit * 1.5, unit * 1.5);
        if (std::any_of(states.begin(), states.end(), [&](const AirState &st) { return clear.contains(f.state(st)); }))
            continue;
        p.drawText(at, text);
        labels.push_back({text, rect});
    }
    p.setFont(font);
    // Shares the strip of the d-axis title, aligned right while that one is centred.
    p.drawText(QRectF(plot.left(), plot.bottom() + unit * 1.6, plot.width(), unit * 1.4),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Энтальпия I, кДж/кг — наклонные линии"));

    // the process: the ray through the room point with the slope ε, the supply point on it
    const QPointF room = f.state(b.room);
    const QPointF outdoor = f.state(b.outdoor);
    p.save();
    p.setClipRect(plot);
    const QColor rayColour(200, 0, 0);
    {
        // direction of the ray in (d, I): (1, ε/1000), or straight up at constant d without ε
        const double dd = b.epsilon ? 1.0 : 0.0;
        const double di = b.epsilon ? *b.epsilon / 1000.0 : 1.0;
        // E.g. ε = 10000 gives 10 kJ/kg per g/kg; the ray runs 40 steps each way from the room
        // point and the plot clip trims it.
        const QPointF a = f.at(b.room.d - dd * 40, b.room.i - di * 40);
        const QPointF z = f.at(b.room.d + dd * 40, b.room.i + di * 40);
        p.setPen(QPen(rayColour, thin * 1.5, Qt::DashLine));
        p.drawLine(a, z);
        // The part from the supply point to the room is drawn solid and thick over the dashed ray.
        if (b.supply) {
            p.setPen(QPen(rayColour, thin * 4));
            p.drawLine(f.state(*b.supply), room);
        }
    }
    // the outdoor air mixed into the room: a thin line from the outdoor point to the room point
    p.setPen(QPen(QColor(120, 120, 120), thin * 1.5, Qt::DotLine));
    p.drawLine(outdoor, room);
    const double r = unit * 0.45;
    // Points are drawn after all lines so they sit on top, with the letter up and to the right of
    // the circle.
    auto point = [&](const QPointF &q, const QColor &c, const QString &label) {
        p.setPen(QPen(Qt::black, thin * 1.5));
        p.setBrush(c);
        p.drawEllipse(q, r, r);
        p.setBrush(Qt::NoBrush);
        p.setFont(bold);
        p.setPen(c.darker(140));
        p.drawText(q + QPointF(r * 1.4, -r * 1.2), label);
    };
    const QColor coilColour(0, 130, 160);
    if (coil) {
        const QPointF leaving = f.state(coil->leaving);
        p.setPen(QPen(coilColour, thin * 3));
        p.drawLine(outdoor, leaving);
        if (b.supply)
            p.drawLine(leaving, f.state(*b.supply));
        // The dashed line to the apparatus point, and the point А below, appear only for a wet
        // coil whose apparatus point is colder than the leaving air.
        if (!coil->dry && coil->apparatus.t < coil->leaving.t - 1e-6) {
            p.setPen(QPen(coilColour, thin * 1.5, Qt::DashLine));
            p.drawLine(leaving, f.state(coil->apparatus));
        }
    }
    point(outdoor, QColor(240, 150, 0), QStringLiteral("Н"));
    if (coil) {
        if (!coil->dry && coil->apparatus.t < coil->leaving.t - 1e-6)
            point(f.state(coil->apparatus), coilColour, QStringLiteral("А"));
        point(f.state(coil->leaving), coilColour, QStringLiteral("О"));
    }
    point(room, QColor(0, 150, 0), QStringLiteral("В"));
    if (b.supply)
        point(f.state(*b.supply), QColor(0, 90, 220), QStringLiteral("П"));
    p.restore();

    // legend in the fog field, under the curve φ = 100 %
    QStringList lines;
    lines << stateText(loc, QStringLiteral("Н"), QStringLiteral("наружный воздух"), b.outdoor)
          << stateText(loc, QStringLiteral("В"), QStringLiteral("воздух помещения"), b.room);
    if (b.supply)
        lines << stateText(loc, QStringLiteral("П"), QStringLiteral("приточный воздух"), *b.supply);
    else
        lines << QStringLiteral("П — луч процесса не пересекает изотерму притока");
    lines << QStringLiteral("Луч процесса ε = %1%2; явные %3 Вт; скрытые %4 Вт; влага %5 г/ч; приток %6 м³/ч")
                 .arg(epsilonText(b.epsilon, loc), b.epsilon ? QStringLiteral(" кДж/кг") : QString(),
                      number(loc, b.sensible, 0), number(loc, b.latent, 0), number(loc, b.moisture, 0),
                      number(loc, b.supplyAirflow, 0));
    lines << QStringLiteral("Н–В — наружный воздух, поступающий в помещение");
    // Taken right after the ray and Н–В lines are appended, these indices pick the lines that get
    // a pen sample.
    const int rayLine = int(lines.size()) - 2, outdoorLine = int(lines.size()) - 1;
    // the coil's line in two: the state after it, then its load
    const QString coilText = coilLine(coil, b, loc);
    // The coil text is split at "; Q = ": the state goes on one line and the load, from "Q =",
    // goes indented on the next. Without that marker it stays one line.
    const qsizetype load = coilText.indexOf(QStringLiteral("; Q = "));
    const int coilLineAt = int(lines.size());
    lines << QStringLiteral("Н–О–П — %1").arg(load < 0 ? coilText : coilText.left(load));
    if (load >= 0)
        lines << QStringLiteral("       %1").arg(coilText.mid(load + 2));
    // a sample of the line before the lines of the ray, of Н–В and of the coil
    const std::vector<std::pair<int, QPen>> samples{{rayLine, QPen(rayColour, thin * 1.5, Qt::DashLine)},
                                                    {outdoorLine, QPen(QColor(120, 120, 120), thin * 1.5, Qt::DotLine)},
                                                    {coilLineAt, QPen(coilColour, thin * 3)}};
    p.setFont(small);
    const QFontMetricsF fm(small);
    const double sampleW = unit * 2.2;
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    w += sampleW;
    const double lineH = fm.height() * 1.15;
    // The box sits in the plot's bottom-right corner, as wide as the longest line plus the sample
    // and as tall as all lines.
    const QRectF box(plot.right() - w - unit * 1.6, plot.bottom() - lineH * lines.size() - unit * 1.2, w + unit,
                     lineH * lines.size() + unit * 0.6);
    p.setPen(QPen(QColor(120, 120, 120), thin));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box);
    for (int k = 0; k < lines.size(); ++k) {
        const QRectF line(box.left() + unit * 0.5, box.top() + unit * 0.3 + k * lineH, w, lineH);
        // Only lines whose index is listed in samples get a short stroke of their pen before the
        // text.
        for (const auto &[index, pen] : samples)
            if (index == k) {
                p.setPen(pen);
                p.drawLine(QPointF(line.left(), line.center().y()),
                           QPointF(line.left() + sampleW * 0.8, line.center().y()));
            }
        p.setPen(Qt::black);
        p.drawText(line.adjusted(sampleW, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, lines.at(k));
    }
    p.restore();
    // The labels are moved out, so the local list is not used after this; the legend lines are
    // copied.
    if (texts) {
        texts->labels = std::move(labels);
        texts->legend = lines;
    }
}

QImage renderIdChart(const IdChartData &data, const QSize &pixels, const QLocale &locale)
{
    // The chart covers the whole image, and end() finishes painting before the image is returned.
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintIdChart(p, QRectF(QPointF(0, 0), QSizeF(pixels)), data, locale);
    p.end();
    return image;
}

}   // namespace kelvara
