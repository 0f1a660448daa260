#pragma once
// CitiesEditor: the city table "db_klimat_rus.xml", read-only — a grid sorted by City with the
// columns City (fixed width), Shirota, RashetT, T95, T98, ABSMAX, MIDMAX, AMP, Vlaga, Skorost; the
// navigator shows its nine buttons of which only the four movement buttons work. The caption
// counts the cities ("Редактирование базы данных городов. Количество городов в базе: " N) and
// follows every change of the current row or the data; a table that could not be loaded gives
// "База данных городов - Ошибка загрузки базы данных".

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class CitiesEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    CitiesEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    void updateCaption();
    ReferenceStore &m_store;
};

}   // namespace kelvara
