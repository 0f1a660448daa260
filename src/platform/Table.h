#pragma once
// Table: the in-memory table engine every project and reference table of Kelvara stands on.
//
// Shape of the data:
//   - an ordered list of typed fields (FieldDef); positions count from 0 and include calculated
//     fields, which are computed from the other values of the same row and never stored;
//   - rows in "storage order": file/append order, or ascending order of the sort field when one is
//     set (the rows are re-placed whenever a posted row changes its sort value);
//   - a *view* over the rows: all rows, narrowed by the filter expression while filtering is on and
//     by the master/detail link while a master field is set. The cursor (current row) and every
//     positional operation (first, next, moveBy, recNo) work on the view.
//   - an edit state: Browse, Edit (a copy of the current row is being changed) or Insert (a new row
//     being composed). Values are written into the edit buffer and reach the rows on post().
//
// Data flow: every change announces itself through the signals below. `currentChanged` is the
// "record changed" notification (cursor moved, rows replaced, a post or cancel), `fieldChanged` the
// "one field of the current row changed" notification. While the views are frozen (disableControls)
// nothing is announced; the final enableControls() announces one `currentChanged` and `rowsChanged`.
//
// Errors are exceptions: TableError for refused operations (TableRangeError for a value outside a
// field's range; the row keeps its previous value), TableAbort for a silent abort raised by a hook.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvara {

class TableError : public std::runtime_error {
public:
    explicit TableError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class TableRangeError : public TableError {
public:
    using TableError::TableError;
};

// Raised by a hook (before post, before delete) to end an operation silently.
class TableAbort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

enum class FieldType : quint8 {
    Integer = 1,
    AutoInc = 2,
    Float = 3,
    Text = 4,
    Date = 5,
    Boolean = 6,
    Bytes = 7,
    Picture = 8,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;            // characters for Text, 0 otherwise
    QVariant defaultValue;   // applied on append/insert; null = no default
    std::optional<double> minValue;
    std::optional<double> maxValue;
    bool required = false;   // a row whose value is empty cannot be posted
    bool readOnly = false;   // refused by setValue (AutoInc is always assigned by the table)
    // Calculated fields: computed from the row's values; never stored, never written.
    std::function<QVariant(const class Table &, const QVector<QVariant> &row)> calc;

    bool isCalculated() const { return static_cast<bool>(calc); }

    static FieldDef integer(const QString &name, QVariant def = {});
    static FieldDef autoInc(const QString &name);
    static FieldDef floating(const QString &name, QVariant def = {});
    static FieldDef text(const QString &name, int size, QVariant def = {});
    static FieldDef date(const QString &name);
    static FieldDef boolean(const QString &name, QVariant def = {});
    static FieldDef bytes(const QString &name);
    static FieldDef picture(const QString &name);
    FieldDef &range(double lo, double hi)
    {
        minValue = lo;
        maxValue = hi;
        return *this;
    }
    FieldDef &setRequired(bool on = true)
    {
        required = on;
        return *this;
    }
    FieldDef &setReadOnly(bool on = true)
    {
        readOnly = on;
        return *this;
    }
};

// SUM aggregate over all rows of the table (not narrowed by filter or master link); empty values
// are left out, and the result is empty while the table has no rows.
struct AggregateDef {
    QString caption;
    QString expression;   // "SUM(FIELD)"
    bool active = true;
};

enum class TableState { Inactive, Browse, Edit, Insert };

using Bookmark = quint64;   // 0 = no bookmark

// Recognised filter forms: "[Field] <op> value" with op one of = <> < > <= >=, value a number or a
// quoted text. The text is kept exactly as set.
struct FilterExpr {
    QString field;
    QString op;
    QVariant value;
    bool valid = false;
};

class Table : public QObject {
    Q_OBJECT
public:
    explicit Table(QString name = {}, QObject *parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_name; }

    // ---- Structure ------------------------------------------------------------------------------
    // Field definitions may change only while the table holds no rows.
    void setFields(const std::vector<FieldDef> &fields);
    void addField(const FieldDef &field);
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int pos) const;
    const std::vector<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;          // case-insensitive; -1 if absent
    int fieldIndexOrThrow(const QString &name) const;   // TableError "Field 'X' not found"
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // Sort field: empty = file/append order. Setting it re-sorts the rows.
    void setSortField(const QString &name);
    QString sortField() const { return m_sortField; }

    // ---- Aggregates -----------------------------------------------------------------------------
    void setAggregates(const std::vector<AggregateDef> &aggs);
    int aggregateCount() const { return int(m_aggregates.size()); }
    const AggregateDef &aggregateDef(int i) const { return m_aggregates.at(size_t(i)); }
    QVariant aggregateValue(int i) const;           // null when no rows or inactive
    QVariant sum(const QString &fieldName) const;   // SUM over all rows; null when no rows

    // ---- Filter and master/detail ---------------------------------------------------------------
    void setFilterText(const QString &text);   // throws TableError if not understood
    QString filterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    bool rowMatchesFilter(const QVector<QVariant> &row) const;

    // The detail shows the rows whose detailField equals masterField of the master's current row.
    // An empty masterField detaches the link (all rows visible); the master stays remembered.
    void setMasterLink(Table *master, const QString &masterField, const QString &detailField);
    void setMasterField(const QString &masterField);
    QString masterField() const { return m_masterField; }
    Table *master() const { return m_master; }

    // ---- Cursor ---------------------------------------------------------------------------------
    int rowCount() const;   // rows of the view
    int totalRowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return rowCount() == 0; }
    int recNo() const;   // 1-based position of the current row in the view, 0 if none
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool hasCurrent() const { return m_cur >= 0 || m_state == TableState::Insert; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int n);      // returns the number of rows actually moved
    void setRecNo(int n);   // 1-based; clamped to the view
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive = true, bool partialKey = true);
    // Moves to the last row of the whole table matching the current filter expression, whether
    // filtering is on or not (and whatever the master link narrows). Returns false if none.
    bool findLast();

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b);   // false if the row is gone or not in the view

    // ---- Field access on the current row (edit buffer while editing) -----------------------------
    QVariant value(int pos) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    int asInt(const QString &name) const { return value(name).toInt(); }
    double asFloat(const QString &name) const { return value(name).toDouble(); }
    QString asString(const QString &name) const;   // display text (empty for null)
    void setValue(int pos, const QVariant &v);
    void setValue(const QString &name, const QVariant &v);
    void clearValue(const QString &name) { setValue(name, QVariant()); }
    QVector<QVariant> currentRowValues() const;   // stored fields only (calculated left null)

    // Values of a row of the view by 0-based index, without moving the cursor.
    QVariant valueAt(int viewRow, int pos) const;
    Bookmark bookmarkAt(int viewRow) const;
    int viewRowOf(Bookmark b) const;   // -1 if not in view

    // ---- Editing --------------------------------------------------------------------------------
    TableState state() const { return m_state; }
    bool isEditing() const { return m_state == TableState::Edit || m_state == TableState::Insert; }
    bool isModifiedRow() const { return m_bufferModified; }
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void remove();              // delete the current row
    void emptyTable();          // remove all rows (no hooks)
    void checkBrowseOrPost();   // posts a pending edit (used before commands that need browse)

    // Hooks. beforePost may throw TableAbort (silent) or TableError; beforeDelete returns false to
    // refuse silently; postError decides what a failed post does: true = keep the error (rethrow),
    // false = swallow it (the row stays in its edit state).
    std::function<void(Table &)> beforePost;
    std::function<void(Table &)> afterPost;
    std::function<bool(Table &)> beforeDelete;
    std::function<bool(Table &, const TableError &)> onPostError;

    // ---- Views ----------------------------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_freeze > 0; }

    // ---- Change tracking ------------------------------------------------------------------------
    bool changedSinceLoad() const { return m_changed; }
    void setChangedSinceLoad(bool on) { m_changed = on; }

    // ---- Row journal (undo and redo) -------------------------------------------------------------
    // Every stored change of a row is reported as it happens: a post of an edit (Modify, with the
    // values before and after), a post of a new row (Insert), a delete (Remove, with its place in
    // storage) and a replacement of all rows (Reset: loading, emptying). Putting rows back through
    // the restore operations is not reported; they run no hooks and tell the views.
    enum class RowChangeKind { Insert, Modify, Remove, Reset };
    struct RowChange {
        RowChangeKind kind = RowChangeKind::Reset;
        Bookmark id = 0;
        int storageIndex = -1;
        QVector<QVariant> before;   // Modify, Remove
        QVector<QVariant> after;    // Insert, Modify
    };
    std::function<void(const RowChange &)> onRowChange;
    // Each returns false when the row is not there (or, for reinsertRow, already there).
    bool restoreRowValues(Bookmark id, const QVector<QVariant> &values);
    bool removeRowById(Bookmark id);
    bool reinsertRow(Bookmark id, int storageIndex, const QVector<QVariant> &values);

    // ---- Serialization --------------------------------------------------------------------------
    qint32 nextAutoInc() const { return m_nextAutoInc; }
    void setNextAutoInc(qint32 v) { m_nextAutoInc = v; }
    QByteArray saveToBytes() const;
    // Replaces fields and rows from a packet. Persistent attributes of fields that exist by the same
    // name (defaults, ranges, calculated functions, flags) are kept. On any error the table is left
    // exactly as it was and TableError is thrown. Every count the packet declares is bounded by
    // what its bytes can hold before anything is allocated: a row takes at least one byte per
    // stored field, rows × fields stay within kMaxPacketCells, and the rows within `maxRows`.
    static constexpr qint64 kMaxPacketCells = qint64(1) << 21;
    void loadFromBytes(const QByteArray &packet, qint64 maxRows = kMaxPacketCells);
    // Takes the fields and rows of a table just loaded from a packet, as loadFromBytes with that
    // packet would (persistent attributes of fields known by name kept); `loaded` is left empty.
    // Spares a second reading of a packet that was loaded to be checked.
    void adoptLoaded(Table &loaded);
    // Replaces all rows (values in stored-field positions; calculated positions ignored).
    void replaceRows(const std::vector<QVector<QVariant>> &rows, qint32 nextAutoInc = 0);
    // Replaces all rows with the rows of another table's view, field by field of the same name.
    void copyRowsFrom(const Table &source);

    // Helper for tests and readers: the name of the state as text.
    static QString stateName(TableState s);

    // Compares two values of one field as the sort order does (null first, Cyrillic-aware text).
    int compareValues(int pos, const QVariant &a, const QVariant &b) const;

signals:
    void currentChanged();        // record notification: cursor moved or current row replaced
    void fieldChanged(int pos);   // one field of the current row was set
    void stateChanged();
    void rowsChanged();   // rows added, removed, reordered or replaced

private:
    struct Row {
        Bookmark id = 0;
        QVector<QVariant> values;
    };

    QVariant coerce(int pos, const QVariant &v) const;
    QVariant computeCalc(int pos, const QVector<QVariant> &row) const;
    void checkRange(int pos, const QVariant &v) const;
    const QVector<QVariant> *currentBuffer() const;
    void invalidateView() const;
    void rebuildView() const;
    void showFromFirstRow();
    bool rowInView(const Row &r) const;
    int storageIndexOf(Bookmark id) const;
    void replaceLoaded(std::vector<FieldDef> &&fields, std::vector<Row> &&rows, qint32 nextAutoInc, Bookmark nextId);
    void placeSorted(int storageIndex);
    void sortRows();
    void setCursorToStorage(int storageIndex);
    void syncCursorAfterChange(Bookmark keep);
    void notifyCurrent();
    void notifyRows();
    void journal(RowChangeKind kind, Bookmark id, int storageIndex, QVector<QVariant> before, QVector<QVariant> after);
    void afterRestore(Bookmark keep);
    void notifyState();
    void onMasterChanged();
    void rowsReplaced();
    QVector<QVariant> newRowBuffer();
    static FilterExpr parseFilter(const QString &text);

    QString m_name;
    std::vector<FieldDef> m_fields;
    mutable QHash<QString, int> m_fieldIndexCache;    // name as asked -> position (-1: none)
    mutable QHash<QString, int> m_foldedFieldIndex;   // case-folded name -> first position; built on a miss
    std::vector<Row> m_rows;
    std::vector<AggregateDef> m_aggregates;
    QString m_sortField;
    int m_sortPos = -1;
    bool m_readOnly = false;

    QString m_filterText;
    FilterExpr m_filter;
    bool m_filtered = false;

    Table *m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    QMetaObject::Connection m_masterConn;

    mutable std::vector<int> m_view;   // storage indexes of the view rows
    mutable bool m_viewValid = false;
    int m_cur = -1;   // index into the view
    bool m_bof = true;
    bool m_eof = true;

    TableState m_state = TableState::Browse;
    QVector<QVariant> m_buffer;
    bool m_bufferModified = false;
    int m_insertViewPos = -1;   // insert() position in storage order (unsorted tables)
    bool m_insertAtEnd = true;

    qint32 m_nextAutoInc = 1;
    Bookmark m_nextId = 1;
    int m_freeze = 0;
    bool m_pendingCurrent = false;
    bool m_pendingRows = false;
    bool m_changed = false;
};

// A bound field of a table's current row, for readers that address fields by position or name.
class FieldRef {
public:
    FieldRef(Table &t, int pos) : m_t(&t), m_pos(pos) {}
    QVariant value() const { return m_t->value(m_pos); }
    bool isNull() const { return value().isNull(); }
    int asInt() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    QString asString() const;
    void set(const QVariant &v) { m_t->setValue(m_pos, v); }
    const FieldDef &def() const { return m_t->fieldDef(m_pos); }

private:
    Table *m_t;
    int m_pos;
};

}   // namespace kelvara
