#pragma once
// ReferenceStore: owns every reference table of Xml_db for the whole run.
//
// open() opens the tables owner by owner in the start-up order of the dialogs; openOnDemand()
// opens none and each owner's tables load the first time one of them is asked for (the tables the
// calculation reads through prepareCalculation when a project gets its climate). Either way a
// table that cannot be loaded is reported the way its owner does: a message through UserPrompt (the wall and
// roof catalogs; the solar and roof tables with the file error naming the file), a status the
// owning dialog shows (glazing status bar, city and room-name captions), or nothing. Where an
// owner loads several tables in a row (solar tables, roof tables, wall profiles, materials), the
// tables after a failing one stay unloaded. close() writes the kept tables back; tables that could
// not be saved where they belong are collected, with the place a copy went, for the user.

#include "platform/UserPrompt.h"
#include "refdata/ReferenceTable.h"

#include <QObject>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace kelvara {

// The windows that own reference tables, in start-up order.
enum class ReferenceOwner {
    MainWindow,         // PeopleSet
    NewProject,         // NewProjectDialog: own copy of the cities
    SolarRatios,        // SolarRatioEditor
    SolarTables,        // SolarHeatEditor
    FloorTemplates,     // FloorTemplatesEditor
    NewRoom,            // NewRoomDialog: own copy of the room names
    Roofs,              // RoofCatalogDialog
    WallProfiles,       // WallEquivalentTempEditor
    RoofProfiles,       // RoofEquivalentTempEditor
    Walls,              // WallCatalogDialog
    AddressBook,        // AddressBookDialog
    HeatSources,        // HeatSourcesEditor
    SunProtection,      // SunProtectionCatalogDialog
    Tilt,               // TiltCorrectionEditor
    Glazing,            // GlazingCatalogDialog
    Cities,             // CitiesEditor
    RoomNames,          // RoomNamesEditor
    StandardSurfaces,   // StandardSurfacesEditor
    Materials,          // MaterialsBaseDialog
    ChangeCity,         // ChangeCityDialog: own copy of the cities
};
constexpr int kReferenceOwnerCount = int(ReferenceOwner::ChangeCity) + 1;

struct TableLoadReport {
    ReferenceOwner owner;
    QString fileName;
    QString path;
    bool loaded = false;    // read from its file
    bool missing = false;   // the file does not exist
    QString error;          // why it could not be loaded
};

class ReferenceStore : public QObject {
    Q_OBJECT
public:
    // `prompt` may be null: the message-box reactions are then only recorded.
    explicit ReferenceStore(UserPrompt *prompt = nullptr, QObject *parent = nullptr);
    ~ReferenceStore() override;

    // The folder of the files; default: "Xml_db" beside the program.
    static QString defaultDataFolder();
    void setDataFolder(const QString &folder);
    QString dataFolder() const { return m_folder; }
    QString filePath(const QString &fileName) const;
    // The user's own folder of kept tables (empty: none, the tables are written where they were
    // read). With it the data folder holds templates only: a kept table is read from the user's
    // copy when there is one, else from the template, and is always written to the user's copy,
    // so the first change copies it there and the shipped set stays as it was installed.
    void setUserFolder(const QString &folder) { m_userFolder = folder; }
    QString userFolder() const { return m_userFolder; }
    // Where a table goes when its folder cannot be written; default: "Xml_db" in the user's
    // application data folder.
    static QString defaultFallbackFolder();
    void setFallbackFolder(const QString &folder) { m_fallback = folder; }
    QString fallbackFolder() const { return m_fallback; }

    // Wind speed of the open project (TProjectData::Vnar); K_TP of the wall and roof catalogs
    // follows it: the calculated field derives ConstructionK(RATIO_L, windSpeed()) each time an
    // entry is read, so a pick copies the coefficient valid at that moment. Emits
    // windSpeedChanged.
    void setWindSpeed(double v);
    double windSpeed() const { return m_windSpeed; }
    // Recomputing a construction catalog: every entry's K_TP for the current wind
    // speed, announced to the views once (no row-by-row redraw); the cursor stays. Run at each
    // showing of the catalog dialog, for the walls after a new project, an opened project and a
    // change of city, for the roofs after a new project and a change of city.
    void recomputeConstructions(ReferenceTable &catalog);
    void recomputeWalls() { recomputeConstructions(*m_walls); }
    void recomputeRoofs() { recomputeConstructions(*m_roofs); }

    // Start-up: every owner in order. Load failures are reported (see above) and recorded.
    void open();
    // Start-up without loading: each owner's tables load (and report) when first asked for.
    void openOnDemand();
    // Loads what the calculation reads and is not loaded yet: the solar ratios, the tilt
    // coefficients, the equivalent temperatures of roofs and walls, and the solar tables of the
    // project's band (indices into the bands, two for a band interpolated between them). Returns
    // true when a table was read.
    bool prepareCalculation(const std::vector<int> &solarTables);
    // Whether an owner's tables have been opened (asked for, or all at open()).
    bool isOwnerOpened(ReferenceOwner owner) const { return m_ownerOpened[size_t(owner)]; }
    // Program end: closes every table; kept tables write themselves back. Returns the tables that
    // could not be saved where they belong (with the place of their copy), together with those of
    // earlier re-opens in this run.
    std::vector<WriteBackResult> close();
    bool isOpen() const { return m_open; }
    // The text telling the user which tables could not be saved and where the copies are; empty
    // when there is nothing to tell.
    static QString writeBackReport(const std::vector<WriteBackResult> &problems);
    // close() and, if something could not be saved, the notice through the prompt.
    void closeAndReport();

    const std::vector<TableLoadReport> &loadReports() const { return m_reports; }
    const TableLoadReport *loadReport(const QString &fileName) const;

    // ---- Owner statuses shown by the dialogs --------------------------------------------------
    // Glazing status bar: "Загружен: " + full path, or "Ошибка загрузки базы данных".
    QString glazingStatus() const;
    // City editor caption: "Редактирование базы данных городов. Количество городов в базе: " + N,
    // or "База данных городов - Ошибка загрузки базы данных".
    QString cityEditorCaption() const;
    // Room-name editor caption; on a load failure it says the room list could not be loaded.
    QString roomNameEditorCaption() const;

    // ---- Tables ---------------------------------------------------------------------------------
    ReferenceTable &cities() { return *owned(ReferenceOwner::Cities, m_cities); }   // CitiesEditor, read-only
    ReferenceTable &newProjectCities() { return *owned(ReferenceOwner::NewProject, m_newProjCities); }
    ReferenceTable &changeCityCities() { return *owned(ReferenceOwner::ChangeCity, m_chgCityCities); }
    bool reopenNewProjectCities();   // the dialog re-opens its copy each time it is needed
    bool reopenChangeCityCities();

    // Each table is loaded with its owner's when first asked for (see openOnDemand).
    static constexpr int kSolarBandCount = 9;
    ReferenceTable *solarTable(int band);   // band 24, 32, ... 64; null for any other
    ReferenceTable &solarTableAt(int index)
    {
        return *owned(ReferenceOwner::SolarTables, m_sumRad[size_t(index)]);
    }   // 0..8
    // The solar tables as they stand, none loaded by asking (the calculation's binding; see
    // prepareCalculation).
    std::array<ReferenceTable *, kSolarBandCount> solarTablesAsTheyStand() const;
    ReferenceTable &solarRatios() { return *owned(ReferenceOwner::SolarRatios, m_ratios); }
    ReferenceTable &tilt() { return *owned(ReferenceOwner::Tilt, m_tilt); }
    ReferenceTable &roofSun() { return *owned(ReferenceOwner::RoofProfiles, m_roofSun); }
    ReferenceTable &roofShade() { return *owned(ReferenceOwner::RoofProfiles, m_roofShade); }
    ReferenceTable &wallLight() { return *owned(ReferenceOwner::WallProfiles, m_wall[0]); }
    ReferenceTable &wallMedium() { return *owned(ReferenceOwner::WallProfiles, m_wall[1]); }
    ReferenceTable &wallHeavy() { return *owned(ReferenceOwner::WallProfiles, m_wall[2]); }

    ReferenceTable &walls() { return *owned(ReferenceOwner::Walls, m_walls); }
    ReferenceTable &roofs() { return *owned(ReferenceOwner::Roofs, m_roofs); }
    ReferenceTable &glazing() { return *owned(ReferenceOwner::Glazing, m_glazing); }
    ReferenceTable &sunProtection() { return *owned(ReferenceOwner::SunProtection, m_sunProtection); }
    ReferenceTable &standardSurfaces() { return *owned(ReferenceOwner::StandardSurfaces, m_standard); }
    ReferenceTable &materials(int group)
    {
        return *owned(ReferenceOwner::Materials, m_materials[size_t(group - 1)]);
    }   // 1..5
    // The materials dialog re-opens its five tables at each showing (writing back the changes of
    // the previous showing); stops at the first table that fails. Returns true if all loaded.
    bool reopenMaterials();

    ReferenceTable &roomNames() { return *owned(ReferenceOwner::RoomNames, m_roomNames); }       // RoomNamesEditor
    ReferenceTable &newRoomNames() { return *owned(ReferenceOwner::NewRoom, m_newRoomNames); }   // NewRoomDialog's copy
    bool reopenNewRoomNames();
    ReferenceTable &floorTemplates() { return *owned(ReferenceOwner::FloorTemplates, m_templates); }
    ReferenceTable &addressBook() { return *owned(ReferenceOwner::AddressBook, m_addressBook); }
    ReferenceTable &heatSources() { return *owned(ReferenceOwner::HeatSources, m_heatSources); }

    // PeopleSet: one activity's table at a time, re-opened whenever the activity changes.
    ReferenceTable &peopleSet() { return *owned(ReferenceOwner::MainWindow, m_people); }
    int peopleActivity() const { return m_peopleActivity; }
    bool loadPeople(int activity);   // false: the file could not be loaded (or is missing)

    // Every table the store holds (copies included).
    std::vector<ReferenceTable *> tables() const;

signals:
    void windSpeedChanged();

private:
    std::unique_ptr<ReferenceTable> make(const QString &fileName);
    // The table, after its owner's tables were opened if the store opens on demand and they were not.
    ReferenceTable *owned(ReferenceOwner owner, const std::unique_ptr<ReferenceTable> &table) const;
    void openOwner(ReferenceOwner owner);
    bool loadSolar(int index);
    bool openKeptReported(ReferenceTable &t, ReferenceOwner owner);
    bool loadOnceReported(ReferenceTable &t, ReferenceOwner owner);
    void record(ReferenceTable &t, ReferenceOwner owner);
    void closeInto(ReferenceTable &t);
    void reportByMessage(ReferenceOwner owner, const QString &error);
    bool reopenKept(ReferenceTable &t, ReferenceOwner owner);

    UserPrompt *m_prompt;
    std::set<QString> m_toldBroken;      // load errors of calculation tables already shown
    std::set<QString> m_toldUnwritten;   // files whose change could not be written, already told
    QString m_folder;
    QString m_userFolder;
    QString m_fallback;
    double m_windSpeed = 0;
    bool m_open = false;
    bool m_onDemand = false;
    std::array<bool, kReferenceOwnerCount> m_ownerOpened{};
    std::array<bool, kSolarBandCount> m_solarTried{};   // read (or tried) alone, for a band
    int m_peopleActivity = -1;
    std::vector<TableLoadReport> m_reports;
    std::vector<WriteBackResult> m_problems;

    std::unique_ptr<ReferenceTable> m_cities, m_newProjCities, m_chgCityCities;
    std::array<std::unique_ptr<ReferenceTable>, 9> m_sumRad;
    std::unique_ptr<ReferenceTable> m_ratios, m_tilt, m_roofSun, m_roofShade;
    std::array<std::unique_ptr<ReferenceTable>, 3> m_wall;
    std::unique_ptr<ReferenceTable> m_walls, m_roofs, m_glazing, m_sunProtection, m_standard;
    std::array<std::unique_ptr<ReferenceTable>, 5> m_materials;
    std::unique_ptr<ReferenceTable> m_roomNames, m_newRoomNames, m_templates, m_addressBook, m_heatSources, m_people;
};

}   // namespace kelvara
