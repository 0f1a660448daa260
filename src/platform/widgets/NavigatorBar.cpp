/*
 * Builds a row of nine tool buttons, one per Button value, and drives whichever Table is attached.
 * A click goes through run, which calls the matching table operation, reports a TableError through
 * operationFailed, then refreshes the buttons and emits clicked. updateButtons derives each
 * button's enabled state from the table's rows, current record, edit state and read-only flag.
 * setTable reconnects it to the table's signals so the bar also follows moves made elsewhere.
 */
#include "platform/widgets/NavigatorBar.h"

#include <QHBoxLayout>

namespace kelvara {

namespace {

const char *const kGlyphs[NavigatorBar::ButtonCount] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✔", "✖"};

}   // namespace

QString NavigatorBar::standardHint(Button b)
{
    switch (b) {
    case First:
        return QStringLiteral("К первой записи");
    case Prior:
        return QStringLiteral("К предыдущей записи");
    case Next:
        return QStringLiteral("К следующей записи");
    case Last:
        return QStringLiteral("К последней записи");
    case Insert:
        return QStringLiteral("Добавить запись");
    case Delete:
        return QStringLiteral("Удалить запись");
    case Edit:
        return QStringLiteral("Редактировать запись");
    case Post:
        return QStringLiteral("Применить");
    case Cancel:
        return QStringLiteral("Отменить редактирование");
    // ButtonCount is not a real button, so it falls through to an empty hint.
    case ButtonCount:
        break;
    }
    return QString();
}

NavigatorBar::NavigatorBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Buttons are stored at the index of their Button value, so m_buttons[First] through
    // m_buttons[Cancel] map directly onto the enum.
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(kGlyphs[i]));
        b->setToolTip(standardHint(Button(i)));
        b->setAutoRaise(false);
        b->setFixedSize(30, 24);
        // The buttons never take keyboard focus, so a click leaves the focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { run(Button(i)); });
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    layout->addStretch(1);
    updateButtons();
}

void NavigatorBar::setHints(Hints hints)
{
    // Only the Insert and Post tool tips differ between the two hint sets; the other seven keep
    // their standard hints.
    const bool variant = hints == Hints::InsertPostVariant;
    m_buttons[Insert]->setToolTip(variant ? QStringLiteral("Вставить запись") : standardHint(Insert));
    m_buttons[Post]->setToolTip(variant ? QStringLiteral("Постредактирование") : standardHint(Post));
}

void NavigatorBar::setVisibleButtons(std::initializer_list<Button> buttons)
{
    // Everything is hidden first, so any button left out of the list stays hidden. A button listed
    // twice is simply shown twice over.
    for (QToolButton *b : m_buttons)
        b->setVisible(false);
    for (Button b : buttons)
        m_buttons[size_t(b)]->setVisible(true);
}

void NavigatorBar::setTable(Table *table)
{
    // Connections to the previous table are dropped, so a table that is no longer attached cannot
    // refresh this bar.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    if (table) {
        m_connections << connect(table, &Table::currentChanged, this, &NavigatorBar::updateButtons)
                      << connect(table, &Table::stateChanged, this, &NavigatorBar::updateButtons)
                      << connect(table, &Table::rowsChanged, this, &NavigatorBar::updateButtons)
                      << connect(table, &QObject::destroyed, this, &NavigatorBar::updateButtons);
    }
    updateButtons();
}

void NavigatorBar::updateButtons()
{
    Table *t = m_table;
    // While editing, the movement buttons stay enabled even at the ends. Example: 3 rows at record
    // 1 and not editing gives atFirst true, so First and Prior are off while Next and Last are on.
    const bool has = t && t->rowCount() > 0;
    const bool editing = t && t->isEditing();
    const int rec = t ? t->recNo() : 0;
    const bool atFirst = !has || (!editing && rec <= 1);
    const bool atLast = !has || (!editing && rec >= t->rowCount());
    const bool canModify = t && !t->isReadOnly();
    m_buttons[First]->setEnabled(!atFirst);
    m_buttons[Prior]->setEnabled(!atFirst);
    m_buttons[Next]->setEnabled(!atLast);
    m_buttons[Last]->setEnabled(!atLast);
    m_buttons[Insert]->setEnabled(canModify);
    // Delete also works on an empty table while a row is being edited, so that row can be dropped.
    m_buttons[Delete]->setEnabled(canModify && (has || editing));
    m_buttons[Edit]->setEnabled(canModify && !editing);
    m_buttons[Post]->setEnabled(canModify && editing);
    m_buttons[Cancel]->setEnabled(canModify && editing);
}

void NavigatorBar::run(Button b)
{
    Table *t = m_table;
    if (!t)
        return;
    try {
        switch (b) {
        case First:
            t->first();
            break;
        case Prior:
            t->prior();
            break;
        case Next:
            t->next();
            break;
        case Last:
            t->last();
            break;
        case Insert:
            // checkBrowseOrPost runs first, so if it throws, neither beforeInsert nor insert runs.
            t->checkBrowseOrPost();
            if (beforeInsert)
                beforeInsert();
            t->insert();
            break;
        case Delete:
            t->remove();
            break;
        case Edit:
            t->edit();
            break;
        case Post:
            t->post();
            break;
        case Cancel:
            t->cancel();
            break;
        case ButtonCount:
            break;
        }
    } catch (const TableAbort &) {
    } catch (const TableError &e) {
        emit operationFailed(e.message());
    }
    // The buttons are refreshed and clicked is emitted even when the operation failed.
    updateButtons();
    emit clicked(b);
}

}   // namespace kelvara
