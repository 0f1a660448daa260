#include "refdata/NameLists.h"

#include "platform/Table.h"

namespace kelvara {

NameRule roomNameRule()
{
    return {QStringLiteral("RoomName"),
            QStringLiteral("Введите наименование помещения: пустое наименование недопустимо."),
            QStringLiteral("Помещение \"%1\" уже есть в базе данных помещений.")};
}

NameRule floorTemplateRule()
{
    return {QStringLiteral("Шаблон этажа"), QStringLiteral("Введите шаблон этажа: пустой шаблон недопустим."),
            QStringLiteral("Шаблон этажа \"%1\" уже есть в списке шаблонов.")};
}

void checkName(const Table &table, const NameRule &rule)
{
    const int pos = table.fieldIndex(rule.field);
    if (pos < 0 || !table.isEditing())
        return;
    const QString name = table.value(pos).toString().trimmed();
    if (name.isEmpty())
        throw TableError(rule.emptyMessage);
    const Bookmark self = table.state() == TableState::Edit ? table.bookmark() : 0;
    // an edited row keeping its name is not checked: a list that already holds a name twice
    // (as read from its file) still lets either row's other values be changed
    if (self != 0) {
        const QString stored = table.valueAt(table.viewRowOf(self), pos).toString().trimmed();
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    for (int i = 0; i < table.rowCount(); ++i) {
        if (self != 0 && table.bookmarkAt(i) == self)
            continue;
        if (table.valueAt(i, pos).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            throw TableError(rule.duplicateMessage.arg(name));
    }
}

void installNameRule(Table &table, const NameRule &rule)
{
    table.beforePost = [rule](Table &t) { checkName(t, rule); };
}

}   // namespace kelvara
