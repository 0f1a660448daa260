#pragma once
// GainDiagramDialog: "Диаграмма теплопритоков", the hourly gains of the windows, walls and roof
// of the room calculated last in one chart. The legend's entries hide and show their series; the
// "Файл" menu saves the chart as a picture, copies it to the clipboard and closes the dialog.

#include "calc/HeatGainState.h"

#include <QDialog>
#include <QString>

class QChart;
class QChartView;
class QLineSeries;
class QMenuBar;
class QAction;

namespace kelvara {

class Table;
class UserPrompt;

class GainDiagramDialog : public QDialog {
    Q_OBJECT
public:
    explicit GainDiagramDialog(UserPrompt *prompt, QWidget *parent = nullptr);
    ~GainDiagramDialog() override;

    // Fills the three series from the state's hourly arrays and shows the dialog modally.
    void showFor(const HeatGainState &state, const Table &room);
    // Fills the series without showing (the part of showFor before exec).
    void fill(const HeatGainState &state);

    // The commands of the "Файл" menu.
    void saveAs();
    void copyToClipboard();

    // Appends ".ext" unless the name's last three characters already equal ext (any case).
    static QString withExtension(const QString &fileName, const QString &ext);
    // Writes the chart as a picture of the given format ("bmp", "png" or "svg").
    bool saveImage(const QString &fileName, const QString &format) const;

    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    QLineSeries *series(int i) const { return m_series[i]; }   // 0 Окна, 1 Стены, 2 Кровля
    QMenuBar *menuBar() const { return m_menuBar; }

private:
    UserPrompt *m_prompt = nullptr;
    QChartView *m_view = nullptr;
    QLineSeries *m_series[3] = {};
    QMenuBar *m_menuBar = nullptr;
};

} // namespace kelvara
