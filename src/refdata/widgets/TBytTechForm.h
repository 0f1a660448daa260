#pragma once
// TBytTechForm: "Дополнительные теплопритоки" — the heat of a room's equipment. The gain grid has
// one row per equipment kind of "db_dopistochnik.xml" (rebuilt at every showing, so kinds added
// in "Другие источники" are offered at once) with the columns: a narrow fixed column,
// "Наименование", "Кол-во, шт" (spin editor 0 … 1000), "Теплопритоки, Вт" (count × heat per
// unit), the hidden heat per unit, the hidden localisation coefficient, "Локализация тепла"
// (drop-down) and the hidden Kτ. The non-simultaneity coefficient (0 … 1 in steps of 0.1; 1 when
// created or left blank) keeps its value between showings; counts and localisations start at 0
// and "Без локализации" each time. The result (CountQ_dop) follows every change.
//
// "ОК" puts the current room row into editing, sets RES_DRUGOE to the result and posts the row,
// so the room is recalculated; a post that is refused is reported, the row gets back its previous
// value and the dialog stays open. "Отмена" changes nothing.

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvara {

class Table;
class UserPrompt;

class TBytTechForm : public QDialog {
    Q_OBJECT
public:
    enum Column { Fixed, Name, Count, RowHeat, PerUnit, LocalisationK, Localisation, Kt, ColumnCount };

    TBytTechForm(Table &sources, Table &room, UserPrompt *prompt, QWidget *parent = nullptr);

    // The showing routine: the grid rebuilt from the equipment table, the result computed.
    void prepare();

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *resultBox() const { return m_resultBox; }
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
    void CountQ_dop();
    void confirm();
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    Table &m_sources;
    Table &m_room;
    UserPrompt *m_prompt;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_resultBox = nullptr;
    QDoubleSpinBox *m_coefficient = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    double m_result = 0;
    bool m_filling = false;
};

} // namespace kelvara
