#pragma once
// GainDiagramDialog: "Диаграмма теплопритоков", the hourly gains of the windows, walls and roof
// of the room calculated last in one chart, points labelled "6ч." .. "18ч.". Clicking a legend
// entry hides or shows its series; the "Файл" menu saves the chart as a picture, copies it to
// the clipboard and closes the dialog. Created once; the series are refilled on every showing.

#include "calc/HeatGainState.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QMenuBar;
class QAction;
class QValueAxis;

namespace kelvara {

class Table;
class UserPrompt;

class GainDiagramDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSeriesCount = 3;
    static const QString kCopied;       // "Диаграмма скопирована в буфер обмена"
    static const QString kCopyFailed;   // "Не удалось скопировать в буфер обмена"

    explicit GainDiagramDialog(UserPrompt *prompt, QWidget *parent = nullptr);
    ~GainDiagramDialog() override;

    // Fills the three series from the state's hourly arrays and shows the dialog modally.
    // The room's name is proposed as the file name when the chart is saved.
    void showFor(const HeatGainState &state, const Table &room);
    // Fills the series without showing (the part of showFor before exec).
    void fill(const HeatGainState &state);

    // The commands of the "Файл" menu. saveAs returns the file written (empty: none).
    QString saveAs();
    bool copyToClipboard();

    // Appends ".ext" unless the name's last three characters already equal ext (any case).
    static QString withExtension(const QString &fileName, const QString &ext);
    // Writes the chart as a picture of the given format ("bmp", "png" or "svg").
    bool saveImage(const QString &fileName, const QString &format) const;

    // Hides or shows a series, as a click on its legend entry does.
    void setSeriesShown(int i, bool shown);

    static QString seriesTitle(int i);    // "Окна", "Стены", "Кровля"
    static QColor seriesColour(int i);    // red, purple, fuchsia
    static QString hourLabel(int hour);   // "6ч."

    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    QLineSeries *series(int i) const { return m_series[i]; }   // 0 Окна, 1 Стены, 2 Кровля
    QBarCategoryAxis *hourAxis() const { return m_axisX; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *copyAction() const { return m_copyAction; }
    QAction *closeAction() const { return m_closeAction; }

private:
    UserPrompt *m_prompt = nullptr;
    QChartView *m_view = nullptr;
    QLineSeries *m_series[kSeriesCount] = {};
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_closeAction = nullptr;
    QString m_roomName;
};

}   // namespace kelvara
