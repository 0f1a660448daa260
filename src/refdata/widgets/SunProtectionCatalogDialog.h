#pragma once
// SunProtectionCatalogDialog: "Солнцезащитные устройства" — the sun-protection catalog "db_tip_zashity.xml" in the
// common editing form: nine navigator buttons, the columns Konsrukcia, Ksolnce, Kten
// (the two coefficients under "Коэффициент уменьшения поступления тепла"), sorted by Konsrukcia.

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class SunProtectionCatalogDialog : public ReferenceEditForm {
    Q_OBJECT
public:
    SunProtectionCatalogDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
