#pragma once
// The "ОК" and "Отмена" buttons the dialogs of the building tree and the project share.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace kelvara {

struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr;

    // `cancelResult`: what "Отмена" returns (QDialog::Rejected).
    static DialogButtons make(QDialog *dialog)
    {
        DialogButtons b;
        b.ok = new QPushButton(QStringLiteral("ОК"), dialog);
        b.ok->setObjectName(QStringLiteral("OkButton"));
        b.ok->setDefault(true);
        b.cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
        b.cancel->setObjectName(QStringLiteral("CancelButton"));
        QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        b.row = new QHBoxLayout;
        b.row->addStretch(1);
        b.row->addWidget(b.ok);
        b.row->addWidget(b.cancel);
        return b;
    }
};

} // namespace kelvara
