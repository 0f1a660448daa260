/*
 * Links a detail table to a master. The detail's view keeps only rows whose detail field equals
 * the master's current value. The detail returns to its first row when the master moves or that
 * master field changes.
 */
#include "platform/Table.h"

namespace kelvara {

// ---- Master/detail ------------------------------------------------------------------------------

void Table::setMasterLink(Table *master, const QString &masterField, const QString &detailField)
{
    if (m_masterConn)
        disconnect(m_masterConn);
    m_master = master;
    m_detailField = detailField;
    m_masterField = masterField;
    if (m_master) {
        m_masterConn = connect(m_master, &Table::currentChanged, this, &Table::onMasterChanged);
        connect(m_master, &Table::fieldChanged, this, [this](int pos) {
            if (!m_masterField.isEmpty() && m_master && pos == m_master->fieldIndex(m_masterField))
                onMasterChanged();
        });
    }
    invalidateView();
    first();
}

void Table::setMasterField(const QString &masterField)
{
    m_masterField = masterField;
    invalidateView();
    // Resetting to -1 makes first report a change even when the cursor was already on the first
    // row.
    m_cur = -1;
    first();
    notifyRows();
    notifyCurrent();
}

void Table::onMasterChanged()
{
    if (m_masterField.isEmpty())
        return;
    if (isEditing())
        cancel();
    showFromFirstRow();
}

}   // namespace kelvara
