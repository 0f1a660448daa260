#pragma once
// NameLists: the rule of the room-name and floor-template lists — a row is posted only with a
// name that is not empty and that no other row of the list holds (compared without case and
// surrounding blanks); a refused row stays in editing and nothing of it is stored. Only a name
// being typed is checked: a row edited without changing its name is posted even where the list
// already holds that name twice.

#include <QString>

namespace kelvara {

class Table;

struct NameRule {
    QString field;              // "RoomName", "Шаблон этажа"
    QString emptyMessage;       // a row without a name
    QString duplicateMessage;   // "%1" is replaced by the name
};

// The rule of the room-name list and of the floor-template list.
NameRule roomNameRule();
NameRule floorTemplateRule();

// Installs the rule as the table's before-post hook (TableError with the rule's message).
void installNameRule(Table &table, const NameRule &rule);
// The check itself, for the row being edited.
void checkName(const Table &table, const NameRule &rule);

}   // namespace kelvara
