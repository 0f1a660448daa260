/*
 * Builds the main window's command set and its layouts. A fixed list of CommandSpec entries is
 * expanded once into the full command table, with the lesson entries inserted after Action18 and
 * the norm-document entries after Action17. A second table holds the building tree's pop-up
 * commands. findCommand resolves a name across both tables, and shortHint/longHint split a hint at
 * its first '|'. The layout functions return item lists that name commands, with "-" for
 * separators and "X>" … "<" for submenus. The tables are function-local statics, so the references
 * and pointers handed out stay valid for the rest of the program.
 */
#include "app/CommandTable.h"

#include "services/DocumentLaunchers.h"

namespace kelvara {

namespace {

// Turns UTF-8 literals into a CommandSpec, filling name, category, caption, menuText, hint and
// shortcut in the struct's declaration order. A null menuText falls back to the caption. For
// example, cmd("UndoAction", …, "Отменить", …, "Ctrl+Z", "&Отменить") gives a menu item with an
// accelerator, while NewProjAction's menu text is just "Новый проект". The default shortcut ""
// means no shortcut.
CommandSpec cmd(const char *name, const char *category, const char *caption, const char *hint,
                const char *shortcut = "", const char *menuText = nullptr)
{
    // The braced list is positional. Swapping two entries here would quietly put, say, the hint
    // into the shortcut field, because every field is a QString.
    return {QString::fromUtf8(name),    QString::fromUtf8(category),
            QString::fromUtf8(caption), QString::fromUtf8(menuText ? menuText : caption),
            QString::fromUtf8(hint),    QString::fromUtf8(shortcut)};
}

}   // namespace

// Built on the first call only. Later calls return the same vector, so code may keep references
// into it.
const std::vector<CommandSpec> &commandTable()
{
    // The hand-written commands in table order. Their category is the title of the menu they
    // belong to, and "?" is the help menu. A hint is "short | long". Neither shortHint nor
    // longHint trims, so the spaces around the bar stay in both parts.
    static const std::vector<CommandSpec> fixed = {
        cmd("NewProjAction", "Файл", "Новый проект", "Новый проект...| Создает новый проект", "Ctrl+N"),
        cmd("OpenProjAction", "Файл", "Открыть проект", "Открыть | Открывает существующий проект", "Ctrl+O"),
        cmd("ImportGbXmlAction", "Файл", "Импорт модели здания (IFC, gbXML)...",
            "Импорт модели здания (IFC, gbXML)... | Создает проект из модели здания IFC или gbXML: этажи, "
            "помещения, окна, стены и кровля"),
        cmd("CloseAction", "Файл", "Закрыть", "Закрыть | Закрывает текущий проект", "Ctrl+C"),
        cmd("SaveAction", "Файл", "Сохранить проект...", "Сохранить | Сохраняет текущий проект", "Ctrl+S"),
        cmd("SaveProjAction", "Файл", "Сохранить проект как...",
            "Сохранить как... | Вызывает диалог сохранения проекта", "Ctrl+A"),
        cmd("ReportAction", "Файл", "Создать отчет", "Создать отчет... | Создает отчет почасовых теплопритоков"),
        cmd("SingleReportAct", "Файл", "Отчет по помещению...",
            "Отчет по помещению... | Создает отчет почасовых теплопритоков по текущему помещению", "Ctrl+Alt+O"),
        cmd("FullReportAct", "Файл", "Общий отчет...",
            "Общий отчет... | Создает полный отчет теплопритоков по всем помещениям проекта", "Ctrl+Alt+F"),
        cmd("ExportCsvAction", "Файл", "Экспорт результатов (CSV)...",
            "Экспорт результатов (CSV)... | Записывает результаты всех помещений в файл CSV для электронной таблицы"),
        cmd("RecentFilesAction", "Файл", "Последние проекты",
            "Последние проекты | Открывает один из последних открытых или сохраненных проектов"),
        cmd("ExitAction", "Файл", "Выход", "Выход | Завершение работы программы", "Ctrl+F10"),
        cmd("RoomDefaultsAction", "Проект", "Значения по умолчанию...",
            "Значения по умолчанию... | Что получает новое помещение проекта: температура, цвет стен, тип кровли, "
            "освещенность, люди на 1 м², воздух на человека, остекление и конструкции из каталогов"),
        cmd("Action2", "Сервис", "Параметры...", "Параметры | Вызывает диалог настройки параметров программы"),
        cmd("CustomizeActionBars1", "Сервис", "&Настройка...",
            "Настройка... | Вызывает диалог настройки панелей инструментов и меню"),
        cmd("UndoAction", "Редактирование", "Отменить", "Отменить | Отменяет последнее изменение помещения или здания",
            "Ctrl+Z", "&Отменить"),
        cmd("RedoAction", "Редактирование", "Повторить", "Повторить | Повторяет отмененное изменение", "Ctrl+Y",
            "&Повторить"),
        cmd("AddFloorAction", "Редактирование", "Добавить этаж", "Добавить этаж | Добавляет в здание новый этаж",
            "Ctrl+Alt+E"),
        cmd("AddRoomAction", "Редактирование", "Добавить помещение",
            "Добавить помещение | Добавляет помещение на текущий этаж", "Ctrl+Alt+R"),
        cmd("PrevRoomAction", "Редактирование", "Предыдущее помещение",
            "Предыдущее помещение | Переходит к предыдущему помещению дерева здания на той же странице редактора",
            "Ctrl+PgUp"),
        cmd("NextRoomAction", "Редактирование", "Следующее помещение",
            "Следующее помещение | Переходит к следующему помещению дерева здания на той же странице редактора",
            "Ctrl+PgDown"),
        cmd("ApplyRoomInputsAction", "Редактирование", "Применить к выделенным помещениям...",
            "Применить к выделенным помещениям... | Применяет людей, освещение, воздух, оборудование, температуру, "
            "теплопотери или солнцезащиту текущего помещения к выделенным помещениям или ко всем помещениям этажа"),
        cmd("CityBase", "Редактирование", "База данных городов РФ",
            "База данных городов РФ | Вызывает диалог редактирования базы данных климатических параметров городов РФ",
            "Ctrl+B"),
        cmd("Action4", "Редактирование", "База данных помещений",
            "База данных помещений | Вызывает диалог редактирования помещений", "Ctrl+R"),
        cmd("Action5", "Редактирование", "Светопрозрачные ограждения",
            "Светопрозрачные ограждения | Вызывает диалог редактирования светопрозрачных ограждений"),
        cmd("Action6", "Редактирование", "Непрозрачные ограждения",
            "Непрозрачные ограждения | Вызывает диалог редактирования непрозрачных ограждений"),
        cmd("DialogKrovljaAction", "Редактирование", "Кровля",
            "Кровля | Вызывает диалог редактирования теплотехнических свойств кровли"),
        cmd("Action7", "Редактирование", "Солнцезащитные устройства",
            "Солнцезащитные устройства | Вызывает диалог редактирования солнцезащитных устройств"),
        cmd("dopistokAction", "Редактирование", "Другие источники",
            "Другие источники | Редактирование других источников тепла", "Ctrl+Alt+D"),
        cmd("Action9", "Редактирование", "Стандартные поверхности",
            "Шаблоны стандартных поверхностей | Редактирование шаблонов стандартных поверхностей", "Ctrl+Alt+S"),
        cmd("StroyBaseEdit", "Редактирование", "База данных строительных материалов",
            "База данных строительных материалов", "Ctrl+Alt+B"),
        cmd("Action8", "Редактирование", "Шаблоны названий этажей",
            "Шаблоны названий этажей | Редактирование шаблонов этажей"),
        cmd("TableIntAction", "Дополнительно", "Таблицы интенсивности",
            "Таблицы интенсивности... | Вызывает диалог значений интенсивности суммарной солнечной радиации"),
        cmd("SolnNaprAction", "Дополнительно", "Отношение солнечных напряжений",
            "Показывает диалог отношения солнечных напряжений для стен, ориентированных на страны света, а также "
            "для горизонтально ориентированных поверхностей."),
        cmd("Action10", "Дополнительно", "Эквивалентные расчетные разности температур для кровель",
            "Вызывает диалог эквивалентных расчетных разностей температур для освещенных солнцем кровель"),
        cmd("Action15", "Дополнительно", "Эквивалентные расчетные разности температур для стен",
            "Вызывает диалог эквивалентных расчетных разностей температур для освещенных солнцем кровель"),
        cmd("Action16", "Дополнительно", "Коэффициенты коррекции для наклонной поверхности", ""),
        cmd("GetAcadAction", "Дополнительно", "Связь с AutoCAD", "Связь с AutoCAD | Соединение с AutoCAD", "Ctrl+Alt+A",
            "Связь с &AutoCAD"),
        cmd("LineAct", "Дополнительно", "Определить длину", "Определить длину | Получает длину из текущего чертежа"),
        cmd("AreaAct", "Дополнительно", "Определить площадь",
            "Определить площадь | Получает площадь из текущего чертежа"),
        cmd("Action14", "Дополнительно", "Надписать теплопритоки",
            "Надписать теплопритоки | Подписывает на текущем чертеже расчетные теплопритоки помещения"),
        cmd("BuildingLoadAction", "Дополнительно", "Нагрузка здания по часам...",
            "Нагрузка здания по часам... | Показывает совпадающую нагрузку здания по часам и ее пиковый час"),
        cmd("CheckInputsAction", "Дополнительно", "Проверка исходных данных",
            "Проверка исходных данных | Показывает замечания к исходным данным помещений", "Ctrl+Alt+W"),
        cmd("Action18", "?", "Учебник", ""),
        cmd("Action17", "?", "Нормативная литература...",
            "Нормативная литература... | Предоставляет доступ к нормативной документации"),
        cmd("Action1", "?", "Справка...", "Справка... | Справка о программе", "F1"),
        cmd("Action11", "?", "Совет дня...", "Совет дня... | Показывает диалог \"Совет дня\""),
        cmd("KartaRFAction", "?", "Карта средней среднемноголетней суммарной солнечной радиации",
            "Карта средней среднемноголетней суммарной солнечной радиации... | Показывает карты "
            "среднемноголетней солнечной радиации на территории РФ"),
        cmd("Action21", "?", "Проверить обновления...",
            "Проверить обновления программы | Проверяет сервер на наличие новых версий программы"),
        cmd("HelpAction", "?", "О программе...", "О программе... | Диалоговое окно о программе"),
        // the window's system menu item where there is one; on other systems in the "?" menu
        cmd("MoreInfoAction", "?", "&Подробнее...", "Подробнее... | Дополнительные сведения о программе"),
    };
    // An immediately invoked lambda expands the fixed list. It can read fixed because fixed is
    // declared earlier in the same function and is therefore already built. The result holds
    // fixed.size() + 1 + the number of lessons + the number of norm documents entries.
    static const std::vector<CommandSpec> table = [] {
        // the lessons and the norm pages follow their lists
        std::vector<CommandSpec> out;
        // Each fixed entry is copied in order, so anything inserted after it lands directly behind
        // it, matching the help submenu layout.
        for (const CommandSpec &c : fixed) {
            out.push_back(c);
            if (c.name == u"Action18") {
                // The lesson index entry has no shortcut and has its own menu text with an
                // accelerator. It comes before the individual lessons, as it does in
                // helpMenuItems.
                out.push_back(cmd("LessonsIndexAction", "?", "Содержание уроков",
                                  "Содержание уроков | Открывает список уроков работы с программой", "",
                                  "&Содержание уроков"));
                // Lesson numbers run from 1, because lessonCaption and lessonMenuText take a
                // 1-based number while the list itself is 0-based. With three lessons, n = 1, 2, 3
                // reads entries 0, 1, 2.
                for (int n = 1; n <= DocumentLaunchers::lessons().size(); ++n) {
                    const Lesson &l = DocumentLaunchers::lessons().at(n - 1);
                    // A lesson entry takes the category of the heading command (here "?"), its
                    // name and hint from the lesson, and has no shortcut.
                    out.push_back({l.name, c.category, DocumentLaunchers::lessonCaption(n),
                                   DocumentLaunchers::lessonMenuText(n), l.hint, QString()});
                }
            } else if (c.name == u"Action17") {
                // Norm documents get their caption and menu text from the launcher list, and have
                // an empty hint and no shortcut.
                for (const NormDocument &d : DocumentLaunchers::normDocuments())
                    out.push_back({d.name, c.category, d.caption, d.menuText, QString(), QString()});
            }
        }
        return out;
    }();
    return table;
}

// The tree's pop-up commands have an empty category and an empty hint, so both hint parts are
// empty. Their menu text equals the caption, and none has a shortcut.
const std::vector<CommandSpec> &treeCommandTable()
{
    static const std::vector<CommandSpec> table = {
        cmd("AddFloorItem", "", "Добавить новый этаж", ""),
        cmd("RenameFloorItem", "", "Переименовать этаж", ""),
        cmd("DeleteFloorItem", "", "Удалить этаж", ""),
        cmd("AddRoomItem", "", "Добавить помещение", ""),
        cmd("RenameRoomItem", "", "Переименовать помещение", ""),
        cmd("RenumberRoomItem", "", "Изменить номер помещения", ""),
        cmd("MoveRoomItem", "", "Переместить", ""),
        cmd("CopyRoomItem", "", "Копировать помещение (по этажу)", ""),
        cmd("DiagramItem", "", "Диаграмма теплопритоков", ""),
        cmd("DeleteRoomItem", "", "Удалить помещение", ""),
        cmd("AssignConstructionItem", "", "Назначить конструкцию...", ""),
        cmd("ApplyRoomInputsItem", "", "Применить к выделенным помещениям...", ""),
    };
    return table;
}

// Searches the main table first and then the tree table, stopping at the first match. A name
// present in both would therefore resolve to the main-table entry. The search is a linear scan,
// and the function returns nullptr for a name found in neither table.
const CommandSpec *findCommand(const QString &name)
{
    // Taking the tables' addresses calls commandTable(), so the first lookup also triggers the
    // one-time expansion.
    for (const auto *table : {&commandTable(), &treeCommandTable()})
        for (const CommandSpec &c : *table)
            if (c.name == name)
                return &c;
    return nullptr;
}

// Returns the text before the first '|', or the whole hint if there is no bar; an empty hint gives
// an empty result. For example, "Закрыть | Закрывает текущий проект" gives "Закрыть " with its
// trailing space.
QString shortHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

// Returns everything after the first '|', so any later bars stay in the long part. A hint without
// a bar, such as SolnNaprAction's, is returned whole, which makes it both the short and the long
// text.
QString longHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

namespace {

// Built at run time because the lessons and norm documents come from DocumentLaunchers.
// "Action18>" opens a submenu headed by that action, and "<" closes it. The lesson index and a
// separator come before the lesson names.
QStringList helpMenuItems()
{
    QStringList items{QStringLiteral("Action18>"), QStringLiteral("LessonsIndexAction"), QStringLiteral("-")};
    for (const Lesson &l : DocumentLaunchers::lessons())
        items << l.name;
    items << QStringLiteral("<") << QStringLiteral("Action17>");
    // A document flagged separatorBefore gets a "-" item ahead of it inside the norm submenu.
    for (const NormDocument &d : DocumentLaunchers::normDocuments()) {
        if (d.separatorBefore)
            items << QStringLiteral("-");
        items << d.name;
    }
    items << QStringLiteral("<");
    items << QStringList{"Action1", "-", "Action11", "KartaRFAction", "-", "Action21", "-", "HelpAction"};
#ifndef Q_OS_WIN
    // Windows carries it in the window's system menu
    items << QStringLiteral("MoreInfoAction");
#endif
    return items;
}

}   // namespace

// Built once, so the help menu captures the lesson and norm lists as they are at the first call.
// The menus appear in this order: Файл, Проект, Сервис, Редактирование, Дополнительно, ?. The
// titles repeat the categories used in the command table.
const std::vector<MenuSpec> &mainMenuLayout()
{
    static const std::vector<MenuSpec> menus = {
        {QStringLiteral("Файл"),
         {"NewProjAction", "OpenProjAction", "ImportGbXmlAction", "-", "CloseAction", "-", "SaveAction",
          "SaveProjAction", "-", "ReportAction>", "SingleReportAct", "FullReportAct", "<", "ExportCsvAction", "-",
          "RecentFilesAction", "-", "ExitAction"}},
        {QStringLiteral("Проект"), {"RoomDefaultsAction"}},
        {QStringLiteral("Сервис"), {"Action2", "-", "CustomizeActionBars1"}},
        {QStringLiteral("Редактирование"),
         {"UndoAction",
          "RedoAction",
          "-",
          "AddFloorAction",
          "AddRoomAction",
          "-",
          "PrevRoomAction",
          "NextRoomAction",
          "ApplyRoomInputsAction",
          "-",
          "CityBase",
          "Action4",
          "-",
          "Action5",
          "Action6",
          "DialogKrovljaAction",
          "Action7",
          "dopistokAction",
          "-",
          "Action9",
          "StroyBaseEdit",
          "-",
          "Action8"}},
        {QStringLiteral("Дополнительно"),
         {"TableIntAction", "SolnNaprAction", "Action10", "GetAcadAction", "LineAct", "AreaAct", "Action14", "Action15",
          "Action16", "-", "BuildingLoadAction", "CheckInputsAction"}},
        {QStringLiteral("?"), helpMenuItems()},
    };
    return menus;
}

// Returns a fresh list on each call. The list ends with a separator after StroyBaseEdit.
QStringList toolBarLayout()
{
    return {"NewProjAction",  "OpenProjAction", "-", "SaveAction",    "-",
            "AddFloorAction", "AddRoomAction",  "-", "GetAcadAction", "-",
            "LineAct",        "AreaAct",        "-", "StroyBaseEdit", "-"};
}

// The floor menu's items come from the tree command table. AssignConstructionItem also appears in
// the room menu.
QStringList floorMenuLayout()
{
    return {"AddFloorItem",          "RenameFloorItem", "-", "DeleteFloorItem", "-", "AddRoomItem", "-",
            "AssignConstructionItem"};
}

// The room menu. Separators divide naming, moving/copying, the diagram, deletion and the apply
// commands.
QStringList roomMenuLayout()
{
    return {"RenameRoomItem",
            "RenumberRoomItem",
            "-",
            "MoveRoomItem",
            "CopyRoomItem",
            "-",
            "DiagramItem",
            "-",
            "DeleteRoomItem",
            "-",
            "AssignConstructionItem",
            "ApplyRoomInputsItem"};
}

}   // namespace kelvara
