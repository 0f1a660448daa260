#include "calc/widgets/ElementChart.h"

#include <QChartView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

namespace kelvara {

ElementChartTitles elementChartTitles(ElementChart)
{
    return {};
}

const HourlyProfile &elementChartProfile(const HeatGainState &state, ElementChart)
{
    return state.RoofHourlyGains;
}

ElementChartView::ElementChartView(const QString &, const QString &, const QString &, QWidget *parent)
    : QWidget(parent)
{
    m_view = new QChartView(this);
    m_menu = new QMenu(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

ElementChartView::ElementChartView(ElementChart c, QWidget *parent)
    : ElementChartView(elementChartTitles(c).title, elementChartTitles(c).axisX,
                       elementChartTitles(c).axisY, parent)
{
}

ElementChartView::~ElementChartView() = default;

void ElementChartView::setProfile(const HourlyProfile &profile) { m_profile = profile; }
void ElementChartView::setColourMode(bool colour) { m_colour = colour; }
void ElementChartView::setSoftColours(bool soft) { m_soft = soft; }
void ElementChartView::setPrompt(UserPrompt *prompt) { m_prompt = prompt; }
bool ElementChartView::saveImage(const QString &) const { return false; }
QChart *ElementChartView::chart() const { return m_view->chart(); }
void ElementChartView::saveAsPicture() {}
void ElementChartView::contextMenuEvent(QContextMenuEvent *event) { m_menu->popup(event->globalPos()); }
void ElementChartView::applyLook() {}

} // namespace kelvara
