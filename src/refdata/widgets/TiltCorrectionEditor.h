#pragma once
// TiltCorrectionEditor: "Коэффициенты коррекции для наклонной поверхности" — the tilt corrections
// "db_ugol_korect.xml" sorted by Ugol, shown only: Ugol and k3, k4 under "Корректирующий
// коэффициент"; no navigator. The button "Источник" names the handbook the table comes from.

#include "refdata/widgets/ReferenceEditForm.h"

class QPushButton;

namespace kelvara {

class ReferenceStore;

class TiltCorrectionEditor : public ReferenceEditForm {
    Q_OBJECT
public:
    TiltCorrectionEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent = nullptr);

    QPushButton *sourceButton() const { return m_source; }
    // The text of the source message.
    static QString sourceText();

private:
    UserPrompt *m_prompt;
    QPushButton *m_source = nullptr;
};

}   // namespace kelvara
