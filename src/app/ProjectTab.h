#pragma once
// ProjectTab: the "Проект" tab — the project's city and design temperature, the descriptive data
// bound to the project row (typing puts the row into edit state; the next save or change of city
// stores it), the address-book buttons and the read-only atmosphere choice.

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kelvara {

class ProjectDocument;

class ProjectTab : public QWidget {
    Q_OBJECT
public:
    explicit ProjectTab(ProjectDocument &doc, QWidget *parent = nullptr);

    QLineEdit *cityBox() const { return m_city; }
    QLineEdit *temperatureBox() const { return m_temp; }
    QToolButton *changeCityButton() const { return m_changeCity; }
    QLineEdit *executorBox() const { return m_executor; }
    QDateEdit *dateBox() const { return m_date; }
    QLineEdit *companyBox() const { return m_company; }
    QLineEdit *addressBox() const { return m_address; }
    QPushButton *addressBookButton() const { return m_addressBook; }
    QPushButton *addToAddressBookButton() const { return m_addToBook; }
    QRadioButton *clearAtmosphere() const { return m_clear; }
    QRadioButton *industrialAtmosphere() const { return m_industrial; }
    QPushButton *buildingLoadButton() const { return m_buildingLoad; }
    QPushButton *buildingIdChartButton() const { return m_buildingIdChart; }

    // The address-book buttons work once the address book is connected; they follow the project.
    void setAddressBookAvailable(bool on);

    // Shows item 0 ("Чистая атмосфера") when true, item 1 otherwise.
    void showAtmosphere(bool isClear);

signals:
    void changeCityRequested();
    void buildingLoadRequested();
    void buildingIdChartRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow();
    void write(const QString &field, const QVariant &value);

    ProjectDocument &m_doc;
    QLineEdit *m_city;
    QLineEdit *m_temp;
    QToolButton *m_changeCity;
    QLineEdit *m_executor;
    QDateEdit *m_date;
    QLineEdit *m_company;
    QLineEdit *m_address;
    QPushButton *m_addressBook;
    QPushButton *m_addToBook;
    QRadioButton *m_clear;
    QRadioButton *m_industrial;
    QPushButton *m_buildingLoad;
    QPushButton *m_buildingIdChart;
    bool m_showing = false;
    bool m_bookAvailable = false;
};

}   // namespace kelvara
