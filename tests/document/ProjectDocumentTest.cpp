// The project document: the fourteen records of a saved project (decoded here without the writer),
// version refusal, damaged and missing files, a save failing at any step without a trace and with
// its cause, the tree commands with their exact messages, and a change of city that brings every
// room to the new outdoor temperature.

#include "calc/CalcFixture.h"
#include "model/DataFile.h"
#include "document/InputChecks.h"
#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "platform/DurableFile.h"
#include "platform/NumberText.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include <QtEndian>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace kelvara;
using kelvara::test::ScriptedPrompt;

namespace {

struct RawRecord {
    QString section, name;
    QByteArray data;
};

// An independent reader of the container layout: 152-byte headers scrambled with the code key.
std::vector<RawRecord> decodeContainer(const QByteArray &file)
{
    const QByteArray key("Qw7tLmRvB3nXcPzKj8FyEaUo2WsGk");
    auto unscramble = [&](QByteArray b) {
        for (int i = 1; i < b.size(); ++i)
            b[i] = char(b[i] ^ key[(i - 1) % key.size()]);
        return b;
    };
    auto name = [](const QByteArray &h, int off) {
        QString s;
        for (int i = 0; i < 36; ++i) {
            const ushort u = ushort(uchar(h[off + 2 * i]) | (uchar(h[off + 2 * i + 1]) << 8));
            if (!u)
                break;
            s += QChar(u);
        }
        return s;
    };
    std::vector<RawRecord> out;
    int pos = 0;
    while (pos + 152 <= file.size()) {
        const QByteArray h = unscramble(file.mid(pos, 152));
        const qint32 marker = qint32(uchar(h[0]) | uchar(h[1]) << 8 | uchar(h[2]) << 16 | uchar(h[3]) << 24);
        EXPECT_EQ(marker, 274);
        const qint32 len = qint32(uchar(h[148]) | uchar(h[149]) << 8 | uchar(h[150]) << 16 | uchar(h[151]) << 24);
        out.push_back({name(h, 4), name(h, 76), unscramble(file.mid(pos + 152, len))});
        pos += 152 + len;
    }
    EXPECT_EQ(pos, file.size());
    return out;
}

void defineCities(Table &t)
{
    t.setFields({FieldDef::text("City", 25), FieldDef::integer("Shirota"), FieldDef::floating("RashetT"),
                 FieldDef::floating("T95"), FieldDef::floating("T98"), FieldDef::floating("ABSMAX"),
                 FieldDef::floating("AMP"), FieldDef::floating("MIDMAX"), FieldDef::integer("Vlaga"),
                 FieldDef::floating("Skorost")});
    t.setSortField("City");
    const QVariantList rows[] = {
        {"Москва", 56, 23.5, 23.0, 26.0, 38.2, 9.5, 24.1, 55, 1.0},
        {"Сочи", 44, 28.1, 27.0, 30.3, 39.4, 7.1, 27.5, 74, 2.1},
    };
    for (const auto &r : rows) {
        t.append();
        for (int i = 0; i < r.size(); ++i)
            t.setValue(i, r[i]);
        t.post();
    }
    t.first();
}

struct Fixture {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Table cities;
    Table tilt;   // vertical glazing only: K3 = 1, K4 = 0
    std::unique_ptr<Table> noSun = test::solarTable([](int, int) { return 0; });   // conduction only
    QTemporaryDir dir;

    Fixture()
    {
        defineCities(cities);
        tilt.setFields({FieldDef::integer("Ugol"), FieldDef::floating("K3"), FieldDef::floating("K4")});
        tilt.append();
        tilt.setValue("Ugol", 0);
        tilt.setValue("K3", 1.0);
        tilt.setValue("K4", 0.0);
        tilt.post();
        CalcTables tables;
        tables.tilt = &tilt;
        for (Table *&t : tables.sumRad)
            t = noSun.get();
        doc.setCalcTables(tables);
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);   // Москва
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    int floor(const QString &name)
    {
        doc.addFloor(name);
        return doc.RoomQuery.value("R_INC").toInt();
    }
    void room(int floorKey, int number, const QString &name = "Офис")
    {
        ASSERT_TRUE(doc.RoomQuery.locate("R_INC", floorKey, false, false));
        const auto floorName = doc.beginAddRoom();
        ASSERT_TRUE(floorName);
        ASSERT_TRUE(doc.addRoom(number, name, 22, *floorName).added);
    }
};

}   // namespace

TEST(ProjectDocument, SaveWritesTheFourteenRecordsInOrderAndLoadGivesThemBack)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 101);
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_AREA", 12.3);
    f.doc.RoomQuery.post();
    f.doc.ProjectData.Vnar = 0.1;   // extended precision keeps a double exactly
    f.doc.ProjectData.Vlazhnost15 = 48;
    const QString file = f.path("p.qtx2");
    f.doc.SaveProject(file);
    f.doc.SaveProject(file);   // twice: same order, no duplicates

    const auto records = decodeContainer(test::readAll(file));
    const QStringList expected{"DataSet/RoomDatabase",
                               "DataSet/ProjectData",
                               "DataSet/EtazhData",
                               "Data/Shirota",
                               "Data/Vlaga",
                               "Data/Vnar",
                               "Data/T_nar",
                               "Data/T_nar95",
                               "Data/T_nar98",
                               "Data/T_midMax",
                               "Data/T_absMax",
                               "Data/Ampl",
                               "Data/IsClear",
                               "Data/FileVersion",
                               "Data/Vlaga15",
                               "DataSet/HeatLossProject",
                               "DataSet/HeatLossRooms",
                               "DataSet/BalanceSettings",
                               "DataSet/RoomDefaults"};
    QStringList got;
    for (const auto &r : records)
        got << r.section + "/" + r.name;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(records[3].data, QByteArray::fromHex("38000000"));   // Shirota 56
    // T_nar 23.5 as x87 extended: mantissa 0xBC00.., exponent 0x4003
    EXPECT_EQ(records[6].data, QByteArray::fromHex("000000000000 00bc 0340").replace(' ', ""));
    EXPECT_EQ(records[12].data, QByteArray::fromHex("01"));
    EXPECT_EQ(records[13].data, QByteArray::fromHex("03000000"));

    ScriptedPrompt prompt;
    ProjectDocument other(&prompt);
    ASSERT_TRUE(other.LoadProject(file));
    EXPECT_EQ(other.ProjectData.CShirota, 56);
    EXPECT_EQ(other.ProjectData.T_nar, 23.5);
    EXPECT_EQ(other.ProjectData.Vnar, 0.1);
    EXPECT_EQ(other.ProjectData.Vlazhnost15, 48);
    EXPECT_EQ(other.ProjectData.FileVersion, 3.0);
    EXPECT_EQ(other.RoomQuery.rowCount(), 2);
    EXPECT_EQ(other.RoomQuery.saveToBytes(), f.doc.RoomQuery.saveToBytes());
    EXPECT_EQ(other.QueryProjectData.value("Город").toString(), "Москва");
    EXPECT_EQ(other.caption(), "p.qtx2 - Kelvara версия 1.2");
    EXPECT_FALSE(other.modified());
    EXPECT_EQ(other.RoomQuery.recNo(), 1);
}

TEST(ProjectDocument, AMisspeltLampPlacementOfEarlierVersionsOpensAsTheCurrentItem)
{
    Fixture f;
    f.room(f.floor("1 этаж"), 101);
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_LAMPPLACE", "Лампы установленны вне пределов помещения ");
    f.doc.RoomQuery.post();
    const QString file = f.path("old.qtx2");
    f.doc.SaveProject(file);

    ScriptedPrompt prompt;
    ProjectDocument other(&prompt);
    ASSERT_TRUE(other.LoadProject(file));
    EXPECT_FALSE(other.modified());
    ASSERT_TRUE(other.RoomQuery.locate("R_NUM", 101, false, false));
    EXPECT_EQ(other.RoomQuery.value("R_LAMPPLACE").toString(), choices::lampPlace().at(3));
}

TEST(ProjectDocument, SaveKeepsForeignRecordsFirstAndFailureLeavesOldFileIntact)
{
    Fixture f;
    const QString file = f.path("p.qtx2");
    {
        TDataFile df(file);
        df.WriteString("Extra", "Note", "чужая запись");
    }
    f.doc.SaveProject(file);
    const QByteArray good = test::readAll(file);
    auto records = decodeContainer(good);
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(records[0].section, "Extra");

    f.floor("Новый этаж");
    // nothing of a save goes through the temporary folder
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    for (int failAt = 1; failAt <= 19; ++failAt) {
        f.doc.saveFaultInjection = [failAt](int record) {
            if (record == failAt)
                throw DataFileError("диск заполнен");
        };
        EXPECT_THROW(f.doc.SaveProject(file), DataFileError);
        EXPECT_EQ(test::readAll(file), good) << "failure at record " << failAt;
    }
    f.doc.saveFaultInjection = nullptr;
    for (WriteStep failing :
         {WriteStep::Create, WriteStep::Write, WriteStep::FlushFile, WriteStep::Close, WriteStep::Rename}) {
        setWriteFaultHook([failing](WriteStep s) { return s == failing ? ENOSPC : 0; });
        try {
            f.doc.SaveProject(file);
            ADD_FAILURE() << "step " << int(failing) << " did not fail";
        } catch (const DataFileError &e) {
            EXPECT_TRUE(e.message().contains("на диске недостаточно места")) << e.message().toStdString();
        }
        setWriteFaultHook({});
        EXPECT_EQ(test::readAll(file), good) << "failure at step " << int(failing);
    }
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
    EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // the save command shows the cause and keeps the project modified
    f.doc.SetFileName(file);
    f.doc.SetModified(true);
    setWriteFaultHook([](WriteStep s) { return s == WriteStep::Write ? ENOSPC : 0; });
    EXPECT_FALSE(f.doc.saveCommand("Офис", "1"));
    setWriteFaultHook({});
    EXPECT_EQ(f.prompt.lastText(),
              "Не удается сохранить файл \"" + QDir::toNativeSeparators(file) + "\": на диске недостаточно места.");
    EXPECT_EQ(f.prompt.messages.back().icon, PromptIcon::Error);
    EXPECT_TRUE(f.doc.modified());

    // open and save need no temporary folder at all
    qputenv("TMPDIR", QFile::encodeName(f.path("no such folder")));
    ASSERT_TRUE(f.doc.saveCommand("Офис", "1"));
    ScriptedPrompt prompt;
    ProjectDocument other(&prompt);
    EXPECT_TRUE(other.LoadProject(file));
    EXPECT_EQ(other.RoomQuery.saveToBytes(), f.doc.RoomQuery.saveToBytes());
    qputenv("TMPDIR", oldTmp);
}

TEST(ProjectDocument, RefusedFilesLeaveTheOpenProjectAsItWas)
{
    Fixture f;
    f.floor("Этаж");
    const QString good = f.path("good.qtx2");
    f.doc.SaveProject(good);
    f.doc.SetFileName(good);
    const QByteArray before = f.doc.RoomQuery.saveToBytes();

    const QString v2 = f.path("v2.qtx2");
    {
        TDataFile df(v2);
        df.WriteInteger("Data", "FileVersion", 2);
    }
    const QString text = f.path("notes.qtx2");
    test::writeAll(text, "это не проект, а просто текст, достаточно длинный для заголовка записи........"
                         "................................................................................");
    const QString missing = f.path("missing.qtx2");
    const QString tiny = f.path("tiny.qtx2");
    test::writeAll(tiny, "not a project");

    struct Case {
        QString path;
        QString text;
        QString caption;
    };
    const Case cases[] = {
        {v2, "К сожалению, данная версия файла не поддерживается", "Конфликт версий"},
        {text, "", "Ошибка открытия файла"},
        {tiny, "", "Ошибка открытия файла"},
        {missing, "", "Ошибка открытия файла"},
    };
    for (const Case &c : cases) {
        f.prompt.messages.clear();
        EXPECT_FALSE(f.doc.LoadProject(c.path)) << c.path.toStdString();
        ASSERT_EQ(f.prompt.messages.size(), 1u);
        if (!c.text.isEmpty())
            EXPECT_EQ(f.prompt.lastText(), c.text);
        EXPECT_EQ(f.prompt.lastCaption(), c.caption);
        EXPECT_EQ(f.prompt.messages.back().icon, PromptIcon::Error);
        EXPECT_EQ(f.doc.RoomQuery.saveToBytes(), before);
        EXPECT_EQ(f.doc.FFileName, good);
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening a missing file creates nothing";
    EXPECT_TRUE(QFile::permissions(good) & QFileDevice::ReadOther) << "a saved project is readable as usual";
}

TEST(ProjectDocument, FileWithARightVersionButADamagedTableIsRefusedWholeAndWritesNothing)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 101);
    const QString good = f.path("good.qtx2");
    f.doc.SaveProject(good);
    const QByteArray goodBytes = test::readAll(good);

    // the open project differs from every file below: another name, values and rows, unsaved
    f.doc.SetFileName(f.path("open.qtx2"));
    f.room(f1, 102, "Склад");
    f.doc.ProjectData.T_nar = 31.25;
    f.doc.SetModified(true);
    const QByteArray rooms = f.doc.RoomQuery.saveToBytes();
    const QByteArray floors = f.doc.EtazhDataSet.saveToBytes();
    const QByteArray project = f.doc.QueryProjectData.saveToBytes();
    const QString caption = f.doc.caption();

    auto variant = [&](const QString &name, const std::function<void(TDataFile &)> &damage) {
        const QString p = f.path(name);
        test::writeAll(p, goodBytes);
        TDataFile df(p);
        damage(df);
        return p;
    };
    Table foreign;
    foreign.setFields({FieldDef::integer("R_INC"), FieldDef::text("R_NAME", 10)});
    const QStringList damaged = {
        variant("no-floors.qtx2", [](TDataFile &df) { df.Delete("DataSet", "EtazhData"); }),
        variant("garbage.qtx2", [](TDataFile &df) { df.WriteData("DataSet", "ProjectData", "мусор", 10); }),
        variant("layout.qtx2",
                [&](TDataFile &df) { df.WriteStream("DataSet", "RoomDatabase", foreign.saveToBytes()); }),
    };
    QStringList files = damaged;
    {   // 200 bytes in the middle overwritten
        QByteArray b = goodBytes;
        b.replace(b.size() / 2 - 100, 200, QByteArray(200, '\x5a'));
        files << f.path("overwritten.qtx2");
        test::writeAll(files.back(), b);
    }
    QMap<QString, QByteArray> onDisk;
    for (const QString &p : files)
        onDisk[p] = test::readAll(p);

    for (const QString &p : files) {
        f.prompt.messages.clear();
        EXPECT_FALSE(f.doc.LoadProject(p)) << p.toStdString();
        ASSERT_EQ(f.prompt.messages.size(), 1u) << p.toStdString();
        EXPECT_TRUE(f.prompt.lastText().startsWith(
            QStringLiteral("Файл \"%1\" не является файлом проекта или поврежден.").arg(QDir::toNativeSeparators(p))))
            << f.prompt.lastText().toStdString();
        EXPECT_EQ(f.prompt.lastCaption(), "Ошибка открытия файла");
        EXPECT_EQ(f.doc.RoomQuery.saveToBytes(), rooms) << p.toStdString();
        EXPECT_EQ(f.doc.EtazhDataSet.saveToBytes(), floors);
        EXPECT_EQ(f.doc.QueryProjectData.saveToBytes(), project);
        EXPECT_EQ(f.doc.ProjectData.T_nar, 31.25);
        EXPECT_EQ(f.doc.FFileName, f.path("open.qtx2"));
        EXPECT_EQ(f.doc.caption(), caption);
        EXPECT_TRUE(f.doc.modified());
    }
    for (const QString &p : files)
        EXPECT_EQ(test::readAll(p), onDisk[p]) << "a refused open writes nothing: " << p.toStdString();
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size() + 1);
    EXPECT_TRUE(f.doc.LoadProject(good)) << "the good file still opens";
}

TEST(ProjectDocument, SaveCloseAndAskSaveChangesFollowTheirRules)
{
    Fixture f;
    EXPECT_TRUE(f.doc.modified()) << "a confirmed new project counts as modified";
    EXPECT_EQ(f.doc.caption(), "Безымянный - Kelvara версия 1.2");

    // with a room current, blank name or number boxes refuse save and close
    const int f1 = f.floor("1 этаж");
    f.room(f1, 1);
    EXPECT_FALSE(f.doc.saveCommand("", ""));
    EXPECT_EQ(f.prompt.lastText(), "Поля \"Наименование\" и \"Номер помещения\" не могут быть пустыми\r\n");
    EXPECT_EQ(f.prompt.messages.back().icon, PromptIcon::Warning);
    EXPECT_EQ(f.prompt.beeps, 1);
    EXPECT_FALSE(f.doc.closeCommand("", "1"));
    EXPECT_TRUE(f.doc.hasProject());
    // with a floor current the boxes are not shown: a project of floors can be saved
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_INC", f1, false, false));
    const QString floors = f.path("floors.qtx2");
    f.prompt.saveFiles.push_back(floors);
    f.prompt.messages.clear();
    EXPECT_TRUE(f.doc.saveAsCommand("", ""));
    EXPECT_TRUE(f.prompt.messages.empty());
    EXPECT_TRUE(QFile::exists(floors));
    f.doc.SetFileName(ProjectDocument::untitledName());
    f.doc.SetModified(true);

    // an untitled project goes through "save as"; an existing file asks before overwriting
    const QString file = f.path("a.qtx2");
    test::writeAll(file, "");
    f.prompt.saveFiles.push_back(file);
    f.prompt.answers.push_back(PromptAnswer::No);
    EXPECT_FALSE(f.doc.saveCommand("Офис", "1"));
    EXPECT_EQ(f.prompt.fileDialogs.front().initialName, "Безымянный.qtx2");
    EXPECT_EQ(f.prompt.fileDialogs.back().initialName, floors) << "the name last chosen";
    EXPECT_EQ(f.prompt.lastText(), "Перезаписать файл " + file);
    EXPECT_EQ(f.prompt.messages.back().defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(f.doc.FFileName, "Безымянный");
    EXPECT_EQ(test::readAll(file), QByteArray());

    f.prompt.saveFiles.push_back(file);
    f.prompt.answers.push_back(PromptAnswer::Yes);
    EXPECT_TRUE(f.doc.saveCommand("Офис", "1"));
    EXPECT_EQ(f.doc.FFileName, file);
    EXPECT_FALSE(f.doc.modified());

    // Cancel in the save question ends close silently; No closes
    f.doc.SetModified(true);
    f.prompt.answers.push_back(PromptAnswer::Cancel);
    EXPECT_FALSE(f.doc.closeCommand("Офис", "1"));
    EXPECT_EQ(f.prompt.lastText(), "Сохранить изменения в файле " + file + "?");
    EXPECT_TRUE(f.doc.hasProject());
    // "Да" whose save dialog is cancelled keeps the project open: nothing unsaved is thrown away
    f.doc.SetFileName(ProjectDocument::untitledName());
    f.prompt.answers.push_back(PromptAnswer::Yes);
    EXPECT_FALSE(f.doc.closeCommand("Офис", "1"));
    EXPECT_TRUE(f.doc.hasProject());
    EXPECT_TRUE(f.doc.modified());
    f.prompt.answers.push_back(PromptAnswer::No);
    EXPECT_TRUE(f.doc.closeCommand("Офис", "1"));
    EXPECT_FALSE(f.doc.hasProject());
    EXPECT_EQ(f.doc.caption(), "Kelvara версия 1.2");
    EXPECT_EQ(f.doc.ProjectData.CShirota, 0);
    EXPECT_FALSE(f.doc.modified());
}

TEST(ProjectDocument, TreeCommandsKeepNumbersUniqueAndFloorsForever)
{
    Fixture f;
    // no floor yet
    EXPECT_FALSE(f.doc.beginAddRoom());
    EXPECT_EQ(f.prompt.lastText(), "Необходимо добавить по крайней мере один этаж\r\n\r\n");
    EXPECT_EQ(f.prompt.lastCaption(), "Добавить помещение");

    const int f1 = f.floor("1 этаж");
    const int f2 = f.floor("2 этаж");
    EXPECT_EQ(f1, 1) << "keys start at 1 in a new project";
    EXPECT_EQ(f.doc.proposeRoomNumber(), 1) << "first room of an empty building";
    f.room(f1, 1);
    f.room(f1, 2);
    f.room(f2, 7);
    EXPECT_EQ(f.doc.proposeRoomNumber(), 8);

    // the new room takes the values a new room gets
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 7, false, false));
    EXPECT_EQ(f.doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 23.5);
    EXPECT_EQ(f.doc.RoomQuery.value("R_ETAZH").toString(), "2 этаж");
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "7 Офис");
    EXPECT_EQ(f.doc.RoomQuery.value("R_OKNO3_ZASHITATIP").toString(), "Без затеняющих устройств");
    EXPECT_EQ(f.doc.RoomQuery.value("R_OKNO2_KT").toDouble(), 0.84);
    EXPECT_EQ(f.doc.RoomQuery.value("R_LAMPINT").toInt(), 10);

    // duplicate number: message and a new proposal
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_INC", f1, false, false));
    const auto dup = f.doc.addRoom(2, "Склад", 18, "1 этаж");
    EXPECT_FALSE(dup.added);
    EXPECT_EQ(dup.proposedNumber, 8);
    EXPECT_EQ(f.prompt.lastText(), "Помещение с данным номером уже существует!");
    EXPECT_EQ(f.prompt.lastCaption(), "Ошибка ввода");

    // renumbering to its own number is a duplicate too
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 2, false, false));
    EXPECT_FALSE(f.doc.renumberRoom(2));
    EXPECT_TRUE(f.doc.renumberRoom(5));
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "5 Офис");
    f.prompt.messages.clear();
    EXPECT_FALSE(f.doc.renumberRoom(1000)) << "the dialog stays open";
    EXPECT_EQ(f.prompt.lastCaption(), "Ошибка ввода");
    EXPECT_TRUE(f.prompt.lastText().contains("от 1 до 999")) << f.prompt.lastText().toStdString();
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUM").toInt(), 5);

    // copy on floor 1 (highest 5) gives 6, even though nothing else is checked; expression stays
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 1, false, false));
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_AREA", 40.0);
    f.doc.RoomQuery.post();
    f.doc.copyRoom();
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUM").toInt(), 6);
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "6 Офис");
    EXPECT_EQ(f.doc.RoomQuery.value("R_AREA").toDouble(), 40.0);
    EXPECT_EQ(f.doc.RoomQuery.value("R_PARENT").toInt(), f1);
    EXPECT_EQ(f.doc.RoomQuery.filterText(), QString("[R_PARENT] = %1").arg(f1));
    EXPECT_EQ(f.doc.proposeRoomNumber(), 7) << "next proposal follows the copied floor";

    // a copy whose number would pass 999 is refused with a message, nothing is added
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 7, false, false));
    ASSERT_TRUE(f.doc.renumberRoom(999));
    const int before = f.doc.RoomQuery.totalRowCount();
    f.prompt.messages.clear();
    f.doc.copyRoom();
    EXPECT_EQ(f.doc.RoomQuery.totalRowCount(), before);
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    EXPECT_TRUE(f.prompt.lastText().contains("1000")) << f.prompt.lastText().toStdString();
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUM").toInt(), 999);
    ASSERT_TRUE(f.doc.renumberRoom(7));

    // a long name is cut to the field, and the tree caption is built from the name as stored
    f.doc.renameRoom(QString(60, QChar(u'ж')));
    EXPECT_EQ(f.doc.RoomQuery.value("R_NAME").toString(), QString(50, QChar(u'ж')));
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "7 " + QString(50, QChar(u'ж')));
    f.doc.renameRoom("Офис");

    // renaming a floor changes its caption, its floor name and its rooms' floor label R_ETAZH
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_INC", f2, false, false));
    f.doc.renameFloor("Мансарда");
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "Мансарда");
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 7, false, false));
    EXPECT_EQ(f.doc.EtazhDataSet.value("E_NAME").toString(), "Мансарда");
    EXPECT_EQ(f.doc.RoomQuery.value("R_ETAZH").toString(), "Мансарда");
    f.doc.EtazhDataSet.setMasterField(QString());
    EXPECT_EQ(f.doc.EtazhDataSet.rowCount(), 2);
    f.doc.EtazhDataSet.setMasterField("R_PARENT");

    // floors are never deleted; rooms only after OK
    const int rows = f.doc.RoomQuery.rowCount();
    f.doc.deleteFloor();
    EXPECT_EQ(f.prompt.lastText(), ProjectDocument::floorDeletionText());
    EXPECT_TRUE(f.prompt.lastText().startsWith("Этаж не удален: этажи проекта не удаляются"));
    EXPECT_EQ(f.doc.RoomQuery.rowCount(), rows);
    f.prompt.answers.push_back(PromptAnswer::Cancel);
    f.doc.deleteRoom();
    EXPECT_EQ(f.doc.RoomQuery.rowCount(), rows);
    EXPECT_EQ(f.prompt.lastCaption(), "Удаление помещения");
    f.doc.deleteRoom();
    EXPECT_EQ(f.doc.RoomQuery.rowCount(), rows - 1);

    // the next new project numbers its floors from 1 again
    f.prompt.answers.push_back(PromptAnswer::No);
    ASSERT_TRUE(f.doc.beginNewProject());
    f.doc.confirmNewProject(f.cities, true);
    EXPECT_EQ(f.floor("1 этаж"), 1);
}

TEST(ProjectDocument, ChangeOfCityRecalculatesEveryRoomAndMovesSupplyAirOfTheOldDesignTemperature)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 1);
    f.room(f1, 2);
    for (int n : {1, 2}) {
        ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", n, false, false));
        f.doc.RoomQuery.edit();
        f.doc.RoomQuery.setValue("R_OKNO1_SHIRINA", 1.5);
        f.doc.RoomQuery.setValue("R_OKNO1_VYSOTA", 2.0);
        f.doc.RoomQuery.setValue("R_OKNO1_NUM", n);
        f.doc.RoomQuery.setValue("R_OKNO1_K", 2.5);
        f.doc.RoomQuery.post();
    }
    auto okno = [&](int n) {
        EXPECT_TRUE(f.doc.RoomQuery.locate("R_NUM", n, false, false));
        return f.doc.RoomQuery.value("RES_OKNO").toDouble();
    };
    const double before1 = okno(1), before2 = okno(2);

    ASSERT_TRUE(f.cities.locate("City", "Сочи"));
    // "Отмена" at the question changes nothing
    f.prompt.answers.push_back(PromptAnswer::Cancel);
    EXPECT_FALSE(f.doc.changeCity(f.cities));
    EXPECT_EQ(f.doc.QueryProjectData.value("Город").toString(), "Москва");
    EXPECT_EQ(okno(1), before1);
    std::vector<int> progress;
    f.doc.changeCity(f.cities, [&](int v, int) { progress.push_back(v); });
    // the warning says what becomes of the supply air set from the old design temperature
    EXPECT_TRUE(f.prompt.lastText().startsWith(
        "Температура наружного воздуха будет изменена для всех наружных поверхностей.\r\n"));
    EXPECT_TRUE(
        f.prompt.lastText().contains(QStringLiteral("получат новую (%1 °C).").arg(formatGeneral(28.1, QLocale()))))
        << f.prompt.lastText().toStdString();
    // and that the change cannot be undone
    EXPECT_TRUE(
        f.prompt.lastText().endsWith("Смену города нельзя отменить: команда \"Отменить\" ее не вернет, а "
                                     "результаты всех помещений будут пересчитаны для нового города. Продолжить?"));
    EXPECT_EQ(f.prompt.messages.back().buttons, PromptButtons::OkCancel);
    EXPECT_EQ(f.doc.QueryProjectData.value("Город").toString(), "Сочи");
    EXPECT_EQ(f.doc.QueryProjectData.value("Тр").toDouble(), 28.1);
    EXPECT_EQ(f.doc.ProjectData.CShirota, 44);
    EXPECT_TRUE(f.doc.ProjectData.IsClear);
    EXPECT_EQ(progress.size(), 4u);

    // conduction rises by K * A * n * Δt with Δt = 28.1 - 23.5
    EXPECT_NEAR(okno(1) - before1, 2.5 * 3.0 * 1 * (28.1 - 23.5), 0.011);
    EXPECT_NEAR(okno(2) - before2, 2.5 * 3.0 * 2 * (28.1 - 23.5), 0.011);
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 1, false, false));
    EXPECT_EQ(f.doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 28.1)
        << "supply air of the old design temperature follows";
    // air gain of the new supply temperature: (28.1 - 22) * 0.336 * 100 = 204.96 -> 205.0
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_FLOW", 100.0);
    f.doc.RoomQuery.post();
    EXPECT_DOUBLE_EQ(f.doc.RoomQuery.value("RES_VOZDUX").toDouble(), 205.0);
    // a new room temperature recomputes the air gain at the post: (28.1 - 24) * 0.336 * 100 = 137.76 -> 137.8
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_TEMP", 24);
    f.doc.RoomQuery.post();
    EXPECT_DOUBLE_EQ(f.doc.RoomQuery.value("RES_VOZDUX").toDouble(), 137.8);

    // a supply temperature set apart from the design temperature stays through a change of city
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 2, false, false));
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_FLOWTEMP", 18.0);
    f.doc.RoomQuery.post();
    ASSERT_TRUE(f.cities.locate("City", "Москва"));
    f.doc.changeCity(f.cities);
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUM").toInt(), 2) << "the cursor returns to the same room";
    EXPECT_EQ(f.doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 18.0);
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 1, false, false));
    EXPECT_EQ(f.doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 23.5);
    f.room(f1, 3);
    EXPECT_EQ(f.doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 23.5) << "new rooms take the design temperature";
}

// A solar table of the project's band that is missing or incomplete: the user is told once which,
// and the window gains are not computed from another band's table or from nothing.
TEST(ProjectDocument, MissingSolarTableOfTheBandIsToldOnceAndWindowsAreNotComputed)
{
    ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    Table cities;
    defineCities(cities);
    auto tilt = test::tiltTable({{0, 1.0, 0.0}});
    auto sun = test::solarTable([](int, int k) { return 100 + k; });
    auto truncated = test::solarTable([](int, int) { return 999; }, 5);   // 5 hour rows of 13
    CalcTables tables;
    tables.tilt = tilt.get();
    for (Table *&t : tables.sumRad)
        t = sun.get();
    tables.setSolarTable(56, truncated.get());   // Москва
    doc.setCalcTables(tables);

    ASSERT_TRUE(cities.locate("City", "Сочи"));
    doc.beginNewProject();
    doc.confirmNewProject(cities, true);
    EXPECT_TRUE(prompt.messages.empty());
    doc.addFloor("1 этаж");
    ASSERT_TRUE(doc.addRoom(1, "Офис", 22, "1 этаж").added);
    doc.RoomQuery.edit();
    doc.RoomQuery.setValue("R_OKNO1_K", 2.0);
    doc.RoomQuery.setValue("R_OKNO1_KS", 1.0);
    doc.RoomQuery.setValue("R_OKNO1_KALPHA", 1.0);
    doc.RoomQuery.setValue("R_OKNO1_SHIRINA", 1.0);
    doc.RoomQuery.setValue("R_OKNO1_VYSOTA", 1.0);
    doc.RoomQuery.setValue("R_OKNO1_NUM", 1);
    doc.RoomQuery.post();
    const double sochi = doc.RoomQuery.value("RES_OKNO").toDouble();
    EXPECT_GT(sochi, 0.0);

    ASSERT_TRUE(cities.locate("City", "Москва"));
    doc.changeCity(cities);
    ASSERT_EQ(prompt.messages.size(), 2u);   // the change of city, then the missing table
    EXPECT_TRUE(prompt.lastText().contains("db_sumrad56.xml")) << prompt.lastText().toStdString();
    EXPECT_TRUE(prompt.lastText().contains("окна")) << prompt.lastText().toStdString();
    EXPECT_EQ(prompt.messages.back().icon, PromptIcon::Warning);
    ASSERT_TRUE(doc.RoomQuery.locate("R_NUM", 1, false, false));
    EXPECT_EQ(doc.RoomQuery.value("RES_OKNO").toDouble(), sochi) << "not recomputed from a wrong table";
    EXPECT_EQ(doc.RoomQuery.value("R_FLOWTEMP").toDouble(), 23.5) << "the other gains follow the city";

    // told once: recomputing or opening the same band again says nothing more
    doc.recalcAllRooms();
    doc.loadSolarTables();
    EXPECT_EQ(prompt.messages.size(), 2u);
}

namespace {

// Every stored value of every row, in storage order (the key counter is not a row's).
QList<QVariantList> rowsOf(const Table &t)
{
    QList<QVariantList> out;
    for (int i = 0; i < t.rowCount(); ++i) {
        QVariantList row;
        for (int p = 0; p < t.fieldCount(); ++p)
            row << t.valueAt(i, p);
        out << row;
    }
    return out;
}

QStringList numbersOf(ProjectDocument &doc)
{
    QStringList out;
    Table &t = doc.RoomQuery;
    for (int i = 0; i < t.rowCount(); ++i)
        out << t.valueAt(i, t.fieldIndex("R_NUMNAME")).toString();
    return out;
}

}   // namespace

// Undo and redo of the building's rows: each tree command and each room edit is one step; undo
// puts the rows back exactly (bookmarks, keys, captions, stored results) and shows the room, redo
// does it again; a change of city and a load drop the steps; the modified flag follows the save.

TEST(UndoJournal, TreeCommandsAndRoomEditsUndoAndRedoAsOneStepEach)
{
    Fixture f;
    const int fk = f.floor("1 этаж");
    f.room(fk, 101);
    f.room(fk, 102);
    const QStringList built = numbersOf(f.doc);
    const QList<QVariantList> rows = rowsOf(f.doc.RoomQuery);

    // renumber: the number, the caption and the tree's row come back
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 102, false, false));
    const Bookmark b = f.doc.RoomQuery.bookmark();
    ASSERT_TRUE(f.doc.renumberRoom(205));
    EXPECT_EQ(f.doc.undoJournal().stack().undoText(), "Изменение номера помещения");
    f.doc.RoomQuery.first();
    f.doc.undoJournal().undo();
    EXPECT_EQ(numbersOf(f.doc), built);
    EXPECT_EQ(f.doc.RoomQuery.bookmark(), b) << "undo shows the room concerned";
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "102 Офис");
    EXPECT_EQ(rowsOf(f.doc.RoomQuery), rows);
    f.doc.undoJournal().redo();
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUM").toInt(), 205);
    f.doc.undoJournal().undo();

    // an edit of the room: inputs and the results computed from them come back together
    const double before = f.doc.RoomQuery.value("RES_VOZDUX").toDouble();
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_FLOW", 300);
    f.doc.RoomQuery.post();
    EXPECT_NE(f.doc.RoomQuery.value("RES_VOZDUX").toDouble(), before);
    EXPECT_EQ(f.doc.undoJournal().stack().undoText(), "Изменение помещения 102");
    f.doc.undoJournal().undo();
    EXPECT_EQ(f.doc.RoomQuery.value("RES_VOZDUX").toDouble(), before);
    EXPECT_EQ(rowsOf(f.doc.RoomQuery), rows);

    // copy and delete: the row goes and comes back with its bookmark and key
    f.doc.copyRoom();
    const int copied = f.doc.RoomQuery.value("R_NUM").toInt();
    EXPECT_EQ(numbersOf(f.doc).size(), built.size() + 1);
    f.doc.undoJournal().undo();
    EXPECT_EQ(numbersOf(f.doc), built);
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 101, false, false));
    const Bookmark gone = f.doc.RoomQuery.bookmark();
    const int key = f.doc.RoomQuery.value("R_INC").toInt();
    f.prompt.answers.push_back(PromptAnswer::Ok);
    f.doc.deleteRoom();
    EXPECT_FALSE(f.doc.RoomQuery.locate("R_NUM", 101, false, false));
    f.doc.undoJournal().undo();
    ASSERT_TRUE(f.doc.RoomQuery.gotoBookmark(gone));
    EXPECT_EQ(f.doc.RoomQuery.value("R_INC").toInt(), key);
    EXPECT_EQ(rowsOf(f.doc.RoomQuery), rows);
    f.doc.undoJournal().redo();
    EXPECT_FALSE(f.doc.RoomQuery.gotoBookmark(gone));
    EXPECT_NE(copied, 0);

    // a new step drops what could be redone
    f.doc.undoJournal().undo();
    ASSERT_TRUE(f.doc.undoJournal().canRedo());
    f.doc.addFloor("2 этаж");
    EXPECT_FALSE(f.doc.undoJournal().canRedo());
}

TEST(UndoJournal, ChangeOfCityAndLoadingDropTheStepsAndModifiedFollowsTheSave)
{
    Fixture f;
    f.room(f.floor("1 этаж"), 101);
    const QString file = f.path("p.qtx2");
    f.doc.SaveProject(file);
    ASSERT_TRUE(f.doc.LoadProject(file));
    EXPECT_FALSE(f.doc.undoJournal().canUndo()) << "a loaded project starts with no steps";
    EXPECT_FALSE(f.doc.modified());

    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 101, false, false));
    ASSERT_TRUE(f.doc.renumberRoom(7));
    EXPECT_TRUE(f.doc.modified());
    f.doc.undoJournal().undo();
    EXPECT_FALSE(f.doc.modified()) << "back to the file as saved";
    f.doc.undoJournal().redo();
    EXPECT_TRUE(f.doc.modified());

    // the city's recalculation is no step, and the steps before it are gone with the old climate
    f.cities.last();
    f.doc.changeCity(f.cities);
    EXPECT_FALSE(f.doc.undoJournal().canUndo());
    EXPECT_FALSE(f.doc.undoJournal().canRedo());
    EXPECT_TRUE(f.doc.modified());
}

// Hostile project files: a record without a checksum that is missing, absurd or of the wrong kind,
// a room with a value no editor could give, a table declaring more rows than its bytes hold, an
// empty file and inputs that are not files. Each is refused naming what is wrong; nothing changes.
TEST(ProjectDocument, HostileFilesAreRefusedNamingTheRecordOrRoomAndChangeNothing)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 101);
    const QString good = f.path("good.qtx2");
    f.doc.SaveProject(good);
    const QByteArray goodBytes = test::readAll(good);
    f.doc.SetFileName(f.path("open.qtx2"));
    const QByteArray rooms = f.doc.RoomQuery.saveToBytes();
    const TProjectData climate = f.doc.ProjectData;

    auto variant = [&](const QString &name, const std::function<void(TDataFile &)> &damage) {
        const QString p = f.path(name);
        test::writeAll(p, goodBytes);
        TDataFile df(p);
        damage(df);
        return p;
    };
    // the checksum a table packet ends with
    auto withCrc = [](QByteArray p) {
        quint32 c = 0xFFFFFFFFu;
        for (qsizetype i = 0; i < p.size() - 4; ++i) {
            c ^= quint8(p[i]);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        qToLittleEndian(c ^ 0xFFFFFFFFu, p.data() + p.size() - 4);
        return p;
    };
    // the room table of the good file with one value of room 101 replaced; values the table itself
    // would refuse to take are put into the packet's bytes in place of a marker value
    auto roomValue = [&](const QString &field, const QVariant &value) {
        return [=](TDataFile &df) {
            Table t;
            defineRoomQuery(t);
            t.loadFromBytes(*df.ReadData("DataSet", "RoomDatabase"));
            ASSERT_TRUE(t.locate("R_NUM", 101, false, false));
            t.edit();
            const bool isFloat = t.fieldDef(t.fieldIndex(field)).type == FieldType::Float;
            constexpr double kFloatMarker = 9876.5432;
            constexpr qint32 kIntMarker = 987654;
            t.setValue(field, isFloat ? QVariant(kFloatMarker) : QVariant(kIntMarker));
            t.post();
            QByteArray packet = t.saveToBytes();
            char marker[8], bits[8];
            if (isFloat) {
                qToLittleEndian(kFloatMarker, marker);
                qToLittleEndian(value.toDouble(), bits);
            } else {
                qToLittleEndian(kIntMarker, marker);
                qToLittleEndian(qint32(value.toInt()), bits);
            }
            const int width = isFloat ? 8 : 4;
            const qsizetype at = packet.indexOf(QByteArray(marker, width));
            ASSERT_GE(at, 0);
            packet.replace(at, width, QByteArray(bits, width));
            packet = withCrc(packet);
            df.WriteStream("DataSet", "RoomDatabase", packet);
        };
    };
    const char nan[] = {0, 0, 0, 0, 0, 0, 0, char(0xC0), char(0xFF), 0x7F};   // extended NaN
    struct Case {
        QString path;
        QString names;   // what the message must name
    };
    const Case cases[] = {
        // a flipped bit in a record's name: the record is missing
        {variant("ampl-name.qtx2",
                 [](TDataFile &df) {
                     const QByteArray v = *df.ReadData("Data", "Ampl");
                     df.Delete("Data", "Ampl");
                     df.WriteData("Data", "Ampm", v.constData(), int(v.size()));
                 }),
         "нет записи климатических данных Ampl"},
        {variant("ampl-huge.qtx2", [](TDataFile &df) { df.WriteExtended("Data", "Ampl", 1e300L); }), "Ampl"},
        {variant("tnar-nan.qtx2", [&](TDataFile &df) { df.WriteData("Data", "T_nar", nan, 10); }), "T_nar"},
        {variant("tabs-hot.qtx2", [](TDataFile &df) { df.WriteExtended("Data", "T_absMax", 1e300L); }), "T_absMax"},
        {variant("clear-7.qtx2", [](TDataFile &df) { df.WriteData("Data", "IsClear", "\x07", 1); }), "IsClear = 7"},
        {variant("vlaga-short.qtx2", [](TDataFile &df) { df.WriteData("Data", "Vlaga", "\x37", 1); }), "Vlaga"},
        {variant("lat-200.qtx2", [](TDataFile &df) { df.WriteInteger("Data", "Shirota", 200); }), "Shirota"},
        {variant("area-nan.qtx2", roomValue("R_AREA", std::nan(""))), "\"101 Офис\": поле R_AREA"},
        {variant("other-nan.qtx2", roomValue("RES_DRUGOE", std::nan(""))), "\"101 Офис\": поле RES_DRUGOE"},
        {variant("temp-min.qtx2", roomValue("R_TEMP", std::numeric_limits<int>::min())), "\"101 Офис\": поле R_TEMP"},
        {variant("flow-negative.qtx2", roomValue("R_FLOW", -5)), "\"101 Офис\": поле R_FLOW"},
        {variant("width-negative.qtx2", roomValue("R_OKNO2_SHIRINA", -1.5)), "\"101 Офис\": поле R_OKNO2_SHIRINA"},
        {variant("count-negative.qtx2", roomValue("R_OKNO1_NUM", -3)), "\"101 Офис\": поле R_OKNO1_NUM"},
        // a bomb: 4,096 calculated fields and 32,786 rows in 33 KB
        {variant("bomb.qtx2",
                 [&](TDataFile &df) {
                     QByteArray p("KVTB");
                     const auto put = [&p](auto v) {
                         char b[sizeof v];
                         qToLittleEndian(v, b);
                         p.append(b, sizeof v);
                     };
                     put(quint16(1));
                     put(quint32(4096));
                     for (int i = 0; i < 4096; ++i) {
                         put(quint16(0));
                         put(quint8(3));
                         put(qint32(0));
                         put(quint8(4));
                     }
                     put(qint32(1));
                     put(quint32(32786));
                     put(quint32(0));
                     // the checksum of the packet is right: only the counts are hostile
                     df.WriteStream("DataSet", "RoomDatabase", withCrc(p));
                 }),
         "неверное число записей (32786)"},
    };
    for (const Case &c : cases) {
        f.prompt.messages.clear();
        EXPECT_FALSE(f.doc.LoadProject(c.path)) << c.path.toStdString();
        ASSERT_EQ(f.prompt.messages.size(), 1u) << c.path.toStdString();
        EXPECT_TRUE(
            f.prompt.lastText().startsWith(QStringLiteral("Файл \"%1\" не является файлом проекта или поврежден.")
                                               .arg(QDir::toNativeSeparators(c.path))))
            << f.prompt.lastText().toStdString();
        EXPECT_TRUE(f.prompt.lastText().contains(c.names)) << f.prompt.lastText().toStdString();
        EXPECT_EQ(f.doc.RoomQuery.saveToBytes(), rooms) << c.path.toStdString();
        EXPECT_EQ(f.doc.ProjectData.Ampl, climate.Ampl);
        EXPECT_EQ(f.doc.FFileName, f.path("open.qtx2"));
    }

    {   // a thousand tiny records before the project's own: refused after one pass over them
        QByteArray junk;
        TDataFile j(&junk);
        j.WriteData("Junk", "J", nullptr, 0);
        const QString many = f.path("many.qtx2");
        test::writeAll(many, junk.repeated(1001) + goodBytes);
        f.prompt.messages.clear();
        EXPECT_FALSE(f.doc.LoadProject(many));
        EXPECT_TRUE(f.prompt.lastText().contains("в файле 1020 записей, а в файле проекта их не больше 1000"))
            << f.prompt.lastText().toStdString();
        EXPECT_EQ(f.doc.FFileName, f.path("open.qtx2"));
    }

    // an empty file, a device, a FIFO and a folder: told plainly, nothing read or written
    const QString empty = f.path("empty.qtx2");
    test::writeAll(empty, QByteArray());
    struct NotAFile {
        QString path;
        QString text;
    };
    std::vector<NotAFile> notFiles = {
        {empty, QStringLiteral("Файл \"%1\" пуст: в нем нет проекта.").arg(QDir::toNativeSeparators(empty))},
        {f.dir.path(), QStringLiteral("\"%1\" не является файлом.").arg(QDir::toNativeSeparators(f.dir.path()))},
    };
#ifndef Q_OS_WIN
    const QString fifo = f.path("fifo.qtx2");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    notFiles.push_back({"/dev/zero", "\"/dev/zero\" не является файлом."});
    notFiles.push_back({fifo, QStringLiteral("\"%1\" не является файлом.").arg(QDir::toNativeSeparators(fifo))});
#endif
    for (const auto &c : notFiles) {
        f.prompt.messages.clear();
        EXPECT_FALSE(f.doc.LoadProject(c.path));
        EXPECT_EQ(f.prompt.lastText(), c.text);
        EXPECT_EQ(f.prompt.lastCaption(), "Ошибка открытия файла");
        EXPECT_EQ(f.doc.FFileName, f.path("open.qtx2"));
    }
    EXPECT_EQ(test::readAll(empty), QByteArray());
    EXPECT_TRUE(f.doc.LoadProject(good)) << "the good file still opens";
}

// A room whose recalculation stops half way (here: no tilt table) is not passed over in silence:
// a change of city names every such room in one message, an edit names its room, and the input
// checks list each one until it is calculated whole again.
TEST(ProjectDocument, RoomsWhoseRecalculationFailedAreNamedAndListedInTheInputChecks)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 1, "Офис");
    f.room(f1, 2, "Склад");
    const auto remarks = [&] {
        QStringList out;
        for (const InputWarning &w : checkInputs(f.doc))
            if (w.reason.startsWith("результаты не пересчитаны"))
                out << w.room + ": " + w.reason;
        return out;
    };
    ASSERT_TRUE(remarks().isEmpty());

    f.doc.calculator().tables().tilt = nullptr;
    ASSERT_TRUE(f.cities.locate("City", "Сочи"));
    f.prompt.messages.clear();
    f.doc.changeCity(f.cities);
    ASSERT_EQ(f.prompt.messages.size(), 2u);   // the outdoor temperature warning, then the rooms
    EXPECT_EQ(f.prompt.lastText(), "Результаты не пересчитаны:\r\n"
                                   "1 Офис: Таблица коэффициентов коррекции не загружена\r\n"
                                   "2 Склад: Таблица коэффициентов коррекции не загружена");
    EXPECT_EQ(f.prompt.messages.back().icon, PromptIcon::Warning);
    EXPECT_EQ(remarks(),
              QStringList({"1 Офис: результаты не пересчитаны: Таблица коэффициентов коррекции не загружена",
                           "2 Склад: результаты не пересчитаны: Таблица коэффициентов коррекции не загружена"}));

    // an edit of room 1 with the table back calculates it whole; room 2 stays listed
    f.doc.calculator().tables().tilt = &f.tilt;
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_NUM", 1, false, false));
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_MAN", 2);
    f.doc.RoomQuery.post();
    EXPECT_EQ(remarks(),
              QStringList({"2 Склад: результаты не пересчитаны: Таблица коэффициентов коррекции не загружена"}));

    // an edit that fails is told at once, after the post
    f.doc.calculator().tables().tilt = nullptr;
    f.prompt.messages.clear();
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_MAN", 3);
    f.doc.RoomQuery.post();
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    EXPECT_EQ(f.prompt.lastText(),
              "Помещение 1 Офис: результаты не пересчитаны: Таблица коэффициентов коррекции не загружена");
    EXPECT_EQ(remarks().size(), 2);
    // the same cause is not told again for the room at its next post
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_MAN", 4);
    f.doc.RoomQuery.post();
    EXPECT_EQ(f.prompt.messages.size(), 1u);

    // another project starts with none
    f.doc.calculator().tables().tilt = &f.tilt;
    f.prompt.answers = {PromptAnswer::No};
    ASSERT_TRUE(f.doc.beginNewProject());
    ASSERT_TRUE(f.cities.locate("City", "Москва"));
    f.doc.confirmNewProject(f.cities, true);
    EXPECT_TRUE(f.doc.roomsNotRecalculated().empty());
}

// A floor rename that fails half way (its row of EtazhDataSet cannot be written) gives the floor
// its old name back in both tables and says why.
TEST(ProjectDocument, FloorRenameThatFailsHalfWayRollsBack)
{
    Fixture f;
    const int f1 = f.floor("1 этаж");
    f.room(f1, 1);
    Table &etazh = f.doc.EtazhDataSet;
    const auto floorNames = [&] {
        const QString master = etazh.masterField();
        etazh.setMasterField(QString());
        QStringList names;
        for (int i = 0; i < etazh.rowCount(); ++i)
            names << QStringLiteral("%1=%2")
                         .arg(etazh.valueAt(i, etazh.fieldIndex("E_IND")).toInt())
                         .arg(etazh.valueAt(i, etazh.fieldIndex("E_NAME")).toString());
        etazh.setMasterField(master);
        return names;
    };
    const QStringList before = floorNames();
    ASSERT_EQ(before, QStringList({QStringLiteral("%1=1 этаж").arg(f1)}));

    etazh.beforePost = [](Table &) { throw TableError("диск полон"); };
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_INC", f1, false, false));
    f.prompt.messages.clear();
    f.doc.renameFloor("Первый этаж");
    ASSERT_TRUE(f.doc.RoomQuery.locate("R_INC", f1, false, false));
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "1 этаж");
    EXPECT_EQ(floorNames(), before);
    EXPECT_EQ(f.prompt.lastText(), "Этаж не переименован: диск полон");
    EXPECT_EQ(etazh.masterField(), "R_PARENT");
    EXPECT_FALSE(etazh.controlsDisabled());

    etazh.beforePost = nullptr;
    f.doc.renameFloor("Первый этаж");
    EXPECT_EQ(f.doc.RoomQuery.value("R_NUMNAME").toString(), "Первый этаж");
    EXPECT_EQ(floorNames(), QStringList({QStringLiteral("%1=Первый этаж").arg(f1)}));
}
