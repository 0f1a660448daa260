/*
 * Collects the number, name and inside temperature of a new room and adds it to the project. The
 * grid shows the room-name table through a TableGridModel bound to the table's cursor. Each change
 * of the table's current row calls takeListRow, which copies that row's name and temperature into
 * the boxes. prepare stores the floor name that confirm later passes to addRoom, proposes a number
 * and reloads the list. confirm checks the temperature range, then calls addRoom. It either
 * accepts or keeps the dialog open showing the document's proposed number.
 */
#include "document/widgets/NewRoomDialog.h"

#include "document/ProjectDocument.h"
#include "platform/NumberText.h"
#include "model/widgets/DialogButtons.h"
#include "model/widgets/TableGridModel.h"
#include "platform/widgets/UnitLabel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvara {

namespace {
// Shown as the tool tip and status tip of each of the three boxes, all of which "ОК" requires to
// be non-blank.
const QString kEmptyHint = QStringLiteral("Поле не может быть пустым!");
}

NewRoomDialog::NewRoomDialog(ProjectDocument &doc, UserPrompt &prompt, Table &roomNames, std::function<bool()> reload,
                             QWidget *parent)
    : QDialog(parent), m_doc(doc), m_prompt(prompt), m_names(roomNames), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("NewRoomDialog"));
    setWindowTitle(QStringLiteral("Новое помещение"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("RoomNameGrid"));
    m_model = new TableGridModel(m_names,
                                 {{QStringLiteral("RoomName"), QStringLiteral("Наименование помещения")},
                                  {QStringLiteral("RoomTemp"), QStringLiteral("Тем-ра, °С"), Qt::AlignCenter}},
                                 this);
    bindGridToCursor(m_grid, m_model);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setColumnWidth(0, 230);
    m_grid->horizontalHeader()->setMinimumSectionSize(60);
    m_grid->setColumnWidth(1, 80);
    m_grid->setMinimumSize(340, 260);

    auto *group = new QGroupBox(QStringLiteral(" Помещение "), this);
    m_number = new QLineEdit(group);
    m_number->setObjectName(QStringLiteral("NumberEdit"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setMaxLength(4);
    // Digits only, up to four, so the toInt in confirm never sees signs or separators.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_number));
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setMaxLength(50);
    m_temp = new QLineEdit(group);
    m_temp->setObjectName(QStringLiteral("TemperatureEdit"));
    // three digits: a value out of range is refused with a message at "ОК", never cut to fit
    m_temp->setMaxLength(3);
    m_temp->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_temp));
    m_temp->setMaximumWidth(60);
    m_number->setMaximumWidth(60);
    for (QLineEdit *e : {m_number, m_name, m_temp}) {
        e->setToolTip(kEmptyHint);
        e->setStatusTip(kEmptyHint);
        // Each edit rechecks whether all three boxes are filled.
        connect(e, &QLineEdit::textChanged, this, &NewRoomDialog::updateOk);
    }
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Номер:"), m_number);
    form->addRow(QStringLiteral("Наименование:"), m_name);
    form->addRow(QStringLiteral("Температура вн.:"), withUnit(m_temp, QStringLiteral("°C")));

    const DialogButtons b = DialogButtons::make(this);
    m_ok = b.ok;
    connect(m_ok, &QPushButton::clicked, this, &NewRoomDialog::confirm);
    m_ok->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(group);
    layout->addLayout(b.row);

    // Moving the grid's cursor changes the table's current row, so picking a row in the grid
    // refills the name and temperature boxes.
    connect(&m_names, &Table::currentChanged, this, &NewRoomDialog::takeListRow);
}

void NewRoomDialog::prepare(const QString &floorName)
{
    m_floorName = floorName;
    m_number->setText(QString::number(m_doc.proposeRoomNumber()));
    // The name is also taken before the reload. It stays in place when the reloaded table has no
    // current row and takeListRow returns early.
    if (m_names.hasCurrent() && m_names.fieldIndex(QStringLiteral("RoomName")) >= 0)
        m_name->setText(m_names.asString(QStringLiteral("RoomName")));
    const bool loaded = m_reload ? m_reload() : true;
    takeListRow();
    // takeListRow returns early when there is no current row, so the project's temperature is
    // applied here as well.
    if (m_doc.roomDefaults.roomTemp)
        m_temp->setText(QString::number(*m_doc.roomDefaults.roomTemp));
    updateOk();
    // Checked after updateOk, so a failed reload keeps "ОК" disabled even with all three boxes
    // filled.
    if (!loaded) {
        m_prompt.notify(QStringLiteral("Ошибка загрузки базы данных помещений\r\n"), QStringLiteral("Ошибка"),
                        PromptIcon::Error);
        m_ok->setEnabled(false);
    }
    m_number->setFocus();
}

void NewRoomDialog::takeListRow()
{
    if (!m_names.hasCurrent())
        return;
    if (m_names.fieldIndex(QStringLiteral("RoomName")) >= 0)
        m_name->setText(m_names.asString(QStringLiteral("RoomName")));
    // the project's room temperature, where it has one, stands over the list's
    if (m_doc.roomDefaults.roomTemp)
        m_temp->setText(QString::number(*m_doc.roomDefaults.roomTemp));
    else if (m_names.fieldIndex(QStringLiteral("RoomTemp")) >= 0)
        m_temp->setText(m_names.asString(QStringLiteral("RoomTemp")));
}

void NewRoomDialog::updateOk()
{
    m_ok->setEnabled(!m_number->text().trimmed().isEmpty() && !m_name->text().trimmed().isEmpty() &&
                     !m_temp->text().trimmed().isEmpty());
}

void NewRoomDialog::confirm()
{
    // Repeats the three-box rule, so confirm does nothing while any box is blank.
    updateOk();
    if (!m_ok->isEnabled())
        return;
    const int temperature = m_temp->text().trimmed().toInt();
    // For example "30" or "5" is refused: a beep, a warning naming the range 14..28, and the
    // temperature text selected for retyping. Nothing is added.
    if (temperature < kMinTemperature || temperature > kMaxTemperature) {
        m_prompt.beep();
        m_prompt.notify(rangeRefusal(m_temp->text(), kMinTemperature, kMaxTemperature), QStringLiteral("Ошибка ввода"),
                        PromptIcon::Warning);
        m_temp->setFocus();
        m_temp->selectAll();
        return;
    }
    ProjectDocument::AddRoomResult r;
    try {
        r = m_doc.addRoom(m_number->text().trimmed().toInt(), m_name->text(), temperature, m_floorName);
    } catch (const TableError &e) {
        // a number outside 1..999: nothing was added, the dialog stays open
        m_prompt.beep();
        m_prompt.notify(e.message(), QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return;
    }
    // The number is taken. The box shows the document's proposal and the dialog stays open for
    // another "ОК".
    if (!r.added) {
        m_number->setText(QString::number(r.proposedNumber));
        return;
    }
    accept();
}

}   // namespace kelvara
