// RTF export of prepared report pages, for Word-compatible word processors.
//
// Each page of the report is a section (\sect) of its own with its paper size, orientation
// (\lndscpsxn) and margins, and a footer holding the page number field where the page had one.
// The tables come from ReportFlow: rows inside the margins (\trleft and \cellx count from the
// left margin), cells spanning columns as one wide cell and spanning rows as merged cells
// (\clvmgf, \clvmrg). A section opens and closes with a plain paragraph: the opening one is the
// space above the first table, and word processors misplace a section whose first or last element
// is a table row.

#include "reports/ReportExport.h"
#include "reports/ReportFlow.h"
#include "reports/ReportPainter.h"

#include <QImage>

#include <cmath>

namespace kelvara {
namespace {

int twips(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }

QByteArray num(int v) { return QByteArray::number(v); }

QByteArray rtfText(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(u);
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

class RtfWriter {
public:
    explicit RtfWriter(const std::vector<PreparedPage> &pages, const std::function<void()> &progress)
        : m_pages(pages), m_flow(flowOf(pages)), m_progress(progress)
    {}

    QByteArray document(const QString &title)
    {
        QByteArray body;
        for (size_t i = 0; i < m_flow.pages.size(); ++i) {
            body += section(m_flow.pages[i], i == 0);
            if (m_progress)
                m_progress();
        }
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n{\\fonttbl";
        for (int f = 0; f < m_fonts.size(); ++f)
            rtf += "{\\f" + num(f) + "\\fswiss\\fcharset204 " + rtfText(m_fonts.at(f)) + ";}";
        rtf += "}\n{\\colortbl;";
        for (QRgb c : m_colours)
            rtf += "\\red" + num(qRed(c)) + "\\green" + num(qGreen(c)) + "\\blue" + num(qBlue(c)) + ';';
        rtf += "}\n{\\info{\\title " + rtfText(title) + "}{\\*\\company Kelvara}}\n";
        if (!m_flow.pages.empty()) {
            // the document's page: that of the first section, for readers that look no further
            const FlowPage &p = m_flow.pages.front();
            rtf += "\\paperw" + num(twips(p.paperMm.width())) + "\\paperh" + num(twips(p.paperMm.height())) +
                   "\\margl" + num(twips(p.marginsMm.left())) + "\\margr" + num(twips(p.marginsMm.right())) +
                   "\\margt" + num(twips(p.marginsMm.top())) + "\\margb" +
                   num(twips(p.marginsMm.bottom() + p.footerMm));
            if (p.landscape)
                rtf += "\\landscape";
        }
        rtf += "\\viewkind1\\deftab709\n";
        rtf += body;
        rtf += "}\n";
        return rtf;
    }

private:
    int fontIndex(const QString &family)
    {
        const QString f = family.isEmpty() ? QStringLiteral("Segoe UI") : family;
        qsizetype i = m_fonts.indexOf(f);
        if (i < 0) {
            m_fonts << f;
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    int colourIndex(const QColor &c)
    {
        const QRgb v = c.rgb() & 0xffffff;
        for (qsizetype i = 0; i < m_colours.size(); ++i)
            if ((m_colours[i] & 0xffffff) == v)
                return int(i) + 1;
        m_colours << c.rgb();
        return int(m_colours.size());
    }

    QByteArray characterFormat(const ReportStyle &s)
    {
        QByteArray f = "\\f" + num(fontIndex(s.family)) + "\\fs" + num(int(std::lround(s.sizePt * 2)));
        if (s.bold)
            f += "\\b";
        if (s.italic)
            f += "\\i";
        f += "\\cf" + num(colourIndex(s.color)) + ' ';
        return f;
    }

    static QByteArray alignment(const ReportStyle &s)
    {
        return (s.align & Qt::AlignHCenter) ? "\\qc" : (s.align & Qt::AlignRight) ? "\\qr" : "\\ql";
    }

    // A paragraph of a given exact height that holds nothing: the space between tables.
    static QByteArray spacer(double heightMm)
    {
        return "\\pard\\plain\\sb0\\sa0\\sl-" + num(std::max(1, twips(heightMm))) + "\\slmult0\\fs2\\par\n";
    }

    QByteArray section(const FlowPage &p, bool first)
    {
        QByteArray s;
        if (!first)
            s += "\\sect\n";
        s += "\\sectd\\sbkpage";
        if (p.landscape)
            s += "\\lndscpsxn";
        // the footer stands inside the bottom margin's line, where the printed page has it
        s += "\\pgwsxn" + num(twips(p.paperMm.width())) + "\\pghsxn" + num(twips(p.paperMm.height())) + "\\marglsxn" +
             num(twips(p.marginsMm.left())) + "\\margrsxn" + num(twips(p.marginsMm.right())) + "\\margtsxn" +
             num(twips(p.marginsMm.top())) + "\\margbsxn" + num(twips(p.marginsMm.bottom() + p.footerMm)) +
             "\\footery" + num(twips(p.marginsMm.bottom())) + "\\pgncont\n";
        if (!p.footer.empty()) {
            s += "{\\footer";
            for (const PreparedItem *it : p.footer) {
                s += "\\pard\\plain\\sb0\\sa0" + alignment(it->style) + '{' + characterFormat(it->style);
                for (const FooterPart &part : footerParts(*it)) {
                    if (part.kind == FooterPart::Text)
                        s += rtfText(part.text);
                    else
                        s += "{\\field{\\*\\fldinst " +
                             QByteArray(part.kind == FooterPart::PageNumber ? "PAGE" : "NUMPAGES") + "}{\\fldrslt " +
                             num(part.kind == FooterPart::PageNumber ? p.pageIndex + 1 : int(m_pages.size())) + "}}";
                }
                s += "}\\par\n";
            }
            s += "}\n";
        }
        bool opened = false;
        for (const FlowTable &t : p.tables) {
            // the section's opening paragraph, then one between tables: rows that follow each other
            // would be read as one table, and a reader widens its narrower rows to the widest
            s += spacer(t.spaceAboveMm);
            opened = true;
            s += table(t, p.pageIndex);
        }
        if (!opened)
            s += spacer(0.1);
        s += spacer(0.1);   // and its closing one
        return s;
    }

    QByteArray cellDefinition(const FlowCell &cell, int row, double rightMm)
    {
        QByteArray d;
        if (cell.rowSpan > 1)
            d += cell.row == row ? "\\clvmgf" : "\\clvmrg";
        const PreparedItem *it = cell.item;
        if (it && it->kind == ReportObjectKind::Text) {
            const ReportStyle &st = it->style;
            const QByteArray border = "\\brdrs\\brdrw" + num(std::max(1, twips(st.frameWidthMm))) + "\\brdrcf" +
                                      num(colourIndex(st.frameColor));
            if (st.frame & FrameTop)
                d += "\\clbrdrt" + border;
            if (st.frame & FrameLeft)
                d += "\\clbrdrl" + border;
            if (st.frame & FrameBottom)
                d += "\\clbrdrb" + border;
            if (st.frame & FrameRight)
                d += "\\clbrdrr" + border;
            if (st.fill.isValid())
                d += "\\clcbpat" + num(colourIndex(st.fill));
            // Word reads \clpadt as the left padding and \clpadl as the top one, and readers follow it
            const int pad = twips(st.paddingMm);
            d += "\\clpadt" + num(pad) + "\\clpadft3\\clpadr" + num(pad) + "\\clpadfr3";
            d += (st.align & Qt::AlignTop)      ? "\\clvertalt"
                 : (st.align & Qt::AlignBottom) ? "\\clvertalb"
                                                : "\\clvertalc";
        } else {
            d += "\\clpadt0\\clpadft3\\clpadr0\\clpadfr3\\clvertalt";
        }
        d += "\\clpadl0\\clpadfl3\\clpadb0\\clpadfb3\\cellx" + num(twips(rightMm));
        return d;
    }

    QByteArray cellContent(const FlowCell &cell, int row, int pageIndex)
    {
        const PreparedItem *it = cell.item;
        if (!it || cell.row != row)
            return "\\pard\\plain\\intbl\\sb0\\sa0\\fs2\\cell\n";
        QByteArray c = "\\pard\\plain\\intbl\\sb0\\sa0" + alignment(it->style);
        if (it->kind == ReportObjectKind::Text) {
            // a word too long for a narrow cell (a table head) is set smaller, not broken inside;
            // some readers give every cell the row's padding
            const QString text = Report::itemText(*it, pageIndex, int(m_pages.size()));
            ReportStyle fitted = it->style;
            fitted.paddingMm = std::max(it->style.paddingMm, m_rowPaddingMm);
            fitted.sizePt = wordFittingSizePt(fitted, it->rect.width(), text);
            fitted.paddingMm = it->style.paddingMm;
            c += '{' + characterFormat(fitted) + rtfText(text) + '}';
        } else {
            const QImage img = it->kind == ReportObjectKind::Chart ? renderChartImage(*it, 8.0) : it->image;
            // narrower by the row's padding, which some readers give every cell of the row
            QSizeF size(std::max(1.0, it->rect.width() - 2 * m_rowPaddingMm), std::max(1.0, it->rect.height() - 0.6));
            if (it->kind == ReportObjectKind::Picture && !img.isNull()) {
                QSizeF s(img.width(), img.height());
                s.scale(size, Qt::KeepAspectRatio);
                size = s;
            }
            const QByteArray png = pngBytes(img);
            c += "\\fs2{\\pict\\pngblip\\picw" + num(img.width()) + "\\pich" + num(img.height()) + "\\picwgoal" +
                 num(twips(size.width())) + "\\pichgoal" + num(twips(size.height())) + '\n';
            const QByteArray hex = png.toHex();
            for (qsizetype i = 0; i < hex.size(); i += 128)
                c += hex.mid(i, 128) + '\n';
            c += '}';
        }
        return c + "\\cell\n";
    }

    QByteArray table(const FlowTable &t, int pageIndex)
    {
        QByteArray out;
        // the padding of the table's texts, for the readers that take it from the row only
        m_rowPaddingMm = 0.8;
        for (const FlowCell &c : t.cells)
            if (c.item && c.item->kind == ReportObjectKind::Text) {
                m_rowPaddingMm = c.item->style.paddingMm;
                break;
            }
        const QByteArray pad = num(twips(m_rowPaddingMm));
        const int columns = int(t.columnsMm.size());
        std::vector<double> edges{t.leftMm};
        for (double w : t.columnsMm)
            edges.push_back(edges.back() + w);
        for (int r = 0; r < int(t.rowsMm.size()); ++r) {
            QByteArray defs, cells;
            // word processors add the row's bottom border to its height: the row is that much lower
            double borderMm = 0;
            for (int k = 0; k < columns; ++k)
                if (const PreparedItem *it = t.at(r, k).item;
                    it && it->kind == ReportObjectKind::Text && (it->style.frame & FrameBottom))
                    borderMm = std::max(borderMm, it->style.frameWidthMm);
            int c = 0;
            while (c < columns) {
                const FlowCell &cell = t.at(r, c);
                if (!cell.item) {
                    // neighbouring empty places of the row are one empty cell
                    int end = c + 1;
                    while (end < columns && !t.at(r, end).item)
                        ++end;
                    defs += cellDefinition(cell, r, edges[size_t(end)]);
                    cells += cellContent(cell, r, pageIndex);
                    c = end;
                    continue;
                }
                const int end = cell.column + cell.columnSpan;
                defs += cellDefinition(cell, r, edges[size_t(end)]);
                cells += cellContent(cell, r, pageIndex);
                c = end;
            }
            // \trleft is where the text of the first cell begins: its border stands a padding further left
            out += "\\trowd\\trgaph0\\trleft" + num(twips(t.leftMm + m_rowPaddingMm)) + "\\trrh" +
                   num(std::max(1, twips(t.rowsMm[size_t(r)] - borderMm))) + "\\trpaddl" + pad + "\\trpaddr" + pad +
                   "\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3" + defs + '\n' + cells + "\\row\n";
        }
        return out;
    }

    const std::vector<PreparedPage> &m_pages;
    FlowDocument m_flow;
    std::function<void()> m_progress;
    double m_rowPaddingMm = 0.8;
    QStringList m_fonts;
    QList<QRgb> m_colours{qRgb(0, 0, 0)};
};

}   // namespace

QByteArray reportRtf(const std::vector<PreparedPage> &pages, const QString &title,
                     const std::function<void()> &progress)
{
    RtfWriter w(pages, progress);
    return w.document(title);
}

}   // namespace kelvara
