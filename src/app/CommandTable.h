#pragma once
// The command set of the main window: every action with its category, caption, the text its menu
// item shows, hint ("short|long") and shortcut, and the layout of the menu bar, the tool bar and
// the two pop-up menus of the building tree. The main window builds its QActions from this table.

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvara {

struct CommandSpec {
    QString name;       // "NewProjAction"
    QString category;   // "Файл"
    QString caption;    // the action's caption
    QString menuText;   // what menus and the tool bar show ('&' marks the accelerator)
    QString hint;       // "short|long"; the long part goes to status panel 0
    QString shortcut;   // portable text, "Ctrl+Alt+O"; empty for none
};

// Every command of the main window in table order.
const std::vector<CommandSpec> &commandTable();
const CommandSpec *findCommand(const QString &name);

// The parts of a hint: before and after the first '|'. Without a '|' both are the whole hint.
QString shortHint(const QString &hint);
QString longHint(const QString &hint);

// A menu: its title and items; an item is an action name, "-" for a separator, or a submenu
// headed by an action ("ReportAction>" followed by its items up to "<").
struct MenuSpec {
    QString title;
    QStringList items;
};
const std::vector<MenuSpec> &mainMenuLayout();
QStringList toolBarLayout();

// The tree's pop-up menus: floors and rooms.
const std::vector<CommandSpec> &treeCommandTable();
QStringList floorMenuLayout();
QStringList roomMenuLayout();

}   // namespace kelvara
