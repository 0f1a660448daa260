#pragma once
// GainPieChart: the pie of the room's seven gain categories on the first page of the room editor.
// Slices in the fixed order "Окна", "Стены", "Кровля", "Люди", "Освещение", "С воздухом", "Прочее"
// with their fixed colours, the largest slice pulled out, the legend at the bottom.

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QPieSeries;

namespace kelvara {

struct GainCategory {
    QString label;
    QColor colour;
};
// The seven categories in slice order.
const std::array<GainCategory, 7> &gainCategories();

class GainPieChart : public QWidget {
    Q_OBJECT
public:
    explicit GainPieChart(QWidget *parent = nullptr);
    ~GainPieChart() override;

    // Rebuilds the seven slices from the room's gain fields (RES_OKNO .. RES_DRUGOE), in watts.
    void setGains(double okno, double stena, double krovlja, double vozdux, double people,
                  double lamp, double drugoe);
    // Removes every slice.
    void clear();

    QChart *chart() const;
    QPieSeries *series() const { return m_series; }

private:
    QChartView *m_view = nullptr;
    QPieSeries *m_series = nullptr;
};

} // namespace kelvara
