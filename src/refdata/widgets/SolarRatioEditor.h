#pragma once
// SolarRatioEditor: "Отношения максимальных напряжений солнечной радиации" — the ratios of solar
// radiation intensities "sol_nap_rus.xml" sorted by Shirota: Shirota, the eight orientations under
// "Отношение µ для стен, ориентированных на страны света" and IntG. Nine navigator buttons, the
// common delete question. Edits are used by the next loading of a project's solar tables and are
// written back at program end.

#include "refdata/widgets/ReferenceEditForm.h"

namespace kelvara {

class ReferenceStore;

class SolarRatioEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    SolarRatioEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

private:
    ReferenceStore &m_store;
};

}   // namespace kelvara
