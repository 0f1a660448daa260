#pragma once
// AssignConstructionDialog: "Назначить конструкцию" for the rooms selected in the building tree —
// what to assign (glazing, sun protection, walls, roof) and the catalog entry, listed in the
// catalog's order. The caller copies the entry into the rooms.

#include "document/ConstructionAssign.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kelvara {

class Table;

class AssignConstructionDialog : public QDialog {
    Q_OBJECT
public:
    // `catalogOf` gives the catalog of a kind.
    AssignConstructionDialog(std::function<Table &(AssignKind)> catalogOf, QWidget *parent = nullptr);

    // Before each showing: the number of rooms it applies to; the entries are listed afresh.
    void prepare(int rooms);
    AssignKind kind() const;
    void setKind(AssignKind kind);
    int position() const;   // the chosen entry's position in the catalog, -1 if none

    QComboBox *kindBox() const { return m_kind; }
    QListWidget *entries() const { return m_entries; }
    QPushButton *okButton() const { return m_ok; }

private:
    void fill();

    std::function<Table &(AssignKind)> m_catalogOf;
    QLabel *m_rooms;
    QComboBox *m_kind;
    QListWidget *m_entries;
    QPushButton *m_ok;
};

}   // namespace kelvara
