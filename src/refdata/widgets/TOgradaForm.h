#pragma once
// TOgradaForm: "Выбор типа ограждения", the envelope picker. Opened by a "..." button
// of the room editor with a catalog kind (glazing, walls, roof) and a target (window 1..3,
// wall 1..3, the roof); its tree is rebuilt at each opening. "ОК" (enabled only while an entry is
// selected) copies the entry into the current room row and posts it, so the room is recalculated;
// "Отмена" changes nothing.

#include "refdata/EnvelopePick.h"

#include <QDialog>

class QPushButton;

namespace kelvara {

class CatalogTree;
class Table;
class UserPrompt;

class TOgradaForm : public QDialog {
    Q_OBJECT
public:
    TOgradaForm(Table &glazing, Table &walls, Table &roofs, Table &room, UserPrompt *prompt,
                QWidget *parent = nullptr);

    // Sets kind and target and rebuilds the tree from that catalog with its root caption
    // ("Окна", "Стены", "Кровля").
    void prepare(EnvelopeKind kind, int target);
    // "ОК": the selected entry into the room; closes the picker.
    void confirm();

    EnvelopeKind kind() const { return m_kind; }
    int target() const { return m_target; }
    Table &catalog() const;
    static QString rootCaption(EnvelopeKind kind);

    CatalogTree *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    Table &m_glazing;
    Table &m_walls;
    Table &m_roofs;
    Table &m_room;
    UserPrompt *m_prompt;
    EnvelopeKind m_kind = EnvelopeKind::Glazing;
    int m_target = 1;
    int m_position = -1;
    CatalogTree *m_tree = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace kelvara
