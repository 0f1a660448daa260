#pragma once
// CommandLayout: the arrangement of the main window's menus and tool bar as the user customised
// it, and the options of the customisation dialog, with the file format of the user's layout file.
//
// A menu or tool bar is a list of items: a command name, "-" for a separator, or a submenu headed
// by a command ("Name>" followed by its items up to "<"). The file is the text "KELVARA-LAYOUT 2"
// on its first line followed by JSON; the older form "KELVARA-LAYOUT 1" (window state only) is
// still read. Commands the program no longer knows are dropped when a file is read, so a layout
// saved by another version never breaks the menus.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvara {

struct CommandLayout {
    struct Menu {
        QString title;
        QStringList items;
        bool operator==(const Menu &) const = default;
    };

    QList<Menu> menus;
    QStringList toolBar;
    bool toolBarVisible = true;
    // options of the customisation dialog
    bool largeIcons = false;
    bool showTips = true;
    bool shortcutsInTips = false;
    bool recentlyUsedMenus = false;   // stored for the dialog; the menus always show every command
    int menuAnimation = 1;            // 0..4: "Нет эффектов" .. "Затухание"
    int captionOptions =
        1;   // tool bar captions: 0 "Нет", 1 "Выборочно" (commands without a picture), 2 "Показывать все"
    QByteArray windowState;   // QMainWindow::saveState of the tool bar's place

    bool operator==(const CommandLayout &) const = default;

    QByteArray serialize() const;
    // nullopt for a file that is not a layout file or is damaged.
    static std::optional<CommandLayout> parse(const QByteArray &bytes, const QSet<QString> &knownCommands);

    // Items of a list with their depth (0 top, 1 inside a submenu); a "<" is not listed.
    struct Entry {
        QString item;
        int depth = 0;
        int index = 0;   // position in the list
    };
    static QList<Entry> entries(const QStringList &items);
    // Removes the item at `index`: a submenu head takes its submenu with it.
    static void removeItem(QStringList &items, int index);
    // Drops unknown commands, unbalanced markers and separators at the ends or doubled.
    static QStringList cleaned(const QStringList &items, const QSet<QString> &knownCommands);
};

}   // namespace kelvara
