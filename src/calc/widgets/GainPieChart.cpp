#include "calc/widgets/GainPieChart.h"

#include <QChartView>
#include <QPieSeries>
#include <QVBoxLayout>

namespace kelvara {

const std::array<GainCategory, 7> &gainCategories()
{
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
    m_view = new QChartView(this);
    m_series = new QPieSeries;
    m_view->chart()->addSeries(m_series);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

GainPieChart::~GainPieChart() = default;

void GainPieChart::setGains(double, double, double, double, double, double, double) {}
void GainPieChart::clear() { m_series->clear(); }
QChart *GainPieChart::chart() const { return m_view->chart(); }

} // namespace kelvara
