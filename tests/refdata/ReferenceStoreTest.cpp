// The reference store: every Xml_db file loads with its layout's field list; an empty folder gives
// empty kept tables that are created on close; untouched files stay byte-identical, edited ones
// change; load failures are reported per owner; a folder that cannot be written loses nothing silently.

#include "refdata/ConstructionK.h"
#include "refdata/ReferenceStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace kelvara;

namespace {

QString realData() { return test::sourcePath(QStringLiteral("data/Xml_db")); }

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList({QStringLiteral("*.xml")}, QDir::Files))
        QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
}

std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> out;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        out[f] = test::readAll(QDir(folder).filePath(f));
    return out;
}

QStringList fieldNames(const Table &t)
{
    QStringList out;
    for (const FieldDef &f : t.fields())
        out << f.name;
    return out;
}

struct StoreFixture : ::testing::Test {
    QTemporaryDir dir;
    QTemporaryDir fallback;
    test::ScriptedPrompt prompt;
    std::unique_ptr<ReferenceStore> store;

    QString folder() const { return dir.filePath(QStringLiteral("Xml_db")); }
    void makeStore()
    {
        store = std::make_unique<ReferenceStore>(&prompt);
        store->setDataFolder(folder());
        store->setFallbackFolder(fallback.filePath(QStringLiteral("copy")));
    }
};

}   // namespace

TEST(ConstructionK, FollowsWindSpeed)
{
    EXPECT_DOUBLE_EQ(OuterSurfaceAlpha(0), 5.8);
    EXPECT_DOUBLE_EQ(OuterSurfaceAlpha(3), 25.9);
    EXPECT_DOUBLE_EQ(ConstructionK(2.0, 3), 0.46);
    EXPECT_DOUBLE_EQ(ConstructionK(std::nullopt, 3), 6.51);
    EXPECT_DOUBLE_EQ(ConstructionK(0.0, 3), 6.51);
    EXPECT_DOUBLE_EQ(ConstructionK(3.0, 3), 0.32);
}

TEST_F(StoreFixture, EveryRealFileLoadsWithItsLayout)
{
    copyFolder(realData(), folder());
    makeStore();
    store->setWindSpeed(3);
    store->open();
    EXPECT_TRUE(prompt.messages.empty()) << prompt.lastText().toStdString();
    std::set<QString> seen;
    for (ReferenceTable *t : store->tables()) {
        SCOPED_TRACE(t->fileName().toStdString());
        seen.insert(t->fileName());
        ASSERT_EQ(t->loadState(), ReferenceTable::LoadState::Loaded) << t->loadError().toStdString();
        QStringList expected;
        for (const FieldDef &f : t->layout().fields)
            expected << f.name;
        if (t->fileName() == u"db_tip_svetoproz.xml")
            expected << QStringLiteral("Kzatenenija");   // the optional fourth glazing column
        EXPECT_EQ(fieldNames(*t), expected);
        for (const FieldDef &def : t->layout().fields) {
            const FieldDef &got = t->fieldDef(t->fieldIndexOrThrow(def.name));
            EXPECT_EQ(got.type, def.type) << def.name.toStdString();
            EXPECT_EQ(got.size, def.size) << def.name.toStdString();
            EXPECT_EQ(got.isCalculated(), def.isCalculated()) << def.name.toStdString();
        }
        if (t->fileName() != u"db_addressbook.xml")   // the address book starts empty
            EXPECT_GT(t->rowCount(), 0);
    }
    // people_1..3 are opened by activity; the store itself holds one of them at a time
    EXPECT_EQ(seen.size(), size_t(ReferenceLayouts::allFiles().size() - 3));

    EXPECT_GE(store->cities().rowCount(), 80);
    EXPECT_TRUE(store->cities().isReadOnly());
    for (int band : ReferenceLayouts::kSolarBands) {
        ReferenceTable *t = store->solarTable(band);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->rowCount(), 13) << band;
        for (int r = 0; r < 13; ++r)
            EXPECT_EQ(t->valueAt(r, 0).toInt(), 6 + r);
    }
    EXPECT_EQ(store->solarTable(36), nullptr);
    for (int a = 0; a < 4; ++a) {
        ASSERT_TRUE(store->loadPeople(a));
        ReferenceTable &p = store->peopleSet();
        EXPECT_EQ(p.fileName(), ReferenceLayouts::peopleFile(a));
        for (int temp = 14; temp <= 28; ++temp)
            EXPECT_TRUE(p.locate(QStringLiteral("Temp"), temp, true, false)) << a << " " << temp;
    }
    // K_TP at position 1 follows the wind speed
    ReferenceTable &walls = store->walls();
    EXPECT_EQ(walls.fieldDef(1).name, QStringLiteral("K_TP"));
    walls.first();
    const double r = walls.asFloat(QStringLiteral("RATIO_L"));
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), ConstructionK(r, 3));
    store->setWindSpeed(0);
    EXPECT_DOUBLE_EQ(walls.value(1).toDouble(), ConstructionK(r, 0));
    // sorted views
    EXPECT_EQ(store->glazingStatus(), QStringLiteral("Загружен: ") + QDir::toNativeSeparators(store->filePath(
                                                                         QStringLiteral("db_tip_svetoproz.xml"))));
    EXPECT_EQ(store->cityEditorCaption(),
              QStringLiteral("Редактирование базы данных городов. Количество городов в базе: %1")
                  .arg(store->cities().rowCount()));
}

TEST_F(StoreFixture, UntouchedFilesStayByteIdenticalAndAnEditedOneChanges)
{
    copyFolder(realData(), folder());
    const auto before = snapshot(folder());
    makeStore();
    store->open();
    store->reopenMaterials();   // a showing of the materials dialog
    store->reopenNewRoomNames();
    store->loadPeople(2);
    // read-once edits are never written
    store->solarTable(48)->first();
    store->solarTable(48)->edit();
    store->solarTable(48)->setValue(QStringLiteral("IntS"), 999);
    store->solarTable(48)->post();
    EXPECT_TRUE(store->close().empty());
    EXPECT_EQ(snapshot(folder()), before);

    makeStore();
    store->open();
    ReferenceTable &g = store->glazing();
    g.append();
    g.setValue(QStringLiteral("Typ"), QStringLiteral("Тройное стекло в пластиковом переплете"));
    g.setValue(QStringLiteral("Teploperedacha"), 1.9);
    g.setValue(QStringLiteral("Teplopropuskanie"), 0.75);
    g.post();
    EXPECT_TRUE(store->close().empty());
    auto after = snapshot(folder());
    EXPECT_NE(after[QStringLiteral("db_tip_svetoproz.xml")], before.at(QStringLiteral("db_tip_svetoproz.xml")));
    after[QStringLiteral("db_tip_svetoproz.xml")] = before.at(QStringLiteral("db_tip_svetoproz.xml"));
    EXPECT_EQ(after, before);   // nothing else changed, no stray temporary files

    makeStore();
    store->open();
    EXPECT_TRUE(store->glazing().locate(QStringLiteral("Typ"), QStringLiteral("Тройное стекло в пластиковом")));
    EXPECT_DOUBLE_EQ(store->glazing().asFloat(QStringLiteral("Teploperedacha")), 1.9);
    EXPECT_EQ(store->glazing().fieldCount(), 4);   // Kzatenenija kept
}

TEST_F(StoreFixture, EmptyFolderGivesEmptyKeptTablesWrittenOnCloseOnlyWithRows)
{
    QDir().mkpath(folder());
    makeStore();
    store->open();
    for (ReferenceTable *t : store->tables()) {
        SCOPED_TRACE(t->fileName().toStdString());
        EXPECT_EQ(t->rowCount(), 0);
        EXPECT_EQ(t->fieldCount(), int(t->layout().fields.size()));
        if (t->binding() == ReferenceBinding::Kept)
            EXPECT_EQ(t->loadState(), ReferenceTable::LoadState::Missing);
    }
    // read-once tables are reported missing: the first solar table and the sunlit-roof table,
    // each with the file error naming the file; the tables after them stay unloaded. The wall
    // profiles the calculation needs are told once, with the results they leave uncomputed.
    QStringList told;
    for (const PromptMessage &m : prompt.messages)
        told << m.text;
    ASSERT_EQ(prompt.messages.size(), 3u) << told.join(" | ").toStdString();
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("db_sumrad24.xml")));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Kelvara"));
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(
        prompt.messages[1].text.startsWith(QStringLiteral("Не найдены таблицы эквивалентных температур стен: ")));
    for (const char *f : {"db_equalT_stena_lite.xml", "db_equalT_stena_mid.xml", "db_equalT_stena_hard.xml"})
        EXPECT_TRUE(prompt.messages[1].text.contains(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(prompt.messages[1].text.contains(QStringLiteral("Теплопритоки через стены не могут быть рассчитаны")));
    EXPECT_TRUE(prompt.messages[2].text.contains(QStringLiteral("db_equalt.xml")));
    EXPECT_TRUE(prompt.messages[2].text.contains(QStringLiteral("Теплопритоки через кровлю не могут быть рассчитаны")));
    EXPECT_EQ(store->solarTable(24)->loadState(), ReferenceTable::LoadState::Failed);
    EXPECT_EQ(store->solarTable(32)->loadState(), ReferenceTable::LoadState::Unbound);
    EXPECT_EQ(store->roofShade().loadState(), ReferenceTable::LoadState::Unbound);
    ASSERT_NE(store->loadReport(QStringLiteral("db_sumrad24.xml")), nullptr);
    EXPECT_TRUE(store->loadReport(QStringLiteral("db_sumrad24.xml"))->missing);
    EXPECT_EQ(store->glazingStatus(), QString());
    EXPECT_EQ(store->cityEditorCaption(),
              QStringLiteral("Редактирование базы данных городов. Количество городов в базе: 0"));

    ReferenceTable &names = store->roomNames();
    names.append();
    names.setValue(QStringLiteral("RoomName"), QStringLiteral("Серверная"));
    names.setValue(QStringLiteral("RoomTemp"), 20);
    names.post();
    ReferenceTable &walls = store->walls();
    walls.append();
    walls.setValue(QStringLiteral("RATIO_L"), 1.5);
    walls.post();
    EXPECT_TRUE(store->close().empty());

    // only the kept tables that got rows are written; empty files would hide the missing ones
    for (const QString &f : ReferenceLayouts::allFiles())
        EXPECT_EQ(QFileInfo::exists(QDir(folder()).filePath(f)),
                  f == u"db_roomname.xml" || f == u"db_tip_stenycomposit.xml")
            << f.toStdString();
    const QByteArray names2 = test::readAll(QDir(folder()).filePath(QStringLiteral("db_roomname.xml")));
    EXPECT_TRUE(names2.contains("RoomName=\"Серверная\" RoomTemp=\"20\""));
    const QByteArray walls2 = test::readAll(QDir(folder()).filePath(QStringLiteral("db_tip_stenycomposit.xml")));
    EXPECT_FALSE(walls2.contains("K_TP"));   // the calculated field is not stored

    makeStore();
    store->open();
    EXPECT_EQ(store->roomNames().rowCount(), 1);
    EXPECT_EQ(store->walls().fieldDef(1).name, QStringLiteral("K_TP"));   // back at position 1
}

TEST_F(StoreFixture, DamagedFilesAreReportedByTheirOwnersAndNeverOverwritten)
{
    copyFolder(realData(), folder());
    auto damage = [&](const char *file, const QByteArray &bytes) {
        test::writeAll(QDir(folder()).filePath(QString::fromLatin1(file)), bytes);
    };
    const QByteArray glazing = test::readAll(QDir(folder()).filePath(QStringLiteral("db_tip_svetoproz.xml")));
    damage("db_tip_svetoproz.xml", glazing.left(glazing.size() / 2));   // truncated
    damage("db_tip_stenycomposit.xml", "<DATAPACKET><METADATA><FIELDS></METADATA></DATAPACKET>");
    damage("db_klimat_rus.xml", "not xml");
    damage("db_stroybase2.xml", "<DATAPACKET/>");
    damage("db_sumrad40.xml", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Chas\" "
                              "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW Chas=\"6.5\"/>"
                              "</ROWDATA></DATAPACKET>");
    damage("db_roomname.xml", "<WRONG/>");
    const auto before = snapshot(folder());
    makeStore();
    store->open();

    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QStringLiteral("Ошибка в файле \"")));
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("db_sumrad40.xml\", строка 1")));
    EXPECT_EQ(prompt.messages[1].text, QStringLiteral("Ошибка загрузки базы данных\r\n"));
    EXPECT_EQ(prompt.messages[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(prompt.messages[1].icon, PromptIcon::Error);
    EXPECT_EQ(store->solarTable(32)->rowCount(), 13);
    EXPECT_EQ(store->solarTable(40)->rowCount(), 0);
    EXPECT_EQ(store->solarTable(44)->loadState(), ReferenceTable::LoadState::Unbound);

    EXPECT_EQ(store->glazingStatus(), QStringLiteral("Ошибка загрузки базы данных"));
    EXPECT_EQ(store->cityEditorCaption(), QStringLiteral("База данных городов - Ошибка загрузки базы данных"));
    EXPECT_EQ(store->roomNameEditorCaption(),
              QStringLiteral("Редактирование базы данных помещений - Ошибка загрузки списка помещений"));
    EXPECT_EQ(store->materials(1).rowCount() > 0, true);
    EXPECT_EQ(store->materials(2).loadState(), ReferenceTable::LoadState::Failed);
    EXPECT_EQ(store->materials(3).loadState(), ReferenceTable::LoadState::Unbound);
    const TableLoadReport *rep = store->loadReport(QStringLiteral("db_tip_svetoproz.xml"));
    ASSERT_NE(rep, nullptr);
    EXPECT_FALSE(rep->loaded);
    EXPECT_TRUE(rep->error.contains(QStringLiteral("строка")));

    // the damaged tables are empty with their built-in fields and cannot be edited
    ReferenceTable &g = store->glazing();
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.fieldCount(), 3);
    EXPECT_THROW(g.append(), TableError);
    EXPECT_TRUE(store->close().empty());
    EXPECT_EQ(snapshot(folder()), before);
}

TEST_F(StoreFixture, UnwritableFolderPutsACopyAsideAndSaysWhere)
{
    copyFolder(realData(), folder());
    makeStore();
    store->open();
    ReferenceTable &t = store->floorTemplates();
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner);
    const bool enforced = !QFileInfo(folder()).isWritable();
    if (!enforced) {
        // permissions do not bind this user (root): make the folder unusable another way, a
        // plain file where the folder was
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().rename(folder(), folder() + QStringLiteral(".moved")));
        test::writeAll(folder(), "not a folder");
    }
    t.append();
    t.setValue(QStringLiteral("Шаблон этажа"), QStringLiteral("Опытный этаж 99"));
    t.setValue(QStringLiteral("Позиция"), 99);
    t.post();
    // the change could not be written at once: told once, kept in memory
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("db_floor_template.xml")));
    EXPECT_FALSE(t.writeError().isEmpty());
    t.edit();
    t.setValue(QStringLiteral("Позиция"), 98);
    t.post();
    EXPECT_EQ(prompt.messages.size(), 1u);
    prompt.messages.clear();
    store->closeAndReport();
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString original = enforced ? folder() : folder() + QStringLiteral(".moved");

    ASSERT_EQ(prompt.messages.size(), 1u);
    const QString copy = QDir(store->fallbackFolder()).filePath(QStringLiteral("db_floor_template.xml"));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Kelvara"));
    EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("db_floor_template.xml")));
    EXPECT_TRUE(prompt.messages[0].text.contains(QDir::toNativeSeparators(copy)));
    EXPECT_TRUE(test::readAll(copy).contains("Опытный этаж 99"));
    const QByteArray kept = test::readAll(QDir(original).filePath(QStringLiteral("db_floor_template.xml")));
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_FALSE(kept.contains("Опытный этаж 99"));
}

TEST_F(StoreFixture, AMissingFileIsWrittenBackOnlyWhenItGotRows)
{
    copyFolder(realData(), folder());
    QFile::remove(QDir(folder()).filePath(QStringLiteral("db_ugol_korect.xml")));
    QFile::remove(QDir(folder()).filePath(QStringLiteral("db_addressbook.xml")));
    makeStore();
    store->open();
    EXPECT_EQ(store->tilt().loadState(), ReferenceTable::LoadState::Missing);
    ReferenceTable &book = store->addressBook();
    book.append();
    book.setValue(0, QStringLiteral("ООО Север"));
    book.post();
    EXPECT_TRUE(store->close().empty());
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("db_ugol_korect.xml"))))
        << "an untouched missing tilt table is not written back empty";
    EXPECT_TRUE(test::readAll(QDir(folder()).filePath(QStringLiteral("db_addressbook.xml"))).contains("ООО Север"));
}

TEST_F(StoreFixture, PendingEditIsPostedOnClose)
{
    copyFolder(realData(), folder());
    makeStore();
    store->open();
    ReferenceTable &s = store->standardSurfaces();
    s.first();
    s.edit();
    s.setValue(QStringLiteral("Area"), 12.25);
    store->close();
    EXPECT_TRUE(
        test::readAll(QDir(folder()).filePath(QStringLiteral("db_standart_ograda.xml"))).contains("Area=\"12.25\""));
}

// A people table without a temperature row loads as a failed table: the user is told once which
// results cannot be computed, PeopleSet gets nothing from it, and the file is not touched.
TEST_F(StoreFixture, CalculationTableWithNonsenseIsReportedOnceAndNeverOverwritten)
{
    copyFolder(realData(), folder());
    const QString people = QDir(folder()).filePath(QStringLiteral("people_0.xml"));
    QString text = QString::fromUtf8(test::readAll(people));
    text.remove(QRegularExpression(QStringLiteral("<ROW Temp=\"22\"[^>]*/>")));
    QFile::remove(people);
    test::writeAll(people, text.toUtf8());
    makeStore();
    store->open();
    EXPECT_FALSE(store->loadPeople(0));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("people_0.xml")));
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("Temp = 22")));
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("от людей")));
    EXPECT_EQ(store->peopleSet().rowCount(), 0);
    store->close();
    EXPECT_EQ(QString::fromUtf8(test::readAll(people)), text);
}

TEST_F(StoreFixture, ADamagedCalculationTableNamesTheGainsItLeavesUncomputed)
{
    // the ratios µ weigh the walls and the roof; the tilt corrections the windows
    struct Case {
        const char *file;
        const char *row;
        const char *lost;
    };
    for (const Case &c : {Case{"sol_nap_rus.xml", "<ROW Shirota=\"52\"[^>]*/>", "Теплопритоки через стены и кровлю"},
                          Case{"db_ugol_korect.xml", "<ROW Ugol=\"45\"[^>]*/>", "Теплопритоки через окна"}}) {
        SCOPED_TRACE(c.file);
        QDir(folder()).removeRecursively();
        copyFolder(realData(), folder());
        const QString path = QDir(folder()).filePath(QString::fromLatin1(c.file));
        QString text = QString::fromUtf8(test::readAll(path));
        const qsizetype before = text.size();
        text.remove(QRegularExpression(QString::fromLatin1(c.row)));
        ASSERT_LT(text.size(), before);
        QFile::remove(path);
        test::writeAll(path, text.toUtf8());
        prompt.messages.clear();
        makeStore();
        store->open();
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_TRUE(prompt.lastText().contains(QString::fromLatin1(c.file)));
        EXPECT_TRUE(prompt.lastText().contains(QString::fromUtf8(c.lost))) << prompt.lastText().toStdString();
        EXPECT_EQ(prompt.messages[0].icon, PromptIcon::Warning);
        store->close();
    }
}

TEST_F(StoreFixture, InstalledTemplatesStayAndTheUsersCopyIsReadAndWritten)
{
    copyFolder(realData(), folder());
    const auto shipped = snapshot(folder());
    const QString own = dir.filePath(QStringLiteral("user/Xml_db"));
    auto makeUserStore = [&] {
        makeStore();
        store->setUserFolder(own);
    };

    // nothing changed: nothing copied
    makeUserStore();
    store->open();
    store->reopenMaterials();
    EXPECT_TRUE(store->close().empty());
    EXPECT_TRUE(snapshot(own).empty());

    // the first change copies the table into the user's folder; the template stays
    makeUserStore();
    store->open();
    const int rows = store->glazing().rowCount();
    store->glazing().append();
    store->glazing().setValue(QStringLiteral("Typ"), QStringLiteral("Стекло пользователя"));
    store->glazing().setValue(QStringLiteral("Teploperedacha"), 2.5);
    store->glazing().setValue(QStringLiteral("Teplopropuskanie"), 0.8);
    store->glazing().post();
    store->materials(1).first();
    store->materials(1).edit();
    store->materials(1).setValue(QStringLiteral("Plotnost"), 1234.0);
    store->materials(1).post();
    store->reopenMaterials();   // written at the next showing and read back from the copy
    EXPECT_DOUBLE_EQ(store->materials(1).asFloat(QStringLiteral("Plotnost")), 1234.0);
    EXPECT_TRUE(store->close().empty());
    EXPECT_EQ(snapshot(folder()), shipped);
    EXPECT_EQ(QDir(own).entryList(QDir::Files),
              (QStringList{QStringLiteral("db_stroybase1.xml"), QStringLiteral("db_tip_svetoproz.xml")}));

    // the next run reads the user's copy, the other tables still from the templates
    makeUserStore();
    store->open();
    EXPECT_EQ(store->glazing().rowCount(), rows + 1);
    EXPECT_TRUE(store->glazing().locate(QStringLiteral("Typ"), QStringLiteral("Стекло пользователя")));
    EXPECT_EQ(store->glazing().sourcePath(), QDir(own).filePath(QStringLiteral("db_tip_svetoproz.xml")));
    EXPECT_EQ(store->walls().sourcePath(), QDir(folder()).filePath(QStringLiteral("db_tip_stenycomposit.xml")));
    EXPECT_TRUE(store->close().empty());
    EXPECT_EQ(snapshot(folder()), shipped);
}

// A user table's change is in its file as soon as it is stored — before the program ends, which
// may never come — and in the user's folder, never in the program's.
TEST_F(StoreFixture, EachChangeIsWrittenAtOnceIntoTheUsersFolder)
{
    copyFolder(realData(), folder());
    const auto shipped = snapshot(folder());
    const QString own = dir.filePath(QStringLiteral("user/Xml_db"));
    makeStore();
    store->setUserFolder(own);
    store->open();
    const QString ownWalls = QDir(own).filePath(QStringLiteral("db_tip_stenycomposit.xml"));
    ReferenceTable &walls = store->walls();
    walls.append();
    walls.setValue(QStringLiteral("NAME_OGR"), QStringLiteral("Стена пользователя"));
    walls.setValue(QStringLiteral("MASSA_UD"), 300.0);
    walls.setValue(QStringLiteral("RATIO_L"), 1.5);
    walls.post();
    EXPECT_TRUE(test::readAll(ownWalls).contains("Стена пользователя"));
    EXPECT_EQ(snapshot(folder()), shipped);

    // an edit and a delete alike; the views' frozen changes are written once they are told
    walls.edit();
    walls.setValue(QStringLiteral("MASSA_UD"), 317.625);
    EXPECT_FALSE(test::readAll(ownWalls).contains("317.625")) << "an edit under way is not written";
    walls.post();
    EXPECT_TRUE(test::readAll(ownWalls).contains("317.625"));
    ASSERT_TRUE(walls.locate(QStringLiteral("NAME_OGR"), QStringLiteral("Стена пользователя"), false, false));
    walls.remove();
    EXPECT_FALSE(test::readAll(ownWalls).contains("Стена пользователя"));

    // a store without a user folder writes its own file at once too
    store.reset();
    makeStore();
    store->open();
    ReferenceTable &sources = store->heatSources();
    sources.append();
    sources.setValue(QStringLiteral("Naimenovanie"), QStringLiteral("Кофемашина"));
    sources.setValue(QStringLiteral("Teplopritok"), 1200);
    sources.setValue(QStringLiteral("Num"), 1.0);
    sources.post();
    EXPECT_TRUE(test::readAll(QDir(folder()).filePath(QStringLiteral("db_dopistochnik.xml"))).contains("Кофемашина"));
    EXPECT_TRUE(prompt.messages.empty());
}

// An equivalent-temperature table without its full row set is refused when it loads, named with
// what it misses; the user learns once which gains stay uncomputed, and the profiles filled from
// the store leave those gains alone.
TEST_F(StoreFixture, IncompleteEquivalentTemperatureTablesAreToldOnceWithTheGainsTheyLeave)
{
    copyFolder(realData(), folder());
    const QString roof = QDir(folder()).filePath(QStringLiteral("db_equalt.xml"));
    QString text = QString::fromUtf8(test::readAll(roof));
    text.remove(QRegularExpression(QStringLiteral("<ROW Vid_Pokrytija=\"3[^>]*/>")));
    QFile::remove(roof);
    test::writeAll(roof, text.toUtf8());
    const QString wall = QDir(folder()).filePath(QStringLiteral("db_equalT_stena_mid.xml"));
    QString wallText = QString::fromUtf8(test::readAll(wall));
    wallText.remove(QRegularExpression(QStringLiteral("<ROW Orientacija=\"СВ\"[^>]*/>")));
    QFile::remove(wall);
    test::writeAll(wall, wallText.toUtf8());
    makeStore();
    store->open();
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_TRUE(
        prompt.messages[0].text.contains(QStringLiteral("db_equalT_stena_mid.xml\": нет строк ориентаций \"СВ\"")))
        << prompt.messages[0].text.toStdString();
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("через стены")));
    EXPECT_TRUE(prompt.messages[1].text.contains(QStringLiteral("db_equalt.xml\": нет строк классов покрытия \"3\"")))
        << prompt.messages[1].text.toStdString();
    EXPECT_TRUE(prompt.messages[1].text.contains(QStringLiteral("Теплопритоки через кровлю не могут быть рассчитаны")));
    EXPECT_EQ(store->roofSun().rowCount(), 0);
    EXPECT_EQ(store->wallMedium().rowCount(), 0);
    store->close();
    EXPECT_EQ(QString::fromUtf8(test::readAll(wall)), wallText) << "a refused table is never written back";
}

// Opened on demand, the store reads nothing at start; a project's calculation reads only its own
// tables (the band's solar tables among the nine), a catalog is read when first asked for, a
// damaged table is told when it is read and once, and closing writes back only what was read.
TEST_F(StoreFixture, OnDemandReadsEachOwnersTablesWhenFirstAskedForAndWritesBackOnlyThose)
{
    copyFolder(realData(), folder());
    // the 24° band's table is damaged: nobody hears of it while no project is there
    const QString sumrad24 = QDir(folder()).filePath(QStringLiteral("db_sumrad24.xml"));
    QFile::remove(sumrad24);
    test::writeAll(sumrad24, "<DATAPACKET broken");
    const auto before = snapshot(folder());
    makeStore();
    store->openOnDemand();
    EXPECT_TRUE(store->loadReports().empty());

    // band 36 reads the 32° and 40° tables besides the ratios, tilt and profiles
    EXPECT_TRUE(store->prepareCalculation({1, 2}));
    std::set<QString> read;
    for (const TableLoadReport &r : store->loadReports())
        read.insert(r.fileName);
    EXPECT_EQ(read,
              (std::set<QString>{QStringLiteral("sol_nap_rus.xml"), QStringLiteral("db_ugol_korect.xml"),
                                 QStringLiteral("db_equalt.xml"), QStringLiteral("db_equalt_ten.xml"),
                                 QStringLiteral("db_equalT_stena_lite.xml"), QStringLiteral("db_equalT_stena_mid.xml"),
                                 QStringLiteral("db_equalT_stena_hard.xml"), QStringLiteral("db_sumrad32.xml"),
                                 QStringLiteral("db_sumrad40.xml")}));
    EXPECT_GT(store->solarTablesAsTheyStand()[1]->rowCount(), 0);
    EXPECT_EQ(store->solarTablesAsTheyStand()[0]->loadState(), ReferenceTable::LoadState::Unbound);
    EXPECT_FALSE(store->prepareCalculation({1, 2})) << "nothing more to read";
    EXPECT_TRUE(prompt.messages.empty());

    // a catalog loads with its first use, as it would at start
    EXPECT_EQ(store->loadReport(QStringLiteral("db_tip_stenycomposit.xml")), nullptr);
    EXPECT_GT(store->walls().rowCount(), 0);
    EXPECT_NE(store->loadReport(QStringLiteral("db_tip_stenycomposit.xml")), nullptr);
    EXPECT_EQ(store->loadReport(QStringLiteral("db_tip_krovcomposit.xml")), nullptr);

    // the 24° band: its damage is told when a project there needs it, and once; the solar dialog
    // reading all nine tells nothing again
    store->prepareCalculation({0});
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("db_sumrad24.xml")));
    store->solarTableAt(4);
    EXPECT_EQ(prompt.messages.size(), 1u);

    // an edit of a catalog that was read is written back; tables never read are not written
    ReferenceTable &walls = store->walls();
    walls.first();
    walls.edit();
    walls.setValue(0, walls.value(0).toString() + QStringLiteral(" (правка)"));
    walls.post();
    store->close();
    const auto after = snapshot(folder());
    for (const auto &[name, bytes] : before)
        if (name != QStringLiteral("db_tip_stenycomposit.xml"))
            EXPECT_EQ(after.at(name), bytes) << name.toStdString();
    EXPECT_NE(after.at(QStringLiteral("db_tip_stenycomposit.xml")),
              before.at(QStringLiteral("db_tip_stenycomposit.xml")));
}
