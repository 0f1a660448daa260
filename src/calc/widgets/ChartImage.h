#pragma once
// ChartImage: pictures of a chart view for saving and the clipboard. Windows metafiles cannot be
// written here; the bitmap stays and PNG and SVG (a vector format) take the metafiles' places.

#include <QImage>
#include <QString>
#include <QStringList>

class QChartView;

namespace kelvara {

class UserPrompt;

namespace chartimage {

// Extensions offered by the save dialogs, in the order of the filter; the first is the default.
const QStringList &formats();
// "Файл растра (*.bmp)|*.bmp|Рисунок PNG (*.png)|*.png|Векторный рисунок SVG (*.svg)|*.svg"
QString saveFilter();
QString saveTitle();   // "Сохранить диаграмму как..."

// Appends "." + ext unless the last three characters of the name already equal ext (any case).
QString withExtension(const QString &fileName, const QString &ext);
// The format a chosen name is saved in: the offered extension its last three characters equal,
// else the first (bitmap). The file dialog reports only the name, so the name decides.
QString formatOf(const QString &fileName);

// The chart as it is on screen (or at its current size when hidden), on white.
QImage render(QChartView *view);
// Writes the picture; format "bmp", "png" or "svg". False when the file cannot be written.
bool save(QChartView *view, const QString &fileName, const QString &format);

// Asks for a file through the prompt, applies the extension rule and saves; a file that cannot be
// written is reported. Returns the file written, empty when cancelled or failed.
QString saveWithPrompt(QChartView *view, UserPrompt *prompt, const QString &initialName = {});

}   // namespace chartimage
}   // namespace kelvara
