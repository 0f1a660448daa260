#include "calc/BuildingTotal.h"

#include "calc/HeatGainCalculator.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <QRegularExpression>

namespace kelvara {

BuildingTotal::BuildingTotal(Table &rooms, QObject *parent) : QObject(parent), m_rooms(rooms)
{
    m_lastState = rooms.state();
    connect(&rooms, &Table::stateChanged, this, &BuildingTotal::onStateChanged);
    connect(&rooms, &Table::rowsChanged, this, &BuildingTotal::onRowsChanged);
    // a post tells its rows' change before the current row; anything after it is no post
    connect(&rooms, &Table::currentChanged, this, [this] { m_posting = false; });
}

void BuildingTotal::onStateChanged()
{
    const TableState now = m_rooms.state();
    m_posting = m_lastState == TableState::Edit && now == TableState::Browse;
    m_lastState = now;
}

void BuildingTotal::onRowsChanged()
{
    const bool posting = m_posting;
    m_posting = false;
    m_lastState = m_rooms.state();
    if (!m_valid)
        return;
    // a post of an edited row changes that row alone, and leaves it current; where it stays at its
    // place (its number unchanged) only its part is read again
    const int row = m_rooms.recNo() - 1;
    if (posting && m_rooms.rowCount() == int(m_parts.size()) && row >= 0 && row < int(m_parts.size()) &&
        m_parts[size_t(row)].id == m_rooms.bookmark() && m_rooms.bookmarkAt(row) == m_rooms.bookmark()) {
        m_parts[size_t(row)] = partAt(row);
        m_total.reset();
        return;
    }
    m_valid = false;
}

bool BuildingTotal::readFields()
{
    if (m_rooms.aggregateCount() < kParts || m_rooms.isFiltered() ||
        (m_rooms.master() && !m_rooms.masterField().isEmpty()))
        return false;
    static const QRegularExpression re(QStringLiteral("^\\s*SUM\\s*\\(\\s*([^)\\s]+)\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < kParts; ++i) {
        const AggregateDef &a = m_rooms.aggregateDef(i);
        const auto m = re.match(a.expression);
        const int pos = m.hasMatch() ? m_rooms.fieldIndex(m.captured(1)) : -1;
        if (!a.active || pos < 0 || m_rooms.fieldDef(pos).isCalculated())
            return false;
        m_fields[size_t(i)] = pos;
    }
    return true;
}

BuildingTotal::Part BuildingTotal::partAt(int viewRow) const
{
    Part p;
    p.id = m_rooms.bookmarkAt(viewRow);
    for (int i = 0; i < kParts; ++i) {
        const QVariant v = m_rooms.valueAt(viewRow, m_fields[size_t(i)]);
        p.present[size_t(i)] = !v.isNull();
        p.values[size_t(i)] = v.isNull() ? 0.0 : v.toDouble();
    }
    return p;
}

std::optional<double> BuildingTotal::total()
{
    // a change of the filter, the link or the rows tells its rows, so the record is then not valid
    if (m_valid && m_total)
        return *m_total;
    if (!readFields()) {
        m_valid = false;
        return HeatGainCalculator::buildingTotal(m_rooms);
    }
    if (!m_valid) {
        const int n = m_rooms.rowCount();
        m_parts.clear();
        m_parts.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            m_parts.push_back(partAt(i));
        m_valid = true;
    }
    // each aggregate as the table sums it (rows in order, empty values left out, long double), then
    // the seven as buildingTotal adds them
    long double total = 0;
    for (int i = 0; i < kParts; ++i) {
        long double sum = 0;
        bool any = false;
        for (const Part &p : m_parts) {
            if (!p.present[size_t(i)])
                continue;
            sum += static_cast<long double>(p.values[size_t(i)]);
            any = true;
        }
        if (!any) {
            m_total = std::optional<double>();
            return std::nullopt;
        }
        total += static_cast<double>(sum);
    }
    m_total = std::optional<double>(double(roundHalfEven(total, 2)));
    return *m_total;
}

std::optional<QString> BuildingTotal::status(const QLocale &locale)
{
    const auto t = total();
    if (!t)
        return std::nullopt;
    return QStringLiteral("Итого: ") + formatGrouped(*t, locale) + QStringLiteral(" Вт");
}

}   // namespace kelvara
