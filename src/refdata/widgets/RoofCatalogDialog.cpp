/*
 * Roof catalog dialog: hands the store's roof table to ConstructionCatalogForm with the flag
 * false; everything else comes from the base form.
 */
#include "refdata/widgets/RoofCatalogDialog.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

RoofCatalogDialog::RoofCatalogDialog(ReferenceStore &store, LayerConstructionDialog *layers, UserPrompt *prompt,
                                     DialogRunner runner, QWidget *parent)
    : ConstructionCatalogForm(store, store.roofs(), false, layers, prompt, std::move(runner), parent)
{}

}   // namespace kelvara
