/*
 * Builds the room editor: a tab widget with the general page, one page per window and per wall,
 * the roof page, the other-gains page and the heat-loss page, plus a row under them with the
 * peak-load line, the balance line and the I-d chart button. Almost every box, spin box and radio
 * group is bound to a field of the document's RoomQuery. Their handlers start an edit of the row,
 * write the value, let the document's calculator recompute, then post. The calculator calls back
 * through redrawChart and boxesChanged to redraw the element charts and fill the result boxes. Row
 * and field notifications of RoomQuery refresh the pie, the peak and balance lines and the people
 * table. Result-field changes are collapsed through a zero-delay timer.
 */
#include "app/RoomEditor.h"

#include "app/BoundEditors.h"
#include "app/HeatLossPage.h"
#include "calc/CoincidentLoad.h"
#include "calc/widgets/ChartSettings.h"
#include "calc/widgets/ElementChart.h"
#include "calc/widgets/GainPieChart.h"
#include "document/HourlyLoads.h"
#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "model/RoomInputRules.h"
#include "model/WallOpenings.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/UserPrompt.h"
#include "platform/widgets/NavigatorBar.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara {

namespace {

// Substitutes n for %1. For example, grp("R_OKNO%1_", 2) gives "R_OKNO2_", the prefix of every
// field of window 2.
QString grp(const char *pattern, int n) { return QString::fromUtf8(pattern).arg(n); }

// The notes are written with Windows line breaks; a label breaks at "\n".
QString noteText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// One text serves both as tooltip and as status-bar tip.
void setHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Upper width of the numeric boxes and the people spin boxes.
constexpr int kNumberWidth = 90;
// Fixed width of the left column on the window, wall and roof pages.
constexpr int kLeftColumnWidth = 540;

// Indexed by window or wall number minus one. For example, wall 2 uses kWallCharts[1].
const ElementChart kWindowCharts[3] = {ElementChart::Window1, ElementChart::Window2, ElementChart::Window3};
const ElementChart kWallCharts[3] = {ElementChart::Wall1, ElementChart::Wall2, ElementChart::Wall3};

// Holds the row under the pages at the editor's full width. The lines in the row change their
// length with each room: the row alone is laid out again, and the editor and the window around
// it (a layout pass and a repaint of the whole window at every selection) only when the row's
// height changes.
class RowHolder : public QWidget {
public:
    // The row is reparented here and is not placed in a layout. The Ignored horizontal policy
    // keeps its text width from widening the editor, and the fixed height starts at the row's own
    // hint.
    RowHolder(QWidget *row, QWidget *parent) : QWidget(parent), m_row(row)
    {
        row->setParent(this);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(row->sizeHint().height());
    }

protected:
    bool event(QEvent *e) override
    {
        // the row's lines changed: only a new height concerns the editor
        if (e->type() == QEvent::LayoutRequest && m_row->sizeHint().height() != height())
            setFixedHeight(m_row->sizeHint().height());
        return QWidget::event(e);
    }
    // The row sits outside any layout, so it is stretched to the holder's rectangle by hand at
    // each resize.
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        m_row->setGeometry(rect());
    }

private:
    QWidget *m_row;
};

// Component names of the element charts, by ElementChart.
const char *const kChartNames[7] = {"NiceChart1", "NiceChart2", "NiceChart3", "NiceChart5",
                                    "NiceChart6", "NiceChart7", "NiceChart4"};

}   // namespace

// The order of steps matters. The pages are built first, which creates the bound editors. Then the
// calculator callbacks and the RoomQuery connections are made, and refresh runs last to fill
// everything from the current row.
RoomEditor::RoomEditor(ProjectDocument &doc, UserPrompt *prompt, QWidget *parent)
    : QWidget(parent), m_doc(&doc), m_prompt(prompt)
{
    setObjectName(QStringLiteral("RoomEditor"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RoomPageControl"));
    // Each single page is wrapped in a scroll area. The window and wall tab widgets hold scrolled
    // sub-pages instead.
    m_tabs->addTab(scrolled(buildGeneralPage()), QStringLiteral("Общие данные"));

    auto *windows = new QTabWidget(m_tabs);
    windows->setObjectName(QStringLiteral("WindowPageControl"));
    // Window pages are numbered from 1, and each page's field prefix and CAD targets are derived
    // from that number.
    for (int n = 1; n <= kElements; ++n)
        windows->addTab(scrolled(buildWindowPage(n)), grp("Окно %1", n));
    m_tabs->addTab(windows, QStringLiteral("Теплопритоки через окна"));

    auto *walls = new QTabWidget(m_tabs);
    walls->setObjectName(QStringLiteral("WallPageControl"));
    for (int n = 1; n <= kElements; ++n)
        walls->addTab(scrolled(buildWallPage(n)), grp("Стена %1", n));
    m_tabs->addTab(walls, QStringLiteral("Теплопритоки через стены"));

    m_tabs->addTab(scrolled(buildRoofPage()), QStringLiteral("Теплопритоки через кровлю"));
    m_tabs->addTab(scrolled(buildOtherPage()), QStringLiteral("Прочие теплопритоки"));
    // The heat-loss page is built here with the document and prompt but is not wired further by
    // this editor.
    m_tabs->addTab(scrolled(new HeatLossPage(doc, prompt)), QStringLiteral("Теплопотери"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // Under every page, in one row so that the pages keep their height on a small screen: the
    // room's coincident load (its hour of peak and what it takes then), its heat and moisture
    // balance and the way to its I-d chart.
    auto *balanceRow = new QWidget;
    balanceRow->setObjectName(QStringLiteral("BalanceRow"));
    auto *balanceLayout = new QHBoxLayout(balanceRow);
    balanceLayout->setContentsMargins(6, 2, 6, 2);
    m_peakLine = new QLabel(balanceRow);
    m_peakLine->setObjectName(QStringLiteral("PeakLine"));
    m_peakLine->setToolTip(QStringLiteral("Сумма теплопритоков помещения в час их общего максимума: окна, стены и "
                                          "кровля по часам, внутренние теплопритоки и воздух постоянны в течение дня"));
    balanceLayout->addWidget(m_peakLine);
    balanceLayout->addSpacing(18);
    m_balanceLine = new QLabel(balanceRow);
    m_balanceLine->setObjectName(QStringLiteral("BalanceLine"));
    m_balanceLine->setToolTip(QStringLiteral("Тепловлажностный баланс помещения: явные и скрытые теплопритоки, "
                                             "влаговыделения, угловой коэффициент луча процесса ε и расход "
                                             "приточного воздуха при перепаде температур Δt"));
    m_idChartButton = new QPushButton(QStringLiteral("I-d диаграмма..."), balanceRow);
    m_idChartButton->setObjectName(QStringLiteral("IdChartButton"));
    m_idChartButton->setToolTip(QStringLiteral("Процесс обработки воздуха помещения на I-d диаграмме"));
    // The button is enabled by showBalanceLine only while the current room has a moisture balance.
    m_idChartButton->setEnabled(false);
    balanceLayout->addWidget(m_balanceLine, 1);
    // the button stands in the corner of the tabs: the line under the pages keeps its width
    m_tabs->setCornerWidget(m_idChartButton, Qt::TopRightCorner);
    // The holder takes ownership of balanceRow and keeps it the editor's full width.
    layout->addWidget(new RowHolder(balanceRow, this));
    connect(m_idChartButton, &QPushButton::clicked, this, &RoomEditor::idChartRequested);
    // a post writes several result fields one by one: the pie and the line follow them once,
    // afterwards
    m_peakLater = new QTimer(this);
    // A single-shot timer with zero interval fires once control returns to the event loop. Each
    // start made during one post only reschedules it, so the pie and peak line are drawn once per
    // post.
    m_peakLater->setSingleShot(true);
    m_peakLater->setInterval(0);
    connect(m_peakLater, &QTimer::timeout, this, [this] {
        if (m_piePending)
            showPie();
        showPeakLine();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &RoomEditor::onTabChanged);

    // The calculation redraws the element charts and fills the result boxes through these.
    HeatGainCalculator &calc = doc.calculator();
    // These callbacks capture this. The destructor clears them so the calculator cannot call a
    // destroyed editor.
    calc.redrawChart = [this](ElementChart c) { redraw(c); };
    calc.boxesChanged = [this] { showBoxes(); };

    // Connected after the editors: they show the new row before these run.
    connect(&doc.RoomQuery, &Table::currentChanged, this, &RoomEditor::roomRowChanged);
    connect(&doc.RoomQuery, &Table::fieldChanged, this, &RoomEditor::fieldOfRowChanged);
    // A command may have walked other rooms (and loaded their people tables) meanwhile.
    connect(&doc.RoomQuery, &Table::rowsChanged, this, [this] { m_peopleRoom = 0; });

    // Fills every bound editor, the charts, the lines and the result boxes from the row that is
    // current at construction.
    refresh();
}

RoomEditor::~RoomEditor()
{
    // The document pointer is checked because the callbacks are only cleared while a document is
    // attached.
    if (m_doc) {
        m_doc->calculator().redrawChart = nullptr;
        m_doc->calculator().boxesChanged = nullptr;
    }
}

// Every bound editor of the room pages works on this table. The floor-name box instead uses
// EtazhDataSet.
Table &RoomEditor::room() { return m_doc->RoomQuery; }

QLocale RoomEditor::numberLocale() const { return locale(); }

// The list has six entries, one per tab in page order. The wall and roof tabs share one file, the
// roof using an anchor. An index outside the list, such as -1 when no tab is current, gives an
// empty topic.
QString RoomEditor::helpTopic() const
{
    // in the order of the pages
    static const char *const pages[] = {"building.html",   "windows.html",  "walls.html",
                                        "walls.html#roof", "internal.html", "heatloss.html"};
    const int i = m_tabs->currentIndex();
    return i >= 0 && i < int(std::size(pages)) ? QString::fromLatin1(pages[i]) : QString();
}

QString RoomEditor::nameBoxText() const { return m_name->text(); }

QString RoomEditor::numberBoxText() const { return m_number->text(); }

// Each bound editor kind is re-shown from the row. The lighting-intensity box is enabled only for
// the last lamp-load choice; with four choices, only index 3 enables it.
void RoomEditor::refresh()
{
    for (BoundLineEdit *e : findChildren<BoundLineEdit *>())
        e->showValue();
    for (BoundSpinBox *e : findChildren<BoundSpinBox *>())
        e->showValue();
    for (BoundComboBox *e : findChildren<BoundComboBox *>())
        e->showValue();
    for (BoundRadioGroup *e : findChildren<BoundRadioGroup *>())
        e->showValue();
    m_lampInt->setEnabled(m_lampLoad->currentIndex() == int(choices::lampLoad().size()) - 1);
    roomRowChanged();
    showBoxes();
}

// The same colour mode and softness apply to all element charts built by layOutElementPage.
void RoomEditor::applyChartSettings(const ChartSettings &settings)
{
    for (ElementChartView *c : m_charts) {
        c->setColourMode(settings.colour);
        c->setSoftColours(settings.soft);
    }
}

// ---- Building blocks -----------------------------------------------------------------------------

QWidget *RoomEditor::scrolled(QWidget *page)
{
    // The area is named after its page, for example "GeneralPageScroll". With widgetResizable the
    // page fills the area, and scroll bars appear only when the area is smaller than the page's
    // minimum size.
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

// The box's object name is its field name, which callers such as numberBox may overwrite. number
// defaults to true, so text boxes pass false. Entering calls beginTyping and leaving calls
// endTyping. Return or Enter calls beginTyping again while the box keeps focus.
BoundLineEdit *RoomEditor::shown(const QString &field, QWidget *parent, bool number)
{
    auto *e =
        new BoundLineEdit(room(), field, number ? BoundLineEdit::Kind::Number : BoundLineEdit::Kind::Text, parent);
    e->setObjectName(field);
    if (number) {
        e->setMinimumWidth(70);
        e->setMaximumWidth(kNumberWidth);
    }
    // one undo step per committed edit of the box, however many keystrokes stored the row
    connect(e, &BoundLineEdit::entered, this, [this] {
        if (m_doc)
            m_doc->undoJournal().beginTyping();
    });
    connect(e, &BoundLineEdit::left, this, [this] {
        if (m_doc)
            m_doc->undoJournal().endTyping();
    });
    connect(e, &BoundLineEdit::keyReleased, this, [this](int key) {
        if (m_doc && (key == Qt::Key_Return || key == Qt::Key_Enter))
            m_doc->undoJournal().beginTyping();
    });
    return e;
}

BoundLineEdit *RoomEditor::numberBox(const QString &field, QWidget *parent)
{
    // The field must have a rule with a range, since both are dereferenced without a check. The
    // range and whether fractions are allowed come from that rule.
    BoundLineEdit *e = shown(field, parent);
    const RoomInputRule &rule = *roomInputRule(field);
    e->setNumberRange(rule.range->low, rule.range->high, rule.fractional);
    connect(e, &BoundLineEdit::refused, this, &RoomEditor::refuseInput);
    // the row has its stored value back: results, charts and panels follow it again (a box that
    // posts while typing may have stored the results of an earlier keystroke)
    connect(e, &BoundLineEdit::restored, this, [this] {
        // Nothing is redone when the row is not in edit state, because then no typed value was
        // stored.
        if (!m_doc || !room().isEditing())
            return;
        // Posting writes the restored value, then the result boxes and every element chart are
        // refreshed from it.
        postIfEditing();
        showBoxes();
        for (int c = 0; c < int(m_charts.size()); ++c)
            redraw(ElementChart(c));
    });
    return e;
}

QLineEdit *RoomEditor::resultBox(const QString &name, QWidget *parent)
{
    // Result boxes are read-only displays of computed gains and are not bound to a field.
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);   // Tab goes from input to input; a click still copies
    // wide enough for a five-digit gain with its decimals, whatever the window's size
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // The width is computed from a sample value in the style's line-edit frame, plus 4 pixels. The
    // maximum is 140 pixels or that minimum, whichever is larger.
    const QSize text(e->fontMetrics().horizontalAdvance(QStringLiteral("12 345,67")), e->fontMetrics().height());
    e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, e).width() + 4);
    e->setMaximumWidth(std::max(140, e->minimumWidth()));
    return e;
}

NavigatorBar *RoomEditor::storeNavigator(QWidget *parent)
{
    // The bar is bound to the room table and shows only its Post button.
    auto *nav = new NavigatorBar(parent);
    nav->setObjectName(QStringLiteral("StoreNavigator"));
    nav->setTable(&room());
    nav->setVisibleButtons({NavigatorBar::Post});
    // choices are stored as they are made; the button stores what is typed in a box
    QToolButton *post = nav->button(NavigatorBar::Post);
    post->setText(QStringLiteral("✔ Применить"));
    post->setMinimumSize(0, 0);
    post->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The button's default size limits are lifted first, so the fixed size taken from the new
    // text's hint, widened by 8 pixels, can take effect.
    post->setFixedSize(post->sizeHint().width() + 8, post->sizeHint().height());
    setHint(post,
            QStringLiteral("Принять изменения: записать введенные значения помещения и пересчитать теплопритоки"));
    // Failures of the bar's operations appear in the same error message as failed posts.
    connect(nav, &NavigatorBar::operationFailed, this, &RoomEditor::reportTableError);
    return nav;
}

QToolButton *RoomEditor::pickerButtonFor(Picker p, const QString &hint, QWidget *parent)
{
    // The button is stored by its Picker index, which is how pickerButton hands it to other code.
    // Creating a second button for the same picker replaces the stored one.
    auto *b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    setHint(b, hint);
    // the catalogs and the additional-sources dialog are connected by the main window
    b->setEnabled(false);
    m_pickers[size_t(p)] = b;
    return b;
}

void RoomEditor::bindZeroRule(BoundLineEdit *box)
{
    // Each edit stores the parsed number, or a null value while the text is not a number.
    connect(box, &BoundLineEdit::edited, this, [box](const QString &) {
        const auto n = box->number();
        box->binding().write(n ? QVariant(*n) : QVariant());
    });
    connect(box, &BoundLineEdit::keyReleased, this, [this, box](int key) {
        // After any key, an emptied box is turned back into a selected "0" with 0.0 stored. For
        // example, deleting the "12" in a box leaves it showing 0, and typing 5 gives 5.
        if (box->text().trimmed().isEmpty()) {
            box->setText(QStringLiteral("0"));
            box->binding().write(0.0);
            box->selectAll();   // the next key typed replaces the 0
        }
        // Return or Enter also posts the row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            postIfEditing();
    });
}

void RoomEditor::bindGeometryBox(BoundLineEdit *box, int cadTarget, bool area, bool postOnLeave)
{
    // The cadTarget numbers are derived from the element number. For window n the width is
    // 9+2(n−1) and the height is 10+2(n−1), so window 2 uses 11 and 12. For wall n they are
    // 15+2(n−1) and 16+2(n−1), so wall 3 uses 19 and 20. The room area uses 1, window areas use
    // 1+n, wall areas use 4+n, and the roof area uses 8.
    box->setProperty("cadTarget", cadTarget);
    bindZeroRule(box);
    connect(box, &BoundLineEdit::entered, this, [this, cadTarget, area] { emit measureBoxEntered(cadTarget, area); });
    connect(box, &BoundLineEdit::left, this, [this, box, cadTarget, area, postOnLeave] {
        // Window and wall sizes post on leaving, after an empty box is set to 0. The roof area
        // passes false, so it is stored only by Enter or a later post.
        if (postOnLeave) {
            if (box->text().trimmed().isEmpty()) {
                box->setText(QStringLiteral("0"));
                box->binding().write(0.0);
            }
            postIfEditing();
        }
        // a menu opened over the box hands the focus back to it: a measuring command chosen
        // there must still find itself enabled
        const Qt::FocusReason why = box->focusOutReason();
        if (why != Qt::PopupFocusReason && why != Qt::MenuBarFocusReason)
            emit measureBoxLeft(cadTarget, area);
    });
}

// ---- "Общие данные" ----------------------------------------------------------------------------------

QWidget *RoomEditor::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("GeneralPage"));

    auto *general = new QGroupBox(QStringLiteral(" Общие данные "), page);
    // The name is a text box, while the room number uses shown's default and is a number box.
    m_name = shown(QStringLiteral("R_NAME"), general, false);
    m_number = shown(QStringLiteral("R_NUM"), general);
    // The floor name is bound to the floor dataset, not to the room row, and is re-shown by
    // roomRowChanged.
    m_floor = new BoundLineEdit(m_doc->EtazhDataSet, QStringLiteral("E_NAME"), BoundLineEdit::Kind::Text, general);
    m_floor->setObjectName(QStringLiteral("E_NAME"));
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(QStringLiteral("Наименование:"), m_name);
    generalForm->addRow(QStringLiteral("Номер помещения:"), m_number);
    generalForm->addRow(QStringLiteral("Этаж:"), m_floor);

    auto *extra = new QGroupBox(QStringLiteral(" Дополнительно "), page);
    m_area = numberBox(QStringLiteral("R_AREA"), extra);
    // This replaces the field-name object name that shown gave the box.
    m_area->setObjectName(QStringLiteral("RzDBNumericEdit1"));
    m_area->setGrouping(true);
    m_area->setProperty("cadTarget", 1);
    connect(m_area, &BoundLineEdit::edited, this, &RoomEditor::areaEdited);
    m_temp = numberBox(QStringLiteral("R_TEMP"), extra);
    // The temperature is stored as an integer, truncated toward zero: 21.7 is stored as 21 and
    // −5.5 as −5. Text that is not a number stores nothing.
    connect(m_temp, &BoundLineEdit::edited, this, [this](const QString &) {
        if (const auto n = m_temp->number())
            m_temp->binding().write(int(*n));
    });
    auto *extraForm = new QFormLayout(extra);
    extraForm->addRow(QStringLiteral("Площадь помещения, м²:"), m_area);
    extraForm->addRow(QStringLiteral("Температура, °C:"), m_temp);

    auto *pieGroup = new QGroupBox(QStringLiteral(" Диаграмма теплопритоков "), page);
    m_pie = new GainPieChart(pieGroup);
    m_pie->setObjectName(QStringLiteral("Chart1"));
    auto *pieLayout = new QVBoxLayout(pieGroup);
    pieLayout->addWidget(m_pie);

    auto *left = new QVBoxLayout;
    left->addWidget(general);
    left->addWidget(extra);
    left->addStretch(1);
    auto *leftBox = new QWidget(page);
    leftBox->setLayout(left);
    // The general page's left column is fixed at 380 pixels, and the pie takes the rest of the
    // width.
    leftBox->setFixedWidth(380);
    left->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(leftBox);
    layout->addWidget(pieGroup, 1);
    return page;
}

// Width × height = area, with the catalog button, as the window and wall pages show them.
void RoomEditor::layOutGeometry(::QGridLayout *geo, QWidget *width, QWidget *height, QWidget *area, QWidget *fromBase,
                                int column)
{
    // Row 0 holds the captions and row 1 holds width × height = area followed by the catalog
    // button, from the given column. The column after the button stretches, so the boxes stay on
    // the left.
    QWidget *group = geo->parentWidget();
    const int c = column;
    geo->addWidget(new QLabel(QStringLiteral("Ширина, м"), group), 0, c);
    geo->addWidget(new QLabel(QStringLiteral("Высота, м"), group), 0, c + 2);
    geo->addWidget(new QLabel(QStringLiteral("Площадь, м²"), group), 0, c + 4);
    geo->addWidget(width, 1, c);
    geo->addWidget(new QLabel(QStringLiteral("х"), group), 1, c + 1);
    geo->addWidget(height, 1, c + 2);
    geo->addWidget(new QLabel(QStringLiteral("="), group), 1, c + 3);
    geo->addWidget(area, 1, c + 4);
    geo->addWidget(fromBase, 1, c + 5);
    geo->setColumnStretch(c + 6, 1);
}

// The window, wall and roof pages share one frame: their groups in a fixed-width left column
// ending with the store navigator, the result group and the element's chart on the right.
void RoomEditor::layOutElementPage(QWidget *page, QVBoxLayout *left, QWidget *resultGroup, ElementChart c)
{
    auto *chartGroup = new QGroupBox(QStringLiteral(" График теплопотребления "), page);
    // Each element chart is registered here by its ElementChart value. redraw and
    // applyChartSettings use it later, so each chart value must be laid out exactly once.
    m_charts[size_t(c)] = new ElementChartView(c, chartGroup);
    m_charts[size_t(c)]->setObjectName(QString::fromLatin1(kChartNames[size_t(c)]));
    m_charts[size_t(c)]->setPrompt(m_prompt);
    (new QVBoxLayout(chartGroup))->addWidget(m_charts[size_t(c)]);

    left->addStretch(1);
    auto *leftBox = new QWidget(page);
    leftBox->setLayout(left);
    // Stretching the column's end keeps the groups at the top of the fixed-width column.
    leftBox->setFixedWidth(kLeftColumnWidth);

    // the store button beside the results, not under the groups: the column keeps its height
    auto *resultRow = new QHBoxLayout;
    resultRow->addWidget(resultGroup, 1);
    resultRow->addWidget(storeNavigator(page), 0, Qt::AlignBottom);
    auto *right = new QVBoxLayout;
    right->addLayout(resultRow);
    right->addWidget(chartGroup, 1);

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(leftBox);
    layout->addLayout(right, 1);
}

// ---- Windows -------------------------------------------------------------------------------------

QWidget *RoomEditor::buildWindowPage(int n)
{
    auto *page = new QWidget;
    // n runs from 1. The field prefix, result name, chart and CAD targets all follow from it.
    page->setObjectName(grp("WindowPage%1", n));
    const QString p = grp("R_OKNO%1_", n);
    // Relies on the per-window Picker values being consecutive. For example, window 3 gets
    // Glazing1 + 2.
    const auto pick = [](Picker first, int k) { return Picker(int(first) + k - 1); };

    // Orientation, tilt and count side by side.
    auto *orientGroup = new QGroupBox(QStringLiteral(" Ориентация "), page);
    auto *orient = new BoundComboBox(room(), p + "ORIENT", choices::windowOrientation(), orientGroup);
    orient->setObjectName(p + "ORIENT");
    // The calculator handles the orientation choice. The combo box then re-shows what the row
    // holds and the row is posted.
    connect(orient, &BoundComboBox::chosen, this, [this, n, orient](int index) {
        m_doc->calculator().chooseWindowOrientation(room(), n, index);
        orient->showValue();
        postIfEditing();
    });
    (new QHBoxLayout(orientGroup))->addWidget(orient);

    auto *tiltGroup = new QGroupBox(QStringLiteral(" Угол наклона остекления"), page);
    const RoomInputRule &tiltRule = *roomInputRule(p + "UGOL");
    // The spin box's range and step come from the field's input rule.
    auto *tilt = new BoundSpinBox(room(), p + "UGOL", int(tiltRule.range->low), int(tiltRule.range->high),
                                  tiltRule.step, tiltGroup);
    tilt->setObjectName(p + "UGOL");
    tilt->setSnapToStep(true);   // the tilt table has a row every 5 degrees
    auto *tiltLayout = new QHBoxLayout(tiltGroup);
    tiltLayout->addWidget(tilt);
    tiltLayout->addWidget(new QLabel(QStringLiteral("°"), tiltGroup));
    tiltLayout->addStretch(1);

    auto *countGroup = new QGroupBox(QStringLiteral(" Количество ограждений "), page);
    const RoomInputRule &countRule = *roomInputRule(p + "NUM");
    auto *count = new BoundSpinBox(room(), p + "NUM", int(countRule.range->low), int(countRule.range->high),
                                   countRule.step, countGroup);
    count->setObjectName(p + "NUM");
    auto *countLayout = new QHBoxLayout(countGroup);
    countLayout->addWidget(count);
    countLayout->addStretch(1);

    for (BoundSpinBox *spin : {tilt, count}) {
        connect(spin, &BoundSpinBox::refused, this, &RoomEditor::refuseInput);
        // A spin change is written and posted at once, without waiting for focus to leave.
        connect(spin, &BoundSpinBox::edited, this, [this, spin](int v) {
            spin->binding().write(v);
            postIfEditing();
        });
    }

    // Glazing.
    auto *typeGroup = new QGroupBox(QStringLiteral(" Тип окна  "), page);
    auto *typeLayout = new ::QGridLayout(typeGroup);
    typeLayout->addWidget(shown(p + "NAME", typeGroup, false), 0, 0, 1, 2);
    typeLayout->addWidget(
        pickerButtonFor(pick(Picker::Glazing1, n), QStringLiteral("Выбрать наименование окна"), typeGroup), 0, 2);
    typeLayout->addWidget(new QLabel(QStringLiteral("Коэффициент теплопередачи окна, Вт/(м²·°C):"), typeGroup), 1, 0);
    typeLayout->addWidget(shown(p + "K", typeGroup), 1, 1, Qt::AlignLeft);
    typeLayout->setColumnStretch(1, 1);

    // Sun protection.
    auto *sunGroup = new QGroupBox(QStringLiteral(" Солнцезащитные устройства "), page);
    auto *sunLayout = new QHBoxLayout(sunGroup);
    sunLayout->addWidget(shown(p + "ZASHITATIP", sunGroup, false), 1);
    sunLayout->addWidget(pickerButtonFor(pick(Picker::SunProtection1, n),
                                         QStringLiteral("Выбрать тип солнцезащитных ограждений"), sunGroup));

    // Geometry: width x height = area.
    auto *geoGroup = new QGroupBox(QStringLiteral(" Геометрия окна "), page);
    auto *geo = new ::QGridLayout(geoGroup);
    auto *width = numberBox(p + "SHIRINA", geoGroup);
    auto *height = numberBox(p + "VYSOTA", geoGroup);
    bindGeometryBox(width, 9 + 2 * (n - 1), false, true);
    bindGeometryBox(height, 10 + 2 * (n - 1), false, true);
    // a size typed into a group of no windows means one window: the count's default 0 would
    // otherwise leave the window out of the gains with nothing saying why
    for (BoundLineEdit *box : {width, height})
        connect(box, &BoundLineEdit::edited, this, [this, count, box](const QString &) {
            const auto size = box->number();
            if (size && *size > 0 && count->binding().value().toInt() == 0 && count->binding().write(1))
                count->showValue();
        });
    // The area box gets no zero rule and no measuring signals, only its CAD target of 1+n.
    auto *areaBox = shown(p + "AREA", geoGroup);
    areaBox->setProperty("cadTarget", 1 + n);
    auto *fromBase = new QPushButton(QStringLiteral("Из базы..."), geoGroup);
    fromBase->setObjectName(grp("WindowFromBase%1", n));
    // The catalog button is created disabled and is not connected here.
    fromBase->setEnabled(false);
    layOutGeometry(geo, width, height, areaBox, fromBase);

    // Transmittance and reduction coefficients.
    auto *alphaGroup = new QGroupBox(QStringLiteral(" Теплопропускание окна: "), page);
    auto *alphaLayout = new QHBoxLayout(alphaGroup);
    alphaLayout->addWidget(shown(p + "KALPHA", alphaGroup));
    alphaGroup->setToolTip(QStringLiteral("Теплопропускание окна Kα относительно одинарного прозрачного остекления: "
                                          "1,0 — одно прозрачное стекло; из g (SHGC) окна или стеклопакета "
                                          "Kα = g ⁄ 0,87"));
    alphaLayout->addStretch(1);
    auto *coefGroup = new QGroupBox(QStringLiteral(" Коэффициенты уменьшения поступлений тепла "), page);
    auto *coef = new QHBoxLayout(coefGroup);
    coef->addWidget(new QLabel(QStringLiteral("На солнце:"), coefGroup));
    coef->addWidget(shown(p + "KS", coefGroup));
    coef->addSpacing(12);
    coef->addWidget(new QLabel(QStringLiteral("В тени:"), coefGroup));
    coef->addWidget(shown(p + "KT", coefGroup));
    coef->addStretch(1);

    // Result and chart.
    static const char *const resultNames[3] = {"Edit19", "Edit3", "Edit4"};
    auto *resultGroup = new QGroupBox(QStringLiteral(" Результаты "), page);
    auto *result = new QHBoxLayout(resultGroup);
    result->addWidget(new QLabel(grp("Теплопритоки через окно %1, Вт:", n), resultGroup));
    // The result name is chosen by window index, so n must be 1, 2 or 3 to stay inside
    // resultNames.
    m_windowResults[size_t(n - 1)] = resultBox(QString::fromLatin1(resultNames[n - 1]), resultGroup);
    result->addWidget(m_windowResults[size_t(n - 1)]);
    result->addStretch(1);

    const ElementChart c = kWindowCharts[n - 1];

    auto *top = new QHBoxLayout;
    top->addWidget(orientGroup);
    top->addWidget(tiltGroup);
    top->addWidget(countGroup);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(top);
    left->addWidget(typeGroup);
    left->addWidget(sunGroup);
    left->addWidget(geoGroup);
    auto *coefRow = new QHBoxLayout;   // side by side: the page fits a 1280×720 screen
    coefRow->addWidget(alphaGroup);
    coefRow->addWidget(coefGroup, 1);
    left->addLayout(coefRow);
    layOutElementPage(page, left, resultGroup, c);
    return page;
}

// ---- Walls ---------------------------------------------------------------------------------------

QWidget *RoomEditor::buildWallPage(int n)
{
    auto *page = new QWidget;
    page->setObjectName(grp("WallPage%1", n));
    // The wall fields use the prefix "R_STENA" followed by the wall number and an underscore.
    const QString p = grp("R_STENA%1_", n);

    // the orientation heads the geometry group (below), so the page fits a 1280×720 screen
    auto *geoGroup = new QGroupBox(QStringLiteral(" Ориентация и геометрия стены "), page);
    auto *orient = new BoundComboBox(room(), p + "ORIENT", choices::wallOrientation(), geoGroup);
    orient->setObjectName(p + "ORIENT");
    // The wall orientation follows the same pattern as the window's: calculator, re-show, post.
    connect(orient, &BoundComboBox::chosen, this, [this, n, orient](int index) {
        m_doc->calculator().chooseWallOrientation(room(), n, index);
        orient->showValue();
        postIfEditing();
    });

    auto *nameGroup = new QGroupBox(QStringLiteral(" Наименование стены "), page);
    auto *nameLayout = new QHBoxLayout;
    nameLayout->addWidget(shown(p + "NAME", nameGroup, false), 1);
    nameLayout->addWidget(
        pickerButtonFor(Picker(int(Picker::Wall1) + n - 1), QStringLiteral("Выбрать наименование стены"), nameGroup));

    auto *typeGroup = new QGroupBox(QStringLiteral(" Тип стены "), page);
    // The wall type is a two-column radio group whose choices go through chooseWallType.
    auto *type = new BoundRadioGroup(QString(), room(), p + "TIP", choices::wallType(), 2, typeGroup);
    static const char *const typeNames[3] = {"DBRadioGroup7", "DBRadioGroup6", "DBRadioGroup8"};
    type->setObjectName(QString::fromLatin1(typeNames[n - 1]));
    type->setFlat(true);
    connect(type, &BoundRadioGroup::chosen, this, [this, n](int index) { chooseWallType(n, index); });
    auto *omega = new QHBoxLayout;
    omega->addWidget(new QLabel(QStringLiteral("ω = "), typeGroup));
    omega->addWidget(shown(p + "KOMEGA", typeGroup));
    omega->addStretch(1);
    auto *typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addWidget(type);
    typeLayout->addLayout(omega);

    auto *geo = new ::QGridLayout(geoGroup);
    auto *width = numberBox(p + "SHIRINA", geoGroup);
    auto *height = numberBox(p + "VYSOTA", geoGroup);
    bindGeometryBox(width, 15 + 2 * (n - 1), false, true);
    bindGeometryBox(height, 16 + 2 * (n - 1), false, true);
    auto *areaBox = shown(p + "AREA", geoGroup);
    areaBox->setProperty("cadTarget", 4 + n);
    // A split button with an empty menu, created disabled and not connected here.
    auto *fromBase = new QToolButton(geoGroup);
    fromBase->setObjectName(grp("WallFromBase%1", n));
    fromBase->setText(QStringLiteral("Из базы..."));
    fromBase->setPopupMode(QToolButton::MenuButtonPopup);
    fromBase->setMenu(new QMenu(fromBase));
    fromBase->setEnabled(false);
    geo->addWidget(new QLabel(QStringLiteral("Ориентация"), geoGroup), 0, 0);
    geo->addWidget(orient, 1, 0);
    // The orientation takes column 0, column 1 is an 8-pixel gap, and the geometry starts at
    // column 2.
    geo->setColumnMinimumWidth(1, 8);
    layOutGeometry(geo, width, height, areaBox, fromBase, 2);
    // the wall's area is its opaque area: the windows facing the same way are shown beside it
    // and taken out of it on request
    auto *windowsArea = new QLabel(geoGroup);
    windowsArea->setObjectName(grp("WallWindowsArea%1", n));
    windowsArea->setToolTip(QStringLiteral("Площадь стены — площадь ее непрозрачной части: окна из нее не "
                                           "вычитаются при расчете. Здесь — площадь окон помещения той же "
                                           "ориентации (ширина × высота × количество)"));
    auto *subtract = new QPushButton(QStringLiteral("Вычесть окна"), geoGroup);
    subtract->setObjectName(grp("SubtractWindows%1", n));
    setHint(subtract, QStringLiteral("Уменьшить ширину стены так, чтобы ее площадь стала площадью за вычетом окон "
                                     "той же ориентации (если введен габарит стены вместе с окнами)"));
    geo->addWidget(windowsArea, 2, 2, 1, 5);
    geo->addWidget(subtract, 2, 7);
    const auto showWindows = [this, n, windowsArea, subtract] {
        // Rows that are not rooms show 0 and disable the button. The area is rounded to two
        // decimals for display only.
        const double a = m_doc && m_doc->isRoomCurrent() ? windowAreaOfWall(room(), n) : 0.0;
        windowsArea->setText(QStringLiteral("Окна той же ориентации: %1 м²")
                                 .arg(formatGrouped(double(roundHalfEven(a, 2)), numberLocale())));
        subtract->setEnabled(a > 0);
    };
    // The label is the context object, so these connections end when the label is destroyed.
    connect(&room(), &Table::currentChanged, windowsArea, showWindows);
    connect(&room(), &Table::fieldChanged, windowsArea, showWindows);
    showWindows();
    connect(subtract, &QPushButton::clicked, this, [this, n] {
        // A pending edit must post first; if the post fails, nothing is subtracted.
        if (!m_doc || !m_doc->isRoomCurrent() || (room().isEditing() && !postIfEditing()))
            return;
        try {
            // A refusal text is shown as a warning. An aborted table operation is silent, and a
            // table error goes to reportTableError.
            if (const std::optional<QString> refusal = subtractWindowArea(room(), n); refusal && m_prompt)
                m_prompt->notify(*refusal, QStringLiteral("Вычесть окна"), PromptIcon::Warning);
        } catch (const TableAbort &) {
        } catch (const TableError &e) {
            reportTableError(e.message());
        }
    });

    // the construction's coefficient and mass stand with its name, as the roof's do
    auto *extra = new ::QGridLayout;
    extra->addWidget(new QLabel(grp("Коэффициент теплопередачи стены %1, Вт/(м²·°C):", n), nameGroup), 0, 0);
    extra->addWidget(shown(p + "K", nameGroup), 0, 1);
    extra->addWidget(new QLabel(grp("Вес стены %1, кг/м²:", n), nameGroup), 1, 0);
    extra->addWidget(shown(p + "VES", nameGroup), 1, 1);
    extra->setColumnStretch(2, 1);
    auto *nameColumn = new QVBoxLayout(nameGroup);
    nameColumn->addLayout(nameLayout);
    nameColumn->addLayout(extra);

    static const char *const resultNames[3] = {"Edit17", "Edit1", "Edit2"};
    auto *resultGroup = new QGroupBox(QStringLiteral(" Результаты "), page);
    auto *result = new QHBoxLayout(resultGroup);
    result->addWidget(new QLabel(grp("Теплопритоки через стену %1, Вт:", n), resultGroup));
    m_wallResults[size_t(n - 1)] = resultBox(QString::fromLatin1(resultNames[n - 1]), resultGroup);
    result->addWidget(m_wallResults[size_t(n - 1)]);
    result->addStretch(1);

    const ElementChart c = kWallCharts[n - 1];

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(nameGroup);
    left->addWidget(typeGroup);
    left->addWidget(geoGroup);
    layOutElementPage(page, left, resultGroup, c);
    return page;
}

// ---- Roof ----------------------------------------------------------------------------------------

QWidget *RoomEditor::buildRoofPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("RoofPage"));

    auto *nameGroup = new QGroupBox(QStringLiteral(" Наименование кровли "), page);
    auto *name = new ::QGridLayout(nameGroup);
    name->addWidget(shown(QStringLiteral("R_KROV_NAME"), nameGroup, false), 0, 0, 1, 3);
    name->addWidget(pickerButtonFor(Picker::Roof, QStringLiteral("Выбрать наименование кровли"), nameGroup), 0, 3);
    name->addWidget(new QLabel(QStringLiteral("γ = "), nameGroup), 1, 0);
    name->addWidget(shown(QStringLiteral("R_KROV_INDY"), nameGroup), 1, 1);
    name->addWidget(new QLabel(QStringLiteral("Коэффициент теплопередачи кровли, Вт/(м²·°C):"), nameGroup), 2, 0);
    name->addWidget(shown(QStringLiteral("R_KROV_K"), nameGroup), 2, 1);
    name->addWidget(new QLabel(QStringLiteral("Вес кровли, кг/м²:"), nameGroup), 3, 0);
    name->addWidget(shown(QStringLiteral("R_KROV_VES"), nameGroup), 3, 1);
    auto *roofType =
        new BoundRadioGroup(QString(), room(), QStringLiteral("R_KROV_TIP"), choices::roofType(), 1, nameGroup);
    roofType->setObjectName(QStringLiteral("DBKrovljaRadio"));
    connect(roofType, &BoundRadioGroup::chosen, this,
            [this](int index) { chooseRoof(QStringLiteral("R_KROV_TIP"), choices::roofType(), index); });
    name->addWidget(roofType, 4, 0, 1, 4);
    // the area stands with the construction: one group less keeps the page on a 1280×720 screen
    name->addWidget(new QLabel(QStringLiteral("Площадь кровли, м²:"), nameGroup), 5, 0);
    auto *area = numberBox(QStringLiteral("R_KROV_AREA"), nameGroup);
    area->setObjectName(QStringLiteral("R_KROV_AREA"));
    // Area flag true and no post on leaving, unlike the window and wall sizes.
    bindGeometryBox(area, 8, true, false);
    name->addWidget(area, 5, 1);
    name->setColumnStretch(2, 1);

    auto *coverGroup = new QGroupBox(QStringLiteral(" Покрытие кровли "), page);
    auto *colour = new BoundRadioGroup(QStringLiteral(" Цвет кровли "), room(), QStringLiteral("R_KROV_POKR"),
                                       choices::roofColour(), 3, coverGroup);
    colour->setObjectName(QStringLiteral("DBColorKrov"));
    connect(colour, &BoundRadioGroup::chosen, this,
            [this](int index) { chooseRoof(QStringLiteral("R_KROV_POKR"), choices::roofColour(), index); });
    auto *chi = new QHBoxLayout;
    chi->addWidget(new QLabel(QStringLiteral("χ = "), coverGroup), 0, Qt::AlignTop);
    chi->addWidget(shown(QStringLiteral("R_KROV_INDX"), coverGroup), 0, Qt::AlignTop);
    chi->addSpacing(8);
    auto *note = new QLabel(
        noteText(QStringLiteral("Применение значения коэффициента χ < 1 \r\nдолжно быть обосновано условиями \r\n"
                                "эксплуатации здания, так как для \r\nзагрязненных поверхностей любого цвета χ = 1 ")),
        coverGroup);
    note->setObjectName(QStringLiteral("RoofNote"));
    chi->addWidget(note, 1);   // beside the coefficient it explains
    auto *coverLayout = new QVBoxLayout(coverGroup);
    coverLayout->addWidget(colour);
    coverLayout->addLayout(chi);

    auto *resultGroup = new QGroupBox(QStringLiteral(" Результаты "), page);
    auto *result = new QHBoxLayout(resultGroup);
    result->addWidget(new QLabel(QStringLiteral("Теплопритоки через кровлю, Вт:"), resultGroup));
    m_roofResult = resultBox(QStringLiteral("Edit5"), resultGroup);
    result->addWidget(m_roofResult);
    result->addStretch(1);

    const ElementChart c = ElementChart::Roof;

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(nameGroup);
    left->addWidget(coverGroup);
    layOutElementPage(page, left, resultGroup, c);
    return page;
}

// ---- Other gains ---------------------------------------------------------------------------------

QWidget *RoomEditor::buildOtherPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("OtherPage"));

    auto *note = new QLabel(noteText(QStringLiteral("Для расчета теплопритоков от искусственного освещения следует \r\n"
                                                    "указать значение площади (на вкладке \"Помещение\").")),
                            page);
    note->setObjectName(QStringLiteral("LightingNote"));

    // People.
    auto *peopleGroup = new QGroupBox(QStringLiteral(" Теплопритоки от людей"), page);
    auto *countsGroup = new QGroupBox(QStringLiteral(" Люди "), peopleGroup);
    auto *counts = new QFormLayout(countsGroup);
    const char *const peopleFields[3] = {"R_MAN", "R_WOMAN", "R_CHILD"};
    const char *const peopleLabels[3] = {"Количество мужчин", "Количество женщин", "Количество детей"};
    // Each count spin box takes its range and step from the field's rule and stores through
    // peopleCountEdited.
    for (int i = 0; i < 3; ++i) {
        const QString field = QString::fromLatin1(peopleFields[i]);
        const RoomInputRule &rule = *roomInputRule(field);
        auto *spin =
            new BoundSpinBox(room(), field, int(rule.range->low), int(rule.range->high), rule.step, countsGroup);
        spin->setObjectName(field);
        spin->setMaximumWidth(kNumberWidth);
        connect(spin, &BoundSpinBox::edited, this, [this, field](int v) { peopleCountEdited(field, v); });
        connect(spin, &BoundSpinBox::refused, this, &RoomEditor::refuseInput);
        m_people[size_t(i)] = spin;
        counts->addRow(QString::fromUtf8(peopleLabels[i]), spin);
    }
    m_activity = new BoundRadioGroup(QStringLiteral(" Активность людей "), room(), QStringLiteral("R_ACTIV"),
                                     choices::activity(), 1, peopleGroup);
    m_activity->setObjectName(QStringLiteral("DBRadioGroup1"));
    connect(m_activity, &BoundRadioGroup::chosen, this, [this](int index) {
        // Nothing is written unless an edit of a current row can begin.
        if (!beginEdit())
            return;
        m_activity->binding().write(choices::activity().at(index));
        activityChanged(true);
        postIfEditing();
    });
    // A change of the shown activity caused by another row only reloads and shows the people
    // figures, without recalculating.
    connect(m_activity, &BoundRadioGroup::shownChanged, this, [this] { activityChanged(false); });
    auto *peopleResults = new QGroupBox(QStringLiteral(" Результаты "), peopleGroup);
    auto *peopleForm = new QFormLayout(peopleResults);
    m_peopleFull = resultBox(QStringLiteral("Edit10"), peopleResults);
    m_peopleSensible = resultBox(QStringLiteral("Edit11"), peopleResults);
    m_peopleMoisture = resultBox(QStringLiteral("Edit12"), peopleResults);
    peopleForm->addRow(QStringLiteral("Полное тепло, Вт:"), m_peopleFull);
    peopleForm->addRow(QStringLiteral("Явное тепло, Вт:"), m_peopleSensible);
    peopleForm->addRow(QStringLiteral("Количество влаги, г/ч:"), m_peopleMoisture);
    auto *peopleLayout = new QVBoxLayout(peopleGroup);
    peopleLayout->addWidget(countsGroup);
    peopleLayout->addWidget(m_activity);
    peopleLayout->addWidget(peopleResults);

    // Lighting.
    auto *lampGroup = new QGroupBox(QStringLiteral(" Теплопритоки от искусственного освещения"), page);
    m_lampType = new BoundRadioGroup(QStringLiteral(" Тип приборов "), room(), QStringLiteral("R_TIPLAMP"),
                                     choices::lampType(), 1, lampGroup);
    m_lampType->setObjectName(QStringLiteral("DBRadioGroup3"));
    m_lampPlace = new BoundRadioGroup(QStringLiteral(" Размещение светильников "), room(),
                                      QStringLiteral("R_LAMPPLACE"), choices::lampPlace(), 1, lampGroup);
    m_lampPlace->setObjectName(QStringLiteral("DBRadioGroup4"));
    for (BoundRadioGroup *g : {m_lampType, m_lampPlace})
        connect(g, &BoundRadioGroup::chosen, this, [this, g](int index) {
            if (!beginEdit())
                return;
            // The stored value is the chosen item's text. lampChanged then recalculates the
            // lighting and posts.
            g->binding().write(g->items().at(index));
            lampChanged();
        });
    // entering the placement choice stores a pending edit first
    connect(m_lampPlace, &BoundRadioGroup::entered, this, [this] { postIfEditing(); });
    m_lampLoad = new BoundRadioGroup(QStringLiteral(" Световая нагрузка "), room(), QStringLiteral("R_LAMPNAGRUZKA"),
                                     choices::lampLoad(), 2, lampGroup);
    m_lampLoad->setObjectName(QStringLiteral("DBRadioGroup5"));
    connect(m_lampLoad, &BoundRadioGroup::chosen, this, [this](int index) {
        if (!beginEdit())
            return;
        try {
            // A choice the row refuses throws and leaves the handler, so the box enabling and the
            // recalculation are skipped.
            setChoice(room(), QStringLiteral("R_LAMPNAGRUZKA"), choices::lampLoad().at(index));
        } catch (const std::exception &) {
            return;
        }
        lampLoadChanged();
        lampChanged();
    });
    connect(m_lampLoad, &BoundRadioGroup::shownChanged, this, [this] { lampLoadChanged(); });
    // The intensity box is a child of the lamp-load group and is added to its grid below. That
    // assumes the group's layout is a QGridLayout.
    m_lampInt = numberBox(QStringLiteral("R_LAMPINT"), m_lampLoad);
    m_lampInt->setObjectName(QStringLiteral("IntDB"));
    connect(m_lampInt, &BoundLineEdit::edited, this, [this](const QString &) {
        const auto n = m_lampInt->number();
        // Stored as an integer, truncated, with non-numbers stored as 0. The recalculation runs
        // only when the write is accepted.
        if (m_lampInt->binding().write(n ? int(*n) : 0))
            lampChanged();
    });
    // the specific load in its unit, and beside it what reaches the room per m² of floor after the
    // factors of the lamp type and placement
    auto *lampIntRow = new QHBoxLayout;
    lampIntRow->setContentsMargins(0, 0, 0, 0);
    lampIntRow->addWidget(m_lampInt);
    auto *lampUnit = new QLabel(QStringLiteral("Вт/м²"), m_lampLoad);
    lampUnit->setObjectName(QStringLiteral("LampIntUnit"));
    lampIntRow->addWidget(lampUnit);
    m_lampSpecific = new QLabel(m_lampLoad);
    m_lampSpecific->setObjectName(QStringLiteral("LampSpecificGain"));
    m_lampSpecific->setToolTip(QStringLiteral("Теплопритоки от освещения на 1 м² площади пола: удельная нагрузка с "
                                              "коэффициентами типа приборов и размещения светильников"));
    lampIntRow->addSpacing(12);
    lampIntRow->addWidget(m_lampSpecific);
    lampIntRow->addStretch(1);
    static_cast<::QGridLayout *>(m_lampLoad->layout())->addLayout(lampIntRow, 3, 0, 1, 2);
    auto *lampResults = new QGroupBox(QStringLiteral(" Результаты "), lampGroup);
    auto *lampForm = new QFormLayout(lampResults);
    // Unlike the element results, the lighting gain is a box bound to RES_LAMP.
    m_lampResult = shown(QStringLiteral("RES_LAMP"), lampResults);
    m_lampResult->setObjectName(QStringLiteral("Edit14"));
    m_lampResult->setMaximumWidth(140);
    lampForm->addRow(QStringLiteral("Полное тепло, Вт:"), m_lampResult);
    auto *lampLayout = new QVBoxLayout(lampGroup);
    lampLayout->addWidget(m_lampType);
    lampLayout->addWidget(m_lampPlace);
    lampLayout->addWidget(m_lampLoad);
    lampLayout->addWidget(lampResults);

    // Untreated air.
    auto *airGroup = new QGroupBox(QStringLiteral(" Теплопритоки с необработанным воздухом "), page);
    auto *supplyGroup = new QGroupBox(QStringLiteral("Параметры приточного воздуха"), airGroup);
    auto *supply = new QFormLayout(supplyGroup);
    supply->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto *flowTemp = shown(QStringLiteral("R_FLOWTEMP"), supplyGroup);
    flowTemp->setObjectName(QStringLiteral("TNarDbEdit"));
    // The supply temperature is bound to the row but disabled, so it cannot be typed into.
    flowTemp->setEnabled(false);
    m_flow = numberBox(QStringLiteral("R_FLOW"), supplyGroup);
    m_flow->setObjectName(QStringLiteral("RasxodEdit"));
    connect(m_flow, &BoundLineEdit::edited, this, &RoomEditor::flowEdited);
    supply->addRow(QStringLiteral("Температура приточного воздуха, °C:"), flowTemp);
    supply->addRow(QStringLiteral("Расход воздуха, м³/ч:"), m_flow);
    auto *effect = new BoundRadioGroup(QStringLiteral("Эффективность кондиционирования"), room(),
                                       QStringLiteral("R_EFFECT"), choices::effect(), 1, airGroup);
    effect->setObjectName(QStringLiteral("EffectRadio"));
    connect(effect, &BoundRadioGroup::chosen, this, [this, effect](int index) {
        // The row posts only when the edit began and the write was accepted.
        if (beginEdit() && effect->binding().write(choices::effect().at(index)))
            postIfEditing();
    });
    auto *airResults = new QGroupBox(QStringLiteral(" Результаты "), airGroup);
    auto *airForm = new QFormLayout(airResults);
    m_airResult = shown(QStringLiteral("RES_VOZDUX"), airResults);
    m_airResult->setObjectName(QStringLiteral("Edit13"));
    m_airResult->setMaximumWidth(140);
    airForm->addRow(QStringLiteral("Полное тепло, Вт:"), m_airResult);
    auto *airLayout = new QVBoxLayout(airGroup);
    airLayout->addWidget(supplyGroup);
    airLayout->addWidget(effect);
    airLayout->addWidget(airResults);

    // Other sources.
    auto *otherGroup = new QGroupBox(QStringLiteral(" Дополнительные источники, Вт "), page);
    m_other = numberBox(QStringLiteral("RES_DRUGOE"), otherGroup);
    m_other->setObjectName(QStringLiteral("DBNumberEditEh13"));
    // The other-gains box keeps the zero rule, so emptying it stores 0. Its "..." button is
    // enabled and connected from outside.
    bindZeroRule(m_other);
    auto *otherLayout = new QHBoxLayout(otherGroup);
    otherLayout->addWidget(m_other);
    otherLayout->addWidget(
        pickerButtonFor(Picker::HeatSources, QStringLiteral("Дополнительные источники выделений тепла"), otherGroup));
    otherLayout->addStretch(1);

    auto *third = new QVBoxLayout;
    third->addWidget(airGroup);
    third->addWidget(otherGroup);
    third->addWidget(storeNavigator(page));
    third->addStretch(1);

    auto *first = new QVBoxLayout;
    first->addWidget(peopleGroup);
    first->addStretch(1);
    auto *second = new QVBoxLayout;
    second->addWidget(lampGroup);
    second->addStretch(1);
    auto *columns = new QHBoxLayout;
    // The three columns share the width in the ratio 3:4:3.
    columns->addLayout(first, 3);
    columns->addLayout(second, 4);
    columns->addLayout(third, 3);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(note);
    layout->addLayout(columns, 1);
    return page;
}

// ---- Handlers ------------------------------------------------------------------------------------

bool RoomEditor::beginEdit()
{
    // Returns false when there is no document or no current row, or when starting the edit throws.
    // A row already in edit state returns true without a new edit.
    if (!m_doc || !room().hasCurrent())
        return false;
    try {
        if (!room().isEditing())
            room().edit();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool RoomEditor::postIfEditing()
{
    // Returns false when nothing was being edited as well as on failure. An aborted post is
    // silent, a TableError is reported, and other exceptions propagate.
    if (!m_doc || !room().isEditing())
        return false;
    try {
        room().post();
    } catch (const TableAbort &) {
        return false;
    } catch (const TableError &e) {
        reportTableError(e.message());
        return false;
    }
    return true;
}

void RoomEditor::reportTableError(const QString &message)
{
    if (m_prompt)
        m_prompt->notify(message, QStringLiteral("Ошибка"), PromptIcon::Error);
}

void RoomEditor::refuseInput(const QString &message)
{
    // Without a prompt there is neither beep nor message.
    if (!m_prompt)
        return;
    m_prompt->beep();
    m_prompt->notify(message, QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
}

void RoomEditor::onTabChanged(int index)
{
    // setCurrentIndex below emits currentChanged again, and this flag makes that nested call
    // return at once.
    if (m_revertingTab)
        return;
    // The check reads the name box's text, not the stored field, so an unposted empty name also
    // blocks the switch.
    if (m_name->text().trimmed().isEmpty()) {
        // the tab stays while the room has no name
        m_revertingTab = true;
        m_tabs->setCurrentIndex(m_lastTab);
        m_revertingTab = false;
        if (m_prompt) {
            m_prompt->beep();
            m_prompt->notify(QStringLiteral("Поле \"Наименование\" не может быть пустым!\r\n"),
                             QStringLiteral("Ошибка"), PromptIcon::Warning);
        }
        return;
    }
    m_lastTab = index;
}

void RoomEditor::chooseWallType(int wall, int index)
{
    if (!beginEdit())
        return;
    m_doc->calculator().chooseWallType(room(), wall, index);
    // a choice is a committed change: stored at once (one undo step, every total follows)
    postIfEditing();
}

// Out-of-range indexes do nothing. A refused choice still reaches the post, which stores any other
// pending change.
void RoomEditor::chooseRoof(const QString &field, const QStringList &items, int index)
{
    // the roof result box follows through the change notification of the row
    if (index < 0 || index >= items.size() || !beginEdit())
        return;
    try {
        setChoice(room(), field, items.at(index));
    } catch (const std::exception &) {
        // a choice the row refuses is not taken: the box shows the stored one again
    }
    postIfEditing();
}

void RoomEditor::activityChanged(bool byUser)
{
    // PeopleSet holds the table of the shown activity; RES_PEOPLE is written only for the user's
    // choice (when another room became current nothing is written).
    if (!m_doc || !m_doc->isRoomCurrent())
        return;
    // The bookmark and activity are recorded so that roomRowChanged does not reload the same table
    // again.
    m_doc->loadPeopleForCurrentRoom();
    m_peopleRoom = room().bookmark();
    m_peopleActivity = room().asString(QStringLiteral("R_ACTIV"));
    HeatGainCalculator &calc = m_doc->calculator();
    try {
        // peopleOf may give nothing, in which case the boxes keep their text. An exception returns
        // before any recalculation.
        if (const auto p = calc.peopleOf(room()))
            showPeople(*p);
    } catch (const std::exception &) {
        return;
    }
    if (byUser)
        calc.recalcPeople(room());
}

void RoomEditor::peopleCountEdited(const QString &field, int value)
{
    if (!beginEdit())
        return;
    try {
        // A refused value returns before recalculation, leaving the row in edit state.
        room().setValue(field, value);
    } catch (const std::exception &) {
        return;
    }
    m_doc->calculator().recalcPeople(room());
    postIfEditing();
}

void RoomEditor::lampLoadChanged()
{
    // only "Иное" lets the user type the specific load
    const int other = int(choices::lampLoad().size()) - 1;
    m_lampInt->setEnabled(m_lampLoad->currentIndex() == other);
}

void RoomEditor::showLampSpecific()
{
    if (!m_doc || !m_doc->isRoomCurrent()) {
        m_lampSpecific->clear();
        return;
    }
    // Any failure of the calculation empties the label rather than leaving a stale figure.
    try {
        m_lampSpecific->setText(
            QStringLiteral("тепловыделение %1 Вт/м²")
                .arg(formatGrouped(roundHalfEven(HeatGainCalculator::lampSpecificOf(room()), 2), numberLocale())));
    } catch (const std::exception &) {
        m_lampSpecific->clear();
    }
}

void RoomEditor::lampChanged()
{
    // Acts only while the row is in edit state, so a choice whose edit failed to begin changes
    // nothing.
    if (m_doc && room().isEditing()) {
        m_doc->calculator().recalcLamp(room());
        postIfEditing();
    }
}

void RoomEditor::areaEdited(const QString &)
{
    const auto n = m_area->number();
    // A non-number is stored as 0.0. A refused write stops before the display and the post.
    if (!m_area->binding().write(n ? *n : 0.0))
        return;
    // the lighting box shows the gain of the new area; the post writes RES_LAMP
    try {
        m_lampResult->setText(formatGrouped(HeatGainCalculator::lampOf(room()), numberLocale()));
    } catch (const std::exception &) {
        // display only: the post computes RES_LAMP and names a failure
    }
    postIfEditing();
}

void RoomEditor::flowEdited(const QString &)
{
    const auto n = m_flow->number();
    // The flow is stored as an integer, truncated, so 150.7 m³/h is stored as 150.
    if (!m_flow->binding().write(n ? int(*n) : 0))
        return;
    m_doc->calculator().recalcAir(room());
    postIfEditing();
}

// ---- Following the row and the calculation -------------------------------------------------------

void RoomEditor::roomRowChanged()
{
    if (!m_doc)
        return;
    // Charts skipped while the table's controls were disabled are drawn now, before anything else.
    for (size_t c = 0; c < m_chartsStale.size(); ++c)
        if (m_chartsStale[c])
            redraw(ElementChart(int(c)));
    m_floor->showValue();
    showLampSpecific();
    // On a row that is not a room, the pending deferred draw is cancelled, the peak line is
    // cleared and the balance line is refreshed.
    if (!m_doc->isRoomCurrent()) {
        m_peakLater->stop();
        m_piePending = false;
        m_peakLine->clear();
        showBalanceLine();
        return;   // a floor row: the pie keeps the last room's slices
    }
    // PeopleSet follows the current room's activity
    const Bookmark b = room().bookmark();
    const QString activity = room().asString(QStringLiteral("R_ACTIV"));
    // PeopleSet is reloaded only when the room or its activity differs from what was loaded last.
    if (b != m_peopleRoom || activity != m_peopleActivity) {
        m_doc->loadPeopleForCurrentRoom();
        m_peopleRoom = b;
        m_peopleActivity = activity;
    }
    showPie();
    showPeakLine();
}

void RoomEditor::fieldOfRowChanged(int pos)
{
    if (!m_doc || !m_doc->isRoomCurrent())
        return;
    // Fields starting with R_LAMP, and R_TIPLAMP, change the specific lighting gain.
    if (const QString &name = room().fieldDef(pos).name;
        name.startsWith(QLatin1String("R_LAMP")) || name == QLatin1String("R_TIPLAMP"))
        showLampSpecific();
    // Any result field only marks the pie pending and restarts the deferred timer.
    if (room().fieldDef(pos).name.startsWith(QLatin1String("RES_"))) {
        m_piePending = true;
        m_peakLater->start();
    }
}

GainPieChart *RoomEditor::pieChart() const
{
    // A pending redraw is done first, so callers get the pie with the latest slices.
    if (m_piePending)
        const_cast<RoomEditor *>(this)->showPie();
    return m_pie;
}

void RoomEditor::showPie()
{
    // Cleared first, so the timer's handler and pieChart do not draw the pie again.
    m_piePending = false;
    if (!m_doc)
        return;
    const Table &r = room();
    // Each slice is its result field read as a double.
    auto v = [&r](const char *f) { return r.value(QString::fromLatin1(f)).toDouble(); };
    try {
        m_pie->setGains(v("RES_OKNO"), v("RES_STENA"), v("RES_KROVLJA"), v("RES_VOZDUX"), v("RES_PEOPLE"),
                        v("RES_LAMP"), v("RES_DRUGOE"));
    } catch (const std::exception &) {
        // display only: the pie keeps its slices
    }
}

void RoomEditor::showPeakLine()
{
    // The timer's work is being done now, so a pending run is dropped.
    m_peakLater->stop();
    // With no document, or no load for the current room, the line is empty.
    const std::optional<HourlyLoad> load = m_doc ? currentRoomLoad(*m_doc) : std::nullopt;
    m_peakLine->setText(load ? kelvara::peakLine(*load, numberLocale()) : QString());
    showBalanceLine();
}

void RoomEditor::showBalanceLine()
{
    const std::optional<MoistBalance> b = m_doc ? currentRoomBalance(*m_doc) : std::nullopt;
    m_balanceLine->setText(b ? kelvara::balanceLine(*b, numberLocale()) : QString());
    // The I-d chart button is usable exactly when a balance exists.
    m_idChartButton->setEnabled(b.has_value());
}

void RoomEditor::showPeople(const PeopleHeat &p)
{
    const QLocale l = numberLocale();
    m_peopleFull->setText(formatGrouped(p.full, l));
    m_peopleSensible->setText(formatGrouped(p.sensible, l));
    m_peopleMoisture->setText(formatGrouped(p.moisture, l));
}

void RoomEditor::showBoxes()
{
    if (!m_doc)
        return;
    // The boxes show the calculator's cached results, not fields of the row.
    const ResultBoxes &b = m_doc->calculator().boxes();
    const QLocale l = numberLocale();
    for (int i = 0; i < kElements; ++i) {
        m_windowResults[size_t(i)]->setText(formatGrouped(b.windows[size_t(i)], l));
        m_wallResults[size_t(i)]->setText(formatGrouped(b.walls[size_t(i)], l));
    }
    m_roofResult->setText(formatGrouped(b.roof, l));
    showPeople(b.people);
}

void RoomEditor::redraw(ElementChart c)
{
    if (!m_doc)
        return;
    // laying a chart out costs a few milliseconds: a walk over 999 rooms would spend seconds on
    // charts of rooms nobody sees
    if (room().controlsDisabled()) {
        m_chartsStale[size_t(c)] = true;
        return;
    }
    m_chartsStale[size_t(c)] = false;
    m_charts[size_t(c)]->setProfile(elementChartProfile(m_doc->CalcState, c));
}

}   // namespace kelvara
