#pragma once
// NewFloorDialog: "Новый этаж". The name of a new floor, typed or chosen from the floor-name
// templates: the arrow button drops down a menu rebuilt from the template table each time it
// opens (rows in the table's order, each item remembering its record number). Choosing an item
// makes that record current and copies its "Шаблон этажа" into the name box.

#include <QDialog>

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kelvara {

class Table;

class NewFloorDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewFloorDialog(QWidget *parent = nullptr);

    // The template table of the floor-name template dialog (may be null: an empty menu).
    void setTemplateTable(Table *templates) { m_templates = templates; }

    // The steps of showing the dialog: the name box emptied, "ОК" disabled.
    void prepare();
    QString name() const;

    QLineEdit *nameBox() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QToolButton *templateButton() const { return m_arrow; }
    QMenu *templateMenu() const { return m_menu; }
    // Rebuilds the template menu as its drop-down does.
    void rebuildTemplateMenu();

private:
    void updateOk();

    Table *m_templates = nullptr;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QToolButton *m_arrow;
    QMenu *m_menu;
};

}   // namespace kelvara
