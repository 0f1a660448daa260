#pragma once
// RoomDefaultsDialog: "Значения по умолчанию" — what a new room of the project gets: room
// temperature, people per m², outdoor air per person, lighting level, wall colour, roof kind and the
// glazing, wall and roof constructions chosen from their catalogs (the entry's K and Kα or mass
// are taken with its name, as a pick into a room takes them). With a project open it edits the
// project's defaults (one undo step; "Использовать эти значения и для новых проектов" keeps them
// for new projects too), with none the program's that new projects take. Created once; prepare()
// before each show.

#include "model/RoomDefaults.h"
#include "platform/UserPrompt.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kelvara {

class Table;

class RoomDefaultsDialog : public QDialog {
    Q_OBJECT
public:
    // The catalogs of glazing, walls and roofs the choices come from (owned by the reference store).
    RoomDefaultsDialog(UserPrompt &prompt, Table &glazing, Table &walls, Table &roofs, QWidget *parent = nullptr);

    // Shows `values`; `forProject`: they are the open project's (the check box for new projects shown).
    void prepare(const RoomDefaults &values, bool forProject);
    // After "ОК": the values taken, and whether they are also for new projects.
    const RoomDefaults &values() const { return m_values; }
    bool alsoForNewProjects() const;

    QLineEdit *temperatureBox() const { return m_temp; }
    QLineEdit *peopleBox() const { return m_people; }
    QLineEdit *airBox() const { return m_air; }
    QComboBox *lightingBox() const { return m_lighting; }
    QComboBox *wallColourBox() const { return m_wallColour; }
    QComboBox *roofKindBox() const { return m_roofKind; }
    QComboBox *glazingBox() const { return m_glazingBox; }
    QComboBox *wallBox() const { return m_wallBox; }
    QComboBox *roofBox() const { return m_roofBox; }
    QCheckBox *forNewProjectsBox() const { return m_forNew; }
    QPushButton *okButton() const { return m_ok; }

    void confirm();

private:
    // The catalog's entries into the box, the first item "не задано"; `current` chosen (an entry no
    // longer in the catalog is kept as an item of its own).
    void fillCatalog(QComboBox *box, Table &catalog, int kind, const std::optional<CatalogChoice> &current);
    std::optional<CatalogChoice> chosen(QComboBox *box) const;
    void refuse(QWidget *box, const QString &text);

    UserPrompt &m_prompt;
    Table &m_glazing, &m_walls, &m_roofs;
    RoomDefaults m_values;
    QLineEdit *m_temp, *m_people, *m_air;
    QComboBox *m_lighting, *m_wallColour, *m_roofKind, *m_glazingBox, *m_wallBox, *m_roofBox;
    QCheckBox *m_forNew;
    QPushButton *m_ok;
};

}   // namespace kelvara
