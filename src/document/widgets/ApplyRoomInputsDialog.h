#pragma once
// ApplyRoomInputsDialog: "Применить к выделенным помещениям" — which groups of the current room's
// inputs go to other rooms, how the quantities per area go (as they stand or as rates), and to which
// rooms: those selected in the building tree or every room of a floor. The choice of groups and
// rates is kept from one showing to the next. The caller applies it (document/RoomInputsApply.h).

#include "document/RoomInputsApply.h"

#include <QDialog>
#include <QList>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kelvara {

class ApplyRoomInputsDialog : public QDialog {
    Q_OBJECT
public:
    struct Floor {
        int key = 0;
        QString name;
        QList<int> rooms;   // R_INC of its rooms, the source left out
    };

    explicit ApplyRoomInputsDialog(QWidget *parent = nullptr);

    // Before each showing: the source room, the rooms selected in the tree (the source left out),
    // the floors and the source's floor (chosen when no other room is selected).
    void prepare(const SourceInputs &source, const QList<int> &selected, const QList<Floor> &floors, int sourceFloor);

    ApplyChoice choice() const;
    QList<int> targets() const;

    QCheckBox *groupBox(RoomInputGroup g) const { return m_groups[size_t(g)]; }
    QComboBox *peopleRateBox() const { return m_peopleRate; }
    QComboBox *airRateBox() const { return m_airRate; }
    QComboBox *winterAirRateBox() const { return m_winterAirRate; }
    QRadioButton *selectedRoomsButton() const { return m_toSelected; }
    QRadioButton *floorButton() const { return m_toFloor; }
    QComboBox *floorBox() const { return m_floor; }
    QPushButton *okButton() const { return m_ok; }

private:
    void refresh();
    // Items the source cannot give are disabled with the reason as their hint.
    void offerRates(QComboBox *box, const QList<QPair<QString, QString>> &itemsAndWhyNot);

    QLabel *m_source;
    std::array<QCheckBox *, kRoomInputGroups> m_groups{};
    std::array<QLabel *, kRoomInputGroups> m_values{};
    QComboBox *m_peopleRate;
    QComboBox *m_airRate;
    QComboBox *m_winterAirRate;
    QRadioButton *m_toSelected;
    QRadioButton *m_toFloor;
    QComboBox *m_floor;
    QLabel *m_floorRooms;
    QPushButton *m_ok;
    QList<int> m_selected;
    QList<Floor> m_floors;
    std::optional<SourceInputs> m_sourceInputs;
};

}   // namespace kelvara
