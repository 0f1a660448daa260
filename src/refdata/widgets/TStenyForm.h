#pragma once
// TStenyForm: "Непрозрачные ограждения. Стены" — the walls catalog (see ConstructionCatalogForm).

#include "refdata/widgets/ConstructionCatalogForm.h"

namespace kelvara {

class TStenyForm : public ConstructionCatalogForm {
    Q_OBJECT
public:
    TStenyForm(ReferenceStore &store, TTeplotexForm *layers, UserPrompt *prompt, DialogRunner runner = execRunner(),
         QWidget *parent = nullptr);
};

} // namespace kelvara
