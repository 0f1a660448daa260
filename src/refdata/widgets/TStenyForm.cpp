#include "refdata/widgets/TStenyForm.h"

#include "refdata/ReferenceStore.h"

namespace kelvara {

TStenyForm::TStenyForm(ReferenceStore &store, TTeplotexForm *layers, UserPrompt *prompt, DialogRunner runner, QWidget *parent)
    : ConstructionCatalogForm(store, store.walls(), true, layers, prompt, std::move(runner), parent)
{
}

} // namespace kelvara
