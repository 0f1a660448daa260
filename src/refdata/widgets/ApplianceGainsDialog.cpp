/*
 * Lists the heat-source table's rows (name, watts per unit, Kτ), lets the user set a count and a
 * heat localisation per row, and computes the room's extra heat gain from them. A row's heat is
 * per unit × count, and its design heat is heat × Kлок × Kτ. The result comes from sourcesGain
 * over all rows and the non-simultaneity coefficient. prepare fills the grid from the source table
 * and, when m_lists is set, lays the room's saved equipment list over it. confirm stores that list
 * and the result in RES_DRUGOE of the current room row, undoing both on failure. m_filling is set
 * whenever the dialog writes cells itself, so cellChanged does not react to those writes.
 */
#include "refdata/widgets/ApplianceGainsDialog.h"

#include "platform/AppInfo.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/Table.h"
#include "platform/UserPrompt.h"
#include "model/RoomEquipment.h"
#include "refdata/HeatSources.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvara {

namespace {

// The count column: a spin editor of whole numbers 0 … 1000 whose buttons take effect at once.
class CountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every step commits at once, so spin arrows update the totals without leaving the cell. The
    // const_cast is needed because createEditor is const but commitData is not.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, 1000);
        spin->setSingleStep(1);
        spin->setFrame(false);
        connect(spin, &QSpinBox::valueChanged, this,
                [this, spin] { emit const_cast<CountDelegate *>(this)->commitData(spin); });
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *spin = static_cast<QSpinBox *>(editor);
        // Blocks valueChanged so loading the value does not commit it straight back. The parsed
        // text is cut to an int, and the ok flag is not looked at.
        const QSignalBlocker block(spin);
        bool ok = false;
        spin->setValue(int(parseNumber(index.data(Qt::EditRole).toString(), &ok)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *spin = static_cast<QSpinBox *>(editor);
        // interpretText takes text typed but not yet confirmed. Writing only on a difference means
        // an unchanged value raises no cellChanged and no recompute.
        spin->interpretText();
        const QString text = QString::number(spin->value());
        if (model->data(index, Qt::EditRole).toString() != text)
            model->setData(index, text, Qt::EditRole);
    }
};

// The localisation column: a drop-down of the four choices.
class LocalisationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        for (const HeatLocalisation &l : heatLocalisations())
            box->addItem(l.text);
        // activated fires only for the user's choice, which is committed and the editor closed at
        // once.
        connect(box, &QComboBox::activated, this, [this, box] {
            emit const_cast<LocalisationDelegate *>(this)->commitData(box);
            emit const_cast<LocalisationDelegate *>(this)->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // Text not among the choices gives findText -1, which is raised to 0, the first choice.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

// The non-simultaneity coefficient: a box left blank means 1.
class CoefficientBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    // Blank becomes 1 before the base handles focus-out or Enter, so the base sees 1, not an empty
    // box.
    void focusOutEvent(QFocusEvent *e) override
    {
        blankToOne();
        QDoubleSpinBox::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            blankToOne();
        QDoubleSpinBox::keyPressEvent(e);
    }

private:
    void blankToOne()
    {
        if (cleanText().trimmed().isEmpty()) {
            setValue(1.0);
            // The text is set along with the value so the box visibly shows 1.
            lineEdit()->setText(textFromValue(1.0));
        }
    }
};

}   // namespace

ApplianceGainsDialog::ApplianceGainsDialog(Table &sources, Table &room, UserPrompt *prompt, QWidget *parent)
    : QDialog(parent), m_sources(sources), m_room(room), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ApplianceGainsDialog"));
    setWindowTitle(QStringLiteral("Дополнительные теплопритоки"));
    setModal(true);

    auto *resultGroup = new QGroupBox(QStringLiteral(" Результат "), this);
    m_resultBox = new QLineEdit(resultGroup);
    m_resultBox->setObjectName(QStringLiteral("ResultEdit"));
    // Disabled, it only displays the result.
    m_resultBox->setEnabled(false);
    m_resultBox->setAlignment(Qt::AlignRight);
    m_resultBox->setMaximumWidth(160);
    m_sumLabel = new QLabel(resultGroup);
    m_sumLabel->setObjectName(QStringLiteral("SumLabel"));
    auto *resultLayout = new QHBoxLayout(resultGroup);
    resultLayout->addWidget(new QLabel(QStringLiteral("Теплопритоки, Вт:"), resultGroup));
    resultLayout->addWidget(m_resultBox);
    resultLayout->addWidget(m_sumLabel);
    resultLayout->addStretch(1);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("GainGrid"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"), QStringLiteral("Кол-во, шт"),
                                       QStringLiteral("Теплопритоки, Вт"), QStringLiteral("Вт на 1 шт"),
                                       QStringLiteral("Kлок"), QStringLiteral("Локализация тепла"),
                                       QStringLiteral("Kτ"), QStringLiteral("Расчетные, Вт")});
    const QString designHint = QStringLiteral("Теплопритоки × коэффициент локализации Kлок × Kτ");
    m_grid->horizontalHeaderItem(LocalisationK)->setToolTip(QStringLiteral("Коэффициент локализации тепла"));
    m_grid->horizontalHeaderItem(Kt)->setToolTip(QStringLiteral("Коэффициент Kτ вида оборудования"));
    m_grid->horizontalHeaderItem(DesignHeat)->setToolTip(designHint);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Only Count and Localisation get editors; setCell also makes only these two editable.
    m_grid->setItemDelegateForColumn(Count, new CountDelegate(m_grid));
    m_grid->setItemDelegateForColumn(Localisation, new LocalisationDelegate(m_grid));
    QHeaderView *h = m_grid->horizontalHeader();
    h->setSectionResizeMode(Fixed, QHeaderView::Fixed);
    // shown in the order of the arithmetic: per unit × count = heat; × Kлок × Kτ = design heat
    h->moveSection(h->visualIndex(PerUnit), h->visualIndex(Count));
    h->moveSection(h->visualIndex(LocalisationK), h->visualIndex(Localisation));
    m_grid->setColumnWidth(Fixed, 12);
    m_grid->setColumnWidth(Name, 250);
    m_grid->setColumnWidth(PerUnit, 90);
    m_grid->setColumnWidth(Count, 86);
    m_grid->setColumnWidth(RowHeat, 124);
    m_grid->setColumnWidth(Localisation, 262);
    m_grid->setColumnWidth(LocalisationK, 56);
    m_grid->setColumnWidth(Kt, 50);
    m_grid->setColumnWidth(DesignHeat, 110);
    h->setStretchLastSection(false);
    connect(m_grid, &QTableWidget::cellChanged, this, &ApplianceGainsDialog::cellChanged);

    auto *roomGroup = new QGroupBox(QStringLiteral(" Помещение "), this);
    m_coefficient = new CoefficientBox(roomGroup);
    m_coefficient->setObjectName(QStringLiteral("CoefficientEdit"));
    // The coefficient runs 0 to 1 in steps of 0.1, and every change recomputes the result.
    m_coefficient->setRange(0.0, 1.0);
    m_coefficient->setDecimals(1);
    m_coefficient->setSingleStep(0.1);
    m_coefficient->setValue(1.0);
    m_coefficient->setMaximumWidth(90);
    auto *roomLayout = new QHBoxLayout(roomGroup);
    roomLayout->addWidget(new QLabel(QStringLiteral("Коэффициент неодновременности работы:"), roomGroup));
    roomLayout->addWidget(m_coefficient);
    roomLayout->addStretch(1);
    connect(m_coefficient, &QDoubleSpinBox::valueChanged, this, [this] { recomputeGain(); });

    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &ApplianceGainsDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(resultGroup);
    layout->addWidget(m_grid, 1);
    layout->addWidget(roomGroup);
    layout->addLayout(buttons);
    resize(1110, 520);
}

QString ApplianceGainsDialog::cell(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    // A cell with no item reads as an empty string.
    return item ? item->text() : QString();
}

// An item is created on its first write with its flags and alignment; later writes change only the
// text. Every write raises cellChanged, so callers that must not trigger recomputes set m_filling.
void ApplianceGainsDialog::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = m_grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column == Count || column == Localisation)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (column != Name && column != Localisation && column != Fixed)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, item);
    }
    item->setText(text);
}

// A fresh row: count 0, heat 0, the first localisation with Kлок 1, and design heat 0.
void ApplianceGainsDialog::fillRow(int row, const QString &name, const QString &perUnit, const QString &kt)
{
    setCell(row, Fixed, QString());
    setCell(row, Name, name);
    setCell(row, PerUnit, perUnit);
    setCell(row, Kt, kt);
    setCell(row, Count, QStringLiteral("0"));
    setCell(row, RowHeat, QStringLiteral("0"));
    setCell(row, Localisation, heatLocalisations().front().text);
    setCell(row, LocalisationK, QStringLiteral("1"));
    setCell(row, DesignHeat, QStringLiteral("0"));
}

int ApplianceGainsDialog::roomKey() const
{
    // The room is keyed by R_INC; with no current room the key is 0.
    return m_room.hasCurrent() ? m_room.value(QStringLiteral("R_INC")).toInt() : 0;
}

void ApplianceGainsDialog::prepare()
{
    const QLocale locale;
    // m_filling stays set during the whole fill, so the many setCell calls cause no recompute.
    // Clearing the row count to 0 first drops any items left from an earlier prepare.
    m_filling = true;
    m_grid->setRowCount(0);
    m_grid->setRowCount(m_sources.rowCount());
    const int name = m_sources.fieldIndex(QStringLiteral("Naimenovanie"));
    const int heat = m_sources.fieldIndex(QStringLiteral("Teplopritok"));
    const int kt = m_sources.fieldIndex(QStringLiteral("Num"));
    auto text = [&](int row, int pos) {
        const QVariant v = pos >= 0 ? m_sources.valueAt(row, pos) : QVariant();
        if (v.isNull())
            return QString();
        // A missing field (pos -1) or a null value gives an empty cell. Doubles are written with
        // formatGeneral in the current locale so parseNumber can read them back.
        return v.typeId() == QMetaType::Double ? formatGeneral(v.toDouble(), locale) : v.toString();
    };
    for (int r = 0; r < m_sources.rowCount(); ++r)
        fillRow(r, text(r, name), text(r, heat), text(r, kt));

    // the room's own list: its counts and localisations on the rows of its kinds
    const EquipmentList list = m_lists ? equipmentOf(*m_lists, roomKey()) : EquipmentList();
    for (const EquipmentItem &item : list.items) {
        int row = 0;
        // Each saved item goes to the first row whose name matches; the search is linear.
        while (row < m_grid->rowCount() && cell(row, Name) != item.name)
            ++row;
        if (row == m_grid->rowCount()) {
            // a kind taken out of the equipment table since: shown with what the room keeps
            m_grid->setRowCount(row + 1);
            fillRow(row, item.name, formatGeneral(item.perUnit, locale), formatGeneral(item.kt, locale));
        }
        // A saved count is clamped to 0 … kMaxEquipmentCount, and an unknown saved localisation
        // falls back to the first choice.
        setCell(row, Count, QString::number(std::clamp(item.count, 0, kMaxEquipmentCount)));
        const auto &choices = heatLocalisations();
        const bool known = std::any_of(choices.begin(), choices.end(),
                                       [&](const HeatLocalisation &l) { return l.text == item.localisation; });
        const QString localisation = known ? item.localisation : choices.front().text;
        setCell(row, Localisation, localisation);
        setCell(row, LocalisationK, formatGeneral(localisationCoefficient(localisation), locale));
    }
    // The coefficient is taken only from a non-empty list; otherwise the box keeps its current
    // value. The blocker stops its valueChanged from recomputing mid-fill.
    if (!list.isEmpty()) {
        const QSignalBlocker block(m_coefficient);
        m_coefficient->setValue(list.nonSimultaneity);
    }
    m_filling = false;
    // Only rows with a non-zero count need recomputing; all others already hold 0 from fillRow.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (cell(r, Count) != QStringLiteral("0"))
            recomputeRow(r);
    // Starting on the first row's count lets typing go straight into it, since every trigger
    // starts editing.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, Count);
    // Computes the totals even when no row was recomputed.
    recomputeGain();
}

void ApplianceGainsDialog::setCount(int row, int count)
{
    // Clamped to 0 … 1000, so -3 becomes 0 and 1500 becomes 1000. The write is not under
    // m_filling, so cellChanged recomputes the row.
    setCell(row, Count, QString::number(std::clamp(count, 0, 1000)));
}

void ApplianceGainsDialog::setLocalisation(int row, int index)
{
    const auto &items = heatLocalisations();
    // An index outside the choices is ignored.
    if (index >= 0 && index < int(items.size()))
        setCell(row, Localisation, items[size_t(index)].text);
}

void ApplianceGainsDialog::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    // A new localisation first rewrites its Kлок under m_filling, so that write does not re-enter
    // here, and then the row is recomputed.
    if (column == Localisation) {
        m_filling = true;
        setCell(row, LocalisationK, formatGeneral(localisationCoefficient(cell(row, Localisation)), QLocale()));
        m_filling = false;
    }
    if (column == Count || column == Localisation)
        recomputeRow(row);
}

void ApplianceGainsDialog::recomputeRow(int row)
{
    const QLocale locale;
    bool ok = false;
    const double perUnit = parseNumber(cell(row, PerUnit), &ok, locale);
    // ok is overwritten here, so it reflects only the count. An unreadable count gives heat 0; for
    // example, per unit 150 and count 3 give 450.
    const double count = parseNumber(cell(row, Count), &ok, locale);
    m_filling = true;
    setCell(row, RowHeat, formatGeneral((ok ? count : 0) * perUnit, locale));
    m_filling = false;
    recomputeGain();
}

void ApplianceGainsDialog::recomputeGain()
{
    const QLocale locale;
    std::vector<HeatGainRow> rows;
    long double sum = 0;
    // The caller's m_filling is saved and restored, since the DesignHeat writes below must not
    // trigger cellChanged.
    const bool filling = m_filling;
    m_filling = true;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        bool ok = false;
        HeatGainRow g;
        // Row heat is rounded to whole watts before weighing; 450.4 gives 450.
        g.heat = std::llround(parseNumber(cell(r, RowHeat), &ok, locale));
        g.localisation = parseNumber(cell(r, LocalisationK), &ok, locale);
        g.kt = parseNumber(cell(r, Kt), &ok, locale);
        rows.push_back(g);
        // the row's share of the sum, as sourcesGain weighs it
        const long double design = (long double)g.heat * g.localisation * g.kt;
        sum += design;
        setCell(r, DesignHeat, formatGeneral(double(roundHalfEven(design, 2)), locale));
    }
    m_filling = filling;
    const double k = m_coefficient->value();
    // The result comes from sourcesGain, not from the sum shown in the label.
    m_result = kelvara::sourcesGain(rows, k);
    m_resultBox->setText(formatGeneral(m_result, locale));
    m_sumLabel->setText(QStringLiteral("= %1 Вт (сумма расчетных) × %2 (коэффициент неодновременности)")
                            .arg(formatGeneral(double(roundHalfEven(sum, 2)), locale), formatGeneral(k, locale)));
}

void ApplianceGainsDialog::confirm()
{
    // the editors commit every change at once, so the result is up to date
    recomputeGain();
    // With no room there is nothing to write to, so the dialog is rejected.
    if (!m_room.hasCurrent())
        return reject();
    const int key = roomKey();
    std::optional<EquipmentList> previousList;
    // Records whether this call starts editing, and the old RES_DRUGOE, so a failure can undo only
    // what this call did.
    const bool started = !m_room.isEditing();
    const QVariant previous = m_room.value(QStringLiteral("RES_DRUGOE"));
    try {
        if (m_lists) {
            const QLocale locale;
            EquipmentList list;
            list.nonSimultaneity = m_coefficient->value();
            for (int r = 0; r < m_grid->rowCount(); ++r) {
                bool ok = false;
                const int count = int(parseNumber(cell(r, Count), &ok, locale));
                // Rows with an unreadable count or a count of 0 or less are left out of the saved
                // list.
                if (!ok || count <= 0)
                    continue;
                EquipmentItem item;
                item.name = cell(r, Name);
                item.perUnit = parseNumber(cell(r, PerUnit), &ok, locale);
                item.kt = parseNumber(cell(r, Kt), &ok, locale);
                item.count = count;
                item.localisation = cell(r, Localisation);
                list.items.push_back(item);
            }
            // The old list is taken just before it is replaced, so it is restored only if the
            // replacement was reached.
            previousList = equipmentOf(*m_lists, key);
            setEquipmentOf(*m_lists, key, list);
        }
        if (started)
            m_room.edit();
        m_room.setValue(QStringLiteral("RES_DRUGOE"), m_result);
        m_room.post();
    } catch (const std::exception &e) {
        // nothing of the refused value stays in the row or the list
        try {
            // If this call started editing, the edit is cancelled. Otherwise the caller's edit is
            // kept and only RES_DRUGOE is put back.
            if (started)
                m_room.cancel();
            else
                m_room.setValue(QStringLiteral("RES_DRUGOE"), previous);
        } catch (...) {
            // the first failure is the one told (below)
        }
        try {
            if (previousList)
                setEquipmentOf(*m_lists, key, *previousList);
        } catch (...) {
            // the first failure is the one told (below)
        }
        // A TableAbort is not reported; a TableError shows its message, and any other
        // std::exception shows what(). Exceptions not derived from std::exception pass through.
        if (m_prompt && !dynamic_cast<const TableAbort *>(&e)) {
            const auto *te = dynamic_cast<const TableError *>(&e);
            m_prompt->notify(te ? te->message() : QString::fromUtf8(e.what()), programName(), PromptIcon::Error);
        }
        return;
    }
    // Closes only after the row is posted.
    accept();
}

}   // namespace kelvara
