#pragma once
// BuildingLoadDialog: "Нагрузка здания по часам" — the building's coincident load for 6..18 h as
// bars stacked by kind of gain, the peak hour and value, the sum of the rooms' design gains and
// the coincidence ratio (peak over that sum), and a table of the same numbers for reading off or copying.

#include "calc/CoincidentLoad.h"

#include <QDialog>

class QChart;
class QChartView;
class QLabel;
class QTableWidget;

namespace kelvara {

class BuildingLoadDialog : public QDialog {
    Q_OBJECT
public:
    explicit BuildingLoadDialog(QWidget *parent = nullptr);

    void fill(const HourlyLoad &building, int rooms);

    QChart *chart() const { return m_chart; }
    QLabel *summary() const { return m_summary; }
    QTableWidget *table() const { return m_table; }

    static QColor kindColour(LoadKind k);

private:
    QChart *m_chart;
    QChartView *m_view;
    QLabel *m_summary;
    QTableWidget *m_table;
};

}   // namespace kelvara
