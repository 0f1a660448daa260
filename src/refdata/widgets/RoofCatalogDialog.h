#pragma once
// RoofCatalogDialog: "Непрозрачные ограждения. Кровля" — the roof catalog (see ConstructionCatalogForm).

#include "refdata/widgets/ConstructionCatalogForm.h"

namespace kelvara {

class RoofCatalogDialog : public ConstructionCatalogForm {
    Q_OBJECT
public:
    RoofCatalogDialog(ReferenceStore &store, LayerConstructionDialog *layers, UserPrompt *prompt,
                      DialogRunner runner = execRunner(), QWidget *parent = nullptr);
};

}   // namespace kelvara
