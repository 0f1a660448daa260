// The dialogs of the project and the building tree on their own: city search in any letter case,
// "ОК" rules, load-failure messages, the change-city dialog finding the project's city, the
// template menu rebuilt at each drop-down, and the limits and enabling of the room dialogs.

#include "document/ProjectDocument.h"
#include "model/widgets/CityPicker.h"
#include "model/widgets/RenameFloorDialog.h"
#include "document/widgets/ChangeCityDialog.h"
#include "document/widgets/RenumberRoomDialog.h"
#include "model/widgets/NewFloorDialog.h"
#include "document/widgets/NewProjectDialog.h"
#include "document/widgets/NewRoomDialog.h"
#include "support/ScriptedPrompt.h"

#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

// Turns a UTF-8 literal into a QString, so the Cyrillic text in these tests compares correctly.
QString u(const char *s) { return QString::fromUtf8(s); }

// Fills four cities sorted by City: Анапа, Москва, Мурманск, Сочи, so grid row 3 is Сочи. Мурманск
// has no design temperature, and first() leaves the cursor on Анапа.
void defineCities(Table &t)
{
    t.setFields({FieldDef::text("City", 25), FieldDef::integer("Shirota"), FieldDef::floating("RashetT"),
                 FieldDef::floating("T95"), FieldDef::floating("T98"), FieldDef::floating("ABSMAX"),
                 FieldDef::floating("AMP"), FieldDef::floating("MIDMAX"), FieldDef::integer("Vlaga"),
                 FieldDef::floating("Skorost")});
    t.setSortField("City");
    struct C {
        const char *name;
        int lat;
        // A QVariant lets a row carry a null RashetT, which is how the city without a design
        // temperature is made.
        QVariant t;
    };
    for (const C &c :
         {C{"Анапа", 44, 30.5}, C{"Москва", 56, 28.5}, C{"Мурманск", 68, QVariant()}, C{"Сочи", 44, 29.0}}) {
        t.append();
        t.setValue("City", u(c.name));
        t.setValue("Shirota", c.lat);
        t.setValue("RashetT", c.t);
        // Every city gets 70 and 1.5 here, which the picker shows as "70" and "1,5".
        t.setValue("Vlaga", 70);
        t.setValue("Skorost", 1.5);
        t.post();
    }
    t.first();
}

// Shared setup: the prompt records every message, the document reports through it, and the three
// tables feed the dialogs.
struct Forms : ::testing::Test {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Table cities;
    Table names;
    Table templates;
    // Read by reload() each time a dialog reloads a table. Setting it false makes that load fail.
    bool loads = true;

    Forms()
    {
        defineCities(cities);
        names.setFields(
            {FieldDef::text("RoomName", 25), FieldDef::integer("RoomTemp"), FieldDef::integer("RoomLightInt")});
        for (auto [n, t] : {std::pair{"Архив", 24}, std::pair{"Кафе", 23}}) {
            names.append();
            names.setValue("RoomName", u(n));
            names.setValue("RoomTemp", t);
            names.post();
        }
        names.first();
        templates.setFields({FieldDef::text(u("Шаблон этажа"), 30), FieldDef::integer(u("Позиция"))});
        for (auto [n, p] : {std::pair{"Подвал", 1}, std::pair{"1 этаж", 2}}) {
            templates.append();
            templates.setValue(u("Шаблон этажа"), u(n));
            templates.setValue(u("Позиция"), p);
            templates.post();
        }
    }
    // The lambda reads loads when it is called, not when it is made. That is why setting loads =
    // false after a dialog is built still fails its next prepare.
    std::function<bool()> reload()
    {
        return [this] { return loads; };
    }
    // Starts a project on Москва with the given atmosphere and adds the floor "1 этаж". The ASSERT
    // returns only from this helper.
    void startProject(bool isClear = true)
    {
        doc.beginNewProject();
        ASSERT_TRUE(cities.locate("City", u("Москва")));
        doc.confirmNewProject(cities, isClear);
        doc.addFloor(u("1 этаж"));
    }
};

}   // namespace

TEST_F(Forms, NewProjectSearchOkRuleAndBuildingTypeKept)
{
    NewProjectDialog f(doc, prompt, cities, reload());
    EXPECT_EQ(f.windowTitle(), u("Новый проект"));
    f.prepare();
    CityPicker *p = f.picker();
    EXPECT_EQ(p->grid()->model()->columnCount(), 1);
    EXPECT_EQ(p->grid()->model()->headerData(0, Qt::Horizontal).toString(), u(" Город"));
    EXPECT_EQ(p->clearButton()->toolTip(), u("Очистить строку поиска"));
    EXPECT_TRUE(f.clearAtmosphere()->isChecked());

    // search in any letter case; no match leaves the cursor; empty text goes to the first city
    p->searchBox()->setText(u("мОС"));
    EXPECT_EQ(cities.asString("City"), u("Москва"));
    EXPECT_EQ(p->temperatureBox()->text(), u("28,5"));
    EXPECT_EQ(p->latitudeBox()->text(), u("56"));
    EXPECT_EQ(p->humidityBox()->text(), u("70"));
    EXPECT_EQ(p->windBox()->text(), u("1,5"));
    // "мосх" matches no city, so the cursor stays on Москва and ОК stays on.
    p->searchBox()->setText(u("мосх"));
    EXPECT_EQ(cities.asString("City"), u("Москва"));
    EXPECT_TRUE(f.okButton()->isEnabled());
    p->searchBox()->setText(u("мур"));   // no design temperature: ОК off
    EXPECT_TRUE(p->temperatureBox()->text().isEmpty());
    EXPECT_FALSE(f.okButton()->isEnabled());
    p->clearButton()->click();
    EXPECT_TRUE(p->searchBox()->text().isEmpty());
    EXPECT_EQ(cities.asString("City"), u("Анапа"));
    EXPECT_TRUE(f.okButton()->isEnabled());

    // the grid moves the cursor and follows it
    p->grid()->setCurrentIndex(p->grid()->model()->index(3, 0));
    EXPECT_EQ(cities.asString("City"), u("Сочи"));

    f.industrialAtmosphere()->setChecked(true);
    // The same order as startProject: the project is begun before the ОК that confirms it.
    doc.beginNewProject();
    f.okButton()->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    // The industrial choice gives IsClear false, and CShirota 44 comes from the Сочи row.
    EXPECT_FALSE(doc.ProjectData.IsClear);
    EXPECT_EQ(doc.QueryProjectData.asString(u("Город")), u("Сочи"));
    EXPECT_EQ(doc.ProjectData.CShirota, 44);
    // the next project offers the same building type
    f.prepare();
    EXPECT_TRUE(f.industrialAtmosphere()->isChecked());
}

TEST_F(Forms, CityTableThatDoesNotLoadIsReported)
{
    // Set before the dialog is built, so its first prepare fails the load, reports it with an
    // Error icon and turns ОК off.
    loads = false;
    NewProjectDialog f(doc, prompt, cities, reload());
    f.prepare();
    EXPECT_EQ(prompt.lastText(), u("Ошибка загрузки базы данных городов\r\n"));
    EXPECT_EQ(prompt.lastCaption(), u("Ошибка"));
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Error);
    EXPECT_FALSE(f.okButton()->isEnabled());
    // a city row becoming current brings the rule back
    f.picker()->searchBox()->setText(u("Сочи"));
    EXPECT_TRUE(f.okButton()->isEnabled());

    startProject();
    // The change-city dialog reports the same load failure.
    ChangeCityDialog c(doc, prompt, cities, reload());
    c.prepare();
    EXPECT_EQ(prompt.lastText(), u("Ошибка загрузки базы данных городов\r\n"));
    EXPECT_FALSE(c.okButton()->isEnabled());
}

TEST_F(Forms, ChangeCityFindsTheProjectCityAndMovesTheProject)
{
    ChangeCityDialog f(doc, prompt, cities, reload());
    EXPECT_EQ(f.windowTitle(), u("Изменить населенный пункт"));
    f.prepare();   // no project city
    EXPECT_EQ(prompt.lastText(), u("Не могу найти текущий город\r\n"));
    EXPECT_EQ(prompt.lastCaption(), u("Ошибка"));

    // The project is started as industrial and the cursor is moved to Анапа. Prepare must then
    // find Москва itself. Clearing the messages means the emptiness check covers only that
    // prepare.
    startProject(false);
    cities.first();
    prompt.messages.clear();
    f.prepare();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(cities.asString("City"), u("Москва"));
    // "со" matches only Сочи.
    f.picker()->searchBox()->setText(u("со"));
    f.okButton()->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    // Confirming a new city first warns that outdoor temperatures change. The progress bar is back
    // at 0 afterwards.
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_TRUE(prompt.messages.front().text.startsWith(
        u("Температура наружного воздуха будет изменена для всех наружных поверхностей")));
    EXPECT_TRUE(prompt.messages.front().text.contains(u("температура приточного воздуха равна прежней расчетной")));
    EXPECT_EQ(doc.QueryProjectData.asString(u("Город")), u("Сочи"));
    EXPECT_FALSE(doc.ProjectData.IsClear);   // the atmosphere stays
    EXPECT_EQ(f.progressBar()->value(), 0);
}

TEST_F(Forms, NewFloorTemplateMenuIsRebuiltAtEachDropDown)
{
    NewFloorDialog f;
    f.setTemplateTable(&templates);
    EXPECT_EQ(f.windowTitle(), u("Новый этаж"));
    EXPECT_EQ(f.templateButton()->toolTip(), u("Выбор названия этажа из шаблона"));
    // Prepare clears text left from before. Blank or whitespace-only text keeps ОК off.
    f.nameBox()->setText(u("старое"));
    f.prepare();
    EXPECT_TRUE(f.nameBox()->text().isEmpty());
    EXPECT_FALSE(f.okButton()->isEnabled());
    f.nameBox()->setText(u("   "));
    EXPECT_FALSE(f.okButton()->isEnabled());

    // The menu holds one action per template row, in table order.
    f.rebuildTemplateMenu();
    ASSERT_EQ(f.templateMenu()->actions().size(), 2);
    EXPECT_EQ(f.templateMenu()->actions().at(1)->text(), u("1 этаж"));
    // an edit of the template table is offered at the next drop-down
    templates.append();
    templates.setValue(u("Шаблон этажа"), u("Мансарда"));
    templates.setValue(u("Позиция"), 3);
    templates.post();
    f.rebuildTemplateMenu();
    ASSERT_EQ(f.templateMenu()->actions().size(), 3);
    // The second action copies "1 этаж" into the name box and moves the template cursor to that
    // row, recNo 2, from the appended third row.
    f.templateMenu()->actions().at(1)->trigger();
    EXPECT_EQ(f.nameBox()->text(), u("1 этаж"));
    EXPECT_EQ(templates.recNo(), 2);
    EXPECT_TRUE(f.okButton()->isEnabled());
}

TEST_F(Forms, ChangeAndRenumberBoxesEnableOkOnlyWhenNotBlank)
{
    RenameFloorDialog c;
    c.prepare();
    EXPECT_FALSE(c.okButton()->isEnabled());
    c.nameBox()->setText(u("Склад"));
    EXPECT_TRUE(c.okButton()->isEnabled());
    c.okButton()->click();
    // A second prepare keeps the last accepted text, so ОК stays on.
    c.prepare();   // keeps the text last entered
    EXPECT_EQ(c.text(), u("Склад"));
    EXPECT_TRUE(c.okButton()->isEnabled());

    RenumberRoomDialog n(doc);
    EXPECT_EQ(n.windowTitle(), u("Изменить номер помещения"));
    // The box takes at most four characters and only digits. "1a2b345" drops a and b, giving
    // 12345, which is cut to 1234.
    EXPECT_EQ(n.numberBox()->maxLength(), 4);
    EXPECT_EQ(n.numberBox()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    n.numberBox()->clear();
    QTest::keyClicks(n.numberBox(), QStringLiteral("1a2b345"));
    EXPECT_EQ(n.numberBox()->text(), QStringLiteral("1234"));
    n.numberBox()->clear();
    EXPECT_FALSE(n.okButton()->isEnabled());
}

TEST_F(Forms, NewRoomProposesNumberFillsFromListAndChecksBoxes)
{
    startProject();
    NewRoomDialog f(doc, prompt, names, reload());
    EXPECT_EQ(f.windowTitle(), u("Новое помещение"));
    EXPECT_EQ(f.grid()->model()->headerData(0, Qt::Horizontal).toString(), u("Наименование помещения"));
    EXPECT_EQ(f.grid()->model()->headerData(1, Qt::Horizontal).toString(), u("Тем-ра, °С"));
    EXPECT_GE(f.grid()->columnWidth(0), 180);
    for (QLineEdit *e : {f.numberBox(), f.nameBox(), f.temperatureBox()})
        EXPECT_EQ(e->toolTip(), u("Поле не может быть пустым!"));

    // With no rooms yet the proposed number is 1. The name and temperature come from the current
    // names row, Архив and 24.
    f.prepare(u("1 этаж"));
    EXPECT_EQ(f.numberBox()->text(), QStringLiteral("1"));   // empty building
    EXPECT_EQ(f.nameBox()->text(), u("Архив"));
    EXPECT_EQ(f.temperatureBox()->text(), QStringLiteral("24"));
    EXPECT_TRUE(f.okButton()->isEnabled());
    // Moving the names cursor refills the boxes from the new row.
    names.last();
    EXPECT_EQ(f.nameBox()->text(), u("Кафе"));
    EXPECT_EQ(f.temperatureBox()->text(), QStringLiteral("23"));
    f.temperatureBox()->clear();
    EXPECT_FALSE(f.okButton()->isEnabled());
    // a temperature outside the editor's 14..28 is refused with the range, nothing is added
    for (const char *t : {"35", "100", "13"}) {
        f.temperatureBox()->setText(QString::fromLatin1(t));
        f.confirm();
        EXPECT_EQ(f.result(), int(QDialog::Rejected)) << t;
        EXPECT_EQ(prompt.lastCaption(), u("Ошибка ввода"));
        EXPECT_TRUE(prompt.lastText().contains(u("от 14 до 28"))) << prompt.lastText().toStdString();
        EXPECT_EQ(doc.RoomQuery.totalRowCount(), 1) << "only the floor";
    }
    // 28 is the upper bound and is accepted. The new row is named from number and name, giving "1
    // Кафе".
    f.temperatureBox()->setText(QStringLiteral("28"));
    f.confirm();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(doc.RoomQuery.asString("R_NUMNAME"), u("1 Кафе"));
    EXPECT_EQ(doc.RoomQuery.value("R_TEMP").toInt(), 28);
    EXPECT_EQ(doc.RoomQuery.asString("R_ETAZH"), u("1 этаж"));

    // a number above 999 is refused and nothing is added
    doc.RoomQuery.first();
    // The result is reset to Rejected, so the later check does not see the Accepted left from the
    // last confirm. With room 1 present, 2 is proposed.
    f.setResult(QDialog::Rejected);
    f.prepare(u("1 этаж"));
    EXPECT_EQ(f.numberBox()->text(), QStringLiteral("2"));
    f.numberBox()->setText(QStringLiteral("1000"));
    f.confirm();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
    EXPECT_EQ(prompt.lastCaption(), u("Ошибка ввода"));
    // The refused number adds nothing: the floor and one room stay.
    EXPECT_EQ(doc.RoomQuery.totalRowCount(), 2);

    // The lambda now fails the next load, so prepare reports it and turns ОК off.
    loads = false;
    f.prepare(u("1 этаж"));
    EXPECT_EQ(prompt.lastText(), u("Ошибка загрузки базы данных помещений\r\n"));
    EXPECT_FALSE(f.okButton()->isEnabled());
}
