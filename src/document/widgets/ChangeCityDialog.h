#pragma once
// ChangeCityDialog: "Изменить населенный пункт". Moves the open project to another city of the
// dialog's own copy of the city table (reloaded at each showing, the cursor put on the project's
// city); the progress group shows the walk over the rooms that follows the change.

#include <QDialog>

#include <functional>

class QProgressBar;
class QPushButton;

namespace kelvara {

class CityPicker;
class ProjectDocument;
class Table;
class UserPrompt;

class ChangeCityDialog : public QDialog {
    Q_OBJECT
public:
    ChangeCityDialog(ProjectDocument &doc, UserPrompt &prompt, Table &cities, std::function<bool()> reload,
                     QWidget *parent = nullptr);

    void prepare();
    void confirm();

    CityPicker *picker() const { return m_picker; }
    QPushButton *okButton() const { return m_ok; }
    QProgressBar *progressBar() const { return m_progress; }

signals:
    void cityChanged();

private:
    ProjectDocument &m_doc;
    UserPrompt &m_prompt;
    Table &m_cities;
    std::function<bool()> m_reload;
    CityPicker *m_picker;
    QProgressBar *m_progress;
    QPushButton *m_ok;
};

}   // namespace kelvara
