#pragma once
// RoofEquivalentTempEditor: the roof equivalent temperature differences — tabs "Освещенные солнцем покрытия"
// ("db_equalt.xml") and "Затененные покрытия" ("db_equalt_ten.xml"), both sorted by
// Vid_Pokrytija, with Vid_Pokrytija, Ves_pokrytija and Chas6 … Chas18 under "Часы суток, ч".
// "Только чтение" (clear at creation) makes both grids read-only while ticked. Deleting a shaded
// row asks the common question, a sunlit row goes without one. The tables are read once: edits
// stay in this dialog, the roof profiles were filled at start-up.

#include "refdata/widgets/ReferenceTabsForm.h"

class QCheckBox;

namespace kelvara {

class ReferenceStore;

class RoofEquivalentTempEditor : public ReferenceTabsForm {
    Q_OBJECT
public:
    RoofEquivalentTempEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    QCheckBox *readOnlyBox() const { return m_readOnly; }

private:
    void setReadOnly(bool on);
    QCheckBox *m_readOnly = nullptr;
};

}   // namespace kelvara
