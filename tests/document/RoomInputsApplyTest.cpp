// One room's inputs given to many: the chosen groups reach every target room (not the source, not
// a floor), rates give each room its own count from its own area, each room is recalculated as an
// edit would recalculate it, and one undo puts every room row, equipment list and winter row back.
// A source value a room may not hold is refused before anything changes; a room without an area
// keeps what a rate per m² would give it, and is named.

#include "document/HeatLossData.h"
#include "document/ProjectJson.h"
#include "document/RoomInputsApply.h"
#include "document/UndoJournal.h"
#include "platform/NumberText.h"
#include "support/ShippedReferences.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::Doc;
using kelvara::test::refs;

namespace {

QJsonObject room(int inc, int parent, int number, double area, const QJsonObject &fields = {})
{
    QJsonObject r{{"R_INC", inc},        {"R_PARENT", parent}, {"R_NUM", number},
                  {"R_NAME", "Кабинет"}, {"R_TEMP", 22},       {"R_AREA", area}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Floor 1 with the source 101 (20 m², 4 people, 120 m³/h, blinds on its east window) and rooms 102
// (40 m², a west window and a skylight), 103 (10 m², no windows), 104 (no area); floor 2 with 201.
QJsonObject building()
{
    const QJsonObject source{{"R_MAN", 3},
                             {"R_WOMAN", 1},
                             {"R_ACTIV", "Работа средней тяжести"},
                             {"R_LAMPNAGRUZKA", "Средняя"},
                             {"R_LAMPINT", 40},
                             {"R_FLOW", 120},
                             {"R_TEMP", 24},
                             {"RES_DRUGOE", 250},
                             {"R_OKNO1_SHIRINA", 1.5},
                             {"R_OKNO1_VYSOTA", 1.8},
                             {"R_OKNO1_NUM", 2},
                             {"R_OKNO1_ORIENT", "В"},
                             {"R_OKNO1_ZASHITATIP", "Жалюзи"},
                             {"R_OKNO1_KS", 0.6},
                             {"R_OKNO1_KT", 0.7},
                             {"W_TEMP", 18},
                             {"W_AIR", 60}};
    const QJsonObject windows{{"R_OKNO1_SHIRINA", 2.0}, {"R_OKNO1_VYSOTA", 1.5},  {"R_OKNO1_NUM", 1},
                              {"R_OKNO1_ORIENT", "З"},  {"R_OKNO2_SHIRINA", 1.0}, {"R_OKNO2_VYSOTA", 1.0},
                              {"R_OKNO2_NUM", 1},       {"R_OKNO2_ORIENT", "Г"},  {"R_MAN", 1}};
    QJsonArray rooms{QJsonObject{{"R_INC", 1}, {"R_PARENT", 0}, {"R_NUMNAME", "Этаж 1"}},
                     QJsonObject{{"R_INC", 2}, {"R_PARENT", 0}, {"R_NUMNAME", "Этаж 2"}},
                     room(3, 1, 101, 20, source),
                     room(4, 1, 102, 40, windows),
                     room(5, 1, 103, 10),
                     room(6, 1, 104, 0, {{"R_MAN", 2}}),
                     room(7, 2, 201, 30)};
    return QJsonObject{
        {"format", "kelvara-project"}, {"version", 1}, {"project", QJsonObject{{"Город", "Казань"}}}, {"rooms", rooms}};
}

struct Project : Doc {
    Project()
    {
        importProject(building(), doc, &refs().cities());
        // the source's equipment list: two computers
        setEquipmentOf(doc.RoomEquipment, 3, EquipmentList{0.8, {{"Компьютер", 150, 1, 2, "Без локализации"}}});
    }
    Table &rq() { return doc.RoomQuery; }
    QVariant at(int number, const char *field)
    {
        EXPECT_TRUE(rq().locate(QStringLiteral("R_NUM"), number, false, false)) << number;
        return rq().value(QString::fromLatin1(field));
    }
    int inc(int number) { return at(number, "R_INC").toInt(); }
};

ApplyChoice choiceOf(std::initializer_list<RoomInputGroup> groups)
{
    ApplyChoice c;
    c.groups = groups;
    return c;
}

}   // namespace

TEST(RoomInputsApply, GroupsReachTheRoomsRecalculatedAndOneUndoPutsEverythingBack)
{
    Project p;
    const QByteArray roomsBefore = p.rq().saveToBytes();
    const QByteArray listsBefore = p.doc.RoomEquipment.saveToBytes();
    const QByteArray winterBefore = p.doc.HeatLossRooms.saveToBytes();
    ASSERT_TRUE(p.rq().locate(QStringLiteral("R_NUM"), 103, false, false));
    const Bookmark shown = p.rq().bookmark();
    const double peopleGainBefore = p.at(102, "RES_PEOPLE").toDouble();
    const double lampBefore = p.at(102, "RES_LAMP").toDouble();
    ASSERT_TRUE(p.rq().gotoBookmark(shown));

    const ApplyChoice all = choiceOf({RoomInputGroup::People, RoomInputGroup::Lighting, RoomInputGroup::OutdoorAir,
                                      RoomInputGroup::Equipment, RoomInputGroup::RoomTemperature,
                                      RoomInputGroup::Winter, RoomInputGroup::Shading});
    // the source and a floor among the targets are left out
    const QList<int> targets{p.inc(101), p.inc(102), p.inc(103), 2};
    const int source = p.inc(101);
    ASSERT_TRUE(p.rq().gotoBookmark(shown));
    const ApplyOutcome out = applyRoomInputs(p.doc, source, targets, all);
    EXPECT_EQ(out.rooms, 2);
    EXPECT_EQ(out.changed, 2);
    EXPECT_TRUE(out.summary().startsWith(QStringLiteral("Изменено помещений: 2 из 2"))) << out.summary().toStdString();
    EXPECT_EQ(p.rq().bookmark(), shown) << "the room shown stays current";

    for (const int number : {102, 103}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(p.at(number, "R_MAN").toInt(), 3);
        EXPECT_EQ(p.at(number, "R_WOMAN").toInt(), 1);
        EXPECT_EQ(p.at(number, "R_ACTIV").toString(), QStringLiteral("Работа средней тяжести"));
        EXPECT_EQ(p.at(number, "R_LAMPNAGRUZKA").toString(), QStringLiteral("Средняя"));
        EXPECT_EQ(p.at(number, "R_LAMPINT").toInt(), 40);
        EXPECT_EQ(p.at(number, "R_FLOW").toInt(), 120);
        EXPECT_EQ(p.at(number, "R_TEMP").toInt(), 24);
        EXPECT_DOUBLE_EQ(p.at(number, "RES_DRUGOE").toDouble(), 250);
        EXPECT_EQ(equipmentOf(p.doc.RoomEquipment, p.inc(number)), equipmentOf(p.doc.RoomEquipment, p.inc(101)));
        EXPECT_DOUBLE_EQ(storedHeatLossValue(p.doc, p.inc(number), QStringLiteral("W_TEMP")).toDouble(), 18);
        EXPECT_DOUBLE_EQ(storedHeatLossValue(p.doc, p.inc(number), QStringLiteral("W_AIR")).toDouble(), 60);
        // the area stays the room's own
        EXPECT_DOUBLE_EQ(p.at(number, "R_AREA").toDouble(), number == 102 ? 40 : 10);
    }
    // recalculated: the people of the new activity and count, the lighting of 40 W/m² over 40 m², the air
    EXPECT_NE(p.at(102, "RES_PEOPLE").toDouble(), peopleGainBefore);
    EXPECT_GT(p.at(102, "RES_LAMP").toDouble(), lampBefore);
    EXPECT_NE(p.at(102, "RES_VOZDUX").toDouble(), 0.0);
    // the source's people gain, per person, is what every room got per person
    EXPECT_DOUBLE_EQ(p.at(102, "RES_PEOPLE").toDouble(), p.at(101, "RES_PEOPLE").toDouble());
    // shading: every window with an area takes the source's window of its number, else its first
    EXPECT_EQ(p.at(102, "R_OKNO1_ZASHITATIP").toString(), QStringLiteral("Жалюзи"));
    EXPECT_EQ(p.at(102, "R_OKNO2_ZASHITATIP").toString(), QStringLiteral("Жалюзи"));
    EXPECT_DOUBLE_EQ(p.at(102, "R_OKNO2_KS").toDouble(), 0.6);
    EXPECT_NE(p.at(102, "R_OKNO3_ZASHITATIP").toString(), QStringLiteral("Жалюзи"));   // no window there
    EXPECT_NE(p.at(103, "R_OKNO1_ZASHITATIP").toString(), QStringLiteral("Жалюзи"));   // no windows at all
    EXPECT_EQ(p.at(201, "R_MAN").toInt(), 0);                                          // not a target

    // one step, named after the source, takes it all back
    EXPECT_EQ(p.doc.undoJournal().stack().undoText(), QStringLiteral("Применение данных помещения 101 Кабинет"));
    p.doc.undoJournal().undo();
    EXPECT_EQ(p.rq().saveToBytes(), roomsBefore);
    EXPECT_EQ(p.doc.RoomEquipment.saveToBytes(), listsBefore);
    EXPECT_EQ(p.doc.HeatLossRooms.saveToBytes(), winterBefore);
    p.doc.undoJournal().redo();
    EXPECT_EQ(p.at(103, "R_FLOW").toInt(), 120);
    EXPECT_DOUBLE_EQ(storedHeatLossValue(p.doc, p.inc(103), QStringLiteral("W_TEMP")).toDouble(), 18);

    // applied again: nothing left to change, every room still walked
    const ApplyOutcome again = applyRoomInputs(p.doc, p.inc(101), {p.inc(102), p.inc(103)}, all);
    EXPECT_EQ(again.changed, 0);
    EXPECT_EQ(again.rooms, 2);
}

TEST(RoomInputsApply, RatesGiveEachRoomItsOwnCountFromItsArea)
{
    Project p;
    // 4 people on 20 m² = 0.2 per m²; 120 m³/h for 4 people = 30 per person; 60 m³/h of winter air
    // on 20 m² = 3 per m²
    ApplyChoice c = choiceOf({RoomInputGroup::People, RoomInputGroup::OutdoorAir, RoomInputGroup::Winter});
    c.people = PeopleRate::PerArea;
    c.air = AirRate::PerPerson;
    c.winterAir = WinterAirRate::PerArea;
    const ApplyOutcome out = applyRoomInputs(p.doc, p.inc(101), {p.inc(102), p.inc(103), p.inc(104), p.inc(201)}, c);
    const struct {
        int number, men, women, flow;
        double winterAir;
    } expected[] = {
        {102, 6, 2, 240, 120},   // 40 m²: 0.15 · 40 = 6 men, 0.05 · 40 = 2 women; 8 · 30 m³/h
        {103, 2, 0, 60, 30},     // 10 m²: 1.5 men → 2 (halves to even), 0.5 women → 0
        {201, 4, 2, 180, 90},    // 30 m²: 4.5 → 4, 1.5 → 2
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(p.at(e.number, "R_MAN").toInt(), e.men);
        EXPECT_EQ(p.at(e.number, "R_WOMAN").toInt(), e.women);
        EXPECT_EQ(p.at(e.number, "R_FLOW").toInt(), e.flow);
        EXPECT_DOUBLE_EQ(storedHeatLossValue(p.doc, p.inc(e.number), QStringLiteral("W_AIR")).toDouble(), e.winterAir);
    }
    // no area: its two men stay, its air follows them (30 m³/h each), its winter air is left alone
    EXPECT_EQ(p.at(104, "R_MAN").toInt(), 2);
    EXPECT_EQ(p.at(104, "R_FLOW").toInt(), 60);
    EXPECT_TRUE(storedHeatLossValue(p.doc, p.inc(104), QStringLiteral("W_AIR")).isNull());
    ASSERT_EQ(out.notes.size(), 1);
    EXPECT_EQ(out.summary(), QStringLiteral("Изменено помещений: 4 из 4\n") + out.notes[0]);
    EXPECT_EQ(out.notes[0], QStringLiteral("104 Кабинет: нет площади, число людей не изменено; нет площади, "
                                           "воздух зимой не изменен"));

    // a rate beyond a span is held to it and named: 0.3 men per m² (3 on 10 m²) over 5000 m²
    for (const auto &[number, area] : {std::pair{101, 10.0}, std::pair{201, 5000.0}}) {
        ASSERT_TRUE(p.rq().locate(QStringLiteral("R_NUM"), number, false, false));
        p.rq().edit();
        p.rq().setValue(QStringLiteral("R_AREA"), area);
        p.rq().post();
    }
    const ApplyOutcome big = applyRoomInputs(p.doc, p.inc(101), {p.inc(201)}, choiceOf({RoomInputGroup::People}));
    EXPECT_EQ(p.at(201, "R_MAN").toInt(), 3) << "as they stand unless a rate is chosen";
    c.groups = {RoomInputGroup::People};
    const ApplyOutcome held = applyRoomInputs(p.doc, p.inc(101), {p.inc(201)}, c);
    EXPECT_EQ(p.at(201, "R_MAN").toInt(), 1000);
    EXPECT_EQ(p.at(201, "R_WOMAN").toInt(), 500);
    EXPECT_TRUE(big.notes.isEmpty());
    EXPECT_EQ(held.notes,
              QStringList{QStringLiteral("201 Кабинет: R_MAN ограничено значением %1").arg(formatGrouped(1000))});
    // many remarks: the first ten and how many more
    ApplyOutcome many;
    many.rooms = many.changed = 12;
    for (int i = 0; i < 12; ++i)
        many.notes << QStringLiteral("%1: нет площади").arg(i);
    EXPECT_TRUE(many.summary().endsWith(QStringLiteral("9: нет площади\n... и еще замечаний: 2")))
        << many.summary().toStdString();
}

TEST(RoomInputsApply, WhatTheSourceCannotGiveIsRefusedBeforeAnythingChanges)
{
    Project p;
    const QByteArray before = p.rq().saveToBytes();
    const auto refused = [&](int source, const ApplyChoice &c) {
        const auto why = applyRefusal(p.doc, source, c);
        EXPECT_THROW(applyRoomInputs(p.doc, source, {p.inc(102), p.inc(103)}, c), TableError);
        EXPECT_EQ(p.rq().saveToBytes(), before);
        return why.value_or(QString());
    };
    ApplyChoice perArea = choiceOf({RoomInputGroup::People});
    perArea.people = PeopleRate::PerArea;
    EXPECT_EQ(refused(p.inc(104), perArea),
              QStringLiteral("Данные не применены: у помещения 104 Кабинет нет площади."));
    ApplyChoice perPerson = choiceOf({RoomInputGroup::OutdoorAir});
    perPerson.air = AirRate::PerPerson;
    EXPECT_EQ(refused(p.inc(103), perPerson),
              QStringLiteral("Данные не применены: в помещении 103 Кабинет нет людей."));
    EXPECT_EQ(refused(p.inc(103), choiceOf({RoomInputGroup::Shading})),
              QStringLiteral("Данные не применены: у помещения 103 Кабинет нет окон с площадью."));
    EXPECT_EQ(refused(p.inc(101), ApplyChoice{}), QStringLiteral("Не выбраны данные для применения."));
    EXPECT_FALSE(refused(1, choiceOf({RoomInputGroup::Lighting})).isEmpty());   // a floor is no source

    // a temperature an older file let through, outside the span a room may be given
    p.rq().beforePost = nullptr;
    ASSERT_TRUE(p.rq().locate(QStringLiteral("R_NUM"), 101, false, false));
    p.rq().edit();
    p.rq().setValue(QStringLiteral("R_TEMP"), 35);
    p.rq().post();
    const QByteArray withHotSource = p.rq().saveToBytes();
    const auto why = applyRefusal(p.doc, p.inc(101), choiceOf({RoomInputGroup::RoomTemperature}));
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, QStringLiteral("Данные не применены: у помещения 101 Кабинет значение R_TEMP = 35 вне допустимого "
                                   "диапазона от 14 до 28."));
    EXPECT_THROW(applyRoomInputs(p.doc, p.inc(101), {p.inc(102)}, choiceOf({RoomInputGroup::RoomTemperature})),
                 TableError);
    EXPECT_EQ(p.rq().saveToBytes(), withHotSource);
}

// The winter inputs are undone with the room's other rows: a value typed on their page is a step
// of its own, named after the room, and an undo gives the page its old value back.
TEST(RoomInputsApply, AWinterInputTypedOnItsPageIsAnUndoStepOfItsRoom)
{
    Project p;
    const int room = p.inc(102);
    int told = 0;
    QObject::connect(&p.doc, &ProjectDocument::heatLossChanged, [&told] { ++told; });
    setHeatLossValue(p.doc, room, QStringLiteral("W_TEMP"), 16.0);
    EXPECT_EQ(p.doc.undoJournal().stack().undoText(), QStringLiteral("Теплопотери помещения 102"));
    p.doc.undoJournal().undo();
    EXPECT_TRUE(storedHeatLossValue(p.doc, room, QStringLiteral("W_TEMP")).isNull());
    EXPECT_EQ(told, 2);   // the page follows the undo as it followed the edit
    p.doc.undoJournal().redo();
    EXPECT_DOUBLE_EQ(storedHeatLossValue(p.doc, room, QStringLiteral("W_TEMP")).toDouble(), 16.0);
}
