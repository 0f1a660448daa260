#pragma once
// WallCatalogDialog: "Непрозрачные ограждения. Стены" — the walls catalog (see ConstructionCatalogForm).

#include "refdata/widgets/ConstructionCatalogForm.h"

namespace kelvara {

class WallCatalogDialog : public ConstructionCatalogForm {
    Q_OBJECT
public:
    WallCatalogDialog(ReferenceStore &store, LayerConstructionDialog *layers, UserPrompt *prompt,
                      DialogRunner runner = execRunner(), QWidget *parent = nullptr);
};

}   // namespace kelvara
