/*
 * Draws prepared report pages with QPainter in one logical space of hundredths of a millimetre,
 * which paintReportPage scales onto whatever target rectangle the device supplies. Each item on a
 * page goes by its kind to text, picture, chart or line drawing. Fonts are sized in the same
 * units, so textHeightMm and wordFittingSizePt measure text the way it is later painted.
 * renderChartImage reuses paintReportPage on a one-item page the size of the chart, and
 * writeReportPdf paints page after page into a QPdfWriter, setting each page's layout before that
 * page starts.
 */
#include "reports/ReportPainter.h"

#include "platform/NumberText.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextOption>

#include <cmath>

namespace kelvara {
namespace {

// Every millimetre length below is multiplied by this, so the raw 150 and 200 in paintChart are
// 1.5 mm and 2 mm.
constexpr double U = 100.0;   // painter units per millimetre

// Builds the font in painter units: 10 pt gives 10 × 25.4 / 72 = 3.528 mm, so a pixel size of 353.
// An empty family falls back to Segoe UI, and the size never drops below 1 unit.
QFont fontOf(const ReportStyle &s, double scale = 1.0)
{
    QFont f(s.family.isEmpty() ? QStringLiteral("Segoe UI") : s.family);
    // points to hundredths of a millimetre
    f.setPixelSize(std::max(1, int(std::lround(s.sizePt * scale * 25.4 / 72.0 * U))));
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// Converts a rectangle in millimetres to painter units by scaling every coordinate by U.
QRectF units(const QRectF &mm) { return QRectF(mm.x() * U, mm.y() * U, mm.width() * U, mm.height() * U); }

}   // namespace

// Measures the wrapped text inside the width less the left and right padding, with a bound of 1e7
// units so the height is never cut. The wrap width never falls below 1 unit, even when the padding
// eats the whole width.
double textHeightMm(const ReportStyle &style, double widthMm, const QString &text)
{
    const QFontMetricsF fm(fontOf(style));
    const double width = std::max(1.0, (widthMm - 2 * style.paddingMm) * U);
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e7), int(style.align) | Qt::TextWordWrap, text);
    // one line needs what the template gave it; wrapped lines get a little air above and below
    if (r.height() <= fm.lineSpacing() * 1.5)
        return r.height() / U;
    return r.height() / U + 1.0;
}

// Finds the widest whitespace-separated word, adds the 20 % reserve and shrinks the size in
// proportion when it does not fit. Example: width 20 mm and padding 1 mm give room 17.7 mm. A
// widest word of 16 mm needs 19.2 mm, so 10 pt becomes 10 × 17.7 / 19.2 = 9.22, rounded down to 9
// pt.
double wordFittingSizePt(const ReportStyle &style, double widthMm, const QString &text)
{
    // a word processor's font may be wider than the one the page was laid out with
    constexpr double kReserve = 1.2;
    const double room = widthMm - 2 * style.paddingMm - 0.3;
    // No room at all, or blank text, keeps the style's size rather than dividing by a non-positive
    // width.
    if (room <= 0 || text.trimmed().isEmpty())
        return style.sizePt;
    const QFontMetricsF fm(fontOf(style));
    double widest = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word) / U);
    const double needed = widest * kReserve;
    if (needed <= room)
        return style.sizePt;
    // The result is rounded down to half points, so the shrunk words still fit.
    return std::max(4.0, std::floor(style.sizePt * room / needed * 2) / 2);
}

namespace {

// Paints the fill, then each framed side as its own line, then the text clipped to the item. The
// padding applies only on the left and right.
void paintText(QPainter &p, const PreparedItem &it, const QString &text)
{
    const QRectF r = units(it.rect);
    if (it.style.fill.isValid())
        p.fillRect(r, it.style.fill);
    if (it.style.frame != FrameNone) {
        QPen pen(it.style.frameColor, it.style.frameWidthMm * U);
        // Square caps extend each side by half the pen width, so sides that meet close the corner
        // without a notch.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        if (it.style.frame & FrameLeft)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (it.style.frame & FrameTop)
            p.drawLine(r.topLeft(), r.topRight());
        if (it.style.frame & FrameRight)
            p.drawLine(r.topRight(), r.bottomRight());
        if (it.style.frame & FrameBottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    // Fill and frame are still drawn for empty text.
    if (text.isEmpty())
        return;
    const double pad = it.style.paddingMm * U;
    const QRectF inner = r.adjusted(pad, 0, -pad, 0);
    p.save();
    // IntersectClip keeps the page clip set by paintReportPage and narrows it to this item.
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(fontOf(it.style));
    p.setPen(it.style.color);
    QTextOption opt(it.style.align);
    opt.setWrapMode(it.style.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    p.drawText(inner, text, opt);
    p.restore();
}

// Value axis: lowest and highest tick, the distance between ticks and how many intervals lie
// between them.
struct Scale {
    double min = 0, max = 10, step = 2;
    int intervals = 5;
};

// Widens the range to include zero, aims at about six intervals, and rounds the step up to 1, 2,
// 2.5, 5 or 10 times a power of ten. Example: 0 to 23 gives raw 3.83 and step 5, so the ticks run
// 0 to 25 in 5 intervals.
Scale scaleOf(double lo, double hi)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // Equal values (all zero, say) get a span of 1 so that log10 is defined: then step is 0.2 and
    // there are 5 intervals.
    if (hi - lo < 1e-9)
        hi = lo + 1;
    const double raw = (hi - lo) / 6.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = m * mag;
        if (step >= raw - 1e-12)
            break;
    }
    Scale s;
    s.step = step;
    // The small epsilon keeps a bound that already lies on a tick from being pushed one step
    // further by rounding error.
    s.min = std::floor(lo / step + 1e-9) * step;
    s.max = std::ceil(hi / step - 1e-9) * step;
    s.intervals = std::max(1, int(std::lround((s.max - s.min) / step)));
    return s;
}

void paintChart(QPainter &p, const PreparedItem &it)
{
    const QRectF r = units(it.rect);
    p.save();
    p.setClipRect(r);
    const QFont font = fontOf(it.style);
    const QFontMetricsF fm(font, p.device());
    const double lineH = fm.height();
    p.setFont(font);

    // One point list per series, in series order, so data[s] pairs with it.series[s] in the loops
    // below.
    QVector<QVector<QPair<QString, double>>> data;
    // Both start at zero, so the value scale always includes zero.
    double lo = 0, hi = 0;
    int points = 0;
    for (const ChartSeries &s : it.series) {
        data.push_back(Report::seriesPoints(s));
        for (const auto &pt : data.back()) {
            lo = std::min(lo, pt.second);
            hi = std::max(hi, pt.second);
        }
        points = std::max(points, int(data.back().size()));
    }
    const Scale sc = scaleOf(lo, hi);
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    int decimals = 0;
    // Decimals for fractional steps: 0.2 gives ceil(0.699) = 1. 0.25 gives 1, plus 1 because 2.5
    // has a fraction, so 2 decimals.
    if (sc.step < 1)
        decimals = int(std::ceil(-std::log10(sc.step) - 1e-9)) + (std::fmod(sc.step * 10, 1) > 1e-9 ? 1 : 0);
    // The widest tick label sets how much room the value scale takes left of the plot.
    double labelW = 0;
    for (int i = 0; i <= sc.intervals; ++i)
        labelW =
            std::max(labelW, fm.horizontalAdvance(formatFixed(sc.min + i * sc.step, decimals, loc, Grouping::Plain)));

    // legend in one line at the top
    const double legendH = it.series.isEmpty() ? 0 : lineH * 1.4;
    // Only the top-left corner matters here. Left: 1.6 lines for the rotated caption, the labels
    // and 1.5 mm. Top: below the legend plus half a line.
    const QRectF plot(r.left() + lineH * 1.6 + labelW + 150, r.top() + legendH + lineH * 0.5, 0, 0);
    // The plot ends 2 mm inside the right edge and leaves 2.8 lines at the bottom for category
    // labels and the axis caption.
    QRectF area(plot.left(), plot.top(), r.right() - 200 - plot.left(), r.bottom() - lineH * 2.8 - plot.top());
    // A chart too small for a plot draws nothing. The restore matches the save above.
    if (area.width() <= 0 || area.height() <= 0) {
        p.restore();
        return;
    }

    // legend
    double lx = area.left();
    // Legend entries run left to right in one line without wrapping. Whatever passes the right
    // edge is cut by the clip.
    for (int s = 0; s < it.series.size(); ++s) {
        const double box = lineH * 0.6;
        const QRectF mark(lx, r.top() + (legendH - box) / 2, box, box);
        p.fillRect(mark, it.series[s].color);
        p.setPen(Qt::black);
        const QString t = it.series[s].title;
        // A baseline at (legendH + ascent − descent) / 2 centres the text vertically on the colour
        // box.
        p.drawText(QPointF(mark.right() + box * 0.5, r.top() + (legendH + fm.ascent() - fm.descent()) / 2), t);
        lx = mark.right() + box * 0.5 + fm.horizontalAdvance(t) + lineH * 1.5;
    }

    // grid and value scale
    auto yOf = [&](double v) { return area.bottom() - (v - sc.min) / (sc.max - sc.min) * area.height(); };
    p.setPen(QPen(QColor(210, 210, 210), 0.15 * U));
    for (int i = 0; i <= sc.intervals; ++i) {
        const double v = sc.min + i * sc.step;
        const double y = yOf(v);
        p.setPen(QPen(QColor(210, 210, 210), 0.15 * U));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Qt::black);
        const QString t = formatFixed(v, decimals, loc, Grouping::Plain);
        // The label box ends 0.5 mm left of the plot: left − labelW − 150 + labelW + 100 = left −
        // 50 units.
        p.drawText(QRectF(area.left() - labelW - 150, y - lineH / 2, labelW + 100, lineH),
                   Qt::AlignRight | Qt::AlignVCenter, t);
    }
    // category scale
    const int n = std::max(points, 1);
    // Each category takes the centre of one of n equal slots. With 4 points over 100 mm, that is
    // 12.5, 37.5, 62.5 and 87.5 mm.
    auto xOf = [&](int i) { return area.left() + (i + 0.5) * area.width() / n; };
    // Category labels come from the first series only.
    if (!data.isEmpty()) {
        const auto &first = data.front();
        for (int i = 0; i < first.size(); ++i) {
            p.setPen(Qt::black);
            p.drawText(QRectF(xOf(i) - area.width() / n / 2, area.bottom() + 50, area.width() / n, lineH),
                       Qt::AlignHCenter | Qt::AlignTop, first[i].first);
        }
    }
    p.setPen(QPen(Qt::black, 0.25 * U));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.topLeft(), area.bottomLeft());
    // A zero line is added only when the scale reaches below zero.
    if (sc.min < 0)
        p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));

    // axis captions
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRectF(area.left(), area.bottom() + lineH * 1.3, area.width(), lineH * 1.3),
               Qt::AlignHCenter | Qt::AlignVCenter, it.xTitle);
    p.save();
    // The origin moves near the left edge at the plot's vertical middle, and after −90° the
    // caption reads upward, centred on the plot's height.
    p.translate(r.left() + lineH * 0.2, area.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-area.height() / 2, 0, area.height(), lineH * 1.3), Qt::AlignHCenter | Qt::AlignTop, it.yTitle);
    p.restore();
    p.setFont(font);

    // series: lines with square point markers
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int s = 0; s < data.size(); ++s) {
        const QColor c = it.series[s].color;
        QPolygonF line;
        for (int i = 0; i < data[s].size(); ++i)
            line << QPointF(xOf(i), yOf(data[s][i].second));
        p.setPen(QPen(c, 0.45 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
        // Square markers 0.9 mm wide, centred on each point.
        const double m = 0.9 * U;
        for (const QPointF &pt : line)
            p.fillRect(QRectF(pt.x() - m / 2, pt.y() - m / 2, m, m), c);
    }
    p.restore();
}

}   // namespace

// Maps the page's units onto the target: A4's 21000 units onto a 4960-pixel-wide target scale by
// about 0.236. Everything is clipped to the page.
void paintReportPage(QPainter &painter, const PreparedPage &page, int pageIndex, int pageCount, const QRectF &target)
{
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (page.sizeMm.width() * U), target.height() / (page.sizeMm.height() * U));
    painter.setClipRect(QRectF(0, 0, page.sizeMm.width() * U, page.sizeMm.height() * U));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &it : page.items) {
        switch (it.kind) {
        case ReportObjectKind::Text:
            paintText(painter, it, Report::itemText(it, pageIndex, pageCount));
            break;
        case ReportObjectKind::Picture:
            if (!it.image.isNull()) {
                // keep the picture's proportions inside its frame, at the top right
                const QRectF r = units(it.rect);
                // Example: a 400 × 200 image in a 30 × 30 mm frame is drawn 30 × 15 mm, flush with
                // the top right.
                QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(QPointF(r.right() - s.width(), r.top()), s), it.image);
            }
            break;
        case ReportObjectKind::Chart:
            paintChart(painter, it);
            break;
        // Drawn corner to corner, so a rectangle of zero height gives a horizontal rule.
        case ReportObjectKind::Line: {
            const QRectF r = units(it.rect);
            painter.setPen(QPen(it.style.frameColor, it.style.frameWidthMm * U));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        }
    }
    painter.restore();
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into the returned array.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

// The pixel size is truncated and at least 1: 80 × 50 mm at 8 dots per mm gives 640 × 400. The
// chart is painted on white on its own page with its rectangle moved to the origin.
QImage renderChartImage(const PreparedItem &chart, double dotsPerMm)
{
    const QSize px(std::max(1, int(chart.rect.width() * dotsPerMm)), std::max(1, int(chart.rect.height() * dotsPerMm)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(dotsPerMm * 1000));
    img.setDotsPerMeterY(int(dotsPerMm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    PreparedPage page;
    page.sizeMm = chart.rect.size();
    PreparedItem it = chart;
    it.rect.moveTopLeft(QPointF(0, 0));
    page.items.push_back(it);
    paintReportPage(p, page, 0, 1, QRectF(QPointF(0, 0), QSizeF(px)));
    return img;
}

bool writeReportPdf(QPdfWriter &pdf, const std::vector<PreparedPage> &pages, const QString &title,
                    const std::function<void()> &progress)
{
    if (pages.empty())
        return false;
    // The page pixel rectangle below is derived from this resolution.
    pdf.setResolution(600);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Kelvara"));
    auto layoutOf = [](const PreparedPage &pg) {
        // QPageSize takes the portrait size and the orientation is set apart, so landscape pages
        // are transposed back.
        const QSizeF portrait = pg.landscape ? pg.sizeMm.transposed() : pg.sizeMm;
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                           pg.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    // The first layout must be set before begin, which starts the first page.
    pdf.setPageLayout(layoutOf(pages.front()));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Each later page gets its layout before newPage, so it opens in its own size.
            pdf.setPageLayout(layoutOf(pages[size_t(i)]));
            if (!pdf.newPage())
                return false;
        }
        // The target is the whole sheet in device pixels, because the layout has zero margins.
        const QRect full = pdf.pageLayout().fullRectPixels(pdf.resolution());
        paintReportPage(p, pages[size_t(i)], i, count, QRectF(QPointF(0, 0), QSizeF(full.size())));
        // Progress is reported after pages 10, 20, 30 and so on.
        if (progress && i % 10 == 9)
            progress();
    }
    return p.end();
}

}   // namespace kelvara
