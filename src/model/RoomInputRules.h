#pragma once
// RoomInputRules: the one table of the rules of a room's inputs, a row per stored field of
// RoomQuery that a designer types or picks. A row says
//   - the span the room editor's box and the JSON import accept (`range`), and whether the box
//     takes a fractional number or whole numbers with a step (`fractional`, `step`);
//   - for a choice field, its items (`choices`) and the field its item sets (`derivedField`, with
//     the value `derive` gives for an item; an orientation sets the item's index);
//   - what "new room" writes into it (`newRoom`; none: the field's default, or what the project
//     and the floor give: R_FLOWTEMP, R_ETAZH);
//   - the wider span a project file may hold (`stored`): values earlier versions let through are
//     opened, nonsense is refused.
// The room editor, the JSON import, the stored-value check of a project file and "new room" read
// it here. A new input is one more row (a record of its own takes rows of its own field names).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace kelvara {

struct ValueSpan {
    double low = 0;
    double high = 0;
    bool contains(double v) const { return v >= low && v <= high; }
};

struct RoomInputRule {
    QString field;
    std::optional<ValueSpan> range;   // typed or imported
    bool fractional = false;          // a box of fractional numbers (else whole numbers)
    int step = 1;                     // the step of a box of whole numbers
    const QStringList *choices = nullptr;
    QString derivedField;   // set by the choice
    std::function<std::optional<double>(const QString &item)> derive;
    QVariant newRoom;                  // invalid: "new room" does not write the field
    std::optional<ValueSpan> stored;   // what a project file may hold; none: the range declared
                                       // by the field (if any)
};

// Every rule, in the order "new room" writes its values.
const std::vector<RoomInputRule> &roomInputRules();
// The rule of a field; null for a field without one.
const RoomInputRule *roomInputRule(const QString &field);

}   // namespace kelvara
