#pragma once
// The dialogs of the import of a building model: the city of the new project (the city grid and
// search of the new-project dialog with its building type) and the summary shown before the
// project opens (rooms, floors, what was merged or left out, warnings).

#include "bim/BuildingMapping.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kelvara {

class CityPicker;
class Table;

class ImportModelDialog : public QDialog {
    Q_OBJECT
public:
    // `reload` reloads the city table from its file; false when that failed.
    ImportModelDialog(Table &cities, std::function<bool()> reload, QWidget *parent = nullptr);

    // Before each showing: the city table reloaded and the model's name shown; false when the
    // table could not be loaded.
    bool prepare(const QString &modelName);
    // The row of the chosen city in the city table's view.
    int cityRow() const;
    bool isClear() const;
    // The mass class of the walls and roofs whose layers the model does not describe ("Средняя"
    // until another is chosen).
    ImportMass massClass() const;
    QRadioButton *massButton(ImportMass c) const;

    CityPicker *picker() const { return m_picker; }
    QPushButton *okButton() const { return m_ok; }
    QRadioButton *industrialAtmosphere() const { return m_industrial; }

private:
    void updateOk();

    Table &m_cities;
    std::function<bool()> m_reload;
    QLabel *m_model;
    CityPicker *m_picker;
    QRadioButton *m_clear;
    QRadioButton *m_industrial;
    QRadioButton *m_mass[3] = {};
    QPushButton *m_ok;
};

// "ОК" opens the project, "Отмена" leaves the open project as it was.
class ImportSummaryDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportSummaryDialog(QWidget *parent = nullptr);

    void show(const MappedBuilding &building, const QString &modelName, const QString &city);
    QString summaryText() const;
    QString detailsText() const;
    QPushButton *okButton() const { return m_ok; }

private:
    QLabel *m_summary;
    QPlainTextEdit *m_details;
    QPushButton *m_ok;
};

}   // namespace kelvara
