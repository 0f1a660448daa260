#pragma once
// SunProtectionPicker: " Солнцезащитные устройства ", the sun-protection picker. Its tree
// is rebuilt from the sun-protection catalog at each opening (root "Солнцезащита"). "OK" (enabled
// while an entry is selected) moves the catalog to the chosen entry and closes with the result OK;
// the room editor then copies the entry into the window. A catalog that no longer holds the chosen
// entry (changed since the tree was built) is told and closes with cancel, so nothing else is
// copied. "Отмена" closes with cancel. Beside the
// names the tree shows the coefficients of heat gain reduction in sun and in shade.

#include "refdata/widgets/CatalogPickerDialog.h"

namespace kelvara {

class Table;
class UserPrompt;

class SunProtectionPicker : public CatalogPickerDialog {
    Q_OBJECT
public:
    explicit SunProtectionPicker(Table &catalog, UserPrompt *prompt = nullptr, QWidget *parent = nullptr);

    void prepare();
    void confirm() override;

private:
    Table &m_catalog;
    UserPrompt *m_prompt;
};

}   // namespace kelvara
