// Records a room keeps beside its fields: the equipment list of its other gains goes with the room
// through save and open (a file without the record opens with no lists), copy, undo and JSON, and
// is listed in the room report; the floor label of a room is the name of its floor, whether the
// room was added beside another room or the file said otherwise.

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/UndoJournal.h"
#include "model/DataFile.h"
#include "model/RoomEquipment.h"
#include "reports/RoomInputs.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"
#include "support/ShippedReferences.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::refs;
using kelvara::test::ScriptedPrompt;

namespace {

struct Doc {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Doc() { refs().attach(doc); }

    // A project of Казань with floor "1 этаж" and rooms 101 and 102 (added while 101 was selected).
    void build()
    {
        ASSERT_TRUE(const_cast<Table &>(refs().cities()).locate("City", "Казань", false, false));
        doc.beginNewProject();
        doc.confirmNewProject(refs().cities(), true);
        doc.addFloor("1 этаж");
        const auto floor = doc.beginAddRoom();
        ASSERT_TRUE(floor);
        ASSERT_TRUE(doc.addRoom(101, "Кабинет", 22, *floor).added);
        ASSERT_TRUE(doc.RoomQuery.locate("R_NUM", 101, false, false));
        const auto beside = doc.beginAddRoom();
        ASSERT_TRUE(beside);
        // the caller's text is what an earlier version passed: the selected room's caption
        ASSERT_TRUE(doc.addRoom(102, "Кабинет", 22, doc.RoomQuery.asString("R_NUMNAME")).added);
    }
    int key(int number)
    {
        EXPECT_TRUE(doc.RoomQuery.locate("R_NUM", number, false, false));
        return doc.RoomQuery.value("R_INC").toInt();
    }
};

EquipmentList sampleList()
{
    EquipmentList list;
    list.nonSimultaneity = 0.8;
    list.items = {{"Компьютер", 150, 1, 2, "Без локализации"}, {"Принтер", 300, 0.5, 1, "Общеобменной вентиляцией"}};
    return list;
}

// The list as the dialog's "ОК" stores it: with the room's gain, in one undo step.
void giveList(ProjectDocument &doc, int number, const EquipmentList &list, double gain)
{
    UndoJournal::Step step(doc.undoJournal(), "Дополнительные источники");
    ASSERT_TRUE(doc.RoomQuery.locate("R_NUM", number, false, false));
    setEquipmentOf(doc.RoomEquipment, doc.RoomQuery.value("R_INC").toInt(), list);
    doc.RoomQuery.edit();
    doc.RoomQuery.setValue("RES_DRUGOE", gain);
    doc.RoomQuery.post();
}

}   // namespace

TEST(RoomEquipment, ListGoesWithTheRoomThroughSaveOpenCopyAndUndo)
{
    QTemporaryDir dir;
    Doc d;
    d.build();
    const QString plain = dir.filePath("plain.qtx2");
    d.doc.SaveProject(plain);
    // a project without lists writes no record of them, and opens with none
    {
        QByteArray bytes = test::readAll(plain);
        TDataFile file(&bytes);
        EXPECT_FALSE(file.ValueExists("DataSet", "RoomEquipment"));
    }

    giveList(d.doc, 101, sampleList(), 372);
    EXPECT_TRUE(d.doc.undoJournal().canUndo());
    d.doc.undoJournal().undo();
    EXPECT_TRUE(equipmentOf(d.doc.RoomEquipment, d.key(101)).isEmpty()) << "the list goes back with the gain";
    EXPECT_EQ(d.doc.RoomQuery.value("RES_DRUGOE").toDouble(), 0.0);
    d.doc.undoJournal().redo();
    EXPECT_EQ(equipmentOf(d.doc.RoomEquipment, d.key(101)), sampleList());

    // a copy takes the list; a deleted room's list is not saved
    ASSERT_TRUE(d.doc.RoomQuery.locate("R_NUM", 101, false, false));
    d.doc.copyRoom();
    ASSERT_TRUE(d.doc.RoomQuery.locate("R_NUM", 103, false, false));
    EXPECT_EQ(equipmentOf(d.doc.RoomEquipment, d.key(103)), sampleList());
    EXPECT_EQ(d.doc.RoomQuery.value("RES_DRUGOE").toDouble(), 372.0);
    const int deleted = d.key(103);
    d.doc.deleteRoom();
    ASSERT_FALSE(d.doc.RoomQuery.locate("R_NUM", 103, false, false));

    const QString file = dir.filePath("lists.qtx2");
    d.doc.SaveProject(file);
    Doc opened;
    ASSERT_TRUE(opened.doc.LoadProject(file)) << opened.prompt.lastText().toStdString();
    EXPECT_EQ(equipmentOf(opened.doc.RoomEquipment, opened.key(101)), sampleList());
    EXPECT_TRUE(equipmentOf(opened.doc.RoomEquipment, deleted).isEmpty());
    EXPECT_EQ(opened.doc.RoomEquipment.rowCount(), 2);
    EXPECT_FALSE(opened.doc.modified());

    // a list emptied is gone from the file saved over the old one
    giveList(opened.doc, 101, {}, 0);
    opened.doc.SaveProject(file);
    Doc again;
    ASSERT_TRUE(again.doc.LoadProject(file));
    EXPECT_EQ(again.doc.RoomEquipment.rowCount(), 0);

    // the file of a project without lists opens into an empty list table, also after one with lists
    ASSERT_TRUE(opened.doc.LoadProject(plain));
    EXPECT_EQ(opened.doc.RoomEquipment.rowCount(), 0);
}

TEST(RoomEquipment, DamagedListRecordIsRefusedAndTheOpenProjectStays)
{
    QTemporaryDir dir;
    Doc d;
    d.build();
    giveList(d.doc, 101, sampleList(), 372);
    const QString file = dir.filePath("p.qtx2");
    d.doc.SaveProject(file);
    {
        Table bad;
        defineRoomEquipment(bad);
        bad.append();
        bad.setValue("R_INC", 2);
        bad.setValue("NAME", "Компьютер");
        bad.setValue("KOLVO", 5000);
        bad.post();
        TDataFile f(file);
        f.WriteStream("DataSet", "RoomEquipment", bad.saveToBytes());
    }
    Doc other;
    other.build();
    EXPECT_FALSE(other.doc.LoadProject(file));
    EXPECT_TRUE(other.prompt.lastText().contains("KOLVO")) << other.prompt.lastText().toStdString();
    EXPECT_TRUE(other.doc.RoomQuery.locate("R_NUM", 102, false, false));
}

TEST(RoomEquipment, JsonCarriesTheListAndAListAloneGivesTheGain)
{
    Doc d;
    d.build();
    giveList(d.doc, 101, sampleList(), 372);
    const QJsonObject out = exportProject(d.doc);
    QJsonObject listed;
    for (const QJsonValue &v : out["rooms"].toArray())
        if (v.toObject().value("R_NUM").toInt() == 101)
            listed = v.toObject();
    const QJsonObject equipment = listed.value("equipment").toObject();
    EXPECT_EQ(equipment.value("KNEODN").toDouble(), 0.8);
    ASSERT_EQ(equipment.value("items").toArray().size(), 2);
    EXPECT_EQ(equipment["items"][1]["LOKAL"].toString(), "Общеобменной вентиляцией");

    Doc back;
    importProject(out, back.doc);
    EXPECT_EQ(equipmentOf(back.doc.RoomEquipment, back.key(101)), sampleList());
    EXPECT_EQ(exportProject(back.doc), out);

    // without RES_DRUGOE the list gives it: (2 × 150 × 1 + 300 × 0,25 × 0,5) × 0,8 = 270
    QJsonObject noGain = out;
    QJsonArray rooms = noGain["rooms"].toArray();
    for (int i = 0; i < rooms.size(); ++i) {
        QJsonObject r = rooms[i].toObject();
        if (r.value("R_NUM").toInt() == 101) {
            r.remove("RES_DRUGOE");
            rooms[i] = r;
        }
    }
    noGain["rooms"] = rooms;
    Doc computed;
    importProject(noGain, computed.doc);
    computed.key(101);
    EXPECT_DOUBLE_EQ(computed.doc.RoomQuery.value("RES_DRUGOE").toDouble(), 270.0);

    // a list that cannot be is refused naming the room and the field
    const struct {
        QJsonValue items;
        const char *message;
    } refused[] = {
        {QJsonArray{QJsonObject{{"NAME", "Компьютер"}, {"TEPLO", 150}, {"KOLVO", 0}}}, "KOLVO"},
        {QJsonArray{QJsonObject{{"NAME", "Компьютер"}, {"TEPLO", 150}, {"KOLVO", 1}, {"LOKAL", "Окном"}}}, "LOKAL"},
        {QJsonArray{QJsonObject{{"NAME", ""}, {"TEPLO", 150}, {"KOLVO", 1}}}, "NAME"},
        {QJsonArray{QJsonObject{{"NAME", "Компьютер"}, {"KOLVO", 1}}}, "TEPLO"},
        {QJsonValue("много"), "items"},
    };
    for (const auto &c : refused) {
        QJsonObject bad = out;
        QJsonArray rs = bad["rooms"].toArray();
        for (int i = 0; i < rs.size(); ++i) {
            QJsonObject r = rs[i].toObject();
            if (r.value("R_NUM").toInt() == 101) {
                r["equipment"] = QJsonObject{{"items", c.items}};
                rs[i] = r;
            }
        }
        bad["rooms"] = rs;
        Doc target;
        target.build();
        try {
            importProject(bad, target.doc);
            ADD_FAILURE() << c.message;
        } catch (const ProjectJsonError &e) {
            EXPECT_TRUE(e.message().contains("помещение 101")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_TRUE(target.doc.RoomQuery.locate("R_NUM", 102, false, false));
    }
}

TEST(RoomEquipment, RoomReportListsTheEquipment)
{
    Doc d;
    d.build();
    giveList(d.doc, 101, sampleList(), 372);
    ASSERT_TRUE(d.doc.RoomQuery.locate("R_NUM", 101, false, false));
    const auto lines = roomInputLines(d.doc.RoomQuery, equipmentOf(d.doc.RoomEquipment, d.key(101)));
    QStringList text;
    for (const InputLine &l : lines)
        text << l.element + "|" + l.name + "|" + l.value;
    const QString all = text.join('\n');
    EXPECT_TRUE(all.contains("|Компьютер|2 шт × 150 Вт; Без локализации (Kлок 1); Kτ 1")) << all.toStdString();
    EXPECT_TRUE(all.contains("|Принтер|1 шт × 300 Вт; Общеобменной вентиляцией")) << all.toStdString();
    EXPECT_TRUE(all.contains("|Коэффициент неодновременности работы|0")) << all.toStdString();
}

TEST(FloorLabel, RoomAddedBesideARoomIsLabelledWithItsFloorAndFilesAreRepaired)
{
    QTemporaryDir dir;
    Doc d;
    d.build();
    d.key(102);
    EXPECT_EQ(d.doc.RoomQuery.value("R_ETAZH").toString(), "1 этаж");
    // the new-room dialog is offered the floor, not the selected room
    EXPECT_EQ(d.doc.beginAddRoom().value_or(QString()), "1 этаж");

    // a renamed floor relabels its rooms
    ASSERT_TRUE(d.doc.RoomQuery.locate("R_NUMNAME", "1 этаж", false, false));
    d.doc.renameFloor("Первый этаж");
    d.key(101);
    EXPECT_EQ(d.doc.RoomQuery.value("R_ETAZH").toString(), "Первый этаж");

    // a file holding a room's caption as the label is repaired on open, without becoming modified
    d.key(102);
    d.doc.RoomQuery.edit();
    d.doc.RoomQuery.setValue("R_ETAZH", "101 Кабинет");
    d.doc.RoomQuery.post();
    const QString file = dir.filePath("p.qtx2");
    d.doc.SaveProject(file);
    Doc opened;
    ASSERT_TRUE(opened.doc.LoadProject(file));
    opened.key(102);
    EXPECT_EQ(opened.doc.RoomQuery.value("R_ETAZH").toString(), "Первый этаж");
    EXPECT_FALSE(opened.doc.modified());

    // JSON: the label follows the floor whatever the document says
    QJsonObject json = exportProject(d.doc);
    Doc imported;
    importProject(json, imported.doc);
    imported.key(102);
    EXPECT_EQ(imported.doc.RoomQuery.value("R_ETAZH").toString(), "Первый этаж");
}

TEST(ModifiedFlag, SelectingRoomsChangesNothingAndEveryChangeMarksTheProject)
{
    QTemporaryDir dir;
    Doc d;
    d.build();
    const QString file = dir.filePath("p.qtx2");
    d.doc.SaveProject(file);
    Doc opened;
    ASSERT_TRUE(opened.doc.LoadProject(file));
    ASSERT_FALSE(opened.doc.modified());
    Table &rooms = opened.doc.RoomQuery;
    rooms.first();
    rooms.last();
    opened.key(102);
    opened.key(101);
    EXPECT_FALSE(opened.doc.modified()) << "a room selected is no change";
    // close asks nothing
    EXPECT_TRUE(opened.doc.AskSaveChanges());
    EXPECT_TRUE(opened.prompt.messages.empty());

    // a field set, a room deleted, a list given: each marks the project
    rooms.edit();
    rooms.setValue("R_AREA", 20.0);
    rooms.post();
    EXPECT_TRUE(opened.doc.modified());
    ASSERT_TRUE(opened.doc.LoadProject(file));
    opened.key(102);
    opened.doc.deleteRoom();
    EXPECT_TRUE(opened.doc.modified());
    ASSERT_TRUE(opened.doc.LoadProject(file));
    {
        UndoJournal::Step step(opened.doc.undoJournal(), "Дополнительные источники");
        setEquipmentOf(opened.doc.RoomEquipment, opened.key(101), sampleList());
    }
    EXPECT_TRUE(opened.doc.modified());
    // and undoing back to the saved state clears the mark
    opened.doc.undoJournal().undo();
    EXPECT_FALSE(opened.doc.modified());
}
