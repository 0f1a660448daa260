#pragma once
// ElementChartView: the small hourly line chart of one window, wall or the roof in the room
// editor. One smoothed series "Теплопритоки от солнечной радиации" with the points of the hours
// 6 to 18, no legend, grid lines, title and axis titles; a right click opens the chart menu
// (monochrome / colour, sharp / soft colours, save as picture) acting on this chart only.

#include "calc/HeatGainCalculator.h"
#include "calc/HeatGainState.h"

#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QSplineSeries;
class QValueAxis;
class QMenu;
class QAction;

namespace kelvara {

class UserPrompt;

// Title and axis titles of the element chart of each ElementChart, and the profile it shows.
struct ElementChartTitles {
    QString title;
    QString axisX;
    QString axisY;
};
ElementChartTitles elementChartTitles(ElementChart c);
const HourlyProfile &elementChartProfile(const HeatGainState &state, ElementChart c);

class ElementChartView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSeriesName = QStringLiteral("Теплопритоки от солнечной радиации");

    ElementChartView(const QString &title, const QString &axisXTitle, const QString &axisYTitle,
                     QWidget *parent = nullptr);
    // The chart of one element, titled as the room editor shows it.
    explicit ElementChartView(ElementChart c, QWidget *parent = nullptr);
    ~ElementChartView() override;

    // Replaces the series by one smoothed line through (6, p[0]) .. (18, p[12]), drawn at once.
    void setProfile(const HourlyProfile &profile);
    void setColourMode(bool colour);
    void setSoftColours(bool soft);
    bool colourMode() const { return m_colour; }
    bool softColours() const { return m_soft; }

    // Where "Сохранить диаграмму как рисунок..." asks for the file; without it the item is disabled.
    void setPrompt(UserPrompt *prompt);
    // Saves the chart as PNG, SVG or BMP by the file's extension; false when it cannot be written.
    bool saveImage(const QString &fileName) const;

    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    // The current series (null before the first profile).
    QSplineSeries *series() const { return m_series; }
    // The chart menu, for tests and for the editor's own additions.
    QMenu *menu() const { return m_menu; }

    // The menu's command "Сохранить диаграмму как рисунок...".
    void saveAsPicture();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyLook();

    QChartView *m_view = nullptr;
    QSplineSeries *m_series = nullptr;
    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QMenu *m_menu = nullptr;
    UserPrompt *m_prompt = nullptr;
    HourlyProfile m_profile{};
    bool m_colour = true;
    bool m_soft = true;
};

} // namespace kelvara
