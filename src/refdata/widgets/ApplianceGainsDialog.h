#pragma once
// ApplianceGainsDialog: "Дополнительные теплопритоки" — the heat of a room's equipment. The gain grid has
// one row per equipment kind of "db_dopistochnik.xml" (rebuilt at every showing, so kinds added
// in "Другие источники" are offered at once) with the columns: a narrow fixed column,
// "Наименование", the heat per unit, "Кол-во, шт" (spin editor 0 … 1000), "Теплопритоки, Вт"
// (count × heat per unit), "Локализация тепла" (drop-down) with its coefficient, the kind's Kτ and
// the row's design heat (row heat × localisation coefficient × Kτ). The non-simultaneity
// coefficient (0 … 1 in steps of 0.1; 1 when created or left blank) keeps its value between
// showings. With the rooms' equipment lists given (setEquipmentLists), a showing brings back the
// current room's counts, localisations and coefficient; a kind the room holds that is no longer in
// the equipment table is shown as a row of its own, with the heat and Kτ the room keeps. Rows the
// room does not hold start at 0 and "Без локализации". The result
// (sourcesGain) follows every change, and beside it the line that forms it — the sum of the rows'
// design heat times the non-simultaneity coefficient — so the figures shown add up to it.
//
// "ОК" stores the room's list (the rows with a count), puts the current room row into editing,
// sets RES_DRUGOE to the result and posts the row, so the room is recalculated; a post that is
// refused is reported, the row and the list get back their previous values and the dialog stays
// open. "Отмена" changes nothing.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvara {

class Table;
class UserPrompt;

class ApplianceGainsDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { Fixed, Name, Count, RowHeat, PerUnit, LocalisationK, Localisation, Kt, DesignHeat, ColumnCount };

    ApplianceGainsDialog(Table &sources, Table &room, UserPrompt *prompt, QWidget *parent = nullptr);

    // The rooms' equipment lists (RoomEquipment.h); none: the counts are not kept.
    void setEquipmentLists(Table *lists) { m_lists = lists; }
    // The showing routine: the grid rebuilt from the equipment table (and the room's list), the
    // result computed.
    void prepare();

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *resultBox() const { return m_resultBox; }
    // "= S Вт × k": the sum of the rows' design heat and the non-simultaneity coefficient.
    QLabel *sumLabel() const { return m_sumLabel; }
    QDoubleSpinBox *coefficientBox() const { return m_coefficient; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    double result() const { return m_result; }

    // What the editors do, for row r of the kinds (from 0): a count typed or spun, a localisation
    // chosen (index into heatLocalisations()).
    void setCount(int row, int count);
    void setLocalisation(int row, int index);

private:
    void cellChanged(int row, int column);
    void recomputeRow(int row);
    void recomputeGain();
    void confirm();
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void fillRow(int row, const QString &name, const QString &perUnit, const QString &kt);
    int roomKey() const;

    Table &m_sources;
    Table &m_room;
    Table *m_lists = nullptr;
    UserPrompt *m_prompt;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_resultBox = nullptr;
    QLabel *m_sumLabel = nullptr;
    QDoubleSpinBox *m_coefficient = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    double m_result = 0;
    bool m_filling = false;
};

}   // namespace kelvara
