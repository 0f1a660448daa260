#include "document/ProjectDocument.h"

#include "calc/BuildingTotal.h"
#include "document/HeatLossData.h"
#include "document/ProjectSettings.h"
#include "document/UndoJournal.h"
#include "model/DataFile.h"
#include "model/RoomInputRules.h"
#include "platform/AppInfo.h"
#include "platform/DurableFile.h"
#include "platform/Extended80.h"
#include "platform/InputFile.h"
#include "platform/Rounding.h"
#include "platform/NumberText.h"
#include "platform/TableGuards.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUndoStack>
#include <QtEndian>

#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace kelvara {

namespace {

const QString kDataSet = QStringLiteral("DataSet");
const QString kData = QStringLiteral("Data");
// The record of the rooms' equipment lists (written since the lists are kept; optional).
const QString kEquipmentRecord = QStringLiteral("RoomEquipment");
constexpr int kFileVersion = 3;
// The most rows a table of a project may hold: 999 rooms and as many floors.
constexpr qint64 kMaxProjectTableRows = 2 * ProjectDocument::kMaxRoomNumber;
// The most records a project file may hold: its fourteen and those of other names a save keeps.
constexpr int kMaxProjectRecords = 1000;

const QString kSaveFilter = QStringLiteral("Файл программы расчета теплопритоков|*.qtx2");

// The climate records carry no checksum of their own: each one a project needs must be there,
// of its type's length, finite and within its physical range; otherwise the file is damaged.
void readClimate(TDataFile &file, TProjectData &values)
{
    const QLocale c = QLocale::c();
    const auto record = [&](const char *name, int length) {
        const QString ident = QString::fromLatin1(name);
        const std::optional<QByteArray> data = file.ReadData(kData, ident);
        if (!data)
            throw DataFileError(QStringLiteral("нет записи климатических данных %1").arg(ident));
        if (data->size() != length)
            throw DataFileError(QStringLiteral("запись климатических данных %1 имеет длину %2 байт вместо %3")
                                    .arg(ident)
                                    .arg(data->size())
                                    .arg(length));
        return *data;
    };
    const auto inRange = [&](const char *name, double value, double low, double high) {
        if (!std::isfinite(value) || value < low || value > high)
            throw DataFileError(
                QStringLiteral("запись климатических данных %1 = %2 вне допустимого диапазона от %3 до %4")
                    .arg(QString::fromLatin1(name), formatGeneral(value, c), formatGeneral(low, c),
                         formatGeneral(high, c)));
        return value;
    };
    const auto integer = [&](const char *name, double low, double high) {
        return int(inRange(name, qFromLittleEndian<qint32>(record(name, 4).constData()), low, high));
    };
    values.CShirota = integer("Shirota", 0, 90);
    values.Vlazhnost = integer("Vlaga", 0, 100);
    // written since the outdoor point of the balance takes the humidity at 15 h; absent in older files
    values.Vlazhnost15 = file.ReadData(kData, QStringLiteral("Vlaga15")) ? integer("Vlaga15", 0, 100) : 0;
    const struct {
        const char *name;
        double *field;
        double low, high;
    } extended[] = {{"Vnar", &values.Vnar, 0, 60},
                    {"T_nar", &values.T_nar, -100, 100},
                    {"T_nar95", &values.T_nar95, -100, 100},
                    {"T_nar98", &values.T_nar98, -100, 100},
                    {"T_midMax", &values.T_midMax, -100, 100},
                    {"T_absMax", &values.T_absMax, -100, 100},
                    {"Ampl", &values.Ampl, 0, 50}};
    for (const auto &e : extended)
        *e.field = inRange(e.name, double(decodeExtended(record(e.name, kExtendedSize).constData())), e.low, e.high);
    const char clear = record("IsClear", 1).at(0);
    if (clear != 0 && clear != 1)
        throw DataFileError(
            QStringLiteral("запись климатических данных IsClear = %1 (допустимо 0 или 1)").arg(int(quint8(clear))));
    values.IsClear = clear == 1;
}

// The message of an error for the user.
QString errorText(const std::exception &e)
{
    if (const auto *t = dynamic_cast<const TableError *>(&e))
        return t->message();
    return QString::fromUtf8(e.what());
}

// Appends the row of a floor to EtazhDataSet; a row that cannot be posted is cancelled, so no
// guard of the table meets it half-made.
void appendFloorRow(Table &etazh, const QString &name, int key)
{
    etazh.append();
    try {
        etazh.setValue(QStringLiteral("E_NAME"), name);
        etazh.setValue(QStringLiteral("E_IND"), key);
        etazh.post();
    } catch (...) {
        etazh.cancel();
        throw;
    }
}

// The caption (R_NUMNAME) of the floor row whose key is `floorKey`, or nothing.
std::optional<QString> floorCaption(const Table &rooms, int floorKey)
{
    const int inc = rooms.fieldIndex(QStringLiteral("R_INC")), parent = rooms.fieldIndex(QStringLiteral("R_PARENT")),
              caption = rooms.fieldIndex(QStringLiteral("R_NUMNAME"));
    for (int r = 0; r < rooms.rowCount(); ++r)
        if (rooms.valueAt(r, parent).toInt() == 0 && rooms.valueAt(r, inc).toInt() == floorKey)
            return rooms.valueAt(r, caption).toString();
    return std::nullopt;
}

// Gives every room the name of its floor as its floor label (R_ETAZH), where it holds another
// text: an earlier version labelled a room added beside another room with that room's caption.
void repairFloorLabels(Table &rooms)
{
    const int parent = rooms.fieldIndex(QStringLiteral("R_PARENT")),
              label = rooms.fieldIndex(QStringLiteral("R_ETAZH"));
    std::vector<std::pair<Bookmark, QString>> wrong;
    for (int r = 0; r < rooms.rowCount(); ++r) {
        const int floorKey = rooms.valueAt(r, parent).toInt();
        if (floorKey == 0)
            continue;
        const std::optional<QString> floor = floorCaption(rooms, floorKey);
        if (floor && rooms.valueAt(r, label).toString() != *floor)
            wrong.emplace_back(rooms.bookmarkAt(r), *floor);
    }
    for (const auto &[mark, floor] : wrong) {
        if (!rooms.gotoBookmark(mark))
            continue;
        rooms.edit();
        rooms.setValue(label, floor);
        rooms.post();
    }
}

// The blank inputs of the room row being edited (empty, or an empty text) take the project's
// defaults: a choice with the values it sets, a catalog group (window, wall, roof) only when it is
// blank whole (no name and no K), the people and air from the room's area.
void fillBlankInputs(Table &t, const RoomDefaults &d)
{
    const auto blank = [&t](const QString &field) {
        const QVariant v = t.value(field);
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    };
    if (d.roomTemp && blank(QStringLiteral("R_TEMP")))
        t.setValue(QStringLiteral("R_TEMP"), *d.roomTemp);
    QStringList choiceFields{QStringLiteral("R_LAMPNAGRUZKA"), QStringLiteral("R_KROV_TIP")};
    QStringList items{d.lighting, d.roofKind};
    for (int n = 1; n <= 3; ++n) {
        choiceFields << QStringLiteral("R_STENA%1_TIP").arg(n);
        items << d.wallColour;
    }
    for (int i = 0; i < choiceFields.size(); ++i)
        if (blank(choiceFields.at(i)))
            setChoice(t, choiceFields.at(i), items.at(i));
    const auto group = [&](const QStringList &fields, const std::optional<CatalogChoice> &c, bool wholeThird) {
        if (!c || !blank(fields.at(0)) || (!t.value(fields.at(1)).isNull() && t.value(fields.at(1)).toDouble() != 0))
            return;
        t.setValue(fields.at(0), c->name);
        t.setValue(fields.at(1), c->k);
        t.setValue(fields.at(2), wholeThird ? QVariant(int(roundHalfEven(c->third, 0))) : QVariant(c->third));
    };
    for (int n = 1; n <= 3; ++n) {
        group(RoomDefaults::glazingFields(n), d.glazing, false);
        group(RoomDefaults::wallFields(n), d.wall, true);
    }
    group(RoomDefaults::roofFields(), d.roof, true);
    if (blank(QStringLiteral("R_MAN")))
        t.setValue(QStringLiteral("R_MAN"), d.peopleFor(t.value(QStringLiteral("R_AREA")).toDouble()));
    if (blank(QStringLiteral("R_FLOW")))
        t.setValue(QStringLiteral("R_FLOW"), d.airFor(t.value(QStringLiteral("R_MAN")).toInt()));
}

// Runs a step whose errors end it silently, as the tree commands do.
template <typename F>
void ignoringErrors(F &&f)
{
    try {
        f();
    } catch (const TableAbort &) {
    } catch (const std::exception &) {
        // the step's own message was shown where it failed; the command ends here
    }
}

}   // namespace

ProjectDocument::ProjectDocument(UserPrompt *prompt, QObject *parent) : QObject(parent), m_prompt(prompt)
{
    defineRoomQuery(RoomQuery);
    defineEtazhDataSet(EtazhDataSet, &RoomQuery);
    defineQueryProjectData(QueryProjectData);
    definePeopleSet(PeopleSet);
    defineHeatLossRooms(HeatLossRooms);
    defineRoomEquipment(RoomEquipment);
    m_calc = std::make_unique<HeatGainCalculator>(CalcState, ProjectData, QueryProjectData);
    m_calc->installPostingHook(RoomQuery);
    // A room whose calculation stopped half way is posted with the results written so far: it is
    // noted (and named to the user) rather than passed over.
    RoomQuery.beforePost = [this, calculate = std::move(RoomQuery.beforePost)](Table &t) {
        calculate(t);
        noteRecalcOutcome(t);
    };
    RoomQuery.afterPost = [this](Table &) {
        if (m_untoldPostFailure.isEmpty())
            return;
        const QString text = std::exchange(m_untoldPostFailure, QString());
        m_prompt->notify(text, programTitle(), PromptIcon::Warning);
    };
    connect(this, &ProjectDocument::projectOpened, this, [this] { m_notRecalculated.clear(); });
    connect(this, &ProjectDocument::projectClosed, this, [this] { m_notRecalculated.clear(); });
    // before anyone else follows the room table, so its record is current when they ask
    m_total = new BuildingTotal(RoomQuery, this);
    m_caption = programTitle();

    // The modified flag follows the changes, never the cursor: a field of a row set (an edit
    // under way), a stored change the undo journal records (below), a row removed.
    auto roomReaction = [this] { SetModified(RoomQuery.hasCurrent()); };
    connect(&RoomQuery, &Table::fieldChanged, this, roomReaction);
    auto projectReaction = [this] { SetModified(QueryProjectData.hasCurrent()); };
    connect(&QueryProjectData, &Table::fieldChanged, this, projectReaction);

    // Undo and redo of the rows of the building; the project's own data is not undone, so a
    // change of it keeps the project modified whatever is undone.
    m_undo = std::make_unique<UndoJournal>(*this);
    connect(&QueryProjectData, &Table::fieldChanged, m_undo.get(), &UndoJournal::noteUntrackedChange);
    // a step recorded (a post, a tree command, a list): the project differs from the saved one
    connect(&m_undo->stack(), &QUndoStack::indexChanged, this, [this] {
        if (m_undo->differsFromSaved())
            SetModified(true);
    });
    connect(m_undo.get(), &UndoJournal::replayed, this, [this](Bookmark room) {
        if (room && RoomQuery.bookmark() != room)
            RoomQuery.gotoBookmark(room);
        showCurrentRoom();
        SetModified(m_undo->differsFromSaved());
        emit heatLossChanged();   // a step may have put winter inputs back
    });
}

ProjectDocument::~ProjectDocument()
{
    m_undo.reset();   // it lets go of the tables, which go before the children of this object
    RoomQuery.beforePost = nullptr;
    RoomQuery.afterPost = nullptr;
}

void ProjectDocument::setCalcTables(const CalcTables &tables)
{
    CalcTables t = tables;
    t.people = &PeopleSet;
    t.peopleLoaded = m_calc->tables().peopleLoaded;   // the activity's table stays as it was loaded
    m_calc->tables() = t;
}

void ProjectDocument::loadPeopleForCurrentRoom()
{
    if (!isRoomCurrent())
        return;
    const int activity = choices::activity().indexOf(RoomQuery.asString(QStringLiteral("R_ACTIV")));
    bool ok = false;
    if (loadPeople && activity >= 0)
        ok = loadPeople(activity, PeopleSet);
    m_calc->tables().people = &PeopleSet;
    m_calc->tables().peopleLoaded = ok;
}

bool ProjectDocument::isRoomCurrent() const
{
    return RoomQuery.hasCurrent() && RoomQuery.value(QStringLiteral("R_PARENT")).toInt() != 0;
}

// ---- Name, caption, modified flag -----------------------------------------------------------------

void ProjectDocument::SetFileName(const QString &FileName)
{
    FFileName = FileName;
    m_caption = QStringLiteral("%1 - %2").arg(QFileInfo(FileName).fileName(), programTitle());
    emit captionChanged(m_caption);
}

void ProjectDocument::SetModified(bool Value)
{
    if (m_modified == Value)
        return;
    m_modified = Value;
    emit modifiedChanged(Value);
}

bool ProjectDocument::AskSaveChanges()
{
    if (!m_modified)
        return true;
    const PromptAnswer a =
        m_prompt->ask({QStringLiteral("Сохранить изменения в файле %1?").arg(FFileName), QStringLiteral("Kelvara"),
                       PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::Yes});
    if (a == PromptAnswer::Cancel)
        return false;
    // "Да" whose save did not take place (refused, or its file dialog cancelled) ends the calling
    // command as Cancel does: going on would throw the unsaved changes away.
    if (a == PromptAnswer::Yes)
        return saveCommand(currentNameBox(), currentNumberBox());
    return true;
}

void ProjectDocument::reportError(const QString &text) { m_prompt->notify(text, programTitle(), PromptIcon::Error); }

// ---- Project file ---------------------------------------------------------------------------------

void ProjectDocument::SaveProject(const QString &FileName, const FileStamp *unchangedSince)
{
    // The new content is built in memory: the records of other names the file holds, in their
    // order, then the fourteen. It replaces the file in one step.
    QByteArray bytes;
    if (QFileInfo(FileName).isFile()) {
        QFile old(FileName);
        if (!old.open(QIODevice::ReadOnly))
            throw DataFileError(QStringLiteral("Не удается открыть файл \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(FileName), old.errorString()));
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError)
            throw DataFileError(QStringLiteral("Не удается прочитать файл \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(FileName), old.errorString()));
    }

    writeProject(bytes);

    try {
        if (unchangedSince)
            writeFileDurablyIfUnchanged(FileName, bytes, *unchangedSince);
        else
            writeFileDurably(FileName, bytes);
    } catch (const FileWriteError &e) {
        throw DataFileError(e.message());
    }
}

void ProjectDocument::writeProject(QByteArray &bytes)
{
    ignoringErrors([this] { RoomQuery.checkBrowseOrPost(); });
    ignoringErrors([this] { QueryProjectData.checkBrowseOrPost(); });

    int record = 0;
    auto step = [&] {
        ++record;
        if (saveFaultInjection)
            saveFaultInjection(record);
    };
    TDataFile file(&bytes);
    for (auto [table, name] : {std::pair{&RoomQuery, QStringLiteral("RoomDatabase")},
                               std::pair{&QueryProjectData, QStringLiteral("ProjectData")},
                               std::pair{&EtazhDataSet, QStringLiteral("EtazhData")}}) {
        step();
        table->checkBrowseOrPost();
        file.WriteStream(kDataSet, name, table->saveToBytes());
    }
    const TProjectData &d = ProjectData;
    step();
    file.WriteInteger(kData, QStringLiteral("Shirota"), d.CShirota);
    step();
    file.WriteInteger(kData, QStringLiteral("Vlaga"), d.Vlazhnost);
    const std::pair<const char *, double> extended[] = {
        {"Vnar", d.Vnar},         {"T_nar", d.T_nar},       {"T_nar95", d.T_nar95}, {"T_nar98", d.T_nar98},
        {"T_midMax", d.T_midMax}, {"T_absMax", d.T_absMax}, {"Ampl", d.Ampl}};
    for (const auto &[name, value] : extended) {
        step();
        file.WriteExtended(kData, QString::fromLatin1(name), static_cast<long double>(value));
    }
    step();
    file.WriteBoolean(kData, QStringLiteral("IsClear"), d.IsClear);
    step();
    file.WriteInteger(kData, QStringLiteral("FileVersion"), kFileVersion);
    // after the records of earlier versions, which keep their places
    step();
    file.WriteInteger(kData, QStringLiteral("Vlaga15"), d.Vlazhnost15);
    // the winter inputs, in records of their own so the room table keeps its layout
    step();
    file.WriteStream(kDataSet, QString::fromLatin1(kHeatLossProjectRecord), heatLossProjectPacket(*this));
    step();
    file.WriteStream(kDataSet, QString::fromLatin1(kHeatLossRoomsRecord), heatLossRoomsPacket(*this));
    // the rooms' equipment lists, of the rooms there are; a project without lists has no record
    step();
    Table lists;
    defineRoomEquipment(lists);
    lists.copyRowsFrom(RoomEquipment);
    std::vector<int> rooms;
    for (int r = 0; r < RoomQuery.totalRowCount(); ++r)
        rooms.push_back(RoomQuery.valueAt(r, RoomQuery.fieldIndex(QStringLiteral("R_INC"))).toInt());
    dropEquipmentExcept(lists, rooms);
    if (lists.rowCount() > 0)
        file.WriteStream(kDataSet, kEquipmentRecord, lists.saveToBytes());
    else
        file.Delete(kDataSet, kEquipmentRecord);
    // the project's balance settings and the defaults of its new rooms
    step();
    writeProjectSettings(file, *this);
}

bool ProjectDocument::LoadProject(const QString &FileName)
{
    // The project is read from its bytes in memory: a load never writes to its file. A device, a
    // FIFO or a file above the size cap is refused before anything is read.
    QByteArray bytes;
    try {
        bytes = readInputFile(FileName);
    } catch (const InputFileError &e) {
        m_prompt->notify(e.message(), QStringLiteral("Ошибка открытия файла"), PromptIcon::Error);
        return false;
    }
    if (bytes.isEmpty()) {
        m_prompt->notify(QStringLiteral("Файл \"%1\" пуст: в нем нет проекта.").arg(QDir::toNativeSeparators(FileName)),
                         QStringLiteral("Ошибка открытия файла"), PromptIcon::Error);
        return false;
    }

    // A project file is taken whole or not at all: every record is read and checked first, and
    // only then does the open project change. A file with a right version record but a missing,
    // damaged or foreign table would otherwise open as an empty or mixed project under the new
    // name, and a later save would write that over the original.
    const auto refuseDamaged = [&](const QString &why) {
        m_prompt->notify(QStringLiteral("Файл \"%1\" не является файлом проекта или поврежден.\r\n%2")
                             .arg(QDir::toNativeSeparators(FileName), why),
                         QStringLiteral("Ошибка открытия файла"), PromptIcon::Error);
        return false;
    };
    // a non-empty file shorter than one record header cannot be a container
    if (!bytes.isEmpty() && bytes.size() < TDataFile::kHeaderSize)
        return refuseDamaged(QStringLiteral("Invalid file format."));

    TProjectData values = ProjectData;
    LoadedHeatLoss winter;
    LoadedSettings settings;
    // each table packet is read once, into a table of its own, and taken over when all are good
    std::array<std::unique_ptr<Table>, 3> loaded;
    auto equipment = std::make_unique<Table>();
    defineRoomEquipment(*equipment);
    const std::array<std::pair<Table *, QString>, 3> tables = {
        std::pair{&RoomQuery, QStringLiteral("RoomDatabase")},
        std::pair{&QueryProjectData, QStringLiteral("ProjectData")},
        std::pair{&EtazhDataSet, QStringLiteral("EtazhData")}};
    try {
        std::array<QByteArray, 3> streams;
        {
            TDataFile file(&bytes);
            // every read scans the records from the start: a file of many thousands of tiny records
            // would take seconds for the dozen reads of an open
            if (const int records = file.SectionCount(); records > kMaxProjectRecords)
                throw DataFileError(QStringLiteral("в файле %1 записей, а в файле проекта их не больше %2")
                                        .arg(records)
                                        .arg(kMaxProjectRecords));
            const int version = file.ReadInteger(kData, QStringLiteral("FileVersion"), 1);
            if (version != kFileVersion) {
                ProjectData.FileVersion = version;
                m_prompt->notify(QStringLiteral("К сожалению, данная версия файла не поддерживается"),
                                 QStringLiteral("Конфликт версий"), PromptIcon::Error);
                return false;
            }
            values.FileVersion = version;
            readClimate(file, values);
            winter = readHeatLossRecords(file);
            settings = readProjectSettings(file, programBalance, programRoomDefaults);
            for (std::size_t i = 0; i < tables.size(); ++i) {
                std::optional<QByteArray> stream = file.ReadData(kDataSet, tables[i].second);
                if (!stream)
                    throw TableError(QStringLiteral("В файле нет таблицы %1.").arg(tables[i].second));
                streams[i] = std::move(*stream);
            }
            if (std::optional<QByteArray> stream = file.ReadData(kDataSet, kEquipmentRecord)) {
                Table layout;
                defineRoomEquipment(layout);
                try {
                    equipment->loadFromBytes(*stream, kMaxProjectTableRows * 64);
                } catch (const TableError &e) {
                    throw TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(kEquipmentRecord, e.message()));
                }
                QString why;
                if (!sameStoredLayout(*equipment, layout, &why))
                    throw TableError(QStringLiteral("Таблица %1: %2").arg(kEquipmentRecord, why));
                if (const auto bad = checkEquipmentValues(*equipment))
                    throw TableError(*bad);
            }
        }
        // the file's bytes are not needed once its tables are taken out (a large project would
        // otherwise hold them twice while its rooms are built)
        bytes = QByteArray();

        for (std::size_t i = 0; i < tables.size(); ++i) {
            const auto &[table, name] = tables[i];
            // a stream whose fields differ from the project layout counts as damaged
            loaded[i] = std::make_unique<Table>();
            Table &probeTable = *loaded[i];
            try {
                probeTable.loadFromBytes(streams[i], kMaxProjectTableRows);
                streams[i] = QByteArray();
            } catch (const TableError &e) {
                throw TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(name, e.message()));
            }
            QString why;
            if (!sameStoredLayout(probeTable, *table, &why))
                throw TableError(QStringLiteral("Таблица %1: %2").arg(name, why));
            if (table == &RoomQuery)
                repairStoredChoices(probeTable);
            if (const auto bad = checkStoredValues(probeTable, *table, name))
                throw TableError(*bad);
        }
        repairFloorLabels(*loaded[0]);
    } catch (const DataFileError &e) {
        // not a container, or unreadable: the open project stays as it was
        return refuseDamaged(e.message());
    } catch (const TableError &e) {
        return refuseDamaged(e.message());
    }

    // Every record was read and checked. The reference tables of the project's band are made
    // ready first: a table that cannot be read then leaves the open project as it was.
    if (prepareCalcTables)
        prepareCalcTables(values.CShirota);
    // the project takes the records
    {
        FrozenViews frozen(RoomQuery);
        RoomQuery.cancel();
        ProjectData = values;
        // the current room is shown (and calculated) below, before the band's solar heat is taken
        for (std::size_t i = 0; i < tables.size(); ++i)
            tables[i].first->adoptLoaded(*loaded[i]);
        if (equipment->fieldCount() > 0 && equipment->totalRowCount() > 0)
            RoomEquipment.adoptLoaded(*equipment);
        else
            RoomEquipment.emptyTable();
        if (EtazhDataSet.masterField().isEmpty())
            EtazhDataSet.setMasterField(QStringLiteral("R_PARENT"));
        // a file saved before the winter records opens with their defaults: Тн of the project's city
        HeatLossRooms.replaceRows(winter.rooms);
        heatLoss = winter.project;
        // a file saved before the project kept its settings takes the program's, once
        balanceSettings = settings.balance.value_or(programBalance);
        roomDefaults = settings.roomDefaults.value_or(programRoomDefaults);
        if (!winter.present && cityWinterTempLookup && QueryProjectData.rowCount() > 0)
            heatLoss.outdoorTemp = cityWinterTempLookup(
                QueryProjectData.valueAt(0, QueryProjectData.fieldIndex(QStringLiteral("Город"))).toString());
        RoomQuery.first();
        showCurrentRoom();
    }

    loadSolarTables();
    m_climateCause = ClimateCause::Opened;
    emit climateChanged();
    emit heatLossChanged();
    emit balanceSettingsChanged();
    emit roomDefaultsChanged();
    SetFileName(FileName);
    emit projectOpened();
    emit atmosphereChanged(ProjectData.IsClear);
    m_undo->markSaved();
    SetModified(false);
    return true;
}

// ---- Commands -------------------------------------------------------------------------------------

QString ProjectDocument::currentNameBox() const
{
    return RoomQuery.hasCurrent() ? RoomQuery.asString(QStringLiteral("R_NAME")) : QString();
}

QString ProjectDocument::currentNumberBox() const
{
    return RoomQuery.hasCurrent() ? RoomQuery.asString(QStringLiteral("R_NUM")) : QString();
}

bool ProjectDocument::checkNameAndNumber(const QString &nameBox, const QString &numberBox)
{
    // The boxes are shown for a room only: with a floor current, or no rows at all, there is
    // nothing the user could fill in, and a project of floors must still be saved and closed.
    if (!isRoomCurrent())
        return true;
    if (!nameBox.trimmed().isEmpty() && !numberBox.trimmed().isEmpty())
        return true;
    m_prompt->beep();
    m_prompt->notify(QStringLiteral("Поля \"Наименование\" и \"Номер помещения\" не могут быть пустыми\r\n"),
                     QStringLiteral("Ошибка"), PromptIcon::Warning);
    return false;
}

bool ProjectDocument::openProjectCommand()
{
    if (!AskSaveChanges())
        return false;
    const QString path = m_prompt->chooseOpenFile(
        {QStringLiteral("Kelvara - Открыть файл"), kSaveFilter, QStringLiteral("qtx2"), QString()});
    if (path.isEmpty())
        return false;
    return LoadProject(path);
}

bool ProjectDocument::saveTo(const QString &path)
{
    try {
        SaveProject(path);
    } catch (const DataFileError &e) {
        reportError(e.message());
        return false;
    } catch (const TableError &e) {
        reportError(e.message());
        return false;
    }
    m_undo->markSaved();
    SetModified(false);
    emit projectSaved();
    return true;
}

bool ProjectDocument::saveCommand(const QString &nameBox, const QString &numberBox)
{
    if (!checkNameAndNumber(nameBox, numberBox))
        return false;
    if (FFileName == untitledName())
        return saveAsCommand(nameBox, numberBox);
    return saveTo(FFileName);
}

bool ProjectDocument::saveAsCommand(const QString &nameBox, const QString &numberBox)
{
    if (!checkNameAndNumber(nameBox, numberBox))
        return false;
    const QString initial = m_lastSaveName.isEmpty() ? untitledName() + QStringLiteral(".qtx2") : m_lastSaveName;
    QString path = m_prompt->chooseSaveFile(
        {QStringLiteral("Сохранить проект - Kelvara"), kSaveFilter, QStringLiteral("qtx2"), initial});
    if (path.isEmpty())
        return false;
    m_lastSaveName = path;
    if (QFileInfo::exists(path)) {
        const PromptAnswer a =
            m_prompt->ask({QStringLiteral("Перезаписать файл %1").arg(path), QStringLiteral("Kelvara"),
                           PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::No});
        if (a != PromptAnswer::Yes)
            return false;
    }
    SetFileName(path);
    return saveTo(path);
}

void ProjectDocument::emptyProject()
{
    {
        FrozenViews frozen(RoomQuery);
        ignoringErrors([this] { RoomQuery.cancel(); });
        RoomQuery.emptyTable();
        QueryProjectData.emptyTable();
        EtazhDataSet.emptyTable();
        RoomEquipment.emptyTable();
        // a new project numbers its floors and rooms from 1 again
        for (Table *t : {&RoomQuery, &QueryProjectData, &EtazhDataSet})
            t->setNextAutoInc(1);
    }
    ProjectData.reset();
    HeatLossRooms.emptyTable();
    heatLoss = HeatLossProject();
    takeProgramSettings();
    m_climateCause = ClimateCause::Reset;
    emit climateChanged();
}

void ProjectDocument::takeProgramSettings()
{
    balanceSettings = programBalance;
    roomDefaults = programRoomDefaults;
    emit balanceSettingsChanged();
    emit roomDefaultsChanged();
}

bool ProjectDocument::closeCommand(const QString &nameBox, const QString &numberBox)
{
    if (!checkNameAndNumber(nameBox, numberBox))
        return false;
    return beginNewProject();
}

// Close and the start of a new project share their steps: ask to save, caption without a file,
// empty tables and climate record, tabs hidden, not modified.
bool ProjectDocument::beginNewProject()
{
    if (!AskSaveChanges())
        return false;
    m_caption = programTitle();
    emit captionChanged(m_caption);
    emptyProject();
    emit projectClosed();
    m_undo->markSaved();
    SetModified(false);
    return true;
}

void ProjectDocument::copyCityValues(const Table &cities)
{
    TProjectData &d = ProjectData;
    d.CShirota = cities.value(1).toInt();
    d.T_nar = cities.value(2).toDouble();
    d.T_nar95 = cities.value(3).toDouble();
    d.T_nar98 = cities.value(4).toDouble();
    d.T_absMax = cities.value(5).toDouble();
    d.Ampl = cities.value(6).toDouble();
    d.T_midMax = cities.value(7).toDouble();
    d.Vlazhnost = cities.value(8).toInt();
    d.Vnar = cities.value(9).toDouble();
    // appended columns are found by name: a user's city table of an earlier version lacks them
    const int humidity15 = cities.fieldIndex(QStringLiteral("Vlaga15"));
    d.Vlazhnost15 = humidity15 >= 0 ? std::clamp(cities.value(humidity15).toInt(), 0, 100) : 0;
    // a new project and a change of city take the city's Тн (kept where the city has none)
    if (const auto tn = kelvara::cityOutdoorWinterTemp(cities)) {
        heatLoss.outdoorTemp = tn;
        emit heatLossChanged();
    }
}

void ProjectDocument::loadSolarTables()
{
    if (prepareCalcTables)
        prepareCalcTables(ProjectData.CShirota);
    m_calc->loadSolarBand(ProjectData.CShirota);
    // told once for each set of tables the project cannot do without
    const QStringList missing = m_calc->missingSolarTables();
    if (missing.isEmpty() || missing == m_reportedMissingSolar)
        return;
    m_reportedMissingSolar = missing;
    m_prompt->notify(QStringLiteral("Не удалось загрузить таблицу солнечной радиации %1 для широты %2°.\r\n"
                                    "Теплопритоки через окна этого проекта не могут быть рассчитаны: "
                                    "результаты окон остаются прежними.")
                         .arg(missing.join(QStringLiteral(", ")))
                         .arg(ProjectData.CShirota),
                     programTitle(), PromptIcon::Warning);
}

void ProjectDocument::confirmNewProject(const Table &cities, bool isClear)
{
    SetFileName(untitledName());
    m_undo->markSaved();
    SetModified(false);
    ProjectData.ProjectName = untitledName();
    takeProgramSettings();
    emit projectOpened();
    copyCityValues(cities);
    ProjectData.IsClear = isClear;
    emit atmosphereChanged(isClear);
    QueryProjectData.append();
    QueryProjectData.setValue(QStringLiteral("Город"), cities.value(0));
    QueryProjectData.setValue(QStringLiteral("Тр"), cities.value(2));
    QueryProjectData.setValue(QStringLiteral("Дата"), QDate::currentDate());
    QueryProjectData.post();
    loadSolarTables();
    m_climateCause = ClimateCause::NewProject;
    emit climateChanged();
}

bool ProjectDocument::changeCity(const Table &cities, const std::function<void(int, int)> &progress)
{
    // the design temperature the rooms' supply air was set from before the change
    const QVariant oldDesignT =
        QueryProjectData.rowCount() > 0 ? QueryProjectData.value(QStringLiteral("Тр")) : QVariant();
    QString warning = QStringLiteral("Температура наружного воздуха будет изменена для всех наружных поверхностей");
    if (!oldDesignT.isNull())
        warning += QStringLiteral(".\r\nПомещения, в которых температура приточного воздуха равна прежней расчетной "
                                  "температуре (%1 °C), получат новую (%2 °C).")
                       .arg(formatGrouped(oldDesignT.toDouble(), QLocale()),
                            formatGrouped(cities.value(2).toDouble(), QLocale()));
    warning += QStringLiteral(".\r\n\r\nСмену города нельзя отменить: команда \"Отменить\" ее не вернет, а "
                              "результаты всех помещений будут пересчитаны для нового города. Продолжить?");
    if (m_prompt->ask({warning, QStringLiteral("Kelvara"), PromptIcon::Warning, PromptButtons::OkCancel,
                       PromptAnswer::Ok}) != PromptAnswer::Ok)
        return false;
    copyCityValues(cities);
    if (QueryProjectData.rowCount() > 0) {
        QueryProjectData.first();
        QueryProjectData.edit();
    } else {
        QueryProjectData.append();
    }
    QueryProjectData.setValue(QStringLiteral("Город"), cities.value(0));
    QueryProjectData.setValue(QStringLiteral("Тр"), cities.value(2));
    QueryProjectData.post();
    loadSolarTables();
    m_climateCause = ClimateCause::CityChanged;
    emit climateChanged();
    // The outdoor temperature changes for every external surface: every room's stored results are
    // brought to the new city, as if each row were stored again. Supply air that was taken from the
    // old design temperature follows the city (its box is read-only); a value set otherwise stays.
    const QVariant newDesignT = cities.value(2);
    recalcAllRooms(progress, [&] {
        const QVariant flowT = RoomQuery.value(QStringLiteral("R_FLOWTEMP"));
        if (!oldDesignT.isNull() && !flowT.isNull() && flowT.toDouble() == oldDesignT.toDouble())
            RoomQuery.setValue(QStringLiteral("R_FLOWTEMP"), newDesignT);
        // the K of a catalog construction depends on the wind: the rooms take the catalog's new K
        if (!catalogConstructionK)
            return;
        const auto follow = [&](bool walls, const QString &nameField, const QString &kField) {
            if (const auto k = catalogConstructionK(walls, RoomQuery.asString(nameField)))
                RoomQuery.setValue(kField, *k);
        };
        for (int n = 1; n <= 3; ++n)
            follow(true, QStringLiteral("R_STENA%1_NAME").arg(n), QStringLiteral("R_STENA%1_K").arg(n));
        follow(false, QStringLiteral("R_KROV_NAME"), QStringLiteral("R_KROV_K"));
    });
    return true;
}

void ProjectDocument::recalcCurrentRoom(const std::function<void()> &adjust)
{
    if (!isRoomCurrent())
        return;
    loadPeopleForCurrentRoom();
    if (!RoomQuery.isEditing())
        RoomQuery.edit();
    if (adjust)
        adjust();
    RoomQuery.post();
}

void ProjectDocument::recalcAllRooms(const std::function<void(int, int)> &progress, const std::function<void()> &adjust)
{
    // every room's results move to the new inputs at once: not a step that can be undone, and the
    // earlier steps would bring back results of the old climate
    UndoJournal::Untracked untracked(*m_undo);
    const Bookmark keep = RoomQuery.bookmark();
    const int count = RoomQuery.rowCount();
    QStringList failed;   // "101 Офис: cause", in the order walked
    {
        FrozenViews frozen(RoomQuery);
        QuietRecalc quiet(*this);
        ignoringErrors([&] {
            RoomQuery.checkBrowseOrPost();
            // Posting may move a row; walk by bookmarks taken beforehand.
            std::vector<Bookmark> rows;
            for (int i = 0; i < count; ++i)
                rows.push_back(RoomQuery.bookmarkAt(i));
            for (int i = 0; i < count; ++i) {
                if (progress)
                    progress(i, count);
                if (!RoomQuery.gotoBookmark(rows[size_t(i)]) || !isRoomCurrent())
                    continue;
                const int inc = RoomQuery.value(QStringLiteral("R_INC")).toInt();
                const QString label = roomLabel(RoomQuery);
                try {
                    recalcCurrentRoom(adjust);
                } catch (const TableAbort &) {
                    // refused by a hook: the row keeps its stored values
                    m_notRecalculated[inc] = QStringLiteral("расчет прерван");
                } catch (const TableError &e) {
                    m_notRecalculated[inc] = e.message();
                } catch (const std::exception &e) {
                    m_notRecalculated[inc] = QString::fromUtf8(e.what());
                }
                if (RoomQuery.isEditing())
                    ignoringErrors([this] { RoomQuery.cancel(); });
                if (const auto it = m_notRecalculated.find(inc);
                    it != m_notRecalculated.end() && !toldAlready(it->second))
                    failed << QStringLiteral("%1: %2").arg(label, it->second);
            }
        });
        if (keep)
            RoomQuery.gotoBookmark(keep);
        // The walk left the hourly arrays and result boxes of the last room walked: show the current
        // room's again before the views are told of the cursor.
        showCurrentRoom();
    }
    if (progress)
        progress(0, count);
    if (failed.isEmpty())
        return;
    // one message for the whole walk; each room also stays in the input checks
    constexpr int kListed = 10;
    QString text =
        QStringLiteral("Результаты не пересчитаны:\r\n") + failed.mid(0, kListed).join(QStringLiteral("\r\n"));
    if (failed.size() > kListed)
        text += QStringLiteral("\r\n... и еще помещений: %1").arg(failed.size() - kListed);
    m_prompt->notify(text, programTitle(), PromptIcon::Warning);
}

void ProjectDocument::noteRecalcOutcome(const Table &room)
{
    if (room.value(QStringLiteral("R_PARENT")).toInt() == 0)
        return;
    const int inc = room.value(QStringLiteral("R_INC")).toInt();
    const QString failure = m_calc->lastPostFailure();
    if (failure.isEmpty()) {
        m_notRecalculated.erase(inc);
        return;
    }
    // told once for a room and cause: a box that posts while typing would repeat it each keystroke
    const auto known = m_notRecalculated.find(inc);
    const bool toldForRoom = known != m_notRecalculated.end() && known->second == failure;
    m_notRecalculated[inc] = failure;
    if (m_recalcWalks == 0 && !toldForRoom && !toldAlready(failure))
        m_untoldPostFailure =
            QStringLiteral("Помещение %1: результаты не пересчитаны: %2").arg(roomLabel(room), failure);
}

bool ProjectDocument::toldAlready(const QString &failure) const
{
    // the window gains of a band whose solar tables are missing: the user was told when the band
    // was loaded
    return !m_reportedMissingSolar.isEmpty() && m_calc->missingSolarTables() == m_reportedMissingSolar &&
           failure.startsWith(QStringLiteral("Не загружена таблица солнечной радиации"));
}

QString ProjectDocument::roomLabel(const Table &room) const
{
    return QStringLiteral("%1 %2")
        .arg(room.value(QStringLiteral("R_NUM")).toInt())
        .arg(room.value(QStringLiteral("R_NAME")).toString())
        .trimmed();
}

void ProjectDocument::showCurrentRoom()
{
    if (isRoomCurrent())
        ignoringErrors([this] { m_calc->roomSelected(RoomQuery); });
}

// ---- Building tree --------------------------------------------------------------------------------

void ProjectDocument::addFloor(const QString &name)
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Новый этаж"));
    RoomQuery.append();
    RoomQuery.setValue(QStringLiteral("R_PARENT"), 0);
    RoomQuery.setValue(QStringLiteral("R_NUMNAME"), name);
    const int key = RoomQuery.value(QStringLiteral("R_INC")).toInt();
    RoomQuery.post();
    FrozenViews frozen(EtazhDataSet);
    MasterLinkUndone wholeTable(EtazhDataSet, QStringLiteral("R_PARENT"));
    appendFloorRow(EtazhDataSet, name, key);
}

void ProjectDocument::renameFloor(const QString &newName)
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Переименование этажа"));
    // The floor's name stands in its row and in its row of EtazhDataSet: both change or neither.
    const QString oldName = RoomQuery.value(QStringLiteral("R_NUMNAME")).toString();
    const int key = RoomQuery.value(QStringLiteral("R_INC")).toInt();
    try {
        RoomQuery.edit();
        RoomQuery.setValue(QStringLiteral("R_NUMNAME"), newName);
        RoomQuery.post();
    } catch (const TableAbort &) {
        // refused by a hook: nothing changed
        ignoringErrors([this] { RoomQuery.cancel(); });
        return;
    } catch (const std::exception &e) {
        ignoringErrors([this] { RoomQuery.cancel(); });
        reportError(QStringLiteral("Этаж не переименован: %1").arg(errorText(e)));
        return;
    }
    // the new row of EtazhDataSet is written before the old one goes, so a failure at any point
    // can be undone by removing what was added
    FrozenViews frozen(EtazhDataSet);
    Bookmark added = 0;
    try {
        MasterLinkUndone wholeTable(EtazhDataSet, QStringLiteral("R_PARENT"));
        const Bookmark old =
            EtazhDataSet.locate(QStringLiteral("E_IND"), key, false, false) ? EtazhDataSet.bookmark() : 0;
        appendFloorRow(EtazhDataSet, newName, key);
        added = EtazhDataSet.bookmark();
        if (old && EtazhDataSet.gotoBookmark(old))
            EtazhDataSet.remove();
    } catch (const std::exception &e) {
        // half way: the floor keeps its old name in both tables
        ignoringErrors([this] { EtazhDataSet.cancel(); });
        ignoringErrors([&] {
            MasterLinkUndone wholeTable(EtazhDataSet, QStringLiteral("R_PARENT"));
            if (added && EtazhDataSet.gotoBookmark(added))
                EtazhDataSet.remove();
        });
        ignoringErrors([&] {
            if (RoomQuery.locate(QStringLiteral("R_INC"), key, false, false)) {
                RoomQuery.edit();
                RoomQuery.setValue(QStringLiteral("R_NUMNAME"), oldName);
                RoomQuery.post();
            }
        });
        reportError(QStringLiteral("Этаж не переименован: %1").arg(errorText(e)));
        return;
    }
    // the floor's rooms are labelled with its new name (in the same step)
    FrozenViews frozenRooms(RoomQuery);
    const Bookmark floorRow = RoomQuery.bookmark();
    ignoringErrors([&] { repairFloorLabels(RoomQuery); });
    RoomQuery.gotoBookmark(floorRow);
}

QString ProjectDocument::floorDeletionText()
{
    return QStringLiteral("Этаж не удален: этажи проекта не удаляются, чтобы вместе с этажом не пропали его "
                          "помещения и их расчеты.\r\nНеверное название исправьте командой \"Переименовать этаж\", "
                          "ненужные помещения удалите командой \"Удалить помещение\".");
}

void ProjectDocument::deleteFloor()
{
    m_prompt->notify(floorDeletionText(), QStringLiteral("Удаление этажа"), PromptIcon::Warning);
}

std::optional<QString> ProjectDocument::beginAddRoom()
{
    if (!RoomQuery.hasCurrent()) {
        m_prompt->notify(QStringLiteral("Необходимо добавить по крайней мере один этаж\r\n\r\n"),
                         QStringLiteral("Добавить помещение"), PromptIcon::Warning);
        return std::nullopt;
    }
    // the floor of the current row: itself, or the floor of the current room
    const int parent = RoomQuery.value(QStringLiteral("R_PARENT")).toInt();
    if (parent != 0)
        if (const std::optional<QString> floor = floorCaption(RoomQuery, parent))
            return *floor;
    return RoomQuery.asString(QStringLiteral("R_NUMNAME"));
}

int ProjectDocument::proposeRoomNumber()
{
    const Bookmark keep = RoomQuery.bookmark();
    FrozenViews frozen(RoomQuery);
    int proposal = 1;
    if (RoomQuery.findLast()) {
        const QVariant n = RoomQuery.value(QStringLiteral("R_NUM"));
        proposal = n.isNull() ? 1 : n.toInt() + 1;
    }
    if (keep)
        RoomQuery.gotoBookmark(keep);
    return proposal;
}

bool ProjectDocument::roomNumberExists(int number)
{
    for (int i = 0; i < RoomQuery.totalRowCount(); ++i) {
        // the view holds every row while filtering is off, which is how the project works
        const QVariant n = RoomQuery.valueAt(i, RoomQuery.fieldIndex(QStringLiteral("R_NUM")));
        if (!n.isNull() && n.toInt() == number)
            return true;
    }
    return false;
}

ProjectDocument::AddRoomResult ProjectDocument::addRoom(int number, const QString &name, int temperature,
                                                        const QString &floorName)
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Новое помещение"));
    AddRoomResult result;
    if (roomNumberExists(number)) {
        m_prompt->notify(QStringLiteral("Помещение с данным номером уже существует!"), QStringLiteral("Ошибка ввода"),
                         PromptIcon::Error);
        result.proposedNumber = proposeRoomNumber();
        return result;
    }
    // the floor: the current row itself, or the floor of the current room
    int floorKey = RoomQuery.value(QStringLiteral("R_INC")).toInt();
    if (RoomQuery.value(QStringLiteral("R_PARENT")).toInt() != 0)
        floorKey = RoomQuery.value(QStringLiteral("R_PARENT")).toInt();
    const QVariant tr = QueryProjectData.hasCurrent() ? QueryProjectData.value(QStringLiteral("Тр")) : QVariant();
    // the floor label is the name of that floor, whatever the caller passed
    const QString floorLabel = floorCaption(RoomQuery, floorKey).value_or(floorName);

    RoomQuery.disableControls();
    try {
        RoomQuery.append();
        Table &t = RoomQuery;
        t.setValue(QStringLiteral("R_PARENT"), floorKey);
        t.setValue(QStringLiteral("R_NUM"), number);
        t.setValue(QStringLiteral("R_NAME"), name);
        t.setValue(QStringLiteral("R_NUMNAME"), QStringLiteral("%1 %2").arg(number).arg(name));
        t.setValue(QStringLiteral("R_TEMP"), temperature);
        t.setValue(QStringLiteral("R_FLOWTEMP"), tr);
        // what a new room gets
        for (const RoomInputRule &rule : roomInputRules())
            if (rule.newRoom.isValid())
                t.setValue(rule.field, rule.newRoom);
        // the project's defaults over them (people and air follow an area the room does not yet have)
        for (const auto &[field, value] : roomDefaults.fieldValues())
            t.setValue(field, value);
        t.setValue(QStringLiteral("R_ETAZH"), floorLabel);
        {   // the people table of the new room's activity
            const int activity =
                choices::activity().indexOf(roomInputRule(QStringLiteral("R_ACTIV"))->newRoom.toString());
            bool ok = false;
            if (loadPeople)
                ok = loadPeople(activity, PeopleSet);
            m_calc->tables().people = &PeopleSet;
            m_calc->tables().peopleLoaded = ok;
        }
        t.post();
    } catch (...) {
        // a row that cannot be stored is not left half-added
        ignoringErrors([this] { RoomQuery.cancel(); });
        RoomQuery.enableControls();
        throw;
    }
    RoomQuery.enableControls();
    result.added = true;
    return result;
}

void ProjectDocument::renameRoom(const QString &newName)
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Переименование помещения"));
    ignoringErrors([&] {
        RoomQuery.edit();
        RoomQuery.setValue(QStringLiteral("R_NAME"), newName);
        // the caption is built from the name as stored (cut to the field's size), so tree and
        // name box agree
        RoomQuery.setValue(QStringLiteral("R_NUMNAME"),
                           QStringLiteral("%1 %2").arg(RoomQuery.asString(QStringLiteral("R_NUM")),
                                                       RoomQuery.asString(QStringLiteral("R_NAME"))));
        if (RoomQuery.isEditing())
            RoomQuery.post();
    });
}

bool ProjectDocument::renumberRoom(int number)
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Изменение номера помещения"));
    if (number < kMinRoomNumber || number > kMaxRoomNumber) {
        m_prompt->beep();
        m_prompt->notify(rangeRefusal(QString::number(number), kMinRoomNumber, kMaxRoomNumber),
                         QStringLiteral("Ошибка ввода"), PromptIcon::Error);
        return false;
    }
    if (roomNumberExists(number)) {
        m_prompt->notify(QStringLiteral("Помещение с данным номером уже существует!"), QStringLiteral("Ошибка ввода"),
                         PromptIcon::Error);
        return false;
    }
    ignoringErrors([&] {
        RoomQuery.edit();
        try {
            RoomQuery.setValue(QStringLiteral("R_NUM"), number);
        } catch (...) {
            // a number outside 1..999: the room keeps its number
            RoomQuery.cancel();
            throw;
        }
        RoomQuery.setValue(QStringLiteral("R_NUMNAME"),
                           QStringLiteral("%1 %2").arg(number).arg(RoomQuery.asString(QStringLiteral("R_NAME"))));
        if (RoomQuery.isEditing())
            RoomQuery.post();
    });
    return true;
}

void ProjectDocument::copyRoom()
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Копирование помещения"));
    int refusedNumber = 0;   // the number a copy would get above 999: nothing is copied
    RoomQuery.disableControls();
    ignoringErrors([&] {
        RoomQuery.checkBrowseOrPost();
        const Bookmark keep = RoomQuery.bookmark();
        const QVariant parent = RoomQuery.value(QStringLiteral("R_PARENT"));
        RoomQuery.setFilterText(QStringLiteral("[R_PARENT] = %1").arg(parent.toInt()));
        int newNumber = 1;
        if (RoomQuery.findLast())
            newNumber = RoomQuery.value(QStringLiteral("R_NUM")).toInt() + 1;
        RoomQuery.gotoBookmark(keep);
        if (newNumber > kMaxRoomNumber) {
            refusedNumber = newNumber;
            return;
        }
        const QVector<QVariant> values = RoomQuery.currentRowValues();
        const int sourceInc = RoomQuery.value(QStringLiteral("R_INC")).toInt();
        RoomQuery.append();
        for (int i = 0; i < RoomQuery.fieldCount(); ++i) {
            const FieldDef &f = RoomQuery.fieldDef(i);
            if (f.isCalculated() || f.type == FieldType::AutoInc)
                continue;
            RoomQuery.setValue(i, values.value(i));
        }
        RoomQuery.enableControls();
        try {
            RoomQuery.setValue(QStringLiteral("R_NUM"), newNumber);
            RoomQuery.setValue(QStringLiteral("R_NUMNAME"), QStringLiteral("%1 %2").arg(newNumber).arg(
                                                                RoomQuery.asString(QStringLiteral("R_NAME"))));
            fillBlankInputs(RoomQuery, roomDefaults);
            const int copyKey = RoomQuery.value(QStringLiteral("R_INC")).toInt();
            RoomQuery.post();
            copyHeatLossInputs(*this, sourceInc, RoomQuery.value(QStringLiteral("R_INC")).toInt());
            // the copy takes the equipment its gain was computed from
            copyEquipment(RoomEquipment, values.value(RoomQuery.fieldIndex(QStringLiteral("R_INC"))).toInt(), copyKey);
        } catch (...) {
            // a copy whose number cannot be stored (above 999) is dropped, not left half-made
            RoomQuery.cancel();
            throw;
        }
        RoomQuery.disableControls();
    });
    RoomQuery.enableControls();
    if (refusedNumber) {
        m_prompt->beep();
        m_prompt->notify(QStringLiteral("Помещение не скопировано: копия получила бы номер %1, "
                                        "а номер помещения не может быть больше %2.")
                             .arg(refusedNumber)
                             .arg(kMaxRoomNumber),
                         QStringLiteral("Ошибка ввода"), PromptIcon::Error);
    }
}

void ProjectDocument::deleteRoom()
{
    UndoJournal::Step step(*m_undo, QStringLiteral("Удаление помещения"));
    // the question names the room, so that a wrong selection is seen before it is too late
    const PromptAnswer a = m_prompt->ask({QStringLiteral("Вы действительно хотите удалить помещение %1?\r\n")
                                              .arg(RoomQuery.asString(QStringLiteral("R_NUMNAME"))),
                                          QStringLiteral("Удаление помещения"), PromptIcon::Question,
                                          PromptButtons::OkCancel, PromptAnswer::Ok});
    if (a != PromptAnswer::Ok)
        return;
    ignoringErrors([this] { RoomQuery.remove(); });
}

void ProjectDocument::deleteRooms(const QList<int> &keys)
{
    // the rooms among the keys, by name for the question
    QList<int> rooms;
    QStringList names;
    const int key = RoomQuery.fieldIndex(QStringLiteral("R_INC"));
    const int parent = RoomQuery.fieldIndex(QStringLiteral("R_PARENT"));
    const int numName = RoomQuery.fieldIndex(QStringLiteral("R_NUMNAME"));
    for (int i = 0; i < RoomQuery.rowCount(); ++i)
        if (keys.contains(RoomQuery.valueAt(i, key).toInt()) && RoomQuery.valueAt(i, parent).toInt() != 0) {
            rooms << RoomQuery.valueAt(i, key).toInt();
            names << RoomQuery.valueAt(i, numName).toString().trimmed();
        }
    if (rooms.isEmpty())
        return;
    UndoJournal::Step step(*m_undo, QStringLiteral("Удаление помещений"));
    const PromptAnswer a = m_prompt->ask({QStringLiteral("Вы действительно хотите удалить помещения (%1): %2?\r\n")
                                              .arg(rooms.size())
                                              .arg(names.join(QStringLiteral(", "))),
                                          QStringLiteral("Удаление помещения"), PromptIcon::Question,
                                          PromptButtons::OkCancel, PromptAnswer::Ok});
    if (a != PromptAnswer::Ok)
        return;
    ignoringErrors([&] {
        RoomQuery.checkBrowseOrPost();
        for (const int room : rooms)
            if (RoomQuery.locate(QStringLiteral("R_INC"), room, false, false))
                RoomQuery.remove();
    });
}

}   // namespace kelvara
