/*
 * Builds two dialogs for a model import: ImportModelDialog asks for the project city, the building
 * type and a mass class, and ImportSummaryDialog reports what the import produced. The mass class
 * applies where the model gives walls and roofs no layers. prepare is to be called before each
 * showing of ImportModelDialog: it sets the model caption, runs the reload callback and recomputes
 * the OK button. OK is enabled only while the picker's temperature field has text and the reload
 * succeeded, and a click accepts only when the cities table has a current record. show fills the
 * summary dialog from a MappedBuilding.
 */
#include "bim/widgets/BimImportDialogs.h"

#include "model/widgets/BuildingTypeBox.h"
#include "model/widgets/CityPicker.h"
#include "model/widgets/DialogButtons.h"
#include "platform/Table.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvara {

// cities is held by reference, so the table must outlive the dialog; reload may be empty.
ImportModelDialog::ImportModelDialog(Table &cities, std::function<bool()> reload, QWidget *parent)
    : QDialog(parent), m_cities(cities), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("ImportModelDialog"));
    setWindowTitle(QStringLiteral("Импорт модели здания (IFC, gbXML)"));
    m_model = new QLabel(this);
    m_model->setObjectName(QStringLiteral("ModelLabel"));
    m_model->setWordWrap(true);
    m_picker = new CityPicker(cities, this);

    const BuildingTypeBox type = BuildingTypeBox::make(this);
    m_clear = type.clear;
    m_industrial = type.industrial;

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    // Accepting goes only through this handler, which checks both the button state and that the
    // table has a current record, so a click with no record selected is ignored.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_ok->isEnabled() && m_cities.hasCurrent())
            accept();
    });
    // the mass of walls and roofs whose construction the model gives without layers
    auto *massGroup = new QGroupBox(QStringLiteral(" Массивность стен и кровли без слоев в модели "), this);
    massGroup->setObjectName(QStringLiteral("MassGroup"));
    massGroup->setToolTip(QStringLiteral("Масса 1 м² стены или кровли считается по слоям конструкции модели "
                                         "(толщина × плотность). Где слоев нет, принимается выбранный класс"));
    auto *massLayout = new QHBoxLayout(massGroup);
    // Each button carries its class in the massClass property, so massClass and massButton read
    // the enum back rather than relying on button order.
    const ImportMass classes[3] = {ImportMass::Light, ImportMass::Medium, ImportMass::Heavy};
    const char *const captions[3] = {"Легкая (30 кг/м²)", "Средняя (150 кг/м²)", "Тяжелая (400 кг/м²)"};
    for (int i = 0; i < 3; ++i) {
        m_mass[i] = new QRadioButton(QString::fromUtf8(captions[i]), massGroup);
        m_mass[i]->setObjectName(QStringLiteral("Mass%1").arg(i));
        m_mass[i]->setProperty("massClass", int(classes[i]));
        massLayout->addWidget(m_mass[i]);
    }
    massLayout->addStretch(1);
    // Medium is checked at the start, the same value massClass falls back to.
    m_mass[1]->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_model);
    layout->addWidget(m_picker, 1);
    layout->addWidget(type.group);
    layout->addWidget(massGroup);
    layout->addLayout(b.row);
    resize(560, 520);
    // Changing the city recomputes the OK state; the direct call sets it for the starting picker.
    connect(m_picker, &CityPicker::cityChanged, this, &ImportModelDialog::updateOk);
    updateOk();
}

bool ImportModelDialog::prepare(const QString &modelName)
{
    m_model->setText(QStringLiteral("Модель: %1\nВыберите город проекта:").arg(modelName));
    // An empty callback counts as a successful load.
    const bool loaded = m_reload ? m_reload() : true;
    m_picker->searchBox()->clear();
    m_picker->searchBox()->setFocus();
    // updateOk runs before the loaded check, so a failed reload wins and leaves OK disabled even
    // when a temperature is shown.
    updateOk();
    if (!loaded)
        m_ok->setEnabled(false);
    return loaded;
}

// Subtracts one from the table's current record number, so record 1 gives row 0.
int ImportModelDialog::cityRow() const { return m_cities.recNo() - 1; }

// Only the industrial choice counts as not clear; every other state of the type box reads as
// clear.
bool ImportModelDialog::isClear() const { return !m_industrial->isChecked(); }

ImportMass ImportModelDialog::massClass() const
{
    for (QRadioButton *b : m_mass)
        if (b->isChecked())
            return ImportMass(b->property("massClass").toInt());
    // Reached only when no button is checked.
    return ImportMass::Medium;
}

QRadioButton *ImportModelDialog::massButton(ImportMass c) const
{
    for (QRadioButton *b : m_mass)
        if (ImportMass(b->property("massClass").toInt()) == c)
            return b;
    // nullptr when no button carries class c.
    return nullptr;
}

// The OK state depends only on whether the picker's temperature field has text.
void ImportModelDialog::updateOk() { m_ok->setEnabled(!m_picker->temperatureBox()->text().isEmpty()); }

ImportSummaryDialog::ImportSummaryDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportSummaryDialog"));
    setWindowTitle(QStringLiteral("Импорт модели здания"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));
    m_summary->setWordWrap(true);
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("DetailsText"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    m_ok->setText(QStringLiteral("Открыть проект"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_details, 1);
    auto *hint = new QLabel(QStringLiteral("Конструкции стен, окон и кровли без данных модели выберите из каталогов: "
                                           "выделите помещения или этаж в дереве и выберите "
                                           "\"Назначить конструкцию...\"."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(b.row);
    resize(760, 480);
}

void ImportSummaryDialog::show(const MappedBuilding &building, const QString &modelName, const QString &city)
{
    int unconditioned = 0, remarks = 0;
    for (const MappedFloor &f : building.floors)
        for (const MappedRoom &r : f.rooms) {
            unconditioned += r.unconditioned ? 1 : 0;
            remarks += int(r.remarks.size());
        }
    // Both names are HTML-escaped because the label renders rich text with <b> and <br>. The
    // two-string arg fills %1 and %2 at once, and the counts then fill %3 to %7 in order.
    m_summary->setText(QStringLiteral("<b>%1</b><br>Город: %2<br>Помещений: %3, этажей: %4<br>"
                                      "Предупреждений: %5, не учтено: %6, объединено: %7")
                           .arg(modelName.toHtmlEscaped(), city.toHtmlEscaped())
                           .arg(building.roomCount())
                           .arg(building.floors.size())
                           .arg(building.warnings.size())
                           .arg(building.leftOut.size())
                           .arg(building.merged.size()));
    QStringList lines;
    lines << QStringLiteral("Этажи:");
    for (const MappedFloor &f : building.floors)
        lines << QStringLiteral("  %1 — помещений: %2").arg(f.name).arg(f.rooms.size());
    // An empty list adds nothing. Every other section gets a blank line before its title and its
    // items indented by two spaces.
    auto section = [&](const QString &title, const QStringList &items) {
        if (items.isEmpty())
            return;
        lines << QString() << title;
        for (const QString &s : items)
            lines << QStringLiteral("  ") + s;
    };
    section(QStringLiteral("Предупреждения:"), building.warnings);
    section(QStringLiteral("Не учтено:"), building.leftOut);
    section(QStringLiteral("Объединено:"), building.merged);
    section(QStringLiteral("Из модели:"), building.converted);
    m_details->setPlainText(lines.join(QLatin1Char('\n')));
}

QString ImportSummaryDialog::summaryText() const { return m_summary->text(); }

QString ImportSummaryDialog::detailsText() const { return m_details->toPlainText(); }

}   // namespace kelvara
