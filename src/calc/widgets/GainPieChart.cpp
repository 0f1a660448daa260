/*
 * Draws a room's seven gain categories as a pie, with its own wrapping legend below it. setGains
 * puts the values into category order, makes the seven slices once and pulls out the largest
 * positive one. When no value is positive it hides the pie behind a note. updateLegend then
 * rewrites each entry's share and hint from the series sum. layOutLegend spreads the entries over
 * one to four grid columns whenever the width or the texts change, and clear empties the series so
 * the next setGains rebuilds the slices.
 */
#include "calc/widgets/GainPieChart.h"

#include "platform/NumberText.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPen>
#include <QPieSlice>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvara {

const std::array<GainCategory, 7> &gainCategories()
{
    // Built on the first call and shared afterwards; an entry's index here is the same as its
    // slice, legend and m_values index everywhere else.
    static const std::array<GainCategory, 7> categories{{
        {QStringLiteral("Окна"), QColor(205, 92, 92)},
        {QStringLiteral("Стены"), QColor(135, 206, 235)},
        {QStringLiteral("Кровля"), QColor(255, 127, 80)},
        {QStringLiteral("Люди"), QColor(0, 128, 128)},
        {QStringLiteral("Освещение"), QColor(255, 165, 0)},
        {QStringLiteral("С воздухом"), QColor(160, 82, 45)},
        {QStringLiteral("Прочее"), QColor(205, 133, 63)},
    }};
    return categories;
}

GainPieChart::GainPieChart(QWidget *parent) : QWidget(parent)
{
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    // The chart's own legend cannot wrap; the seven entries are laid out below in rows.
    chart->legend()->hide();
    m_series = new QPieSeries;
    // room for the slice pulled out: the whole pie stays inside the plot area
    m_series->setPieSize(0.9 / (1 + kExplodeFactor));
    chart->addSeries(m_series);

    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    // drawn on the page's own background, like the legend below it
    chart->setBackgroundVisible(false);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_view->setMinimumHeight(140);
    // a room without gains: an empty chart with a note, not a full disc of one colour
    m_emptyNote = new QLabel(QStringLiteral("нет теплопритоков"), m_view);
    m_emptyNote->setObjectName(QStringLiteral("PieEmptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyNote->setStyleSheet(QStringLiteral("color: palette(mid)"));
    m_emptyNote->hide();

    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("pieLegend"));
    auto *grid = new QGridLayout(legend);
    grid->setContentsMargins(6, 0, 10, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    QFont small = font();
    small.setPointSizeF(8);
    const auto &cats = gainCategories();
    // Each entry is a bordered colour swatch and a label; m_legend keeps the label for
    // updateLegend, and m_entries keeps the whole entry for layOutLegend.
    for (int i = 0; i < int(cats.size()); ++i) {
        auto *entry = new QWidget(legend);
        auto *h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto *swatch = new QLabel(entry);
        swatch->setFixedSize(10, 10);
        swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid %2;")
                                  .arg(cats[size_t(i)].colour.name(), cats[size_t(i)].colour.darker(140).name()));
        auto *text = new QLabel(cats[size_t(i)].label, entry);
        text->setFont(small);
        h->addWidget(swatch);
        h->addWidget(text, 1);
        m_legend[size_t(i)] = text;
        m_entries[size_t(i)] = entry;
    }
    m_legendGrid = grid;
    // the legend follows the width it is given instead of widening the page
    legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // First placement for the width the widget has now; resizeEvent repeats it for every new
    // width.
    layOutLegend();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(legend);
}

GainPieChart::~GainPieChart() = default;

QChart *GainPieChart::chart() const { return m_view->chart(); }

void GainPieChart::setGains(double okno, double stena, double krovlja, double vozdux, double people, double lamp,
                            double drugoe)
{
    // The arguments come as windows, walls, roof, air, people, lighting, other; this stores them
    // in category order, so people, lighting and air move to indices 3, 4 and 5.
    m_values = {okno, stena, krovlja, people, lamp, vozdux, drugoe};
    const auto &cats = gainCategories();
    // the seven slices are made once and then take each room's values: a slice made anew is laid
    // out and measured anew
    if (m_series->count() != int(cats.size())) {
        // After clear() the count is 0, so this branch runs again, and hover connections are made
        // only for the fresh slices.
        m_series->clear();
        for (int i = 0; i < int(cats.size()); ++i) {
            auto *slice = new QPieSlice(cats[size_t(i)].label, 0);
            slice->setColor(cats[size_t(i)].colour);
            slice->setLabelVisible(false);
            slice->setExplodeDistanceFactor(kExplodeFactor);
            m_series->append(slice);
            // Hovering sets the view's tooltip to the slice's hint, and leaving the slice clears
            // it.
            connect(slice, &QPieSlice::hovered, this,
                    [this, i](bool on) { m_view->setToolTip(on ? sliceHint(i) : QString()); });
        }
    }
    // The first strictly largest positive value wins. For 100, 300, 300 and zeros after them,
    // biggest is 1 (walls). If every value is zero or negative, biggest stays -1.
    int biggest = -1;
    for (int i = 0; i < int(cats.size()); ++i) {
        const double v = std::max(0.0, m_values[size_t(i)]);
        if (v > 0 && (biggest < 0 || v > std::max(0.0, m_values[size_t(biggest)])))
            biggest = i;
    }
    const QList<QPieSlice *> slices = m_series->slices();
    for (int i = 0; i < int(cats.size()); ++i) {
        const double v = std::max(0.0, m_values[size_t(i)]);
        QPieSlice *slice = slices.at(i);
        // Negative gains are clamped to 0 here, so the series sum adds up only the positive gains.
        slice->setValue(v);
        // a slice of nothing keeps its legend entry but draws no border line across the pie
        slice->setPen(v > 0 ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
        slice->setExploded(i == biggest);
    }
    // A series set from values counts as filled even when every value is zero; legendText then
    // falls back to plain labels because the sum is 0.
    m_empty = false;
    showEmptyNote(biggest < 0);
    updateLegend();
}

void GainPieChart::showEmptyNote(bool nothing)
{
    // QtCharts draws a series whose values are all 0 as a full disc: the slices go instead
    m_series->setVisible(!nothing);
    // The note is sized to the view every time it may appear, because no layout does it.
    m_emptyNote->setGeometry(m_view->rect());
    m_emptyNote->setVisible(nothing);
}

void GainPieChart::clear()
{
    // Leaves no slices and no values. m_empty makes the legend show bare labels with no tooltips,
    // and the note stays hidden, since a cleared chart is not a room without gains.
    m_series->clear();
    m_values = {};
    m_empty = true;
    showEmptyNote(false);
    updateLegend();
}

QString GainPieChart::legendText(int i) const
{
    const QString label = gainCategories()[size_t(i)].label;
    // The share is the clamped value over the sum of clamped values: 300 of 1000 W gives 30.0,
    // with one decimal in the current locale, then a percent sign.
    const double total = m_series->sum();
    if (m_empty || total <= 0)
        return label;
    const double share = std::max(0.0, m_values[size_t(i)]) / total * 100.0;
    return label + QLatin1Char(' ') + formatFixed(share, 1, QLocale()) + QLatin1Char('%');
}

QString GainPieChart::sliceHint(int i) const
{
    const QLocale loc;
    const double total = m_series->sum();
    // The watts keep the sign of the raw value, but the percentage uses the clamped one, so a wall
    // with a negative gain shows its negative watts and 0.0 %.
    const double v = m_values[size_t(i)];
    QString hint =
        gainCategories()[size_t(i)].label + QStringLiteral(": ") + formatFixed(v, 0, loc) + QStringLiteral(" Вт");
    if (total > 0)
        hint += QStringLiteral(" (") + formatFixed(std::max(0.0, v) / total * 100.0, 1, loc) + QStringLiteral("%)");
    return hint;
}

void GainPieChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the note over the whole view and fits the legend columns to the new width.
    m_emptyNote->setGeometry(m_view->rect());
    layOutLegend();
}

void GainPieChart::layOutLegend()
{
    // The widest entry sets the column width for all of them.
    int entryWidth = 0;
    for (QWidget *e : m_entries)
        entryWidth = std::max(entryWidth, e->sizeHint().width());
    const QMargins m = m_legendGrid->contentsMargins();
    const int spacing = m_legendGrid->horizontalSpacing();
    // n columns need n widths and n − 1 spacings, so adding one spacing lets room / (width +
    // spacing) give n directly. Width 400, margins 6 and 10, spacing 10 and a widest entry of 90
    // give 394 / 100 = 3 columns.
    const int room = width() - m.left() - m.right() + spacing;
    const int columns = std::clamp(room / std::max(1, entryWidth + spacing), 1, 4);
    // An unchanged column count means the grid is already right, which is why updateLegend resets
    // m_legendColumns before calling.
    if (columns == m_legendColumns)
        return;
    m_legendColumns = columns;
    for (QWidget *e : m_entries)
        m_legendGrid->removeWidget(e);
    for (int i = 0; i < int(m_entries.size()); ++i)
        m_legendGrid->addWidget(m_entries[size_t(i)], i / columns, i % columns);
}

void GainPieChart::updateLegend()
{
    bool changed = false;
    for (int i = 0; i < int(m_legend.size()); ++i) {
        const QString text = legendText(i);
        if (m_legend[size_t(i)]->text() != text) {
            m_legend[size_t(i)]->setText(text);
            changed = true;
        }
        // Tooltips are refreshed every time, even when the text is unchanged, because the watts in
        // the hint can change while the rounded share does not.
        m_legend[size_t(i)]->setToolTip(m_empty ? QString() : sliceHint(i));
    }
    if (!changed)
        return;
    m_legendColumns = 0;   // longer texts may need fewer columns
    layOutLegend();
}

}   // namespace kelvara
