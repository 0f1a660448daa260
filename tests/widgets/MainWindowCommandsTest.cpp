// The command set of the main window: every action's category, caption, menu text, hints and
// shortcut as the program's table fixes them, the menus, tool bar and tree pop-ups in order, and
// "a command without a handler shows disabled"; the status panels and the long hint in panel 0.

#include "MainWindowFixture.h"

#include "model/widgets/BuildingTreeView.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QToolBar>

using namespace kelvara;
using namespace kelvara::test;

namespace {

struct Expected {
    const char *name, *category, *caption, *menuText, *shortcut, *hint;
};

// The command table as the program documents it (menu text only where it differs).
const Expected kCommands[] = {
    {"NewProjAction", "Файл", "Новый проект", nullptr, "Ctrl+N", "Новый проект...| Создает новый проект"},
    {"OpenProjAction", "Файл", "Открыть проект", nullptr, "Ctrl+O", "Открыть | Открывает существующий проект"},
    {"ImportGbXmlAction", "Файл", "Импорт модели здания (IFC, gbXML)...", nullptr, "",
     "Импорт модели здания (IFC, gbXML)... | Создает проект из модели здания IFC или gbXML: этажи, помещения, окна, стены и кровля"},
    {"CloseAction", "Файл", "Закрыть", nullptr, "Ctrl+C", "Закрыть | Закрывает текущий проект"},
    {"SaveAction", "Файл", "Сохранить проект...", nullptr, "Ctrl+S", "Сохранить | Сохраняет текущий проект"},
    {"SaveProjAction", "Файл", "Сохранить проект как...", nullptr, "Ctrl+A",
     "Сохранить как... | Вызывает диалог сохранения проекта"},
    {"ReportAction", "Файл", "Создать отчет", nullptr, "", "Создать отчет... | Создает отчет почасовых теплопритоков"},
    {"SingleReportAct", "Файл", "Отчет по помещению...", nullptr, "Ctrl+Alt+O",
     "Отчет по помещению... | Создает отчет почасовых теплопритоков по текущему помещению"},
    {"FullReportAct", "Файл", "Общий отчет...", nullptr, "Ctrl+Alt+F",
     "Общий отчет... | Создает полный отчет теплопритоков по всем помещениям проекта"},
    {"ExportCsvAction", "Файл", "Экспорт результатов (CSV)...", nullptr, "",
     "Экспорт результатов (CSV)... | Записывает результаты всех помещений в файл CSV для электронной таблицы"},
    {"RecentFilesAction", "Файл", "Последние проекты", nullptr, "",
     "Последние проекты | Открывает один из последних открытых или сохраненных проектов"},
    {"ExitAction", "Файл", "Выход", nullptr, "Ctrl+F10", "Выход | Завершение работы программы"},
    {"Action2", "Сервис", "Параметры...", nullptr, "", "Параметры | Вызывает диалог настройки параметров программы"},
    {"CustomizeActionBars1", "Сервис", "&Настройка...", nullptr, "",
     "Настройка... | Вызывает диалог настройки панелей инструментов и меню"},
    {"UndoAction", "Редактирование", "Отменить", "&Отменить", "Ctrl+Z",
     "Отменить | Отменяет последнее изменение помещения или здания"},
    {"RedoAction", "Редактирование", "Повторить", "&Повторить", "Ctrl+Y", "Повторить | Повторяет отмененное изменение"},
    {"AddFloorAction", "Редактирование", "Добавить этаж", nullptr, "Ctrl+Alt+E",
     "Добавить этаж | Добавляет в здание новый этаж"},
    {"AddRoomAction", "Редактирование", "Добавить помещение", nullptr, "Ctrl+Alt+R",
     "Добавить помещение | Добавляет помещение на текущий этаж"},
    {"CityBase", "Редактирование", "База данных городов РФ", nullptr, "Ctrl+B",
     "База данных городов РФ | Вызывает диалог редактирования базы данных климатических параметров городов РФ"},
    {"Action4", "Редактирование", "База данных помещений", nullptr, "Ctrl+R",
     "База данных помещений | Вызывает диалог редактирования помещений"},
    {"Action5", "Редактирование", "Светопрозрачные ограждения", nullptr, "",
     "Светопрозрачные ограждения | Вызывает диалог редактирования светопрозрачных ограждений"},
    {"Action6", "Редактирование", "Непрозрачные ограждения", nullptr, "",
     "Непрозрачные ограждения | Вызывает диалог редактирования непрозрачных ограждений"},
    {"DialogKrovljaAction", "Редактирование", "Кровля", nullptr, "",
     "Кровля | Вызывает диалог редактирования теплотехнических свойств кровли"},
    {"Action7", "Редактирование", "Солнцезащитные устройства", nullptr, "",
     "Солнцезащитные устройства | Вызывает диалог редактирования солнцезащитных устройств"},
    {"dopistokAction", "Редактирование", "Другие источники", nullptr, "Ctrl+Alt+D",
     "Другие источники | Редактирование других источников тепла"},
    {"Action9", "Редактирование", "Стандартные поверхности", nullptr, "Ctrl+Alt+S",
     "Шаблоны стандартных поверхностей | Редактирование шаблонов стандартных поверхностей"},
    {"StroyBaseEdit", "Редактирование", "База данных строительных материалов", nullptr, "Ctrl+Alt+B",
     "База данных строительных материалов"},
    {"Action8", "Редактирование", "Шаблоны названий этажей", nullptr, "",
     "Шаблоны названий этажей | Редактирование шаблонов этажей"},
    {"TableIntAction", "Дополнительно", "Таблицы интенсивности", nullptr, "",
     "Таблицы интенсивности... | Вызывает диалог значений интенсивности суммарной солнечной радиации"},
    {"SolnNaprAction", "Дополнительно", "Отношение солнечных напряжений", nullptr, "",
     "Показывает диалог отношения солнечных напряжений для стен, ориентированных на страны света, а также для "
     "горизонтально ориентированных поверхностей."},
    {"Action10", "Дополнительно", "Эквивалентные расчетные разности температур для кровель", nullptr, "",
     "Вызывает диалог эквивалентных расчетных разностей температур для освещенных солнцем кровель"},
    {"Action15", "Дополнительно", "Эквивалентные расчетные разности температур для стен", nullptr, "",
     "Вызывает диалог эквивалентных расчетных разностей температур для освещенных солнцем кровель"},
    {"Action16", "Дополнительно", "Коэффициенты коррекции для наклонной поверхности", nullptr, "", ""},
    {"GetAcadAction", "Дополнительно", "Связь с AutoCAD", "Связь с &AutoCAD", "Ctrl+Alt+A",
     "Связь с AutoCAD | Соединение с AutoCAD"},
    {"LineAct", "Дополнительно", "Определить длину", nullptr, "", "Определить длину | Получает длину из текущего чертежа"},
    {"AreaAct", "Дополнительно", "Определить площадь", nullptr, "",
     "Определить площадь | Получает площадь из текущего чертежа"},
    {"Action14", "Дополнительно", "Надписать теплопритоки", nullptr, "",
     "Надписать теплопритоки | Подписывает на текущем чертеже расчетные теплопритоки помещения"},
    {"BuildingLoadAction", "Дополнительно", "Нагрузка здания по часам...", nullptr, "",
     "Нагрузка здания по часам... | Показывает совпадающую нагрузку здания по часам и ее пиковый час"},
    {"CheckInputsAction", "Дополнительно", "Проверка исходных данных", nullptr, "Ctrl+Alt+W",
     "Проверка исходных данных | Показывает замечания к исходным данным помещений"},
    {"Action18", "?", "Учебник", nullptr, "", ""},
    {"LessonsIndexAction", "?", "Содержание уроков", "&Содержание уроков", "",
     "Содержание уроков | Открывает список уроков работы с программой"},
    {"Urok1Action", "?", "Урок №1. Новый проект и город", "Урок №&1. Новый проект и город", "",
     "Урок №1... | Создание проекта"},
    {"Action22", "?", "Урок №2. Этажи и помещения", "Урок №&2. Этажи и помещения", "", ""},
    {"Action23", "?", "Урок №3. Окна и каталог остекления", "Урок №&3. Окна и каталог остекления", "", ""},
    {"Action24", "?", "Урок №4. Стена в диалоге слоев", "Урок №&4. Стена в диалоге слоев", "", ""},
    {"Urok5Action", "?", "Урок №5. Люди, освещение, воздух и оборудование",
     "Урок №&5. Люди, освещение, воздух и оборудование", "", ""},
    {"Urok6Action", "?", "Урок №6. Отчеты", "Урок №&6. Отчеты", "", ""},
    {"Urok7Action", "?", "Урок №7. Связь с САПР и симулятор чертежа", "Урок №&7. Связь с САПР и симулятор чертежа",
     "", ""},
    {"Action17", "?", "Нормативная литература...", nullptr, "",
     "Нормативная литература... | Предоставляет доступ к нормативной документации"},
    {"NormsIndexAction", "?", "Нормативные документы", "&Нормативные документы", "", ""},
    {"SNIP210199Action", "?", "СНиП 21-01-99 \"Строительная климатология\"",
     "СНиП &21-01-99 \"Строительная климатология\"", "", ""},
    {"Action19", "?", "Пособие к СНиП 21-01-99 \"Строительная климатология\"",
     "Пособие к СНиП 2&1-01-99 \"Строительная климатология\"", "", ""},
    {"Action20", "?", "Пособие 2.91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\"",
     "Пособие 2.&91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\"", "", ""},
    {"NormSnip20405Action", "?", "СНиП 2.04.05-91* \"Отопление, вентиляция и кондиционирование\"", nullptr, "", ""},
    {"NormSp60Action", "?", "СП 60.13330 \"Отопление, вентиляция и кондиционирование воздуха\"",
     "СП &60.13330 \"Отопление, вентиляция и кондиционирование воздуха\"", "", ""},
    {"NormSp50Action", "?", "СП 50.13330 \"Тепловая защита зданий\"", "СП &50.13330 \"Тепловая защита зданий\"", "",
     ""},
    {"NormSp23101Action", "?", "СП 23-101-2004 \"Проектирование тепловой защиты зданий\"",
     "СП 23-&101-2004 \"Проектирование тепловой защиты зданий\"", "", ""},
    {"NormGost24866Action", "?", "ГОСТ 24866-99 \"Стеклопакеты клееные строительного назначения\"",
     "ГОСТ 2&4866-99 \"Стеклопакеты клееные строительного назначения\"", "", ""},
    {"NormGost30494Action", "?", "ГОСТ 30494-2011 \"Параметры микроклимата в помещениях\"",
     "ГОСТ &30494-2011 \"Параметры микроклимата в помещениях\"", "", ""},
    {"NormSp52Action", "?", "СП 52.13330 \"Естественное и искусственное освещение\"",
     "СП 5&2.13330 \"Естественное и искусственное освещение\"", "", ""},
    {"NormGost11214Action", "?", "ГОСТ 11214-86 \"Окна и балконные двери деревянные\"",
     "ГОСТ &11214-86 \"Окна и балконные двери деревянные\"", "", ""},
    {"NormGost6629Action", "?", "ГОСТ 6629-88 \"Двери деревянные внутренние\"",
     "ГОСТ &6629-88 \"Двери деревянные внутренние\"", "", ""},
    {"Action1", "?", "Справка...", nullptr, "F1", "Справка... | Справка о программе"},
    {"Action11", "?", "Совет дня...", nullptr, "", "Совет дня... | Показывает диалог \"Совет дня\""},
    {"KartaRFAction", "?", "Карта средней среднемноголетней суммарной солнечной радиации", nullptr, "",
     "Карта средней среднемноголетней суммарной солнечной радиации... | Показывает карты среднемноголетней "
     "солнечной радиации на территории РФ"},
    {"Action21", "?", "Проверить обновления...", nullptr, "",
     "Проверить обновления программы | Проверяет сервер на наличие новых версий программы"},
    {"HelpAction", "?", "О программе...", nullptr, "", "О программе... | Диалоговое окно о программе"},
    {"MoreInfoAction", "?", "&Подробнее...", nullptr, "", "Подробнее... | Дополнительные сведения о программе"},
};

QString u(const char *s) { return QString::fromUtf8(s); }

// The items of a menu: texts, "-" for separators, "Text>" followed by a submenu's items and "<".
QStringList itemsOf(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
        } else if (a->menu()) {
            out << a->text() + QStringLiteral(">");
            out << itemsOf(a->menu());
            out << QStringLiteral("<");
        } else {
            out << a->text();
        }
    }
    return out;
}

} // namespace

class MainWindowCommandsTest : public MainWindowFixture {};

TEST_F(MainWindowCommandsTest, EveryActionCarriesItsTableEntry)
{
    makeWindow();
    const QList<QAction *> actions = window->commandActions();
    ASSERT_EQ(actions.size(), qsizetype(std::size(kCommands)));
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const Expected &e = kCommands[i];
        QAction *a = actions[qsizetype(i)];
        SCOPED_TRACE(e.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), u(e.name));
        EXPECT_EQ(a->property("category").toString(), u(e.category));
        EXPECT_EQ(a->property("caption").toString(), u(e.caption));
        EXPECT_EQ(a->text(), u(e.menuText ? e.menuText : e.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(u(e.shortcut), QKeySequence::PortableText));
        const QString hint = u(e.hint);
        const int bar = hint.indexOf(QLatin1Char('|'));
        EXPECT_EQ(a->statusTip(), bar < 0 ? hint : hint.mid(bar + 1));
        if (!hint.isEmpty())
            EXPECT_EQ(a->toolTip(), bar < 0 ? hint : hint.left(bar));
    }
}

TEST_F(MainWindowCommandsTest, CommandsWithoutHandlerShowDisabledAndTheStartStateHasNoProject)
{
    makeWindow();
    EXPECT_EQ(window->windowTitle(), u("Kelvara версия 1.2"));
    EXPECT_FALSE(window->projectTabs()->isVisibleTo(window.get()));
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
    EXPECT_FALSE(window->action(QStringLiteral("MoveRoomItem"))->isEnabled());
}

TEST_F(MainWindowCommandsTest, MenusToolBarAndTreePopupsInOrder)
{
    makeWindow();
    QStringList titles;
    std::vector<QStringList> menus;
    for (QAction *a : window->menuBar()->actions()) {
        titles << a->text();
        menus.push_back(itemsOf(a->menu()));
    }
    EXPECT_EQ(titles, (QStringList{u("Файл"), u("Сервис"), u("Редактирование"), u("Дополнительно"), u("?")}));
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus[0], (QStringList{u("Новый проект"), u("Открыть проект"), u("Импорт модели здания (IFC, gbXML)..."), "-",
                                     u("Закрыть"), "-",
                                     u("Сохранить проект..."), u("Сохранить проект как..."), "-", u("Создать отчет>"),
                                     u("Отчет по помещению..."), u("Общий отчет..."), "<", u("Экспорт результатов (CSV)..."),
                                     "-", u("Последние проекты>"), "<", "-", u("Выход")}));
    EXPECT_EQ(menus[1], (QStringList{u("Параметры..."), "-", u("&Настройка...")}));
    EXPECT_EQ(menus[2], (QStringList{u("&Отменить"), u("&Повторить"), "-", u("Добавить этаж"), u("Добавить помещение"),
                                     "-", u("База данных городов РФ"), u("База данных помещений"), "-",
                                     u("Светопрозрачные ограждения"), u("Непрозрачные ограждения"), u("Кровля"),
                                     u("Солнцезащитные устройства"), u("Другие источники"), "-",
                                     u("Стандартные поверхности"), u("База данных строительных материалов"), "-",
                                     u("Шаблоны названий этажей")}));
    EXPECT_EQ(menus[3], (QStringList{u("Таблицы интенсивности"), u("Отношение солнечных напряжений"),
                                     u("Эквивалентные расчетные разности температур для кровель"),
                                     u("Связь с &AutoCAD"), u("Определить длину"), u("Определить площадь"),
                                     u("Надписать теплопритоки"),
                                     u("Эквивалентные расчетные разности температур для стен"),
                                     u("Коэффициенты коррекции для наклонной поверхности"), "-",
                                     u("Нагрузка здания по часам..."), u("Проверка исходных данных")}));
    EXPECT_EQ(menus[4],
              (QStringList{u("Учебник>"), u("&Содержание уроков"), "-", u("Урок №&1. Новый проект и город"),
                           u("Урок №&2. Этажи и помещения"), u("Урок №&3. Окна и каталог остекления"),
                           u("Урок №&4. Стена в диалоге слоев"), u("Урок №&5. Люди, освещение, воздух и оборудование"),
                           u("Урок №&6. Отчеты"), u("Урок №&7. Связь с САПР и симулятор чертежа"), "<",
                           u("Нормативная литература...>"), u("&Нормативные документы"), "-",
                           u("СНиП &21-01-99 \"Строительная климатология\""),
                           u("Пособие к СНиП 2&1-01-99 \"Строительная климатология\""), "-",
                           u("Пособие 2.&91  к СНиП 2.04.05-91 \"Отопление, вентиляция и кондиционирование воздуха\""),
                           u("СНиП 2.04.05-91* \"Отопление, вентиляция и кондиционирование\""),
                           u("СП &60.13330 \"Отопление, вентиляция и кондиционирование воздуха\""), "-",
                           u("СП &50.13330 \"Тепловая защита зданий\""),
                           u("СП 23-&101-2004 \"Проектирование тепловой защиты зданий\""),
                           u("ГОСТ 2&4866-99 \"Стеклопакеты клееные строительного назначения\""), "-",
                           u("ГОСТ &30494-2011 \"Параметры микроклимата в помещениях\""),
                           u("СП 5&2.13330 \"Естественное и искусственное освещение\""),
                           u("ГОСТ &11214-86 \"Окна и балконные двери деревянные\""),
                           u("ГОСТ &6629-88 \"Двери деревянные внутренние\""),
                           "<", u("Справка..."), "-", u("Совет дня..."),
                           u("Карта средней среднемноголетней суммарной солнечной радиации"), "-",
                           u("Проверить обновления..."), "-", u("О программе..."), u("&Подробнее...")}));

    QStringList tools;
    for (QAction *a : window->toolBar()->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(tools, (QStringList{"NewProjAction", "OpenProjAction", "-", "SaveAction", "-", "AddFloorAction",
                                  "AddRoomAction", "-", "GetAcadAction", "-", "LineAct", "AreaAct", "-",
                                  "StroyBaseEdit", "-"}));
    EXPECT_EQ(window->toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);

    EXPECT_EQ(itemsOf(window->floorMenu()), (QStringList{u("Добавить новый этаж"), u("Переименовать этаж"), "-",
                                                         u("Удалить этаж"), "-", u("Добавить помещение"), "-",
                                                         u("Назначить конструкцию...")}));
    EXPECT_EQ(itemsOf(window->roomMenu()),
              (QStringList{u("Переименовать помещение"), u("Изменить номер помещения"), "-", u("Переместить"),
                           u("Копировать помещение (по этажу)"), "-", u("Диаграмма теплопритоков"), "-",
                           u("Удалить помещение"), "-", u("Назначить конструкцию...")}));
}

// A new user finds how to begin: the building commands are in the menu and the tool bar, a room
// waits for a floor, and an empty building says what to do first.
TEST_F(MainWindowCommandsTest, BuildingCommandsFollowTheProjectAndItsFloors)
{
    makeWindow();
    EXPECT_FALSE(enabled("AddFloorAction"));
    EXPECT_FALSE(enabled("AddRoomAction"));
    EXPECT_TRUE(window->buildingTree()->emptyHint().isEmpty());
    newProject("Москв");
    EXPECT_TRUE(enabled("AddFloorAction"));
    EXPECT_FALSE(enabled("AddRoomAction")) << "no floor to put a room on";
    EXPECT_TRUE(window->buildingTree()->emptyHint().contains(u("Добавить этаж")));
    EXPECT_EQ(doc().QueryProjectData.value(u("Дата")).toDate(), QDate::currentDate()) << "a new project is dated today";

    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("FloorNameEdit"))->setText(u("1 этаж"));
        return pressOk(d);
    });
    trigger("AddFloorAction");
    EXPECT_TRUE(enabled("AddRoomAction"));
    EXPECT_TRUE(window->buildingTree()->emptyHint().isEmpty());
    dialogs.push_back([](QDialog &d) {
        auto &f = dynamic_cast<TNewRoomForm &>(d);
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
    const int widths[] = {450, 70, 200, 200, 200, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->statusPanel(i)->width(), widths[i]) << i;
    EXPECT_EQ(window->statusPanelText(0), u("Для справки нажмите F1"));
    EXPECT_EQ(window->statusPanelText(1), QString());
    EXPECT_EQ(window->statusPanelText(2), u("Итого: 0 Вт"));
    EXPECT_EQ(window->statusPanelText(3), u("Этаж:"));
    EXPECT_EQ(window->statusPanel(1)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // hovering a command: its long hint; nothing under the mouse: the help text
    window->action(QStringLiteral("SaveProjAction"))->showStatusText(window.get());
    EXPECT_EQ(window->statusPanelText(0), u(" Вызывает диалог сохранения проекта"));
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
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(layout));
    window.reset();

    // the default path: the user's config folder (an installed program's folder is not writable),
    // the user's name and ".dat"
    MainWindowOptions o = options();
    o.layoutFile.clear();
    makeWindow(o);
    EXPECT_EQ(QFileInfo(window->layoutFilePath()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    EXPECT_TRUE(window->layoutFilePath().endsWith(QStringLiteral(".dat")));
}
