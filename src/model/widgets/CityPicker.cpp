/*
 * Builds the city picker over a city Table and links every part through the table's cursor. The
 * grid is bound to the cursor, typing in the search box moves the cursor, and every cursor move or
 * row change refills the four read-only boxes from the current row and emits cityChanged. The
 * picker keeps no copy of the chosen city: the table's current row is the choice.
 */
#include "model/widgets/CityPicker.h"

#include "model/widgets/TableGridModel.h"
#include "platform/widgets/UnitLabel.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara {

CityPicker::CityPicker(Table &cities, QWidget *parent) : QWidget(parent), m_cities(cities)
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("CityGrid"));
    // The grid shows the City field alone.
    m_model = new TableGridModel(m_cities, {{QStringLiteral("City"), QStringLiteral(" Город")}}, this);
    bindGridToCursor(m_grid, m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setMinimumWidth(220);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("ClearSearchButton"));
    m_clear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    m_clear->setToolTip(QStringLiteral("Очистить строку поиска"));
    m_clear->setStatusTip(QStringLiteral("Очистить строку поиска"));
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Поиск:"), this);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);

    auto readOnlyBox = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        // ClickFocus keeps these boxes out of the Tab order while still letting the user click in
        // and copy a value.
        e->setFocusPolicy(Qt::ClickFocus);
        e->setMaximumWidth(90);
        return e;
    };
    m_temp = readOnlyBox("TemperatureEdit");
    m_lat = readOnlyBox("LatitudeEdit");
    m_hum = readOnlyBox("HumidityEdit");
    m_wind = readOnlyBox("WindEdit");
    auto *values = new QFormLayout;
    values->addRow(QStringLiteral("Температура:"), withUnit(m_temp, QStringLiteral("°C")));
    values->addRow(QStringLiteral("Широта:"), withUnit(m_lat, QStringLiteral("°")));
    values->addRow(QStringLiteral("Влажность:"), withUnit(m_hum, QStringLiteral("%")));
    values->addRow(QStringLiteral("Ветер:"), withUnit(m_wind, QStringLiteral("м/с")));

    auto *right = new QVBoxLayout;
    right->addLayout(values);
    right->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(right);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchRow);
    layout->addLayout(body, 1);

    connect(m_search, &QLineEdit::textChanged, this, &CityPicker::search);
    // Clearing the box emits textChanged with an empty text, which search turns into a move to the
    // first city.
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(&m_cities, &Table::currentChanged, this, &CityPicker::showValues);
    connect(&m_cities, &Table::rowsChanged, this, &CityPicker::showValues);
    // Fills the boxes for the row that is already current when the picker is built.
    showValues();
}

bool CityPicker::moveToPrefix(const QString &prefix)
{
    // Without a City field the cursor is not touched.
    if (m_cities.fieldIndex(QStringLiteral("City")) < 0)
        return false;
    try {
        // A pending edit is stored before the cursor moves; if storing or locating throws, the
        // result is false and the cursor stays.
        m_cities.checkBrowseOrPost();
        return m_cities.locate(QStringLiteral("City"), prefix, true, true);
    } catch (const std::exception &) {
        return false;
    }
}

void CityPicker::search(const QString &text)
{
    // An empty text goes to the first city instead of searching, since every name starts with an
    // empty prefix.
    if (text.isEmpty()) {
        try {
            m_cities.first();
        } catch (const std::exception &) {
            // an empty or closed city list: nothing to go to
        }
        return;
    }
    moveToPrefix(text);
}

void CityPicker::showValues()
{
    auto text = [this](const char *field) {
        const QString name = QString::fromLatin1(field);
        // With no current row or a missing field the box is shown blank rather than failing.
        if (!m_cities.hasCurrent() || m_cities.fieldIndex(name) < 0)
            return QString();
        return m_cities.asString(name);
    };
    m_temp->setText(text("RashetT"));
    m_lat->setText(text("Shirota"));
    m_hum->setText(text("Vlaga"));
    m_wind->setText(text("Skorost"));
    // Emitted on every call, including a rowsChanged that leaves the cursor on the same city.
    emit cityChanged();
}

}   // namespace kelvara
