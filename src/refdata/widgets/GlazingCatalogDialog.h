#pragma once
// GlazingCatalogDialog: "Тип остекления" — the glazing catalog "db_tip_svetoproz.xml" in the common
// editing form: all nine navigator buttons, the columns Typ, Teploperedacha,
// Teplopropuskanie and, when the file provides it, Kzatenenija; rows sorted by Typ; a status bar
// with "Загружен: " and the file's path, or "Ошибка загрузки базы данных".

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class GlazingCatalogDialog : public ReferenceEditForm {
    Q_OBJECT
public:
    GlazingCatalogDialog(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    // Before each showing: the first entry current, the status line from the store.
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
