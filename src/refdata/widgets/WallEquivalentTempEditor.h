#pragma once
// WallEquivalentTempEditor: "Эквивалентные расчетные разности темеператур для наружных стен здания" — tabs
// "Легкое", "Средней тяжести", "Тяжелое" over the light, medium and heavy wall tables, each
// sorted by Orientacija, with Orientacija and the hours "6" … "18" under "Часы суток". Nine
// navigator buttons, the common delete question in all three. Edits are written back at program
// end; the wall profiles of the calculation take them at the next start.

#include "refdata/widgets/ReferenceTabsForm.h"

namespace kelvara {

class ReferenceStore;

class WallEquivalentTempEditor : public ReferenceTabsForm {
    Q_OBJECT
public:
    WallEquivalentTempEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
};

}   // namespace kelvara
