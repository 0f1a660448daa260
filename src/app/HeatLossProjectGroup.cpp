/*
 * Shows and edits the project's winter heat-loss values held in the document's heatLoss record:
 * the outdoor temperature Тн, the building height Нзд and the dwelling flag. showValues copies the
 * stored record into the boxes and enables them only while a project is open; it runs on the
 * document's heat-loss, open and close signals and on changes of the project row. Each finished
 * edit or toggle calls commit, which checks both boxes against their fields' ranges and then
 * either stores the whole record through setHeatLossProject or shows the refusal line and puts the
 * stored values back.
 */
#include "app/HeatLossProjectGroup.h"

#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "platform/NumberText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace kelvara {

HeatLossProjectGroup::HeatLossProjectGroup(ProjectDocument &doc, QWidget *parent)
    : QGroupBox(QStringLiteral(" Теплопотери (холодный период) "), parent), m_doc(doc)
{
    setObjectName(QStringLiteral("HeatLossProjectGroup"));
    m_outdoor = new QLineEdit(this);
    m_outdoor->setObjectName(QStringLiteral("OutdoorWinterTemperatureEdit"));
    m_outdoor->setMaximumWidth(90);
    m_outdoor->setToolTip(QStringLiteral("Температура наиболее холодной пятидневки обеспеченностью 0,92 (Тн); "
                                         "при выборе города берется из таблицы городов"));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("BuildingHeightEdit"));
    m_height->setMaximumWidth(90);
    m_height->setToolTip(QStringLiteral("Высота здания Нзд, м: добавка на наружные двери β_d · H"));
    m_dwelling = new QCheckBox(QStringLiteral("Жилое здание (помещения жилые по умолчанию)"), this);
    m_dwelling->setObjectName(QStringLiteral("DwellingBuildingBox"));
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("HeatLossProjectRefusal"));
    m_refusal->setStyleSheet(QStringLiteral("color: #b00000"));
    m_refusal->setWordWrap(true);
    // The refusal line stays hidden until commit refuses a value, and the next accepted commit
    // hides it again.
    m_refusal->hide();
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Расчетная температура t_н, °C:"), m_outdoor);
    form->addRow(QStringLiteral("Высота здания, м:"), m_height);
    form->addRow(m_dwelling);
    form->addRow(m_refusal);

    connect(m_outdoor, &QLineEdit::editingFinished, this, &HeatLossProjectGroup::commit);
    connect(m_height, &QLineEdit::editingFinished, this, &HeatLossProjectGroup::commit);
    connect(m_dwelling, &QCheckBox::toggled, this, &HeatLossProjectGroup::commit);
    connect(&doc, &ProjectDocument::heatLossChanged, this, &HeatLossProjectGroup::showValues);
    connect(&doc, &ProjectDocument::projectOpened, this, &HeatLossProjectGroup::showValues);
    connect(&doc, &ProjectDocument::projectClosed, this, &HeatLossProjectGroup::showValues);
    // the project row comes after the announcement of a new project: the boxes follow it
    connect(&doc.QueryProjectData, &Table::rowsChanged, this, &HeatLossProjectGroup::showValues);
    showValues();
}

void HeatLossProjectGroup::showValues()
{
    // setChecked below raises toggled, which is connected to commit; the flag turns that call into
    // a no-op so filling the boxes never writes back.
    m_showing = true;
    const HeatLossProject &p = m_doc.heatLoss;
    const QLocale loc;
    // An unset Тн leaves the box empty, so the placeholder shows instead.
    m_outdoor->setText(p.outdoorTemp ? formatGeneral(*p.outdoorTemp, loc) : QString());
    m_outdoor->setPlaceholderText(QStringLiteral("не задана"));
    m_height->setText(formatGeneral(p.buildingHeight, loc));
    m_dwelling->setChecked(p.dwelling);
    const bool project = m_doc.hasProject();
    for (QWidget *w : std::initializer_list<QWidget *>{m_outdoor, m_height, m_dwelling})
        w->setEnabled(project);
    m_showing = false;
}

void HeatLossProjectGroup::commit()
{
    // Ignores signals raised while the boxes are being filled, and edits made without an open
    // project.
    if (m_showing || !m_doc.hasProject())
        return;
    const QLocale loc;
    HeatLossProject p = m_doc.heatLoss;
    // The nested optional separates three results: an empty outer value means refused; an empty
    // inner value means left blank, which is allowed only when emptyAllowed is true; otherwise it
    // holds the number. A blank Тн gives an empty inner value and clears the stored temperature,
    // while a blank Нзд is refused and the message shows «пусто».
    const auto read = [&](QLineEdit *box, const char *field,
                          bool emptyAllowed) -> std::optional<std::optional<double>> {
        const QString typed = box->text().trimmed();
        if (typed.isEmpty() && emptyAllowed)
            return std::optional<double>();
        bool ok = false;
        const double v = parseNumber(typed, &ok, loc);
        const HeatLossField *f = heatLossField(QString::fromUtf8(field));
        // A number is accepted only if it parses, is finite and lies within the field's minimum
        // and maximum.
        if (!ok || !std::isfinite(v) || v < f->minimum || v > f->maximum) {
            m_refusal->setText(
                rangeRefusal(typed.isEmpty() ? QStringLiteral("«пусто»") : typed, f->minimum, f->maximum, loc)
                    .replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            m_refusal->show();
            return std::nullopt;
        }
        return std::optional<double>(v);
    };
    // Both boxes are read before deciding, so when both are refused the height's message
    // overwrites the temperature's.
    const auto outdoor = read(m_outdoor, "Тн", true);
    const auto height = read(m_height, "Нзд", false);
    if (!outdoor || !height) {
        // showValues restores both boxes from the stored record, so a valid edit in the other box
        // is dropped as well.
        showValues();
        return;
    }
    m_refusal->hide();
    p.outdoorTemp = *outdoor;
    p.buildingHeight = height->value_or(0.0);
    p.dwelling = m_dwelling->isChecked();
    // setHeatLossProject can throw TableError; its message is shown and the boxes go back to the
    // stored values.
    try {
        setHeatLossProject(m_doc, p);
    } catch (const TableError &e) {
        m_refusal->setText(e.message());
        m_refusal->show();
        showValues();
    }
}

}   // namespace kelvara
