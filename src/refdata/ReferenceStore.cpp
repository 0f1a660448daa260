/*
 * Owns one ReferenceTable per reference file and drives their loading, reporting and write-back;
 * the cities file has three independent copies and the room-names file two. open() loads every
 * owner's tables at once. openOnDemand() defers loading until owned() is asked for a table or
 * prepareCalculation() needs the calculation tables. Kept tables are opened with openKept,
 * ReadOnce tables with loadOnce, and each table is closed through closeInto before it is reopened
 * and again at close(). Each attempt leaves a TableLoadReport, failures reach the user through
 * reportByMessage, and write-back problems gather in m_problems until close() hands them over.
 */
#include "refdata/ReferenceStore.h"

#include "platform/AppInfo.h"
#include "platform/InstallFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvara {

namespace {

// Shared by the construction-owner prompt and by the status and caption texts.
const QString kLoadError = QStringLiteral("Ошибка загрузки базы данных");

}   // namespace

// Nothing is read here. m_people starts with the layout of activity 0, and loadPeople swaps it
// later.
ReferenceStore::ReferenceStore(UserPrompt *prompt, QObject *parent)
    : QObject(parent), m_prompt(prompt), m_folder(defaultDataFolder()), m_fallback(defaultFallbackFolder())
{
    const QString cities = QStringLiteral("db_klimat_rus.xml");
    m_cities = make(cities);
    m_newProjCities = make(cities);
    m_chgCityCities = make(cities);
    for (int i = 0; i < kSolarBandCount; ++i)
        m_sumRad[size_t(i)] = make(ReferenceLayouts::solarFile(ReferenceLayouts::kSolarBands[i]));
    m_ratios = make(QStringLiteral("sol_nap_rus.xml"));
    m_tilt = make(QStringLiteral("db_ugol_korect.xml"));
    m_roofSun = make(QStringLiteral("db_equalt.xml"));
    m_roofShade = make(QStringLiteral("db_equalt_ten.xml"));
    m_wall[0] = make(QStringLiteral("db_equalT_stena_lite.xml"));
    m_wall[1] = make(QStringLiteral("db_equalT_stena_mid.xml"));
    m_wall[2] = make(QStringLiteral("db_equalT_stena_hard.xml"));
    m_walls = make(QStringLiteral("db_tip_stenycomposit.xml"));
    m_roofs = make(QStringLiteral("db_tip_krovcomposit.xml"));
    m_glazing = make(QStringLiteral("db_tip_svetoproz.xml"));
    m_sunProtection = make(QStringLiteral("db_tip_zashity.xml"));
    m_standard = make(QStringLiteral("db_standart_ograda.xml"));
    for (int g = 1; g <= 5; ++g)
        m_materials[size_t(g - 1)] = make(ReferenceLayouts::materialsFile(g));
    m_roomNames = make(QStringLiteral("db_roomname.xml"));
    m_newRoomNames = make(QStringLiteral("db_roomname.xml"));
    m_templates = make(QStringLiteral("db_floor_template.xml"));
    m_addressBook = make(QStringLiteral("db_addressbook.xml"));
    m_heatSources = make(QStringLiteral("db_dopistochnik.xml"));
    m_people = make(ReferenceLayouts::peopleFile(0));
}

ReferenceStore::~ReferenceStore()
{
    // The program closes the store explicitly to learn what could not be saved; a store that is
    // destroyed open still writes its tables back.
    if (m_open)
        close();
}

// Each table gets a wind function that reads m_windSpeed at call time, so K_TP follows
// setWindSpeed. The lambdas capture this, and the store owns the tables through unique_ptr. The
// writeFailed notice is keyed by file name in m_toldUnwritten, so the three city copies share a
// single notice.
std::unique_ptr<ReferenceTable> ReferenceStore::make(const QString &fileName)
{
    LayoutContext context;
    context.windSpeed = [this] { return m_windSpeed; };
    auto table = std::make_unique<ReferenceTable>(ReferenceLayouts::forFile(fileName, context));
    // a change that could not be written is told once per file; close() tries again
    connect(table.get(), &ReferenceTable::writeFailed, this, [this, fileName](const QString &error) {
        if (!m_prompt || !m_toldUnwritten.insert(fileName).second)
            return;
        m_prompt->notify(error + QStringLiteral("\r\nИзменение сохранено в памяти и будет записано при выходе из "
                                                "программы (или в резервную папку)."),
                         programName(), PromptIcon::Warning);
    });
    return table;
}

QString ReferenceStore::defaultDataFolder() { return installDataFolder() + QStringLiteral("/Xml_db"); }

// Empty when Qt reports no writable application data location. closeInto then passes that empty
// folder to close.
QString ReferenceStore::defaultFallbackFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Xml_db");
}

// Takes effect at the next open of each table, since filePath is read when a table is opened.
void ReferenceStore::setDataFolder(const QString &folder) { m_folder = folder; }

QString ReferenceStore::filePath(const QString &fileName) const { return QDir(m_folder).filePath(fileName); }

// Unchanged values emit nothing, so views are not refreshed for no reason.
void ReferenceStore::setWindSpeed(double v)
{
    if (v == m_windSpeed)
        return;
    m_windSpeed = v;
    emit windSpeedChanged();
}

// Also skipped while controls are already disabled, so a caller's own disabled block is not ended
// early by the enableControls below.
void ReferenceStore::recomputeConstructions(ReferenceTable &catalog)
{
    // a catalog not loaded yet computes its coefficients when it is
    if (catalog.loadState() == ReferenceTable::LoadState::Unbound || catalog.controlsDisabled())
        return;
    // K_TP is calculated when read: the views are told once that every row changed
    catalog.disableControls();
    catalog.enableControls();
}

// Yields 35 pointers: three city copies, nine solar bands, four calculation tables, three wall
// profiles, five catalogs, five material groups and six others. close() writes back in this order.
std::vector<ReferenceTable *> ReferenceStore::tables() const
{
    std::vector<ReferenceTable *> out{m_cities.get(), m_newProjCities.get(), m_chgCityCities.get()};
    for (const auto &t : m_sumRad)
        out.push_back(t.get());
    for (ReferenceTable *t : {m_ratios.get(), m_tilt.get(), m_roofSun.get(), m_roofShade.get()})
        out.push_back(t);
    for (const auto &t : m_wall)
        out.push_back(t.get());
    for (ReferenceTable *t : {m_walls.get(), m_roofs.get(), m_glazing.get(), m_sunProtection.get(), m_standard.get()})
        out.push_back(t);
    for (const auto &t : m_materials)
        out.push_back(t.get());
    for (ReferenceTable *t : {m_roomNames.get(), m_newRoomNames.get(), m_templates.get(), m_addressBook.get(),
                              m_heatSources.get(), m_people.get()})
        out.push_back(t);
    return out;
}

// Takes a band number, not an index: band 40 gives index 2. A band not in kSolarBands returns
// null.
ReferenceTable *ReferenceStore::solarTable(int band)
{
    for (int i = 0; i < kSolarBandCount; ++i)
        if (ReferenceLayouts::kSolarBands[i] == band)
            return &solarTableAt(i);
    return nullptr;
}

// Returns all nine pointers with no loading step.
std::array<ReferenceTable *, ReferenceStore::kSolarBandCount> ReferenceStore::solarTablesAsTheyStand() const
{
    std::array<ReferenceTable *, kSolarBandCount> out{};
    for (int i = 0; i < kSolarBandCount; ++i)
        out[size_t(i)] = m_sumRad[size_t(i)].get();
    return out;
}

// The const_cast is needed because these getters are const while loading mutates the store.
// Loading happens once per owner, because openOwner marks the owner opened first. The pointer is
// returned whatever the load outcome.
ReferenceTable *ReferenceStore::owned(ReferenceOwner owner, const std::unique_ptr<ReferenceTable> &table) const
{
    // asking for a table is what loads it: the store stays the same to its users, only earlier
    // or later filled
    if (m_onDemand && m_open && !m_ownerOpened[size_t(owner)])
        const_cast<ReferenceStore *>(this)->openOwner(owner);
    return table.get();
}

// ---- Loading ------------------------------------------------------------------------------------

void ReferenceStore::record(ReferenceTable &t, ReferenceOwner owner)
{
    TableLoadReport r;
    r.owner = owner;
    r.fileName = t.fileName();
    r.path = t.sourcePath();
    r.loaded = t.loadState() == ReferenceTable::LoadState::Loaded;
    r.missing = !QFileInfo::exists(r.path);
    r.error = t.loadError();
    // the latest report of a table replaces an earlier one (re-opens)
    for (TableLoadReport &old : m_reports)
        if (old.owner == owner && old.fileName == r.fileName) {
            old = r;
            return;
        }
    m_reports.push_back(r);
}

// Walls and Roofs get a generic message without the file error. The other cases show the error
// text passed in.
void ReferenceStore::reportByMessage(ReferenceOwner owner, const QString &error)
{
    if (!m_prompt)
        return;
    switch (owner) {
    case ReferenceOwner::Walls:
    case ReferenceOwner::Roofs:
        m_prompt->ask({kLoadError + QStringLiteral("\r\n"), QStringLiteral("Ошибка"), PromptIcon::Error,
                       PromptButtons::Ok, PromptAnswer::Ok});
        break;
    case ReferenceOwner::SolarTables:
        // the file error itself, naming the file
        m_prompt->ask({error, programName(), PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok});
        break;
    case ReferenceOwner::RoofProfiles:
        // the file error, and the results it leaves uncomputed
        m_prompt->ask({error + QStringLiteral("\r\nТеплопритоки через кровлю не могут быть рассчитаны: "
                                              "результаты кровли остаются прежними."),
                       programName(), PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok});
        break;
    case ReferenceOwner::MainWindow:
    case ReferenceOwner::Tilt:
    case ReferenceOwner::SolarRatios:
    // m_toldBroken is keyed by the error text. A repeated identical error stays silent, but a
    // different message for the same file is shown again.
    case ReferenceOwner::WallProfiles: {
        // a table the calculation reads: the user learns which results it leaves uncomputed, once
        // for each file (the people table is reloaded at every room)
        if (!m_toldBroken.insert(error).second)
            break;
        // the ratios µ weigh the walls by orientation and the roof by the horizontal one
        const QString lost = owner == ReferenceOwner::MainWindow ? QStringLiteral("от людей")
                             : owner == ReferenceOwner::Tilt     ? QStringLiteral("через окна")
                             : owner == ReferenceOwner::SolarRatios ? QStringLiteral("через стены и кровлю")
                                                                    : QStringLiteral("через стены");
        m_prompt->notify(error +
                             QStringLiteral("\r\nТеплопритоки %1 не могут быть рассчитаны по этой таблице.").arg(lost),
                         programName(), PromptIcon::Warning);
        break;
    }
    default:
        break;   // silent, or shown by the dialog as its status
    }
}

// Closes first, so earlier content is written back before reading. With a user folder, the own
// copy is read if it exists or if the shipped file is missing; otherwise the shipped file is read.
// For example, with the own copy missing and the shipped file present, the shipped one is read.
// Only a TableError returns false.
bool ReferenceStore::openKeptReported(ReferenceTable &t, ReferenceOwner owner)
{
    closeInto(t);
    bool ok = true;
    try {
        if (m_userFolder.isEmpty()) {
            t.openKept(filePath(t.fileName()));
        } else {
            const QString own = QDir(m_userFolder).filePath(t.fileName());
            const QString shipped = filePath(t.fileName());
            t.openKept(QFileInfo::exists(own) || !QFileInfo::exists(shipped) ? own : shipped, own);
        }
    } catch (const TableError &e) {
        ok = false;
        record(t, owner);
        reportByMessage(owner, e.message());
        return false;
    }
    record(t, owner);
    return ok;
}

// Always reads from the data folder; the user folder is never consulted for ReadOnce tables.
bool ReferenceStore::loadOnceReported(ReferenceTable &t, ReferenceOwner owner)
{
    closeInto(t);
    try {
        t.loadOnce(filePath(t.fileName()));
    } catch (const TableError &e) {
        record(t, owner);
        reportByMessage(owner, e.message());
        return false;
    }
    record(t, owner);
    return true;
}

// An Unbound table is skipped, so a table that was never opened is never written. Problems
// accumulate until close().
void ReferenceStore::closeInto(ReferenceTable &t)
{
    if (t.loadState() == ReferenceTable::LoadState::Unbound)
        return;
    const WriteBackResult r = t.close(m_fallback);
    if (r.isProblem())
        m_problems.push_back(r);
}

// Clears earlier reports and tries flags, then loads every owner eagerly.
void ReferenceStore::open()
{
    m_reports.clear();
    m_open = true;
    m_onDemand = false;
    m_ownerOpened.fill(false);
    m_solarTried.fill(false);
    for (int o = 0; o < kReferenceOwnerCount; ++o)
        openOwner(ReferenceOwner(o));
}

// Performs the same reset as open() but reads nothing; owned() and prepareCalculation() load
// later.
void ReferenceStore::openOnDemand()
{
    m_reports.clear();
    m_open = true;
    m_onDemand = true;
    m_ownerOpened.fill(false);
    m_solarTried.fill(false);
}

// index is a position from 0 to 8, not a band. After the first try, the cached answer is true
// unless the table ended Failed.
bool ReferenceStore::loadSolar(int index)
{
    // a solar table is read once in the run, for the project's band or with all of them for their
    // dialog, and its failure told once
    if (m_solarTried[size_t(index)])
        return m_sumRad[size_t(index)]->loadState() != ReferenceTable::LoadState::Failed;
    m_solarTried[size_t(index)] = true;
    return loadOnceReported(*m_sumRad[size_t(index)], ReferenceOwner::SolarTables);
}

// The owner is marked opened before loading, so a failed owner is not retried by owned() or
// prepareCalculation().
void ReferenceStore::openOwner(ReferenceOwner owner)
{
    m_ownerOpened[size_t(owner)] = true;
    switch (owner) {
    case ReferenceOwner::MainWindow:
        // PeopleSet of the first activity, unless a room's activity already chose one
        if (m_peopleActivity < 0 || !m_onDemand)
            loadPeople(0);
        break;
    case ReferenceOwner::NewProject:
        openKeptReported(*m_newProjCities, owner);   // its own copy of the cities
        break;
    case ReferenceOwner::SolarRatios:
        openKeptReported(*m_ratios, owner);
        break;
    // Stops at the first failing band, so only one failure is shown. The later bands stay untried
    // and can still be loaded individually through loadSolar.
    case ReferenceOwner::SolarTables:
        for (int i = 0; i < kSolarBandCount; ++i)
            if (!loadSolar(i))
                break;
        break;
    case ReferenceOwner::FloorTemplates:
        openKeptReported(*m_templates, owner);
        break;
    case ReferenceOwner::NewRoom:
        openKeptReported(*m_newRoomNames, owner);
        break;
    case ReferenceOwner::Roofs:
        openKeptReported(*m_roofs, owner);
        break;
    // Stops at the first file that throws. Files that open as Missing are collected into one
    // message, with native separators.
    case ReferenceOwner::WallProfiles: {
        QStringList missingWalls;
        for (auto &t : m_wall) {
            if (!openKeptReported(*t, owner))
                break;
            // a missing profile file opens as an empty table, which the walls of its class cannot use
            if (t->loadState() == ReferenceTable::LoadState::Missing)
                missingWalls << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(t->sourcePath()));
        }
        if (!missingWalls.isEmpty())
            reportByMessage(owner, QStringLiteral("Не найдены таблицы эквивалентных температур стен: %1.")
                                       .arg(missingWalls.join(QStringLiteral(", "))));
        break;
    }
    // The shade table is read only if the sun table loaded.
    case ReferenceOwner::RoofProfiles:
        if (loadOnceReported(*m_roofSun, owner))
            loadOnceReported(*m_roofShade, owner);
        break;
    case ReferenceOwner::Walls:
        openKeptReported(*m_walls, owner);
        break;
    case ReferenceOwner::AddressBook:
        openKeptReported(*m_addressBook, owner);
        break;
    case ReferenceOwner::HeatSources:
        openKeptReported(*m_heatSources, owner);
        break;
    case ReferenceOwner::SunProtection:
        openKeptReported(*m_sunProtection, owner);
        break;
    case ReferenceOwner::Tilt:
        openKeptReported(*m_tilt, owner);
        break;
    case ReferenceOwner::Glazing:
        openKeptReported(*m_glazing, owner);
        break;
    case ReferenceOwner::Cities:
        openKeptReported(*m_cities, owner);
        break;
    case ReferenceOwner::RoomNames:
        openKeptReported(*m_roomNames, owner);
        break;
    case ReferenceOwner::StandardSurfaces:
        openKeptReported(*m_standard, owner);
        break;
    case ReferenceOwner::Materials:
        reopenMaterials();
        break;
    case ReferenceOwner::ChangeCity:
        openKeptReported(*m_chgCityCities, owner);   // its own copy of the cities
        break;
    }
}

// Returns true when any read was started, and false when the store is closed or everything was
// already tried; the result says nothing about success. Out-of-range solar indices are ignored.
bool ReferenceStore::prepareCalculation(const std::vector<int> &solarTables)
{
    if (!m_open)
        return false;
    bool read = false;
    for (ReferenceOwner o : {ReferenceOwner::SolarRatios, ReferenceOwner::Tilt, ReferenceOwner::RoofProfiles,
                             ReferenceOwner::WallProfiles})
        if (!m_ownerOpened[size_t(o)]) {
            openOwner(o);
            read = true;
        }
    for (int i : solarTables)
        if (i >= 0 && i < kSolarBandCount && !m_solarTried[size_t(i)]) {
            loadSolar(i);
            read = true;
        }
    return read;
}

// True only when the table ends Loaded. A missing file opened as an empty table gives false.
bool ReferenceStore::reopenKept(ReferenceTable &t, ReferenceOwner owner)
{
    m_ownerOpened[size_t(owner)] = true;
    return openKeptReported(t, owner) && t.loadState() == ReferenceTable::LoadState::Loaded;
}

// Returns false at the first failing group.
bool ReferenceStore::reopenMaterials()
{
    // each table is closed (written back) and opened again; a failure stops the routine and the
    // tables after it keep what they held
    m_ownerOpened[size_t(ReferenceOwner::Materials)] = true;
    for (auto &t : m_materials)
        if (!openKeptReported(*t, ReferenceOwner::Materials))
            return false;
    return true;
}

bool ReferenceStore::reopenNewProjectCities() { return reopenKept(*m_newProjCities, ReferenceOwner::NewProject); }

bool ReferenceStore::reopenChangeCityCities() { return reopenKept(*m_chgCityCities, ReferenceOwner::ChangeCity); }

bool ReferenceStore::reopenNewRoomNames() { return reopenKept(*m_newRoomNames, ReferenceOwner::NewRoom); }

// Only activities 0 to 3 are accepted, matching the people files. For example, moving from
// people_0 to activity 2 writes back people_0, switches the layout to people_2.xml and opens it.
// m_peopleActivity is set even when that open then fails.
bool ReferenceStore::loadPeople(int activity)
{
    if (activity < 0 || activity > 3)
        return false;
    closeInto(*m_people);
    // the table takes the layout (and name) of the chosen file
    if (m_people->fileName() != ReferenceLayouts::peopleFile(activity))
        m_people->setLayout(ReferenceLayouts::forFile(ReferenceLayouts::peopleFile(activity)));
    m_peopleActivity = activity;
    return reopenKept(*m_people, ReferenceOwner::MainWindow);
}

// Returns the first report matching the file name only. For the city copies, that is whichever
// copy was recorded first.
const TableLoadReport *ReferenceStore::loadReport(const QString &fileName) const
{
    for (const TableLoadReport &r : m_reports)
        if (r.fileName == fileName)
            return &r;
    return nullptr;
}

// ---- Statuses -----------------------------------------------------------------------------------

QString ReferenceStore::glazingStatus() const
{
    owned(ReferenceOwner::Glazing, m_glazing);
    if (m_glazing->loadState() == ReferenceTable::LoadState::Loaded)
        return QStringLiteral("Загружен: ") + QDir::toNativeSeparators(m_glazing->sourcePath());
    if (m_glazing->loadState() == ReferenceTable::LoadState::Failed)
        return kLoadError;
    return QString();   // missing file: an empty catalog, nothing loaded
}

// Shows the error caption on failure; otherwise the row count, which is zero for a missing file.
QString ReferenceStore::cityEditorCaption() const
{
    owned(ReferenceOwner::Cities, m_cities);
    if (m_cities->loadState() == ReferenceTable::LoadState::Failed)
        return QStringLiteral("База данных городов - ") + kLoadError;
    return QStringLiteral("Редактирование базы данных городов. Количество городов в базе: ") +
           QString::number(m_cities->rowCount());
}

QString ReferenceStore::roomNameEditorCaption() const
{
    owned(ReferenceOwner::RoomNames, m_roomNames);
    const QString caption = QStringLiteral("Редактирование базы данных помещений");
    if (m_roomNames->loadState() == ReferenceTable::LoadState::Failed)
        return caption + QStringLiteral(" - Ошибка загрузки списка помещений");
    return caption;
}

// ---- Closing ------------------------------------------------------------------------------------

std::vector<WriteBackResult> ReferenceStore::close()
{
    for (ReferenceTable *t : tables())
        closeInto(*t);
    m_open = false;
    std::vector<WriteBackResult> out;
    out.swap(m_problems);
    return out;
}

// Returns an empty string when there is nothing to report. Each problem lists its path, then
// either the copy path (for WrittenElsewhere) or a not-saved line, then any error text in
// parentheses.
QString ReferenceStore::writeBackReport(const std::vector<WriteBackResult> &problems)
{
    if (problems.empty())
        return QString();
    QString text = QStringLiteral("Не удалось сохранить изменения справочных таблиц:\r\n");
    for (const WriteBackResult &r : problems) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(r.path);
        if (r.outcome == WriteBackResult::WrittenElsewhere)
            text += QStringLiteral("\r\n    копия сохранена в файле ") + QDir::toNativeSeparators(r.copyPath);
        else
            text += QStringLiteral("\r\n    изменения не сохранены");
        if (!r.error.isEmpty())
            text += QStringLiteral(" (") + r.error + QStringLiteral(")");
    }
    return text + QStringLiteral("\r\n");
}

// The notice is shown only when something failed and a prompt exists.
void ReferenceStore::closeAndReport()
{
    const QString text = writeBackReport(close());
    if (!text.isEmpty() && m_prompt)
        m_prompt->notify(text, programName(), PromptIcon::Warning);
}

}   // namespace kelvara
