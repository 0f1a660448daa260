// The room editor on a small project: the road of an edit (a typed width reaches RES_OKNO, its box,
// the chart and the pie once the box is left), choices that leave the row in edit state until it is
// stored, room changes that refresh the display and write nothing, the box and spin-box triggers,
// and the refused tab change.

#include "app/BoundEditors.h"
#include "app/RoomEditor.h"
#include "calc/BuildingTotal.h"
#include "calc/CalcFixture.h"
#include "calc/widgets/ElementChart.h"
#include "calc/widgets/GainPieChart.h"
#include "calc/HeatGainCalculator.h"
#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "platform/NumberText.h"
#include "platform/widgets/NavigatorBar.h"
#include "support/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPieSeries>
#include <QPushButton>
#include <QPieSlice>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::ScriptedPrompt;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

void defineCities(Table &t)
{
    t.setFields({FieldDef::text("City", 25), FieldDef::integer("Shirota"), FieldDef::floating("RashetT"),
                 FieldDef::floating("T95"), FieldDef::floating("T98"), FieldDef::floating("ABSMAX"),
                 FieldDef::floating("AMP"), FieldDef::floating("MIDMAX"), FieldDef::integer("Vlaga"),
                 FieldDef::floating("Skorost")});
    t.append();
    const QVariantList row{"Москва", 56, 23.5, 23.0, 26.0, 38.2, 9.5, 24.1, 55, 1.0};
    for (int i = 0; i < row.size(); ++i)
        t.setValue(i, row[i]);
    t.post();
    t.first();
}

// A project in Москва (56°, Тр 23.5) whose south sun gives 100 every hour and 500 at 12 h; vertical
// glazing (K3 = 1, K4 = 0); people tables whose total heat per man is 100 + 10 · activity.
struct EditorFixture : ::testing::Test {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Table cities;
    std::unique_ptr<Table> solar = test::solarTable([](int o, int row) { return o == 4 ? (row == 6 ? 500 : 100) : 0; });
    std::unique_ptr<Table> ratio = test::ratioTable(test::kRatioLatitudes, [](int, int) { return 1.0; });
    std::unique_ptr<Table> tilt = test::tiltTable({{0, 1.0, 0.0}, {5, 1.0, 0.0}});
    std::vector<std::unique_ptr<Table>> people;
    std::vector<int> peopleLoads;
    std::unique_ptr<RoomEditor> editor;
    int floorKey = 0;

    void SetUp() override
    {
        defineCities(cities);
        for (int a = 0; a < 4; ++a)
            people.push_back(test::peopleTable({{22, 60 + a, 100 + 10 * a, 40 + a}}));
        doc.loadPeople = [this](int activity, Table &set) {
            peopleLoads.push_back(activity);
            set.loadFromBytes(people[size_t(activity)]->saveToBytes());
            set.first();
            return true;
        };
        CalcTables tables;
        tables.setSolarTable(56, solar.get());
        tables.ratio = ratio.get();
        tables.tilt = tilt.get();
        doc.setCalcTables(tables);
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);
        // what the main window does on every change of the row: the roof for its box
        QObject::connect(&doc.RoomQuery, &Table::currentChanged,
                         [this] { doc.calculator().roomChanged(doc.RoomQuery); });
        QObject::connect(&doc.RoomQuery, &Table::fieldChanged, [this] { doc.calculator().roomChanged(doc.RoomQuery); });
        doc.addFloor("1 этаж");
        floorKey = doc.RoomQuery.value("R_INC").toInt();
        editor = std::make_unique<RoomEditor>(doc, &prompt);
        editor->resize(1090, 640);
        editor->show();
    }

    void TearDown() override { editor.reset(); }

    void addRoom(int number, const QString &name = "Офис")
    {
        ASSERT_TRUE(doc.RoomQuery.locate("R_INC", floorKey, false, false));
        const auto floorName = doc.beginAddRoom();
        ASSERT_TRUE(floorName);
        ASSERT_TRUE(doc.addRoom(number, name, 22, *floorName).added);
    }

    // Window 1 facing south: KS 0.9 (new room), Kα 0.8, K 2, two windows of width × 1.2 m.
    void southWindow(double width)
    {
        Table &r = doc.RoomQuery;
        r.edit();
        setChoice(r, "R_OKNO1_ORIENT", "Ю");
        r.setValue("R_OKNO1_KALPHA", 0.8);
        r.setValue("R_OKNO1_K", 2.0);
        r.setValue("R_OKNO1_NUM", 2);
        r.setValue("R_OKNO1_SHIRINA", width);
        r.setValue("R_OKNO1_VYSOTA", 1.2);
        r.post();
    }

    // What the building tree does when a node is clicked: store a pending edit, move, selection hook.
    void select(int number)
    {
        Table &r = doc.RoomQuery;
        r.checkBrowseOrPost();
        ASSERT_TRUE(r.locate("R_NUM", number, false, false));
        doc.calculator().roomSelected(r);
    }

    // Writes fields of the current row as a damaged or older file could hold them: no recalculation.
    void writeRaw(const std::vector<std::pair<QString, QVariant>> &values)
    {
        Table &r = doc.RoomQuery;
        auto hook = r.beforePost;
        r.beforePost = nullptr;
        r.edit();
        for (const auto &[f, v] : values)
            r.setValue(f, v);
        r.post();
        r.beforePost = hook;
    }

    template <typename W>
    W *find(const QString &name) const
    {
        W *w = editor->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString text(const QString &name) const { return find<QLineEdit>(name)->text(); }
    double field(const QString &name) const { return doc.RoomQuery.value(name).toDouble(); }

    void type(QLineEdit *box, const QString &keys)
    {
        box->selectAll();
        QTest::keyClicks(box, keys);
    }
    void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    void enter(QWidget *w)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &in);
    }
    double chartPointAt(ElementChart c, int hour) const
    {
        const QLineSeries *s = editor->elementChart(c)->series();
        EXPECT_NE(s, nullptr);
        return s ? s->at(hour - 6).y() : -1;
    }
};

TEST_F(EditorFixture, RoadOfAnEditTypedWidthReachesResultBoxChartAndPieWhenTheBoxIsLeft)
{
    addRoom(101);
    southWindow(1.5);
    select(101);
    // [0.9 · 500 · 0.8 + (23.5 − 22) · 2] · 1.8 · 2 = 1306.8 at 12 h
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 1306.8);
    EXPECT_EQ(text("Edit19"), "1\u00a0306,8");
    EXPECT_EQ(text("R_OKNO1_SHIRINA"), "1,5");
    EXPECT_EQ(text("R_OKNO1_AREA"), "1,8");

    auto *width = find<BoundLineEdit>("R_OKNO1_SHIRINA");
    type(width, "2,5");
    EXPECT_EQ(width->text(), "2,5") << "the box keeps what is typed";
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Edit);
    EXPECT_EQ(text("R_OKNO1_AREA"), "3") << "the area follows while typing";
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 1306.8) << "nothing recalculated before the post";

    leave(width);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 2178.0);   // 363 · 3 · 2
    EXPECT_EQ(text("Edit19"), "2\u00a0178");
    EXPECT_DOUBLE_EQ(chartPointAt(ElementChart::Window1, 12), 2178.0);
    EXPECT_DOUBLE_EQ(chartPointAt(ElementChart::Window1, 7), 450.0);   // (72 + 3) · 6
    const QPieSeries *pie = editor->pieChart()->series();
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 7);
    EXPECT_DOUBLE_EQ(pie->slices().at(0)->value(), 2178.0);
    EXPECT_DOUBLE_EQ(field("RES_ITOG"), 2178.0 + field("RES_PEOPLE") + field("RES_LAMP") + field("RES_STENA") +
                                            field("RES_KROVLJA") + field("RES_VOZDUX") + field("RES_DRUGOE"));
}

TEST_F(EditorFixture, GeometryBoxesPutZeroForBlankAndStoreOnEnterOrLeaving)
{
    addRoom(101);
    southWindow(1.5);
    select(101);
    auto *height = find<BoundLineEdit>("R_OKNO1_VYSOTA");
    height->selectAll();
    QTest::keyClick(height, Qt::Key_Backspace);
    EXPECT_EQ(height->text(), "0") << "a blank box becomes 0 when the key is released";
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_VYSOTA").toDouble(), 0.0);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Edit);
    QTest::keyClick(height, Qt::Key_Return);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 0.0);

    // the roof area: the same key rule, but leaving the box stores nothing
    auto *roof = find<BoundLineEdit>("R_KROV_AREA");
    type(roof, "40");
    leave(roof);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Edit);
    EXPECT_EQ(field("R_KROV_AREA"), 40.0);
    QTest::keyClick(roof, Qt::Key_Enter);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);

    // the other-sources box: blank -> 0, Enter stores RES_DRUGOE
    auto *other = find<BoundLineEdit>("DBNumberEditEh13");
    type(other, "150");
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(field("RES_DRUGOE"), 150.0);
    other->selectAll();
    QTest::keyClick(other, Qt::Key_Delete);
    EXPECT_EQ(other->text(), "0");
    leave(other);
    auto *width = find<BoundLineEdit>("R_OKNO1_SHIRINA");
    type(width, "2");
    leave(width);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_EQ(doc.RoomQuery.value("RES_DRUGOE"), QVariant(0.0));
}

// A value beyond a box's limit is never cut by a digit: the box keeps what was typed, the row keeps
// the value it had, and committing it tells the range and shows the stored value again.
TEST_F(EditorFixture, ValuesOutOfRangeAreRefusedWithTheRangeAndNeverCut)
{
    addRoom(101);
    southWindow(1.5);
    select(101);
    const double okno = field("RES_OKNO");

    struct Case {
        const char *box;
        const char *typed;
        const char *range;
        bool enter;
    };
    const Case lineCases[] = {
        {"R_OKNO1_SHIRINA", "99999", "от 0 до 1\u00a0000", false},
        {"R_OKNO1_VYSOTA", "1001", "от 0 до 1\u00a0000", true},
        {"R_TEMP", "35", "от 14 до 28", false},
        {"R_TEMP", "100", "от 14 до 28", true},
        {"RzDBNumericEdit1", "5001", "от 0 до 5\u00a0000", false},
    };
    for (const Case &c : lineCases) {
        auto *box = find<BoundLineEdit>(c.box);
        const QString stored = box->text();
        const QByteArray before = doc.RoomQuery.saveToBytes();
        prompt.messages.clear();
        box->setFocus();
        type(box, c.typed);
        EXPECT_EQ(box->text(), c.typed) << c.box << ": every digit stays in the box";
        if (c.enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            leave(box);
        ASSERT_EQ(prompt.messages.size(), 1u) << c.box << " " << c.typed;
        EXPECT_EQ(prompt.lastCaption(), u("Ошибка ввода"));
        EXPECT_TRUE(prompt.lastText().contains(u(c.typed)) && prompt.lastText().contains(u(c.range)))
            << prompt.lastText().toStdString();
        EXPECT_EQ(box->text(), stored) << c.box;
        doc.RoomQuery.checkBrowseOrPost();
        EXPECT_EQ(doc.RoomQuery.saveToBytes(), before) << c.box << ": the row is unchanged";
    }
    EXPECT_EQ(field("RES_OKNO"), okno);

    // spin boxes: a count above 80 is refused; a tilt is rounded to the nearest multiple of 5
    auto *count = find<QSpinBox>("R_OKNO1_NUM");
    prompt.messages.clear();
    count->setFocus();
    count->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(count, "100");
    EXPECT_EQ(count->findChild<QLineEdit *>()->text(), "100");
    QTest::keyClick(count, Qt::Key_Return);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(u("от 0 до 80")));
    EXPECT_EQ(count->text(), "2");
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_NUM").toInt(), 2);

    auto *tilt = find<QSpinBox>("R_OKNO1_UGOL");
    for (auto [typed, stored] : {std::pair{"9", 10}, std::pair{"44", 45}, std::pair{"12", 10}}) {
        tilt->setFocus();
        tilt->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(tilt, typed);
        QTest::keyClick(tilt, Qt::Key_Return);
        EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_UGOL").toInt(), stored) << typed;
        EXPECT_EQ(tilt->text(), QString::number(stored)) << "the box shows the stored tilt";
    }
}

// A choice is a committed change: stored at once as one undo step, and the building total follows.
TEST_F(EditorFixture, ChoicesAreStoredAtOnceAsOneUndoStepEach)
{
    addRoom(101);
    southWindow(1.5);
    select(101);
    UndoJournal &journal = doc.undoJournal();
    auto *orient = find<QComboBox>("R_OKNO1_ORIENT");
    EXPECT_EQ(orient->currentText(), "Ю");
    int steps = journal.stack().index();
    orient->setCurrentIndex(2);   // "В": no sun in this project, only conduction 3 · 1.8 · 2
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_EQ(journal.stack().index(), steps + 1);
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_ORIENT").toString(), "В");
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_ORIND").toInt(), 2);
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 10.8);
    EXPECT_EQ(text("Edit19"), "10,8");
    EXPECT_DOUBLE_EQ(chartPointAt(ElementChart::Window1, 12), 10.8);

    // the store button of the window page says what it does
    auto *page = find<QWidget>("WindowPage1");
    auto *nav = page->findChild<NavigatorBar *>("StoreNavigator");
    ASSERT_NE(nav, nullptr);
    QToolButton *post = nav->button(NavigatorBar::Post);
    EXPECT_TRUE(post->isVisibleTo(nav));
    EXPECT_FALSE(nav->button(NavigatorBar::First)->isVisibleTo(nav));
    EXPECT_EQ(post->text(), "✔ Применить");
    EXPECT_TRUE(post->toolTip().startsWith("Принять изменения")) << post->toolTip().toStdString();
    EXPECT_GE(post->width(), post->fontMetrics().horizontalAdvance(post->text()));

    // the wall orientation and type alike; the type sets ω at once
    doc.RoomQuery.edit();
    doc.RoomQuery.setValue("R_STENA2_K", 1.0);
    doc.RoomQuery.setValue("R_STENA2_SHIRINA", 2.0);
    doc.RoomQuery.setValue("R_STENA2_VYSOTA", 3.0);
    doc.RoomQuery.post();
    find<QComboBox>("R_STENA2_ORIENT")->setCurrentIndex(4);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_EQ(doc.RoomQuery.value("R_STENA2_ORIND").toInt(), 4);
    const double totalBefore = doc.buildingTotal().total().value_or(0);
    const double wallBefore = field("RES_STENA");
    steps = journal.stack().index();
    auto *type = find<BoundRadioGroup>("DBRadioGroup6");
    type->button(2)->click();   // "Кремовая стена"
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_EQ(journal.stack().index(), steps + 1);
    EXPECT_EQ(doc.RoomQuery.value("R_STENA2_TIP").toString(), "Кремовая стена");
    EXPECT_DOUBLE_EQ(field("R_STENA2_KOMEGA"), 0.63);
    EXPECT_EQ(text("R_STENA2_KOMEGA"), "0,63");
    // empty wall profiles: K · A · (µ + Δ) · ω = 1 · 6 · (1 + 0) · 0.63 (light wall: Δ = 0)
    EXPECT_DOUBLE_EQ(field("RES_STENA"), 3.78);
    EXPECT_EQ(text("Edit1"), "3,78");
    EXPECT_NEAR(doc.buildingTotal().total().value_or(0), totalBefore + 3.78 - wallBefore, 1e-9);
    journal.undo();
    EXPECT_DOUBLE_EQ(field("RES_STENA"), wallBefore);
    EXPECT_NE(doc.RoomQuery.value("R_STENA2_TIP").toString(), "Кремовая стена");

    // the lighting kind: stored, one step, the total follows
    steps = journal.stack().index();
    find<BoundRadioGroup>("DBRadioGroup3")->button(0)->click();   // incandescent
    EXPECT_EQ(doc.RoomQuery.value("R_TIPLAMP").toString(), "Лампы накаливания");
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_EQ(journal.stack().index(), steps + 1);
    EXPECT_NEAR(doc.buildingTotal().total().value_or(0), field("RES_ITOG"), 1e-9);
}

// Ctrl+Z in a box with nothing typed is the window's undo of the last committed change; with
// something typed, the box keeps its own text undo.
TEST_F(EditorFixture, UndoKeyInABoxWithNothingTypedUndoesTheLastChange)
{
    addRoom(101);
    select(101);
    QApplication::setActiveWindow(editor.get());
    QAction undo("Отменить", editor.get());
    undo.setShortcut(QKeySequence::Undo);
    editor->addAction(&undo);
    int undone = 0;
    QObject::connect(&undo, &QAction::triggered, [&] {
        ++undone;
        doc.undoJournal().undo();
    });
    auto *area = find<BoundLineEdit>("RzDBNumericEdit1");
    area->setFocus();
    type(area, "50");
    QTest::keyClick(area, Qt::Key_Return);
    type(area, "60");
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field("R_AREA"), 60.0);
    // committed: the key reaches the window's command, the value before comes back
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_DOUBLE_EQ(field("R_AREA"), 50.0);
    EXPECT_EQ(area->text(), "50");
    const int index = doc.undoJournal().stack().index();
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 2);
    EXPECT_DOUBLE_EQ(field("R_AREA"), 0.0);
    EXPECT_EQ(doc.undoJournal().stack().index(), index - 1) << "no new step made of an old text";
}

TEST_F(EditorFixture, SpinBoxesStoreTheRowAndPeopleCountsRecomputeThePeopleGain)
{
    addRoom(101);
    southWindow(1.5);
    select(101);
    find<QSpinBox>("R_OKNO1_NUM")->setValue(3);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 1960.2);   // 363 · 1.8 · 3
    find<QSpinBox>("R_OKNO1_UGOL")->setValue(5);
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_UGOL").toInt(), 5);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);

    // activity "Легкая работа" (1): 110 W a man; 10 men, 10 women, 10 children = 26 persons
    find<QSpinBox>("R_MAN")->setValue(10);
    find<QSpinBox>("R_WOMAN")->setValue(10);
    find<QSpinBox>("R_CHILD")->setValue(10);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_NEAR(field("RES_PEOPLE"), 26 * 110.0, 1e-9);
    EXPECT_EQ(text("Edit10"), "2\u00a0860");
    EXPECT_EQ(text("Edit11"), "1\u00a0586");   // 26 · 61
    EXPECT_EQ(text("Edit12"), "1\u00a0066");   // 26 · 41

    // another activity reloads the people table, recomputes and is stored
    find<BoundRadioGroup>("DBRadioGroup1")->button(3)->click();
    EXPECT_EQ(doc.PeopleSet.value("Qfull").toInt(), 130);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_NEAR(field("RES_PEOPLE"), 26 * 130.0, 1e-9);
    EXPECT_EQ(text("Edit10"), "3\u00a0380");
}

TEST_F(EditorFixture, LightingAreaAndAirTriggers)
{
    addRoom(101);
    select(101);
    auto *intBox = find<QLineEdit>("IntDB");
    EXPECT_FALSE(intBox->isEnabled()) << "\"Минимальная\" fixes the load";
    auto *load = find<BoundRadioGroup>("DBRadioGroup5");
    load->button(5)->click();   // "Иное": the box opens and keeps the value
    EXPECT_TRUE(intBox->isEnabled());
    EXPECT_EQ(doc.RoomQuery.value("R_LAMPINT").toInt(), 10);
    type(intBox, "40");
    // fluorescent (0.55), unventilated ceiling (1.0), no area yet
    EXPECT_EQ(doc.RoomQuery.value("R_LAMPINT").toInt(), 40);
    // the load typed and the placement chosen are stored at once
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    QApplication::setActiveWindow(editor.get());
    editor->tabs()->setCurrentIndex(4);
    auto *place = find<BoundRadioGroup>("DBRadioGroup4");
    place->button(1)->setFocus();
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    place->button(1)->click();   // ventilated ceiling, 0.65
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);

    auto *area = find<BoundLineEdit>("RzDBNumericEdit1");
    type(area, "20");
    // each change of the room area stores the row: 40 · 0.55 · 20 · 0.65 = 286
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_LAMP"), 286.0);
    EXPECT_EQ(text("Edit14"), "286");
    type(area, "1234,5");
    leave(area);
    EXPECT_EQ(area->text(), "1" + area->locale().groupSeparator() + "234,5")
        << "the room area is shown with thousands separators";

    load->button(2)->click();   // "Средняя": 40, box closed
    EXPECT_FALSE(intBox->isEnabled());
    EXPECT_EQ(doc.RoomQuery.value("R_LAMPINT").toInt(), 40);

    // air: (23.5 − 22) · 0.336 · 500 = 252, stored at once
    auto *flow = find<BoundLineEdit>("RasxodEdit");
    type(flow, "500");
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_VOZDUX"), 252.0);
    EXPECT_EQ(text("Edit13"), "252");
    EXPECT_FALSE(find<QLineEdit>("TNarDbEdit")->isEnabled());
    EXPECT_EQ(text("TNarDbEdit"), "23,5");
}

TEST_F(EditorFixture, AnotherRoomRefreshesBoxesAndChartsAndItsChoiceHandlersWriteNothing)
{
    addRoom(101);
    southWindow(1.5);
    addRoom(102, "Склад");
    southWindow(2.5);
    // room 102 as an older file holds it: stale results, coefficients that disagree with choices
    writeRaw({{"RES_OKNO", 5.0},
              {"R_STENA1_ORIENT", "З"},
              {"R_STENA1_ORIND", 3},
              {"R_OKNO2_ORIENT", "Г"},
              {"R_STENA1_TIP", "Кремовая стена"},
              {"R_STENA1_KOMEGA", 0.9},
              {"R_KROV_POKR", "Белая кровля"},
              {"R_KROV_INDX", 0.7},
              {"R_KROV_TIP", "Чердачная хорошо проветриваемая кровля"},
              {"R_KROV_INDY", 0.5},
              {"R_LAMPNAGRUZKA", "Иное"},
              {"R_LAMPINT", 33},
              {"R_ACTIV", "Тяжелая работа"},
              {"R_MAN", 2}});
    select(101);
    EXPECT_EQ(text("Edit19"), "1\u00a0306,8");
    EXPECT_FALSE(find<QLineEdit>("IntDB")->isEnabled());
    const QByteArray before = doc.RoomQuery.saveToBytes();

    select(102);
    EXPECT_EQ(doc.RoomQuery.saveToBytes(), before) << "no stored value changed";
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(field("RES_OKNO"), 5.0);
    EXPECT_DOUBLE_EQ(field("R_STENA1_KOMEGA"), 0.9);
    EXPECT_DOUBLE_EQ(field("R_KROV_INDX"), 0.7);
    EXPECT_DOUBLE_EQ(field("R_KROV_INDY"), 0.5);
    EXPECT_EQ(doc.RoomQuery.value("R_LAMPINT").toInt(), 33);
    EXPECT_EQ(doc.RoomQuery.value("R_STENA1_ORIND").toInt(), 3);

    // the display follows room 102
    EXPECT_EQ(text("Edit19"), "2\u00a0178");
    EXPECT_DOUBLE_EQ(chartPointAt(ElementChart::Window1, 12), 2178.0);
    EXPECT_TRUE(find<BoundRadioGroup>("DBRadioGroup7")->button(2)->isChecked());
    EXPECT_EQ(find<QComboBox>("R_STENA1_ORIENT")->currentText(), "З");
    EXPECT_EQ(find<QComboBox>("R_OKNO2_ORIENT")->currentText(), "Г");
    EXPECT_TRUE(find<BoundRadioGroup>("DBColorKrov")->button(4)->isChecked());
    EXPECT_TRUE(find<QLineEdit>("IntDB")->isEnabled());
    EXPECT_EQ(text("IntDB"), "33");
    EXPECT_EQ(doc.PeopleSet.value("Qfull").toInt(), 130) << "the people table of the room's activity";
    EXPECT_EQ(text("Edit10"), "260");
    EXPECT_DOUBLE_EQ(editor->pieChart()->series()->slices().at(0)->value(), 5.0) << "the pie shows stored values";
    EXPECT_EQ(text("R_NAME"), "Склад");
    EXPECT_EQ(editor->nameBoxText(), "Склад");
    EXPECT_EQ(editor->numberBoxText(), "102");
    EXPECT_EQ(text("E_NAME"), "1 этаж");

    select(101);
    EXPECT_EQ(doc.RoomQuery.saveToBytes(), before);
    EXPECT_FALSE(find<QLineEdit>("IntDB")->isEnabled());
    EXPECT_EQ(doc.PeopleSet.value("Qfull").toInt(), 110);
    EXPECT_EQ(text("Edit19"), "1\u00a0306,8");

    // the user's roof choices write their coefficients
    select(102);
    find<BoundRadioGroup>("DBColorKrov")->button(1)->click();
    find<BoundRadioGroup>("DBKrovljaRadio")->button(0)->click();
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse) << "a choice is stored at once";
    EXPECT_DOUBLE_EQ(field("R_KROV_INDX"), 0.8);
    EXPECT_DOUBLE_EQ(field("R_KROV_INDY"), 1.0);
    EXPECT_EQ(text("R_KROV_INDX"), "0,8");
}

TEST_F(EditorFixture, TabChangeIsRefusedWhileTheRoomHasNoName)
{
    addRoom(101);
    prompt.messages.clear();
    QTabWidget *tabs = editor->tabs();
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(0), "Общие данные");
    EXPECT_EQ(tabs->tabText(4), "Прочие теплопритоки");
    EXPECT_EQ(tabs->tabText(5), "Теплопотери");
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(prompt.messages.empty());

    writeRaw({{"R_NAME", "   "}});
    tabs->setCurrentIndex(4);
    EXPECT_EQ(tabs->currentIndex(), 2);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.lastText(), "Поле \"Наименование\" не может быть пустым!\r\n");
    EXPECT_EQ(prompt.lastCaption(), "Ошибка");
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Warning);
    EXPECT_EQ(prompt.beeps, 1);

    writeRaw({{"R_NAME", "Холл"}});
    tabs->setCurrentIndex(4);
    EXPECT_EQ(tabs->currentIndex(), 4);
}

TEST_F(EditorFixture, PagesCarryTheirTitlesLabelsAndDisabledPickers)
{
    auto *windows = qobject_cast<QTabWidget *>(editor->tabs()->widget(1));
    auto *walls = qobject_cast<QTabWidget *>(editor->tabs()->widget(2));
    ASSERT_TRUE(windows && walls);
    EXPECT_EQ(editor->tabs()->tabText(1), "Теплопритоки через окна");
    EXPECT_EQ(editor->tabs()->tabText(2), "Теплопритоки через стены");
    EXPECT_EQ(editor->tabs()->tabText(3), "Теплопритоки через кровлю");
    QStringList labels;
    for (const QLabel *l : editor->findChildren<QLabel *>())
        labels << l->text();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(windows->tabText(n - 1), QStringLiteral("Окно %1").arg(n));
        EXPECT_EQ(walls->tabText(n - 1), QStringLiteral("Стена %1").arg(n));
        EXPECT_TRUE(labels.contains(QStringLiteral("Теплопритоки через окно %1, Вт:").arg(n)));
        EXPECT_TRUE(labels.contains(QStringLiteral("Теплопритоки через стену %1, Вт:").arg(n)));
        EXPECT_TRUE(labels.contains(QStringLiteral("Коэффициент теплопередачи стены %1, Вт/(м²·°C):").arg(n)));
        EXPECT_TRUE(labels.contains(QStringLiteral("Вес стены %1, кг/м²:").arg(n)));
    }
    // every number with a unit says it
    for (const char *label :
         {"Коэффициент теплопередачи окна, Вт/(м²·°C):", "Коэффициент теплопередачи кровли, Вт/(м²·°C):",
          "Вес кровли, кг/м²:", "Температура, °C:", "Температура приточного воздуха, °C:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
    EXPECT_TRUE(labels.contains("Для расчета теплопритоков от искусственного освещения следует \n"
                                "указать значение площади (на вкладке \"Помещение\")."));
    const QToolButton *glazing = editor->pickerButton(RoomEditor::Picker::Glazing2);
    ASSERT_NE(glazing, nullptr);
    EXPECT_FALSE(glazing->isEnabled());
    EXPECT_EQ(glazing->toolTip(), "Выбрать наименование окна");
    EXPECT_EQ(editor->pickerButton(RoomEditor::Picker::HeatSources)->toolTip(),
              "Дополнительные источники выделений тепла");
    EXPECT_EQ(editor->findChildren<NavigatorBar *>("StoreNavigator").size(), 8) << "3 windows, 3 walls, roof, other";
    EXPECT_EQ(editor->elementChart(ElementChart::Wall3)->objectName(), "NiceChart7");
}

}   // namespace

// A refused value leaves nothing computed from a half-typed number: key by key, the lighting, the
// totals and the pie belong to the row as stored, and after the refusal to the stored area.
TEST_F(EditorFixture, ResultsFollowOnlyStoredValuesWhileARefusedAreaIsTyped)
{
    addRoom(101);
    select(101);
    QApplication::setActiveWindow(editor.get());   // the box being typed into has the focus
    auto *area = find<BoundLineEdit>("RzDBNumericEdit1");
    area->setFocus();
    type(area, "50");
    leave(area);
    const double lamp50 = field("RES_LAMP");
    ASSERT_GT(lamp50, 0);
    // the pie follows a post's result fields once they are all written: read through the editor,
    // which lets it catch up
    auto pieSlice = [this](int i) { return editor->pieChart()->series()->slices().at(i)->value(); };

    prompt.messages.clear();
    enter(area);
    area->selectAll();
    for (const QChar key : u("99999999")) {
        QTest::keyClick(area, key.toLatin1());
        const double stored = field("R_AREA");
        EXPECT_DOUBLE_EQ(field("RES_LAMP"), HeatGainCalculator::lampOf(doc.RoomQuery)) << area->text().toStdString();
        EXPECT_EQ(text("Edit14"), formatGeneral(field("RES_LAMP"), area->locale())) << area->text().toStdString();
        EXPECT_DOUBLE_EQ(pieSlice(4), field("RES_LAMP")) << area->text().toStdString();
        EXPECT_TRUE(stored == 50 || stored <= 5000) << stored;
    }
    EXPECT_EQ(area->text(), u("99999999")) << "every digit stays in the box";
    EXPECT_DOUBLE_EQ(field("R_AREA"), 50.0);
    EXPECT_DOUBLE_EQ(field("RES_LAMP"), lamp50) << "the preview of 999 m² is gone once 9999 is out of range";
    leave(area);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(area->text(), u("50"));
    EXPECT_DOUBLE_EQ(field("RES_LAMP"), lamp50);
    EXPECT_EQ(text("Edit14"), formatGeneral(lamp50, area->locale()));
    EXPECT_DOUBLE_EQ(pieSlice(4), lamp50);
    EXPECT_DOUBLE_EQ(field("RES_ITOG"), lamp50 + field("RES_PEOPLE") + field("RES_OKNO") + field("RES_STENA") +
                                            field("RES_KROVLJA") + field("RES_VOZDUX") + field("RES_DRUGOE"));
}

// Typing stores the row at each keystroke, but undo goes back over the whole committed edit.
TEST_F(EditorFixture, UndoTakesBackATypedValueWholeNotAKeystroke)
{
    addRoom(101);
    select(101);
    QApplication::setActiveWindow(editor.get());
    auto *area = find<BoundLineEdit>("RzDBNumericEdit1");
    area->setFocus();
    type(area, "50");
    leave(area);
    UndoJournal &journal = doc.undoJournal();
    const int steps = journal.stack().count();

    enter(area);
    type(area, "20");
    EXPECT_DOUBLE_EQ(field("R_AREA"), 20.0);
    QTest::keyClick(area, Qt::Key_Return);
    type(area, "35");
    leave(area);
    EXPECT_EQ(journal.stack().count(), steps + 2) << "one step per committed value";

    journal.undo();
    EXPECT_DOUBLE_EQ(field("R_AREA"), 20.0);
    journal.undo();
    EXPECT_DOUBLE_EQ(field("R_AREA"), 50.0) << "not 2: the keystrokes of one value are one step";
    EXPECT_DOUBLE_EQ(field("RES_LAMP"), HeatGainCalculator::lampOf(doc.RoomQuery));
    journal.redo();
    EXPECT_DOUBLE_EQ(field("R_AREA"), 20.0);

    // typed and taken back within one commit: no step at all
    const int now = journal.stack().index();
    enter(area);
    type(area, "7");
    type(area, "20");
    leave(area);
    EXPECT_EQ(journal.stack().index(), now);
}

// A typed window size means a window: a group of no windows gets a count of 1; a set count stays.
TEST_F(EditorFixture, ASizeTypedIntoAGroupOfNoWindowsCountsOneWindow)
{
    addRoom(101);
    select(101);
    ASSERT_EQ(doc.RoomQuery.value("R_OKNO2_NUM").toInt(), 0);
    auto *width = find<BoundLineEdit>("R_OKNO2_SHIRINA");
    auto *count = find<QSpinBox>("R_OKNO2_NUM");
    type(width, "0");
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO2_NUM").toInt(), 0) << "a zero size is no window";
    type(width, "1,5");
    leave(width);
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO2_NUM").toInt(), 1);
    EXPECT_EQ(count->value(), 1);
    EXPECT_EQ(doc.RoomQuery.state(), TableState::Browse);

    southWindow(1.5);   // two windows in group 1
    select(101);
    auto *height = find<BoundLineEdit>("R_OKNO1_VYSOTA");
    type(height, "2");
    leave(height);
    EXPECT_EQ(doc.RoomQuery.value("R_OKNO1_NUM").toInt(), 2);
}

// The row under the pages spans the editor at any width, and shows each line whole, the balance
// line after the peak line, as the lines change from room to room and back from a floor.
TEST_F(EditorFixture, LinesUnderThePagesSpanTheEditorAndShowWhole)
{
    addRoom(101);
    southWindow(1.5);
    addRoom(102);
    QLabel *peak = editor->peakLine();
    QLabel *balance = editor->balanceLine();
    auto *row = find<QWidget>("BalanceRow");
    int roomRowHeight = 0;
    for (int width : {1090, 1240}) {
        editor->resize(width, 640);
        for (int n : {101, 102, 0, 101}) {
            if (n)
                select(n);
            else
                ASSERT_TRUE(doc.RoomQuery.locate("R_INC", floorKey, false, false));
            QApplication::processEvents();
            const QString what = QStringLiteral("%1 at %2").arg(n).arg(width);
            const QRect r(row->mapTo(editor.get(), QPoint(0, 0)), row->size());
            EXPECT_EQ(r.left(), 0) << what.toStdString();
            EXPECT_EQ(r.width(), editor->width()) << what.toStdString();
            EXPECT_EQ(r.bottom(), editor->height() - 1) << what.toStdString();
            EXPECT_GE(r.height(), peak->sizeHint().height()) << what.toStdString();
            if (!n) {
                EXPECT_TRUE(peak->text().isEmpty());
                continue;
            }
            ASSERT_FALSE(peak->text().isEmpty());
            ASSERT_FALSE(balance->text().isEmpty());
            EXPECT_GE(peak->width(), peak->sizeHint().width()) << what.toStdString();
            EXPECT_GE(balance->x(), peak->geometry().right() + 18) << what.toStdString();
            EXPECT_GE(balance->width(), balance->sizeHint().width()) << what.toStdString();
            EXPECT_LE(balance->geometry().right(), row->width()) << what.toStdString();
            if (!roomRowHeight)
                roomRowHeight = r.height();
            EXPECT_EQ(r.height(), roomRowHeight) << what.toStdString();
        }
    }
}

// A result field written while the row is being edited reaches the pie by itself once the events
// have run (several fields of one post are drawn once), and the pie is not left behind when read
// at once.
TEST_F(EditorFixture, PieFollowsAResultFieldWrittenDuringAnEdit)
{
    addRoom(101);
    select(101);
    QPieSeries *pie = editor->pieChart()->series();
    Table &r = doc.RoomQuery;
    r.edit();
    r.setValue("RES_LAMP", 123.0);
    r.setValue("RES_DRUGOE", 45.0);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(pie->slices().at(4)->value(), 123.0);
    EXPECT_DOUBLE_EQ(pie->slices().at(6)->value(), 45.0);
    r.setValue("RES_LAMP", 7.0);
    EXPECT_DOUBLE_EQ(editor->pieChart()->series()->slices().at(4)->value(), 7.0);
    r.cancel();
}

// The wall page shows the windows of the wall's orientation beside its area; the button takes
// them out of the wall as one undo step; without such windows it is disabled.
TEST_F(EditorFixture, WallPageShowsTheWindowsOfItsOrientationAndSubtractsThem)
{
    addRoom(101);
    southWindow(1.5);   // 2 × 1,5 × 1,2 = 3,6 m² facing south
    Table &r = doc.RoomQuery;
    r.edit();
    setChoice(r, "R_STENA1_ORIENT", "Ю");
    r.setValue("R_STENA1_SHIRINA", 6.0);
    r.setValue("R_STENA1_VYSOTA", 3.0);
    r.post();
    select(101);
    auto *label = find<QLabel>("WallWindowsArea1");
    auto *button = find<QPushButton>("SubtractWindows1");
    EXPECT_EQ(label->text(), "Окна той же ориентации: 3,6 м²");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(find<QLabel>("WallWindowsArea2")->text(), "Окна той же ориентации: 0 м²");
    EXPECT_FALSE(find<QPushButton>("SubtractWindows2")->isEnabled());

    const int steps = doc.undoJournal().stack().index();
    button->click();
    EXPECT_DOUBLE_EQ(field("R_STENA1_SHIRINA"), 4.8);   // (18 − 3,6) ÷ 3
    EXPECT_DOUBLE_EQ(field("R_STENA1_AREA"), 14.4);
    EXPECT_EQ(text("R_STENA1_AREA"), "14,4");
    EXPECT_EQ(doc.undoJournal().stack().index(), steps + 1);
    doc.undoJournal().undo();
    EXPECT_DOUBLE_EQ(field("R_STENA1_SHIRINA"), 6.0);

    // the window turned east: the south wall has none left to subtract
    find<QComboBox>("R_OKNO1_ORIENT")->setCurrentIndex(2);
    EXPECT_EQ(label->text(), "Окна той же ориентации: 0 м²");
    EXPECT_FALSE(button->isEnabled());
}
