#pragma once
// IdChartDialog: "I-d диаграмма" of a room or of the building — the chart of moist air with the
// room's air process (painted by paintIdChart, as the report prints it), and its export as PNG or
// SVG. Created once and refilled before each show.

#include "calc/IdChart.h"

#include <QDialog>

class QPushButton;

namespace kelvara {

class UserPrompt;

class IdChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit IdChartCanvas(QWidget *parent = nullptr);
    void setData(const IdChartData &data);
    const IdChartData &data() const { return m_data; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IdChartData m_data;
};

class IdChartDialog : public QDialog {
    Q_OBJECT
public:
    explicit IdChartDialog(UserPrompt *prompt, QWidget *parent = nullptr);

    void fill(const IdChartData &data);
    IdChartCanvas *canvas() const { return m_canvas; }
    QPushButton *pngButton() const { return m_png; }
    QPushButton *svgButton() const { return m_svg; }

    // Writes the chart; false (and the user told why) when the file cannot be written.
    bool savePng(const QString &path);
    bool saveSvg(const QString &path);
    // "Сохранить PNG..." / "Сохранить SVG...": the file dialog, then the file.
    void exportPng();
    void exportSvg();

    // The name the file dialog proposes: "I-d диаграмма - Помещение 101 Офис" (no folder, no suffix).
    static QString defaultFileName(const QString &subject);

    static constexpr int kPngWidth = 1600;
    static constexpr int kPngHeight = 1100;

private:
    void failed(const QString &path, const QString &why);
    // The file written whole (a failure told, naming the file).
    bool write(const QString &path, const QByteArray &bytes);
    // The file the user chooses for the chart (the given filter and suffix); empty when cancelled.
    QString chooseFile(const QString &filter, const QString &suffix);

    UserPrompt *m_prompt;
    IdChartCanvas *m_canvas;
    QPushButton *m_png;
    QPushButton *m_svg;
};

}   // namespace kelvara
