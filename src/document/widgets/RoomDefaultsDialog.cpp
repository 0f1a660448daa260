/*
 * Edits the defaults for new rooms and their envelope; three of them are chosen from the glazing,
 * wall and roof catalogs. prepare copies a RoomDefaults into the boxes and fills each catalog box
 * from its table, keeping a chosen entry even when the catalog no longer lists it. Each catalog
 * item carries its choice as a three-element list, which chosen() reads back. confirm parses and
 * range-checks the boxes into a copy of the stored values. It accepts only when every check passes
 * and the values' own problem() reports nothing.
 */
#include "document/widgets/RoomDefaultsDialog.h"

#include "model/ProjectModel.h"
#include "model/RoomInputRules.h"
#include "model/widgets/DialogButtons.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/Table.h"
#include "platform/widgets/UnitLabel.h"
#include "refdata/EnvelopePick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara {

namespace {

// The item data of a catalog choice: name, K and the third value; none for "не задано".
QVariant choiceData(const CatalogChoice &c) { return QVariantList{c.name, c.k, c.third}; }

// Glazing entries show their third value as Kα; wall and roof entries show it as a mass per square
// metre.
QString choiceText(const CatalogChoice &c, int kind, const QLocale &loc)
{
    const QString k = formatGeneral(c.k, loc);
    return kind == int(EnvelopeKind::Glazing)
               ? QStringLiteral("%1 (K = %2; Kα = %3)").arg(c.name, k, formatGeneral(c.third, loc))
               : QStringLiteral("%1 (K = %2; %3 кг/м²)").arg(c.name, k, formatGeneral(c.third, loc));
}

QComboBox *listBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

}   // namespace

RoomDefaultsDialog::RoomDefaultsDialog(UserPrompt &prompt, Table &glazing, Table &walls, Table &roofs, QWidget *parent)
    : QDialog(parent), m_prompt(prompt), m_glazing(glazing), m_walls(walls), m_roofs(roofs)
{
    setObjectName(QStringLiteral("RoomDefaultsDialog"));
    setWindowTitle(QStringLiteral("Значения по умолчанию"));

    auto *room = new QGroupBox(QStringLiteral(" Новое помещение "), this);
    const auto numberBox = [room](const char *name, const QString &tip) {
        auto *box = new QLineEdit(room);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(tip);
        box->setMaximumWidth(90);
        return box;
    };
    // The temperature range in the tooltip comes from the room input rule R_TEMP, the same span
    // confirm checks against.
    const ValueSpan temp = *roomInputRule(QStringLiteral("R_TEMP"))->range;
    const QLocale loc;
    m_temp = numberBox("TemperatureBox", QStringLiteral("от %1 до %2 °C; пусто: температура из списка помещений")
                                             .arg(formatGeneral(temp.low, loc), formatGeneral(temp.high, loc)));
    m_people = numberBox("PeopleBox", QStringLiteral("от 0 до %1 чел./м²; число людей помещения — по его площади")
                                          .arg(formatGeneral(RoomDefaults::kMaxPeoplePerArea, loc)));
    m_air = numberBox(
        "AirBox",
        QStringLiteral("от 0 до %1 м³/ч на человека").arg(formatGeneral(RoomDefaults::kMaxAirPerPerson, loc)));
    QStringList levels;
    // Only load levels for which lampIntensity gives a value are offered.
    for (const QString &item : choices::lampLoad())
        if (choices::lampIntensity(item))
            levels << item;
    m_lighting = listBox(room, "LightingBox", levels);
    auto *roomForm = new QFormLayout(room);
    roomForm->addRow(QStringLiteral("Температура внутреннего воздуха:"), withUnit(m_temp, QStringLiteral("°C")));
    roomForm->addRow(QStringLiteral("Людей на 1 м² площади:"), withUnit(m_people, QStringLiteral("чел./м²")));
    roomForm->addRow(QStringLiteral("Наружный воздух на человека:"), withUnit(m_air, QStringLiteral("м³/ч")));
    roomForm->addRow(QStringLiteral("Уровень освещенности:"), m_lighting);

    auto *envelope = new QGroupBox(QStringLiteral(" Ограждения "), this);
    m_wallColour = listBox(envelope, "WallColourBox", choices::wallType());
    m_roofKind = listBox(envelope, "RoofKindBox", choices::roofType());
    m_glazingBox = listBox(envelope, "GlazingBox", {});
    m_wallBox = listBox(envelope, "WallBox", {});
    m_roofBox = listBox(envelope, "RoofBox", {});
    // Catalog names can be long, so these boxes size to 40 characters rather than to their longest
    // entry.
    for (QComboBox *box : {m_glazingBox, m_wallBox, m_roofBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(40);
    }
    auto *envelopeForm = new QFormLayout(envelope);
    envelopeForm->addRow(QStringLiteral("Цвет стен:"), m_wallColour);
    envelopeForm->addRow(QStringLiteral("Тип кровли:"), m_roofKind);
    envelopeForm->addRow(QStringLiteral("Заполнение окон:"), m_glazingBox);
    envelopeForm->addRow(QStringLiteral("Конструкция стен:"), m_wallBox);
    envelopeForm->addRow(QStringLiteral("Конструкция кровли:"), m_roofBox);

    m_forNew = new QCheckBox(QStringLiteral("Использовать эти значения и для новых проектов"), this);
    m_forNew->setObjectName(QStringLiteral("ForNewProjectsBox"));

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &RoomDefaultsDialog::confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(room);
    layout->addWidget(envelope);
    layout->addWidget(m_forNew);
    layout->addStretch(1);
    layout->addLayout(b.row);
}

void RoomDefaultsDialog::fillCatalog(QComboBox *box, Table &catalog, int kind,
                                     const std::optional<CatalogChoice> &current)
{
    const QLocale loc;
    box->clear();
    // This first item carries no data, so chosen() returns none for it.
    box->addItem(QStringLiteral("не задано (вводится в помещении)"));
    int chosenIndex = 0;
    for (int r = 0; r < catalog.rowCount(); ++r) {
        const QVector<QVariant> v = envelopeValuesAt(catalog, r, EnvelopeKind(kind));
        const CatalogChoice c{v[0].toString(), v[1].toDouble(), v[2].toDouble()};
        // Rows with a blank name are left out of the box.
        if (c.name.trimmed().isEmpty())
            continue;
        box->addItem(choiceText(c, kind, loc), choiceData(c));
        // When several rows equal the current choice, the last one is selected.
        if (current && *current == c)
            chosenIndex = box->count() - 1;
    }
    // Index 0 together with a current choice means no row matched. For example, a current entry
    // missing from a catalog holding A and B gives [не задано, current — нет в каталоге, A, B],
    // with index 1 selected.
    if (current && chosenIndex == 0) {
        // an entry changed or gone from the catalog: the project keeps what it took
        box->insertItem(1, choiceText(*current, kind, loc) + QStringLiteral(" — нет в каталоге"), choiceData(*current));
        chosenIndex = 1;
    }
    box->setCurrentIndex(chosenIndex);
}

std::optional<CatalogChoice> RoomDefaultsDialog::chosen(QComboBox *box) const
{
    const QVariantList data = box->currentData().toList();
    // The "не задано" item, and any item without a three-element list, give none.
    if (data.size() != 3)
        return std::nullopt;
    return CatalogChoice{data[0].toString(), data[1].toDouble(), data[2].toDouble()};
}

void RoomDefaultsDialog::prepare(const RoomDefaults &values, bool forProject)
{
    m_values = values;
    const QLocale loc;
    // No stored temperature leaves the box blank, which confirm reads back as no temperature.
    m_temp->setText(values.roomTemp ? loc.toString(*values.roomTemp) : QString());
    m_people->setText(formatGeneral(values.peoplePerArea, loc));
    m_air->setText(formatGeneral(values.airPerPerson, loc));
    // On these fixed lists, setCurrentText selects a matching item. When the text is not among the
    // items, the selection stays as it was.
    m_lighting->setCurrentText(values.lighting);
    m_wallColour->setCurrentText(values.wallColour);
    m_roofKind->setCurrentText(values.roofKind);
    fillCatalog(m_glazingBox, m_glazing, int(EnvelopeKind::Glazing), values.glazing);
    fillCatalog(m_wallBox, m_walls, int(EnvelopeKind::Walls), values.wall);
    fillCatalog(m_roofBox, m_roofs, int(EnvelopeKind::Roof), values.roof);
    // For a project the box is shown unchecked. Otherwise it is hidden and checked, so
    // alsoForNewProjects() returns true.
    m_forNew->setVisible(forProject);
    m_forNew->setChecked(!forProject);
    m_temp->setFocus();
}

bool RoomDefaultsDialog::alsoForNewProjects() const { return m_forNew->isChecked(); }

// Beeps, warns with the text and puts focus back on the box. A line edit also gets its text
// selected, so the next keystroke replaces it.
void RoomDefaultsDialog::refuse(QWidget *box, const QString &text)
{
    m_prompt.beep();
    m_prompt.notify(text, QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
    box->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
}

void RoomDefaultsDialog::confirm()
{
    const QLocale loc;
    // Starting from the stored values keeps any field the dialog does not show. Because d is a
    // copy, a refusal leaves m_values unchanged.
    RoomDefaults d = m_values;
    const auto number = [&loc](QLineEdit *box, double &to) {
        bool ok = false;
        const double v = parseNumber(box->text().trimmed(), &ok, loc);
        // Text that does not parse in the current locale, or that parses to infinity or NaN,
        // counts as a failure and leaves the target untouched.
        if (!ok || !std::isfinite(v))
            return false;
        to = v;
        return true;
    };
    const ValueSpan temp = *roomInputRule(QStringLiteral("R_TEMP"))->range;
    if (m_temp->text().trimmed().isEmpty()) {
        d.roomTemp.reset();
    } else {
        double t = 0;
        // The value must be whole and inside the R_TEMP span. Text parsing to 21.5 has floor 21,
        // which differs, so it is refused.
        if (!number(m_temp, t) || t != std::floor(t) || !temp.contains(t))
            return refuse(m_temp, QStringLiteral("Температура внутреннего воздуха: ") +
                                      rangeRefusal(m_temp->text(), temp.low, temp.high));
        d.roomTemp = int(t);
    }
    // number() writes into d before the range check, but a negative or too large value exists only
    // in the local copy when refused.
    if (!number(m_people, d.peoplePerArea) || d.peoplePerArea < 0 || d.peoplePerArea > RoomDefaults::kMaxPeoplePerArea)
        return refuse(m_people, QStringLiteral("Людей на 1 м² площади: ") +
                                    rangeRefusal(m_people->text(), 0, RoomDefaults::kMaxPeoplePerArea));
    if (!number(m_air, d.airPerPerson) || d.airPerPerson < 0 || d.airPerPerson > RoomDefaults::kMaxAirPerPerson)
        return refuse(m_air, QStringLiteral("Наружный воздух на человека: ") +
                                 rangeRefusal(m_air->text(), 0, RoomDefaults::kMaxAirPerPerson));
    d.lighting = m_lighting->currentText();
    d.wallColour = m_wallColour->currentText();
    d.roofKind = m_roofKind->currentText();
    d.glazing = chosen(m_glazingBox);
    d.wall = chosen(m_wallBox);
    d.roof = chosen(m_roofBox);
    // a catalog entry outside the rooms' ranges (a user's catalog) is refused, naming it
    if (const auto bad = d.problem()) {
        // The prefix of the problem text picks the box to focus: D_OKNO goes to glazing,
        // D_STENA_K, D_STENA_V and D_STENA_N go to walls, and anything else goes to roof.
        QWidget *box = bad->startsWith(u"D_OKNO") ? static_cast<QWidget *>(m_glazingBox)
                       : bad->startsWith(u"D_STENA_K") || bad->startsWith(u"D_STENA_V") || bad->startsWith(u"D_STENA_N")
                           ? static_cast<QWidget *>(m_wallBox)
                           : static_cast<QWidget *>(m_roofBox);
        return refuse(box, QStringLiteral("Значение не может быть принято: %1").arg(*bad));
    }
    // Stored only after every check has passed.
    m_values = d;
    accept();
}

}   // namespace kelvara
