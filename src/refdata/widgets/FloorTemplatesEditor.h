#pragma once
// FloorTemplatesEditor: "Шаблоны этажей" — the floor name templates "db_floor_template.xml", sorted by
// Позиция: the columns "Шаблон этажа" and "Позиция"; the navigator with first, prior, next, last,
// insert and delete; values typed into the grid, a row posted when the user moves to another row
// (or closes the dialog); the common delete question. A template must be given and must not be
// in the list already. The new-floor dialog reads this table in memory, so changes show at once.

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class FloorTemplatesEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    FloorTemplatesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
