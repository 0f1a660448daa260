/*
 * Turns positioned report pages into flowing pages for word-processor exports. flowOf splits each
 * page's visible items into a footer (page-footer items and texts with page macros) and a body.
 * The body is cut into blocks of items whose vertical extents overlap, and tableOf turns each
 * block into a grid table whose column and row lines are the items' merged edges. Touching tables
 * with equal columns are joined, items that overlap others are laid out again in later passes
 * below, and pages with equal paper, margins and footer share one page style. footerParts splits
 * footer texts into plain text and page-number fields.
 */
#include "reports/ReportFlow.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvara {
namespace {

constexpr double kEdgeTolerance = 0.3;   // mm: edges closer than this are one grid line
constexpr double kOverlap = 0.05;        // mm: items must overlap more than this to share a block

bool hasPageMacro(const QString &text)
{
    // Only a real '[' starts a macro; a bracket from data is stored as kDataBracket, so a name
    // containing "[Page#]" does not match here.
    return text.contains(QLatin1String("[Page#]")) || text.contains(QLatin1String("[TotalPages#]"));
}

// What a word processor shows of a page: no lines, no empty unframed texts, no missing pictures.
bool shown(const PreparedItem &it)
{
    switch (it.kind) {
    case ReportObjectKind::Line:
        return false;
    case ReportObjectKind::Text:
        // A text is kept if it has a frame or a fill even when its text is blank, because its box
        // is still visible.
        return it.style.frame != FrameNone || it.style.fill.isValid() || !it.text.trimmed().isEmpty();
    case ReportObjectKind::Picture:
        return !it.image.isNull();
    case ReportObjectKind::Chart:
        return true;
    }
    return false;
}

// The grid lines of a set of edges: sorted, those closer than the tolerance taken as one.
std::vector<double> gridLines(std::vector<double> edges)
{
    std::sort(edges.begin(), edges.end());
    std::vector<double> out;
    for (double e : edges)
        if (out.empty() || e > out.back() + kEdgeTolerance)
            out.push_back(e);
    return out;
}

// Returns the nearest line; on a tie the lower index wins. Returns 0 for an empty list.
int lineIndex(const std::vector<double> &lines, double v)
{
    int best = 0;
    for (int i = 1; i < int(lines.size()); ++i)
        if (std::abs(lines[size_t(i)] - v) < std::abs(lines[size_t(best)] - v))
            best = i;
    return best;
}

struct Block {
    std::vector<const PreparedItem *> items;
    double top = 0, bottom = 0;
};

// The items of one block as a table; items that would share a place with another item (objects
// laid over each other) are returned in `rest`.
FlowTable tableOf(const std::vector<const PreparedItem *> &items, std::vector<const PreparedItem *> &rest)
{
    std::vector<double> xs, ys;
    for (const PreparedItem *it : items) {
        xs.push_back(it->rect.left());
        xs.push_back(it->rect.right());
        ys.push_back(it->rect.top());
        ys.push_back(it->rect.bottom());
    }
    const std::vector<double> cols = gridLines(xs), rows = gridLines(ys);
    // At least one row and one column, even when all edges merged into a single line, as for an
    // item of zero width.
    const int nc = std::max(1, int(cols.size()) - 1), nr = std::max(1, int(rows.size()) - 1);
    std::vector<const PreparedItem *> owner(size_t(nr * nc), nullptr);
    struct Span {
        const PreparedItem *item;
        int r0, r1, c0, c1;
    };
    std::vector<Span> spans;
    for (const PreparedItem *it : items) {
        // The start index is clamped below the last line, and the end is at least one past the
        // start, so every item covers at least one cell even when both of its edges map to the
        // same line.
        int c0 = std::min(lineIndex(cols, it->rect.left()), nc - 1);
        int c1 = std::max(lineIndex(cols, it->rect.right()), c0 + 1);
        int r0 = std::min(lineIndex(rows, it->rect.top()), nr - 1);
        int r1 = std::max(lineIndex(rows, it->rect.bottom()), r0 + 1);
        c1 = std::min(c1, nc);
        r1 = std::min(r1, nr);
        // An item that would cover a cell already owned is not placed; the first item in block
        // order keeps the place.
        bool free = true;
        for (int r = r0; r < r1 && free; ++r)
            for (int c = c0; c < c1 && free; ++c)
                free = owner[size_t(r * nc + c)] == nullptr;
        if (!free) {
            rest.push_back(it);
            continue;
        }
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                owner[size_t(r * nc + c)] = it;
        spans.push_back({it, r0, r1, c0, c1});
    }

    FlowTable t;
    t.leftMm = cols.front();
    for (int c = 0; c < nc; ++c)
        t.columnsMm.push_back(cols.size() > 1 ? cols[size_t(c + 1)] - cols[size_t(c)] : 1.0);
    for (int r = 0; r < nr; ++r)
        t.rowsMm.push_back(rows.size() > 1 ? rows[size_t(r + 1)] - rows[size_t(r)] : 1.0);
    t.grid.assign(size_t(nr * nc), -1);
    // The grid is row-major (r * nc + c). Each free place starts a cell that marks every place it
    // spans, so later places inside a span are skipped.
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            const size_t place = size_t(r * nc + c);
            if (t.grid[place] >= 0)
                continue;
            FlowCell cell;
            cell.row = r;
            cell.column = c;
            if (const PreparedItem *it = owner[place]) {
                // The owner was set only for items recorded in spans, so this search finds the
                // item's span.
                const Span &s = *std::find_if(spans.begin(), spans.end(), [&](const Span &x) { return x.item == it; });
                cell.item = it;
                cell.rowSpan = s.r1 - s.r0;
                cell.columnSpan = s.c1 - s.c0;
            }
            const int index = int(t.cells.size());
            t.cells.push_back(cell);
            for (int rr = r; rr < r + cell.rowSpan; ++rr)
                for (int cc = c; cc < c + cell.columnSpan; ++cc)
                    t.grid[size_t(rr * nc + cc)] = index;
        }
    }
    return t;
}

// Appends the rows of `next` to `t` (same columns, no space between).
void appendRows(FlowTable &t, const FlowTable &next)
{
    // Cell indices in the grid of `next` are shifted by the number of cells already in `t`, and
    // its rows by the number of rows in `t`; the columns are taken as equal, as checked by
    // sameColumns.
    const int rowOffset = int(t.rowsMm.size());
    const int cellOffset = int(t.cells.size());
    t.rowsMm.insert(t.rowsMm.end(), next.rowsMm.begin(), next.rowsMm.end());
    for (FlowCell c : next.cells) {
        c.row += rowOffset;
        t.cells.push_back(c);
    }
    for (int g : next.grid)
        t.grid.push_back(g + cellOffset);
}

bool sameColumns(const FlowTable &a, const FlowTable &b)
{
    // Equal means the same column count, with the left edge and every width within the edge
    // tolerance.
    if (a.columnsMm.size() != b.columnsMm.size() || std::abs(a.leftMm - b.leftMm) > kEdgeTolerance)
        return false;
    for (size_t i = 0; i < a.columnsMm.size(); ++i)
        if (std::abs(a.columnsMm[i] - b.columnsMm[i]) > kEdgeTolerance)
            return false;
    return true;
}

// A table wider than the text area, or reaching into the left margin, is moved and narrowed.
void fitInto(FlowTable &t, double areaWidth)
{
    // Example: a table 200 mm wide at left 5 in a 190 mm area is moved to left 0, then its columns
    // are scaled by 190/200 = 0.95. The 0.01 mm slack keeps rounding from moving tables that fit.
    t.leftMm = std::max(0.0, t.leftMm);
    const double width = t.widthMm();
    if (t.leftMm + width <= areaWidth + 0.01)
        return;
    t.leftMm = std::max(0.0, areaWidth - width);
    if (width > areaWidth) {
        const double k = areaWidth / width;
        for (double &c : t.columnsMm)
            c *= k;
    }
}

// Text, alignment, family, size and boldness of the footer items are joined with separator
// characters into one string, so two footers compare by content and look.
QString footerKey(const FlowPage &p)
{
    QString k;
    for (const PreparedItem *it : p.footer)
        k += it->text + u'\x1f' + QString::number(int(it->style.align)) + u'\x1f' + it->style.family + u'\x1f' +
             QString::number(it->style.sizePt) + u'\x1f' + QString::number(it->style.bold) + u'\x1e';
    return k;
}

// Pages share a page style only if paper, orientation, margins, footer height and footer key
// match, each number within 0.01 mm.
bool sameStyle(const FlowPage &a, const FlowPage &b)
{
    auto near = [](double x, double y) { return std::abs(x - y) < 0.01; };
    return near(a.paperMm.width(), b.paperMm.width()) && near(a.paperMm.height(), b.paperMm.height()) &&
           a.landscape == b.landscape && near(a.marginsMm.left(), b.marginsMm.left()) &&
           near(a.marginsMm.top(), b.marginsMm.top()) && near(a.marginsMm.right(), b.marginsMm.right()) &&
           near(a.marginsMm.bottom(), b.marginsMm.bottom()) && near(a.footerMm, b.footerMm) &&
           footerKey(a) == footerKey(b);
}

}   // namespace

double FlowTable::widthMm() const { return std::accumulate(columnsMm.begin(), columnsMm.end(), 0.0); }

double FlowTable::heightMm() const { return std::accumulate(rowsMm.begin(), rowsMm.end(), 0.0); }

QSizeF FlowPage::textAreaMm() const
{
    return QSizeF(paperMm.width() - marginsMm.left() - marginsMm.right(),
                  paperMm.height() - marginsMm.top() - marginsMm.bottom());
}

FlowDocument flowOf(const std::vector<PreparedPage> &pages)
{
    FlowDocument doc;
    for (size_t pi = 0; pi < pages.size(); ++pi) {
        const PreparedPage &page = pages[pi];
        FlowPage fp;
        fp.paperMm = page.sizeMm;
        fp.landscape = page.landscape;
        fp.marginsMm = page.marginsMm;
        fp.pageIndex = int(pi);
        const QSizeF area = fp.textAreaMm();
        const double areaBottom = page.sizeMm.height() - page.marginsMm.bottom();

        std::vector<const PreparedItem *> body;
        for (const PreparedItem &it : page.items) {
            if (!shown(it))
                continue;
            // Footer items are page-footer band items, plus template texts that hold a page macro;
            // a literal text never counts as a footer by its content.
            if (it.pageFooter || (it.kind == ReportObjectKind::Text && !it.literal && hasPageMacro(it.text)))
                fp.footer.push_back(&it);
            else
                body.push_back(&it);
        }
        // Tops closer than kOverlap count as the same row and are then ordered left to right.
        auto byPosition = [](const PreparedItem *a, const PreparedItem *b) {
            if (std::abs(a->rect.top() - b->rect.top()) > kOverlap)
                return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        };
        std::stable_sort(fp.footer.begin(), fp.footer.end(), byPosition);
        if (!fp.footer.empty()) {
            double top = areaBottom;
            for (const PreparedItem *it : fp.footer)
                top = std::min(top, it->rect.top());
            // The footer height runs from the topmost footer item to the bottom of the printable
            // area. Example: a bottom of 287 and a top of 280 give 7 mm. It is clamped to half the
            // text area's height.
            fp.footerMm = std::clamp(areaBottom - top, 0.0, area.height() / 2);
        }

        // blocks of items whose heights overlap; then each block as a table
        std::stable_sort(body.begin(), body.end(), byPosition);
        // y is the lowest point already filled, starting at the top margin; spaceAboveMm is the
        // gap from there to the next block.
        double y = page.marginsMm.top();
        while (!body.empty()) {
            std::vector<Block> blocks;
            for (const PreparedItem *it : body) {
                // A new block starts when an item's top is not above the current block's bottom
                // (within kOverlap); the block's bottom then grows to its lowest item.
                if (blocks.empty() || it->rect.top() >= blocks.back().bottom - kOverlap) {
                    blocks.push_back({{}, it->rect.top(), it->rect.bottom()});
                }
                blocks.back().items.push_back(it);
                blocks.back().bottom = std::max(blocks.back().bottom, it->rect.bottom());
            }
            std::vector<const PreparedItem *> rest;
            for (const Block &b : blocks) {
                FlowTable t = tableOf(b.items, rest);
                // The table's left edge becomes relative to the left margin, which is what fitInto
                // and the area width expect.
                t.leftMm -= page.marginsMm.left();
                t.spaceAboveMm = std::max(0.0, b.top - y);
                y = std::max(y, b.top + t.heightMm());
                fitInto(t, area.width());
                // A table with no gap above it and the same columns as the previous table is
                // joined to it as more rows.
                if (!fp.tables.empty() && t.spaceAboveMm < kOverlap && sameColumns(fp.tables.back(), t))
                    appendRows(fp.tables.back(), t);
                else
                    fp.tables.push_back(std::move(t));
            }
            // objects laid over others follow below them, where a word processor can show them
            body = std::move(rest);
        }

        // doc.pageStyles holds, for each style, the index of the first page that used it; a page
        // with no match starts a new style.
        fp.pageStyle = -1;
        for (size_t s = 0; s < doc.pageStyles.size(); ++s)
            if (sameStyle(doc.pages[size_t(doc.pageStyles[s])], fp)) {
                fp.pageStyle = int(s);
                break;
            }
        if (fp.pageStyle < 0) {
            fp.pageStyle = int(doc.pageStyles.size());
            doc.pageStyles.push_back(int(doc.pages.size()));
        }
        doc.pages.push_back(std::move(fp));
    }
    return doc;
}

std::vector<FooterPart> footerParts(const PreparedItem &item)
{
    // A literal item's text is data, so it is returned whole as one text part and no macro is
    // searched in it.
    if (item.literal)
        return {{FooterPart::Text, item.text}};
    return footerParts(item.text);
}

std::vector<FooterPart> footerParts(const QString &text)
{
    static const QRegularExpression macro(QStringLiteral("\\[(Page#|TotalPages#)\\]"));
    std::vector<FooterPart> parts;
    qsizetype last = 0;
    auto it = macro.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Example: "Page [Page#] of [TotalPages#]" gives the text "Page ", a page number, the text
        // " of " and a page count. The data brackets in the text parts are turned back into '['.
        if (m.capturedStart() > last)
            parts.push_back(
                {FooterPart::Text, text.mid(last, m.capturedStart() - last).replace(QChar(kDataBracket), u'[')});
        parts.push_back({m.captured(1) == u"Page#" ? FooterPart::PageNumber : FooterPart::PageCount, {}});
        last = m.capturedEnd();
    }
    if (last < text.size())
        parts.push_back({FooterPart::Text, text.mid(last).replace(QChar(kDataBracket), u'[')});
    return parts;
}

}   // namespace kelvara
