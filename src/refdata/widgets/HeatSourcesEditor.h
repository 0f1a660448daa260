#pragma once
// HeatSourcesEditor: "Другие источники" — the list of equipment kinds "db_dopistochnik.xml", sorted by
// Naimenovanie, in the common editing form: the columns Naimenovanie, Teplopritok and Num with
// their hints, the navigator without prior and next, the common delete question. All three cells
// are required: a row with an empty cell is refused with "Пустые ячейки недопустимы!" and stays
// in editing, followed by the table's own report of the missing value.

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class HeatSourcesEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    HeatSourcesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
