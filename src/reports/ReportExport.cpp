/*
 * Turns prepared report pages into export files. reportFormatOf picks the format from a file
 * name's extension, and reportHtml builds a single self-contained HTML text in which every page is
 * a block sized in millimetres and every item is placed absolutely inside it. Pictures and charts
 * are embedded as base64 PNG data made by pngOf. exportReport runs the chosen format's writer into
 * an in-memory buffer and passes the bytes to writeFileDurably only if that writer succeeded, so
 * every failure reaches the caller as a ReportError.
 */
#include "reports/ReportExport.h"

#include "platform/DurableFile.h"

#include "reports/ReportPainter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace kelvara {
namespace {

constexpr double kPictureDotsPerMm = 8.0;   // about 200 dpi for charts and pictures of the exports

// A chart has no stored image, so it is painted now by renderChartImage at kPictureDotsPerMm dots
// per millimetre; a picture's stored image is used as it is.
QByteArray pngOf(const PreparedItem &it)
{
    QImage img;
    if (it.kind == ReportObjectKind::Chart) {
        img = renderChartImage(it, kPictureDotsPerMm);
    } else {
        img = it.image;
    }
    return pngBytes(img);
}

// Horizontal centre is tested first, then right; every other alignment, justify included, becomes
// "left".
QString alignOf(const ReportStyle &s)
{
    if (s.align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (s.align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Two decimals plus the CSS unit, for example 12.3456 gives "12.35mm".
QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

}   // namespace

// Only the part after the last dot is compared, in lower case, so "Rooms.PDF" gives Pdf; a missing
// or unknown extension gives no format.
std::optional<ReportFormat> reportFormatOf(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"pdf")
        return ReportFormat::Pdf;
    if (ext == u"html" || ext == u"htm")
        return ReportFormat::Html;
    if (ext == u"odt")
        return ReportFormat::Odt;
    if (ext == u"rtf")
        return ReportFormat::Rtf;
    return std::nullopt;
}

QByteArray reportHtml(const std::vector<PreparedPage> &pages, const QString &title)
{
    // every item placed as on the printed page, the text kept as text
    QString h;
    // The title is HTML-escaped because it is user text placed inside the title element.
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n")
             .arg(title.toHtmlEscaped());
    // Text boxes are flex containers so that align-items can carry the vertical alignment, and
    // their full-width span carries text-align; the print rules drop the grey gaps and break after
    // every page.
    h += QStringLiteral(
        "body{margin:0;background:#808080;font-family:'Segoe UI','DejaVu Sans',Arial,sans-serif}\n"
        ".page{position:relative;overflow:hidden;background:#fff;margin:8mm auto;box-shadow:2px 2px 6px #444}\n"
        ".page.land{page:land}\n"
        ".t{position:absolute;box-sizing:border-box;display:flex;overflow:hidden;line-height:1.15}\n"
        ".t span{width:100%}\n"
        ".i{position:absolute;object-fit:contain}\n"
        "@page{size:A4 portrait;margin:0}\n@page land{size:A4 landscape;margin:0}\n"
        "@media print{body{background:#fff}.page{margin:0;box-shadow:none;break-after:page}}\n</style>\n");
    h += QStringLiteral("</head><body>\n");
    // The page count of this vector is passed to itemText, so [TotalPages#] resolves to the number
    // of pages being exported.
    const int count = int(pages.size());
    for (int pi = 0; pi < count; ++pi) {
        const PreparedPage &page = pages[size_t(pi)];
        // Landscape pages get the class "land", which selects the landscape @page rule; the width
        // and height come from sizeMm as oriented.
        h += QStringLiteral("<div class=\"page%1\" style=\"width:%2;height:%3\">\n")
                 .arg(page.landscape ? QStringLiteral(" land") : QString(), mm(page.sizeMm.width()),
                      mm(page.sizeMm.height()));
        for (const PreparedItem &it : page.items) {
            // a frame is painted on the edge of its rectangle: neighbours share their lines
            const double half =
                it.kind == ReportObjectKind::Text && it.style.frame != FrameNone ? it.style.frameWidthMm / 2 : 0.0;
            // Example: with a 0.2 mm frame, half is 0.1, so a 20 x 5 mm text box becomes 20.2 x
            // 5.2 mm. Because the box uses border-box sizing, its border is drawn inside the box
            // and is then centred on the original edge.
            const QRectF r = it.rect.adjusted(-half, -half, half, half);
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
            switch (it.kind) {
            case ReportObjectKind::Text: {
                QString style = box;
                const ReportStyle &st = it.style;
                // Padding is set only left and right; the vertical position comes from the flex
                // alignment below.
                style += QStringLiteral("padding:0 %1;font-size:%2pt;color:%3;")
                             .arg(mm(st.paddingMm))
                             .arg(st.sizePt)
                             .arg(st.color.name());
                if (!st.family.isEmpty())
                    style += QStringLiteral("font-family:'%1','DejaVu Sans',sans-serif;").arg(st.family);
                if (st.bold)
                    style += QStringLiteral("font-weight:bold;");
                if (st.italic)
                    style += QStringLiteral("font-style:italic;");
                if (st.fill.isValid())
                    style += QStringLiteral("background:%1;").arg(st.fill.name());
                if (!st.wrap)
                    style += QStringLiteral("white-space:nowrap;");
                // AlignTop maps to flex-start and AlignBottom to flex-end; any other vertical
                // alignment is centred.
                style += QStringLiteral("align-items:%1;text-align:%2;")
                             .arg(st.align & Qt::AlignTop      ? QStringLiteral("flex-start")
                                  : st.align & Qt::AlignBottom ? QStringLiteral("flex-end")
                                                               : QStringLiteral("center"),
                                  alignOf(st));
                // Each frame bit that is set adds one CSS border side with the frame's width and
                // colour.
                auto side = [&](unsigned bit, const char *name) {
                    if (st.frame & bit)
                        style += QStringLiteral("border-%1:%2 solid %3;")
                                     .arg(QLatin1String(name), mm(st.frameWidthMm), st.frameColor.name());
                };
                side(FrameLeft, "left");
                side(FrameTop, "top");
                side(FrameRight, "right");
                side(FrameBottom, "bottom");
                // The text is escaped before the line breaks become <br>, so those tags are the
                // only markup left in it.
                QString text = Report::itemText(it, pi, count).toHtmlEscaped();
                text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
                h += QStringLiteral("<div class=\"t\" style=\"%1\"><span>%2</span></div>\n").arg(style, text);
                break;
            }
            case ReportObjectKind::Picture:
                // A picture object without an image adds nothing to the page.
                if (it.image.isNull())
                    break;
                h +=
                    QStringLiteral(
                        "<img class=\"i\" style=\"%1object-position:right top\" alt=\"\" src=\"data:image/png;base64,%2\">\n")
                        .arg(box, QString::fromLatin1(pngOf(it).toBase64()));
                break;
            case ReportObjectKind::Chart:
                h += QStringLiteral("<img class=\"i\" style=\"%1\" alt=\"\" src=\"data:image/png;base64,%2\">\n")
                         .arg(box, QString::fromLatin1(pngOf(it).toBase64()));
                break;
            case ReportObjectKind::Line:
                // The SVG covers the whole page and its viewBox is in page millimetres, so the
                // line's ends and stroke width are plain millimetre numbers. For a line, r equals
                // the item's rectangle because half is 0.
                h += QStringLiteral(
                         "<svg style=\"position:absolute;left:0;top:0;overflow:visible\" width=\"%1\" height=\"%2\" "
                         "viewBox=\"0 0 %3 %4\"><line x1=\"%5\" y1=\"%6\" x2=\"%7\" y2=\"%8\" stroke=\"%9\" "
                         "stroke-width=\"%10\"/></svg>\n")
                         .arg(mm(page.sizeMm.width()), mm(page.sizeMm.height()))
                         .arg(page.sizeMm.width())
                         .arg(page.sizeMm.height())
                         .arg(r.left())
                         .arg(r.top())
                         .arg(r.right())
                         .arg(r.bottom())
                         .arg(it.style.frameColor.name())
                         .arg(it.style.frameWidthMm);
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    // The bytes are UTF-8, which matches the charset declared in the head.
    return h.toUtf8();
}

void exportReport(const std::vector<PreparedPage> &pages, const QString &path, ReportFormat format,
                  const QString &title, const std::function<void()> &progress)
{
    // The report is made in memory and written as every file of the program is: the messages of
    // the durable writer (in Russian, naming the file), no half-written file on failure, and a
    // device or a FIFO written into rather than replaced.
    QByteArray out;
    // The writers write into `out` through this buffer; the target file is only touched after all
    // of them have finished.
    QBuffer file(&out);
    file.open(QIODevice::WriteOnly);
    bool ok = true;
    // Each format sets ok. A byte count that differs from the size written counts as a failure.
    switch (format) {
    case ReportFormat::Pdf: {
        // The PDF writer lives only in this block, so it is destroyed before the buffer is closed.
        QPdfWriter pdf(&file);
        ok = writeReportPdf(pdf, pages, title, progress);
        break;
    }
    case ReportFormat::Html: {
        const QByteArray bytes = reportHtml(pages, title);
        ok = file.write(bytes) == bytes.size();
        break;
    }
    case ReportFormat::Rtf:
    case ReportFormat::Odt: {
        const QByteArray bytes =
            format == ReportFormat::Rtf ? reportRtf(pages, title, progress) : reportOdt(pages, title, progress);
        ok = file.write(bytes) == bytes.size();
        break;
    }
    }
    file.close();
    // The message names the target as an absolute path with the platform's separators.
    if (!ok)
        throw ReportError(QStringLiteral("Не удается записать файл \"%1\": отчет не сформирован.")
                              .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    try {
        // FileWriteError is rethrown as a ReportError with the same message, so callers of
        // exportReport catch only ReportError.
        writeFileDurably(path, out);
    } catch (const FileWriteError &e) {
        throw ReportError(e.message());
    }
}

}   // namespace kelvara
