#pragma once
// BuildingTotal: the building total of the status bar ("Итого: … Вт"), kept per room. Each room's
// seven results (the fields of the room table's SUM aggregates) are read once; a post of one room
// reads that room again, any other change of the rows reads them all. The total is the sum of the
// kept parts in the table's order and arithmetic, so it equals HeatGainCalculator::buildingTotal to
// the last bit, without reading 999 rooms at each post or selection.
//
// Connect it to the table before anyone who asks for the total in answer to the same
// notifications: its record of the rows must be current when they ask.

#include "platform/Table.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kelvara {

class BuildingTotal : public QObject {
    Q_OBJECT
public:
    explicit BuildingTotal(Table &rooms, QObject *parent = nullptr);

    // As HeatGainCalculator::buildingTotal / buildingTotalStatus of the table now.
    std::optional<double> total();
    std::optional<QString> status(const QLocale &locale);

private:
    static constexpr int kParts = 7;
    struct Part {
        Bookmark id = 0;
        std::array<double, kParts> values{};
        std::array<bool, kParts> present{};
    };

    // The positions of the aggregates' fields; false when the table's aggregates are not seven
    // plain sums of stored fields over a view showing every row (then the table sums itself).
    bool readFields();
    Part partAt(int viewRow) const;
    void onStateChanged();
    void onRowsChanged();

    Table &m_rooms;
    std::array<int, kParts> m_fields{};
    std::vector<Part> m_parts;
    bool m_valid = false;
    // the total of the parts as they are (asked for at each notification of a post)
    std::optional<std::optional<double>> m_total;
    // The row left the edit state: the rows' change that follows is the post of the current row.
    bool m_posting = false;
    TableState m_lastState = TableState::Inactive;
};

}   // namespace kelvara
