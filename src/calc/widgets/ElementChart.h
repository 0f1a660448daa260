#pragma once
// ElementChartView: the small hourly line chart of one window, wall or the roof in the room
// editor. One smoothed series "Теплопритоки от солнечной радиации" with the points of the hours
// 6 to 18, no legend, grid lines, title and axis titles; a right click opens the chart menu
// (monochrome / colour, sharp / soft colours, save as picture) acting on this chart only.

#include "calc/HeatGainCalculator.h"
#include "calc/HeatGainState.h"
#include "calc/widgets/ChartSettings.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QLineSeries;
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

    // Sets the line through (6, p[0]) .. (18, p[12]). A chart on screen draws it at once; a chart
    // not shown (a page of the editor that is not open) keeps the profile and draws it when it is
    // shown or when its chart or series is asked for.
    void setProfile(const HourlyProfile &profile);
    void setColourMode(bool colour);
    void setSoftColours(bool soft);
    bool colourMode() const { return m_colour; }
    bool softColours() const { return m_soft; }
    void applySettings(const ChartSettings &settings);
    const HourlyProfile &profile() const { return m_profile; }
    // The line's colour as drawn now (depends on colour mode and palette).
    QColor lineColour() const;

    // Where "Сохранить диаграмму как рисунок..." asks for the file; without it the item is disabled.
    void setPrompt(UserPrompt *prompt);
    // Saves the chart as PNG, SVG or BMP by the file's extension; false when it cannot be written.
    bool saveImage(const QString &fileName) const;

    // The chart and its series with the last profile drawn.
    QChart *chart() const;
    QChartView *chartView() const
    {
        drawPending();
        return m_view;
    }
    QLineSeries *series() const;
    // The chart menu, for tests and for the editor's own additions.
    QMenu *menu() const { return m_menu; }

    // The menu's command "Сохранить диаграмму как рисунок..."; returns the file written.
    QString saveAsPicture();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLook();
    // Draws the stored profile when it is not drawn yet.
    void drawPending() const;
    void draw();

    QChartView *m_view = nullptr;
    QLineSeries *m_series = nullptr;
    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_monoAction = nullptr;
    QAction *m_colourAction = nullptr;
    QAction *m_sharpAction = nullptr;
    QAction *m_softAction = nullptr;
    QAction *m_saveAction = nullptr;
    UserPrompt *m_prompt = nullptr;
    HourlyProfile m_profile{};
    bool m_drawPending = false;
    bool m_colour = true;
    bool m_soft = true;
};

// The seven element charts of the room editor, so the calculation's redraw request and the
// start-up look reach the right one. Charts not placed (null) are skipped.
class ElementChartSet {
public:
    void place(ElementChart c, ElementChartView *view) { m_views[size_t(c)] = view; }
    ElementChartView *view(ElementChart c) const { return m_views[size_t(c)]; }
    // Redraws chart c from the state's array of that element; the target of redrawChart.
    void redraw(const HeatGainState &state, ElementChart c) const;
    void redrawAll(const HeatGainState &state) const;
    // The start-up look: monochrome unless `IsColor`, soft colours when `IsSmooth`.
    void applySettings(const ChartSettings &settings) const;
    void setPrompt(UserPrompt *prompt) const;

private:
    std::array<ElementChartView *, 7> m_views{};
};

}   // namespace kelvara
