/*
 * Changes rows by bookmark outside the editing path, and its journal method hands edit records to
 * onRowChange. The restore methods change, remove or put back a row. They cancel any pending edit,
 * change m_rows, and finish through afterRestore, which keeps the cursor on its row. They do not
 * journal themselves.
 */
#include "platform/Table.h"

#include <algorithm>

namespace kelvara {

// ---- Row journal --------------------------------------------------------------------------------

void Table::journal(RowChangeKind kind, Bookmark id, int storageIndex, QVector<QVariant> before,
                    QVector<QVariant> after)
{
    RowChange c;
    c.kind = kind;
    c.id = id;
    c.storageIndex = storageIndex;
    c.before = std::move(before);
    c.after = std::move(after);
    onRowChange(c);
}

// ---- Putting rows back --------------------------------------------------------------------------

bool Table::restoreRowValues(Bookmark id, const QVector<QVariant> &values)
{
    if (isEditing())
        cancel();
    const int i = storageIndexOf(id);
    if (i < 0 || values.size() != fieldCount())
        return false;
    const Bookmark keep = bookmark();
    m_rows[size_t(i)].values = values;
    placeSorted(i);
    afterRestore(keep);
    return true;
}

bool Table::removeRowById(Bookmark id)
{
    if (isEditing())
        cancel();
    const int i = storageIndexOf(id);
    if (i < 0)
        return false;
    const Bookmark keep = bookmark();
    m_rows.erase(m_rows.begin() + i);
    afterRestore(keep);
    return true;
}

bool Table::reinsertRow(Bookmark id, int storageIndex, const QVector<QVariant> &values)
{
    if (isEditing())
        cancel();
    // Refuses bookmark 0, an id already present and a row of the wrong width.
    if (id == 0 || storageIndexOf(id) >= 0 || values.size() != fieldCount())
        return false;
    const Bookmark keep = bookmark();
    Row r;
    r.id = id;
    r.values = values;
    const int at = std::clamp(storageIndex, 0, int(m_rows.size()));
    m_rows.insert(m_rows.begin() + at, std::move(r));
    placeSorted(at);
    // Advances m_nextId so no later row reuses the id.
    m_nextId = std::max(m_nextId, id + 1);
    afterRestore(keep);
    return true;
}

// The cursor stays on its row where that row is still there.
void Table::afterRestore(Bookmark keep)
{
    invalidateView();
    m_changed = true;
    syncCursorAfterChange(keep);
    // Both flags are set exactly when the view is empty.
    m_bof = m_eof = m_view.empty();
    notifyRows();
    notifyCurrent();
}

}   // namespace kelvara
