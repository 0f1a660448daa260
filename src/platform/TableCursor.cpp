/*
 * Keeps a cursor over a view of the table. The view is a cached list of storage indexes of the
 * rows that pass the filter and the master link. rebuildView rebuilds it lazily after
 * invalidateView has cleared m_viewValid. m_cur is a position in that view, not in storage, so
 * each method here rebuilds the view before it reads or sets m_cur, m_bof and m_eof, and
 * notifyCurrent is called when the position changed. The moving methods first call
 * checkBrowseOrPost, so a pending edit is posted or cancelled before the cursor leaves its row.
 * Bookmarks are row ids, and a linear search maps them back to view positions.
 */
#include "platform/Table.h"

#include "platform/NumberText.h"
#include "platform/TableInternal.h"

#include <QLocale>

#include <algorithm>

namespace kelvara {

namespace {

// Text of a value for locate: numbers in their shortest general form with a point.
QString locateText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Written in the C locale, so the separator is a point whatever the user's locale, and a
        // Float cell and a Double key meet as equal text.
        return formatGeneral(v.toDouble(), QLocale::c());
    case QMetaType::QDate:
        // ISO form puts the year first, so a partial key can match a leading year or year-month.
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

}   // namespace

using tableinternal::isNumeric;

// ---- View and cursor ----------------------------------------------------------------------------

void Table::invalidateView() const { m_viewValid = false; }

// True when the row passes the filter (only while filtering is on) and, under a master link with a
// field, its detail value equals the master's current value of that field.
bool Table::rowInView(const Row &r) const
{
    if (m_filtered && !rowMatchesFilter(r.values))
        return false;
    if (m_master && !m_masterField.isEmpty()) {
        const int dpos = fieldIndex(m_detailField);
        if (dpos < 0)
            return false;
        // A master without a current row gives null, which hides every detail row, as a missing
        // detail field does above.
        const QVariant mv = m_master->hasCurrent() ? m_master->value(m_masterField) : QVariant();
        const QVariant dv = r.values[dpos];
        if (mv.isNull() || dv.isNull())
            return false;
        // Numeric fields compare as doubles, so an Integer 3 matches a master value of 3.0; other
        // types compare as text.
        if (isNumeric(m_fields[size_t(dpos)].type))
            return mv.toDouble() == dv.toDouble();
        return mv.toString() == dv.toString();
    }
    return true;
}

void Table::rebuildView() const
{
    if (m_viewValid)
        return;
    // The view lists storage indexes in storage order, so view order always follows m_rows.
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (rowInView(m_rows[i]))
            m_view.push_back(int(i));
    m_viewValid = true;
}

int Table::rowCount() const
{
    rebuildView();
    return int(m_view.size());
}

int Table::recNo() const
{
    if (m_state == TableState::Insert)
        return 0;
    rebuildView();
    // Record numbers count from 1; 0 means inserting or no current row.
    return m_cur >= 0 && m_cur < int(m_view.size()) ? m_cur + 1 : 0;
}

int Table::storageIndexOf(Bookmark id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

// Rebuilds the view and puts the cursor on the row of keep if it is still visible, else near its
// old position; it sends no notifications, so callers must.
void Table::syncCursorAfterChange(Bookmark keep)
{
    const int oldCur = m_cur;
    invalidateView();
    rebuildView();
    if (m_view.empty()) {
        m_cur = -1;
        m_bof = m_eof = true;
        return;
    }
    if (keep) {
        const int v = viewRowOf(keep);
        if (v >= 0) {
            m_cur = v;
            return;
        }
    }
    // With the cursor at 5 and one row of six removed, it lands on 4; an old -1 becomes 0.
    m_cur = std::clamp(oldCur, 0, int(m_view.size()) - 1);
}

void Table::setCursorToStorage(int storageIndex)
{
    rebuildView();
    for (size_t v = 0; v < m_view.size(); ++v)
        if (m_view[v] == storageIndex) {
            m_cur = int(v);
            return;
        }
}

// The view built anew with the cursor on its first row; the views are told of both.
void Table::showFromFirstRow()
{
    invalidateView();
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyRows();
    notifyCurrent();
}

void Table::first()
{
    checkBrowseOrPost();
    rebuildView();
    const int old = m_cur;
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (old != m_cur)
        notifyCurrent();
}

void Table::last()
{
    checkBrowseOrPost();
    rebuildView();
    const int old = m_cur;
    m_cur = m_view.empty() ? -1 : int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    if (old != m_cur)
        notifyCurrent();
}

void Table::next() { moveBy(1); }

void Table::prior() { moveBy(-1); }

// Returns the rows actually moved: with three rows and the cursor at 1, moveBy(5) stops at 2, sets
// m_eof and returns 1.
int Table::moveBy(int n)
{
    checkBrowseOrPost();
    rebuildView();
    if (m_view.empty()) {
        m_cur = -1;
        m_bof = m_eof = true;
        return 0;
    }
    // No current row counts as the first one.
    const int old = std::max(m_cur, 0);
    int target = old + n;
    m_bof = m_eof = false;
    if (target >= int(m_view.size())) {
        target = int(m_view.size()) - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    m_cur = target;
    if (target != old)
        notifyCurrent();
    return target - old;
}

void Table::setRecNo(int n)
{
    checkBrowseOrPost();
    rebuildView();
    if (m_view.empty())
        return;
    // Out-of-range numbers are clamped: 0 or less gives the first row, too large gives the last.
    const int target = std::clamp(n, 1, int(m_view.size())) - 1;
    const int old = m_cur;
    m_cur = target;
    m_bof = m_eof = false;
    if (old != target)
        notifyCurrent();
}

bool Table::locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partialKey)
{
    const int pos = fieldIndexOrThrow(field);
    checkBrowseOrPost();
    rebuildView();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString key = locateText(value);
    // Scans the view from the top and stops at the first match.
    for (size_t v = 0; v < m_view.size(); ++v) {
        const QVector<QVariant> &row = m_rows[size_t(m_view[v])].values;
        const QVariant rv = m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, row) : row[pos];
        bool match;
        // A null cell matches only a null value; exact numeric keys on numeric fields compare as
        // doubles; everything else goes through locateText, so on an Integer field QString "12"
        // with partialKey matches 12 and 120.
        if (rv.isNull()) {
            match = value.isNull();
        } else if (!partialKey && isNumeric(m_fields[size_t(pos)].type) &&
                   (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double ||
                    value.typeId() == QMetaType::LongLong)) {
            match = rv.toDouble() == value.toDouble();
        } else {
            const QString text = locateText(rv);
            match = partialKey ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
        }
        if (match) {
            const int old = m_cur;
            m_cur = int(v);
            m_bof = m_eof = false;
            if (old != m_cur)
                notifyCurrent();
            return true;
        }
    }
    return false;
}

bool Table::findLast()
{
    checkBrowseOrPost();
    // Scans storage from the end. The filter expression is tested directly, then rowInView runs
    // with filtering off so only the master link decides.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const Row &r = m_rows[size_t(i)];
        if (!rowMatchesFilter(r.values))
            continue;
        // the master link still narrows the search
        const bool savedFiltered = m_filtered;
        m_filtered = false;
        const bool inScope = rowInView(r);
        m_filtered = savedFiltered;
        if (!inScope)
            continue;
        const int old = m_cur;
        setCursorToStorage(i);
        m_bof = m_eof = false;
        if (old != m_cur)
            notifyCurrent();
        return true;
    }
    return false;
}

Bookmark Table::bookmark() const
{
    // 0 is the bookmark for no row: returned while inserting or without a current row.
    if (m_state == TableState::Insert)
        return 0;
    rebuildView();
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return 0;
    return m_rows[size_t(m_view[size_t(m_cur)])].id;
}

bool Table::bookmarkValid(Bookmark b) const { return b != 0 && storageIndexOf(b) >= 0; }

bool Table::gotoBookmark(Bookmark b)
{
    checkBrowseOrPost();
    const int v = viewRowOf(b);
    // False when the row was removed or lies outside the current view; the cursor does not move.
    if (v < 0)
        return false;
    const int old = m_cur;
    m_cur = v;
    m_bof = m_eof = false;
    if (old != m_cur)
        notifyCurrent();
    return true;
}

int Table::viewRowOf(Bookmark b) const
{
    if (!b)
        return -1;
    rebuildView();
    for (size_t v = 0; v < m_view.size(); ++v)
        if (m_rows[size_t(m_view[v])].id == b)
            return int(v);
    return -1;
}

QVariant Table::valueAt(int viewRow, int pos) const
{
    rebuildView();
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        return QVariant();
    const QVector<QVariant> &row = m_rows[size_t(m_view[size_t(viewRow)])].values;
    if (pos < 0 || pos >= fieldCount())
        return QVariant();
    // Calculated fields are computed on each read from the row's stored values.
    return m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, row) : row[pos];
}

Bookmark Table::bookmarkAt(int viewRow) const
{
    rebuildView();
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        return 0;
    return m_rows[size_t(m_view[size_t(viewRow)])].id;
}

}   // namespace kelvara
