#pragma once
// ReportFlow: prepared pages read again as the flowing text of a word processor, for the
// OpenDocument text and RTF exports.
//
// A word processor places nothing at absolute positions: a page is a page style (paper,
// orientation, margins, footer) filled from the top with tables. So the items of a page are put
// into tables. Items whose heights overlap form one block, and the edges of its items cut the
// block into a grid; an item spanning several rows of its neighbours (the outdoor temperature
// beside the seven envelope rows) spans them in the table too. Blocks that follow without a gap
// and share their columns become one table. The space above each table is kept, so a page reads
// as printed, and every table lies inside the margins (a template object reaching into a margin
// makes its table narrower, not the page wider). What a page footer band placed, and any text with
// a page number, goes to the footer of the page style, where the word processor counts the pages.
//
// Pages keep their place: each prepared page starts a new page of the document.

#include "reports/Report.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace kelvara {

// One place of a table: an item (null: empty) spanning rows and columns of the grid.
struct FlowCell {
    const PreparedItem *item = nullptr;
    int row = 0, column = 0;
    int rowSpan = 1, columnSpan = 1;
};

struct FlowTable {
    double spaceAboveMm = 0;         // below the previous table, or the top of the text area
    double leftMm = 0;               // from the left margin
    std::vector<double> columnsMm;   // widths
    std::vector<double> rowsMm;      // least heights
    std::vector<FlowCell> cells;     // by row, then column; a place a span covers has none
    std::vector<int> grid;           // rows × columns: the index in `cells` covering each place

    double widthMm() const;
    double heightMm() const;
    const FlowCell &at(int row, int column) const
    {
        return cells[size_t(grid[size_t(row * int(columnsMm.size()) + column)])];
    }
};

struct FlowPage {
    QSizeF paperMm;
    bool landscape = false;
    QMarginsF marginsMm;
    std::vector<const PreparedItem *> footer;   // top to bottom, then left to right
    double footerMm = 0;                        // height the footer takes at the foot of the text area
    std::vector<FlowTable> tables;
    int pageStyle = 0;   // index of the page's style in FlowDocument
    int pageIndex = 0;   // of the prepared pages

    QSizeF textAreaMm() const;
};

struct FlowDocument {
    std::vector<FlowPage> pages;
    std::vector<int> pageStyles;   // for each distinct page style: the index of its first page
};

// The pages as tables. The items stay owned by `pages`.
FlowDocument flowOf(const std::vector<PreparedPage> &pages);

// The parts of a footer text: plain texts and the page number / page count between them.
struct FooterPart {
    enum Kind { Text, PageNumber, PageCount } kind = Text;
    QString text;
};
std::vector<FooterPart> footerParts(const QString &text);
// The parts of a footer item: the program's data (a literal item) is text whatever it holds.
std::vector<FooterPart> footerParts(const PreparedItem &item);

}   // namespace kelvara
