/*
 * Keeps the table's rows ordered by one field. setSortField chooses the field and reorders
 * everything, while placeSorted moves a single row into its place in a vector that is already
 * sorted. Both use compareValues, where a null sorts before any value and text is compared through
 * one shared Russian collator that ignores case. After each reorder, invalidateView is called, and
 * setSortField also puts the cursor back on the bookmarked record before it notifies listeners.
 */
#include "platform/Table.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace kelvara {

namespace {

// The collator is built on first use and shared by every comparison. With numeric mode off, digits
// compare as characters, so "10" sorts before "9".
QCollator &russianCollator()
{
    static QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

}   // namespace

// ---- Sorting ------------------------------------------------------------------------------------

void Table::setSortField(const QString &name)
{
    m_sortField = name;
    // An empty name turns sorting off. The value -1 makes sortRows and placeSorted return at once,
    // so the rows keep their current order.
    m_sortPos = name.isEmpty() ? -1 : fieldIndex(name);
    // The bookmark is taken before sortRows moves the rows, so the cursor can follow the same
    // record to its new position.
    const Bookmark keep = bookmark();
    sortRows();
    syncCursorAfterChange(keep);
    notifyRows();
    notifyCurrent();
}

int Table::compareValues(int pos, const QVariant &a, const QVariant &b) const
{
    // Two nulls are equal, and a null is less than any value, so empty cells come first in
    // ascending order.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (m_fields[size_t(pos)].type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean:
        // false (0) sorts before true (1), and the difference is always -1, 0 or 1.
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Text: {
        // The collator may return any negative or positive number, so the result is reduced to -1,
        // 0 or 1 like the other cases.
        const int c = russianCollator().compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Bytes:
    case FieldType::Picture: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

void Table::sortRows()
{
    if (m_sortPos < 0)
        return;
    const int pos = m_sortPos;
    // stable_sort keeps rows with equal keys in the order they already had. A calculated field is
    // computed from each row's values on every comparison.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &x, const Row &y) {
        const QVariant a = m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, x.values) : x.values[pos];
        const QVariant b = m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, y.values) : y.values[pos];
        return compareValues(pos, a, b) < 0;
    });
    invalidateView();
}

void Table::placeSorted(int storageIndex)
{
    if (m_sortPos < 0)
        return;
    // The row is taken out first so that upper_bound searches only the remaining rows, which are
    // still sorted. Example: keys 1, 3, 5, where the 3 becomes 6. The 6 is removed, the search
    // runs over 1 and 5, and the row is inserted after 5.
    Row r = std::move(m_rows[size_t(storageIndex)]);
    m_rows.erase(m_rows.begin() + storageIndex);
    const QVariant key = r.values[m_sortPos];
    // after every row with a key not greater than this one: equal keys keep their arrival order
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), key, [&](const QVariant &k, const Row &x) {
        return compareValues(m_sortPos, k, x.values[m_sortPos]) < 0;
    });
    m_rows.insert(it, std::move(r));
    invalidateView();
}

}   // namespace kelvara
