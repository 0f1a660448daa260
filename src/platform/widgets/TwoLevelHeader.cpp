/*
 * Paints a horizontal header whose titles come from TableModel's upper and lower title roles.
 * Columns with a lower title split the height into an upper band, shared across neighbouring
 * columns with the same upper title, and a lower band. Columns without one use their whole height
 * for a wrapped title. neededHeight measures the wrapped titles at the current section widths, and
 * fitHeight applies that height; the constructor's timer re-runs fitHeight after sections are
 * resized.
 */
#include "platform/widgets/TwoLevelHeader.h"

#include "platform/widgets/TableModel.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>

namespace kelvara {

TwoLevelHeader::TwoLevelHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // Fitting the columns of a grid resizes every section in a row: the height follows once, when
    // control returns to the event loop, rather than measuring every title after each section.
    auto *refit = new QTimer(this);
    refit->setSingleShot(true);
    refit->setInterval(0);
    connect(refit, &QTimer::timeout, this, &TwoLevelHeader::fitHeight);
    connect(this, &QHeaderView::sectionResized, refit, qOverload<>(&QTimer::start));
}

QString TwoLevelHeader::upper(int logical) const
{
    // With no model, both title levels read as empty.
    return model() ? model()->headerData(logical, Qt::Horizontal, TableModel::UpperTitleRole).toString() : QString();
}

QString TwoLevelHeader::lower(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal, TableModel::LowerTitleRole).toString() : QString();
}

int TwoLevelHeader::textHeight(const QString &text, int width) const
{
    if (text.isEmpty())
        return 0;
    // The text wraps within the width minus 6 pixels of padding, never narrower than 10, and 6
    // pixels are added to the wrapped height. An empty title takes no height.
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width - 6, 10), 10000), Qt::TextWordWrap, text).height() + 6;
}

int TwoLevelHeader::upperBandHeight() const
{
    int h = 0;
    for (int i = 0; model() && i < count(); ++i)
        if (!isSectionHidden(i) && !lower(i).isEmpty())
            h = std::max(h, textHeight(upper(i), sectionSize(i) * spanOf(i)));
    return h;
}

int TwoLevelHeader::spanOf(int logical) const
{
    const QString up = upper(logical);
    int n = 0;
    // Every visible two-level section with the same upper title is counted, not only adjacent
    // ones; the result is at least 1.
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && !lower(i).isEmpty() && upper(i) == up)
            ++n;
    return std::max(n, 1);
}

int TwoLevelHeader::neededHeight() const
{
    const int up = upperBandHeight();
    // The header is never shorter than one text line plus 8 pixels.
    int h = fontMetrics().height() + 8;
    for (int i = 0; model() && i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        const int w = sectionSize(i);
        // A single-level title fills both bands, so only its own wrapped height counts. A
        // two-level column needs the shared upper band plus its lower title.
        h = std::max(h, lower(i).isEmpty() ? textHeight(upper(i), w) : up + textHeight(lower(i), w));
    }
    return h;
}

void TwoLevelHeader::fitHeight()
{
    setFixedHeight(neededHeight());
    viewport()->update();
}

QSize TwoLevelHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(neededHeight());
    return s;
}

QSize TwoLevelHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    // wrapped titles: wide enough for the longest word, and for about a third of a long title
    const QString l = lower(logicalIndex);
    const QString text = l.isEmpty() ? upper(logicalIndex) : l;
    int word = 0;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(w));
    const int whole = fontMetrics().horizontalAdvance(text);
    // A single-level title may wrap to about three lines; a lower title keeps its full width.
    // Example: a 150-pixel title whose longest word is 40 gives 62 single-level and 162 as a lower
    // title, each clamped to 36..240.
    const int w = std::max(word, l.isEmpty() ? whole / 3 : whole) + 12;
    s.setWidth(std::clamp(w, 36, 240));
    return s;
}

void TwoLevelHeader::paintCell(QPainter *painter, const QRect &rect, const QString &text, int logical) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    // The style draws only the section frame and background; the title is drawn afterwards with
    // wrapping, which the style's own text would lack.
    opt.text.clear();
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

void TwoLevelHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    const QString up = upper(logical);
    const QString low = lower(logical);
    if (low.isEmpty()) {
        paintCell(painter, rect, up, logical);
        return;
    }
    // The upper band is capped so that the lower band keeps at least one text line.
    const int half = std::min(upperBandHeight(), rect.height() - fontMetrics().height());
    // the span of neighbouring (visual) columns that share this upper title
    const int visual = visualIndex(logical);
    // The search walks visual positions, so moved columns group by where they appear on screen,
    // stopping at hidden or single-level sections.
    int first = visual, last = visual;
    while (first > 0) {
        const int l = logicalIndex(first - 1);
        if (isSectionHidden(l) || lower(l).isEmpty() || upper(l) != up)
            break;
        --first;
    }
    while (last + 1 < count()) {
        const int l = logicalIndex(last + 1);
        if (isSectionHidden(l) || lower(l).isEmpty() || upper(l) != up)
            break;
        ++last;
    }
    const int left = sectionViewportPosition(logicalIndex(first));
    const int lastLogical = logicalIndex(last);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    const QRect upperRect(left, rect.top(), right - left, half);
    painter->save();
    // Each section paints the whole group's upper cell but is clipped to its own rectangle. The
    // slices join into one title centred across the span.
    painter->setClipRect(rect.adjusted(0, 0, 0, 0));
    paintCell(painter, upperRect, up, logical);
    painter->restore();
    paintCell(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), low, logical);
}

}   // namespace kelvara
