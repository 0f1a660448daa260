#include "refdata/widgets/SunProtectionCatalogDialog.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

namespace {

std::vector<TableColumn> sunColumns(const ReferenceTable &t)
{
    std::vector<TableColumn> out = ReferenceEditForm::columnsOf(t);
    for (TableColumn &c : out)
        c.width = c.field == u"Konsrukcia" ? 580 : 150;
    return out;
}

}   // namespace

SunProtectionCatalogDialog::SunProtectionCatalogDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.sunProtection(), sunColumns(store.sunProtection()), prompt, parent), m_store(store)
{
    setObjectName(QStringLiteral("SunProtectionCatalogDialog"));
    setWindowTitle(QStringLiteral("Солнцезащитные устройства"));
    showLoadFailure(store.sunProtection());
    resize(960, 480);
}

void SunProtectionCatalogDialog::prepare()
{
    ReferenceTable &t = m_store.sunProtection();
    try {
        t.checkBrowseOrPost();
    } catch (...) {
        t.cancel();
    }
    showLoadFailure(t);
}

}   // namespace kelvara
