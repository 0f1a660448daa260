#pragma once
// NewProjectDialog: "Новый проект". The city of the new project from the dialog's own copy of the
// city table (reloaded at each showing) and the building type, kept between uses. "ОК" is
// enabled exactly when the city under the cursor has a design temperature; it starts the project
// through the project document.

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace kelvara {

class CityPicker;
class ProjectDocument;
class Table;
class UserPrompt;

class NewProjectDialog : public QDialog {
    Q_OBJECT
public:
    // `reload` reloads the city table from its file; false when that failed.
    NewProjectDialog(ProjectDocument &doc, UserPrompt &prompt, Table &cities, std::function<bool()> reload,
                     QWidget *parent = nullptr);

    // The steps of showing the dialog.
    void prepare();
    // "ОК": confirms the new project and accepts the dialog.
    void confirm();

    CityPicker *picker() const { return m_picker; }
    QPushButton *okButton() const { return m_ok; }
    QRadioButton *clearAtmosphere() const { return m_clear; }
    QRadioButton *industrialAtmosphere() const { return m_industrial; }

signals:
    // A new project was started (after the document took the city's values).
    void projectConfirmed();

private:
    void updateOk();

    ProjectDocument &m_doc;
    UserPrompt &m_prompt;
    Table &m_cities;
    std::function<bool()> m_reload;
    CityPicker *m_picker;
    QRadioButton *m_clear;
    QRadioButton *m_industrial;
    QPushButton *m_ok;
};

}   // namespace kelvara
