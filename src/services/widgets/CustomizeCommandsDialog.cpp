/*
 * Builds the three-tab dialog and keeps a working copy of the layout in m_layout; every edit
 * changes that copy and passes it at once to applyLayout. prepare() must run before the dialog is
 * shown. It takes the layout from currentLayout, loads the option widgets while m_filling is set
 * so their signals do not echo the values back, and rebuilds the place combo and the lists. The
 * place combo's index picks the QStringList being edited through targetList(): index 0 is the tool
 * bar, and index n is menu n-1. Each row of the place's list stores the list index of its entry,
 * and the add, drop, remove and move actions edit the list by that index, then rebuild the view
 * from it. Commands are stored and looked up by their QAction object names.
 */
#include "services/widgets/CustomizeCommandsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvara {

namespace {

// Used both as the only entry of the tool-bar list and as the first entry of the place combo,
// which targetList() maps to m_layout.toolBar.
const QString kToolBarName = QStringLiteral("Панель инструментов");

// Removes every '&' accelerator mark: "&Файл" gives "Файл".
QString plain(QString text) { return text.remove(QLatin1Char('&')); }

QString longHintOf(const QAction *a)
{
    // The hint property holds "short|long" text. The description uses the part after the first
    // '|', or the whole hint when there is no '|': "Open|Opens a file" gives "Opens a file".
    const QString hint = a->property("hint").toString();
    const int bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}

}   // namespace

// The constructor only builds and wires the widgets; the layout values reach them in prepare().
CustomizeCommandsDialog::CustomizeCommandsDialog(QList<QAction *> commands, QWidget *parent)
    : QDialog(parent), m_actions(std::move(commands))
{
    setObjectName(QStringLiteral("CustomizeCommandsDialog"));
    setWindowTitle(QStringLiteral("Настройка панелей инструментов"));
    setModal(true);

    m_tabs = new QTabWidget(this);

    // ---- tool bars
    auto *barsPage = new QWidget(m_tabs);
    m_bars = new QListWidget(barsPage);
    m_bars->setObjectName(QStringLiteral("ToolBarList"));
    auto *barItem = new QListWidgetItem(kToolBarName, m_bars);
    // The check state of this single item mirrors m_layout.toolBarVisible; prepare() reads it as
    // item 0.
    barItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    barItem->setCheckState(Qt::Checked);
    auto *reset = new QPushButton(QStringLiteral("Сброс настроек"), barsPage);
    reset->setObjectName(QStringLiteral("ResetLayoutButton"));
    auto *captionGroup = new QGroupBox(QStringLiteral("Параметры заголовков"), barsPage);
    m_captions = new QComboBox(captionGroup);
    m_captions->setObjectName(QStringLiteral("CaptionOptions"));
    // The item order is the integer stored in m_layout.captionOptions, so it must not be
    // reordered.
    m_captions->addItems({QStringLiteral("Нет"), QStringLiteral("Выборочно"), QStringLiteral("Показывать все")});
    m_applyAll = new QCheckBox(QStringLiteral("Применить ко всем панелям"), captionGroup);
    m_applyAll->setChecked(true);
    auto *captionLayout = new QFormLayout(captionGroup);
    captionLayout->addRow(QStringLiteral("Показывать заголовки"), m_captions);
    captionLayout->addRow(m_applyAll);
    auto *barsLayout = new QGridLayout(barsPage);
    barsLayout->addWidget(new QLabel(QStringLiteral("Панели инструментов:"), barsPage), 0, 0);
    barsLayout->addWidget(m_bars, 1, 0, 2, 1);
    barsLayout->addWidget(reset, 1, 1, Qt::AlignTop);
    barsLayout->addWidget(new QLabel(QString(), barsPage), 3, 0);   // the note under the list
    barsLayout->addWidget(captionGroup, 4, 0, 1, 2);
    barsLayout->setColumnStretch(0, 1);
    m_tabs->addTab(barsPage, QStringLiteral("Панели &инструментов"));

    // ---- commands
    auto *commandsPage = new QWidget(m_tabs);
    m_categories = new QListWidget(commandsPage);
    m_categories->setObjectName(QStringLiteral("Categories"));
    m_commands = new QListWidget(commandsPage);
    m_commands->setObjectName(QStringLiteral("Commands"));
    m_target = new QComboBox(commandsPage);
    m_target->setObjectName(QStringLiteral("Target"));
    m_items = new QListWidget(commandsPage);
    m_items->setObjectName(QStringLiteral("TargetItems"));
    auto *add = new QPushButton(QStringLiteral("Добавить >>"), commandsPage);
    add->setObjectName(QStringLiteral("AddButton"));
    auto *separator = new QPushButton(QStringLiteral("Добавить разделитель"), commandsPage);
    separator->setObjectName(QStringLiteral("AddSeparatorButton"));
    auto *remove = new QPushButton(QStringLiteral("<< Удалить"), commandsPage);
    remove->setObjectName(QStringLiteral("RemoveButton"));
    auto *up = new QPushButton(QStringLiteral("Вверх"), commandsPage);
    up->setObjectName(QStringLiteral("UpButton"));
    auto *down = new QPushButton(QStringLiteral("Вниз"), commandsPage);
    down->setObjectName(QStringLiteral("DownButton"));
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    for (QPushButton *b : {add, separator, remove, up, down})
        buttonColumn->addWidget(b);
    buttonColumn->addStretch(1);
    auto *help = new QLabel(QStringLiteral("Для добавления кнопки перенесите её на требуемую панель или строку меню"),
                            commandsPage);
    help->setWordWrap(true);
    auto *descriptionGroup = new QGroupBox(QStringLiteral(" Описание "), commandsPage);
    m_description = new QLabel(descriptionGroup);
    m_description->setObjectName(QStringLiteral("Description"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(36);
    auto *descriptionLayout = new QVBoxLayout(descriptionGroup);
    descriptionLayout->addWidget(m_description);
    auto *commandsLayout = new QGridLayout(commandsPage);
    commandsLayout->addWidget(help, 0, 0, 1, 4);
    commandsLayout->addWidget(new QLabel(QStringLiteral("Категории:"), commandsPage), 1, 0);
    commandsLayout->addWidget(new QLabel(QStringLiteral("Команды:"), commandsPage), 1, 1);
    commandsLayout->addWidget(m_target, 1, 3);
    commandsLayout->addWidget(m_categories, 2, 0);
    commandsLayout->addWidget(m_commands, 2, 1);
    commandsLayout->addLayout(buttonColumn, 2, 2);
    commandsLayout->addWidget(m_items, 2, 3);
    commandsLayout->addWidget(descriptionGroup, 3, 0, 1, 4);
    commandsLayout->setColumnStretch(0, 2);
    commandsLayout->setColumnStretch(1, 4);
    commandsLayout->setColumnStretch(3, 4);
    m_tabs->addTab(commandsPage, QStringLiteral("&Команды"));

    // ---- options
    auto *optionsPage = new QWidget(m_tabs);
    m_recent = new QCheckBox(QStringLiteral("Не показывать полные меню"), optionsPage);
    auto *usageReset = new QPushButton(QStringLiteral("Сброс"), optionsPage);
    usageReset->setObjectName(QStringLiteral("UsageResetButton"));
    m_large = new QCheckBox(QStringLiteral("Большие значки"), optionsPage);
    m_large->setObjectName(QStringLiteral("LargeIcons"));
    m_tips = new QCheckBox(QStringLiteral("Всплывающие подсказки"), optionsPage);
    m_tips->setObjectName(QStringLiteral("ShowTips"));
    m_shortcuts = new QCheckBox(QStringLiteral("Горячие клавиши в подсказках"), optionsPage);
    m_shortcuts->setObjectName(QStringLiteral("ShortcutsInTips"));
    m_animation = new QComboBox(optionsPage);
    // As with the captions, the row number is stored as m_layout.menuAnimation.
    m_animation->addItems({QStringLiteral("Нет эффектов"), QStringLiteral("По умолчанию"),
                           QStringLiteral("Развертывание"), QStringLiteral("Слайдер"), QStringLiteral("Затухание")});
    auto *optionsLayout = new QGridLayout(optionsPage);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Меню и панели инструментов"), optionsPage), 0, 0, 1, 2);
    optionsLayout->addWidget(m_recent, 1, 0);
    optionsLayout->addWidget(usageReset, 1, 1);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Другие"), optionsPage), 2, 0, 1, 2);
    optionsLayout->addWidget(m_large, 3, 0);
    optionsLayout->addWidget(m_tips, 4, 0);
    optionsLayout->addWidget(m_shortcuts, 5, 0);
    auto *animationRow = new QHBoxLayout;
    animationRow->addWidget(new QLabel(QStringLiteral("Анимация меню:"), optionsPage));
    animationRow->addWidget(m_animation);
    animationRow->addStretch(1);
    optionsLayout->addLayout(animationRow, 6, 0, 1, 2);
    optionsLayout->setRowStretch(7, 1);
    optionsLayout->setColumnStretch(0, 1);
    m_tabs->addTab(optionsPage, QStringLiteral("П&араметры"));

    auto *close = new QPushButton(QStringLiteral("Выход"), this);
    close->setObjectName(QStringLiteral("ExitButton"));
    close->setDefault(true);
    // There is no cancel, because every change has already been handed to applyLayout; Exit only
    // closes the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(row);

    // categories in the order the commands first name them
    QStringList categories;
    // Categories appear in the order the command list first names them; commands without a
    // category are listed under none.
    for (QAction *a : std::as_const(m_actions)) {
        const QString c = a->property("category").toString();
        if (!c.isEmpty() && !categories.contains(c))
            categories << c;
    }
    m_categories->addItems(categories);
    // Widens the category list just enough to show its longest name, plus the frame and a small
    // margin.
    m_categories->setMinimumWidth(m_categories->sizeHintForColumn(0) + 2 * m_categories->frameWidth() + 8);

    // dragging a command onto the place's list puts it where it is dropped
    m_commands->setDragEnabled(true);
    m_commands->setDragDropMode(QAbstractItemView::DragOnly);
    m_items->setAcceptDrops(true);
    m_items->viewport()->setAcceptDrops(true);
    m_items->setDropIndicatorShown(true);
    // The filter on the viewport takes drops from the command list itself. The command is then
    // inserted into m_layout and the view is rebuilt, instead of QListWidget adding a row of its
    // own.
    m_items->viewport()->installEventFilter(this);

    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { fillCommands(); });
    // The row's user data is the command's object name, so the description comes from the matching
    // QAction; an unknown name clears it.
    connect(m_commands, &QListWidget::currentRowChanged, this, [this] {
        const QListWidgetItem *it = m_commands->currentItem();
        const QAction *a = it ? command(it->data(Qt::UserRole).toString()) : nullptr;
        m_description->setText(a ? longHintOf(a) : QString());
    });
    connect(m_commands, &QListWidget::itemDoubleClicked, this, [this] { addSelectedCommand(); });
    // While fillTargets() refills the combo, this call returns at once because m_filling is set;
    // fillTargets() refills the items once at the end.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] { fillTargetItems(); });
    connect(add, &QPushButton::clicked, this, &CustomizeCommandsDialog::addSelectedCommand);
    connect(separator, &QPushButton::clicked, this, &CustomizeCommandsDialog::addSeparator);
    connect(remove, &QPushButton::clicked, this, &CustomizeCommandsDialog::removeSelectedItem);
    connect(up, &QPushButton::clicked, this, [this] { moveSelectedItem(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelectedItem(1); });
    connect(reset, &QPushButton::clicked, this, &CustomizeCommandsDialog::resetToDesigned);
    // Resetting usage only hands the unchanged layout to applyLayout again.
    connect(usageReset, &QPushButton::clicked, this, [this] { changed(); });
    connect(m_bars, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        // prepare() sets the check state with m_filling on, so loading a layout is not sent back
        // as an edit.
        if (m_filling)
            return;
        m_layout.toolBarVisible = it->checkState() == Qt::Checked;
        changed();
    });
    // The pointer to a bool member of CommandLayout lets one handler serve all four check boxes.
    auto option = [this](QCheckBox *box, bool CommandLayout::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_filling)
                return;
            m_layout.*field = on;
            changed();
        });
    };
    option(m_recent, &CommandLayout::recentlyUsedMenus);
    option(m_large, &CommandLayout::largeIcons);
    option(m_tips, &CommandLayout::showTips);
    option(m_shortcuts, &CommandLayout::shortcutsInTips);
    connect(m_animation, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_layout.menuAnimation = i;
        changed();
    });
    connect(m_captions, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_layout.captionOptions = i;
        changed();
    });
    resize(860, 500);
}

// A linear search by object name. It returns nullptr for names that no command in the list has.
QAction *CustomizeCommandsDialog::command(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void CustomizeCommandsDialog::prepare()
{
    // When currentLayout is not set, a default CommandLayout is edited instead.
    m_layout = currentLayout ? currentLayout() : CommandLayout{};
    m_filling = true;
    m_bars->item(0)->setCheckState(m_layout.toolBarVisible ? Qt::Checked : Qt::Unchecked);
    m_captions->setCurrentIndex(m_layout.captionOptions);
    m_recent->setChecked(m_layout.recentlyUsedMenus);
    m_large->setChecked(m_layout.largeIcons);
    m_tips->setChecked(m_layout.showTips);
    m_shortcuts->setChecked(m_layout.shortcutsInTips);
    m_animation->setCurrentIndex(m_layout.menuAnimation);
    // m_filling is cleared before fillTargets(), which sets it again around its own refill.
    m_filling = false;
    fillTargets();
    // The first category is chosen only when none is selected yet. fillCommands() is then called
    // directly, since an unchanged row emits no signal.
    if (m_categories->currentRow() < 0 && m_categories->count() > 0)
        m_categories->setCurrentRow(0);
    fillCommands();
}

void CustomizeCommandsDialog::fillTargets()
{
    // The chosen place is kept and clamped to the new count. If menu 3 was chosen and the layout
    // now has one menu, the count is 2 and index 1 is chosen. max() turns the -1 of an empty combo
    // into 0.
    const int keep = std::max(0, m_target->currentIndex());
    m_filling = true;
    m_target->clear();
    m_target->addItem(kToolBarName);
    for (const CommandLayout::Menu &m : std::as_const(m_layout.menus))
        m_target->addItem(QStringLiteral("Меню \"%1\"").arg(plain(m.title)));
    m_target->setCurrentIndex(std::min(keep, m_target->count() - 1));
    m_filling = false;
    fillTargetItems();
}

void CustomizeCommandsDialog::fillCommands()
{
    m_commands->clear();
    const QListWidgetItem *cat = m_categories->currentItem();
    if (!cat)
        return;
    for (QAction *a : std::as_const(m_actions)) {
        // Matching is by the category's displayed text, which is the property value itself.
        if (a->property("category").toString() != cat->text())
            continue;
        auto *it = new QListWidgetItem(a->icon(), plain(a->text()), m_commands);
        it->setData(Qt::UserRole, a->objectName());
    }
    if (m_commands->count() > 0)
        m_commands->setCurrentRow(0);
}

// Returns a reference into m_layout, valid only until m_layout is reassigned or its menus change.
// An index of -1, or one past the menus, falls back to the tool bar.
QStringList &CustomizeCommandsDialog::targetList()
{
    const int t = m_target->currentIndex();
    if (t <= 0 || t > m_layout.menus.size())
        return m_layout.toolBar;
    return m_layout.menus[t - 1].items;
}

// Each entry gives the item text, its nesting depth and its index in the list. The row shows the
// item indented four spaces per depth level and stores the index.
void CustomizeCommandsDialog::fillTargetItems(int select)
{
    if (m_filling)
        return;
    m_items->clear();
    for (const CommandLayout::Entry &e : CommandLayout::entries(targetList())) {
        QString text;
        QIcon icon;
        // "-" is a separator and gets a drawn line instead of a command name.
        if (e.item == QLatin1String("-")) {
            text = QStringLiteral("────────");
        } else {
            // A trailing '>' marks a submenu head, whose command name is the text before it. Names
            // with no command are shown as they stand, without an icon.
            const bool head = e.item.endsWith(u'>');
            const QAction *a = command(head ? e.item.chopped(1) : e.item);
            text = a ? plain(a->text()) : e.item;
            if (head)
                text += QStringLiteral("  ▸");
            if (a)
                icon = a->icon();
        }
        auto *it = new QListWidgetItem(icon, QString(e.depth * 4, u' ') + text, m_items);
        it->setData(Qt::UserRole, e.index);
    }
    // select is a list index, compared with the index stored in each row rather than used as a row
    // number. If no row matches, nothing is selected.
    if (select >= 0) {
        for (int row = 0; row < m_items->count(); ++row)
            if (m_items->item(row)->data(Qt::UserRole).toInt() == select)
                m_items->setCurrentRow(row);
    }
}

void CustomizeCommandsDialog::changed()
{
    // Nothing happens when applyLayout is not set; the edit then stays only in m_layout.
    if (applyLayout)
        applyLayout(m_layout);
}

namespace {

// Where a new item goes: before the selected one, or at the end of the list.
int insertPosition(const QListWidget *items, const QStringList &list)
{
    // The new item goes before the selected row's entry. If entries 0 to 2 are shown and entry 1
    // is selected, the new item becomes entry 1 and the old one moves to 2.
    const QListWidgetItem *it = items->currentItem();
    return it ? it->data(Qt::UserRole).toInt() : int(list.size());
}

}   // namespace

void CustomizeCommandsDialog::addSelectedCommand()
{
    const QListWidgetItem *it = m_commands->currentItem();
    if (!it)
        return;
    QStringList &list = targetList();
    const int at = insertPosition(m_items, list);
    list.insert(at, it->data(Qt::UserRole).toString());
    // The view is rebuilt with the new item selected, so repeated adds land after it, in front of
    // the entry that was selected before.
    fillTargetItems(at);
    changed();
}

bool CustomizeCommandsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_items->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDropEvent *>(event);
        // Returning false leaves drags from any other source to the list's own handling.
        if (e->source() != m_commands)
            return false;
        // The copy action leaves the command in the command list.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        // The dropped command is taken from the command list's current item, not from the drag
        // data.
        const QListWidgetItem *it = m_commands->currentItem();
        if (e->source() != m_commands || !it)
            return false;
        // indexAt() gives row -1 below the last row, and dropCommand() appends in that case.
        dropCommand(it->data(Qt::UserRole).toString(), m_items->indexAt(e->position().toPoint()).row());
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void CustomizeCommandsDialog::dropCommand(const QString &name, int row)
{
    // Names that match no command are ignored, so only known commands enter the layout.
    if (!command(name))
        return;
    QStringList &list = targetList();
    const QListWidgetItem *target = row >= 0 ? m_items->item(row) : nullptr;
    // Same rule as the Add button: the new item goes before the entry of the row dropped on, or at
    // the end.
    const int at = target ? target->data(Qt::UserRole).toInt() : int(list.size());
    list.insert(at, name);
    fillTargetItems(at);
    changed();
}

void CustomizeCommandsDialog::addSeparator()
{
    QStringList &list = targetList();
    const int at = insertPosition(m_items, list);
    list.insert(at, QStringLiteral("-"));
    fillTargetItems(at);
    changed();
}

void CustomizeCommandsDialog::removeSelectedItem()
{
    const QListWidgetItem *it = m_items->currentItem();
    if (!it)
        return;
    // After the rebuild, the same row is selected again, moved up to the last row; an emptied list
    // gets -1 and has no selection.
    const int row = m_items->currentRow();
    CommandLayout::removeItem(targetList(), it->data(Qt::UserRole).toInt());
    fillTargetItems();
    m_items->setCurrentRow(std::min(row, m_items->count() - 1));
    changed();
}

void CustomizeCommandsDialog::moveSelectedItem(int delta)
{
    const QListWidgetItem *it = m_items->currentItem();
    if (!it)
        return;
    QStringList &list = targetList();
    const int from = it->data(Qt::UserRole).toInt();
    const QString item = list.at(from);
    // plain commands and separators move one place inside their own (sub)menu
    if (item.endsWith(u'>'))
        return;
    const int to = from + delta;
    // A neighbour that is "<" or a submenu head ends the move, so an item stays in its own
    // submenu. In ["a","b","-"], moving entry 1 by -1 swaps it with "a".
    if (to < 0 || to >= list.size() || list.at(to) == QLatin1String("<") || list.at(to).endsWith(u'>'))
        return;
    list.swapItemsAt(from, to);
    fillTargetItems(to);
    changed();
}

void CustomizeCommandsDialog::resetToDesigned()
{
    if (!designedLayout)
        return;
    // The designed layout replaces the working copy and is applied at once.
    m_layout = designedLayout();
    if (applyLayout)
        applyLayout(m_layout);
    const CommandLayout kept = m_layout;
    auto current = currentLayout;
    // prepare() reads through currentLayout, so it is pointed at the designed copy for this one
    // call and restored after. The widgets then show the designed layout whatever the main
    // window's getter returns.
    currentLayout = [kept] { return kept; };
    prepare();
    currentLayout = current;
}

}   // namespace kelvara
