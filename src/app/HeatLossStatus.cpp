/*
 * Shows the building's winter heat-loss total in a status-bar label. Changes to the room table and
 * the document's heat-loss, open and close signals all call refreshLater, which queues a single
 * zero-delay refresh. m_pending drops further calls until that refresh runs, so a burst of signals
 * forms the text only once.
 */
#include "app/HeatLossStatus.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"

#include <QTimer>

namespace kelvara {

HeatLossStatus::HeatLossStatus(ProjectDocument &doc, QWidget *parent) : QLabel(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("StatusHeatLoss"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setMinimumWidth(200);
    setToolTip(QStringLiteral("Теплопотери здания: сумма теплопотерь всех помещений (зимний расчет)"));
    connect(&doc.RoomQuery, &Table::rowsChanged, this, &HeatLossStatus::refreshLater);
    connect(&doc.RoomQuery, &Table::fieldChanged, this, &HeatLossStatus::refreshLater);
    connect(&doc.RoomQuery, &Table::currentChanged, this, &HeatLossStatus::refreshLater);
    connect(&doc, &ProjectDocument::heatLossChanged, this, &HeatLossStatus::refreshLater);
    connect(&doc, &ProjectDocument::projectOpened, this, &HeatLossStatus::refreshLater);
    connect(&doc, &ProjectDocument::projectClosed, this, &HeatLossStatus::refreshLater);
}

void HeatLossStatus::refreshLater()
{
    // A refresh is already queued and will see the latest state.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        refresh();
    });
}

void HeatLossStatus::refresh()
{
    // Without a project the label is left empty.
    if (!m_doc.hasProject()) {
        clear();
        return;
    }
    // An empty result shows the "нет t_н" text instead of a number; a total of 12345.678 is
    // rounded to 12345.68 before it is formatted.
    const std::optional<BuildingHeatLoss> b = buildingHeatLoss(m_doc);
    // watts as the summer total shows them: to 0.01 W, shortest form, grouped
    setText(b ? QStringLiteral("Теплопотери: %1 Вт").arg(formatGrouped(roundTo(b->total, 2)))
              : QStringLiteral("Теплопотери: нет t_н"));
}

}   // namespace kelvara
