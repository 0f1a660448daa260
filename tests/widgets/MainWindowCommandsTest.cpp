// The command set of the main window: every action's category, caption, menu text, hints and
// shortcut as the program's table fixes them, the menus, tool bar and tree pop-ups in order, and
// "a command without a handler shows disabled"; the status panels and the long hint in panel 0.

#include "MainWindowFixture.h"

#include "app/CommandTable.h"
#include "model/widgets/BuildingTreeView.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QToolBar>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Expected texts are Cyrillic, so literals are read as UTF-8.
QString u(const char *s) { return QString::fromUtf8(s); }

// The items of a menu: texts, "-" for separators, "Text>" followed by a submenu's items and "<".
QStringList itemsOf(const QMenu *menu)
{
    // Example: a menu with "A", a separator and submenu "S" holding "x" gives {"A", "-", "S>",
    // "x", "<"}. An empty submenu gives just "S>" and "<", like "Последние проекты>" below.
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
        } else if (a->menu()) {
            out << a->text() + QStringLiteral(">");
            // The recursion flattens submenus nested to any depth between their "Text>" and "<"
            // markers.
            out << itemsOf(a->menu());
            out << QStringLiteral("<");
        } else {
            out << a->text();
        }
    }
    return out;
}

}   // namespace

class MainWindowCommandsTest : public MainWindowFixture {};

// Every action is built from its entry of the command table, with its hints split into tool tip
// and status tip, a unique name and shortcut, and is reachable from the menu bar; a few entries
// users rely on by their exact text and keys.
TEST_F(MainWindowCommandsTest, EveryActionCarriesItsTableEntry)
{
    makeWindow();
    const QList<QAction *> actions = window->commandActions();
    const std::vector<CommandSpec> &table = commandTable();
    // Actions pair with table entries by index, so the counts must match before the loop indexes
    // both.
    ASSERT_EQ(actions.size(), qsizetype(table.size()));
    QSet<QAction *> inMenus;
    // std::function lets the lambda call itself for nested submenus; the set gets every action at
    // every level, including the action that carries each submenu.
    const std::function<void(const QMenu *)> collect = [&](const QMenu *m) {
        for (QAction *a : m->actions()) {
            inMenus.insert(a);
            if (a->menu())
                collect(a->menu());
        }
    };
    for (QAction *top : window->menuBar()->actions())
        if (top->menu())
            collect(top->menu());
    QSet<QString> names;
    QSet<QString> shortcuts;
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandSpec &c = table[i];
        QAction *a = actions[qsizetype(i)];
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), c.name);
        // Checked before the insert below, so an empty name or one already seen fails at the
        // second entry that has it.
        EXPECT_TRUE(!c.name.isEmpty() && !names.contains(c.name));
        names.insert(c.name);
        // Lookup by name must return this very entry, so no earlier entry with the same name can
        // take its place.
        EXPECT_EQ(findCommand(c.name), &c);
        EXPECT_EQ(a->property("category").toString(), c.category);
        EXPECT_EQ(a->property("caption").toString(), c.caption);
        // An entry without its own menu text shows its caption in the menu.
        EXPECT_EQ(a->text(), c.menuText.isEmpty() ? c.caption : c.menuText);
        // The status tip is compared even for an empty hint; the tool tip is compared only when a
        // hint exists.
        EXPECT_EQ(a->statusTip(), longHint(c.hint));
        if (!c.hint.isEmpty())
            EXPECT_EQ(a->toolTip(), shortHint(c.hint));
        // Shortcuts are stored as portable text; an empty string gives an empty key sequence.
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut, QKeySequence::PortableText));
        // Only non-empty shortcuts are checked for reuse, so any number of commands may have none.
        if (!c.shortcut.isEmpty()) {
            EXPECT_FALSE(shortcuts.contains(c.shortcut)) << "shortcut used twice";
            shortcuts.insert(c.shortcut);
        }
        EXPECT_TRUE(inMenus.contains(a)) << "not reachable from the menu bar";
    }
    // An ASSERT inside the lambda leaves only the lambda, so a missing action does not stop the
    // checks of the other names.
    const auto expectCommand = [&](const char *name, const char *caption, const char *keys) {
        QAction *a = window->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->property("caption").toString(), u(caption)) << name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText)) << name;
    };
    expectCommand("NewProjAction", "Новый проект", "Ctrl+N");
    expectCommand("CheckInputsAction", "Проверка исходных данных", "Ctrl+Alt+W");
    expectCommand("GetAcadAction", "Связь с AutoCAD", "Ctrl+Alt+A");
    expectCommand("Action1", "Справка...", "F1");
    expectCommand("NextRoomAction", "Следующее помещение", "Ctrl+PgDown");
    expectCommand("PrevRoomAction", "Предыдущее помещение", "Ctrl+PgUp");
}

TEST_F(MainWindowCommandsTest, CommandsWithoutHandlerShowDisabledAndTheStartStateHasNoProject)
{
    makeWindow();
    // With no project the title has no file name in front.
    EXPECT_EQ(window->windowTitle(), u("Kelvara версия 1.2"));
    EXPECT_FALSE(window->projectTabs()->isVisibleTo(window.get()));
    // These commands stay usable with no project open.
    for (const char *on : {"NewProjAction", "OpenProjAction", "ExitAction", "GetAcadAction"})
        EXPECT_TRUE(enabled(on)) << on;
    // no project: the project commands are off; commands whose Parts are not built have no handler
    for (const char *off : {"CloseAction", "SaveAction", "SaveProjAction", "ReportAction", "FullReportAct",
                            "SingleReportAct", "LineAct", "AreaAct", "Action14"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_FALSE(window->hasHandler(QStringLiteral("Action14")));
    // wanting a command enabled does not enable it without a handler
    window->setCommandEnabled(QStringLiteral("Action14"), true);
    EXPECT_FALSE(enabled("Action14"));
    // MoveRoomItem is off at start as well.
    EXPECT_FALSE(window->action(QStringLiteral("MoveRoomItem"))->isEnabled());
}

TEST_F(MainWindowCommandsTest, MenusToolBarAndTreePopupsInOrder)
{
    makeWindow();
    QStringList titles;
    std::vector<QStringList> menus;
    for (QAction *a : window->menuBar()->actions()) {
        titles << a->text();
        // Every top-level entry is expected to carry a menu, since itemsOf reads through the
        // pointer.
        menus.push_back(itemsOf(a->menu()));
    }
    EXPECT_EQ(titles,
              (QStringList{u("Файл"), u("Проект"), u("Сервис"), u("Редактирование"), u("Дополнительно"), u("?")}));
    // Asserted before menus[0]..menus[5] are read.
    ASSERT_EQ(menus.size(), 6u);
    EXPECT_EQ(menus[0],
              (QStringList{u("Новый проект"), u("Открыть проект"), u("Импорт модели здания (IFC, gbXML)..."), "-",
                           u("Закрыть"), "-", u("Сохранить проект..."), u("Сохранить проект как..."), "-",
                           u("Создать отчет>"), u("Отчет по помещению..."), u("Общий отчет..."), "<",
                           u("Экспорт результатов (CSV)..."), "-", u("Последние проекты>"), "<", "-", u("Выход")}));
    EXPECT_EQ(menus[1], (QStringList{u("Значения по умолчанию...")}));
    EXPECT_EQ(menus[2], (QStringList{u("Параметры..."), "-", u("&Настройка...")}));
    // "&" marks a mnemonic and stays part of text(), so it appears in the expected strings.
    EXPECT_EQ(menus[3], (QStringList{u("&Отменить"),
                                     u("&Повторить"),
                                     "-",
                                     u("Добавить этаж"),
                                     u("Добавить помещение"),
                                     "-",
                                     u("Предыдущее помещение"),
                                     u("Следующее помещение"),
                                     u("Применить к выделенным помещениям..."),
                                     "-",
                                     u("База данных городов РФ"),
                                     u("База данных помещений"),
                                     "-",
                                     u("Светопрозрачные ограждения"),
                                     u("Непрозрачные ограждения"),
                                     u("Кровля"),
                                     u("Солнцезащитные устройства"),
                                     u("Другие источники"),
                                     "-",
                                     u("Стандартные поверхности"),
                                     u("База данных строительных материалов"),
                                     "-",
                                     u("Шаблоны названий этажей")}));
    EXPECT_EQ(menus[4],
              (QStringList{u("Таблицы интенсивности"), u("Отношение солнечных напряжений"),
                           u("Эквивалентные расчетные разности температур для кровель"), u("Связь с &AutoCAD"),
                           u("Определить длину"), u("Определить площадь"), u("Надписать теплопритоки"),
                           u("Эквивалентные расчетные разности температур для стен"),
                           u("Коэффициенты коррекции для наклонной поверхности"), "-", u("Нагрузка здания по часам..."),
                           u("Проверка исходных данных")}));
    EXPECT_EQ(menus[5],
              (QStringList{u("Учебник>"),
                           u("&Содержание уроков"),
                           "-",
                           u("Урок №&1. Новый проект и город"),
                           u("Урок №&2. Этажи и помещения"),
                           u("Урок №&3. Окна и каталог остекления"),
                           u("Урок №&4. Стена в диалоге слоев"),
                           u("Урок №&5. Люди, освещение, воздух и оборудование"),
                           u("Урок №&6. Отчеты"),
                           u("Урок №&7. Связь с САПР и симулятор чертежа"),
                           "<",
                           u("Нормативная литература...>"),
                           u("&Нормативные документы"),
                           "-",
                           u("СНиП &23-01-99* / СП 131.13330 \"Строительная климатология\""),
                           u("Пособие к СНиП 23-&01-99 \"Строительная климатология\""),
                           "-",
                           u("Пособие 2.&91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\""),
                           u("СНиП 2.04.05-91* \"Отопление, вентиляция и кондиционирование\""),
                           u("СП &60.13330 \"Отопление, вентиляция и кондиционирование воздуха\""),
                           "-",
                           u("СП &50.13330 \"Тепловая защита зданий\""),
                           u("СП 23-&101-2004 \"Проектирование тепловой защиты зданий\""),
                           u("ГОСТ 2&4866-99 \"Стеклопакеты клееные строительного назначения\""),
                           "-",
                           u("ГОСТ &30494-2011 \"Параметры микроклимата в помещениях\""),
                           u("СП 5&2.13330 \"Естественное и искусственное освещение\""),
                           u("ГОСТ &11214-86 \"Окна и балконные двери деревянные\""),
                           u("ГОСТ &6629-88 \"Двери деревянные внутренние\""),
                           "<",
                           u("Справка..."),
                           "-",
                           u("Совет дня..."),
                           u("Карта средней среднемноголетней суммарной солнечной радиации"),
                           "-",
                           u("Проверить обновления..."),
                           "-",
                           u("О программе..."),
                           u("&Подробнее...")}));

    QStringList tools;
    for (QAction *a : window->toolBar()->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(tools,
              (QStringList{"NewProjAction", "OpenProjAction", "-", "SaveAction", "-", "AddFloorAction", "AddRoomAction",
                           "-", "GetAcadAction", "-", "LineAct", "AreaAct", "-", "StroyBaseEdit", "-"}));
    EXPECT_EQ(window->toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Pop-up menus of the building tree: floor nodes first, then room nodes.
    EXPECT_EQ(itemsOf(window->floorMenu()),
              (QStringList{u("Добавить новый этаж"), u("Переименовать этаж"), "-", u("Удалить этаж"), "-",
                           u("Добавить помещение"), "-", u("Назначить конструкцию...")}));
    EXPECT_EQ(itemsOf(window->roomMenu()),
              (QStringList{u("Переименовать помещение"), u("Изменить номер помещения"), "-", u("Переместить"),
                           u("Копировать помещение (по этажу)"), "-", u("Диаграмма теплопритоков"), "-",
                           u("Удалить помещение"), "-", u("Назначить конструкцию..."),
                           u("Применить к выделенным помещениям...")}));
}

// A new user finds how to begin: the building commands are in the menu and the tool bar, a room
// waits for a floor, and an empty building says what to do first.
TEST_F(MainWindowCommandsTest, BuildingCommandsFollowTheProjectAndItsFloors)
{
    makeWindow();
    // No project: neither building command is on, and the tree shows no hint.
    EXPECT_FALSE(enabled("AddFloorAction"));
    EXPECT_FALSE(enabled("AddRoomAction"));
    EXPECT_TRUE(window->buildingTree()->emptyHint().isEmpty());
    // The prefix picks the first city whose name starts with it.
    newProject("Москв");
    EXPECT_TRUE(enabled("AddFloorAction"));
    // A project with no floor enables adding a floor but not a room, and the tree hint names the
    // floor command.
    EXPECT_FALSE(enabled("AddRoomAction")) << "no floor to put a room on";
    EXPECT_TRUE(window->buildingTree()->emptyHint().contains(u("Добавить этаж")));
    EXPECT_EQ(doc().QueryProjectData.value(u("Дата")).toDate(), QDate::currentDate()) << "a new project is dated today";

    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(u("1 этаж"));
        return pressOk(d);
    });
    trigger("AddFloorAction");
    // Once a floor exists, adding a room is on and the hint is gone.
    EXPECT_TRUE(enabled("AddRoomAction"));
    EXPECT_TRUE(window->buildingTree()->emptyHint().isEmpty());
    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<NewRoomDialog &>(d);
        f.numberBox()->setText(QStringLiteral("12"));
        f.nameBox()->setText(u("Кабинет"));
        return pressOk(d);
    });
    trigger("AddRoomAction");
    ASSERT_TRUE(doc().isRoomCurrent());
    EXPECT_EQ(rooms().value(u("R_NUM")).toInt(), 12);

    // deleting names the room
    prompt.answers = {PromptAnswer::Cancel};
    trigger("DeleteRoomItem");
    EXPECT_EQ(prompt.lastText(), u("Вы действительно хотите удалить помещение 12 Кабинет?\r\n"));
    EXPECT_TRUE(doc().isRoomCurrent());
}

TEST_F(MainWindowCommandsTest, StatusPanelsAndLongHintInPanelZero)
{
    makeWindow();
    // Panel widths in pixels, panel 0 first; panel 0 is the widest because it holds the long
    // hints.
    const int widths[] = {450, 70, 200, 200, 200, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->statusPanel(i)->width(), widths[i]) << i;
    // Start texts: help in panel 0, an empty panel 1, a zero building total in panel 2 and an
    // empty floor label in panel 3.
    EXPECT_EQ(window->statusPanelText(0), u("Для справки нажмите F1"));
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_EQ(window->statusPanelText(2), u("Итого: 0 Вт"));
    EXPECT_EQ(window->statusPanelText(3), u("Этаж:"));
    // Only the horizontal centring bit is checked, so vertical alignment may be anything.
    EXPECT_EQ(window->statusPanel(1)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // hovering a command: its long hint; nothing under the mouse: the help text
    window->action(QStringLiteral("SaveProjAction"))->showStatusText(window.get());
    EXPECT_EQ(window->statusPanelText(0), u(" Вызывает диалог сохранения проекта"));
    // An empty status tip, as sent when nothing is under the mouse, puts the help text back in
    // panel 0.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(window.get(), &none);
    EXPECT_EQ(window->statusPanelText(0), u("Для справки нажмите F1"));
    window->action(QStringLiteral("StroyBaseEdit"))->showStatusText(window.get());
    EXPECT_EQ(window->statusPanelText(0), u("База данных строительных материалов"));
}

TEST_F(MainWindowCommandsTest, LayoutFileIsWrittenOnCloseAndReadAtStart)
{
    makeWindow();
    const QString layout = window->layoutFilePath();
    // The layout file does not exist until the first close writes it.
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(layout));
    // The first window is destroyed before the second is made from changed options.
    window.reset();

    // the default path: the user's config folder (an installed program's folder is not writable),
    // the user's name and ".dat"
    MainWindowOptions o = options();
    // With no layout file given, the window chooses its own path.
    o.layoutFile.clear();
    makeWindow(o);
    EXPECT_EQ(QFileInfo(window->layoutFilePath()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    EXPECT_TRUE(window->layoutFilePath().endsWith(QStringLiteral(".dat")));
    window.reset();

    // a layout that cannot be written is told on close (the window still closes)
    test::writeAll(dir.filePath(QStringLiteral("blocked")), "x");
    o = options();
    o.layoutFile = dir.filePath(QStringLiteral("blocked/layout.dat"));
    makeWindow(o);
    // Cleared so that the count below covers only messages from the close.
    prompt.messages.clear();
    // The failed write does not stop the close; it is reported once, as a warning.
    EXPECT_TRUE(window->close());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(
        prompt.lastText().startsWith(u("Не удалось сохранить расположение меню и панели инструментов в файле ")))
        << prompt.lastText().toStdString();
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Warning);
}
