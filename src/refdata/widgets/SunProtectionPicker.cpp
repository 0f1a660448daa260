#include "refdata/widgets/SunProtectionPicker.h"

#include "refdata/EnvelopePick.h"
#include "platform/Table.h"
#include "platform/UserPrompt.h"
#include "refdata/widgets/CatalogTree.h"

#include <QPushButton>

namespace kelvara {

SunProtectionPicker::SunProtectionPicker(Table &catalog, UserPrompt *prompt, QWidget *parent)
    : CatalogPickerDialog(QStringLiteral("SunProtectionPicker"), QStringLiteral(" Солнцезащитные устройства "),
                          QStringLiteral("OK"), 460, parent),
      m_catalog(catalog),
      m_prompt(prompt)
{
    const QString title = QStringLiteral("Коэффициент уменьшения поступления тепла ");
    tree()->setColumns(QStringLiteral("Наименование солнцезащитной конструкции"),
                       {{QStringLiteral("Ksolnce"), QStringLiteral("На солнце"), title + QStringLiteral("на солнце")},
                        {QStringLiteral("Kten"), QStringLiteral("В тени"), title + QStringLiteral("в тени")}});
}

void SunProtectionPicker::prepare() { rebuildTree(m_catalog, QStringLiteral("Солнцезащита")); }

void SunProtectionPicker::confirm()
{
    if (!okButton()->isEnabled() || selectedPosition() < 0)
        return;
    // the room editor copies the catalog's current entry: it must be the one chosen
    QString failure;
    try {
        if (!moveCatalogTo(m_catalog, selectedPosition()))
            failure = QStringLiteral("Выбранного солнцезащитного устройства нет в базе данных: "
                                     "она изменилась. Откройте выбор снова.");
    } catch (const TableAbort &) {
        return;   // an edit of the catalog refused to end: the picker stays open
    } catch (const TableError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        if (m_prompt)
            m_prompt->notify(failure, QStringLiteral("Ошибка"), PromptIcon::Error);
        reject();
        return;
    }
    accept();
}

}   // namespace kelvara
