#pragma once
// CityPicker: the part the new-project and change-city dialogs share — the grid of cities with
// its one column " Город", the search box "Поиск:" with its clear button, and the read-only
// boxes "Температура:", "Широта:", "Влажность:" and "Ветер:" of the city under the cursor, each
// followed by its unit (°C, °, %, м/с).
//
// Search: every change of the text moves to the first city whose name starts with it, ignoring
// case; an empty text moves to the first city; no match leaves the cursor where it is.

#include "platform/Table.h"

#include <QWidget>

class QLineEdit;
class QTableView;
class QToolButton;

namespace kelvara {

class TableGridModel;

class CityPicker : public QWidget {
    Q_OBJECT
public:
    explicit CityPicker(Table &cities, QWidget *parent = nullptr);

    Table &cities() const { return m_cities; }
    QLineEdit *searchBox() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *temperatureBox() const { return m_temp; }
    QLineEdit *latitudeBox() const { return m_lat; }
    QLineEdit *humidityBox() const { return m_hum; }
    QLineEdit *windBox() const { return m_wind; }

    // Moves to the first city whose name starts with `prefix`, ignoring case.
    bool moveToPrefix(const QString &prefix);

signals:
    // The city under the cursor changed (or its values did).
    void cityChanged();

private:
    void search(const QString &text);
    void showValues();

    Table &m_cities;
    TableGridModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QLineEdit *m_temp;
    QLineEdit *m_lat;
    QLineEdit *m_hum;
    QLineEdit *m_wind;
};

}   // namespace kelvara
