// OpenDocument text export of prepared report pages: a ZIP package of the document's XML parts and
// the pictures, written here without an outside library.
//
// Every distinct page geometry (paper, orientation, margins, footer) is a page style of its own;
// the first table of each page names the style of its page, which starts a new page there. Tables
// come from ReportFlow: sized in millimetres inside the text area, with the frames, fills, fonts
// and alignment of their items; charts and pictures are embedded PNG pictures of the size they
// have on the printed page.

#include "reports/ReportExport.h"

#include "platform/SafeText.h"
#include "reports/ReportFlow.h"
#include "reports/ReportPainter.h"

#include <QDateTime>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

namespace kelvara {
namespace {

// ---- ZIP ----------------------------------------------------------------------------------------

quint32 crc32Of(const QByteArray &data)
{
    // The table is built once, on first call, through a static initialiser. Entry i is the CRC of
    // the single byte i after eight shift-and-xor steps, so the main loop handles a whole byte
    // with one lookup.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as the CRC-32 used by ZIP
    // requires; an empty array therefore gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    quint32 c = 0xFFFFFFFFu;
    // Each byte is folded into the low 8 bits of the register to pick a table entry, and the
    // register then shifts right by one byte.
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A ZIP archive in memory: entries stored, or deflated where it pays.
class ZipWriter {
public:
    // Appends a local header and the entry's bytes to m_out at once, and keeps in m_entries what
    // finish() repeats in the central directory; every add must come before finish().
    void add(const QString &name, const QByteArray &data, bool compress)
    {
        // By default the raw bytes are kept with method 0 (stored), so data of 64 bytes or less,
        // or any call with compress false such as the mimetype entry, is written uncompressed.
        QByteArray stored = data;
        quint16 method = 0;
        if (compress && data.size() > 64) {
            // qCompress: 4 bytes of length, a 2-byte zlib header, raw deflate, 4 bytes of Adler-32
            const QByteArray z = qCompress(data, 6);
            // Cutting 6 bytes from the front and 4 from the back leaves raw deflate, which is what
            // method 8 holds; the size check keeps mid() within the result. A 1000-byte qCompress
            // result gives 990 bytes of deflate data.
            if (z.size() > 10) {
                stored = z.mid(6, z.size() - 10);
                method = 8;
            }
        }
        const QByteArray fileName = name.toUtf8();
        // The CRC and the uncompressed size are taken from the original data, and the compressed
        // size from what is stored. The offset is where this local header begins, recorded before
        // any of its bytes are written.
        Entry e{fileName, crc32Of(data), quint32(stored.size()), quint32(data.size()), method, quint32(m_out.size())};
        // Local header fields in order: signature, version, flags, method, time, date, CRC, both
        // sizes, name length and extra-field length, each little-endian through put16/put32.
        put32(0x04034b50);
        put16(20);         // version needed
        put16(1u << 11);   // names in UTF-8
        put16(method);
        put16(0);      // time
        put16(0x21);   // date: 1980-01-01
        put32(e.crc);
        put32(e.compressed);
        put32(e.size);
        put16(quint16(fileName.size()));
        // The extra-field length is zero, so the data follows the name directly.
        put16(0);
        m_out += fileName;
        m_out += stored;
        m_entries.push_back(e);
    }

    // Writes one central directory record per entry, in the order added, then the end record, and
    // returns the whole archive. An entry added after this call would be missing from the
    // directory.
    QByteArray finish()
    {
        // The directory's starting offset, which the end record needs.
        const quint32 start = quint32(m_out.size());
        for (const Entry &e : m_entries) {
            // Central record: signature, version made by, version needed, flags, method, time,
            // date, CRC, sizes, name length, then zero extra and comment lengths, disk number,
            // internal and external attributes, and the offset of the entry's local header.
            put32(0x02014b50);
            put16(20);
            put16(20);
            put16(1u << 11);
            put16(e.method);
            put16(0);
            put16(0x21);
            put32(e.crc);
            put32(e.compressed);
            put32(e.size);
            put16(quint16(e.name.size()));
            put16(0);
            put16(0);
            put16(0);
            put16(0);
            put32(0);
            put32(e.offset);
            m_out += e.name;
        }
        // Measured before the end record is appended, so it covers only the directory records.
        const quint32 size = quint32(m_out.size()) - start;
        // End record: signature, two zero disk numbers, the entry count on this disk and in total,
        // the directory size and offset, and a zero comment length.
        put32(0x06054b50);
        put16(0);
        put16(0);
        put16(quint16(m_entries.size()));
        put16(quint16(m_entries.size()));
        put32(size);
        put32(start);
        put16(0);
        return m_out;
    }

private:
    // What each central record repeats from its local header, plus where that header starts.
    struct Entry {
        QByteArray name;
        quint32 crc, compressed, size;
        quint16 method;
        quint32 offset;
    };
    // Writes little-endian, low byte first, as ZIP fields are. put32 writes the low half, then the
    // high half, so 0x04034b50 goes out as the bytes 50 4b 03 04.
    void put16(quint16 v)
    {
        m_out += char(v & 0xFF);
        m_out += char(v >> 8);
    }
    void put32(quint32 v)
    {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    }
    QByteArray m_out;
    std::vector<Entry> m_entries;
};

// ---- XML text -----------------------------------------------------------------------------------

QString mm(double v) { return QString::number(std::max(0.0, v), 'f', 2) + QStringLiteral("mm"); }

// The text first passes through xmlSafeText. The four markup characters then become entities.
// Apostrophes pass unchanged; each use here places the result in element text or in a
// double-quoted attribute.
QString escaped(const QString &text)
{
    const QString s = xmlSafeText(text);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Characters below 0x20 other than tab and newline are dropped, so "a\r\nb" becomes
            // "a\nb".
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
                out += c;   // other control characters are not allowed in XML
        }
    }
    return out;
}

// Paragraph content: line breaks, tabs and runs of blanks as the text format wants them.
QString paragraphText(const QString &text)
{
    // Escaping comes first, and the loop runs over the escaped string; entity text such as "&amp;"
    // contains no blank, tab or newline, so it passes through unchanged.
    QString out;
    const QString e = escaped(text);
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e.at(i);
        if (c == u'\n') {
            out += QLatin1String("<text:line-break/>");
        } else if (c == u'\t') {
            out += QLatin1String("<text:tab/>");
        } else if (c == u' ' && (i == 0 || e.at(i - 1) == u' ' || i + 1 == e.size())) {
            out += QLatin1String("<text:s/>");
        } else {
            out += c;
        }
    }
    return out;
}

// The root elements of content.xml, styles.xml and meta.xml all share this declaration; a part
// that never uses a prefix simply ignores it.
const char *kNamespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                          " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                          " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                          " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                          " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
                          " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                          " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                          " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
                          " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
                          " office:version=\"1.3\"";

// Automatic styles made on demand and named by what they hold, so equal styles are written once.
class StyleSet {
public:
    // The prefix keeps the names of different sets apart: S1, S2… for content.xml and F1, F2… for
    // the footer paragraphs in styles.xml.
    explicit StyleSet(QString prefix) : m_prefix(std::move(prefix)) {}
    // Returns the style name for this exact family, extra attributes and body, and creates and
    // serialises the style on first request. The extra attributes are part of the key, so two
    // styles with equal bodies but different master pages stay separate.
    QString name(const QString &family, const QString &body, const QString &extraAttributes = {})
    {
        const QString key = family + u'|' + extraAttributes + u'|' + body;
        auto it = m_names.constFind(key);
        if (it != m_names.constEnd())
            return *it;
        // Names are numbered in order of creation, and entries are never removed, so size()+1 is
        // always unused: the third distinct style of set "S" is "S3".
        const QString n = m_prefix + QString::number(m_names.size() + 1);
        m_names.insert(key, n);
        // The XML is appended only here, on first creation, so xml() holds each distinct style
        // once, in the order it was created.
        m_xml += QStringLiteral("<style:style style:name=\"%1\" style:family=\"%2\"%3>%4</style:style>\n")
                     .arg(n, family, extraAttributes, body);
        return n;
    }
    const QString &xml() const { return m_xml; }

private:
    QString m_prefix;
    QHash<QString, QString> m_names;
    QString m_xml;
};

// Falls back to the default family when the item's style names none. fontFaces always declares
// that default, so the font name refers to a declared face.
QString textProperties(const ReportStyle &s)
{
    const QString family = s.family.isEmpty() ? QStringLiteral("Segoe UI") : s.family;
    QString p = QStringLiteral("<style:text-properties style:font-name=\"%1\" fo:font-size=\"%2pt\" fo:color=\"%3\""
                               " fo:language=\"ru\" fo:country=\"RU\"")
                    .arg(escaped(family))
                    .arg(s.sizePt)
                    .arg(s.color.name());
    if (s.bold)
        p += QLatin1String(" fo:font-weight=\"bold\"");
    if (s.italic)
        p += QLatin1String(" fo:font-style=\"italic\"");
    return p + QLatin1String("/>");
}

// Horizontal centre wins over right. Every other flag, including justify or no flag at all, gives
// start.
QString alignment(const ReportStyle &s)
{
    if (s.align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (s.align & Qt::AlignRight)
        return QStringLiteral("end");
    return QStringLiteral("start");
}

// One automatic paragraph style for each distinct alignment and text look, with zero margins and
// single line height, parented to Standard.
QString paragraphStyle(StyleSet &styles, const ReportStyle &s)
{
    return styles.name(QStringLiteral("paragraph"),
                       QStringLiteral("<style:paragraph-properties fo:text-align=\"%1\" fo:margin-top=\"0mm\""
                                      " fo:margin-bottom=\"0mm\" fo:line-height=\"100%\"/>")
                               .arg(alignment(s)) +
                           textProperties(s),
                       QStringLiteral(" style:parent-style-name=\"Standard\""));
}

// An embedded PNG and its path inside the package. The path is listed in the manifest, and the
// bytes are stored uncompressed.
struct Picture {
    QString path;
    QByteArray png;
};

// The size a picture item is shown at inside its cell (pictures keep their proportions).
QSizeF pictureSizeMm(const PreparedItem &it, const QImage &img, double padding)
{
    // The room is the item's width less the padding on both sides, and its height less 0.6 mm,
    // neither below 1 mm. A 40×30 mm item with 1 mm padding gives 38×29.4 mm.
    const QSizeF room(std::max(1.0, it.rect.width() - 2 * padding), std::max(1.0, it.rect.height() - 0.6));
    // A chart takes the whole room, and so does a null image, so the frame still has a size.
    if (it.kind == ReportObjectKind::Chart || img.isNull())
        return room;
    QSizeF s(img.width(), img.height());
    // Scaling keeps the aspect ratio: a 400×200 pixel image in a 38×29.4 mm room becomes 38×19 mm.
    s.scale(room, Qt::KeepAspectRatio);
    return s;
}

// Turns the flow into ODF parts. The flow is computed once in the constructor, and writing the
// cells of content.xml collects the pictures that package() stores and manifestXml() lists.
class OdtWriter {
public:
    // Only a reference to the pages is kept, and the flow's item pointers point into them, so the
    // pages must outlive the writer.
    OdtWriter(const std::vector<PreparedPage> &pages, const std::function<void()> &progress)
        : m_pages(pages), m_flow(flowOf(pages)), m_progress(progress)
    {}

    QByteArray package(const QString &title)
    {
        // contentXml must run first, because it fills m_pictures, which the loop below and
        // manifestXml read.
        const QByteArray content = contentXml().toUtf8();
        const QByteArray styles = stylesXml().toUtf8();
        ZipWriter zip;
        // The mimetype entry is written first and uncompressed, as the OpenDocument package format
        // expects.
        zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", false);
        zip.add(QStringLiteral("content.xml"), content, true);
        zip.add(QStringLiteral("styles.xml"), styles, true);
        zip.add(QStringLiteral("meta.xml"), metaXml(title).toUtf8(), true);
        // PNG data is already compressed, so pictures are stored as they are.
        for (const Picture &p : m_pictures)
            zip.add(p.path, p.png, false);
        zip.add(QStringLiteral("META-INF/manifest.xml"), manifestXml().toUtf8(), true);
        return zip.finish();
    }

private:
    // Master pages are numbered from 1 by the index of their page style: style 0 is "Page1".
    QString masterName(int style) const { return QStringLiteral("Page%1").arg(style + 1); }

    // Declares the default family first, then every other family used by any item, each once, in
    // order of first use. Both content.xml and styles.xml embed this same list.
    QString fontFaces() const
    {
        QStringList families{QStringLiteral("Segoe UI")};
        for (const PreparedPage &p : m_pages)
            for (const PreparedItem &it : p.items)
                if (!it.style.family.isEmpty() && !families.contains(it.style.family))
                    families << it.style.family;
        QString x = QStringLiteral("<office:font-face-decls>");
        for (const QString &f : families)
            x += QStringLiteral("<style:font-face style:name=\"%1\" svg:font-family=\"&apos;%1&apos;\""
                                " style:font-family-generic=\"swiss\" style:font-pitch=\"variable\"/>")
                     .arg(escaped(f));
        return x + QStringLiteral("</office:font-face-decls>\n");
    }

    // An empty place gets a tiny empty paragraph, and a text item one paragraph in a fitted style.
    // Any other item is shown as a picture: a chart is rendered to an image, otherwise the item's
    // own image is used. The picture is added to m_pictures and shown as a frame anchored as a
    // character.
    QString cellContent(StyleSet &styles, const PreparedItem *it, int pageIndex)
    {
        if (!it)
            return QStringLiteral("<text:p text:style-name=\"Empty\"/>");
        if (it->kind == ReportObjectKind::Text) {
            // a word too long for a narrow cell (a table head) is set smaller, not broken inside
            const QString text = Report::itemText(*it, pageIndex, int(m_pages.size()));
            ReportStyle fitted = it->style;
            // The fitted size depends on the cell width and the text, so a shrunken item gets a
            // paragraph style of its own through StyleSet.
            fitted.sizePt = wordFittingSizePt(it->style, it->rect.width(), text);
            return QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                .arg(paragraphStyle(styles, fitted), paragraphText(text));
        }
        const QString para = paragraphStyle(styles, it->style);
        const QImage img = it->kind == ReportObjectKind::Chart ? renderChartImage(*it, 8.0) : it->image;
        const QSizeF size = pictureSizeMm(*it, img, it->style.paddingMm);
        // Picture paths are numbered from 1 in the order cells are written. draw:name below uses
        // the size after push_back, so frame "pictureN" and file Pictures/pictureN.png always
        // match.
        const QString path = QStringLiteral("Pictures/picture%1.png").arg(m_pictures.size() + 1);
        m_pictures.push_back({path, pngBytes(img)});
        // The paragraph holding the picture uses a 2 pt font, so its line adds hardly any height
        // beyond the frame.
        const QString pictPara = styles.name(
            QStringLiteral("paragraph"),
            QStringLiteral(
                "<style:paragraph-properties fo:text-align=\"%1\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\"/>"
                "<style:text-properties fo:font-size=\"2pt\"/>")
                .arg(alignment(it->style)),
            QStringLiteral(" style:parent-style-name=\"Standard\""));
        return QStringLiteral("<text:p text:style-name=\"%1\"><draw:frame draw:style-name=\"Picture\" draw:name=\"%2\""
                              " text:anchor-type=\"as-char\" svg:width=\"%3\" svg:height=\"%4\" draw:z-index=\"0\">"
                              "<draw:image xlink:href=\"%5\" xlink:type=\"simple\" xlink:show=\"embed\""
                              " xlink:actuate=\"onLoad\"/></draw:frame></text:p>")
            .arg(pictPara, QStringLiteral("picture%1").arg(m_pictures.size()), mm(size.width()), mm(size.height()),
                 path);
    }

    // Vertical padding is always zero, and an empty place has no padding and no border. Only text
    // items get horizontal padding, frame sides, fill and their own vertical alignment; pictures
    // and charts get none of these and sit at the top.
    QString cellStyle(StyleSet &styles, const PreparedItem *it)
    {
        QString p = QStringLiteral("<style:table-cell-properties fo:padding-top=\"0mm\" fo:padding-bottom=\"0mm\"");
        if (!it)
            return styles.name(
                QStringLiteral("table-cell"),
                p + QStringLiteral(" fo:padding-left=\"0mm\" fo:padding-right=\"0mm\" fo:border=\"none\"/>"));
        const ReportStyle &s = it->style;
        const double pad = it->kind == ReportObjectKind::Text ? s.paddingMm : 0.0;
        p += QStringLiteral(" fo:padding-left=\"%1\" fo:padding-right=\"%1\"").arg(mm(pad));
        // One border value, built from the frame width and colour, serves every framed side.
        const QString border = QStringLiteral("%1 solid %2").arg(mm(s.frameWidthMm), s.frameColor.name());
        // Each side is set from its own frame bit, so an item framed left and bottom gets those
        // two borders and "none" on top and right.
        auto side = [&](unsigned bit, const char *name) {
            p += QStringLiteral(" fo:border-%1=\"%2\"")
                     .arg(QLatin1String(name),
                          it->kind == ReportObjectKind::Text && (s.frame & bit) ? border : QStringLiteral("none"));
        };
        side(FrameLeft, "left");
        side(FrameTop, "top");
        side(FrameRight, "right");
        side(FrameBottom, "bottom");
        if (it->kind == ReportObjectKind::Text && s.fill.isValid())
            p += QStringLiteral(" fo:background-color=\"%1\"").arg(s.fill.name());
        // Top wins over bottom, and neither flag gives middle.
        const QString valign = s.align & Qt::AlignTop      ? QStringLiteral("top")
                               : s.align & Qt::AlignBottom ? QStringLiteral("bottom")
                                                           : QStringLiteral("middle");
        p += QStringLiteral(" style:vertical-align=\"%1\"/>")
                 .arg(it->kind == ReportObjectKind::Text ? valign : QStringLiteral("top"));
        return styles.name(QStringLiteral("table-cell"), p);
    }

    // Walks the flow page by page and writes each table with its columns, rows and cells,
    // collecting styles in a StyleSet. The automatic styles are emitted ahead of the body but
    // built after it, once every cell has asked for its styles.
    QString contentXml()
    {
        StyleSet styles(QStringLiteral("S"));
        QString body;
        // Counts tables across the whole document, so every table name is unique.
        int tableNo = 0;
        for (const FlowPage &page : m_flow.pages) {
            bool first = true;
            if (page.tables.empty()) {
                // an empty page still starts a page of its style
                body += QStringLiteral("<text:p text:style-name=\"%1\"/>\n")
                            .arg(styles.name(
                                QStringLiteral("paragraph"),
                                QStringLiteral(
                                    "<style:paragraph-properties fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\"/>"),
                                QStringLiteral(" style:parent-style-name=\"Standard\" style:master-page-name=\"%1\"")
                                    .arg(masterName(page.pageStyle))));
            }
            for (const FlowTable &t : page.tables) {
                ++tableNo;
                // Only the first table of a page names the master page, which starts a new page of
                // that style; the page's later tables follow in the text flow.
                const QString master =
                    first ? QStringLiteral(" style:master-page-name=\"%1\"").arg(masterName(page.pageStyle))
                          : QString();
                first = false;
                // Width, left offset and space above make up the table style. The master-page
                // attribute is part of the key, so a page's first table never shares a style with
                // a later table of the same geometry.
                const QString tableStyle = styles.name(
                    QStringLiteral("table"),
                    QStringLiteral(
                        "<style:table-properties style:width=\"%1\" fo:margin-left=\"%2\" fo:margin-top=\"%3\""
                        " fo:margin-bottom=\"0mm\" table:align=\"left\" table:border-model=\"collapsing\""
                        " style:may-break-between-rows=\"true\"/>")
                        .arg(mm(t.widthMm()), mm(t.leftMm), mm(t.spaceAboveMm)),
                    master);
                body += QStringLiteral("<table:table table:name=\"Table%1\" table:style-name=\"%2\">\n")
                            .arg(tableNo)
                            .arg(tableStyle);
                // Each column gets a style for its width, and equal widths share one style.
                for (double w : t.columnsMm)
                    body += QStringLiteral("<table:table-column table:style-name=\"%1\"/>")
                                .arg(styles.name(
                                    QStringLiteral("table-column"),
                                    QStringLiteral("<style:table-column-properties style:column-width=\"%1\"/>")
                                        .arg(mm(w))));
                body += u'\n';
                const int columns = int(t.columnsMm.size());
                // Each row has its least height from the flow and is kept together, so a row is
                // never split across pages, while breaks between rows stay allowed.
                for (int r = 0; r < int(t.rowsMm.size()); ++r) {
                    const QString rowStyle = styles.name(
                        QStringLiteral("table-row"),
                        QStringLiteral(
                            "<style:table-row-properties style:min-row-height=\"%1\" fo:keep-together=\"always\"/>")
                            .arg(mm(t.rowsMm[size_t(r)])));
                    body += QStringLiteral("<table:table-row table:style-name=\"%1\">").arg(rowStyle);
                    // Every place of the grid is written, as ODF needs. The top-left place of a
                    // cell writes the cell with its spans, and each other place it covers writes a
                    // covered cell. A cell at row 0, column 2 with rowSpan 7 gives covered cells
                    // in column 2 of rows 1 to 6.
                    for (int c = 0; c < columns; ++c) {
                        const FlowCell &cell = t.at(r, c);
                        if (cell.row != r || cell.column != c) {
                            body += QLatin1String("<table:covered-table-cell/>");
                            continue;
                        }
                        QString spans;
                        if (cell.rowSpan > 1)
                            spans += QStringLiteral(" table:number-rows-spanned=\"%1\"").arg(cell.rowSpan);
                        if (cell.columnSpan > 1)
                            spans += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(cell.columnSpan);
                        body +=
                            QStringLiteral(
                                "<table:table-cell table:style-name=\"%1\" office:value-type=\"string\"%2>%3</table:table-cell>")
                                .arg(cellStyle(styles, cell.item), spans,
                                     cellContent(styles, cell.item, page.pageIndex));
                    }
                    body += QLatin1String("</table:table-row>\n");
                }
                body += QLatin1String("</table:table>\n");
            }
            // Called once per flow page, after its tables are written, so a caller can count
            // progress in pages.
            if (m_progress)
                m_progress();
        }
        // the document ends in a paragraph of its own: the word processor adds none after the last table
        body += QLatin1String("<text:p text:style-name=\"End\"/>\n");

        // The document is assembled here, after the body, because writing the body filled the
        // StyleSet.
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>\n")
                        .arg(QLatin1String(kNamespaces));
        x += fontFaces();
        x += QLatin1String("<office:automatic-styles>\n");
        // Fixed style names. Generated names are "S" plus a number, so they cannot clash with
        // Empty, End or Picture.
        x += QLatin1String(
            "<style:style style:name=\"Empty\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
            "<style:paragraph-properties fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\"/>"
            "<style:text-properties fo:font-size=\"2pt\"/></style:style>\n");
        x += QLatin1String(
            "<style:style style:name=\"End\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
            "<style:paragraph-properties fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" fo:line-height=\"0.2mm\"/>"
            "<style:text-properties fo:font-size=\"1pt\"/></style:style>\n");
        x += QLatin1String("<style:style style:name=\"Picture\" style:family=\"graphic\">"
                           "<style:graphic-properties style:vertical-pos=\"top\" style:vertical-rel=\"baseline\""
                           " fo:padding=\"0mm\" fo:border=\"none\" style:mirror=\"none\"/></style:style>\n");
        x += styles.xml();
        x += QLatin1String("</office:automatic-styles>\n<office:body><office:text>\n");
        x += body;
        x += QLatin1String("</office:text></office:body></office:document-content>\n");
        return x;
    }

    // Writes one page layout and one master page for each distinct page style, taken from its
    // first page. Footer items become paragraphs inside the master page, with page fields for the
    // number and count.
    QString stylesXml()
    {
        StyleSet footerStyles(QStringLiteral("F"));
        QString layouts, masters;
        for (size_t s = 0; s < m_flow.pageStyles.size(); ++s) {
            // pageStyles holds page indices, so paper, margins and footer come from the first page
            // of each style.
            const FlowPage &p = m_flow.pages[size_t(m_flow.pageStyles[s])];
            const QString layout = QStringLiteral("Layout%1").arg(s + 1);
            layouts +=
                QStringLiteral("<style:page-layout style:name=\"%1\"><style:page-layout-properties"
                               " fo:page-width=\"%2\" fo:page-height=\"%3\" style:print-orientation=\"%4\""
                               " fo:margin-left=\"%5\" fo:margin-top=\"%6\" fo:margin-right=\"%7\""
                               " fo:margin-bottom=\"%8\"/>")
                    .arg(layout, mm(p.paperMm.width()), mm(p.paperMm.height()),
                         p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"), mm(p.marginsMm.left()),
                         mm(p.marginsMm.top()), mm(p.marginsMm.right()), mm(p.marginsMm.bottom()));
            // The footer's least height is footerMm with zero margins, so it takes the height
            // reserved for it at the foot of the text area.
            if (!p.footer.empty())
                layouts += QStringLiteral("<style:footer-style><style:header-footer-properties fo:min-height=\"%1\""
                                          " fo:margin-top=\"0mm\" fo:margin-left=\"0mm\" fo:margin-right=\"0mm\"/>"
                                          "</style:footer-style>")
                               .arg(mm(p.footerMm));
            layouts += QLatin1String("</style:page-layout>\n");
            masters += QStringLiteral("<style:master-page style:name=\"%1\" style:page-layout-name=\"%2\">")
                           .arg(masterName(int(s)), layout);
            if (!p.footer.empty()) {
                masters += QLatin1String("<style:footer>");
                for (const PreparedItem *it : p.footer) {
                    QString text;
                    // Each footer item becomes one paragraph. Its text parts are escaped, while
                    // page number and page count become fields; their shown values are those of
                    // the style's first page and the document's page count.
                    for (const FooterPart &part : footerParts(*it)) {
                        if (part.kind == FooterPart::Text)
                            text += paragraphText(part.text);
                        else if (part.kind == FooterPart::PageNumber)
                            text +=
                                QStringLiteral("<text:page-number text:select-page=\"current\">%1</text:page-number>")
                                    .arg(p.pageIndex + 1);
                        else
                            text += QStringLiteral("<text:page-count>%1</text:page-count>").arg(m_pages.size());
                    }
                    masters += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                                   .arg(paragraphStyle(footerStyles, it->style), text);
                }
                masters += QLatin1String("</style:footer>");
            }
            masters += QLatin1String("</style:master-page>\n");
        }
        // The default paragraph style sets zero margins and an 8 pt default font for every
        // paragraph whose own style does not override them.
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles%1>\n")
                        .arg(QLatin1String(kNamespaces));
        x += fontFaces();
        x += QLatin1String(
            "<office:styles>\n"
            "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-top=\"0mm\""
            " fo:margin-bottom=\"0mm\"/><style:text-properties style:font-name=\"Segoe UI\" fo:font-size=\"8pt\""
            " fo:language=\"ru\" fo:country=\"RU\"/></style:default-style>\n"
            "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>\n"
            "</office:styles>\n");
        x += QLatin1String("<office:automatic-styles>\n") + layouts + footerStyles.xml() +
             QLatin1String("</office:automatic-styles>\n");
        x += QLatin1String("<office:master-styles>\n") + masters + QLatin1String("</office:master-styles>\n");
        x += QLatin1String("</office:document-styles>\n");
        return x;
    }

    // Holds the generator name, the escaped title and the creation time as an ISO timestamp in
    // UTC.
    static QString metaXml(const QString &title)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta%1><office:meta>"
                              "<meta:generator>Kelvara</meta:generator><dc:title>%2</dc:title>"
                              "<meta:creation-date>%3</meta:creation-date></office:meta></office:document-meta>\n")
            .arg(QLatin1String(kNamespaces), escaped(title), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    }

    // Lists the package root with its media type, the three XML parts and every picture collected
    // while writing cells.
    QString manifestXml() const
    {
        QString x = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
            " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
            " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
            " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
            " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n");
        for (const Picture &p : m_pictures)
            x += QStringLiteral(" <manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"image/png\"/>\n")
                     .arg(p.path);
        return x + QStringLiteral("</manifest:manifest>\n");
    }

    const std::vector<PreparedPage> &m_pages;
    FlowDocument m_flow;
    std::function<void()> m_progress;
    std::vector<Picture> m_pictures;
};

}   // namespace

// Uses one writer per call; progress may be empty, in which case it is not called.
QByteArray reportOdt(const std::vector<PreparedPage> &pages, const QString &title,
                     const std::function<void()> &progress)
{
    OdtWriter w(pages, progress);
    return w.package(title);
}

}   // namespace kelvara
