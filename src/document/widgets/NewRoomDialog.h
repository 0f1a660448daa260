#pragma once
// NewRoomDialog: "Новое помещение". The grid of the room-name list (reloaded at each showing),
// and the boxes "Номер:", "Наименование:" and "Температура вн.:" of the new room. The list's
// current row fills the name and temperature boxes; "ОК" is enabled exactly when the three boxes
// are not blank. "ОК" adds the room through the project document; a number that exists already
// is refused, the box then proposes one more than the last number, and the dialog stays open.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace kelvara {

class ProjectDocument;
class Table;
class TableGridModel;
class UserPrompt;

class NewRoomDialog : public QDialog {
    Q_OBJECT
public:
    // `reload` reloads the room-name list from its file; false when that failed.
    NewRoomDialog(ProjectDocument &doc, UserPrompt &prompt, Table &roomNames, std::function<bool()> reload,
                  QWidget *parent = nullptr);

    // The steps of showing the dialog for a room of `floorName`.
    void prepare(const QString &floorName);
    // "ОК": adds the room and accepts the dialog, or keeps it open.
    void confirm();

    QTableView *grid() const { return m_grid; }
    QLineEdit *numberBox() const { return m_number; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *temperatureBox() const { return m_temp; }
    QPushButton *okButton() const { return m_ok; }

    static constexpr int kMinTemperature = 14;
    static constexpr int kMaxTemperature = 28;   // as the room editor and the people tables

private:
    void takeListRow();
    void updateOk();

    ProjectDocument &m_doc;
    UserPrompt &m_prompt;
    Table &m_names;
    std::function<bool()> m_reload;
    QString m_floorName;
    TableGridModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_temp;
    QPushButton *m_ok;
};

}   // namespace kelvara
