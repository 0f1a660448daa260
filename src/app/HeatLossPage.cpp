/*
 * A room heat-loss page. The left column edits the current room's W_ input fields; the right
 * column shows the computed elements and sums. Number boxes and combo boxes are registered by
 * field name in m_numbers and m_choices. Their edits go through commitNumber or commitChoice to
 * store, which writes to the room identified by R_INC. Document signals only mark the page stale.
 * refresh then runs from a zero-delay timer or on show, reloading stored values, the placeholder
 * defaults and the result. While refresh fills the widgets, m_showing suppresses writes.
 */
#include "app/HeatLossPage.h"

#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "model/ProjectModel.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/UserPrompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara {

namespace {

// The maximum width shared by every number box and by the wall-length box.
constexpr int kBoxWidth = 80;
constexpr int kInputColumnWidth = 420;

// Builds a form label: "caption, unit:" when the unit is non-empty, otherwise "caption:". The test
// reads the unit's first character, so the unit must point to a string, possibly an empty one.
QString withUnit(const HeatLossField &f)
{
    const QString caption = QString::fromUtf8(f.caption);
    return *f.unit ? QStringLiteral("%1, %2:").arg(caption, QString::fromUtf8(f.unit)) : caption + u':';
}

// The index here is what W_LIVING stores. Index 0 stores null, meaning "take the building's
// setting"; index 1 stores 1 (dwelling); index 2 stores 0 (non-dwelling).
const QStringList &livingItems()
{
    static const QStringList l{QStringLiteral("Как у здания"), QStringLiteral("Жилое помещение"),
                               QStringLiteral("Нежилое помещение")};
    return l;
}

}   // namespace

HeatLossPage::HeatLossPage(ProjectDocument &doc, UserPrompt *prompt, QWidget *parent)
    : QWidget(parent), m_doc(&doc), m_prompt(prompt)
{
    setObjectName(QStringLiteral("HeatLossPage"));
    auto *columns = new QHBoxLayout(this);

    // ---- inputs
    auto *inputs = new QVBoxLayout;
    auto *roomGroup = new QGroupBox(QStringLiteral(" Помещение "), this);
    auto *roomForm = new QFormLayout(roomGroup);
    m_living = new QComboBox(roomGroup);
    m_living->setObjectName(QStringLiteral("W_LIVING"));
    m_living->addItems(livingItems());
    m_living->setToolTip(QStringLiteral("Жилое помещение: без добавки на угловое помещение, t_в по умолчанию на 2 °C "
                                        "выше в угловом, воздух 3 м³/ч на м² площади, бытовые теплопоступления "
                                        "10 Вт/м² вычитаются"));
    // QComboBox::activated fires only on a user's choice. refresh's setCurrentIndex therefore does
    // not write back.
    connect(m_living, &QComboBox::activated, this, [this](int index) {
        store(QStringLiteral("W_LIVING"), index == 0 ? QVariant() : QVariant(index == 1 ? 1 : 0));
    });
    roomForm->addRow(QStringLiteral("Назначение:"), m_living);
    // heatLossField is dereferenced without a check here and in numberBox, so each field name used
    // on this page must be one it knows.
    for (const char *f : {"W_TEMP", "W_AIR"})
        roomForm->addRow(withUnit(*heatLossField(QString::fromLatin1(f))),
                         numberBox(QString::fromLatin1(f), roomGroup));
    inputs->addWidget(roomGroup);

    auto *floorGroup = new QGroupBox(QStringLiteral(" Пол "), this);
    auto *floorLayout = new QGridLayout(floorGroup);
    floorLayout->addWidget(choiceBox(QStringLiteral("W_FLOOR_KIND"), choices::floorKind(), floorGroup), 0, 0, 1, 4);
    floorLayout->addWidget(new QLabel(QStringLiteral("Площадь, м²:"), floorGroup), 1, 0);
    floorLayout->addWidget(numberBox(QStringLiteral("W_FLOOR_AREA"), floorGroup), 1, 1);
    floorLayout->addWidget(new QLabel(QStringLiteral("K, Вт/(м²·°C):"), floorGroup), 1, 2);
    floorLayout->addWidget(numberBox(QStringLiteral("W_FLOOR_K"), floorGroup), 1, 3);
    // Places the four zones two per row. z = 0..3 lands on rows 2, 2, 3, 3, with the label in
    // column 0 or 2 and the box beside it. For example, W_ZONE3 (z = 2) goes to row 3, columns 0
    // and 1.
    for (int z = 0; z < 4; ++z) {
        const QString field = QStringLiteral("W_ZONE%1").arg(z + 1);
        floorLayout->addWidget(new QLabel(withUnit(*heatLossField(field)), floorGroup), 2 + z / 2, (z % 2) * 2);
        floorLayout->addWidget(numberBox(field, floorGroup), 2 + z / 2, (z % 2) * 2 + 1);
    }
    auto *lengthLabel = new QLabel(QStringLiteral("Наружные стены, м:"), floorGroup);
    lengthLabel->setToolTip(QStringLiteral("Длина наружных стен помещения, вдоль которых лежат зоны пола"));
    floorLayout->addWidget(lengthLabel, 4, 0);
    // The wall length is not a stored field. It is not in m_numbers, refresh never clears it, and
    // only fillZones reads it.
    m_wallLength = new QLineEdit(floorGroup);
    m_wallLength->setObjectName(QStringLiteral("ExternalWallLength"));
    m_wallLength->setMaximumWidth(kBoxWidth);
    floorLayout->addWidget(m_wallLength, 4, 1);
    m_fillZones = new QPushButton(QStringLiteral("Заполнить зоны"), floorGroup);
    m_fillZones->setObjectName(QStringLiteral("FillZones"));
    m_fillZones->setToolTip(QStringLiteral("Зоны I–IV прямоугольного помещения на грунте: полосы шириной 2 м вдоль "
                                           "наружных стен, из площади пола и длины наружных стен"));
    connect(m_fillZones, &QPushButton::clicked, this, &HeatLossPage::fillZones);
    floorLayout->addWidget(m_fillZones, 4, 2, 1, 2);
    inputs->addWidget(floorGroup);

    auto *doorGroup = new QGroupBox(QStringLiteral(" Наружная дверь "), this);
    auto *doorLayout = new QGridLayout(doorGroup);
    doorLayout->addWidget(new QLabel(QStringLiteral("Площадь, м²:"), doorGroup), 0, 0);
    doorLayout->addWidget(numberBox(QStringLiteral("W_DOOR_AREA"), doorGroup), 0, 1);
    doorLayout->addWidget(new QLabel(QStringLiteral("K, Вт/(м²·°C):"), doorGroup), 0, 2);
    doorLayout->addWidget(numberBox(QStringLiteral("W_DOOR_K"), doorGroup), 0, 3);
    doorLayout->addWidget(new QLabel(QStringLiteral("Ориентация:"), doorGroup), 1, 0);
    doorLayout->addWidget(choiceBox(QStringLiteral("W_DOOR_ORIENT"), choices::wallOrientation(), doorGroup), 1, 1);
    doorLayout->addWidget(choiceBox(QStringLiteral("W_DOOR_KIND"), choices::doorKind(), doorGroup), 1, 2, 1, 2);
    inputs->addWidget(doorGroup);

    auto *roofGroup = new QGroupBox(QStringLiteral(" Покрытие "), this);
    auto *roofForm = new QFormLayout(roofGroup);
    QLineEdit *roofN = numberBox(QStringLiteral("W_ROOF_N"), roofGroup);
    roofN->setToolTip(QStringLiteral("n = 1 для бесчердачной кровли, 0,9 для чердачной; пусто — по типу кровли"));
    roofForm->addRow(withUnit(*heatLossField(QStringLiteral("W_ROOF_N"))), roofN);
    inputs->addWidget(roofGroup);
    inputs->addStretch(1);
    // the inputs keep to a column of their own width; the results take the rest
    auto *inputColumn = new QWidget(this);
    inputColumn->setLayout(inputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputColumn->setMaximumWidth(kInputColumnWidth);
    // Every combo box is allowed to shrink to 8 characters so long items cannot widen the capped
    // column. m_living is set to 20 afterwards, which overrides the loop for that one box.
    for (QComboBox *c : inputColumn->findChildren<QComboBox *>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    m_living->setMinimumContentsLength(20);
    columns->addWidget(inputColumn);

    // ---- results
    auto *results = new QVBoxLayout;
    m_project = new QLabel(this);
    m_project->setObjectName(QStringLiteral("HeatLossProjectLine"));
    m_project->setWordWrap(true);
    results->addWidget(m_project);
    // Eight columns, matching the eight header labels and the eight cells that refresh builds per
    // element.
    m_elements = new QTableWidget(0, 8, this);
    m_elements->setObjectName(QStringLiteral("HeatLossElements"));
    m_elements->setHorizontalHeaderLabels(
        {QStringLiteral("Элемент"), QStringLiteral("Ориент."), QStringLiteral("A, м²"), QStringLiteral("K, Вт/(м²·°C)"),
         QStringLiteral("Δt, °C"), QStringLiteral("n"), QStringLiteral("1 + Σβ"), QStringLiteral("Q, Вт")});
    m_elements->verticalHeader()->setVisible(false);
    // Rows are sized from the font height plus 8 pixels rather than the style's default.
    m_elements->verticalHeader()->setDefaultSectionSize(m_elements->fontMetrics().height() + 8);
    m_elements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_elements->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_elements->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_elements->horizontalHeader()->setStretchLastSection(true);
    results->addWidget(m_elements, 1);
    auto *sums = new QFormLayout;
    // The sum labels allow mouse selection, so their values can be copied.
    const auto sumLabel = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_envelope = sumLabel("HeatLossEnvelope");
    m_air = sumLabel("HeatLossAir");
    m_household = sumLabel("HeatLossHousehold");
    m_total = sumLabel("HeatLossTotal");
    sums->addRow(QStringLiteral("Через ограждения ΣQ:"), m_envelope);
    sums->addRow(QStringLiteral("Нагрев воздуха Q_в:"), m_air);
    sums->addRow(QStringLiteral("Бытовые теплопоступления Q_быт:"), m_household);
    sums->addRow(QStringLiteral("<b>Теплопотери помещения Q:</b>"), m_total);
    results->addLayout(sums);
    columns->addLayout(results, 1);

    // A change of the current room or of any of its fields schedules a refresh, as do the
    // document's heat-loss and climate signals.
    for (Table *t : {&doc.RoomQuery}) {
        connect(t, &Table::currentChanged, this, &HeatLossPage::refreshLater);
        connect(t, &Table::fieldChanged, this, &HeatLossPage::refreshLater);
    }
    connect(&doc, &ProjectDocument::heatLossChanged, this, &HeatLossPage::refreshLater);
    connect(&doc, &ProjectDocument::climateChanged, this, &HeatLossPage::refreshLater);
}

// The same locale is used for parsing typed numbers and for formatting shown ones, so the two
// agree on decimal and group separators.
QLocale HeatLossPage::numberLocale() const { return QLocale(); }

// Returns 0 when there is no document or no current room. The rest of the page treats 0 as "no
// room": writes are ignored and the page is disabled.
int HeatLossPage::roomInc() const
{
    return m_doc && m_doc->isRoomCurrent() ? m_doc->RoomQuery.value(QStringLiteral("R_INC")).toInt() : 0;
}

// Creates a number box registered under its field name. The tooltip reads "caption (FIELD)", with
// a note added when an empty box falls back to a default. editingFinished commits the box.
QLineEdit *HeatLossPage::numberBox(const QString &field, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(field);
    e->setMinimumWidth(70);
    e->setMaximumWidth(kBoxWidth);
    const HeatLossField *f = heatLossField(field);
    e->setToolTip(QStringLiteral("%1 (%2)%3")
                      .arg(QString::fromUtf8(f->caption), field,
                           f->defaultWhenEmpty ? QStringLiteral("; пусто — значение по умолчанию") : QString()));
    connect(e, &QLineEdit::editingFinished, this, [this, field] { commitNumber(field); });
    m_numbers[field] = e;
    return e;
}

// Creates a combo box registered under its field name. Its commit stores the selected item's text,
// not its index, and refresh selects by text.
QComboBox *HeatLossPage::choiceBox(const QString &field, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(field);
    c->addItems(items);
    c->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(heatLossField(field)->caption), field));
    connect(c, &QComboBox::activated, this, [this, field] { commitChoice(field); });
    m_choices[field] = c;
    return c;
}

// Writes nothing while refresh is filling the widgets or when no room is current. On a TableError
// it beeps and warns, then refreshes so the widgets show the stored values again instead of the
// rejected input.
void HeatLossPage::store(const QString &field, const QVariant &value)
{
    const int inc = roomInc();
    if (m_showing || !inc)
        return;
    try {
        setHeatLossValue(*m_doc, inc, field, value);
    } catch (const TableError &e) {
        if (m_prompt) {
            m_prompt->beep();
            m_prompt->notify(e.message(), QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
        }
        refresh();
    }
}

// isModified skips editingFinished when the text was not touched, for example when focus simply
// leaves the box. Clearing the flag before storing stops a second editingFinished from writing
// again. An empty box stores null, so the field falls back to its default.
void HeatLossPage::commitNumber(const QString &field)
{
    QLineEdit *e = m_numbers.at(field);
    if (m_showing || !roomInc() || !e->isModified())
        return;
    e->setModified(false);
    const QString typed = e->text().trimmed();
    if (typed.isEmpty()) {
        store(field, QVariant());
        return;
    }
    bool ok = false;
    const double v = parseNumber(typed, &ok, numberLocale());
    const HeatLossField *f = heatLossField(field);
    // isfinite rejects infinities and NaN even when they parse. The range check uses the field's
    // own limits. For example, with limits 0..100, "150" gets the range message and "abc" gets the
    // "not a number" message.
    if (!ok || !std::isfinite(v) || v < f->minimum || v > f->maximum) {
        if (m_prompt) {
            m_prompt->beep();
            m_prompt->notify(ok ? rangeRefusal(typed, f->minimum, f->maximum, numberLocale())
                                : QStringLiteral("\"%1\" не является числом").arg(typed),
                             QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
        }
        // Refreshing puts the stored value back into the box in place of the rejected text.
        refresh();
        return;
    }
    store(field, v);
}

void HeatLossPage::commitChoice(const QString &field) { store(field, m_choices.at(field)->currentText()); }

// Needs a length above 0 and at most 10000. The !(length > 0) form also rejects NaN. The floor
// area comes from the combined inputs, so an empty area box uses its default. Each of the four
// zones is written with its own store call, and every write schedules a refresh.
void HeatLossPage::fillZones()
{
    if (!m_doc || !roomInc())
        return;
    bool ok = false;
    const double length = parseNumber(m_wallLength->text(), &ok, numberLocale());
    if (!ok || !(length > 0) || length > 10000) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Укажите длину наружных стен помещения в метрах (больше 0)"),
                             QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
        m_wallLength->setFocus();
        return;
    }
    const Table &rq = m_doc->RoomQuery;
    const int inc = roomInc();
    const HeatLossRoomInputs in = heatLossInputsOf(
        [&rq](const QString &f) { return rq.value(f); },
        [this, inc](const QString &f) { return storedHeatLossValue(*m_doc, inc, f); }, m_doc->heatLoss);
    const std::array<double, 4> zones = heatloss::rectangularZones(in.input.floorArea, length);
    for (int z = 0; z < 4; ++z)
        store(QStringLiteral("W_ZONE%1").arg(z + 1), zones[size_t(z)]);
}

// Changes that arrive while the page is hidden only set m_stale, so showing the page catches up
// here.
void HeatLossPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// Coalesces bursts of changes. Every signal sets m_stale and, if the page is visible, queues a
// timer. The first timer to run refreshes and clears m_stale, so the later ones do nothing.
void HeatLossPage::refreshLater()
{
    m_stale = true;
    if (!isVisible())
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_stale)
            refresh();
    });
}

// m_stale is cleared first, so a queued timer that runs after this call skips its refresh.
void HeatLossPage::refresh()
{
    m_stale = false;
    if (!m_doc)
        return;
    const int inc = roomInc();
    setEnabled(inc != 0);
    m_showing = true;
    const QLocale loc = numberLocale();
    const auto number = [&loc](double v, int decimals) { return formatGrouped(roundTo(v, decimals), loc); };
    // With no room, the boxes, their placeholders, the element table and every label are emptied.
    // The page itself is already disabled.
    if (!inc) {
        for (auto &[field, e] : m_numbers) {
            e->clear();
            e->setPlaceholderText(QString());
        }
        m_elements->setRowCount(0);
        for (QLabel *l : {m_envelope, m_air, m_household, m_total, m_project})
            l->clear();
        m_showing = false;
        return;
    }
    const Table &rq = m_doc->RoomQuery;
    // stored gives the values saved for the room, with null meaning empty. in merges the room
    // query, those stored values and the project's heat-loss settings into the inputs the
    // calculation uses.
    const RoomValues stored = [this, inc](const QString &f) { return storedHeatLossValue(*m_doc, inc, f); };
    const HeatLossRoomInputs in =
        heatLossInputsOf([&rq](const QString &f) { return rq.value(f); }, stored, m_doc->heatLoss);
    // For these four fields, the placeholder shows the value that will be used when the box is
    // left empty. Every other box shows "0".
    const std::map<QString, double> defaults{{QStringLiteral("W_TEMP"), in.input.indoorTemp},
                                             {QStringLiteral("W_AIR"), in.input.airFlow},
                                             {QStringLiteral("W_FLOOR_AREA"), in.input.floorArea},
                                             {QStringLiteral("W_ROOF_N"), in.input.roofN}};
    for (auto &[field, e] : m_numbers) {
        const QVariant v = stored(field);
        const int decimals = heatLossField(field)->decimals;
        // A box the user is typing in (focused and modified) is left alone, so a refresh caused by
        // another field does not overwrite the typing.
        if (!e->hasFocus() || !e->isModified())
            e->setText(v.isNull() ? QString() : number(v.toDouble(), std::max(decimals, 3)));
        const auto d = defaults.find(field);
        e->setPlaceholderText(d != defaults.end() ? number(d->second, std::max(decimals, 2)) : QStringLiteral("0"));
    }
    const QVariant living = stored(QStringLiteral("W_LIVING"));
    // The reverse of the mapping in the constructor: null selects index 0, a non-zero value
    // selects 1, and zero selects 2.
    m_living->setCurrentIndex(living.isNull() ? 0 : (living.toInt() != 0 ? 1 : 2));
    m_choices.at(QStringLiteral("W_FLOOR_KIND"))->setCurrentText(in.floorKind);
    m_choices.at(QStringLiteral("W_DOOR_KIND"))->setCurrentText(in.doorKind);
    m_choices.at(QStringLiteral("W_DOOR_ORIENT"))->setCurrentText(in.doorOrientation);
    // The zone boxes, the wall length and the fill button are enabled only when the floor kind is
    // the list's second item. Floor K is enabled only when the kind is neither that item nor the
    // first. Floor area is disabled only for the first item.
    const bool onGround = in.floorKind == choices::floorKind().at(1);
    for (int z = 1; z <= 4; ++z)
        m_numbers.at(QStringLiteral("W_ZONE%1").arg(z))->setEnabled(onGround);
    m_wallLength->setEnabled(onGround);
    m_fillZones->setEnabled(onGround);
    m_numbers.at(QStringLiteral("W_FLOOR_K"))->setEnabled(!onGround && in.floorKind != choices::floorKind().first());
    m_numbers.at(QStringLiteral("W_FLOOR_AREA"))->setEnabled(in.floorKind != choices::floorKind().first());
    // m_showing is cleared before the result is computed, because no widget is set from here on
    // except the results.
    m_showing = false;

    // With no result, the message names the cold-period outdoor design temperature t_н as missing,
    // the table is emptied and the sums show a dash.
    const std::optional<HeatLossResult> r = currentRoomHeatLoss(*m_doc);
    if (!r) {
        m_project->setText(QStringLiteral("Не задана расчетная температура наружного воздуха холодного периода t_н: "
                                          "укажите ее на вкладке «Проект»."));
        m_elements->setRowCount(0);
        for (QLabel *l : {m_envelope, m_air, m_household, m_total})
            l->setText(QStringLiteral("—"));
        return;
    }
    m_project->setText(QStringLiteral("t_в = %1 °C, t_н = %2 °C, Δt = %3 °C; высота здания H = %4 м%5%6")
                           .arg(number(in.input.indoorTemp, 1), number(in.input.outdoorTemp, 1), number(r->deltaT, 1),
                                number(in.input.buildingHeight, 1),
                                in.input.dwelling ? QStringLiteral("; жилое") : QString(),
                                r->corner ? QStringLiteral("; угловое помещение") : QString()));
    m_elements->setRowCount(int(r->elements.size()));
    for (int i = 0; i < int(r->elements.size()); ++i) {
        const HeatLossElement &e = r->elements[size_t(i)];
        // An orientation index outside the window orientation list is shown as a dash instead of
        // indexing out of range.
        const QString orient = e.orientation >= 0 && e.orientation < choices::windowOrientation().size()
                                   ? choices::windowOrientation().at(e.orientation)
                                   : QStringLiteral("—");
        // The cell order matches the header: element, orientation, A, K, Δt, n, 1 + Σβ, Q.
        const QStringList cells{
            heatloss::elementCode(e.kind), orient,         number(e.area, 2), number(e.k, 3),
            number(e.deltaT, 1),           number(e.n, 2), number(e.beta, 3), formatFixed(e.q, 2, loc)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The first two columns hold text and are left-aligned; the numeric columns are
            // right-aligned.
            item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_elements->setItem(i, c, item);
        }
    }
    const auto watts = [&loc](double v) { return formatFixed(v, 2, loc) + QStringLiteral(" Вт"); };
    m_envelope->setText(watts(r->envelope));
    m_air->setText(watts(r->air));
    // Household gains are subtracted from the total, so a positive value is shown with a minus
    // sign. Zero or a negative value is shown as 0 W.
    m_household->setText(r->household > 0 ? QStringLiteral("−") + watts(r->household) : watts(0));
    m_total->setText(QStringLiteral("<b>%1</b>").arg(watts(r->total)));
}

}   // namespace kelvara
