#pragma once
// NavigatorBar: the bar of nine buttons above a grid — first, prior, next, last, insert, delete,
// edit, post, cancel — working on one Table (changeable, e.g. the table of the visible tab).
// Buttons follow the table: movement buttons are disabled at the ends, editing buttons while the
// table is read-only, post and cancel outside an edit. The navigator never asks before deleting:
// the table's before-delete hook does.

#include "platform/Table.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <array>

namespace kelvara {

class NavigatorBar : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, ButtonCount };
    // The address book, the city table and the room names say "Вставить запись" and
    // "Постредактирование" for insert and post.
    enum class Hints { Standard, InsertPostVariant };

    explicit NavigatorBar(QWidget *parent = nullptr);

    void setTable(Table *table);
    Table *table() const { return m_table; }
    void setHints(Hints hints);
    void setVisibleButtons(std::initializer_list<Button> buttons);
    QToolButton *button(Button b) const { return m_buttons[size_t(b)]; }
    static QString standardHint(Button b);

    // Called by the insert button before the table inserts; a grid uses it to place the new row.
    std::function<void()> beforeInsert;

    void updateButtons();

signals:
    // A refused operation (read-only table, a post that failed); the form shows the message.
    void operationFailed(const QString &message);
    void clicked(NavigatorBar::Button button);

private:
    void run(Button b);

    QPointer<Table> m_table;
    std::array<QToolButton *, ButtonCount> m_buttons{};
    QList<QMetaObject::Connection> m_connections;
};

}   // namespace kelvara
