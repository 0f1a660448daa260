/*
 * Filtering supports one comparison of the form [field] op value. parseFilter splits the text, and
 * setFilterText checks it against the fields and stores it. The view code calls rowMatchesFilter
 * for each row, and it compares one field against the value. The text can be set while filtering
 * is off; setFiltered switches filtering on or off and keeps the cursor on its row where it can.
 */
#include "platform/Table.h"

#include "platform/TableInternal.h"

#include <QLocale>
#include <QRegularExpression>

namespace kelvara {

using tableinternal::isNumeric;

// ---- Filter -------------------------------------------------------------------------------------

FilterExpr Table::parseFilter(const QString &text)
{
    FilterExpr f;
    // Captures the bracketed field, the operator and the trimmed rest; two-character operators are
    // tried first, so <= is not read as <.
    static const QRegularExpression re(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return f;
    f.field = m.captured(1);
    f.op = m.captured(2);
    const QString raw = m.captured(3);
    if (raw.isEmpty())
        return f;
    // Quoted values are text, with a doubled quote standing for one: 'it''s' gives it's.
    if (raw.size() >= 2 && (raw.startsWith(QLatin1Char('\'')) || raw.startsWith(QLatin1Char('"'))) &&
        raw.endsWith(raw.front())) {
        QString inner = raw.mid(1, raw.size() - 2);
        inner.replace(QString(2, raw.front()), QString(raw.front()));
        f.value = inner;
    } else {
        bool ok = false;
        // Anything else must be a C-locale number, such as 10.5 in [Price] >= 10.5; otherwise the
        // expression is invalid.
        const double d = QLocale::c().toDouble(raw, &ok);
        if (!ok)
            return f;
        f.value = d;
    }
    f.valid = true;
    return f;
}

void Table::setFilterText(const QString &text)
{
    FilterExpr f;
    if (!text.trimmed().isEmpty()) {
        f = parseFilter(text);
        // The filter stays as it was when the text is rejected.
        if (!f.valid || fieldIndex(f.field) < 0)
            throw TableError(QStringLiteral("Выражение фильтра не распознано: %1").arg(text));
    }
    m_filterText = text;
    m_filter = f;
    if (m_filtered) {
        const Bookmark keep = bookmark();
        syncCursorAfterChange(keep);
        notifyRows();
        notifyCurrent();
    }
}

void Table::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    checkBrowseOrPost();
    const Bookmark keep = bookmark();
    m_filtered = on;
    syncCursorAfterChange(keep);
    if (on)
        first();
    notifyRows();
    notifyCurrent();
}

bool Table::rowMatchesFilter(const QVector<QVariant> &row) const
{
    if (!m_filter.valid)
        return true;
    const int pos = fieldIndex(m_filter.field);
    if (pos < 0)
        return false;
    const QVariant v = m_fields[size_t(pos)].isCalculated() ? computeCalc(pos, row) : row[pos];
    // A null value never matches, not even with <>.
    if (v.isNull())
        return false;
    int c;
    if (isNumeric(m_fields[size_t(pos)].type) && m_filter.value.typeId() == QMetaType::Double) {
        const double a = v.toDouble();
        const double b = m_filter.value.toDouble();
        c = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        // Text comparison is case-sensitive and by code units, so as text "10" sorts before "9".
        c = QString::compare(v.toString(), m_filter.value.toString(), Qt::CaseSensitive);
    }
    const QString &op = m_filter.op;
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

}   // namespace kelvara
