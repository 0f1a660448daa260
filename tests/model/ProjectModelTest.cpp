// The project records: RoomQuery layout, calculated areas and total, aggregates, sort and filter,
// the floor detail link, choice lists with their derived values, and the climate record reset.

#include "model/ProjectModel.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Floors live in the rooms table as rows with R_PARENT 0. The floors table follows the current
// room through R_PARENT.
struct Project {
    Table rooms;
    Table floors;
    Project()
    {
        defineRoomQuery(rooms);
        defineEtazhDataSet(floors, &rooms);
    }
    int addFloor(const QString &name)
    {
        rooms.append();
        rooms.setValue("R_PARENT", 0);
        rooms.setValue("R_NUMNAME", name);
        // R_INC is read before post, so the auto-increment key already exists after append.
        const int key = rooms.value("R_INC").toInt();
        rooms.post();
        // The master link is cleared while the floor row is added and restored afterwards, so the
        // new row is not bound to the current room.
        floors.setMasterField(QString());
        floors.append();
        floors.setValue("E_IND", key);
        floors.setValue("E_NAME", name);
        floors.post();
        floors.setMasterField("R_PARENT");
        return key;
    }
    void addRoom(int floor, int num, double okno)
    {
        rooms.append();
        rooms.setValue("R_PARENT", floor);
        rooms.setValue("R_NUM", num);
        rooms.setValue("R_NAME", "Офис");
        rooms.setValue("R_NUMNAME", QString("%1 Офис").arg(num));
        rooms.setValue("RES_OKNO", okno);
        rooms.post();
    }
};

}   // namespace

TEST(ProjectModel, RoomQueryLayoutStartsAsStored)
{
    Table t;
    defineRoomQuery(t);
    EXPECT_EQ(t.fieldDef(0).name, "R_INC");
    EXPECT_EQ(t.fieldDef(0).type, FieldType::AutoInc);
    EXPECT_EQ(t.fieldDef(2).name, "R_NUMNAME");
    EXPECT_EQ(t.fieldDef(2).size, 54);
    EXPECT_EQ(t.fieldDef(33).name, "R_STENA1_ORIND");
    EXPECT_EQ(t.fieldDef(42).name, "R_STENA2_ORIND");
    EXPECT_EQ(t.fieldDef(60).name, "R_OKNO1_ORIND");
    EXPECT_EQ(t.fieldDef(72).name, "R_OKNO1_ZASHITATIP");
    EXPECT_EQ(t.fieldDef(99).name, "R_ETAZH");
    EXPECT_TRUE(t.fieldDef(100).isCalculated());
    EXPECT_EQ(t.fieldDef(100).name, "RES_ITOG");
    EXPECT_EQ(t.fieldCount(), 107);
    // The filter text comes with the layout but stays off until it is enabled.
    EXPECT_EQ(t.filterText(), "[R_PARENT] <>  0");
    EXPECT_FALSE(t.isFiltered());
    ASSERT_EQ(t.aggregateCount(), 7);
    EXPECT_EQ(t.aggregateDef(6).caption, "Прочие теплопритоки:");
    EXPECT_EQ(t.aggregateDef(3).expression, "SUM(RES_VOZDUX)");

    t.append();
    // append fills these field defaults, while other fields such as R_OKNO2_KT stay null.
    EXPECT_EQ(t.value("R_LAMPINT").toInt(), 10);
    EXPECT_EQ(t.value("R_KROV_INDX").toDouble(), 1.0);
    EXPECT_EQ(t.value("R_STENA3_KOMEGA").toDouble(), 1.0);
    EXPECT_TRUE(t.value("R_OKNO2_KT").isNull());
    EXPECT_TRUE(t.value("R_FLOWTEMP").isNull());
    EXPECT_EQ(t.value("RES_ITOG").toDouble(), 0.0) << "seven zero gains make a zero total";
    t.clearValue("RES_LAMP");
    // Once one of its gains is null, the total is null rather than the sum of the rest.
    EXPECT_TRUE(t.value("RES_ITOG").isNull());
    t.setValue("R_OKNO1_SHIRINA", 1.2);
    t.setValue("R_OKNO1_VYSOTA", 1.5);
    t.setValue("R_OKNO1_NUM", 4);
    // 1.2 × 1.5 = 1.8; the count of 4 is not multiplied in.
    EXPECT_DOUBLE_EQ(t.value("R_OKNO1_AREA").toDouble(), 1.8) << "area of one window";
    EXPECT_THROW(t.setValue("R_OKNO1_UGOL", 91), TableRangeError);
    EXPECT_THROW(t.setValue("R_NUM", 1000), TableRangeError);
}

TEST(ProjectModel, FloorsSortFirstDetailShowsRoomsFloorAndAggregatesCountRooms)
{
    Project p;
    const int f1 = p.addFloor("1 этаж");
    const int f2 = p.addFloor("2 этаж");
    p.addRoom(f2, 201, 100.5);
    p.addRoom(f1, 101, 10.25);
    p.addRoom(f1, 102, 1.0);
    // Floors, whose R_NUM is null, sort first, so the order is the two floors and then rooms 101,
    // 102 and 201. Record numbers count from 1, so record 3 is room 101.
    p.rooms.first();
    EXPECT_EQ(p.rooms.value("R_NUMNAME").toString(), "1 этаж");
    EXPECT_TRUE(p.rooms.value("R_NUM").isNull());
    // The detail shows the floor whose E_IND equals the current row's R_PARENT. A floor row has 0
    // there, so nothing matches.
    EXPECT_EQ(p.floors.rowCount(), 0) << "a floor row shows no floor name";
    p.rooms.setRecNo(3);
    EXPECT_EQ(p.rooms.value("R_NUM").toInt(), 101);
    ASSERT_EQ(p.floors.rowCount(), 1);
    EXPECT_EQ(p.floors.value("E_NAME").toString(), "1 этаж");
    // The window gains of the three rooms: 100.5 + 10.25 + 1.0 = 111.75.
    EXPECT_DOUBLE_EQ(p.rooms.aggregateValue(0).toDouble(), 111.75);

    // the copy command's search: last room of one floor under "[R_PARENT] = key"
    p.rooms.setFilterText(QString("[R_PARENT] = %1").arg(f1));
    ASSERT_TRUE(p.rooms.findLast());
    EXPECT_EQ(p.rooms.value("R_NUM").toInt(), 102);
    p.rooms.setFilterText(QString("[R_PARENT] = %1").arg(f2));
    ASSERT_TRUE(p.rooms.findLast());
    EXPECT_EQ(p.rooms.value("R_NUM").toInt(), 201);

    // deleting every room leaves floors and zero sums
    while (p.rooms.locate("R_NAME", "Офис"))
        p.rooms.remove();
    EXPECT_EQ(p.rooms.rowCount(), 2);
    EXPECT_DOUBLE_EQ(p.rooms.aggregateValue(0).toDouble(), 0.0);
}

TEST(ProjectModel, ChoicesSetTheirDerivedValues)
{
    Table t;
    defineRoomQuery(t);
    t.append();
    struct Case {
        const char *field;
        const char *item;
        const char *derived;
        double value;
    };
    const Case cases[] = {
        {"R_LAMPNAGRUZKA", "Слабая", "R_LAMPINT", 25},
        {"R_LAMPNAGRUZKA", "Иное", "R_LAMPINT", 25},   // "Иное" keeps the typed value
        {"R_LAMPNAGRUZKA", "Максимальная", "R_LAMPINT", 70},
        {"R_KROV_TIP", "Чердачная хорошо проветриваемая кровля", "R_KROV_INDY", 0.75},
        {"R_KROV_POKR", "Белая кровля", "R_KROV_INDX", 0.55},
        {"R_KROV_POKR", "Загрязненная", "R_KROV_INDX", 1.0},
        {"R_KROV_POKR", "Голубая кровля", "R_KROV_INDX", 0.8},
        {"R_STENA3_TIP", "Кремовая стена", "R_STENA3_KOMEGA", 0.63},
        {"R_STENA2_TIP", "Стена из натурального бетона", "R_STENA2_KOMEGA", 0.8},
        {"R_STENA1_ORIENT", "ЮЗ", "R_STENA1_ORIND", 5},
        {"R_OKNO2_ORIENT", "Г", "R_OKNO2_ORIND", 8},
    };
    for (const Case &c : cases) {
        // setChoice stores the item and also sets the derived field that goes with it.
        setChoice(t, c.field, QString::fromUtf8(c.item));
        EXPECT_EQ(t.value(c.field).toString(), QString::fromUtf8(c.item));
        EXPECT_DOUBLE_EQ(t.value(c.derived).toDouble(), c.value) << c.field << " " << c.item;
    }
    EXPECT_EQ(t.value("R_STENA1_KOMEGA").toDouble(), 1.0) << "other walls unchanged";
    EXPECT_EQ(choices::lampPlace().at(3), "Лампы установлены вне пределов помещения");
    EXPECT_EQ(choices::windowOrientation().size(), 9);
}

TEST(ProjectModel, ClimateRecordResetKeepsFileVersion)
{
    TProjectData d;
    d.IsClear = false;
    d.CShirota = 56;
    d.T_nar = 23.8;
    d.ProjectName = "Безымянный";
    d.FileVersion = 3;
    // reset clears the climate values shown here and sets IsClear, but leaves FileVersion as it
    // is.
    d.reset();
    EXPECT_TRUE(d.IsClear);
    EXPECT_EQ(d.CShirota, 0);
    EXPECT_EQ(d.T_nar, 0.0);
    EXPECT_TRUE(d.ProjectName.isEmpty());
    EXPECT_EQ(d.FileVersion, 3.0);
}

TEST(ProjectModel, LoadedTablesMustMatchTheLayout)
{
    Table a, b, c;
    defineRoomQuery(a);
    defineRoomQuery(b);
    defineQueryProjectData(c);
    EXPECT_TRUE(sameStoredLayout(a, b));
    QString why;
    EXPECT_FALSE(sameStoredLayout(a, c, &why));
    EXPECT_FALSE(why.isEmpty());
    // A save and load round trip keeps the stored layout and brings back the sort field R_NUM.
    b.loadFromBytes(a.saveToBytes());
    EXPECT_TRUE(sameStoredLayout(a, b));
    EXPECT_EQ(b.sortField(), "R_NUM");
}
