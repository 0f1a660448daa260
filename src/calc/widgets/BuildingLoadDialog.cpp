/*
 * Shows the building's hourly load in one dialog. The constructor builds a stacked bar chart, a
 * summary label and a read-only table held in a vertical splitter, and fill replaces all their
 * content from an HourlyLoad. fill may be called again: it removes the old series and axes, clears
 * the table and rebuilds everything. kindColour gives each kind of load the colour of its bars,
 * and the accessors let callers read or export what fill shows.
 */
#include "calc/widgets/BuildingLoadDialog.h"

#include "platform/NumberText.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLegend>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvara {

// The array holds kLoadKinds colours read by the kind's int value, so a new kind needs a colour
// added here in the same order.
QColor BuildingLoadDialog::kindColour(LoadKind k)
{
    // windows, walls and roof as in the element charts; the internal gains in quiet tones
    static const QColor colours[kLoadKinds] = {QColor(220, 40, 40),  QColor(128, 0, 128),  QColor(230, 0, 230),
                                               QColor(240, 170, 40), QColor(250, 220, 80), QColor(60, 150, 220),
                                               QColor(120, 120, 120)};
    return colours[int(k)];
}

BuildingLoadDialog::BuildingLoadDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BuildingLoadDialog"));
    setWindowTitle(QStringLiteral("Нагрузка здания по часам"));
    resize(1120, 660);

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(260);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("BuildingLoadSummary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setWordWrap(true);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("BuildingLoadTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are as tall as a line of the font plus 6 px; fill sums these heights for the table's
    // fixed height.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Columns stretch but never get narrower than a value such as "88 888,8", so one-decimal loads
    // of that width stay readable.
    m_table->horizontalHeader()->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("88 888,8")) + 8);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // No vertical scroll bar is needed, because fill sets the table's height to show every row.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // the chart takes what the table (all eight rows) leaves
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_view);
    split->addWidget(m_table);
    // Extra height goes to the chart only, and the chart cannot be collapsed to nothing.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);
}

void BuildingLoadDialog::fill(const HourlyLoad &building, int rooms)
{
    // The series and axes of a previous fill are removed first; otherwise a second fill would add
    // to the old ones.
    m_chart->removeAllSeries();
    for (QAbstractAxis *a : m_chart->axes())
        m_chart->removeAxis(a);

    QStringList hours;
    for (int s = 0; s < kHourSlots; ++s)
        hours << QString::number(kFirstHour + s);
    auto *series = new QStackedBarSeries;
    for (int k = 0; k < kLoadKinds; ++k) {
        const HourlyProfile &p = building.kind(LoadKind(k));
        if (std::all_of(p.begin(), p.end(), [](double v) { return v == 0; }))
            continue;   // a kind the building does not have stays out of the legend
        auto *set = new QBarSet(loadKindName(LoadKind(k)));
        set->setColor(kindColour(LoadKind(k)));
        set->setBorderColor(kindColour(LoadKind(k)).darker(130));
        // One bar value per hour slot, in the same order as the category labels in hours.
        for (double v : p)
            set->append(v);
        series->append(set);
    }
    m_chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(hours);
    x->setTitleText(QStringLiteral("Час"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("Вт"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    // The range follows the stacks as they are drawn: in each hour, positive values add upward and
    // negative ones downward. lo and hi start at 0, so the axis always holds zero.
    double lo = 0, hi = 0;
    for (int s = 0; s < kHourSlots; ++s) {
        double pos = 0, neg = 0;
        for (const HourlyProfile &p : building.byKind)
            (p[size_t(s)] >= 0 ? pos : neg) += p[size_t(s)];
        hi = std::max(hi, pos);
        lo = std::min(lo, neg);
    }
    // The top gets 5 % headroom, so stacks up to 20 000 W give 21 000 before applyNiceNumbers
    // rounds it. When everything is zero the range becomes 0..1, so the axis is not empty.
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->applyNiceNumbers();
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);

    // The dialog's locale formats every number in the title, the summary and the table.
    const QLocale l = locale();
    m_chart->setTitle(peakLine(building, l));
    // without a peak (no rooms, or none takes heat in) there is no hour and no ratio to show
    const QString peak =
        building.hasPeak()
            ? QStringLiteral("%1 Вт в %2 ч").arg(formatFixed(building.peakValue, 1, l)).arg(building.peakHour)
            : QStringLiteral("—");
    // A ratio of zero or less is shown as a dash.
    const QString coincidence =
        building.coincidence() > 0 ? formatFixed(building.coincidence(), 2, l) : QStringLiteral("—");
    // The integer fills %1 first, and the three-string arg then fills the lowest remaining markers
    // %2, %3 and %4 in order.
    m_summary->setText(QStringLiteral("Помещений: %1. Сумма расчетных теплопритоков помещений: %2 Вт; "
                                      "совпадающий максимум здания: %3; коэффициент одновременности "
                                      "(максимум ÷ сумма): %4")
                           .arg(rooms)
                           .arg(formatFixed(building.designSum, 1, l), peak, coincidence));

    m_table->clear();
    // The table has one row per kind, zero kinds included, plus the total row, so row k matches
    // LoadKind k even where the chart leaves a kind out.
    m_table->setRowCount(kLoadKinds + 1);
    m_table->setColumnCount(kHourSlots);
    m_table->setHorizontalHeaderLabels(hours);
    QStringList rowsTitles;
    for (int k = 0; k < kLoadKinds; ++k)
        rowsTitles << loadKindName(LoadKind(k));
    rowsTitles << QStringLiteral("Итого");
    m_table->setVerticalHeaderLabels(rowsTitles);
    for (int s = 0; s < kHourSlots; ++s) {
        for (int k = 0; k <= kLoadKinds; ++k) {
            const double v = k < kLoadKinds ? building.byKind[size_t(k)][size_t(s)] : building.total[size_t(s)];
            auto *item = new QTableWidgetItem(formatFixed(v, 1, l));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the total in the peak hour is bold; the other cells of that row and that column
            // keep a regular font.
            if (k == kLoadKinds || kFirstHour + s == building.peakHour) {
                QFont f = item->font();
                f.setBold(k == kLoadKinds && kFirstHour + s == building.peakHour);
                item->setFont(f);
            }
            m_table->setItem(k, s, item);
        }
    }
    // room for a scroll bar too, so a narrow window never hides the total row under it
    int height = m_table->horizontalHeader()->height() + 2 * m_table->frameWidth() +
                 m_table->horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < m_table->rowCount(); ++row)
        height += m_table->rowHeight(row);
    // The fixed height lets the splitter give the chart whatever remains. The row heights must
    // already be set before they are summed here.
    m_table->setFixedHeight(height);
}

}   // namespace kelvara
