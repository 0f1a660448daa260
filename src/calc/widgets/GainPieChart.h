#pragma once
// GainPieChart: the pie of the room's seven gain categories on the first page of the room editor.
// Slices in the fixed order "Окна", "Стены", "Кровля", "Люди", "Освещение", "С воздухом", "Прочее"
// with their fixed colours, the largest slice pulled out by 30 % of the radius, slice marks
// hidden, the legend at the bottom (as many columns as the width allows, each entry with its
// share "0.0%" of the total).

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QPieSlice;
class QGridLayout;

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
    static constexpr qreal kExplodeFactor = 0.3;

    explicit GainPieChart(QWidget *parent = nullptr);
    ~GainPieChart() override;

    // Shows the room's gain fields (RES_OKNO .. RES_DRUGOE), in watts, in the seven slices.
    // A negative value (a wall that gives off heat) is drawn as an empty slice; a room with no
    // gain at all shows no pie but the note "нет теплопритоков".
    void setGains(double okno, double stena, double krovlja, double vozdux, double people, double lamp, double drugoe);
    // Removes every slice.
    void clear();

    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    QPieSeries *series() const { return m_series; }
    // The text of legend entry i ("Окна 45,6%").
    QString legendText(int i) const;
    // "Окна: 1 234 Вт (45,6%)", the hint of slice i.
    QString sliceHint(int i) const;
    // "нет теплопритоков", shown instead of the pie while no category has a gain.
    QLabel *emptyNote() const { return m_emptyNote; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateLegend();
    void layOutLegend();
    void showEmptyNote(bool nothing);

    QChartView *m_view = nullptr;
    QPieSeries *m_series = nullptr;
    std::array<QLabel *, 7> m_legend{};
    std::array<QWidget *, 7> m_entries{};
    QGridLayout *m_legendGrid = nullptr;
    QLabel *m_emptyNote = nullptr;
    int m_legendColumns = 0;
    std::array<double, 7> m_values{};
    bool m_empty = true;
};

}   // namespace kelvara
