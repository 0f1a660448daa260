#pragma once
// "Укажите тип здания": the clean or industrial atmosphere of a new project, as the new-project
// and model-import dialogs ask it (clean chosen first).

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace kelvara {

struct BuildingTypeBox {
    QGroupBox *group = nullptr;
    QRadioButton *clear = nullptr;
    QRadioButton *industrial = nullptr;

    static BuildingTypeBox make(QWidget *parent)
    {
        BuildingTypeBox b;
        b.group = new QGroupBox(QStringLiteral("Укажите тип здания"), parent);
        b.group->setObjectName(QStringLiteral("BuildingTypeGroup"));
        b.clear = new QRadioButton(QStringLiteral("Чистая атмосфера"), b.group);
        b.industrial = new QRadioButton(QStringLiteral("Промышленный район (загрязненная атмосфера)"), b.group);
        b.clear->setChecked(true);
        auto *layout = new QGridLayout(b.group);
        layout->addWidget(b.clear, 0, 0);
        layout->addWidget(b.industrial, 0, 1);
        return b;
    }
};

}   // namespace kelvara
