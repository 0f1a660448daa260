#pragma once
// Editors bound by hand to one field of the current row of a Table.
//
// Each editor shows its field of the current row and follows the table's `currentChanged` and
// `fieldChanged` (calculated fields such as the areas follow any field of the row). What the user
// does is announced through `edited` / `chosen` only: a change the editor makes because the row
// changed never counts as the user's. Writing is the caller's business (`BoundField::write`
// puts the row into edit state first), so the room editor keeps its handlers in one place.
//
// Numbers are shown in the locale's shortest general form (optionally with thousands
// separators) and parsed in the locale; '.' is accepted as the decimal point too.
//
// A number outside a box's range is never cut to fit: every digit typed stays in the box, the
// row keeps the value it had when the box was entered, and leaving the box (or Enter) announces
// `refused` with the message naming the range and shows the stored value again.
//
// Undo and redo keys in a line edit with nothing typed since it was entered (or since Enter) are
// not the box's: they reach the window's commands, which undo the last committed change.

#include "platform/Table.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QValidator>
#include <QComboBox>

#include <functional>
#include <optional>

class QButtonGroup;
class QRadioButton;

namespace kelvara {

// The field of the current row an editor shows; the table may be replaced (or gone).
class BoundField {
public:
    BoundField(Table &table, const QString &field) : m_table(&table), m_field(field) {}

    Table *table() const { return m_table; }
    const QString &field() const { return m_field; }
    // The field's value on the current row; null when there is no row or no such field.
    QVariant value() const;
    bool hasRow() const;
    // Puts the row into edit state (if it is not) and writes the field; false if refused.
    bool write(const QVariant &v) const;
    // Connects `f` to every change of the table's current row.
    void follow(QObject *receiver, const std::function<void()> &f) const;

private:
    QPointer<Table> m_table;
    QString m_field;
};

// Accepts a non-negative number as the user types it in the validator's locale: the locale's
// decimal separator or a dot, and the locale's group separators (a grouped number shown by the box
// can be typed back); integers only when `decimals` is false. Blank, a lone separator and a number
// above `max` are intermediate (the box refuses them on commit with a message; a digit is never
// dropped).
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    NumberValidator(double maximum, bool decimals, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    double m_max;
    bool m_decimals;
};

// A line edit that shows a field. Text fields show their text; number fields the shortest
// general form. Editable number boxes take a range and report each accepted edit.
class BoundLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Text, Number };
    BoundLineEdit(Table &table, const QString &field, Kind kind, QWidget *parent = nullptr);

    BoundField &binding() { return m_bind; }
    // Editable number box: 0..maximum (or minimum..maximum), with or without decimals.
    void setNumberRange(double minimum, double maximum, bool decimals);
    void setGrouping(bool on)
    {
        m_grouping = on;
        showValue();
    }
    // The number the text stands for; none when blank or not a number.
    std::optional<double> number() const;
    bool inRange(double v) const { return v >= m_min && v <= m_max; }

    // Re-reads the field.
    void showValue();
    QString formatted(const QVariant &v) const;
    // Why the box last lost the focus (a menu opening over it gives PopupFocusReason).
    Qt::FocusReason focusOutReason() const { return m_focusOutReason; }

signals:
    // The user changed the text (a number box: only when it parses within the range, or blank).
    void edited(const QString &text);
    void keyReleased(int key);
    void entered();
    void left();
    // A number outside the range was committed; the stored value stays and is shown again.
    void refused(const QString &message);
    // A number outside the range was typed: the row got back the value it had when the box was
    // entered (results computed from an earlier keystroke must follow it).
    void restored();

protected:
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    // An undo or redo key the box leaves to the window: nothing typed since the last commit.
    bool leavesUndoToWindow(const QKeyEvent *e) const;
    bool typedOutOfRange() const;
    void restoreEntry();
    void refuseIfOutOfRange();
    void markOutOfRange(bool on);

    BoundField m_bind;
    Kind m_kind;
    double m_min = 0;
    double m_max = 0;
    bool m_grouping = false;
    bool m_showing = false;
    bool m_typing = false;
    bool m_restoring = false;
    bool m_marked = false;
    bool m_typedSinceCommit = false;
    QVariant m_entry;   // the stored value when the box was entered or its row changed
    Qt::FocusReason m_focusOutReason = Qt::OtherFocusReason;
    QString m_plainTip;
};

// A spin box bound to an integer field; `edited` fires for the user's changes only, when a typed
// value is committed (Enter, leaving the box) or an arrow is used. A typed number outside the range
// is refused with `refused` and the stored value shown again. With snapping on, a typed value is
// rounded to the nearest multiple of the step.
class BoundSpinBox : public QSpinBox {
    Q_OBJECT
public:
    BoundSpinBox(Table &table, const QString &field, int minimum, int maximum, int step, QWidget *parent = nullptr);
    BoundField &binding() { return m_bind; }
    void showValue();
    void setSnapToStep(bool on) { m_snap = on; }

signals:
    void edited(int value);
    void refused(const QString &message);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refuseIfOutOfRange();

    BoundField m_bind;
    bool m_snap = false;
};

// A drop-down of fixed items bound to a text field: the item whose text equals the stored value
// is shown (none when no item matches). `chosen` fires for the user's choices only.
class BoundComboBox : public QComboBox {
    Q_OBJECT
public:
    BoundComboBox(Table &table, const QString &field, const QStringList &items, QWidget *parent = nullptr);
    BoundField &binding() { return m_bind; }
    void showValue();

signals:
    void chosen(int index);

private:
    BoundField m_bind;
    bool m_showing = false;
};

// A titled group of radio buttons in `columns` columns bound to a text field. `chosen` fires for
// a click of the user; `shownChanged` when the row's value moved the selection (another room,
// a cancelled edit): the room editor runs its choice handlers for both, as the rules say.
class BoundRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    BoundRadioGroup(const QString &title, Table &table, const QString &field, const QStringList &items, int columns,
                    QWidget *parent = nullptr);
    BoundField &binding() { return m_bind; }
    const QStringList &items() const { return m_items; }
    int currentIndex() const { return m_index; }
    QRadioButton *button(int i) const;
    void showValue();

signals:
    void chosen(int index);
    void shownChanged(int index);
    void entered();

private:
    BoundField m_bind;
    QStringList m_items;
    QButtonGroup *m_group = nullptr;
    int m_index = -1;
    bool m_showing = false;
};

}   // namespace kelvara
