/*
 * Builds the small hourly line chart of one building element and routes calculation results to it.
 * elementChartTitles and elementChartProfile map an ElementChart to its titles and to the state's
 * array. ElementChartView owns one chart, one series and two axes. It draws a new profile at once
 * when visible, otherwise on show or when its chart, view or series is asked for. Menu actions and
 * applySettings change two flags that applyLook turns into palette colours and menu ticks.
 * ElementChartSet holds seven views by enumerator value and forwards redraws, settings and the
 * prompt to those placed.
 */
#include "calc/widgets/ElementChart.h"

#include "calc/widgets/ChartImage.h"
#include "calc/widgets/ChartScale.h"

#include <QActionGroup>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QGraphicsLayout>
#include <QMenu>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

const QString kAxisX = QStringLiteral("Время, ч");
const QString kAxisY = QStringLiteral("Теплопритоки, Вт");

// Colours of one look of an element chart.
struct Palette {
    QColor background;
    QColor plot;
    QColor grid;
    QColor axis;
    QColor text;
    QColor line;
};

// Sharp colours are the saturated ones; soft colours are muted tones on a warm paper background.
// Monochrome drawing keeps the two tones apart through the weight of the grey.
Palette paletteFor(bool colour, bool soft)
{
    // Fields in order are background, plot, grid, axis, text and line; the four flag combinations
    // are tested in turn, and the last return is monochrome with soft tones.
    if (colour && !soft)
        return {Qt::white, Qt::white, QColor(185, 185, 185), QColor(90, 90, 90), Qt::black, QColor(220, 0, 0)};
    if (colour)
        return {QColor(250, 248, 243), QColor(255, 254, 250), QColor(222, 216, 204),
                QColor(150, 144, 132), QColor(70, 62, 52),    QColor(214, 110, 64)};
    if (!soft)
        return {Qt::white, Qt::white, QColor(190, 190, 190), QColor(60, 60, 60), Qt::black, Qt::black};
    return {Qt::white, Qt::white, QColor(224, 224, 224), QColor(140, 140, 140), QColor(64, 64, 64), QColor(96, 96, 96)};
}

QFont scaledFont(const QFont &base, qreal points, bool bold = false)
{
    // A copy of the widget's font, so the chart keeps its family and changes only size and weight.
    QFont f(base);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}   // namespace

ElementChartTitles elementChartTitles(ElementChart c)
{
    QString title;
    // An enumerator outside these cases leaves the title empty while the axis titles are still
    // filled.
    switch (c) {
    case ElementChart::Window1:
        title = QStringLiteral("Теплопоступления через окно 1");
        break;
    case ElementChart::Window2:
        title = QStringLiteral("Теплопоступления через окно 2");
        break;
    case ElementChart::Window3:
        title = QStringLiteral("Теплопоступления через окно 3");
        break;
    case ElementChart::Wall1:
        title = QStringLiteral("Теплопоступления через стену 1");
        break;
    case ElementChart::Wall2:
        title = QStringLiteral("Теплопоступления через стену 2");
        break;
    case ElementChart::Wall3:
        title = QStringLiteral("Теплопоступления через стену 3");
        break;
    case ElementChart::Roof:
        title = QStringLiteral("Теплопоступления через кровлю");
        break;
    }
    return {title, kAxisX, kAxisY};
}

const HourlyProfile &elementChartProfile(const HeatGainState &state, ElementChart c)
{
    // Windows and walls index the per-element arrays 0..2; Roof, and any value outside the cases,
    // falls through to the roof array.
    switch (c) {
    case ElementChart::Window1:
        return state.EachWindowHourlyGains[0];
    case ElementChart::Window2:
        return state.EachWindowHourlyGains[1];
    case ElementChart::Window3:
        return state.EachWindowHourlyGains[2];
    case ElementChart::Wall1:
        return state.EachWallHourlyGains[0];
    case ElementChart::Wall2:
        return state.EachWallHourlyGains[1];
    case ElementChart::Wall3:
        return state.EachWallHourlyGains[2];
    case ElementChart::Roof:
        break;
    }
    return state.RoofHourlyGains;
}

ElementChartView::ElementChartView(const QString &title, const QString &axisXTitle, const QString &axisYTitle,
                                   QWidget *parent)
    : QWidget(parent)
{
    // The view takes ownership of the chart, and the chart of the axes and series added to it.
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 14, 4));
    chart->setLocalizeNumbers(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    const QFont base = font();
    chart->setTitleFont(scaledFont(base, 9, true));

    m_axisX = new QValueAxis;
    m_axisX->setTitleText(axisXTitle);
    // half an hour of room at each end, so the markers at 6 and 18 h are drawn whole; the ticks
    // stay on the whole hours
    m_axisX->setRange(kFirstHour - 0.4, kFirstHour + kHourSlots - 1 + 0.4);
    // Dynamic ticks start at kFirstHour and step by 1, so grid lines fall on whole hours although
    // the range ends at fractions.
    m_axisX->setTickType(QValueAxis::TicksDynamic);
    m_axisX->setTickAnchor(kFirstHour);
    m_axisX->setTickInterval(1);
    m_axisX->setLabelFormat(QStringLiteral("%.0f"));
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(axisYTitle);
    for (QValueAxis *a : {m_axisX, m_axisY}) {
        a->setTitleFont(scaledFont(base, 8));
        a->setLabelsFont(scaledFont(base, 7.5));
        a->setGridLineVisible(true);
    }
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    // One series for the chart's life: a new profile replaces its points, so the chart is not laid
    // out again (its axis labels measured anew) unless the value scale changes.
    // Straight segments through the computed values: a smoothed curve would swing past a peak and
    // show the designer a gain the room never has.
    m_series = new QLineSeries;
    m_series->setName(kSeriesName);
    chart->addSeries(m_series);
    m_series->setPointsVisible(true);
    m_series->setMarkerSize(5);
    // attachAxis needs the axis and the series in the same chart, hence addAxis and addSeries come
    // first.
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);

    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Right clicks on the view arrive through customContextMenuRequested; pos is in view
    // coordinates, hence mapToGlobal.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_view->mapToGlobal(pos)); });

    m_menu = new QMenu(this);
    auto *modeGroup = new QActionGroup(this);
    m_monoAction = m_menu->addAction(QStringLiteral("Монохромная диаграмма"));
    m_colourAction = m_menu->addAction(QStringLiteral("Цветная диаграмма"));
    m_menu->addSeparator();
    auto *toneGroup = new QActionGroup(this);
    m_sharpAction = m_menu->addAction(QStringLiteral("Резкие цвета"));
    m_softAction = m_menu->addAction(QStringLiteral("Мягкие цвета"));
    m_menu->addSeparator();
    m_saveAction = m_menu->addAction(QStringLiteral("Сохранить диаграмму как рисунок..."));
    // Each pair sits in its own exclusive action group, so checking one unticks the other.
    for (QAction *a : {m_monoAction, m_colourAction}) {
        a->setCheckable(true);
        modeGroup->addAction(a);
    }
    for (QAction *a : {m_sharpAction, m_softAction}) {
        a->setCheckable(true);
        toneGroup->addAction(a);
    }
    connect(m_monoAction, &QAction::triggered, this, [this] { setColourMode(false); });
    connect(m_colourAction, &QAction::triggered, this, [this] { setColourMode(true); });
    connect(m_sharpAction, &QAction::triggered, this, [this] { setSoftColours(false); });
    connect(m_softAction, &QAction::triggered, this, [this] { setSoftColours(true); });
    connect(m_saveAction, &QAction::triggered, this, [this] { saveAsPicture(); });
    // Stays disabled until setPrompt supplies a prompt to ask for the file name.
    m_saveAction->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // applyLook needs the series and actions made above; setProfile then stores a
    // value-initialised profile, drawn now only if the widget is visible.
    applyLook();
    setProfile(HourlyProfile{});
}

ElementChartView::ElementChartView(ElementChart c, QWidget *parent)
    : ElementChartView(elementChartTitles(c).title, elementChartTitles(c).axisX, elementChartTitles(c).axisY, parent)
{}

ElementChartView::~ElementChartView() = default;

QChart *ElementChartView::chart() const
{
    drawPending();
    return m_view->chart();
}

QLineSeries *ElementChartView::series() const
{
    drawPending();
    return m_series;
}

void ElementChartView::setProfile(const HourlyProfile &profile)
{
    m_profile = profile;
    // Set before the visibility test, so a hidden chart keeps the profile and drawPending draws it
    // later.
    m_drawPending = true;
    // laying a chart out costs milliseconds: the charts of the editor's pages not open wait for
    // their page
    if (isVisible())
        draw();
}

void ElementChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    drawPending();
}

void ElementChartView::drawPending() const
{
    // The const_cast lets const accessors such as chart(), series() and saveImage draw the stored
    // profile first; draw clears the flag, so each profile is drawn once.
    if (m_drawPending)
        const_cast<ElementChartView *>(this)->draw();
}

void ElementChartView::draw()
{
    m_drawPending = false;
    QList<QPointF> points;
    points.reserve(kHourSlots);
    // Both bounds start at 0, so the scale keeps zero; non-finite values are still added as points
    // but do not move the bounds.
    double lo = 0;
    double hi = 0;
    for (int k = 0; k < kHourSlots; ++k) {
        const double v = m_profile[size_t(k)];
        points.append(QPointF(kFirstHour + k, v));
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // the scale first, so the new points are drawn once, on it
    // a little room above the highest point, so its marker is not cut by the plot's edge
    applyNiceScale(m_axisY, lo, hi + 0.04 * (hi - lo));
    m_series->replace(points);
}

void ElementChartView::setColourMode(bool colour)
{
    m_colour = colour;
    applyLook();
}

void ElementChartView::setSoftColours(bool soft)
{
    m_soft = soft;
    applyLook();
}

void ElementChartView::applySettings(const ChartSettings &settings)
{
    m_colour = settings.colour;
    m_soft = settings.soft;
    applyLook();
}

QColor ElementChartView::lineColour() const { return paletteFor(m_colour, m_soft).line; }

void ElementChartView::setPrompt(UserPrompt *prompt)
{
    m_prompt = prompt;
    // The save item follows the prompt: a null prompt disables it again.
    m_saveAction->setEnabled(prompt != nullptr);
}

bool ElementChartView::saveImage(const QString &fileName) const
{
    drawPending();
    // The format follows the name's last three characters; a name without an offered extension is
    // saved as the first offered format.
    return chartimage::save(m_view, fileName, chartimage::formatOf(fileName));
}

QString ElementChartView::saveAsPicture()
{
    drawPending();
    return chartimage::saveWithPrompt(m_view, m_prompt);
}

void ElementChartView::contextMenuEvent(QContextMenuEvent *event)
{
    // Serves context-menu events that reach this widget itself; clicks on the chart view come
    // through the signal connected in the constructor.
    m_menu->popup(event->globalPos());
    event->accept();
}

void ElementChartView::applyLook()
{
    const Palette p = paletteFor(m_colour, m_soft);
    QChart *c = m_view->chart();
    // Every colour is set on each call, so switching looks leaves no part in the previous palette.
    c->setBackgroundBrush(p.background);
    c->setBackgroundPen(QPen(p.axis, 0.5));
    c->setPlotAreaBackgroundVisible(true);
    c->setPlotAreaBackgroundBrush(p.plot);
    c->setPlotAreaBackgroundPen(QPen(p.axis, 1));
    c->setTitleBrush(p.text);
    for (QValueAxis *a : {m_axisX, m_axisY}) {
        a->setGridLineColor(p.grid);
        a->setLinePenColor(p.axis);
        a->setLabelsColor(p.text);
        a->setTitleBrush(p.text);
    }
    QPen pen(p.line, 2);
    pen.setCapStyle(Qt::RoundCap);
    m_series->setPen(pen);
    // The brush gives the point markers the line's colour.
    m_series->setBrush(p.line);
    // The ticks mirror the flags, so looks applied from settings also show in the menu.
    m_monoAction->setChecked(!m_colour);
    m_colourAction->setChecked(m_colour);
    m_sharpAction->setChecked(!m_soft);
    m_softAction->setChecked(m_soft);
}

void ElementChartSet::redraw(const HeatGainState &state, ElementChart c) const
{
    // A chart that was not placed is null, and the request is dropped.
    if (ElementChartView *v = view(c))
        v->setProfile(elementChartProfile(state, c));
}

void ElementChartSet::redrawAll(const HeatGainState &state) const
{
    // Index i becomes the enumerator of value i, the same mapping place and view use, so all seven
    // slots are visited.
    for (int i = 0; i < int(m_views.size()); ++i)
        redraw(state, ElementChart(i));
}

void ElementChartSet::applySettings(const ChartSettings &settings) const
{
    // Null slots are skipped here and in setPrompt.
    for (ElementChartView *v : m_views)
        if (v)
            v->applySettings(settings);
}

void ElementChartSet::setPrompt(UserPrompt *prompt) const
{
    for (ElementChartView *v : m_views)
        if (v)
            v->setPrompt(prompt);
}

}   // namespace kelvara
