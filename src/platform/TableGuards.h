#pragma once
// Scope guards for the paired state changes of a table, so an exception between the two halves
// cannot leave a table switched: views frozen (disableControls / enableControls) and a detail
// table shown whole with its master link undone (setMasterField("") / setMasterField(field)).

#include "platform/Table.h"

namespace kelvara {

// The views of `table` stay frozen while the guard lives.
class FrozenViews {
public:
    explicit FrozenViews(Table &table) : m_table(table) { m_table.disableControls(); }
    ~FrozenViews() { m_table.enableControls(); }
    FrozenViews(const FrozenViews &) = delete;
    FrozenViews &operator=(const FrozenViews &) = delete;

private:
    Table &m_table;
};

// The detail table shows every row while the guard lives; afterwards it follows its master by the
// field it had, or by `fallback` when it had none.
class MasterLinkUndone {
public:
    explicit MasterLinkUndone(Table &detail, const QString &fallback = QString())
        : m_table(detail), m_field(detail.masterField().isEmpty() ? fallback : detail.masterField())
    {
        m_table.setMasterField(QString());
    }
    ~MasterLinkUndone() { m_table.setMasterField(m_field); }
    MasterLinkUndone(const MasterLinkUndone &) = delete;
    MasterLinkUndone &operator=(const MasterLinkUndone &) = delete;

private:
    Table &m_table;
    QString m_field;
};

}   // namespace kelvara
