#pragma once
// Report: the report object of the program (frxReport1). It holds one loaded template, lets the
// program find the template's named objects by name and kind and write into them, and prepares
// pages from it. Preparing either discards the pages prepared before or appends to them, so a
// report can be made of several templates one after the other (title part, then room part).
//
// Template (see data/Report/README.md): pages in millimetres with paper size, orientation, margins
// and a default font; on a page free objects (text, picture, chart, line) placed absolutely, and
// bands stacked from the top of the printable area: "title" (once), "pageheader" (each page),
// "data" (once per row of its data set), "summary" (once, after the data) and "pagefooter"
// (bottom of each page). A page without bands gives one prepared page, on which a text of data
// that wraps to more lines than its object holds (a long address) makes its row taller and moves
// what lies below down, as a word processor's table row grows, so it prints whole.
//
// Prepared pages hold resolved items in page millimetres; the painter (ReportPainter) draws them
// for the preview, the printer and PDF alike, and the exports read the same items.

#include "platform/SafeText.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace kelvara {

class Table;

// A template that cannot be read, or lacks a named object. message() is a complete user text.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class ReportObjectKind { Text, Picture, Chart, Line };

// Frame sides of a text object.
enum ReportFrame : unsigned {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

struct ReportStyle {
    QString family;
    double sizePt = 8;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    QColor fill;   // invalid: no fill
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    unsigned frame = FrameNone;
    double frameWidthMm = 0.2;
    QColor frameColor = Qt::black;
    bool wrap = true;
    double paddingMm = 0.8;
};

// One data series of a chart object: its fixed data as texts of values each followed by ";".
struct ChartSeries {
    QString title;
    QColor color;
    QString xSource;
    QString ySource;
};

struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    QRectF rect;   // mm, relative to the printable area or to its band
    ReportStyle style;
    QString text;                  // text object; may hold [Page#], [TotalPages#], [DATASET.FIELD] macros
    int decimals = -1;             // >= 0: numeric macro results rounded to this many places
    QImage image;                  // picture object
    QVector<ChartSeries> series;   // chart object
    QString xTitle, yTitle;        // chart axis captions
    bool literal = false;          // the text is data the program put in: no macro of it is resolved

    // A text the program puts into an object (a name, an address, a figure) is data, never template:
    // "[Page#]" typed as a room's name prints as typed, not as the page number, and a direction
    // override in it reverses nothing outside it.
    void setText(const QString &t)
    {
        text = bidiIsolated(t);
        literal = true;
    }
};

enum class BandKind { Title, PageHeader, Data, Summary, PageFooter };

struct ReportBand {
    BandKind kind = BandKind::Data;
    QString name;
    QString dataset;   // data band: the registered data set it walks
    double heightMm = 5;
    bool stretch = false;   // data band: a row grows to fit its wrapped texts
    std::vector<ReportObject> objects;
};

struct ReportPage {
    QString name;
    QSizeF paperMm{210, 297};   // as oriented
    bool landscape = false;
    QMarginsF marginsMm{10, 10, 10, 10};
    std::vector<ReportObject> objects;
    std::vector<ReportBand> bands;
};

// A resolved object on a prepared page, in millimetres from the paper's top left.
// A '[' of data put into a template's text stands as this character until the text is written out,
// so no page macro is found in a name (itemText and the footer parts give the '[' back).
inline constexpr char16_t kDataBracket = u'\uE000';

struct PreparedItem {
    ReportObjectKind kind = ReportObjectKind::Text;
    QRectF rect;
    ReportStyle style;
    QString text;   // may still hold [Page#] and [TotalPages#]
    QImage image;
    QVector<ChartSeries> series;
    QString xTitle, yTitle;
    bool pageFooter = false;   // placed by a page footer band: the foot of every page
    bool literal = false;      // data put in by the program: its text holds no page macro
};

struct PreparedPage {
    QSizeF sizeMm;
    bool landscape = false;
    std::vector<PreparedItem> items;
    QMarginsF marginsMm{10, 10, 10, 10};   // the printable area the items were laid out in
};

class Report {
public:
    // Replaces the loaded template. Throws ReportError naming the file that is missing or not a
    // report template; the previous template then stays loaded.
    void loadFromFile(const QString &path);
    void loadFromData(const QByteArray &xml, const QString &fileName);
    QString fileName() const { return m_fileName; }
    const std::vector<ReportPage> &templatePages() const { return m_pages; }

    // The object of that name and kind, or null.
    ReportObject *findObject(const QString &name, ReportObjectKind kind);
    // As findObject, but a missing object throws ReportError naming it and the template.
    ReportObject &object(const QString &name, ReportObjectKind kind);

    // Data sets the data bands walk: the rows of the table's view, without moving its cursor.
    void registerDataset(const QString &userName, const Table *table);

    // Lays out the loaded template into pages, discarding the pages prepared before or appending.
    void prepare(bool clearPrevious);
    const std::vector<PreparedPage> &pages() const { return m_prepared; }
    void clearPages() { m_prepared.clear(); }

    // Called every few data rows while preparing, so that the caller can keep windows painted.
    std::function<void()> progress;

    // The text an item shows on page `pageIndex` (from 0) of `pageCount`: page macros resolved.
    static QString itemText(const PreparedItem &item, int pageIndex, int pageCount);
    // Points of a chart series: X texts and Y numbers parsed from the fixed data texts.
    static QVector<QPair<QString, double>> seriesPoints(const ChartSeries &s);

private:
    QString resolveMacros(const ReportObject &o, int viewRow, bool *pending) const;
    QString templateName() const;

    QString m_fileName;
    std::vector<ReportPage> m_pages;
    std::map<QString, const Table *> m_datasets;
    std::vector<PreparedPage> m_prepared;
};

// The display text of a field value as the program shows it in the user's locale: general number
// format, short date, empty for an empty value.
QString displayText(const Table &table, int viewRow, int fieldPos);

}   // namespace kelvara
