/*
 * Editing runs through one buffer. edit copies the current row into m_buffer, append and insert
 * fill it from newRowBuffer, post writes it back into m_rows or adds it as a new row, and cancel
 * drops it. m_state tells Browse, Edit and Insert apart, and checkBrowseOrPost ends a pending edit
 * before another operation. post runs the hooks, checks required fields, stores the row,
 * repositions it with placeSorted, reports it through onRowChange and moves the cursor to the
 * row's bookmark. replaceRows and copyRowsFrom swap the whole row set and leave m_changed false.
 */
#include "platform/Table.h"

#include <algorithm>
#include <limits>

namespace kelvara {

// ---- Editing ------------------------------------------------------------------------------------

QVector<QVariant> Table::newRowBuffer()
{
    // Calculated fields stay null in the buffer; their values are never stored.
    QVector<QVariant> buf(fieldCount());
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef &f = m_fields[size_t(i)];
        if (f.isCalculated())
            continue;
        if (f.type == FieldType::AutoInc) {
            // the last key of 32 bits is never handed out: there would be no next one
            if (m_nextAutoInc >= std::numeric_limits<qint32>::max())
                throw TableError(QStringLiteral("Нет свободного ключа для новой записи (%1)").arg(m_nextAutoInc));
            // Each new buffer takes a key at once, so a cancelled insert still uses one up, and
            // two AutoInc fields get two different keys.
            buf[i] = QVariant(m_nextAutoInc++);
        } else if (!f.defaultValue.isNull())
            buf[i] = coerce(i, f.defaultValue);
    }
    return buf;
}

// Ends a pending edit: a modified buffer is posted, which may throw, and an untouched one is
// cancelled.
void Table::checkBrowseOrPost()
{
    if (!isEditing())
        return;
    if (m_bufferModified)
        post();
    else
        cancel();
}

void Table::edit()
{
    if (isEditing())
        return;
    if (m_readOnly)
        throw TableError(QStringLiteral("Таблица доступна только для чтения"));
    rebuildView();
    // Editing without a current row starts an append instead.
    if (m_cur < 0 || m_cur >= int(m_view.size())) {
        append();
        return;
    }
    m_buffer = m_rows[size_t(m_view[size_t(m_cur)])].values;
    m_bufferModified = false;
    m_state = TableState::Edit;
    notifyState();
}

void Table::append()
{
    checkBrowseOrPost();
    if (m_readOnly)
        throw TableError(QStringLiteral("Таблица доступна только для чтения"));
    m_buffer = newRowBuffer();
    m_bufferModified = false;
    m_insertAtEnd = true;
    m_state = TableState::Insert;
    notifyState();
    notifyCurrent();
}

void Table::insert()
{
    checkBrowseOrPost();
    if (m_readOnly)
        throw TableError(QStringLiteral("Таблица доступна только для чтения"));
    rebuildView();
    m_insertAtEnd = m_cur < 0 || m_cur >= int(m_view.size());
    // m_insertViewPos holds the storage index of the current row, so post puts the new row before
    // it in m_rows.
    m_insertViewPos = m_insertAtEnd ? -1 : m_view[size_t(m_cur)];
    m_buffer = newRowBuffer();
    m_bufferModified = false;
    m_state = TableState::Insert;
    notifyState();
    notifyCurrent();
}

void Table::post()
{
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);   // TableAbort / TableError propagate; the row stays in its edit state
    if (!isEditing())
        return;   // the hook itself posted or cancelled
    try {
        for (int i = 0; i < fieldCount(); ++i) {
            const FieldDef &f = m_fields[size_t(i)];
            if (f.required && !f.isCalculated() && m_buffer[i].isNull())
                throw TableError(QStringLiteral("Поле '%1' должно иметь значение").arg(f.name));
        }
    } catch (const TableError &e) {
        // An onPostError handler returning false swallows the error: post returns and the row
        // stays in its edit state.
        if (onPostError && !onPostError(*this, e))
            return;
        throw;
    }

    Bookmark id;
    int storageIndex;
    const bool inserted = m_state != TableState::Edit;
    QVector<QVariant> before;
    if (m_state == TableState::Edit) {
        rebuildView();
        storageIndex = m_view[size_t(m_cur)];
        // The old values are copied only when a journal listener exists.
        if (onRowChange)
            before = m_rows[size_t(storageIndex)].values;
        m_rows[size_t(storageIndex)].values = m_buffer;
        id = m_rows[size_t(storageIndex)].id;
    } else {
        Row r;
        r.id = m_nextId++;
        r.values = m_buffer;
        id = r.id;
        // A position past the end of storage falls back to appending.
        if (m_insertAtEnd || m_insertViewPos < 0 || m_insertViewPos > int(m_rows.size())) {
            m_rows.push_back(r);
            storageIndex = int(m_rows.size()) - 1;
        } else {
            m_rows.insert(m_rows.begin() + m_insertViewPos, r);
            storageIndex = m_insertViewPos;
        }
    }
    placeSorted(storageIndex);
    // placeSorted may have moved the row, so its index is looked up again by id; an edit that
    // changed no value is not journaled.
    if (onRowChange) {
        if (inserted)
            journal(RowChangeKind::Insert, id, storageIndexOf(id), {}, m_buffer);
        else if (before != m_buffer)
            journal(RowChangeKind::Modify, id, storageIndexOf(id), std::move(before), m_buffer);
    }
    m_buffer.clear();
    m_bufferModified = false;
    m_state = TableState::Browse;
    m_changed = true;
    // The cursor follows the posted row by its id; if the row no longer passes the filter or
    // master link, the cursor stays near its old position.
    syncCursorAfterChange(id);
    m_bof = m_eof = false;
    notifyState();
    notifyRows();
    notifyCurrent();
    if (afterPost)
        afterPost(*this);
}

void Table::cancel()
{
    if (!isEditing())
        return;
    m_buffer.clear();
    m_bufferModified = false;
    m_state = TableState::Browse;
    rebuildView();
    // Stored rows were never touched, so only the cursor may need pulling back into the view; an
    // empty view gives -1.
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    notifyState();
    notifyCurrent();
}

void Table::remove()
{
    // Removing while inserting only discards the new row.
    if (m_state == TableState::Insert) {
        cancel();
        return;
    }
    if (m_state == TableState::Edit)
        cancel();
    if (m_readOnly)
        throw TableError(QStringLiteral("Таблица доступна только для чтения"));
    rebuildView();
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        throw TableError(QStringLiteral("Операция невозможна: таблица пуста"));
    // beforeDelete returning false vetoes the removal.
    if (beforeDelete && !beforeDelete(*this))
        return;
    // Checked again because the hook may have changed rows or the cursor.
    rebuildView();
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return;
    const int storageIndex = m_view[size_t(m_cur)];
    // Journaled before erasing, while the values and index still exist.
    if (onRowChange)
        journal(RowChangeKind::Remove, m_rows[size_t(storageIndex)].id, storageIndex,
                m_rows[size_t(storageIndex)].values, {});
    m_rows.erase(m_rows.begin() + storageIndex);
    m_changed = true;
    // No bookmark to keep: the cursor stays at its position, landing on the row that followed or
    // on the new last row.
    syncCursorAfterChange(0);
    notifyRows();
    notifyCurrent();
}

void Table::emptyTable()
{
    if (isEditing())
        cancel();
    const bool had = !m_rows.empty();
    m_rows.clear();
    // A Reset is journaled even for a table that was already empty; m_changed is set only if rows
    // went away.
    if (onRowChange)
        journal(RowChangeKind::Reset, 0, -1, {}, {});
    if (had)
        m_changed = true;
    invalidateView();
    m_cur = -1;
    m_bof = m_eof = true;
    notifyRows();
    notifyCurrent();
}

// ---- Replacing all rows -------------------------------------------------------------------------

// After the rows were replaced as a whole: sorted, unchanged since loading, cursor on the first row.
void Table::rowsReplaced()
{
    if (onRowChange)
        journal(RowChangeKind::Reset, 0, -1, {}, {});
    sortRows();
    m_changed = false;
    showFromFirstRow();
}

void Table::replaceRows(const std::vector<QVector<QVariant>> &rows, qint32 nextAutoInc)
{
    if (isEditing())
        cancel();
    std::vector<Row> fresh;
    fresh.reserve(rows.size());
    qint32 maxAuto = 0;
    for (const auto &values : rows) {
        Row row;
        row.id = m_nextId++;
        row.values.resize(fieldCount());
        // Values past fieldCount are ignored and missing ones stay null; each row gets a fresh
        // bookmark.
        for (int i = 0; i < fieldCount() && i < values.size(); ++i) {
            if (m_fields[size_t(i)].isCalculated())
                continue;
            row.values[i] = coerce(i, values[i]);
            if (m_fields[size_t(i)].type == FieldType::AutoInc && !row.values[i].isNull())
                maxAuto = std::max(maxAuto, row.values[i].toInt());
        }
        fresh.push_back(std::move(row));
    }
    // The counter below takes the larger of the given value and the highest key plus one: 10 given
    // with a highest key of 41 gives 42.
    m_rows = std::move(fresh);
    // in 64 bits: a key at the end of the range leaves the counter there (append then refuses)
    m_nextAutoInc = qint32(
        std::min<qint64>(std::max<qint64>(nextAutoInc, qint64(maxAuto) + 1), std::numeric_limits<qint32>::max()));
    rowsReplaced();
}

void Table::copyRowsFrom(const Table &source)
{
    // Maps each stored field to the source field of the same name, or to -1 when the source has
    // none or the field is calculated.
    std::vector<int> from(size_t(fieldCount()), -1);
    for (int i = 0; i < fieldCount(); ++i)
        if (!m_fields[size_t(i)].isCalculated())
            from[size_t(i)] = source.fieldIndex(m_fields[size_t(i)].name);
    std::vector<QVector<QVariant>> rows;
    rows.reserve(size_t(source.rowCount()));
    // Only the source's visible rows are copied, through its view, so its filter and master link
    // limit the copy.
    for (int r = 0; r < source.rowCount(); ++r) {
        QVector<QVariant> row(fieldCount());
        for (int i = 0; i < fieldCount(); ++i)
            if (from[size_t(i)] >= 0)
                row[i] = source.valueAt(r, from[size_t(i)]);
        rows.push_back(row);
    }
    replaceRows(rows);
}

}   // namespace kelvara
