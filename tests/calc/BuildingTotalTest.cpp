// The building total kept per room: after every kind of change of the room table it is the total
// the table's own sums give, to the last bit, and its status text is the same.

#include "calc/BuildingTotal.h"
#include "calc/HeatGainCalculator.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

const char *const kGains[] = {"RES_OKNO", "RES_STENA",  "RES_KROVLJA", "RES_PEOPLE",
                              "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE"};

struct Rooms {
    Table t{QStringLiteral("RoomQuery")};
    int floorKey = 0;

    Rooms()
    {
        defineRoomQuery(t);
        t.append();
        t.setValue(QStringLiteral("R_PARENT"), 0);
        t.setValue(QStringLiteral("R_NUMNAME"), QStringLiteral("1 этаж"));
        t.post();
        floorKey = t.value(QStringLiteral("R_INC")).toInt();
    }
    // Gains with three decimals, so the sums come near the ties of the rounding to 0.01.
    void addRoom(int number)
    {
        t.append();
        t.setValue(QStringLiteral("R_PARENT"), floorKey);
        t.setValue(QStringLiteral("R_NUM"), number);
        t.setValue(QStringLiteral("R_NUMNAME"), QString::number(number));
        for (int i = 0; i < 7; ++i)
            t.setValue(QString::fromLatin1(kGains[i]), number * 1.005 + i * 0.125);
        t.post();
    }
    void setGain(int number, const char *field, const QVariant &v)
    {
        ASSERT_TRUE(t.locate(QStringLiteral("R_NUM"), number, false, false));
        t.edit();
        t.setValue(QString::fromLatin1(field), v);
        t.post();
    }
};

}   // namespace

TEST(BuildingTotal, EqualsTheTablesOwnSumsAfterEveryKindOfChange)
{
    Rooms r;
    BuildingTotal kept(r.t);
    auto same = [&](const char *step) {
        EXPECT_EQ(kept.total(), HeatGainCalculator::buildingTotal(r.t)) << step;
        EXPECT_EQ(kept.status(QLocale::c()), HeatGainCalculator::buildingTotalStatus(r.t, QLocale::c())) << step;
    };
    same("a floor, no room");
    for (int n = 1; n <= 12; ++n)
        r.addRoom(n * 3);
    same("rooms added");
    ASSERT_TRUE(kept.total().has_value());

    r.setGain(9, "RES_OKNO", 1234.567);
    same("a post of one room's result");
    r.setGain(9, "RES_LAMP", QVariant());
    same("a result emptied");
    r.setGain(12, "R_NUM", 100);   // the room moves to the end
    same("a room renumbered");
    r.setGain(100, "RES_DRUGOE", 0.005);
    same("a post of the moved room");

    // undo puts another row back while the current one is being edited
    ASSERT_TRUE(r.t.locate(QStringLiteral("R_NUM"), 6, false, false));
    const Bookmark six = r.t.bookmark();
    QVector<QVariant> values;
    for (int i = 0; i < r.t.fieldCount(); ++i)
        values.push_back(r.t.value(i));
    values[r.t.fieldIndex(QStringLiteral("RES_STENA"))] = 777.777;
    ASSERT_TRUE(r.t.locate(QStringLiteral("R_NUM"), 15, false, false));
    r.t.edit();
    r.t.setValue(QStringLiteral("RES_STENA"), 5.0);
    ASSERT_TRUE(r.t.restoreRowValues(six, values));
    same("another row put back during an edit");

    // a walk over the rooms with the views frozen
    r.t.disableControls();
    for (int n : {3, 21, 27}) {
        ASSERT_TRUE(r.t.locate(QStringLiteral("R_NUM"), n, false, false));
        r.t.edit();
        r.t.setValue(QStringLiteral("RES_PEOPLE"), n * 10.001);
        r.t.post();
    }
    r.t.enableControls();
    same("a frozen walk");

    // the total is over every row, whatever the view shows
    r.t.setFilterText(QStringLiteral("[R_NUM] > 20"));
    r.t.setFiltered(true);
    same("filtered");
    r.setGain(24, "RES_KROVLJA", 3.3);
    same("a post while filtered");
    r.t.setFiltered(false);
    same("the filter off");

    ASSERT_TRUE(r.t.locate(QStringLiteral("R_NUM"), 30, false, false));
    r.t.remove();
    same("a room deleted");
    r.addRoom(2);
    same("a room inserted before the others");
    r.t.emptyTable();
    same("emptied");
    EXPECT_FALSE(kept.total().has_value());
}
