#pragma once
// The "ОК" and "Отмена" buttons the dialogs of the building tree and the project share.

#include <QDialog>
#include <QFontMetrics>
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

    // The width a small dialog needs for its caption to show whole in the title bar (the title
    // font is at most a little larger than the dialog's; the icon and the window buttons beside).
    static int captionWidth(const QWidget *dialog)
    {
        QFont title = dialog->font();
        title.setBold(true);
        return QFontMetrics(title).horizontalAdvance(dialog->windowTitle()) + 150;
    }
};

}   // namespace kelvara
