/*
 * Builds a wall or roof construction as a stack of material layers and stores it into a catalog
 * table. requestAdd() or requestEdit() fills m_layers and records the mode and m_target. prepare()
 * sets αв and αн and refreshes the layers. The "+" button runs the material picker, which appends
 * into the same m_layers, and every change to the layer table recomputes K. confirm() posts,
 * validates, writes into m_target through storeInto() and accepts. m_target is a raw pointer kept
 * from the request call until confirm(), so the catalog must outlive the dialog's use of it.
 */
#include "refdata/widgets/LayerConstructionDialog.h"

#include "platform/NumberText.h"
#include "platform/UserPrompt.h"
#include "platform/widgets/TableGrid.h"
#include "platform/widgets/UnitLabel.h"
#include "refdata/ConstructionK.h"
#include "refdata/ReferenceStore.h"
#include "refdata/widgets/MaterialPickerDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara {

namespace {

// Appended to every K value shown in the coefficient label.
const QString kUnit = QStringLiteral(" Вт/м²·°С");
constexpr int kNameSize = 100;   // NAME_OGR is Text(100)

// Gives one text to both the tool tip and the status tip.
void setHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

}   // namespace

LayerConstructionDialog::LayerConstructionDialog(ReferenceStore &store, UserPrompt *prompt, DialogRunner runner,
                                                 QWidget *parent)
    : QDialog(parent), m_store(store), m_prompt(prompt), m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("LayerConstructionDialog"));
    setWindowTitle(QStringLiteral("Теплотехнический расчет непрозрачных ограждений"));

    // αв, αн and the coefficient.
    m_alphaIn = new QLineEdit(this);
    m_alphaIn->setObjectName(QStringLiteral("AlphaInBox"));
    // Both α boxes are display only; prepare() fills them.
    m_alphaIn->setEnabled(false);
    m_alphaIn->setMaximumWidth(80);
    setHint(m_alphaIn, QStringLiteral("Коэффициент теплопередачи внутренней поверхности ограждения"));
    m_alphaOut = new QLineEdit(this);
    m_alphaOut->setObjectName(QStringLiteral("AlphaOutBox"));
    m_alphaOut->setEnabled(false);
    m_alphaOut->setMaximumWidth(80);
    setHint(m_alphaOut, QStringLiteral("Коэффициент теплопередачи наружной поверхности ограждения"));
    m_k = new QLabel(this);
    m_k->setObjectName(QStringLiteral("CoefficientLabel"));
    m_k->setMinimumWidth(130);
    m_source = new QToolButton(this);
    m_source->setObjectName(QStringLiteral("SourceButton"));
    m_source->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_source->setText(QStringLiteral("?"));
    setHint(m_source, QStringLiteral("Источник"));
    // Shows the source of the αн formula.
    connect(m_source, &QToolButton::clicked, this, &LayerConstructionDialog::showSource);

    auto *coeffs = new QHBoxLayout;
    coeffs->addWidget(new QLabel(QStringLiteral("αв"), this));
    coeffs->addWidget(m_alphaIn);
    coeffs->addWidget(unitLabel(m_alphaIn, QStringLiteral("Вт/(м²·°C)")));
    coeffs->addSpacing(12);
    coeffs->addWidget(new QLabel(QStringLiteral("αн"), this));
    coeffs->addWidget(m_alphaOut);
    coeffs->addWidget(unitLabel(m_alphaOut, QStringLiteral("Вт/(м²·°C)")));
    coeffs->addWidget(m_source);
    coeffs->addSpacing(12);
    coeffs->addWidget(new QLabel(QStringLiteral("коэфф. K:"), this));
    coeffs->addWidget(m_k);
    coeffs->addStretch(1);

    // The name.
    auto *nameGroup = new QGroupBox(QStringLiteral(" Название ограждения"), this);
    m_name = new QLineEdit(nameGroup);
    m_name->setObjectName(QStringLiteral("NameBox"));
    // Typing is capped at kNameSize. confirm() still checks the length and the blank name itself,
    // because showCoefficient() can enable OK while the name is empty.
    m_name->setMaxLength(kNameSize);
    setHint(m_name, QStringLiteral("Укажите название ограждения"));
    (new QHBoxLayout(nameGroup))->addWidget(m_name);
    // OK's enabled state is written both here and by showCoefficient(), and whichever runs last
    // decides it.
    connect(m_name, &QLineEdit::textChanged, this, &LayerConstructionDialog::nameChanged);

    // The layer grid.
    m_grid = new TableGrid(this);
    m_grid->setObjectName(QStringLiteral("LayerGrid"));
    // The hidden columns below are chosen by index, so the order of this list matters: 3 is
    // LAMBDA_B and 4 is RATIO_L. TOLSHINA is the only entry with false in the fourth place.
    m_grid->setTable(&m_layers, {{QStringLiteral("SLOY_NAME"), QStringLiteral("Название слоя"), {}, true, 430},
                                 {QStringLiteral("TOLSHINA"), QStringLiteral("Толщина, м"), {}, false, 90},
                                 {QStringLiteral("LAMBDA_A"), QStringLiteral("Лямбда А, Вт/м·К"), {}, true, 120},
                                 {QStringLiteral("LAMBDA_B"), QStringLiteral("Лямбда Б, Вт/м·К"), {}, true, 0},
                                 {QStringLiteral("RATIO_L"), QStringLiteral("R, м²·°С/Вт"), {}, true, 0},
                                 {QStringLiteral("PLOTNOST"), QStringLiteral("Плотность, кг/м³"), {}, true, 120},
                                 {QStringLiteral("MASSA_UD"), QStringLiteral("Масса, кг/м²"), {}, true, 100}});
    m_grid->setColumnHidden(3, true);
    m_grid->setColumnHidden(4, true);
    // Grid failures are reported under the same "Ошибка ввода" caption that confirm() uses.
    connect(m_grid, &TableGrid::operationFailed, this, [this](const QString &message) {
        if (m_prompt)
            m_prompt->notify(message, QStringLiteral("Ошибка ввода"), PromptIcon::Error);
    });

    // "+" and "-".
    m_plus = new QToolButton(this);
    m_plus->setObjectName(QStringLiteral("PlusButton"));
    m_plus->setText(QStringLiteral("+"));
    setHint(m_plus, QStringLiteral("Добавить новый материал в \"пирог\" стены"));
    m_minus = new QToolButton(this);
    m_minus->setObjectName(QStringLiteral("MinusButton"));
    m_minus->setText(QStringLiteral("-"));
    setHint(m_minus, QStringLiteral("Удалить материал из \"пирог\" стены"));
    for (QToolButton *b : {m_plus, m_minus})
        b->setMinimumSize(28, 26);
    connect(m_plus, &QToolButton::clicked, this, &LayerConstructionDialog::addLayer);
    connect(m_minus, &QToolButton::clicked, this, &LayerConstructionDialog::removeLayer);
    auto *side = new QVBoxLayout;
    side->addWidget(m_plus);
    side->addWidget(m_minus);
    side->addStretch(1);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(m_grid, 1);
    gridRow->addLayout(side);

    // "OK" and "Отмена".
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    setHint(m_ok, QStringLiteral("Добавить в базу данных"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    setHint(m_cancel, QStringLiteral("Закрыть окно"));
    connect(m_ok, &QPushButton::clicked, this, &LayerConstructionDialog::confirm);
    // A half-typed row is cancelled before reject() so that it is not left in editing in m_layers,
    // which lives as long as the dialog does.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_layers.isEditing())
            m_layers.cancel();
        reject();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(coeffs);
    layout->addWidget(nameGroup);
    layout->addLayout(gridRow, 1);
    layout->addLayout(buttons);

    // The coefficient follows the layers; a typed thickness posts the layer at once.
    connect(&m_layers, &Table::currentChanged, this, &LayerConstructionDialog::showCoefficient);
    connect(&m_layers, &Table::rowsChanged, this, &LayerConstructionDialog::showCoefficient);
    // Only a thickness change on a row that is not being appended triggers applyThicknessRule().
    // m_applyingThickness stops re-entry when the rule itself changes fields and emits
    // fieldChanged again. A TableAbort is dropped silently, while a TableError is reported.
    connect(&m_layers, &Table::fieldChanged, this, [this](int pos) {
        if (pos == LayerTable::TOLSHINA && !m_applyingThickness && !m_layers.isAppending()) {
            m_applyingThickness = true;
            try {
                m_layers.applyThicknessRule();
            } catch (const TableError &e) {
                if (m_prompt)
                    m_prompt->notify(e.message(), QStringLiteral("Ошибка ввода"), PromptIcon::Error);
            } catch (const TableAbort &) {
            }
            m_applyingThickness = false;
        }
        // Runs for every field change, not only thickness, so K always matches the current values.
        showCoefficient();
    });

    // The picker gets this dialog's m_layers, so a chosen material lands straight in this grid and
    // fires the signals connected above.
    m_picker = new MaterialPickerDialog(store, m_layers, prompt, this);
    resize(960, 460);
}

// The wind speed comes from the store at each call; the dialog keeps no copy.
double LayerConstructionDialog::windSpeed() const { return m_store.windSpeed(); }

// The text shown by showSource(); it names the basis of αн.
QString LayerConstructionDialog::sourceText()
{
    return QStringLiteral("Коэффициент теплоотдачи наружной поверхности ограждающей конструкции по летним условиям "
                          "определен согласно\r\nСП 23-101-2004 (формула 48).\r\n");
}

// Any row in editing is cancelled first, so emptyTable() never runs with pending input. The name
// box and the K label are left alone; prepare() sets the name to unnamed() because the table is
// now empty.
void LayerConstructionDialog::requestAdd(ReferenceTable &catalog)
{
    if (m_layers.isEditing())
        m_layers.cancel();
    m_layers.emptyTable();
    m_mode = Mode::Add;
    m_target = &catalog;
}

// Returns false without a message when the catalog has no current entry; a message is shown only
// when the layers cannot be read.
bool LayerConstructionDialog::requestEdit(ReferenceTable &catalog)
{
    if (!catalog.hasCurrent())
        return false;
    const QVariant blob = catalog.value(QStringLiteral("BASE_BLOB"));
    try {
        // A null or empty BASE_BLOB counts as an entry with no layers, and the layer table is
        // emptied as in requestAdd().
        if (blob.isNull() || blob.toByteArray().isEmpty()) {
            // an entry without a layer list: edited from no layers
            if (m_layers.isEditing())
                m_layers.cancel();
            m_layers.emptyTable();
        } else {
            m_layers.loadLayers(blob.toByteArray());
        }
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Список слоев ограждения \"%1\" не может быть прочитан: %2\r\n")
                                 .arg(catalog.asString(QStringLiteral("NAME_OGR")), e.message()),
                             QStringLiteral("Ошибка"), PromptIcon::Error);
        // On a read failure, the mode, the target, the name and the K label all stay as they were.
        return false;
    }
    m_name->setText(catalog.asString(QStringLiteral("NAME_OGR")));
    // The stored K_TP is shown only until prepare(). Its call to showCoefficient() replaces it
    // with the computed value, or clears it when there are no layers.
    m_k->setText(formatGeneral(catalog.value(QStringLiteral("K_TP")).toDouble(), locale()) + kUnit);
    m_mode = Mode::Edit;
    m_target = &catalog;
    return true;
}

void LayerConstructionDialog::prepare()
{
    // αн depends on the store's wind speed at the moment of showing; αв is always 8.7.
    m_alphaOut->setText(formatGeneral(OuterSurfaceAlpha(windSpeed()), locale()));
    m_alphaIn->setText(formatGeneral(8.7, locale()));
    try {
        m_layers.refreshComputed();
    } catch (const std::exception &) {
        // a layer whose material is gone keeps its stored values; the coefficient below says what it can
    }
    // This also happens in Edit mode for an entry with no layers, and it overwrites the name that
    // requestEdit() put in the box.
    if (m_layers.isEmpty())
        m_name->setText(unnamed());
    showCoefficient();
    m_grid->setFocus();
}

void LayerConstructionDialog::showCoefficient()
{
    // For example, ratioSum 1.0 and 1/αн 0.05 give K = 1/(1.0 + 0.115 + 0.05) ≈ 0.858.
    if (m_layers.totalRowCount() > 0) {
        // K = 1 / (SUM_RATIO + 0.115 + 1/αн), αн as shown: ConstructionK of the catalogs
        const double k = ConstructionK(m_layers.ratioSum(), windSpeed());
        m_k->setText(formatGeneral(k, locale()) + kUnit);
        // OK follows only the layer count here; a blank name is caught by nameChanged() or
        // confirm().
        m_ok->setEnabled(true);
    } else {
        m_k->clear();
        m_ok->setEnabled(false);
    }
}

// Whitespace alone counts as empty, so a name of spaces disables OK.
void LayerConstructionDialog::nameChanged(const QString &text) { m_ok->setEnabled(!text.trimmed().isEmpty()); }

// prepare() must run before each showing so that the tree reflects the material tables as they are
// now. The picker's result is not checked, because an appended layer reaches this dialog through
// the table signals.
void LayerConstructionDialog::addLayer()
{
    m_picker->prepare();
    m_runner(*m_picker);
}

// Editing is cancelled first so that remove() acts on a stored row; nothing is asked, and with no
// current row nothing happens.
void LayerConstructionDialog::removeLayer()
{
    try {
        if (m_layers.isEditing())
            m_layers.cancel();
        if (m_layers.hasCurrent())
            m_layers.remove();
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), windowTitle(), PromptIcon::Error);
    }
}

// Nothing is shown without a prompt object.
void LayerConstructionDialog::showSource()
{
    if (m_prompt)
        m_prompt->ask(
            {sourceText(), QStringLiteral("Источник"), PromptIcon::Question, PromptButtons::Ok, PromptAnswer::Ok});
}

// The checks run in order: post the row being edited, layer validation, name length, blank name.
// Each failure shows a message and returns with the dialog still open, and the catalog untouched.
void LayerConstructionDialog::confirm()
{
    // a thickness still being typed counts
    try {
        if (m_layers.isEditing())
            m_layers.post();
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return;
    }
    const QString refusal = m_layers.validationError();
    if (!refusal.isEmpty()) {
        if (m_prompt)
            m_prompt->notify(refusal, QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return;
    }
    const QString name = m_name->text();
    if (name.size() > kNameSize) {
        if (m_prompt)
            m_prompt->notify(
                QStringLiteral("Название ограждения не может быть длиннее %1 символов.\r\n").arg(kNameSize),
                QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return;
    }
    if (name.trimmed().isEmpty()) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Укажите название ограждения.\r\n"), QStringLiteral("Ошибка ввода"),
                             PromptIcon::Error);
        return;
    }
    // With no target set by a request call, the dialog accepts without storing anything.
    if (m_target) {
        try {
            // Add mode inserts a new entry; Edit mode rewrites the current one.
            m_layers.storeInto(*m_target, m_mode == Mode::Add, name);
        } catch (const TableAbort &) {
        } catch (const TableError &e) {
            // the construction could not be stored: the catalog keeps what it had
            if (m_prompt)
                m_prompt->notify(e.message(), QStringLiteral("Ошибка"), PromptIcon::Error);
        }
    }
    // Reached after both catches as well, so the dialog closes even when storeInto() threw.
    accept();
}

}   // namespace kelvara
