#pragma once
// ConstructionCatalogForm: what the wall catalog WallCatalogDialog and the roof catalog RoofCatalogDialog
// share — a read-only grid of the catalog in file order (NAME_OGR, K_TP, MASSA_UD) and
// the buttons "Редактировать...", "Добавить...", "Удалить..." and "Закрыть". Editing and adding go
// through the layer dialog LayerConstructionDialog; deleting asks its own question. Each showing
// recomputes K_TP for the open project's wind speed and makes the first entry current.

#include "refdata/widgets/DialogRunner.h"
#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;
class LayerConstructionDialog;

class ConstructionCatalogForm : public ReferenceEditForm {
    Q_OBJECT
public:
    ConstructionCatalogForm(ReferenceStore &store, ReferenceTable &catalog, bool walls, LayerConstructionDialog *layers,
                            UserPrompt *prompt, DialogRunner runner, QWidget *parent = nullptr);

    void prepare();
    void editEntry();     // "Редактировать..."
    void addEntry();      // "Добавить..."
    void deleteEntry();   // "Удалить..."

    ReferenceTable &catalog() const { return m_catalog; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }

    static QString deleteQuestion();

private:
    void updateButtons();

    ReferenceStore &m_store;
    ReferenceTable &m_catalog;
    LayerConstructionDialog *m_layers;
    UserPrompt *m_prompt;
    DialogRunner m_runner;
    QPushButton *m_edit = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
};

}   // namespace kelvara
