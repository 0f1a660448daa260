/*
 * Starts a new project from a city picked in the city table and the atmosphere chosen in the
 * building-type group. "ОК" follows the picker: it is enabled only while the picker's temperature
 * box is not empty. That is rechecked on each cityChanged and at each prepare. confirm passes the
 * table's current row to the document's confirmNewProject, then emits projectConfirmed and
 * accepts.
 */
#include "document/widgets/NewProjectDialog.h"

#include "document/ProjectDocument.h"
#include "model/widgets/BuildingTypeBox.h"
#include "model/widgets/CityPicker.h"
#include "model/widgets/DialogButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvara {

NewProjectDialog::NewProjectDialog(ProjectDocument &doc, UserPrompt &prompt, Table &cities,
                                   std::function<bool()> reload, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_prompt(prompt), m_cities(cities), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("NewProjectDialog"));
    setWindowTitle(QStringLiteral("Новый проект"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_picker = new CityPicker(cities, this);

    const BuildingTypeBox type = BuildingTypeBox::make(this);
    m_clear = type.clear;
    m_industrial = type.industrial;

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &NewProjectDialog::confirm);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picker, 1);
    layout->addWidget(type.group);
    layout->addLayout(b.row);
    resize(560, 460);
    // Fixes the size at the larger of the size hint and 560×460 in each dimension, so the window
    // cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(560, 460)));

    connect(m_picker, &CityPicker::cityChanged, this, &NewProjectDialog::updateOk);
    updateOk();
}

void NewProjectDialog::prepare()
{
    const bool loaded = m_reload ? m_reload() : true;
    // Runs before the failure branch, so a failed load leaves "ОК" disabled even when a
    // temperature is shown.
    updateOk();
    if (!loaded) {
        m_prompt.notify(QStringLiteral("Ошибка загрузки базы данных городов\r\n"), QStringLiteral("Ошибка"),
                        PromptIcon::Error);
        m_ok->setEnabled(false);
    }
    // each opening starts from a clear search
    m_picker->searchBox()->clear();
    m_picker->searchBox()->setFocus();
}

void NewProjectDialog::updateOk() { m_ok->setEnabled(!m_picker->temperatureBox()->text().isEmpty()); }

void NewProjectDialog::confirm()
{
    if (!m_ok->isEnabled() || !m_cities.hasCurrent())
        return;
    try {
        // The flag is true unless the industrial button is checked.
        m_doc.confirmNewProject(m_cities, !m_industrial->isChecked());
    } catch (const TableError &e) {
        // A TableError is shown, and the dialog then still emits projectConfirmed and closes.
        m_prompt.notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
    emit projectConfirmed();
    accept();
}

}   // namespace kelvara
