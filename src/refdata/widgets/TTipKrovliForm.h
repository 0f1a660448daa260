#pragma once
// TTipKrovliForm: "Непрозрачные ограждения. Кровля" — the roof catalog (see ConstructionCatalogForm).

#include "refdata/widgets/ConstructionCatalogForm.h"

namespace kelvara {

class TTipKrovliForm : public ConstructionCatalogForm {
    Q_OBJECT
public:
    TTipKrovliForm(ReferenceStore &store, TTeplotexForm *layers, UserPrompt *prompt, DialogRunner runner = execRunner(),
         QWidget *parent = nullptr);
};

} // namespace kelvara
