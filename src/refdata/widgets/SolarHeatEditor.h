#pragma once
// SolarHeatEditor: the solar heat tables — nine tabs "24°" … "64°", each a grid over the table of
// that latitude sorted by Chas, with the columns Chas, the eight vertical orientations under
// "Вертикальные поверхности" (С, СВ, В, ЮВ, Ю, ЮЗ, З, СЗ), IntG and the eight shade flags under
// "Тень". All nine navigator buttons; deleting asks the common question. The tables are read
// once: edits are used by the next loading of a project's solar tables in this run and are never
// written back. The values are watts per m² of glazing, as the caption says.

#include "refdata/widgets/ReferenceTabsForm.h"

namespace kelvara {

class ReferenceStore;

class SolarHeatEditor : public ReferenceTabsForm {
    Q_OBJECT
public:
    SolarHeatEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    static std::vector<TableColumn> solarColumns();
};

}   // namespace kelvara
