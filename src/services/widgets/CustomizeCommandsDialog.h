#pragma once
// CustomizeCommandsDialog: the customisation dialog of the main window's menus and tool bar ("Настройка
// панелей инструментов"). It edits a CommandLayout and hands every change to the main window at
// once: commands by category are dragged or added to the tool bar or a menu at the selected place, items are
// removed or moved, separators added; the options tab sets large icons, tool tips and shortcuts in
// tool tips; "Сброс настроек" restores the designed layout.

#include "services/CommandLayout.h"

#include <QDialog>
#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kelvara {

class CustomizeCommandsDialog : public QDialog {
    Q_OBJECT
public:
    // commands: every command that may be placed, with its category property and hint.
    CustomizeCommandsDialog(QList<QAction *> commands, QWidget *parent = nullptr);

    std::function<CommandLayout()> currentLayout;
    std::function<CommandLayout()> designedLayout;
    std::function<void(const CommandLayout &)> applyLayout;

    // Reads the current layout; the main window calls it before every show.
    void prepare();

    QTabWidget *tabs() const { return m_tabs; }
    QListWidget *categories() const { return m_categories; }
    QListWidget *commands() const { return m_commands; }
    QComboBox *target() const { return m_target; }
    QListWidget *targetItems() const { return m_items; }
    QCheckBox *largeIcons() const { return m_large; }
    QCheckBox *showTips() const { return m_tips; }
    QCheckBox *shortcutsInTips() const { return m_shortcuts; }
    QListWidget *toolBars() const { return m_bars; }
    const CommandLayout &layout() const { return m_layout; }

    // The acts of the buttons.
    void addSelectedCommand();
    void addSeparator();
    void removeSelectedItem();
    void moveSelectedItem(int delta);
    void resetToDesigned();
    // A command dragged from "Команды:" and dropped on row `row` of the place's list (-1: the end).
    void dropCommand(const QString &name, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList &targetList();
    void fillCommands();
    void fillTargetItems(int select = -1);
    void fillTargets();
    void changed();
    QAction *command(const QString &name) const;

    QList<QAction *> m_actions;
    CommandLayout m_layout;
    bool m_filling = false;

    QTabWidget *m_tabs = nullptr;
    QListWidget *m_bars = nullptr;
    QComboBox *m_captions = nullptr;
    QCheckBox *m_applyAll = nullptr;
    QListWidget *m_categories = nullptr;
    QListWidget *m_commands = nullptr;
    QLabel *m_description = nullptr;
    QComboBox *m_target = nullptr;
    QListWidget *m_items = nullptr;
    QCheckBox *m_recent = nullptr;
    QCheckBox *m_large = nullptr;
    QCheckBox *m_tips = nullptr;
    QCheckBox *m_shortcuts = nullptr;
    QComboBox *m_animation = nullptr;
};

}   // namespace kelvara
