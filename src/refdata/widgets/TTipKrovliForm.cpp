#include "refdata/widgets/TTipKrovliForm.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

TTipKrovliForm::TTipKrovliForm(ReferenceStore &store, TTeplotexForm *layers, UserPrompt *prompt, DialogRunner runner, QWidget *parent)
    : ConstructionCatalogForm(store, store.roofs(), false, layers, prompt, std::move(runner), parent)
{
}

} // namespace kelvara
