/*
 * Builds the dialog, fills it from a SourceInputs before each showing and reads the user's choice
 * back. The constructor lays out one check box and one grey value label per input group, rate
 * boxes on the rows of People, OutdoorAir and Winter, and the target choice of the selected rooms
 * or one floor; each change of these widgets calls refresh(). prepare() disables the groups and
 * rate items the source cannot give, with the reason as their hint, fills the floors and chooses
 * the target. choice() and targets() read the widgets, and Apply is enabled only while both give
 * something. The widgets are kept between showings, so checks and rate indices carry over.
 */
#include "document/widgets/ApplyRoomInputsDialog.h"

#include "model/widgets/DialogButtons.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kelvara {

namespace {

// Rounded to three decimals and grouped by the locale: 12 people in 36 m² shows as 0,333 чел./м²
// in a Russian locale.
QString rateText(double v, const QString &unit)
{
    return formatGrouped(roundTo(v, 3), QLocale()) + QLatin1Char(' ') + unit;
}

}   // namespace

ApplyRoomInputsDialog::ApplyRoomInputsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ApplyRoomInputsDialog"));
    setWindowTitle(QStringLiteral("Применить к выделенным помещениям"));
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("SourceLabel"));

    auto *what = new QGroupBox(QStringLiteral(" Что применить "), this);
    auto *grid = new QGridLayout(what);
    grid->setColumnStretch(1, 1);
    m_peopleRate = new QComboBox(what);
    m_peopleRate->setObjectName(QStringLiteral("PeopleRateBox"));
    m_airRate = new QComboBox(what);
    m_airRate->setObjectName(QStringLiteral("AirRateBox"));
    m_winterAirRate = new QComboBox(what);
    m_winterAirRate->setObjectName(QStringLiteral("WinterAirRateBox"));
    // Row i holds the group whose enum value is i, so the rows follow the order of RoomInputGroup.
    for (int i = 0; i < kRoomInputGroups; ++i) {
        const auto g = RoomInputGroup(i);
        auto *box = new QCheckBox(roomInputGroupName(g), what);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(i));
        m_groups[size_t(i)] = box;
        auto *value = new QLabel(what);
        value->setObjectName(QStringLiteral("GroupValue%1").arg(i));
        // the source's values, in grey beside their group
        QPalette grey = value->palette();
        // The value label gets a darker shade of the disabled text colour, so it reads as
        // information and not as a control.
        grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText).darker(150));
        value->setPalette(grey);
        value->setWordWrap(true);
        m_values[size_t(i)] = value;
        grid->addWidget(box, i, 0);
        grid->addWidget(value, i, 1);
        connect(box, &QCheckBox::toggled, this, &ApplyRoomInputsDialog::refresh);
    }
    // Each rate box is placed on the row of its group, relying on the row number being that
    // group's enum value.
    grid->addWidget(m_peopleRate, int(RoomInputGroup::People), 2);
    grid->addWidget(m_airRate, int(RoomInputGroup::OutdoorAir), 2);
    grid->addWidget(m_winterAirRate, int(RoomInputGroup::Winter), 2);
    for (QComboBox *c : {m_peopleRate, m_airRate, m_winterAirRate})
        connect(c, &QComboBox::currentIndexChanged, this, &ApplyRoomInputsDialog::refresh);

    auto *whereBox = new QGroupBox(QStringLiteral(" Куда "), this);
    auto *whereGrid = new QGridLayout(whereBox);
    m_toSelected = new QRadioButton(whereBox);
    m_toSelected->setObjectName(QStringLiteral("SelectedRoomsButton"));
    m_toFloor = new QRadioButton(QStringLiteral("Все помещения этажа:"), whereBox);
    m_toFloor->setObjectName(QStringLiteral("FloorButton"));
    // The button group makes the two target choices exclusive: exactly one is checked at a time.
    auto *where = new QButtonGroup(this);
    where->addButton(m_toSelected);
    where->addButton(m_toFloor);
    m_floor = new QComboBox(whereBox);
    m_floor->setObjectName(QStringLiteral("FloorBox"));
    m_floorRooms = new QLabel(whereBox);
    m_floorRooms->setObjectName(QStringLiteral("FloorRoomsLabel"));
    whereGrid->addWidget(m_toSelected, 0, 0, 1, 3);
    whereGrid->addWidget(m_toFloor, 1, 0);
    whereGrid->addWidget(m_floor, 1, 1);
    whereGrid->addWidget(m_floorRooms, 1, 2);
    whereGrid->setColumnStretch(2, 1);
    connect(m_toSelected, &QRadioButton::toggled, this, &ApplyRoomInputsDialog::refresh);
    // Choosing a floor switches the target to that floor; prepare() blocks this signal while it
    // fills the list.
    connect(m_floor, &QComboBox::currentIndexChanged, this, [this] {
        m_toFloor->setChecked(true);
        refresh();
    });

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    m_ok->setText(QStringLiteral("Применить"));
    // The dialog closes only with at least one group and one target room; otherwise the click does
    // nothing.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!choice().groups.empty() && !targets().isEmpty())
            accept();
    });

    auto *note = new QLabel(QStringLiteral("Каждое помещение пересчитывается. Величины на 1 м² и на 1 человека дают "
                                           "каждому помещению свое количество по его площади. Отменить все "
                                           "изменения: Редактирование › Отменить (Ctrl+Z)."),
                            this);
    note->setObjectName(QStringLiteral("ApplyNote"));
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addWidget(what);
    layout->addWidget(whereBox);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addLayout(b.row);
    // the quantities a designer repeats room after room
    for (const RoomInputGroup g : {RoomInputGroup::People, RoomInputGroup::Lighting, RoomInputGroup::OutdoorAir})
        m_groups[size_t(g)]->setChecked(true);
    resize(860, 480);
}

void ApplyRoomInputsDialog::offerRates(QComboBox *box, const QList<QPair<QString, QString>> &itemsAndWhyNot)
{
    // The previous index is kept so the rate chosen before carries over to this showing; signals
    // are blocked so clearing and refilling the box does not call refresh() with a half-built
    // list.
    const int keep = box->currentIndex();
    box->blockSignals(true);
    box->clear();
    // Relies on the combo box's default model being a QStandardItemModel, whose items can be
    // disabled one by one.
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (const auto &[text, whyNot] : itemsAndWhyNot) {
        box->addItem(text);
        QStandardItem *item = model->item(box->count() - 1);
        item->setEnabled(whyNot.isEmpty());
        item->setToolTip(whyNot);
    }
    // A kept index that has become disabled falls back to the first item: PerArea kept, but a
    // source without an area, gives Count.
    int index = keep >= 0 && keep < box->count() ? keep : 0;
    if (!model->item(index)->isEnabled())
        index = 0;
    box->setCurrentIndex(index);
    box->blockSignals(false);
}

void ApplyRoomInputsDialog::prepare(const SourceInputs &s, const QList<int> &selected, const QList<Floor> &floors,
                                    int sourceFloor)
{
    m_sourceInputs = s;
    m_selected = selected;
    m_floors = floors;
    m_source->setText(QStringLiteral("Данные помещения %1 (площадь %2 м², людей %3):")
                          .arg(s.label, formatGrouped(s.area, QLocale()))
                          .arg(s.people));
    for (int i = 0; i < kRoomInputGroups; ++i) {
        const QString whyNot = s.whyNot(RoomInputGroup(i));
        m_values[size_t(i)]->setText(s.describe[i]);
        m_groups[size_t(i)]->setEnabled(whyNot.isEmpty());
        m_groups[size_t(i)]->setToolTip(whyNot);
        // A disabled group is also unchecked, so it returns unchecked when a later source allows
        // it again.
        if (!whyNot.isEmpty())
            m_groups[size_t(i)]->setChecked(false);
    }
    const QString person = QStringLiteral("чел./м²");
    // A rate is shown only when its divisor is positive: 4 people on 20 m² show 0,2 чел./м², 120
    // m³/h for 4 people show 30 м³/ч; a divisor of zero shows a dash.
    offerRates(m_peopleRate, {{QStringLiteral("количество как в помещении"), s.whyNot(PeopleRate::Count)},
                              {QStringLiteral("на 1 м² площади: %1")
                                   .arg(s.area > 0 ? rateText(s.people / s.area, person) : QStringLiteral("—")),
                               s.whyNot(PeopleRate::PerArea)}});
    offerRates(
        m_airRate,
        {{QStringLiteral("расход как в помещении"), s.whyNot(AirRate::Flow)},
         {QStringLiteral("на 1 человека: %1")
              .arg(s.people > 0 ? rateText(double(s.flow) / s.people, QStringLiteral("м³/ч")) : QStringLiteral("—")),
          s.whyNot(AirRate::PerPerson)},
         {QStringLiteral("на 1 м² площади: %1")
              .arg(s.area > 0 ? rateText(s.flow / s.area, QStringLiteral("м³/ч·м²")) : QStringLiteral("—")),
          s.whyNot(AirRate::PerArea)}});
    offerRates(m_winterAirRate, {{QStringLiteral("воздух зимой как в помещении"), s.whyNot(WinterAirRate::Flow)},
                                 {QStringLiteral("воздух зимой на 1 м² площади"), s.whyNot(WinterAirRate::PerArea)}});

    m_toSelected->setText(QStringLiteral("Выделенные в дереве помещения: %1").arg(selected.size()));
    m_toSelected->setEnabled(!selected.isEmpty());
    // Signals are blocked so filling the floors does not trigger the handler that switches the
    // target to the floor.
    m_floor->blockSignals(true);
    m_floor->clear();
    int floorIndex = 0;
    for (int i = 0; i < floors.size(); ++i) {
        m_floor->addItem(floors[i].name, floors[i].key);
        // The source's floor is preselected; when it is not in the list, the first floor is.
        if (floors[i].key == sourceFloor)
            floorIndex = i;
    }
    m_floor->setCurrentIndex(floors.isEmpty() ? -1 : floorIndex);
    m_floor->blockSignals(false);
    // The selected rooms are the target when there are any; otherwise every room of the source's
    // floor is.
    if (selected.isEmpty())
        m_toFloor->setChecked(true);
    else
        m_toSelected->setChecked(true);
    // Called by hand because the changes above ran with signals blocked or before the lists were
    // filled.
    refresh();
    m_ok->setFocus();
}

ApplyChoice ApplyRoomInputsDialog::choice() const
{
    ApplyChoice c;
    // A disabled group counts as unchecked, even if it is still ticked.
    for (int i = 0; i < kRoomInputGroups; ++i)
        if (m_groups[size_t(i)]->isEnabled() && m_groups[size_t(i)]->isChecked())
            c.groups.insert(RoomInputGroup(i));
    // An empty box gives index -1, read as the first rate; each index maps to the enum value in
    // the order prepare() adds the items.
    c.people = PeopleRate(std::max(0, m_peopleRate->currentIndex()));
    c.air = AirRate(std::max(0, m_airRate->currentIndex()));
    c.winterAir = WinterAirRate(std::max(0, m_winterAirRate->currentIndex()));
    return c;
}

QList<int> ApplyRoomInputsDialog::targets() const
{
    if (m_toSelected->isChecked())
        return m_selected;
    const int i = m_floor->currentIndex();
    // The rooms of the chosen floor, or an empty list when no floor is chosen.
    return i >= 0 && i < m_floors.size() ? m_floors[i].rooms : QList<int>();
}

void ApplyRoomInputsDialog::refresh()
{
    const int i = m_floor->currentIndex();
    m_floorRooms->setText(i >= 0 && i < m_floors.size() ? QStringLiteral("помещений: %1").arg(m_floors[i].rooms.size())
                                                        : QString());
    // A rate box can be used only while its group is ticked.
    m_peopleRate->setEnabled(m_groups[size_t(RoomInputGroup::People)]->isChecked());
    m_airRate->setEnabled(m_groups[size_t(RoomInputGroup::OutdoorAir)]->isChecked());
    m_winterAirRate->setEnabled(m_groups[size_t(RoomInputGroup::Winter)]->isChecked());
    m_ok->setEnabled(!choice().groups.empty() && !targets().isEmpty());
}

}   // namespace kelvara
