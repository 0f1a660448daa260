#include "refdata/widgets/WallCatalogDialog.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

WallCatalogDialog::WallCatalogDialog(ReferenceStore &store, LayerConstructionDialog *layers, UserPrompt *prompt,
                                     DialogRunner runner, QWidget *parent)
    : ConstructionCatalogForm(store, store.walls(), true, layers, prompt, std::move(runner), parent)
{}

}   // namespace kelvara
