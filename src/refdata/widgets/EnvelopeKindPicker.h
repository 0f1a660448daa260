#pragma once
// EnvelopeKindPicker: "Выбор типа ограждения", the envelope picker. Opened by a "..." button
// of the room editor with a catalog kind (glazing, walls, roof) and a target (window 1..3,
// wall 1..3, the roof); its tree is rebuilt at each opening. "ОК" (enabled only while an entry is
// selected) copies the entry into the current room row and posts it, so the room is recalculated;
// "Отмена" changes nothing. Beside the names the tree shows K, Kα and the frame shading of a
// glazing, or K and the mass per area of a wall or roof.

#include "refdata/EnvelopePick.h"

#include "refdata/widgets/CatalogPickerDialog.h"
#include "refdata/widgets/CatalogTree.h"

namespace kelvara {

class Table;
class UserPrompt;

class EnvelopeKindPicker : public CatalogPickerDialog {
    Q_OBJECT
public:
    EnvelopeKindPicker(Table &glazing, Table &walls, Table &roofs, Table &room, UserPrompt *prompt,
                       QWidget *parent = nullptr);

    // Sets kind and target and rebuilds the tree from that catalog with its root caption
    // ("Окна", "Стены", "Кровля").
    void prepare(EnvelopeKind kind, int target);
    // "ОК": the selected entry into the room; closes the picker.
    void confirm() override;

    EnvelopeKind kind() const { return m_kind; }
    int target() const { return m_target; }
    Table &catalog() const;
    static QString rootCaption(EnvelopeKind kind);
    // The value columns of the tree for a catalog kind.
    static std::vector<CatalogColumn> columns(EnvelopeKind kind);

private:
    Table &m_glazing;
    Table &m_walls;
    Table &m_roofs;
    Table &m_room;
    UserPrompt *m_prompt;
    EnvelopeKind m_kind = EnvelopeKind::Glazing;
    int m_target = 1;
};

}   // namespace kelvara
