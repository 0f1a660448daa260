#include "app/BoundEditors.h"

#include "platform/NumberText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

namespace kelvara {

namespace {

bool sameNumber(double a, double b) { return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)); }

}   // namespace

// ---- BoundField -----------------------------------------------------------------------------------

bool BoundField::hasRow() const { return m_table && m_table->hasCurrent() && m_table->hasField(m_field); }

QVariant BoundField::value() const
{
    if (!hasRow())
        return {};
    try {
        return m_table->value(m_field);
    } catch (const std::exception &) {
        return {};
    }
}

bool BoundField::write(const QVariant &v) const
{
    if (!hasRow())
        return false;
    try {
        if (!m_table->isEditing())
            m_table->edit();
        m_table->setValue(m_field, v);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void BoundField::follow(QObject *receiver, const std::function<void()> &f) const
{
    if (!m_table)
        return;
    QObject::connect(m_table, &Table::currentChanged, receiver, f);
    QObject::connect(m_table, &Table::fieldChanged, receiver, f);
}

// ---- NumberValidator ------------------------------------------------------------------------------

NumberValidator::NumberValidator(double maximum, bool decimals, QObject *parent)
    : QValidator(parent), m_max(maximum), m_decimals(decimals)
{}

QValidator::State NumberValidator::validate(QString &input, int &) const
{
    QString t = input;
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return Intermediate;
    // digits, the decimal separators a user may type (the locale's or a dot) and the locale's
    // group separator, so a grouped number the box showed can be typed back ("1,234.5")
    const QLocale l = locale();
    const QString group = l.groupSeparator();
    const QString point = l.decimalPoint();
    int points = 0;
    for (const QChar c : t) {
        const bool isGroup = group.size() == 1 && c == group.front();
        const bool isPoint =
            c == QLatin1Char('.') || c == QLatin1Char(',') || (point.size() == 1 && c == point.front());
        if (isPoint && !isGroup) {
            if (!m_decimals || ++points > 1)
                return Invalid;
        } else if (!isGroup && (!c.isDigit() || c.unicode() > '9')) {
            return Invalid;
        }
    }
    bool ok = false;
    const double v = parseNumber(t, &ok, l);
    if (!ok)
        return Intermediate;
    if (!m_decimals && v != std::floor(v))
        return Invalid;   // a whole-number box: "1.5" where ',' groups
    return v > m_max ? Intermediate : Acceptable;
}

// ---- BoundLineEdit --------------------------------------------------------------------------------

BoundLineEdit::BoundLineEdit(Table &table, const QString &field, Kind kind, QWidget *parent)
    : QLineEdit(parent), m_bind(table, field), m_kind(kind)
{
    setReadOnly(true);
    // a box that only shows a value is passed over by Tab (a click still selects its text)
    setFocusPolicy(Qt::ClickFocus);
    m_bind.follow(this, [this] { showValue(); });
    // another row, a post or a cancel: the value to keep when a typed number is refused
    QObject::connect(&table, &Table::currentChanged, this, [this] {
        if (!m_typing && !m_restoring)
            m_entry = m_bind.value();
    });
    m_entry = m_bind.value();
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_kind == Kind::Number && !text.trimmed().isEmpty()) {
            const auto n = number();
            if (!n)
                return;
            if (!inRange(*n)) {
                // the row keeps the value it had; the box keeps every digit typed
                restoreEntry();
                markOutOfRange(*n > m_max);
                return;
            }
        }
        markOutOfRange(false);
        m_typedSinceCommit = true;
        // the box keeps the user's text while its own edit reaches the row
        m_typing = true;
        emit edited(text);
        m_typing = false;
    });
    showValue();
}

bool BoundLineEdit::typedOutOfRange() const
{
    if (m_kind != Kind::Number || isReadOnly() || text().trimmed().isEmpty())
        return false;
    const auto n = number();
    return n && !inRange(*n);
}

void BoundLineEdit::restoreEntry()
{
    const QVariant now = m_bind.value();
    const bool same =
        now.isNull() == m_entry.isNull() && (now.isNull() || sameNumber(now.toDouble(), m_entry.toDouble()));
    if (same)
        return;
    m_restoring = true;
    m_typing = true;   // the box keeps the user's text, also while the results follow the row
    if (m_bind.write(m_entry))
        emit restored();
    m_typing = false;
    m_restoring = false;
}

void BoundLineEdit::markOutOfRange(bool on)
{
    if (on == m_marked)
        return;
    if (on)
        m_plainTip = toolTip();
    m_marked = on;
    QPalette p = palette();
    p.setColor(QPalette::Base, on ? QColor(255, 200, 200) : QApplication::palette(this).color(QPalette::Base));
    setPalette(p);
    setToolTip(on ? rangeRefusal(text(), m_min, m_max, locale()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                  : m_plainTip);
}

void BoundLineEdit::refuseIfOutOfRange()
{
    if (!typedOutOfRange()) {
        markOutOfRange(false);
        return;
    }
    const QString message = rangeRefusal(text(), m_min, m_max, locale());
    restoreEntry();
    markOutOfRange(false);
    m_showing = true;
    setText(formatted(m_bind.value()));
    m_showing = false;
    emit refused(message);
}

void BoundLineEdit::setNumberRange(double minimum, double maximum, bool decimals)
{
    m_min = minimum;
    m_max = maximum;
    setReadOnly(false);
    setFocusPolicy(Qt::StrongFocus);
    auto *validator = new NumberValidator(maximum, decimals, this);
    validator->setLocale(locale());
    setValidator(validator);
}

std::optional<double> BoundLineEdit::number() const
{
    if (text().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = parseNumber(text(), &ok, locale());
    if (!ok)
        return std::nullopt;
    return v;
}

QString BoundLineEdit::formatted(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (m_kind == Kind::Text)
        return v.toString();
    return m_grouping ? formatGrouped(v.toDouble(), locale()) : formatGeneral(v.toDouble(), locale());
}

void BoundLineEdit::showValue()
{
    if (m_showing || m_typing)
        return;
    const QVariant v = m_bind.value();
    // The box being typed into keeps the user's text while it stands for the stored value.
    if (hasFocus() && !isReadOnly()) {
        if (m_kind == Kind::Text && text() == v.toString())
            return;
        if (m_kind == Kind::Number) {
            const auto n = number();
            if ((v.isNull() && !n) || (n && !v.isNull() && sameNumber(*n, v.toDouble())))
                return;
        }
    }
    const QString t = formatted(v);
    // a long name shows whole in its hint
    if (m_kind == Kind::Text && isReadOnly())
        setToolTip(t);
    if (t == text())
        return;
    m_showing = true;
    setText(t);
    setCursorPosition(0);
    m_showing = false;
}

bool BoundLineEdit::leavesUndoToWindow(const QKeyEvent *e) const
{
    return !m_typedSinceCommit && (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo));
}

bool BoundLineEdit::event(QEvent *e)
{
    // not taken over from the window's shortcut: the window's undo command runs
    if (e->type() == QEvent::ShortcutOverride && leavesUndoToWindow(static_cast<QKeyEvent *>(e))) {
        e->ignore();
        return true;
    }
    return QLineEdit::event(e);
}

void BoundLineEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    m_entry = m_bind.value();
    m_typedSinceCommit = false;
    emit entered();
}

void BoundLineEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    m_focusOutReason = e->reason();
    refuseIfOutOfRange();
    emit left();
    // the box shows the stored value in its own form again
    if (!hasFocus())
        showValue();
}

void BoundLineEdit::keyPressEvent(QKeyEvent *e)
{
    if (leavesUndoToWindow(e)) {
        // the box's own text history would turn an old text into a new edit
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        refuseIfOutOfRange();
        m_typedSinceCommit = false;
    }
    QLineEdit::keyPressEvent(e);
}

void BoundLineEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    if (!isReadOnly())
        emit keyReleased(e->key());
}

// ---- BoundSpinBox ---------------------------------------------------------------------------------

BoundSpinBox::BoundSpinBox(Table &table, const QString &field, int minimum, int maximum, int step, QWidget *parent)
    : QSpinBox(parent), m_bind(table, field)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    // a typed value counts when it is committed, not digit by digit
    setKeyboardTracking(false);
    m_bind.follow(this, [this] { showValue(); });
    // programmatic changes run with the signals blocked: every valueChanged is the user's
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_snap && singleStep() > 1) {
            const int s = singleStep();
            const int low = QSpinBox::minimum();
            const int snapped = qBound(low, low + int(std::lround(double(v - low) / s)) * s, QSpinBox::maximum());
            if (snapped != v) {
                const QSignalBlocker block(this);
                setValue(snapped);
                v = snapped;
            }
        }
        emit edited(v);
    });
    showValue();
}

QValidator::State BoundSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // a whole number outside the range stays in the box, to be refused on commit
    bool ok = false;
    const QString t = input.trimmed();
    t.toLongLong(&ok);
    return ok && !t.startsWith(QLatin1Char('+')) ? QValidator::Intermediate : QValidator::Invalid;
}

void BoundSpinBox::refuseIfOutOfRange()
{
    bool ok = false;
    const QString typed = cleanText();
    const qlonglong n = typed.toLongLong(&ok);
    if (!ok || (n >= minimum() && n <= maximum()))
        return;
    const QString message = rangeRefusal(typed, minimum(), maximum(), locale());
    {
        const QSignalBlocker block(this);
        lineEdit()->setText(textFromValue(value()));
    }
    showValue();
    emit refused(message);
}

void BoundSpinBox::focusOutEvent(QFocusEvent *e)
{
    refuseIfOutOfRange();
    QSpinBox::focusOutEvent(e);
}

void BoundSpinBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        refuseIfOutOfRange();
    QSpinBox::keyPressEvent(e);
}

void BoundSpinBox::showValue()
{
    const QVariant v = m_bind.value();
    const int n = v.isNull() ? 0 : v.toInt();
    if (n == value() && !text().isEmpty())
        return;
    const QSignalBlocker block(this);
    setValue(n);
}

// ---- BoundComboBox --------------------------------------------------------------------------------

BoundComboBox::BoundComboBox(Table &table, const QString &field, const QStringList &items, QWidget *parent)
    : QComboBox(parent), m_bind(table, field)
{
    setEditable(false);
    addItems(items);
    setCurrentIndex(-1);
    m_bind.follow(this, [this] { showValue(); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing && index >= 0)
            emit chosen(index);
    });
    showValue();
}

void BoundComboBox::showValue()
{
    const QVariant v = m_bind.value();
    const int index = v.isNull() ? -1 : findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == currentIndex())
        return;
    m_showing = true;
    setCurrentIndex(index);
    m_showing = false;
}

// ---- BoundRadioGroup ------------------------------------------------------------------------------

BoundRadioGroup::BoundRadioGroup(const QString &title, Table &table, const QString &field, const QStringList &items,
                                 int columns, QWidget *parent)
    : QGroupBox(title, parent), m_bind(table, field), m_items(items)
{
    m_group = new QButtonGroup(this);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    const int cols = std::max(1, columns);
    const int perColumn = int((items.size() + cols - 1) / cols);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        m_group->addButton(b, i);
        // items fill a column top to bottom before the next column starts
        grid->addWidget(b, i % perColumn, i / perColumn);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_showing || id == m_index)
            return;
        m_index = id;
        emit chosen(id);
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        auto inside = [this](QWidget *w) { return w && isAncestorOf(w); };
        if (inside(now) && !inside(old))
            emit entered();
    });
    m_bind.follow(this, [this] { showValue(); });
    showValue();
}

QRadioButton *BoundRadioGroup::button(int i) const { return qobject_cast<QRadioButton *>(m_group->button(i)); }

void BoundRadioGroup::showValue()
{
    const QVariant v = m_bind.value();
    const int index = v.isNull() ? -1 : int(m_items.indexOf(v.toString()));
    if (index == m_index)
        return;
    m_showing = true;
    if (index < 0) {
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_group->button(index)->setChecked(true);
    }
    m_index = index;
    m_showing = false;
    emit shownChanged(index);
}

}   // namespace kelvara
