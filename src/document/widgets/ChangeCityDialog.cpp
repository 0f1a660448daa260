/*
 * Moves the open project to a city chosen from the city table and shows the progress of the
 * recalculation. prepare reloads the table through the reload callback and enables or disables
 * "ОК" by the outcome. It then puts the picker on the project's current city. The picker is built
 * on the same table the dialog holds, so the row under the picker's cursor is the one confirm
 * hands to the document's changeCity, together with a callback that drives the progress bar.
 */
#include "document/widgets/ChangeCityDialog.h"

#include "document/ProjectDocument.h"
#include "model/widgets/CityPicker.h"
#include "model/widgets/DialogButtons.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelvara {

ChangeCityDialog::ChangeCityDialog(ProjectDocument &doc, UserPrompt &prompt, Table &cities,
                                   std::function<bool()> reload, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_prompt(prompt), m_cities(cities), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("ChangeCityDialog"));
    setWindowTitle(QStringLiteral("Изменить населенный пункт"));

    m_picker = new CityPicker(cities, this);

    auto *group = new QGroupBox(QStringLiteral(" Прогресс пересчета проекта "), this);
    group->setObjectName(QStringLiteral("ProgressGroup"));
    m_progress = new QProgressBar(group);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_progress);

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &ChangeCityDialog::confirm);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picker, 1);
    layout->addWidget(group);
    layout->addLayout(b.row);
    resize(520, 460);
}

void ChangeCityDialog::prepare()
{
    // No reload callback counts as a successful load.
    const bool loaded = m_reload ? m_reload() : true;
    if (!loaded) {
        m_prompt.notify(QStringLiteral("Ошибка загрузки базы данных городов\r\n"), QStringLiteral("Ошибка"),
                        PromptIcon::Error);
        m_ok->setEnabled(false);
    } else {
        // a table that loads again makes the dialog usable again
        m_ok->setEnabled(true);
    }
    m_progress->setValue(0);
    const QString city =
        m_doc.QueryProjectData.hasCurrent() ? m_doc.QueryProjectData.asString(QStringLiteral("Город")) : QString();
    if (city.isEmpty())
        m_prompt.notify(QStringLiteral("Не могу найти текущий город\r\n"), QStringLiteral("Ошибка"), PromptIcon::Error);
    else
        m_picker->moveToPrefix(city);
    m_picker->searchBox()->setFocus();
}

void ChangeCityDialog::confirm()
{
    // Nothing happens when loading failed or the table has no current city.
    if (!m_ok->isEnabled() || !m_cities.hasCurrent())
        return;
    try {
        // cancelled at the question: the dialog stays open with the city chosen
        if (!m_doc.changeCity(m_cities, [this](int value, int maximum) {
                // A maximum of 0 would turn the bar into a busy indicator. Clamping it to 1 keeps
                // the bar determinate: maximum 0 with value 0 shows 0%.
                m_progress->setMaximum(qMax(1, maximum));
                m_progress->setValue(value);
            }))
            return;
    } catch (const TableError &e) {
        // After the message, execution goes on to reset the bar, emit cityChanged and close, as it
        // does on success.
        m_prompt.notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
    }
    m_progress->setValue(0);
    emit cityChanged();
    accept();
}

}   // namespace kelvara
