#pragma once
// unitLabel / withUnit: the unit of a value shown after its box, for rows whose caption carries
// no unit ("Температура:" [23] °C). The label is named after the box ("<box name>Unit").

#include <QHBoxLayout>
#include <QLabel>

namespace kelvara {

inline QLabel *unitLabel(QWidget *box, const QString &unit)
{
    auto *label = new QLabel(unit, box->parentWidget());
    label->setObjectName(box->objectName() + QStringLiteral("Unit"));
    return label;
}

// The box and its unit in a row of their own, for a form layout.
inline QHBoxLayout *withUnit(QWidget *box, const QString &unit)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(unitLabel(box, unit));
    row->addStretch(1);
    return row;
}

}   // namespace kelvara
