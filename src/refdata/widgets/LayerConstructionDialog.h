#pragma once
// LayerConstructionDialog: "Теплотехнический расчет непрозрачных ограждений", the layer dialog.
// A wall or roof construction is composed as a stack of layers taken from the materials base,
// each with a thickness typed by the user; the dialog shows αв, αн for the open project's wind
// speed, the construction's K, and on "OK" stores the construction into the wall or roof catalog
// (insert at the current position, or rewrite the current entry).
//
// Opened only by the catalog dialogs: requestAdd() / requestEdit() set the mode and the target
// catalog; prepare() runs the showing routine.

#include "refdata/LayerTable.h"
#include "refdata/widgets/DialogRunner.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvara {

class ReferenceStore;
class ReferenceTable;
class TableGrid;
class MaterialPickerDialog;
class UserPrompt;

class LayerConstructionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    LayerConstructionDialog(ReferenceStore &store, UserPrompt *prompt, DialogRunner runner = execRunner(),
                            QWidget *parent = nullptr);

    // Add: the layer table emptied, mode add for the catalog.
    void requestAdd(ReferenceTable &catalog);
    // Edit: the layers of the catalog's current entry (BASE_BLOB), its name and its K_TP. False
    // (nothing changed, a message shown) when the entry's layer list cannot be read.
    bool requestEdit(ReferenceTable &catalog);
    // Each showing: αн and αв, every layer's computed fields current, the first layer current,
    // the name of a construction without layers "Безымянное ограждение".
    void prepare();

    // The buttons' actions.
    void addLayer();      // "+": the material picker
    void removeLayer();   // "-": the current layer, without asking
    void confirm();       // "OK"
    void showSource();    // the source message

    Mode mode() const { return m_mode; }
    ReferenceTable *targetCatalog() const { return m_target; }
    LayerTable &layers() { return m_layers; }
    MaterialPickerDialog *materialPicker() const { return m_picker; }
    TableGrid *grid() const { return m_grid; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *alphaInBox() const { return m_alphaIn; }
    QLineEdit *alphaOutBox() const { return m_alphaOut; }
    QLabel *coefficientLabel() const { return m_k; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *sourceButton() const { return m_source; }

    static QString sourceText();
    static QString unnamed() { return QStringLiteral("Безымянное ограждение"); }

private:
    void showCoefficient();
    void nameChanged(const QString &text);
    double windSpeed() const;

    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    DialogRunner m_runner;
    LayerTable m_layers;
    Mode m_mode = Mode::Add;
    ReferenceTable *m_target = nullptr;
    bool m_applyingThickness = false;

    MaterialPickerDialog *m_picker = nullptr;
    TableGrid *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_alphaIn = nullptr;
    QLineEdit *m_alphaOut = nullptr;
    QLabel *m_k = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_minus = nullptr;
    QToolButton *m_source = nullptr;
};

}   // namespace kelvara
