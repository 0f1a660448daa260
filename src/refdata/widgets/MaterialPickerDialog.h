#pragma once
// MaterialPickerDialog: "Список строительных материалов", the material picker of the layer dialog.
// Its tree is rebuilt at each showing from the five material tables as they are in
// memory: the groups as top-level nodes, each with one node per material: its name (also as the
// node's tool tip), λ А and the density in columns. A search box filters the materials by name;
// the groups open and close as the user left them at the last showing (closed at the first).
// "OK" — enabled only while a material is selected — appends the material as
// a layer of the layer table and closes with OK; a material without a positive conductivity (or
// with a negative density) is refused with a message and nothing is appended. "Отмена" closes.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kelvara {

class LayerTable;
class PickerSearch;
class ReferenceStore;
class UserPrompt;

class MaterialPickerDialog : public QDialog {
    Q_OBJECT
public:
    MaterialPickerDialog(ReferenceStore &store, LayerTable &layers, UserPrompt *prompt, QWidget *parent = nullptr);

    void prepare();
    void confirm();

    // The selected material: its group 1..5 and its position in the group, or false.
    bool selectedMaterial(int *group, int *position) const;
    // Selects a node: group 1..5, position -1 for the group node itself.
    void select(int group, int position);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void fill();

    ReferenceStore &m_store;
    LayerTable &m_layers;
    UserPrompt *m_prompt;
    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_search = nullptr;
    PickerSearch *m_searcher = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}   // namespace kelvara
