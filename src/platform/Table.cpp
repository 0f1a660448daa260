// The table engine is kept in several sources, one per concern:
//   Table.cpp             fields, values of the current row, aggregates, change notifications
//   TableCursor.cpp       the view over the rows, the cursor, locating rows, bookmarks
//   TableEditing.cpp      edit state (edit, append, insert, post, cancel, delete), replacing all rows
//   TableJournal.cpp      the row journal and putting rows back (undo and redo)
//   TableFilter.cpp       the filter expression
//   TableMasterDetail.cpp the master/detail link
//   TableSort.cpp         the sort field and the order of values
//   TablePacket.cpp       the binary packet (saving and loading)

#include "platform/Table.h"

#include "platform/NumberText.h"
#include "platform/TableInternal.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kelvara {

using tableinternal::isNumeric;

// ---- FieldDef factories -------------------------------------------------------------------------

namespace {

// Builds a definition with flags, range and calculation left at their defaults; the public
// factories below differ only in type, size and default value.
FieldDef makeField(const QString &name, FieldType type, int size = 0, QVariant def = {})
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.defaultValue = std::move(def);
    return f;
}

// A number given as text: the machine's form first (C locale, a dot, no grouping), as stored
// values are written whatever the machine's locale; else as the user types it (parseNumber: the
// user's locale or a dot, grouped or not). "1.500" is one and a half under a German locale too.
double numberFromText(const QString &text, bool *ok)
{
    QLocale c = QLocale::c();
    // Without grouping, C-locale reading refuses "1,500" rather than taking it as 1500, so such
    // text goes on to parseNumber.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(text.trimmed(), ok);
    if (*ok)
        return v;
    return parseNumber(text, ok);
}

}   // namespace

FieldDef FieldDef::integer(const QString &name, QVariant def) { return makeField(name, FieldType::Integer, 0, def); }
FieldDef FieldDef::floating(const QString &name, QVariant def) { return makeField(name, FieldType::Float, 0, def); }
FieldDef FieldDef::text(const QString &name, int size, QVariant def)
{
    return makeField(name, FieldType::Text, size, def);
}
FieldDef FieldDef::date(const QString &name) { return makeField(name, FieldType::Date); }
FieldDef FieldDef::boolean(const QString &name, QVariant def) { return makeField(name, FieldType::Boolean, 0, def); }
FieldDef FieldDef::bytes(const QString &name) { return makeField(name, FieldType::Bytes); }
FieldDef FieldDef::picture(const QString &name) { return makeField(name, FieldType::Picture); }

FieldDef FieldDef::autoInc(const QString &name)
{
    FieldDef f = makeField(name, FieldType::AutoInc);
    f.readOnly = true;   // the table assigns it
    return f;
}

// ---- Construction and structure -----------------------------------------------------------------

Table::Table(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

Table::~Table()
{
    if (m_masterConn)
        disconnect(m_masterConn);
}

void Table::setFields(const std::vector<FieldDef> &fields)
{
    // Each row's values are laid out by field position, so changing the fields under existing rows
    // would misalign them; the table must be emptied first.
    if (!m_rows.empty())
        throw TableError(QStringLiteral("Нельзя изменить поля таблицы, в которой есть записи"));
    m_fields = fields;
    m_fieldIndexCache.clear();
    m_foldedFieldIndex.clear();
    // The sort field is kept by name and found again in the new list; the caches are cleared first
    // so fieldIndex does not answer from the old layout, and a sort field absent from the new
    // fields gives -1.
    m_sortPos = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
    // Any edit in progress is dropped with its buffer, and the cursor is left on no row with both
    // bof and eof set, since old positions mean nothing for the new fields.
    m_state = TableState::Browse;
    m_buffer.clear();
    invalidateView();
    m_cur = -1;
    m_bof = m_eof = true;
}

void Table::addField(const FieldDef &field)
{
    // Goes through setFields with a copy, so the same no-rows rule and cache resets apply.
    auto f = m_fields;
    f.push_back(field);
    setFields(f);
}

const FieldDef &Table::fieldDef(int pos) const
{
    if (pos < 0 || pos >= fieldCount())
        throw TableError(QStringLiteral("Поле с номером %1 не найдено").arg(pos));
    return m_fields[size_t(pos)];
}

int Table::fieldIndex(const QString &name) const
{
    // Readers look fields up by name on every row (calculated fields, the calculation); the
    // spellings already asked for are remembered until the field list changes.
    const auto hit = m_fieldIndexCache.constFind(name);
    if (hit != m_fieldIndexCache.constEnd())
        return *hit;
    // A new spelling: looked up by its case-folded form in an index of all fields (made once per
    // field list, so that a table of many fields is not searched field by field for each name).
    if (m_foldedFieldIndex.isEmpty() && !m_fields.empty()) {
        m_foldedFieldIndex.reserve(qsizetype(m_fields.size()));
        // Filled from the last field back: insert overwrites, so when two names fold alike the
        // first position is the one kept.
        for (size_t i = m_fields.size(); i-- > 0;)
            m_foldedFieldIndex.insert(m_fields[i].name.toCaseFolded(), int(i));
    }
    const int found = m_foldedFieldIndex.value(name.toCaseFolded(), -1);
    // Misses are remembered as -1 as well, so asking again for an absent name costs one hash
    // lookup.
    m_fieldIndexCache.insert(name, found);
    return found;
}

int Table::fieldIndexOrThrow(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw TableError(QStringLiteral("Поле '%1' не найдено").arg(name));
    return i;
}

// ---- Aggregates ---------------------------------------------------------------------------------

void Table::setAggregates(const std::vector<AggregateDef> &aggs) { m_aggregates = aggs; }

QVariant Table::aggregateValue(int i) const
{
    if (i < 0 || i >= aggregateCount())
        throw TableError(QStringLiteral("Агрегат с номером %1 не найден").arg(i));
    const AggregateDef &a = m_aggregates[size_t(i)];
    if (!a.active)
        return QVariant();
    // Only the form SUM(field) is understood, case-insensitively and with spaces around the parts:
    // " sum( Amount ) " gives the field "Amount"; any other expression throws.
    static const QRegularExpression re(QStringLiteral("^\\s*SUM\\s*\\(\\s*([^)\\s]+)\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(a.expression);
    if (!m.hasMatch())
        throw TableError(QStringLiteral("Выражение агрегата не распознано: %1").arg(a.expression));
    return sum(m.captured(1));
}

QVariant Table::sum(const QString &fieldName) const
{
    const int pos = fieldIndexOrThrow(fieldName);
    if (m_rows.empty())
        return QVariant();
    long double total = 0;
    bool any = false;
    // Walks every stored row, not the view, so filter and master link do not narrow the total;
    // calculated fields are computed row by row.
    for (const Row &r : m_rows) {
        const QVariant v = m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, r.values) : r.values[pos];
        if (v.isNull())
            continue;
        // Added up in long double to lose less to rounding over many rows; null values are
        // skipped, and a field whose values are all null sums to null rather than 0.
        total += static_cast<long double>(v.toDouble());
        any = true;
    }
    if (!any)
        return QVariant();
    return QVariant(static_cast<double>(total));
}

// ---- Field access -------------------------------------------------------------------------------

const QVector<QVariant> *Table::currentBuffer() const
{
    // While editing, readers see the edit buffer, so unposted values are what value() returns.
    if (isEditing())
        return &m_buffer;
    // The view is rebuilt lazily here; a cursor outside it (-1 or past the end) means no current
    // row and a null result.
    rebuildView();
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return &m_rows[size_t(m_view[size_t(m_cur)])].values;
}

QVariant Table::computeCalc(int pos, const QVector<QVariant> &row) const
{
    const FieldDef &f = m_fields[size_t(pos)];
    if (!f.calc)
        return QVariant();
    return f.calc(*this, row);
}

QVariant Table::value(int pos) const
{
    const FieldDef &f = fieldDef(pos);
    const QVector<QVariant> *row = currentBuffer();
    if (!row)
        return QVariant();
    // Calculated fields are computed from the same buffer, so during an edit they already reflect
    // unposted values.
    return f.isCalculated() ? computeCalc(pos, *row) : (*row)[pos];
}

QVariant Table::value(const QString &name) const { return value(fieldIndexOrThrow(name)); }

QString Table::asString(const QString &name) const
{
    return FieldRef(const_cast<Table &>(*this), fieldIndexOrThrow(name)).asString();
}

QVector<QVariant> Table::currentRowValues() const
{
    const QVector<QVariant> *row = currentBuffer();
    // With no current row the result is a row of nulls of fieldCount() length, never an empty
    // vector.
    return row ? *row : QVector<QVariant>(fieldCount());
}

QVariant Table::coerce(int pos, const QVariant &v) const
{
    const FieldDef &f = m_fields[size_t(pos)];
    // Null or invalid input always stores null; an empty string does too for every type but Text,
    // so clearing an editor empties a number or date field.
    if (v.isNull() || !v.isValid())
        return QVariant();
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && f.type != FieldType::Text)
        return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = numberFromText(v.toString(), &ok);
            // Text must name a whole number within ±2147483647: "3.0" gives 3, while "2.5" and
            // "3e10" are refused.
            if (!ok || d != std::floor(d) || std::fabs(d) > 2147483647.0)
                throw TableError(QStringLiteral("'%1' не является допустимым целым значением").arg(v.toString()));
            return QVariant(int(d));
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            throw TableError(QStringLiteral("Недопустимое целое значение поля '%1'").arg(f.name));
        // Non-text numbers are rounded half away from zero rather than refused: 2.5 gives 3, -2.5
        // gives -3.
        return QVariant(int(std::llround(d)));
    }
    case FieldType::Float: {
        bool ok = false;
        double d;
        if (v.typeId() == QMetaType::QString)
            d = numberFromText(v.toString(), &ok);
        else
            d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw TableError(QStringLiteral("'%1' не является допустимым числом").arg(v.toString()));
        return QVariant(d);
    }
    case FieldType::Text: {
        QString s = v.toString();
        // Text longer than a positive size is cut to it, not refused; size 0 means no limit.
        if (f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        return QVariant(s);
    }
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else {
            // The ISO form is tried before the locale's short format, so stored text reads the
            // same on every machine.
            d = QDate::fromString(v.toString(), Qt::ISODate);
            if (!d.isValid())
                d = QLocale().toDate(v.toString(), QLocale::ShortFormat);
        }
        if (!d.isValid())
            throw TableError(QStringLiteral("'%1' не является допустимой датой").arg(v.toString()));
        return QVariant(d);
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            // Only "true", "1" and "да", after trimming and lowering, are true; any other text,
            // "yes" included, stores false.
            const QString s = v.toString().trimmed().toLower();
            return QVariant(s == QLatin1String("true") || s == QLatin1String("1") || s == QStringLiteral("да"));
        }
        return QVariant(v.toBool());
    case FieldType::Bytes:
    case FieldType::Picture:
        return QVariant(v.toByteArray());
    }
    // Reached only for a type value outside the enumerators, which is returned as given.
    return v;
}

void Table::checkRange(int pos, const QVariant &v) const
{
    const FieldDef &f = m_fields[size_t(pos)];
    // Only non-null numeric values are checked; each bound is inclusive and may be set alone, an
    // unset one showing as empty text in the message.
    if (v.isNull() || !isNumeric(f.type))
        return;
    const double d = v.toDouble();
    if ((f.minValue && d < *f.minValue) || (f.maxValue && d > *f.maxValue)) {
        const QLocale loc;
        throw TableRangeError(QStringLiteral("%1 не является допустимым значением для поля '%2'. "
                                             "Допустимый диапазон: от %3 до %4")
                                  .arg(formatGeneral(d, loc), f.name,
                                       f.minValue ? formatGeneral(*f.minValue, loc) : QString(),
                                       f.maxValue ? formatGeneral(*f.maxValue, loc) : QString()));
    }
}

void Table::setValue(int pos, const QVariant &v)
{
    const FieldDef &f = fieldDef(pos);
    if (!isEditing())
        throw TableError(QStringLiteral("Таблица не в режиме редактирования или вставки"));
    if (f.isCalculated() || f.readOnly)
        throw TableError(QStringLiteral("Поле '%1' нельзя изменить").arg(f.name));
    // Coercion and the range check both run before the buffer is written, so a refused value
    // leaves the field with its previous one.
    const QVariant c = coerce(pos, v);
    checkRange(pos, c);
    m_buffer[pos] = c;
    m_bufferModified = true;
    // While frozen, the field change is not queued as such; it is folded into the single
    // currentChanged that the last enableControls sends.
    if (m_freeze == 0)
        emit fieldChanged(pos);
    else
        m_pendingCurrent = true;
}

void Table::setValue(const QString &name, const QVariant &v) { setValue(fieldIndexOrThrow(name), v); }

// ---- Views --------------------------------------------------------------------------------------

void Table::disableControls() { ++m_freeze; }

void Table::enableControls()
{
    // An unmatched call is ignored, and only the call that brings the count back to zero announces
    // anything.
    if (m_freeze == 0)
        return;
    if (--m_freeze > 0)
        return;
    const bool rows = m_pendingRows;
    m_pendingRows = false;
    m_pendingCurrent = false;
    // rowsChanged, if a row change was held back, goes out before currentChanged, and
    // currentChanged is sent even when nothing was pending.
    if (rows)
        emit rowsChanged();
    emit currentChanged();
}

void Table::notifyCurrent()
{
    if (m_freeze > 0) {
        m_pendingCurrent = true;
        return;
    }
    emit currentChanged();
}

void Table::notifyRows()
{
    if (m_freeze > 0) {
        m_pendingRows = true;
        return;
    }
    emit rowsChanged();
}

void Table::notifyState()
{
    // State changes made while frozen are dropped, not held; enableControls does not send
    // stateChanged.
    if (m_freeze > 0)
        return;
    emit stateChanged();
}

QString Table::stateName(TableState s)
{
    switch (s) {
    case TableState::Inactive:
        return QStringLiteral("inactive");
    case TableState::Browse:
        return QStringLiteral("browse");
    case TableState::Edit:
        return QStringLiteral("edit");
    case TableState::Insert:
        return QStringLiteral("insert");
    }
    return QString();
}

// ---- FieldRef -----------------------------------------------------------------------------------

QString FieldRef::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (def().type) {
    case FieldType::Float:
        return formatGeneral(v.toDouble(), QLocale());
    case FieldType::Date:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case FieldType::Boolean:
        // Booleans show as fixed "True"/"False" whatever the locale, while numbers and dates
        // follow the user's locale.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

}   // namespace kelvara
