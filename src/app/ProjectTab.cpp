/*
 * Shows the current row of the document's QueryProjectData table and writes the user's edits back
 * into it. showRow refills every box from that row whenever the table announces a new current row,
 * a changed field or changed rows, and empties and disables the boxes when there is no row. Each
 * typed change goes through write, which puts the table into edit mode first. The city button and
 * both building buttons only emit the tab's signals, and the atmosphere buttons just follow the
 * document's atmosphereChanged. The address-book buttons need both a current row and
 * setAddressBookAvailable(true).
 */
#include "app/ProjectTab.h"

#include "app/HeatLossProjectGroup.h"
#include "document/ProjectDocument.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara {

namespace {
// The date box shows this day as an empty box: the project row has no date.
const QDate kNoDate(1899, 12, 30);
}

ProjectTab::ProjectTab(ProjectDocument &doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("ProjectTab"));

    // ---- Climate --------------------------------------------------------------------------------
    auto *climate = new QGroupBox(QStringLiteral(" Климатические данные "), this);
    // City and design temperature are read-only here; they change only through the table, after
    // the change-city button's request has been handled elsewhere.
    m_city = new QLineEdit(climate);
    m_city->setObjectName(QStringLiteral("CityEdit"));
    m_city->setReadOnly(true);
    m_changeCity = new QToolButton(climate);
    m_changeCity->setObjectName(QStringLiteral("ChangeCityButton"));
    m_changeCity->setText(QStringLiteral("..."));
    m_changeCity->setToolTip(QStringLiteral("Изменить населенный пункт..."));
    m_changeCity->setStatusTip(QStringLiteral("Изменить населенный пункт..."));
    m_temp = new QLineEdit(climate);
    m_temp->setObjectName(QStringLiteral("DesignTemperatureEdit"));
    m_temp->setReadOnly(true);
    m_temp->setMaximumWidth(90);
    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(m_city, 1);
    cityRow->addWidget(m_changeCity);
    auto *climateForm = new QFormLayout(climate);
    climateForm->addRow(QStringLiteral("Населенный пункт:"), cityRow);
    climateForm->addRow(QStringLiteral("Расчетная температура, °C:"), m_temp);

    // ---- Other data -----------------------------------------------------------------------------
    auto *other = new QGroupBox(QStringLiteral(" Прочие данные "), this);
    m_executor = new QLineEdit(other);
    m_executor->setObjectName(QStringLiteral("ExecutorEdit"));
    m_executor->setMaxLength(50);
    m_date = new QDateEdit(other);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_date->setCalendarPopup(true);
    // With kNoDate as the minimum, the special value text " " is shown exactly when the date
    // equals kNoDate, so a row without a date shows a blank box and the user cannot step below it.
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_date->setDate(kNoDate);
    m_date->setMaximumWidth(140);
    // an empty date opens its calendar at today's month, not at the earliest date it can hold
    m_date->calendarWidget()->installEventFilter(this);
    m_company = new QLineEdit(other);
    m_company->setObjectName(QStringLiteral("CompanyEdit"));
    m_company->setMaxLength(20);
    m_address = new QLineEdit(other);
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    m_address->setMaxLength(100);
    m_addressBook = new QPushButton(QStringLiteral("Адресная книга"), other);
    m_addressBook->setObjectName(QStringLiteral("AddressBookButton"));
    m_addressBook->setToolTip(QStringLiteral("Редактировать адресную книгу"));
    m_addressBook->setStatusTip(QStringLiteral("Редактировать адресную книгу"));
    m_addToBook = new QPushButton(QStringLiteral("Добавить в адресную книгу"), other);
    m_addToBook->setObjectName(QStringLiteral("AddToAddressBookButton"));
    // enabled once the address book is connected (setAddressBookAvailable)
    m_addressBook->setEnabled(false);
    m_addToBook->setEnabled(false);
    auto *otherForm = new QFormLayout;
    otherForm->addRow(QStringLiteral("Исполнитель:"), m_executor);
    otherForm->addRow(QStringLiteral("Дата:"), m_date);
    otherForm->addRow(QStringLiteral("Компания:"), m_company);
    otherForm->addRow(QStringLiteral("Адрес проекта:"), m_address);
    auto *bookRow = new QHBoxLayout;
    bookRow->addStretch(1);
    bookRow->addWidget(m_addressBook);
    bookRow->addWidget(m_addToBook);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addLayout(otherForm);
    otherLayout->addLayout(bookRow);

    // ---- Atmosphere (shown, not chosen here) ----------------------------------------------------
    auto *atmosphere = new QGroupBox(QStringLiteral(" Тип атмосферы "), this);
    atmosphere->setObjectName(QStringLiteral("AtmosphereGroup"));
    m_clear = new QRadioButton(QStringLiteral("Чистая атмосфера"), atmosphere);
    m_industrial = new QRadioButton(QStringLiteral("Промышленный район (загрязненная атмосфера)"), atmosphere);
    // Mouse-transparent and without focus, so neither button can be toggled by the user; only
    // showAtmosphere changes them.
    for (QRadioButton *r : {m_clear, m_industrial}) {
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->setFocusPolicy(Qt::NoFocus);
    }
    // Clear atmosphere is shown until the document first sends atmosphereChanged.
    m_clear->setChecked(true);
    auto *atmLayout = new QVBoxLayout(atmosphere);
    atmLayout->addWidget(m_clear);
    atmLayout->addWidget(m_industrial);

    // ---- The building's coincident load ---------------------------------------------------------
    auto *building = new QGroupBox(QStringLiteral(" Нагрузка здания "), this);
    building->setObjectName(QStringLiteral("BuildingLoadGroup"));
    m_buildingLoad = new QPushButton(QStringLiteral("Нагрузка здания по часам..."), building);
    m_buildingLoad->setObjectName(QStringLiteral("BuildingLoadButton"));
    m_buildingLoad->setToolTip(QStringLiteral("Сумма теплопритоков всех помещений по часам, пиковый час здания"));
    m_buildingIdChart = new QPushButton(QStringLiteral("I-d диаграмма..."), building);
    m_buildingIdChart->setObjectName(QStringLiteral("BuildingIdChartButton"));
    m_buildingIdChart->setToolTip(
        QStringLiteral("Тепловлажностный баланс здания и процесс обработки воздуха на I-d диаграмме"));
    auto *buildingLayout = new QHBoxLayout(building);
    buildingLayout->addWidget(m_buildingLoad);
    buildingLayout->addWidget(m_buildingIdChart);
    buildingLayout->addStretch(1);

    auto *column = new QVBoxLayout;
    column->addWidget(climate);
    column->addWidget(new HeatLossProjectGroup(doc, this));
    column->addWidget(other);
    column->addWidget(atmosphere);
    column->addWidget(building);
    column->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    // Stretch factors 3 and 2 keep the groups in the left three fifths of the tab's width.
    layout->addLayout(column, 3);
    layout->addStretch(2);

    connect(m_changeCity, &QToolButton::clicked, this, &ProjectTab::changeCityRequested);
    connect(m_buildingLoad, &QPushButton::clicked, this, &ProjectTab::buildingLoadRequested);
    connect(m_buildingIdChart, &QPushButton::clicked, this, &ProjectTab::buildingIdChartRequested);
    // textEdited fires only on user typing, not on setText, so showRow's refills never write back
    // through these three boxes.
    connect(m_executor, &QLineEdit::textEdited, this,
            [this](const QString &t) { write(QStringLiteral("Исполнитель"), t); });
    connect(m_company, &QLineEdit::textEdited, this,
            [this](const QString &t) { write(QStringLiteral("Компания"), t); });
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString &t) { write(QStringLiteral("Адрес"), t); });
    // dateChanged also fires on setDate, so the m_showing flag set by showRow keeps its refills
    // from being written as edits; picking the blank kNoDate writes a null value.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_showing)
            write(QStringLiteral("Дата"), d == kNoDate ? QVariant() : QVariant(d));
    });

    Table &t = m_doc.QueryProjectData;
    // All three table signals lead to the same full refill, including the enabling of the boxes.
    connect(&t, &Table::currentChanged, this, &ProjectTab::showRow);
    connect(&t, &Table::fieldChanged, this, &ProjectTab::showRow);
    connect(&t, &Table::rowsChanged, this, &ProjectTab::showRow);
    connect(&m_doc, &ProjectDocument::atmosphereChanged, this, &ProjectTab::showAtmosphere);
    // Fills the boxes from the table's state at construction, since no signal has arrived yet.
    showRow();
}

void ProjectTab::showAtmosphere(bool isClear) { (isClear ? m_clear : m_industrial)->setChecked(true); }

void ProjectTab::showRow()
{
    Table &t = m_doc.QueryProjectData;
    const bool row = t.hasCurrent();
    // With no current row every text field reads as empty.
    auto text = [&](const char *field) { return row ? t.asString(QString::fromUtf8(field)) : QString(); };
    auto show = [](QLineEdit *e, const QString &value) {
        // Setting only changed text matters because a write raises fieldChanged and so calls
        // showRow while the user types; resetting the same text would move the cursor to the end
        // and clear undo.
        if (e->text() != value)
            e->setText(value);
    };
    m_showing = true;
    show(m_city, text("Город"));
    show(m_temp, text("Тр"));
    show(m_executor, text("Исполнитель"));
    show(m_company, text("Компания"));
    show(m_address, text("Адрес"));
    const QVariant date = row ? t.value(QStringLiteral("Дата")) : QVariant();
    // A null or missing date maps to kNoDate, e.g. a fresh row shows a blank date box.
    const QDate d = date.isNull() ? kNoDate : date.toDate();
    // Comparing first avoids a needless dateChanged.
    if (m_date->date() != d)
        m_date->setDate(d);
    m_showing = false;
    // Every editable box and the change-city button are usable only while the table has a current
    // row.
    for (QWidget *w : std::initializer_list<QWidget *>{m_executor, m_date, m_company, m_address, m_changeCity})
        w->setEnabled(row);
    m_addressBook->setEnabled(row && m_bookAvailable);
    m_addToBook->setEnabled(row && m_bookAvailable);
}

void ProjectTab::setAddressBookAvailable(bool on)
{
    // Refreshes through showRow so the two address-book buttons take the new availability at once.
    m_bookAvailable = on;
    showRow();
}

void ProjectTab::write(const QString &field, const QVariant &value)
{
    Table &t = m_doc.QueryProjectData;
    // Without a current row an edit is dropped; the boxes are disabled then anyway.
    if (!t.hasCurrent())
        return;
    try {
        // Each keystroke goes into the same open edit instead of starting a new one.
        if (!t.isEditing())
            t.edit();
        t.setValue(field, value);
    } catch (const std::exception &) {
        showRow();
    }
}

bool ProjectTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only when the box is blank: the calendar opens on today's month, while the date itself stays
    // kNoDate until the user picks a day.
    if (event->type() == QEvent::Show && watched == m_date->calendarWidget() && m_date->date() == kNoDate) {
        const QDate today = QDate::currentDate();
        m_date->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    // The event is passed on unchanged, so the calendar still shows normally.
    return QWidget::eventFilter(watched, event);
}

}   // namespace kelvara
