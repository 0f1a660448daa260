#pragma once
// RoomNamesEditor: "Редактирование базы данных помещений" — the room names "db_roomname.xml",
// sorted by RoomName, in the common editing form: RoomName, RoomTemp, RoomLightInt; the navigator
// without prior and next (insert and post hinted "Вставить запись", "Постредактирование"); the
// common delete question. A name must be given and must not be in the list already. The caption
// reports a list that could not be loaded. The new-room dialog reads its own copy of the file, so
// the changes are offered there from the next run on.

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class RoomNamesEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    RoomNamesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
