#pragma once
// ReportPainter: the one routine that draws a prepared page. The preview, the printer, PDF and the
// page pictures of the exports all call it, so what is seen is what is printed.
//
// The page is drawn in hundredths of a millimetre mapped onto the target rectangle of the device;
// fonts are sized in the same units, so text wraps at the same words on every device.

#include "reports/Report.h"

class QPainter;
class QPdfWriter;

namespace kelvara {

// Draws page `pageIndex` (from 0) of `pageCount` into `target` (device coordinates).
void paintReportPage(QPainter &painter, const PreparedPage &page, int pageIndex, int pageCount, const QRectF &target);

// The height in millimetres a text object of that style and width needs for the text, wrapped
// as the painter wraps it (padding included).
double textHeightMm(const ReportStyle &style, double widthMm, const QString &text);
// The font size (pt) at which every word of `text` fits on a line of an item `widthMm` wide with
// the style's padding, for a word processor that would otherwise break a word inside ("ограждени
// я") in a narrow header cell: its fonts may run some per cent wider than ours, so the fit keeps
// that reserve. The style's size when the words fit as they are; never below 4 pt.
double wordFittingSizePt(const ReportStyle &style, double widthMm, const QString &text);

// Draws a chart item alone into `target`, as on the page (used for the pictures of the exports).
QImage renderChartImage(const PreparedItem &chart, double dotsPerMm);
// A picture of an export as the bytes of a PNG file.
QByteArray pngBytes(const QImage &image);

// Paints the pages into a PDF writer, each page in its own size and orientation. False on failure.
bool writeReportPdf(QPdfWriter &pdf, const std::vector<PreparedPage> &pages, const QString &title,
                    const std::function<void()> &progress = {});

}   // namespace kelvara
